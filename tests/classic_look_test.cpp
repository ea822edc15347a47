// The classic look, checked on the pixels that the offscreen platform draws:
// group box frames and captions, labels, shapes, pictures and the looks of
// a push button.
#include "qt_panel_support.h"

#include "core/kinds/button.h"
#include "core/font.h"
#include "core/kinds/group_box.h"
#include "core/kinds/image.h"
#include "core/kinds/label.h"
#include "core/picture.h"
#include "core/kinds/shape.h"

#include <QBuffer>
#include <QFontMetrics>

#include <cstdio>
#include <cstdlib>

#include <functional>
#include <vector>

namespace panel::qt_test {
namespace {

using namespace colors;

// ---------------------------------------------------------------------------
// Group box

// The colour the frame rule puts at (x, y) of a box W x Ht whose font has
// line height H; clBtnFace where it draws nothing.
Color frameColorAt(int x, int y, int W, int Ht, int H, bool ctl3D)
{
    auto onOutline = [&](int x1, int y1, int x2, int y2) {
        const bool inX = x >= x1 && x <= x2, inY = y >= y1 && y <= y2;
        return (inX && (y == y1 || y == y2)) || (inY && (x == x1 || x == x2));
    };
    if (!ctl3D)
        return onOutline(0, H / 2 - 1, W - 1, Ht - 1) ? clWindowFrame : clBtnFace;
    // The shadow outline is drawn over the highlight one.
    if (onOutline(0, H / 2 - 1, W - 2, Ht - 2))
        return clBtnShadow;
    if (onOutline(1, H / 2, W - 1, Ht - 1))
        return clBtnHighlight;
    return clBtnFace;
}

const char* const boxesText = R"(
  TGroupBox Engraved {
    Left = 8
    Top = 8
    Width = 140
    Height = 70
    Caption = " Fan 1 "
    TabOrder = 0
  }
  TGroupBox Whole {
    Left = 160
    Top = 8
    Width = 140
    Height = 70
    TabOrder = 1
  }
  TGroupBox Single {
    Left = 8
    Top = 88
    Width = 140
    Height = 70
    Caption = " Fan 2 "
    Ctl3D = False
    TabOrder = 2
  }
  TGroupBox Large {
    Left = 160
    Top = 88
    Width = 140
    Height = 70
    Caption = " Besar "
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -24
    Font.Name = "MS Sans Serif"
    Font.Style = []
    ParentFont = False
    TabOrder = 3
  }
)";

struct BoxCase {
    const char* name;
    bool ctl3D;
};

class GroupBoxFrame : public ::testing::TestWithParam<BoxCase> {};

// Every pixel of a box outside its caption is either the frame where the
// rule puts it or the box's colour; the caption rectangle breaks the line
// and holds the text.
TEST_P(GroupBoxFrame, PixelsFollowTheFrameRule)
{
    PanelWindow w(formText(boxesText));
    const auto& box = w.get<GroupBox>(GetParam().name);
    ASSERT_EQ(box.ctl3D(), GetParam().ctl3D);
    QtTextMetrics metrics;
    const int H = metrics.lineHeight(box.font());
    const QImage img = w.grab(GetParam().name);
    ASSERT_EQ(img.size(), QSize(box.width(), box.height()));

    QRect caption;
    if (!box.caption().empty())
        caption = QRect(8, 0, metrics.textWidth(box.font(), stripAccelerators(box.caption())), H);

    int wrong = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (caption.contains(x, y))
                continue;
            const Color want = frameColorAt(x, y, box.width(), box.height(), H, box.ctl3D());
            if (!isColor(img, x, y, want) && ++wrong <= 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << pixel(img, x, y) << ", want " << rgbText(want);
        }
    EXPECT_EQ(wrong, 0);

    if (caption.isNull())
        return;
    // The line is broken under the caption: its blank first and last
    // columns hold only the box's colour, and the line runs up to them.
    const int lineY = box.ctl3D() ? H / 2 - 1 : H / 2 - 1;
    for (int x : {caption.left(), caption.left() + 1, caption.right()})
        for (int y = 0; y < H; ++y)
            EXPECT_TRUE(isColor(img, x, y, clBtnFace)) << "caption gap at " << x << "," << y << ": " << pixel(img, x, y);
    for (int x : {caption.left() - 1, caption.right() + 1})
        EXPECT_FALSE(isColor(img, x, lineY, clBtnFace)) << "line missing beside the caption at x " << x;
    // The caption is drawn inside its rectangle.
    EXPECT_FALSE(inkBounds(img, caption).isNull());
}

INSTANTIATE_TEST_SUITE_P(Boxes, GroupBoxFrame,
                         ::testing::Values(BoxCase{"Engraved", true}, BoxCase{"Whole", true},
                                           BoxCase{"Single", false}, BoxCase{"Large", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroupBoxFrameRows, PanelFontPutsShadowAtRow5AndHighlightAtRow6)
{
    PanelWindow w(formText(boxesText));
    const auto& box = w.get<GroupBox>("Whole");
    ASSERT_EQ(QtTextMetrics().lineHeight(box.font()), 13);
    const QImage img = w.grab("Whole");
    const int W = box.width(), Ht = box.height();
    struct Row {
        int x, y;
        Color want;
    };
    for (const Row& r : std::vector<Row>{
             {W / 2, 4, clBtnFace},       {W / 2, 5, clBtnShadow},      {W / 2, 6, clBtnHighlight},
             {W / 2, 7, clBtnFace},       {0, Ht / 2, clBtnShadow},     {1, Ht / 2, clBtnHighlight},
             {2, Ht / 2, clBtnFace},      {W - 3, Ht / 2, clBtnFace},   {W - 2, Ht / 2, clBtnShadow},
             {W - 1, Ht / 2, clBtnHighlight}, {W / 2, Ht - 3, clBtnFace}, {W / 2, Ht - 2, clBtnShadow},
             {W / 2, Ht - 1, clBtnHighlight}, {8, 5, clBtnShadow},       {8, 6, clBtnHighlight},
             {0, Ht - 1, clBtnFace},      {W - 1, 5, clBtnFace}})
        EXPECT_EQ(pixel(img, r.x, r.y), rgbText(r.want)) << "at " << r.x << "," << r.y;
}

TEST(GroupBoxFrameRows, CaptionGapStartsAtColumn8)
{
    PanelWindow w(formText(R"(
  TGroupBox Box {
    Left = 8
    Top = 8
    Width = 140
    Height = 70
    Caption = "Fan 1"
    TabOrder = 0
  })"));
    const QImage img = w.grab("Box");
    const int tw = QtTextMetrics().textWidth(w.get("Box").font(), "Fan 1");
    EXPECT_EQ(pixel(img, 7, 5), rgbText(clBtnShadow));
    EXPECT_EQ(pixel(img, 7, 6), rgbText(clBtnHighlight));
    EXPECT_EQ(pixel(img, 8 + tw, 5), rgbText(clBtnShadow));
    EXPECT_EQ(pixel(img, 8 + tw, 6), rgbText(clBtnHighlight));
    // Nothing of the engraved line inside the caption's rectangle.
    for (int x = 8; x < 8 + tw; ++x) {
        EXPECT_NE(pixel(img, x, 6), rgbText(clBtnHighlight)) << "line under the caption at x " << x;
        EXPECT_NE(pixel(img, x, 0), rgbText(clBtnShadow));
    }
    const QRect ink = inkBounds(img, QRect(0, 0, img.width(), img.height()));
    EXPECT_GE(ink.left(), 8);
    EXPECT_LT(ink.right(), 8 + tw);
    EXPECT_LT(ink.bottom(), 13);
}

// Opaque drawn children keep the frame out of their bounds; a transparent
// label does not. Children sit from the box's outer top-left corner.
TEST(GroupBoxFrameRows, OpaqueChildrenAreNotPaintedOver)
{
    PanelWindow w(formText(R"(
  TGroupBox Box {
    Left = 8
    Top = 8
    Width = 160
    Height = 80
    TabOrder = 0
    TLabel Opaque {
      Left = 40
      Top = 0
      Caption = "    "
      Color = clYellow
    }
    TLabel Clear {
      Left = 100
      Top = 0
      Caption = "    "
      Transparent = True
    }
    TLabel Side {
      Left = 0
      Top = 30
      Caption = "    "
      Color = clYellow
    }
  })"));
    const QImage img = w.grab("Box");
    const auto& opaque = w.get<Label>("Opaque");
    const auto& side = w.get<Label>("Side");
    const auto& clear = w.get<Label>("Clear");
    ASSERT_GT(opaque.width(), 4);
    ASSERT_EQ(opaque.height(), 13);
    const Color yellow = rgb(255, 255, 0);
    for (int y = 0; y < opaque.height(); ++y) {
        EXPECT_EQ(pixel(img, opaque.left(), y), rgbText(yellow));
        EXPECT_EQ(pixel(img, opaque.left() + opaque.width() - 1, y), rgbText(yellow));
    }
    EXPECT_EQ(pixel(img, opaque.left() - 1, 5), rgbText(clBtnShadow));
    EXPECT_EQ(pixel(img, opaque.left() + opaque.width(), 6), rgbText(clBtnHighlight));
    for (int y = side.top(); y < side.top() + side.height(); ++y) {
        EXPECT_EQ(pixel(img, 0, y), rgbText(yellow));
        EXPECT_EQ(pixel(img, 1, y), rgbText(yellow));
    }
    EXPECT_EQ(pixel(img, 0, side.top() - 1), rgbText(clBtnShadow));
    EXPECT_EQ(pixel(img, 1, side.top() + side.height()), rgbText(clBtnHighlight));
    for (int x = clear.left(); x < clear.left() + clear.width(); ++x) {
        EXPECT_EQ(pixel(img, x, 5), rgbText(clBtnShadow)) << x;
        EXPECT_EQ(pixel(img, x, 6), rgbText(clBtnHighlight)) << x;
    }
}

// ---------------------------------------------------------------------------
// Labels: measured in the font they are drawn in

struct LabelCase {
    const char* caption;  // as the description writes it
    const char* shown;    // what is measured and drawn
    const char* font;     // extra font assignments
};

class LabelSize : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelSize, TakesTheMeasuredSizeOfItsDrawnText)
{
    std::string text = R"(
  TLabel Lbl {
    Left = 12
    Top = 20
    Width = 7
    Height = 3
    Caption = ")";
    text += GetParam().caption;
    text += "\"\n";
    text += GetParam().font;
    text += "\n  }";
    PanelWindow w(formText(text, 480, 200));
    const auto& l = w.get<Label>("Lbl");
    QtTextMetrics metrics;
    EXPECT_EQ(l.left(), 12);
    EXPECT_EQ(l.top(), 20);
    EXPECT_EQ(l.width(), metrics.textWidth(l.font(), GetParam().shown));
    EXPECT_EQ(l.height(), metrics.lineHeight(l.font()));
    EXPECT_EQ(l.height(), classicLineHeight(toQFont(l.font())));

    // The text drawn fills the measured box and stays inside it: the ink
    // reaches the last columns and the box's colour lies around it.
    const QImage img = w.grab();
    const QRect box(l.left(), l.top(), l.width(), l.height());
    const QRect ink = inkBounds(img, box.adjusted(-20, -10, 20, 10));
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(box.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_LE(box.right() - ink.right(), 3) << "the text ends well before the label does";
    EXPECT_LE(ink.left() - box.left(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, LabelSize,
    ::testing::Values(LabelCase{"Status Fan :", "Status Fan :", ""},
                      LabelCase{"Tidak Aktif", "Tidak Aktif",
                                "Font.Height = -24\n Font.Style = [fsBold]\n ParentFont = False"},
                      LabelCase{"Jam &Digital", "Jam Digital", ""},
                      LabelCase{"Pengunjung", "Pengunjung", "Font.Height = -32\n ParentFont = False"}));

TEST(LabelSizeRules, EmptyCaptionIsOneBlankWideAndOneLineHigh)
{
    PanelWindow w(formText(R"(
  TLabel Lbl {
    Left = 12
    Top = 20
    Width = 40
    Height = 40
  })"));
    const auto& l = w.get<Label>("Lbl");
    QtTextMetrics metrics;
    EXPECT_EQ(l.width(), metrics.textWidth(l.font(), " "));
    EXPECT_EQ(l.height(), 13);
}

TEST(LabelSizeRules, BoldStatusTextIsWiderThanPlain)
{
    PanelWindow w(formText(R"(
  TLabel Bold {
    Left = 0
    Top = 0
    Caption = "Tidak Aktif"
    Font.Height = -24
    Font.Style = [fsBold]
    ParentFont = False
  }
  TLabel Plain {
    Left = 0
    Top = 40
    Caption = "Tidak Aktif"
    Font.Height = -24
    ParentFont = False
  })"));
    EXPECT_GT(w.get("Bold").width(), w.get("Plain").width());
    EXPECT_TRUE(toQFont(w.get("Bold").font()).bold());
}

// ---------------------------------------------------------------------------
// Shapes

enum class Px { Pen, Brush, Parent };

struct PixelCheck {
    int x, y;
    Px want;
};

struct ShapeCase {
    const char* label;
    int width, height;
    const char* shape;
    std::vector<PixelCheck> checks;
};

class ShapeLook : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeLook, FigureWhereTheGeometryPutsIt)
{
    const auto& c = GetParam();
    std::string text = "  TShape Shp {\n    Left = 20\n    Top = 30\n";
    text += "    Width = " + std::to_string(c.width) + "\n    Height = " + std::to_string(c.height) + "\n";
    text += "    Brush.Color = clGray\n    Shape = ";
    text += c.shape;
    text += "\n  }";
    PanelWindow w(formText(text));
    const QImage img = w.grab().copy(20, 30, c.width, c.height);
    for (const auto& p : c.checks) {
        const Color want = p.want == Px::Pen ? clBlack : p.want == Px::Brush ? rgb(128, 128, 128) : clBtnFace;
        EXPECT_EQ(pixel(img, p.x, p.y), rgbText(want)) << "at " << p.x << "," << p.y;
    }
    // Nothing is drawn outside the box.
    const QImage all = w.grab();
    for (int x = 19; x <= 20 + c.width; ++x) {
        EXPECT_TRUE(isColor(all, x, 29, clBtnFace));
        EXPECT_TRUE(isColor(all, x, 30 + c.height, clBtnFace));
    }
}

// A circle touching the box's four sides: black in the middle of each side,
// clGray in the centre, the parent in the corners.
std::vector<PixelCheck> touchingCircle(int s)
{
    const int m1 = (s - 1) / 2, m2 = s / 2, e = s - 1;
    return {{m1, 0, Px::Pen},        {m2, 0, Px::Pen},        {0, m1, Px::Pen},     {0, m2, Px::Pen},
            {e, m1, Px::Pen},        {e, m2, Px::Pen},        {m1, e, Px::Pen},     {m2, e, Px::Pen},
            {m2, m2, Px::Brush},     {m1, 1, Px::Brush},      {1, m1, Px::Brush},   {e - 1, m2, Px::Brush},
            {m2, e - 1, Px::Brush},  {0, 0, Px::Parent},      {e, 0, Px::Parent},   {0, e, Px::Parent},
            {e, e, Px::Parent},      {s / 8, s / 8, Px::Parent}};
}

std::vector<PixelCheck> wideCircle()
{
    // 60 x 40: a circle of diameter 40 with 10 free columns on each side.
    std::vector<PixelCheck> v;
    for (int y = 0; y < 40; y += 3)
        for (int x : {0, 5, 9, 50, 54, 59})
            v.push_back({x, y, Px::Parent});
    for (const PixelCheck& p : touchingCircle(40))
        v.push_back({p.x + 10, p.y, p.want});
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeLook,
    ::testing::Values(
        ShapeCase{"Circle40", 40, 40, "stCircle", touchingCircle(40)},
        ShapeCase{"Circle50", 50, 50, "stCircle", touchingCircle(50)},
        ShapeCase{"Circle60x40", 60, 40, "stCircle", wideCircle()},
        ShapeCase{"Rectangle", 60, 40, "stRectangle",
                  {{0, 0, Px::Pen}, {59, 0, Px::Pen}, {0, 39, Px::Pen}, {59, 39, Px::Pen}, {30, 0, Px::Pen},
                   {30, 39, Px::Pen}, {1, 1, Px::Brush}, {58, 38, Px::Brush}, {30, 20, Px::Brush}}},
        ShapeCase{"Square", 60, 40, "stSquare",
                  {{9, 20, Px::Parent}, {10, 0, Px::Pen}, {49, 0, Px::Pen}, {10, 39, Px::Pen}, {49, 39, Px::Pen},
                   {50, 20, Px::Parent}, {11, 1, Px::Brush}, {48, 38, Px::Brush}, {30, 20, Px::Brush}}},
        ShapeCase{"RoundRect", 60, 40, "stRoundRect",
                  {{0, 0, Px::Parent}, {59, 0, Px::Parent}, {0, 39, Px::Parent}, {59, 39, Px::Parent},
                   {30, 0, Px::Pen}, {0, 20, Px::Pen}, {59, 20, Px::Pen}, {30, 39, Px::Pen}, {30, 20, Px::Brush},
                   {3, 3, Px::Brush}}},
        ShapeCase{"RoundSquare", 60, 40, "stRoundSquare",
                  {{10, 0, Px::Parent}, {9, 20, Px::Parent}, {10, 20, Px::Pen}, {49, 20, Px::Pen},
                   {30, 0, Px::Pen}, {30, 39, Px::Pen}, {30, 20, Px::Brush}, {50, 20, Px::Parent}}},
        ShapeCase{"Ellipse", 60, 40, "stEllipse",
                  {{0, 0, Px::Parent}, {59, 39, Px::Parent}, {5, 3, Px::Parent}, {29, 0, Px::Pen},
                   {30, 0, Px::Pen}, {0, 19, Px::Pen}, {0, 20, Px::Pen}, {59, 20, Px::Pen}, {30, 39, Px::Pen},
                   {30, 20, Px::Brush}, {2, 20, Px::Brush}}}),
    [](const auto& info) { return std::string(info.param.label); });

// The hatched brushes run the way their names say.
struct HatchCase {
    const char* style;
    int dx, dy;  // from one hatch pixel to the next along its line
};

class ShapeHatch : public ::testing::TestWithParam<HatchCase> {};

TEST_P(ShapeHatch, LinesRunTheNamedWay)
{
    std::string text = "  TShape Shp {\n    Left = 20\n    Top = 30\n    Width = 33\n    Height = 33\n"
                       "    Brush.Color = clBlack\n    Brush.Style = ";
    text += GetParam().style;
    text += "\n  }";
    PanelWindow w(formText(text));
    const QImage img = w.grab().copy(20, 30, 33, 33);
    int hatch = 0, followed = 0;
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x)
            if (isColor(img, x, y, clBlack)) {
                ++hatch;
                followed += isColor(img, x + GetParam().dx, y + GetParam().dy, clBlack);
            }
    EXPECT_GT(hatch, 0);
    EXPECT_EQ(followed, hatch);
    EXPECT_LT(hatch, 28 * 28 / 2);
}

INSTANTIATE_TEST_SUITE_P(Brushes, ShapeHatch,
                         ::testing::Values(HatchCase{"bsHorizontal", 1, 0}, HatchCase{"bsVertical", 0, 1},
                                           HatchCase{"bsFDiagonal", 1, 1}, HatchCase{"bsBDiagonal", 1, -1}),
                         [](const auto& info) { return std::string(info.param.style); });

// ---------------------------------------------------------------------------
// Pictures: drawn at their own size from the top-left corner, clipped

const char* const picturesText = R"(
  TGroupBox Box {
    Left = 8
    Top = 8
    Width = 200
    Height = 90
    TabOrder = 0
    TImage Big {
      Left = 0
      Top = 20
      Width = 30
      Height = 30
    }
    TImage Small {
      Left = 100
      Top = 20
      Width = 30
      Height = 30
    }
    TImage Unknown {
      Left = 0
      Top = 55
      Width = 30
      Height = 30
      Picture.Data = bytes { 08 "TNoImage" 01 02 03 }
    }
  }
)";

TEST(PictureLook, LargerPictureIsCutAtTheRightAndBottomAndHidesTheFrame)
{
    PanelWindow w(formText(picturesText));
    auto& big = w.get<Image>("Big");
    big.setPicture(std::make_unique<MarkedPicture>(40, 40));
    ASSERT_TRUE(big.opaque());
    const QImage img = w.grab("Box");
    const std::string red = rgbText(rgb(255, 0, 0));
    EXPECT_EQ(pixel(img, 0, 20), rgbText(rgb(0, 0, 255)));
    EXPECT_EQ(pixel(img, 1, 21), red);
    EXPECT_EQ(pixel(img, 29, 49), red);
    for (int y = 20; y < 50; ++y) {
        EXPECT_EQ(pixel(img, 0, y), y == 20 ? rgbText(rgb(0, 0, 255)) : red) << y;
        EXPECT_EQ(pixel(img, 1, y), red) << y;
        EXPECT_EQ(pixel(img, 30, y), rgbText(clBtnFace)) << y;
    }
    for (int x = 2; x < 30; ++x)
        EXPECT_EQ(pixel(img, x, 50), rgbText(clBtnFace)) << x;
    EXPECT_EQ(pixel(img, 0, 50), rgbText(clBtnShadow));
    EXPECT_EQ(pixel(img, 1, 50), rgbText(clBtnHighlight));
}

TEST(PictureLook, SmallerPictureSitsTopLeftAndTheParentShowsBeside)
{
    PanelWindow w(formText(picturesText));
    auto& small = w.get<Image>("Small");
    small.setPicture(std::make_unique<MarkedPicture>(20, 10));
    EXPECT_FALSE(small.opaque());
    const QImage img = w.grab("Box");
    EXPECT_EQ(pixel(img, 100, 20), rgbText(rgb(0, 0, 255)));
    EXPECT_EQ(pixel(img, 110, 25), rgbText(rgb(255, 0, 0)));
    EXPECT_EQ(pixel(img, 119, 29), rgbText(rgb(0, 255, 0)));
    EXPECT_EQ(pixel(img, 120, 25), rgbText(clBtnFace));
    EXPECT_EQ(pixel(img, 110, 30), rgbText(clBtnFace));
    EXPECT_EQ(pixel(img, 129, 49), rgbText(clBtnFace));
}

TEST(PictureLook, PictureNotCoveringItsBoxLetsTheFrameShow)
{
    PanelWindow w(formText(picturesText));
    auto& big = w.get<Image>("Big");
    big.setPicture(std::make_unique<MarkedPicture>(30, 10));
    EXPECT_FALSE(big.opaque());
    const QImage img = w.grab("Box");
    for (int y = 20; y < 30; ++y)
        EXPECT_NE(pixel(img, 0, y), rgbText(clBtnShadow)) << y;
    for (int y = 30; y < 50; ++y) {
        EXPECT_EQ(pixel(img, 0, y), rgbText(clBtnShadow)) << y;
        EXPECT_EQ(pixel(img, 1, y), rgbText(clBtnHighlight)) << y;
    }
}

TEST(PictureLook, UnknownPictureClassLeavesTheImageEmpty)
{
    PanelWindow w(formText(picturesText));
    EXPECT_EQ(w.get<Image>("Unknown").picture(), nullptr);
    const QImage img = w.grab("Box");
    for (int y = 55; y < 85; ++y) {
        EXPECT_EQ(pixel(img, 0, y), rgbText(clBtnShadow)) << y;
        EXPECT_EQ(pixel(img, 15, y), rgbText(clBtnFace)) << y;
    }
}

// The same rule with a real JPEG, stored in the description as the panels
// store theirs: red in the left 16 columns, blue to the right.
std::string jpegPictureData(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 100))
        return {};
    char hex[4];
    std::string data = "bytes { 0A \"TJPEGImage\"";
    const auto n = static_cast<std::uint32_t>(jpeg.size());
    for (std::uint32_t b : {n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF, n >> 24}) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        data += hex;
    }
    for (char c : jpeg) {
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
        data += hex;
    }
    return data + " }";
}

bool near(const QImage& img, int x, int y, QRgb want)
{
    const QRgb p = img.pixel(x, y);
    return std::abs(qRed(p) - qRed(want)) <= 24 && std::abs(qGreen(p) - qGreen(want)) <= 24 &&
           std::abs(qBlue(p) - qBlue(want)) <= 24;
}

TEST(PictureLook, JpegIsDrawnFromTheTopLeftAndClipped)
{
    const std::string data = jpegPictureData(48, 48);
    if (data.empty())
        GTEST_SKIP() << "Qt cannot write JPEG here";
    PanelWindow w(formText("  TImage Cut {\n    Left = 20\n    Top = 20\n    Width = 30\n    Height = 30\n"
                           "    Picture.Data = " + data + "\n  }\n"
                           "  TImage Room {\n    Left = 100\n    Top = 20\n    Width = 70\n    Height = 70\n"
                           "    Picture.Data = " + data + "\n  }"));
    ASSERT_NE(w.get<Image>("Cut").picture(), nullptr);
    const QImage img = w.grab();
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), face = toQColor(clBtnFace).rgb();
    // Cut at the right and bottom edges of its 30 x 30 box.
    EXPECT_TRUE(near(img, 20 + 2, 20 + 2, red)) << pixel(img, 22, 22);
    EXPECT_TRUE(near(img, 20 + 28, 20 + 28, blue)) << pixel(img, 48, 48);
    for (int i = 0; i < 30; i += 3) {
        EXPECT_EQ(img.pixel(50, 20 + i), face) << i;
        EXPECT_EQ(img.pixel(20 + i, 50), face) << i;
    }
    // In a larger box the rest shows the parent.
    EXPECT_TRUE(near(img, 100 + 2, 20 + 45, red));
    EXPECT_TRUE(near(img, 100 + 45, 20 + 45, blue));
    for (int i = 0; i < 70; i += 5) {
        EXPECT_EQ(img.pixel(100 + 48 + i % 22, 20 + i), face) << i;
        EXPECT_EQ(img.pixel(100 + i, 20 + 48 + i % 22), face) << i;
    }
}

// ---------------------------------------------------------------------------
// Push buttons

const char* const buttonsText = R"(
  TButton First {
    Left = 10
    Top = 10
    Width = 75
    Height = 25
    Caption = "Angin Masuk"
    TabOrder = 0
  }
  TButton Plain {
    Left = 10
    Top = 50
    Width = 75
    Height = 25
    Caption = "OK"
    TabOrder = 1
  }
  TButton Greyed {
    Left = 10
    Top = 90
    Width = 75
    Height = 25
    Caption = "Mati"
    Enabled = False
    TabOrder = 2
  }
  TButton Wide {
    Left = 10
    Top = 130
    Width = 75
    Height = 25
    Caption = "Keluar Aplikasi"
    TabOrder = 3
  }
  TButton Roomy {
    Left = 100
    Top = 130
    Width = 95
    Height = 25
    Caption = "Keluar Aplikasi"
    TabOrder = 4
  }
)";

struct ButtonPixel {
    int x, y;
    Color want;
};

void expectPixels(const QImage& img, const std::vector<ButtonPixel>& pixels, const char* look)
{
    for (const auto& p : pixels)
        EXPECT_EQ(pixel(img, p.x, p.y), rgbText(p.want)) << look << " at " << p.x << "," << p.y;
}

// The raised face of a button that is neither focused nor pressed.
const std::vector<ButtonPixel> normalEdge = {
    {0, 0, clBtnHighlight}, {73, 0, clBtnHighlight}, {0, 23, clBtnHighlight}, {74, 0, cl3DDkShadow},
    {0, 24, cl3DDkShadow},  {74, 24, cl3DDkShadow},  {1, 1, cl3DLight},       {72, 1, cl3DLight},
    {73, 1, clBtnShadow},   {1, 23, clBtnShadow},    {73, 23, clBtnShadow},   {2, 2, clBtnFace},
    {4, 4, clBtnFace},      {4, 12, clBtnFace},      {70, 20, clBtnFace}};

// Focused: the heavy border (a frame around the raised face) and the
// dotted focus mark inside.
const std::vector<ButtonPixel> focusedEdge = {
    {0, 0, clWindowFrame},  {74, 0, clWindowFrame}, {0, 24, clWindowFrame}, {74, 24, clWindowFrame},
    {37, 0, clWindowFrame}, {0, 12, clWindowFrame}, {1, 1, clBtnHighlight}, {73, 23, cl3DDkShadow},
    {2, 2, cl3DLight},      {72, 22, clBtnShadow},  {3, 3, clBtnFace},      {4, 4, clBlack},
    {5, 4, clBtnFace},      {6, 4, clBlack},        {4, 5, clBtnFace},      {4, 6, clBlack},
    {70, 20, clBlack},      {69, 20, clBtnFace}};

// Pressed: the frame and a flat shadow line inside it.
const std::vector<ButtonPixel> pressedEdge = {
    {0, 0, clWindowFrame}, {74, 24, clWindowFrame}, {1, 1, clBtnShadow}, {73, 1, clBtnShadow},
    {1, 23, clBtnShadow},  {73, 23, clBtnShadow},   {2, 2, clBtnFace},   {72, 22, clBtnFace}};

// The caption's area, inside the focus mark.
const QRect captionArea(5, 5, 65, 15);

TEST(ButtonLook, NormalFocusedPressedAndGreyed)
{
    PanelWindow w(formText(buttonsText));
    ASSERT_EQ(w.focused(), "First");
    expectPixels(w.grab("First"), focusedEdge, "focused");

    const QImage normal = w.grab("Plain");
    expectPixels(normal, normalEdge, "normal");
    const QRect normalInk = inkBounds(normal, captionArea);
    ASSERT_FALSE(normalInk.isNull());

    // Held down by the mouse: the pressed look, the caption one pixel
    // down and right.
    w.mousePress(w.centreOf("Plain"));
    const QImage pressed = w.grab("Plain");
    expectPixels(pressed, pressedEdge, "pressed");
    EXPECT_EQ(inkBounds(pressed, captionArea), normalInk.translated(1, 1));
    w.mouseRelease(w.centreOf("Plain"));
    const QImage released = w.grab("Plain");
    expectPixels(released, focusedEdge, "focused after the click");
    EXPECT_EQ(inkBounds(released, captionArea), normalInk);
    expectPixels(w.grab("First"), normalEdge, "no longer focused");

    // Greyed: the caption is etched in highlight and shadow, never black.
    const QImage greyed = w.grab("Greyed");
    expectPixels(greyed, normalEdge, "greyed");
    EXPECT_TRUE(inkBounds(greyed, captionArea).isNull());
    int highlight = 0, shadow = 0;
    for (int y = captionArea.top(); y <= captionArea.bottom(); ++y)
        for (int x = captionArea.left(); x <= captionArea.right(); ++x) {
            highlight += isColor(greyed, x, y, clBtnHighlight);
            shadow += isColor(greyed, x, y, clBtnShadow);
        }
    EXPECT_GT(highlight, 0);
    EXPECT_GT(shadow, 0);
}

// A caption wider than its button is cut inside the edges: the bevel and
// the heavy border stay whole.
TEST(ButtonLook, WideCaptionStaysInsideTheEdges)
{
    PanelWindow w(formText(buttonsText));
    const QImage plain = w.grab("Wide");
    std::vector<ButtonPixel> bevel;
    for (const auto& p : normalEdge)
        if (p.x < 2 || p.x > 72 || p.y < 2 || p.y > 22)
            bevel.push_back(p);
    expectPixels(plain, bevel, "wide");
    for (int y = 2; y < 23; ++y) {
        const QImage& img = plain;
        EXPECT_EQ(pixel(img, 0, y), rgbText(clBtnHighlight)) << y;
        EXPECT_EQ(pixel(img, 1, y), rgbText(cl3DLight)) << y;
        EXPECT_EQ(pixel(img, 73, y), rgbText(clBtnShadow)) << y;
        EXPECT_EQ(pixel(img, 74, y), rgbText(cl3DDkShadow)) << y;
    }
    // Focused, the frame takes the outermost ring and the bevels move in by
    // one: the caption, which fits inside the outer ring but not inside the
    // bevels, shows whole and covers the inner ring where its ink falls,
    // never the frame or the outer bevel.
    w.focus("Wide");
    const QImage img = w.grab("Wide");
    std::vector<ButtonPixel> outerRings;
    for (const auto& p : focusedEdge)
        if (p.x < 2 || p.x > 72 || p.y < 2 || p.y > 22)
            outerRings.push_back(p);
    expectPixels(img, outerRings, "wide and focused");
    // Where the caption's ink falls on the inner ring is the face's to say
    // (its side bearings differ from one version of a face to the next), so
    // it is read off the same caption drawn whole in a button 20 pixels
    // wider, centred 10 pixels further in: each column of the ring shows the
    // caption's ink exactly where that one has it, and the ring elsewhere.
    const QImage roomy = w.grab("Roomy");
    for (int y = 3; y < 22; ++y) {
        EXPECT_EQ(pixel(img, 1, y), rgbText(clBtnHighlight)) << y;
        EXPECT_EQ(pixel(img, 73, y), rgbText(cl3DDkShadow)) << y;
        for (auto [x, ring] : {std::pair{2, cl3DLight}, std::pair{72, clBtnShadow}}) {
            const bool ink = pixel(roomy, x + 10, y) == rgbText(clBtnText);
            EXPECT_EQ(pixel(img, x, y), rgbText(ink ? clBtnText : ring)) << x << "," << y;
        }
    }
}

// The pen's mode combines the figure with what lies beneath it: a white
// rectangle with a black outline over the 192 grey face.
struct PenModeCase {
    const char* mode;
    const char* outline;  // the outline's pixel
    const char* fill;     // the inside's pixel
};
std::ostream& operator<<(std::ostream& os, const PenModeCase& c) { return os << c.mode; }

class PenModeLook : public ::testing::TestWithParam<PenModeCase> {};

TEST_P(PenModeLook, CombinesTheFigureWithWhatIsBeneath)
{
    PanelWindow w(formText(std::string("  TShape Shp {\n    Left = 20\n    Top = 30\n    Width = 40\n    Height = 30\n"
                                       "    Pen.Mode = ") +
                           GetParam().mode + "\n  }"));
    const QImage img = w.grab();
    EXPECT_EQ(pixel(img, 20, 40), GetParam().outline);
    EXPECT_EQ(pixel(img, 40, 45), GetParam().fill);
    EXPECT_EQ(pixel(img, 19, 40), "192,192,192");  // nothing beside it
}

INSTANTIATE_TEST_SUITE_P(
    Table, PenModeLook,
    ::testing::Values(PenModeCase{"pmCopy", "0,0,0", "255,255,255"}, PenModeCase{"pmNop", "192,192,192", "192,192,192"},
                      PenModeCase{"pmBlack", "0,0,0", "0,0,0"}, PenModeCase{"pmWhite", "255,255,255", "255,255,255"},
                      PenModeCase{"pmNot", "63,63,63", "63,63,63"}, PenModeCase{"pmNotCopy", "255,255,255", "0,0,0"},
                      PenModeCase{"pmXor", "192,192,192", "63,63,63"}, PenModeCase{"pmNotXor", "63,63,63", "192,192,192"},
                      PenModeCase{"pmMask", "0,0,0", "192,192,192"}, PenModeCase{"pmMerge", "192,192,192", "255,255,255"}),
    [](const auto& info) { return std::string(info.param.mode); });

// A label's lines go to the left, right or middle of its box (Alignment),
// and the block of lines to its top, middle or bottom (Layout).
struct PlacementCase {
    const char* props;
    QRect ink;  // where the ink of "ab" may lie, in the label's own pixels
};
std::ostream& operator<<(std::ostream& os, const PlacementCase& c) { return os << c.props; }

class LabelPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(LabelPlacement, PutsTheTextWhereAlignmentAndLayoutSay)
{
    PanelWindow w(formText(std::string("  TLabel L {\n    Left = 10\n    Top = 10\n    Width = 100\n    Height = 60\n"
                                       "    AutoSize = False\n    Caption = \"ab\"\n") +
                           GetParam().props + "  }"));
    const QImage label = w.grab().copy(10, 10, 100, 60);
    const QRect ink = inkBounds(label, label.rect());
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(GetParam().ink.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

// "ab" is 13 pixels wide and 13 high in the panels' font.
INSTANTIATE_TEST_SUITE_P(
    Table, LabelPlacement,
    ::testing::Values(PlacementCase{"", QRect(0, 0, 14, 14)},
                      PlacementCase{"    Alignment = taRightJustify\n", QRect(86, 0, 14, 14)},
                      PlacementCase{"    Alignment = taCenter\n", QRect(42, 0, 16, 14)},
                      PlacementCase{"    Layout = tlBottom\n", QRect(0, 46, 14, 14)},
                      PlacementCase{"    Layout = tlCenter\n    Alignment = taCenter\n", QRect(42, 22, 16, 16)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A positive Font.Height is the character cell: text in it measures that
// high, and the face drawn is the largest whose cell fits in it.
TEST(FontHeight, APositiveHeightIsTheWholeCell)
{
    QtTextMetrics metrics;
    for (int h = 8; h <= 48; ++h) {
        Font f;
        f.height = h;
        EXPECT_EQ(metrics.lineHeight(f), h) << h;
        const QFont drawn = toQFont(f);
        EXPECT_LE(classicLineHeight(drawn), h) << h;
        QFont larger = drawn;
        larger.setPixelSize(drawn.pixelSize() + 1);
        EXPECT_GT(classicLineHeight(larger), h) << h;
    }
}

// A face this desktop has under another name reaches Qt by that name, in
// any letter case, so that Qt never searches for the one it lacks (a search
// through every installed font and the fallbacks, at the first text).
// Other faces are asked for as stored.
TEST(FontFace, ASubstitutedFaceIsAskedForByItsInstalledName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"ms sans SERIF", "Liberation Sans"},
        {"Liberation Serif", "Liberation Serif"},
        {"Courier New", "Courier New"},
    };
    for (const auto& [stored, asked] : cases) {
        Font f;
        f.name = stored;
        const QFont qf = toQFont(f);
        EXPECT_EQ(qf.family().toStdString(), asked) << stored;
        EXPECT_EQ(qf.families(), QStringList{QString::fromLatin1(asked)}) << stored;
    }
}

}  // namespace
}  // namespace panel::qt_test
