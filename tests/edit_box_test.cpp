// The edit box on the real widgets: its height rule with the font in use,
// its sunken edge, and a disabled box that never takes the focus.
#include "qt_panel_support.h"

#include "core/kinds/edit.h"

#include <QLineEdit>

namespace panel::qt_test {
namespace {

using namespace colors;

// The count box of the visitor panel ("Off") among an enabled box, a flat
// one and two buttons.
const char* const editsText = R"(
  TButton B1 {
    Left = 10
    Top = 10
    Width = 75
    Height = 25
    Caption = "Satu"
    TabOrder = 0
  }
  TEdit On {
    Left = 10
    Top = 45
    Width = 121
    Height = 50
    Text = "abc"
    TabOrder = 1
  }
  TEdit Off {
    Left = 160
    Top = 10
    Width = 150
    Height = 119
    Ctl3D = True
    Enabled = False
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -96
    Font.Name = "MS Sans Serif"
    Font.Style = [fsBold]
    ParentCtl3D = False
    ParentFont = False
    ReadOnly = True
    TabOrder = 2
  }
  TButton B2 {
    Left = 10
    Top = 110
    Width = 75
    Height = 25
    Caption = "Dua"
    TabOrder = 3
  }
  TEdit Flat {
    Left = 10
    Top = 150
    Width = 100
    Height = 40
    Ctl3D = False
    ParentCtl3D = False
    TabOrder = 4
  }
)";

class EditBox : public ::testing::Test {
protected:
    EditBox() : w(formText(editsText, 400, 300)) {}
    QLineEdit* line(const char* name) const { return qobject_cast<QLineEdit*>(w.widget(name)); }
    PanelWindow w;
};

struct HeightCase {
    const char* name;
    int width;
    int border;  // 8 with a 3-D edge, 6 without
};

class EditHeight : public EditBox, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(EditHeight, LineHeightOfItsFontPlusTheBorder)
{
    const auto& e = w.get<Edit>(GetParam().name);
    const int line = classicLineHeight(toQFont(e.font()));
    EXPECT_EQ(e.height(), line + GetParam().border);
    EXPECT_EQ(e.width(), GetParam().width);
    EXPECT_EQ(w.widget(GetParam().name)->geometry(), QRect(e.left(), e.top(), e.width(), e.height()));
}

INSTANTIATE_TEST_SUITE_P(Boxes, EditHeight,
                         ::testing::Values(HeightCase{"On", 121, 8}, HeightCase{"Off", 150, 8},
                                           HeightCase{"Flat", 100, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditBox, PanelFontGivesTwentyOnePixels)
{
    EXPECT_EQ(w.get("On").height(), 13 + 8);
}

TEST_F(EditBox, DisabledBoxTakesNoFocusByMouseOrKeys)
{
    ASSERT_EQ(w.focused(), "B1");
    w.click("Off");
    EXPECT_EQ(w.focused(), "B1");
    w.widget("Off")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(w.focused(), "B1");

    w.focus("On");
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "B2");
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.focused(), "On");
    w.focus("B2");
    w.key(Qt::Key_Up);
    EXPECT_EQ(w.focused(), "On");
    EXPECT_FALSE(line("Off")->hasFocus());
}

// A disabled box without text: the sunken edge and clWindow inside, no
// text, no caret.
TEST_F(EditBox, DisabledBoxShowsOnlyItsEdgeAndColour)
{
    const auto& e = w.get<Edit>("Off");
    EXPECT_EQ(e.text(), "");
    EXPECT_EQ(line("Off")->text(), "");
    const QImage img = w.grab("Off");
    const int W = e.width(), H = e.height();
    struct Px {
        int x, y;
        Color want;
    } edge[] = {{0, 0, clBtnShadow},       {W - 2, 0, clBtnShadow},     {0, H - 2, clBtnShadow},
                {W - 1, 0, clBtnHighlight}, {0, H - 1, clBtnHighlight}, {W - 1, H - 1, clBtnHighlight},
                {1, 1, cl3DDkShadow},      {W - 3, 1, cl3DDkShadow},    {W - 2, 1, cl3DLight},
                {1, H - 2, cl3DLight},     {W - 2, H - 2, cl3DLight}};
    for (const auto& p : edge)
        EXPECT_EQ(pixel(img, p.x, p.y), rgbText(p.want)) << p.x << "," << p.y;
    int other = 0;
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x)
            other += !isColor(img, x, y, clWindow);
    EXPECT_EQ(other, 0);
}

TEST_F(EditBox, FlatBoxHasAOnePixelFrame)
{
    const auto& e = w.get<Edit>("Flat");
    const QImage img = w.grab("Flat");
    const int W = e.width(), H = e.height();
    for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}, {W / 2, 0}, {0, H / 2}})
        EXPECT_EQ(pixel(img, x, y), rgbText(clWindowFrame)) << x << "," << y;
    EXPECT_EQ(pixel(img, 1, 1), rgbText(clWindow));
}

TEST_F(EditBox, EnabledBoxKeepsTheArrowsForItsCaret)
{
    w.key(Qt::Key_Tab);
    ASSERT_EQ(w.focused(), "On");
    line("On")->setCursorPosition(0);
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.focused(), "On");
    EXPECT_EQ(line("On")->cursorPosition(), 1);
    w.key(Qt::Key_Left);
    EXPECT_EQ(line("On")->cursorPosition(), 0);
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Return, Qt::Key_Escape})
        w.key(key);
    EXPECT_EQ(w.focused(), "On");
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "B2");
}

// The stored text is the text shown: MaxLength limits what is typed, not
// what the description holds, and a text longer than its box shows its
// start until the box takes the focus.
TEST(EditBoxText, TheStoredTextIsShownWholeFromItsStart)
{
    PanelWindow w(formText(R"(
  TEdit Limited {
    Left = 10
    Top = 10
    Width = 121
    Height = 21
    MaxLength = 5
    Text = "Huruf Besar"
    TabOrder = 0
  }
  TEdit Long {
    Left = 10
    Top = 40
    Width = 80
    Height = 21
    Text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    TabOrder = 1
  }
)",
                              300, 200));
    auto* limited = qobject_cast<QLineEdit*>(w.widget("Limited"));
    auto* longText = qobject_cast<QLineEdit*>(w.widget("Long"));
    ASSERT_TRUE(limited && longText);
    EXPECT_EQ(limited->text(), QStringLiteral("Huruf Besar"));
    EXPECT_EQ(longText->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(longText->cursorPosition(), 0);  // scrolled to its start

    // Typed into: nothing is added while the text is at or past the limit;
    // once it is shorter, up to the limit.
    ASSERT_EQ(w.focused(), "Limited");
    w.key(Qt::Key_End);
    w.key(Qt::Key_X);
    EXPECT_EQ(limited->text(), QStringLiteral("Huruf Besar"));
    for (int i = 0; i < 7; ++i)
        w.key(Qt::Key_Backspace);
    EXPECT_EQ(limited->text(), QStringLiteral("Huru"));
    w.key(Qt::Key_X);
    w.key(Qt::Key_Y);
    EXPECT_EQ(limited->text(), QStringLiteral("Hurux"));
}

}  // namespace
}  // namespace panel::qt_test
