// What the kinds' stored values draw and do, beyond what the panels store:
// a label's and a button's word wrapping, a picture's place in its image,
// and an edit box's letter case, password character, selection on entry and
// where its text starts. Each kind's values as a table against the pixels
// drawn offscreen or the widget's state.
#include "qt_panel_support.h"

#include "core/kinds/button.h"
#include "core/kinds/edit.h"
#include "core/kinds/image.h"
#include "core/kinds/label.h"
#include "core/picture.h"

#include <QLineEdit>

#include <vector>

namespace panel::qt_test {
namespace {

using namespace colors;

// The bands of rows that hold ink in `area`: one per line of text.
std::vector<std::pair<int, int>> inkRows(const QImage& img, const QRect& area)
{
    std::vector<std::pair<int, int>> bands;
    bool in = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool ink = !inkBounds(img, QRect(area.left(), y, area.width(), 1)).isNull();
        if (ink && !in)
            bands.push_back({y, y});
        if (ink)
            bands.back().second = y;
        in = ink;
    }
    return bands;
}

// ---------------------------------------------------------------------------
// Label: WordWrap

struct WrapCase {
    const char* props;
    int width;   // the label's width after loading
    int height;  // and its height
    int lines;   // lines of 13 pixels drawn
};
std::ostream& operator<<(std::ostream& os, const WrapCase& c) { return os << c.props; }

class LabelWrap : public ::testing::TestWithParam<WrapCase> {};

// Words without descenders, so that each drawn line is a band of ink apart
// from the next.
TEST_P(LabelWrap, BreaksAtWordsWithinItsWidthAndGrowsOnlyDownwards)
{
    PanelWindow w(formText(std::string("  TLabel L {\n    Left = 10\n    Top = 10\n    Width = 60\n    Height = 13\n"
                                       "    Caption = \"satu dua lima enam\"\n") +
                           GetParam().props + "  }"));
    const auto& l = w.get<Label>("L");
    EXPECT_EQ(l.left(), 10);
    EXPECT_EQ(l.width(), GetParam().width);
    EXPECT_EQ(l.height(), GetParam().height);
    const QImage img = w.grab();
    const auto bands = inkRows(img, QRect(0, 0, img.width(), img.height()));
    EXPECT_EQ(static_cast<int>(bands.size()), GetParam().lines);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_GE(bands[i].first, 10 + 13 * static_cast<int>(i)) << i;
        EXPECT_LT(bands[i].second, 10 + 13 * static_cast<int>(i + 1)) << i;
    }
    // Nothing is drawn beyond the label's width.
    EXPECT_TRUE(inkBounds(img, QRect(10 + l.width(), 0, img.width() - 10 - l.width(), img.height())).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LabelWrap,
    ::testing::Values(WrapCase{"    WordWrap = True\n", 60, 26, 2},
                      WrapCase{"    WordWrap = True\n    Alignment = taCenter\n", 60, 26, 2},
                      // Without AutoSize the label keeps its size and still wraps.
                      WrapCase{"    WordWrap = True\n    AutoSize = False\n    Height = 60\n", 60, 60, 2},
                      WrapCase{"    WordWrap = True\n    Width = 25\n", 25, 52, 4}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Without WordWrap the same caption is one line as wide as its text.
TEST(LabelWrapRows, UnwrappedLabelIsAsWideAsItsOneLine)
{
    PanelWindow w(formText("  TLabel L {\n    Left = 10\n    Top = 10\n    Width = 60\n    Caption = \"satu dua lima enam\"\n  }"));
    QtTextMetrics metrics;
    EXPECT_EQ(w.get("L").width(), metrics.textWidth(w.get("L").font(), "satu dua lima enam"));
}

// ---------------------------------------------------------------------------
// Button: one line unless WordWrap, centred, cut at the edges

struct ButtonTextCase {
    const char* props;
    int lines;
};
std::ostream& operator<<(std::ostream& os, const ButtonTextCase& c) { return os << c.props; }

class ButtonText : public ::testing::TestWithParam<ButtonTextCase> {};

TEST_P(ButtonText, StaysOnOneLineUnlessWordWrapAndIsCentred)
{
    PanelWindow w(formText(std::string("  TButton B {\n    Left = 10\n    Top = 10\n    Width = 75\n    Height = 60\n"
                                       "    TabOrder = 0\n") +
                           GetParam().props + "  }\n  TButton Other {\n    Left = 100\n    Top = 10\n    TabOrder = 1\n  }"));
    w.focus("Other");
    const QImage img = w.grab("B");
    const QRect face(2, 2, 71, 56);
    const auto bands = inkRows(img, face);
    ASSERT_EQ(static_cast<int>(bands.size()), GetParam().lines);
    // The block of lines in the middle of the face, within a pixel.
    const int top = bands.front().first, bottom = bands.back().second;
    EXPECT_LE(std::abs((top - 0) - (59 - bottom)), 6) << top << ".." << bottom;
    // Each line in the middle of the face: its ink within two pixels of it
    // (a glyph's side bearings are part of the measured width).
    for (const auto& [y1, y2] : bands) {
        const QRect ink = inkBounds(img, QRect(face.left(), y1, face.width(), y2 - y1 + 1));
        EXPECT_LE(std::abs(ink.left() - (74 - ink.right())), 4) << ink.left() << ".." << ink.right();
    }
    // The bevel is whole: the caption never covers it.
    for (int y = 2; y < 57; ++y) {
        EXPECT_EQ(pixel(img, 0, y), rgbText(clBtnHighlight)) << y;
        EXPECT_EQ(pixel(img, 74, y), rgbText(cl3DDkShadow)) << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonText,
    ::testing::Values(ButtonTextCase{"    Caption = \"Hidup\\nMati\"\n", 1},
                      ButtonTextCase{"    Caption = \"Hidup\\r\\nMati\"\n    WordWrap = False\n", 1},
                      ButtonTextCase{"    Caption = \"Hidup\\nMati\"\n    WordWrap = True\n", 2},
                      ButtonTextCase{"    Caption = \"Hidup Mati Lima Enam\"\n    WordWrap = True\n", 2},
                      ButtonTextCase{"    Caption = \"Hidup Mati Lima Enam\"\n", 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A caption wider than the face, on one line: cut equally at both edges,
// its middle in the middle.
TEST(ButtonTextRows, AWideCaptionIsCutAtBothEdges)
{
    PanelWindow w(formText("  TButton B {\n    Left = 10\n    Top = 10\n    Width = 40\n    Height = 25\n"
                           "    Caption = \"Hidup Mati Lima Enam\"\n    TabOrder = 0\n  }\n"
                           "  TButton Other {\n    Left = 100\n    Top = 10\n    TabOrder = 1\n  }"));
    w.focus("Other");
    const QImage img = w.grab("B");
    const QRect ink = inkBounds(img, QRect(2, 2, 36, 21));
    ASSERT_FALSE(ink.isNull());
    // The face runs from 2 to 37; a glyph's own side bearing may leave a
    // column or two blank at either edge.
    EXPECT_LE(ink.left(), 4);
    EXPECT_GE(ink.right(), 35);
    EXPECT_EQ(pixel(img, 0, 12), rgbText(clBtnHighlight));
    EXPECT_EQ(pixel(img, 39, 12), rgbText(cl3DDkShadow));
}

// ---------------------------------------------------------------------------
// Image: Center, Stretch, Proportional, AutoSize

struct ImageCase {
    const char* props;
    int pw, ph;
    QRect drawn;  // where the picture lands in the 40 x 40 box
};
std::ostream& operator<<(std::ostream& os, const ImageCase& c) { return os << c.props << c.pw << "x" << c.ph; }

class ImagePlace : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImagePlace, PictureLandsWhereTheSettingsPutIt)
{
    const ImageCase& c = GetParam();
    PanelWindow w(formText(std::string("  TImage I {\n    Left = 20\n    Top = 20\n    Width = 40\n    Height = 40\n") +
                           c.props + "  }"));
    auto& image = w.get<Image>("I");
    image.setPicture(std::make_unique<MarkedPicture>(c.pw, c.ph));
    const QImage img = w.grab().copy(20, 20, 40, 40);
    const QRect box(0, 0, 40, 40);
    const QRect seen = c.drawn & box;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = seen.contains(x, y);
            const std::string got = pixel(img, x, y);
            if (inside != (got != rgbText(clBtnFace))) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << got << (inside ? ", want the picture" : ", want the face");
                return;
            }
        }
    // Its corners: the marked pixels where they are not cut off.
    if (box.contains(c.drawn.topLeft())) {
        EXPECT_EQ(pixel(img, c.drawn.left(), c.drawn.top()), "0,0,255");
    }
    // (A picture shrunk may leave out its last pixel.)
    if (box.contains(c.drawn.bottomRight()) && c.drawn.width() >= c.pw && c.drawn.height() >= c.ph) {
        EXPECT_EQ(pixel(img, c.drawn.right(), c.drawn.bottom()), "0,255,0");
    }
    EXPECT_EQ(image.opaque(), seen == box);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImagePlace,
    ::testing::Values(ImageCase{"", 20, 10, QRect(0, 0, 20, 10)},
                      ImageCase{"    Center = True\n", 20, 10, QRect(10, 15, 20, 10)},
                      ImageCase{"    Center = True\n", 60, 50, QRect(-10, -5, 60, 50)},
                      ImageCase{"    Stretch = True\n", 20, 10, QRect(0, 0, 40, 40)},
                      ImageCase{"    Proportional = True\n", 20, 10, QRect(0, 0, 20, 10)},
                      ImageCase{"    Proportional = True\n", 80, 40, QRect(0, 0, 40, 20)},
                      ImageCase{"    Proportional = True\n    Center = True\n", 80, 40, QRect(0, 10, 40, 20)},
                      ImageCase{"    Stretch = True\n    Proportional = True\n", 10, 20, QRect(0, 0, 20, 40)},
                      ImageCase{"    Stretch = True\n    Proportional = True\n    Center = True\n", 10, 20,
                                QRect(10, 0, 20, 40)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------
// Edit box

const char* const editsText = R"(
  TButton B {
    Left = 10
    Top = 10
    Width = 75
    Height = 25
    TabOrder = 0
  }
  TEdit Upper {
    Left = 10
    Top = 40
    Width = 121
    Text = "Abc def"
    CharCase = ecUpperCase
    TabOrder = 1
  }
  TEdit Lower {
    Left = 10
    Top = 70
    Width = 121
    Text = "Abc DEF"
    CharCase = ecLowerCase
    AutoSelect = False
    TabOrder = 2
  }
  TEdit Secret {
    Left = 10
    Top = 100
    Width = 121
    Text = "rahasia"
    PasswordChar = "#"
    HideSelection = False
    TabOrder = 3
  }
  TEdit Shown {
    Left = 10
    Top = 130
    Width = 121
    Text = "#######"
    TabOrder = 4
  }
  TLabel Beside {
    Left = 150
    Top = 40
    Caption = "ABC DEF"
  }
)";

class EditValues : public ::testing::Test {
protected:
    EditValues() : w(formText(editsText, 400, 300)) {}
    QLineEdit* line(const char* name) const { return qobject_cast<QLineEdit*>(w.widget(name)); }
    PanelWindow w;
};

TEST_F(EditValues, CharCaseIsTheCaseOfTheTextShownAndTyped)
{
    const struct {
        const char* box;
        const char* shown;
        const char* typed;  // after "xY" typed at the end
    } cases[] = {{"Upper", "ABC DEF", "ABC DEFXY"}, {"Lower", "abc def", "abc defxy"}, {"Shown", "#######", "#######xY"}};
    for (const auto& c : cases) {
        EXPECT_EQ(line(c.box)->text().toStdString(), c.shown) << c.box;
        w.focus(c.box);
        line(c.box)->end(false);
        QTest::keyClicks(line(c.box), QStringLiteral("xY"));
        EXPECT_EQ(line(c.box)->text().toStdString(), c.typed) << c.box;
    }
    // The stored text is kept as written.
    EXPECT_EQ(w.get<Edit>("Upper").text(), "Abc def");
}

TEST_F(EditValues, APasswordBoxDrawsItsOwnCharacterForEachOne)
{
    // "rahasia" behind '#' looks exactly as seven '#' shown plainly.
    EXPECT_EQ(line("Secret")->displayText(), QStringLiteral("#######"));
    EXPECT_EQ(line("Secret")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(line("Shown")->echoMode(), QLineEdit::Normal);
    const QImage secret = w.grab("Secret"), shown = w.grab("Shown");
    const QRect inside(2, 2, secret.width() - 4, secret.height() - 4);
    ASSERT_FALSE(inkBounds(shown, inside).isNull());
    EXPECT_EQ(secret.copy(inside), shown.copy(inside));
    // Typed characters are hidden at once, not after a delay.
    w.focus("Secret");
    line("Secret")->end(false);
    QTest::keyClicks(line("Secret"), QStringLiteral("x"));
    EXPECT_EQ(line("Secret")->displayText(), QStringLiteral("########"));
}

TEST_F(EditValues, AutoSelectSelectsTheTextWhenTheKeyboardBringsTheFocus)
{
    const struct {
        const char* box;
        bool selected;
    } cases[] = {{"Upper", true}, {"Lower", false}, {"Secret", true}};
    for (const auto& c : cases) {
        w.focus("B");
        line(c.box)->deselect();
        // Tab from the control before it.
        while (w.focused() != c.box)
            w.key(Qt::Key_Tab);
        EXPECT_EQ(line(c.box)->hasSelectedText(), c.selected) << c.box;
        if (c.selected) {
            EXPECT_EQ(line(c.box)->selectedText(), line(c.box)->text()) << c.box;
        }
    }
    // A click gives the caret where it falls, never the whole text.
    w.focus("B");
    line("Upper")->deselect();
    w.click("Upper");
    EXPECT_EQ(w.focused(), "Upper");
    EXPECT_FALSE(line("Upper")->hasSelectedText());
}

TEST_F(EditValues, TheSelectionOutlivesTheFocusShownOnlyWithHideSelectionFalse)
{
    const struct {
        const char* box;
        bool shownWithoutFocus;
    } cases[] = {{"Secret", true}, {"Upper", false}};
    for (const auto& c : cases) {
        w.focus(c.box);
        line(c.box)->setSelection(1, 3);
        w.focus("B");
        EXPECT_EQ(line(c.box)->hasSelectedText(), c.shownWithoutFocus) << c.box;
    }
    w.focus("Lower");  // AutoSelect False: back by the keyboard keeps it
    line("Lower")->setSelection(2, 3);
    w.focus("B");
    EXPECT_FALSE(line("Lower")->hasSelectedText());
    w.key(Qt::Key_Tab);
    w.key(Qt::Key_Tab);
    ASSERT_EQ(w.focused(), "Lower");
    EXPECT_EQ(line("Lower")->selectionStart(), 2);
    EXPECT_EQ(line("Lower")->selectedText(), QStringLiteral("c d"));
}

// The text starts at the inner edge of the sunken border, as the label's
// starts at its left: the same ink, two pixels (the border) further right.
TEST_F(EditValues, TheTextStartsAtTheInnerEdgeOfTheBorder)
{
    const QImage edit = w.grab("Upper");
    const QImage all = w.grab();
    const QRect labelInk = inkBounds(all, QRect(150, 40, 100, 13));
    const QRect editInk = inkBounds(edit, QRect(2, 2, edit.width() - 4, edit.height() - 4));
    ASSERT_FALSE(labelInk.isNull());
    ASSERT_FALSE(editInk.isNull());
    EXPECT_EQ(editInk.left() - 2, labelInk.left() - 150);
    EXPECT_EQ(editInk.width(), labelInk.width());
}

}  // namespace
}  // namespace panel::qt_test
