// Text a user can read: letters at the whole-pixel places their measured
// widths give, a button's caption whole whenever it fits inside the
// button's outer edge, and the same pixels on a 16-bit surface as on a
// 32-bit one.
#include "qt_panel_support.h"

#include "core/font.h"
#include "qt/classic_look.h"
#include "qt/platform.h"

#include <QPainter>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace panel::qt_test {
namespace {

using namespace colors;

Font panelFont(int height, int style = 0)
{
    Font f;
    f.height = height;
    f.style = style;
    return f;
}

QImage blank(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(QColor(192, 192, 192));
    return image;
}

int inkCount(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += isInk(image, x, y) ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------
// Widths a font keeps: a text measured again, in the same font or among many
// others, has the width a fresh measure gives; the same text in another
// font has that font's.

TEST(KeptWidths, AreTheWidthsAFreshMeasureGives)
{
    const std::vector<std::pair<Font, std::string>> cases = {
        {panelFont(-11), "Status Fan :"}, {panelFont(-11), "Tidak Aktif"}, {panelFont(-24, fsBold), "Tidak Aktif"},
        {panelFont(-11), ""}, {panelFont(-11), std::string(300, 'W')}, {panelFont(-13), "Status Fan :"},
    };
    QtTextMetrics kept;
    for (int round = 0; round < 2; ++round)
        for (const auto& [font, text] : cases) {
            QtTextMetrics fresh;
            EXPECT_EQ(kept.textWidth(font, text), fresh.textWidth(font, text)) << text << " round " << round;
        }
    // More texts than a font keeps: the first ones measured again.
    for (int i = 0; i < 600; ++i)
        kept.textWidth(panelFont(-11), "Label " + std::to_string(i));
    for (const auto& [font, text] : cases) {
        QtTextMetrics fresh;
        EXPECT_EQ(kept.textWidth(font, text), fresh.textWidth(font, text)) << text << " after many";
    }
    EXPECT_NE(kept.textWidth(panelFont(-11), "Tidak Aktif"), kept.textWidth(panelFont(-24, fsBold), "Tidak Aktif"));
}

// ---------------------------------------------------------------------------
// Letter spacing: a caption drawn whole has the very pixels of its letters
// drawn one by one, each at the sum of the measured widths before it. With
// glyph places rounded one by one the gaps came out uneven ("Akti fkan",
// "Apli kasi", "No nakti fkan").

struct SpacingCase {
    const char* text;
    int height;
};
std::ostream& operator<<(std::ostream& os, const SpacingCase& c) { return os << c.text << " at " << c.height; }

class LetterSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(LetterSpacing, LettersStandWhereTheirMeasuredWidthsPutThem)
{
    const SpacingCase& c = GetParam();
    const Font font = panelFont(c.height);
    QtTextMetrics metrics;
    const std::string text = c.text;
    const int width = metrics.textWidth(font, text), height = metrics.lineHeight(font);
    QImage whole = blank(QSize(width + 8, height + 4)), letters = whole;
    {
        QPainter p(&whole);
        drawCaption(p, font, QRect(2, 2, width, height), text, false, Qt::black);
    }
    int sum = 0;
    {
        QPainter p(&letters);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::string letter = text.substr(i, 1);
            const int w = metrics.textWidth(font, letter);
            drawCaption(p, font, QRect(2 + sum, 2, w + 4, height), letter, false, Qt::black);
            sum += w;
        }
    }
    EXPECT_EQ(sum, width) << "the caption measures as its letters do";
    EXPECT_TRUE(whole == letters) << "letters drawn whole and one by one differ";
    EXPECT_GT(inkCount(whole, whole.rect()), 0);
}

// The panels' captions without a kerned pair, at 96 and 120 pixels per inch.
INSTANTIATE_TEST_SUITE_P(PanelCaptions, LetterSpacing,
                         ::testing::Values(SpacingCase{"Nonaktifkan", -11}, SpacingCase{"Aktifkan", -11},
                                           SpacingCase{"Aplikasi", -11}, SpacingCase{"Angin Keluar", -11},
                                           SpacingCase{"Status Fan :", -11}, SpacingCase{"Lampu 1", -11},
                                           SpacingCase{"Nonaktifkan", -14}, SpacingCase{"Aktifkan", -14},
                                           SpacingCase{"Angin Masuk", -14}, SpacingCase{"Status Fan :", -14}));

// ---------------------------------------------------------------------------
// A button's caption that fits inside the outer edge shows whole: "Keluar
// Aplikasi" is wider than the face inside the bevels of the panels' 75 x 25
// button (and of the 92 x 30 it scales to at 120 pixels per inch), and its
// ends were cut.

struct FitCase {
    const char* caption;
    int fontHeight, width, height;
    bool whole;
};
std::ostream& operator<<(std::ostream& os, const FitCase& c)
{
    return os << '"' << c.caption << "\" at " << c.fontHeight << " in " << c.width << "x" << c.height;
}

class ButtonCaption : public ::testing::TestWithParam<FitCase> {};

TEST_P(ButtonCaption, ShowsWholeWhenItFitsInsideTheOuterEdge)
{
    const FitCase& c = GetParam();
    const std::string text = std::string("  TButton B {\n    Left = 8\n    Top = 8\n    Width = ") +
                             std::to_string(c.width) + "\n    Height = " + std::to_string(c.height) +
                             "\n    Caption = \"" + c.caption + "\"\n    ParentFont = False\n    Font.Height = " +
                             std::to_string(c.fontHeight) + "\n    Font.Name = \"MS Sans Serif\"\n    TabOrder = 0\n  }\n";
    PanelWindow w(formText(text), false);
    Control& button = w.get("B");
    QImage face = blank(QSize(c.width, c.height));
    {
        QPainter p(&face);
        paintButton(p, button, {});
    }
    QtTextMetrics metrics;
    const Font font = panelFont(c.fontHeight);
    const int tw = metrics.textWidth(font, c.caption), th = metrics.lineHeight(font);
    QImage alone = blank(QSize(tw + 8, th + 8));
    {
        QPainter p(&alone);
        drawCaption(p, font, QRect(4, 4, tw, th), c.caption, true, Qt::black);
    }
    // Inside the outer ring only: the outer bottom and right lines are black.
    const int inside = inkCount(face, QRect(1, 1, c.width - 2, c.height - 2));
    const int all = inkCount(alone, alone.rect());
    if (c.whole)
        EXPECT_EQ(inside, all) << "the caption is cut";
    else
        EXPECT_LT(inside, all) << "a caption wider than the button is cut at its edge";
    // Never over the outer ring: its top and left lines stay the highlight.
    for (int x = 0; x < c.width - 1; ++x)
        EXPECT_EQ(pixel(face, x, 0), "255,255,255") << x;
    for (int y = 0; y < c.height - 1; ++y)
        EXPECT_EQ(pixel(face, 0, y), "255,255,255") << y;
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonCaption,
                         ::testing::Values(FitCase{"Keluar Aplikasi", -11, 75, 25, true},
                                           FitCase{"Keluar Aplikasi", -14, 92, 30, true},
                                           FitCase{"Nonaktifkan", -11, 81, 25, true},
                                           FitCase{"Keluar Aplikasi Sekarang Juga", -11, 75, 25, false}));

// ---------------------------------------------------------------------------
// On a 16-bit surface (a 16-bit display's backing store) unsmoothed text was
// garbled: letters smeared over each other. It has the same pixels there as
// on a 32-bit surface, colour depth aside.

struct DepthCase {
    const char* text;
    int height;
    int style;
    int color;
};
std::ostream& operator<<(std::ostream& os, const DepthCase& c) { return os << c.text << " at " << c.height; }

class SixteenBitText : public ::testing::TestWithParam<DepthCase> {};

TEST_P(SixteenBitText, HasThePixelsOfThirtyTwoBitText)
{
    const DepthCase& c = GetParam();
    const Font font = panelFont(c.height, c.style);
    QtTextMetrics metrics;
    const int w = metrics.textWidth(font, c.text), h = metrics.lineHeight(font);
    QImage deep = blank(QSize(w + 10, h + 10)), shallow = blank(QSize(w + 10, h + 10), QImage::Format_RGB16);
    for (QImage* image : {&deep, &shallow}) {
        QPainter p(image);
        // Clipped short of the text's end, as a label's bounds may cut it.
        p.setClipRect(QRect(0, 0, w, h + 10));
        drawCaption(p, font, QRect(5, 5, w, h), c.text, true, QColor::fromRgb(static_cast<QRgb>(c.color)));
    }
    EXPECT_TRUE(shallow == deep.convertToFormat(QImage::Format_RGB16)) << "the 16-bit text differs";
    EXPECT_GT(inkCount(deep, deep.rect()) + (c.color ? 1 : 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SixteenBitText,
                         ::testing::Values(DepthCase{"Keluar Aplikasi", -11, 0, 0x000000},
                                           DepthCase{"Nonaktifkan", -14, 0, 0x000000},
                                           DepthCase{"Tidak Aktif", -24, fsBold, 0x000000},
                                           DepthCase{"&Lampu\t1", -11, fsItalic | fsUnderline, 0x808080},
                                           DepthCase{"Angin Masuk", -11, 0, 0xFFFFFF}));

}  // namespace
}  // namespace panel::qt_test
