// A push button's reactions to the mouse and the keyboard, on the real
// widgets of a shown window, with input through the window's own path.
#include "qt_panel_support.h"

#include "core/kinds/button.h"

#include <QAbstractButton>

#include <map>

namespace panel::qt_test {
namespace {

const char* const buttonsText = R"(
  TButton B1 {
    Left = 10
    Top = 10
    Width = 75
    Height = 25
    Caption = "Satu"
    TabOrder = 0
  }
  TButton B2 {
    Left = 10
    Top = 45
    Width = 75
    Height = 25
    Caption = "Dua"
    TabOrder = 1
  }
  TButton Off {
    Left = 10
    Top = 80
    Width = 75
    Height = 25
    Caption = "Mati"
    Enabled = False
    TabOrder = 2
  }
  TGroupBox G {
    Left = 100
    Top = 10
    Width = 150
    Height = 100
    Caption = "Grup"
    TabOrder = 3
    TButton Inner {
      Left = 10
      Top = 20
      Width = 75
      Height = 25
      Caption = "Dalam"
      TabOrder = 0
    }
  }
  TEdit E {
    Left = 10
    Top = 130
    Width = 121
    Height = 21
    TabOrder = 4
  }
  TButton B3 {
    Left = 10
    Top = 170
    Width = 75
    Height = 25
    Caption = "Tiga"
    TabOrder = 5
  }
)";

const char* const buttonNames[] = {"B1", "B2", "Off", "Inner", "B3"};

// A window whose buttons count their clicks and the times they were
// pressed down (the pressed look).
class ButtonBehaviour : public ::testing::Test {
protected:
    ButtonBehaviour() : w(formText(buttonsText))
    {
        for (const char* name : buttonNames) {
            w.get<Button>(name).onClick = [this, name](Button&) { ++clicks[name]; };
            QObject::connect(button(name), &QAbstractButton::pressed, [this, name] { ++presses[name]; });
        }
    }

    QAbstractButton* button(const char* name) const { return dynamic_cast<QAbstractButton*>(w.widget(name)); }
    int totalClicks() const
    {
        int n = 0;
        for (const auto& [name, count] : clicks)
            n += count;
        return n;
    }
    // Whether the button shows the heavy border: its outer ring is the frame.
    bool heavy(const char* name) const { return isColor(w.grab(name), 0, 0, colors::clWindowFrame); }
    std::vector<std::string> heavyButtons() const
    {
        std::vector<std::string> v;
        for (const char* name : buttonNames)
            if (heavy(name))
                v.push_back(name);
        return v;
    }

    PanelWindow w;
    std::map<std::string, int> clicks;
    std::map<std::string, int> presses;
};

TEST_F(ButtonBehaviour, MousePressFocusesAndShowsPressedReleaseInsideClicks)
{
    ASSERT_EQ(w.focused(), "B1");
    w.mousePress(w.centreOf("B2"));
    EXPECT_EQ(w.focused(), "B2");
    EXPECT_TRUE(button("B2")->isDown());
    EXPECT_EQ(totalClicks(), 0);
    EXPECT_EQ(heavyButtons(), std::vector<std::string>{"B2"});

    w.mouseRelease(w.centreOf("B2"));
    EXPECT_FALSE(button("B2")->isDown());
    EXPECT_EQ(clicks["B2"], 1);
    EXPECT_EQ(totalClicks(), 1);
    EXPECT_EQ(w.focused(), "B2");
    // The click leaves the button's ModalResult (0) in the window and
    // nothing else: the window stays.
    EXPECT_EQ(w.form().modalResult(), 0);
    EXPECT_TRUE(w.window().isVisible());
    EXPECT_EQ(w.closeRequests(), 0);
}

TEST_F(ButtonBehaviour, ReleaseOutsideIsNoClick)
{
    w.mousePress(w.centreOf("B2"));
    w.mouseMove(w.at("B2", QPoint(120, 12)));
    EXPECT_FALSE(button("B2")->isDown());
    w.mouseRelease(w.at("B2", QPoint(120, 12)));
    EXPECT_EQ(totalClicks(), 0);
    EXPECT_FALSE(button("B2")->isDown());
    EXPECT_EQ(w.focused(), "B2");
}

TEST_F(ButtonBehaviour, LeavingAndComingBackBeforeTheReleaseClicks)
{
    w.mousePress(w.centreOf("B2"));
    w.mouseMove(w.at("B2", QPoint(120, 12)));
    EXPECT_FALSE(button("B2")->isDown());
    w.mouseMove(w.centreOf("B2"));
    EXPECT_TRUE(button("B2")->isDown());
    w.mouseRelease(w.centreOf("B2"));
    EXPECT_EQ(clicks["B2"], 1);
}

TEST_F(ButtonBehaviour, OtherMouseButtonsNeitherFocusNorPress)
{
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        w.mousePress(w.centreOf("B2"), b);
        EXPECT_FALSE(button("B2")->isDown());
        w.mouseRelease(w.centreOf("B2"), b);
        EXPECT_EQ(w.focused(), "B1") << b;
    }
    EXPECT_EQ(totalClicks(), 0);
    EXPECT_EQ(presses["B2"], 0);
}

TEST_F(ButtonBehaviour, SpaceShowsPressedWhileDownAndClicksOnRelease)
{
    w.keyPress(Qt::Key_Space);
    EXPECT_TRUE(button("B1")->isDown());
    EXPECT_EQ(presses["B1"], 1);
    EXPECT_EQ(totalClicks(), 0);
    w.keyRelease(Qt::Key_Space);
    EXPECT_FALSE(button("B1")->isDown());
    EXPECT_EQ(clicks["B1"], 1);
    EXPECT_EQ(totalClicks(), 1);
    EXPECT_EQ(w.focused(), "B1");
}

struct KeyCase {
    const char* label;
    int key;
    Qt::KeyboardModifiers mods;
    int clicks;
};

class ButtonKeys : public ButtonBehaviour, public ::testing::WithParamInterface<KeyCase> {};

// Enter clicks the focused button without a pressed look; Enter with a
// modifier and Escape click nothing.
TEST_P(ButtonKeys, ClickWithoutPressedLook)
{
    w.focus("B2");
    w.key(GetParam().key, GetParam().mods);
    EXPECT_EQ(clicks["B2"], GetParam().clicks);
    EXPECT_EQ(totalClicks(), GetParam().clicks);
    EXPECT_EQ(presses["B2"], 0);
    EXPECT_FALSE(button("B2")->isDown());
    EXPECT_EQ(w.focused(), "B2");
    EXPECT_EQ(w.closeRequests(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeys,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, 1},
                                           KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 1},
                                           KeyCase{"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier, 0},
                                           KeyCase{"CtrlReturn", Qt::Key_Return, Qt::ControlModifier, 0},
                                           KeyCase{"AltReturn", Qt::Key_Return, Qt::AltModifier, 0},
                                           KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, 0},
                                           KeyCase{"Letter", Qt::Key_D, Qt::NoModifier, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ButtonBehaviour, DisabledButtonIgnoresMouseAndNeverTakesTheFocus)
{
    w.click("Off");
    EXPECT_EQ(w.focused(), "B1");
    EXPECT_EQ(presses["Off"], 0);
    EXPECT_EQ(totalClicks(), 0);

    w.widget("Off")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(w.focused(), "B1");

    // Tab and the arrow keys pass it by.
    w.focus("B2");
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "Inner");
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.focused(), "B2");
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.focused(), "G");
    w.key(Qt::Key_Up);
    EXPECT_EQ(w.focused(), "B2");
    EXPECT_EQ(totalClicks(), 0);
}

// The heavy border goes with the focus among the buttons, and to no button
// while a group box or an edit box holds the focus.
TEST_F(ButtonBehaviour, HeavyBorderFollowsTheFocus)
{
    EXPECT_EQ(heavyButtons(), std::vector<std::string>{"B1"});
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "B2");
    EXPECT_EQ(heavyButtons(), std::vector<std::string>{"B2"});
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "Inner");
    EXPECT_EQ(heavyButtons(), std::vector<std::string>{"Inner"});
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "E");
    EXPECT_EQ(heavyButtons(), std::vector<std::string>{});
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "B3");
    EXPECT_EQ(heavyButtons(), std::vector<std::string>{"B3"});

    const QImage groupBefore = w.grab("G");
    w.focus("B2");
    w.key(Qt::Key_Right);
    ASSERT_EQ(w.focused(), "G");
    EXPECT_EQ(heavyButtons(), std::vector<std::string>{});
    // A focused group box shows no mark of it.
    EXPECT_EQ(w.grab("G"), groupBefore);
}

// The same on the window's surface: the buttons that lose and take the
// border are repainted, none keeps a stale look.
TEST_F(ButtonBehaviour, HeavyBorderIsRepaintedOnScreen)
{
    auto shown = [this] {
        std::vector<std::string> v;
        for (const char* name : buttonNames)
            if (isColor(w.onScreen(name), 0, 0, colors::clWindowFrame))
                v.push_back(name);
        return v;
    };
    auto settlesOn = [&](std::vector<std::string> want) {
        (void)QTest::qWaitFor([&] { return shown() == want; }, 2000);
        return shown();
    };
    EXPECT_EQ(settlesOn({"B1"}), std::vector<std::string>{"B1"});
    w.key(Qt::Key_Tab);
    EXPECT_EQ(settlesOn({"B2"}), std::vector<std::string>{"B2"});
    w.key(Qt::Key_Right);
    ASSERT_EQ(w.focused(), "G");
    EXPECT_EQ(settlesOn({}), std::vector<std::string>{});
    w.key(Qt::Key_Tab);
    EXPECT_EQ(settlesOn({"Inner"}), std::vector<std::string>{"Inner"});
    w.click("B3");
    EXPECT_EQ(settlesOn({"B3"}), std::vector<std::string>{"B3"});
    w.focus("E");
    EXPECT_EQ(settlesOn({}), std::vector<std::string>{});
}

// No panel has a default or a cancel button, but the kind knows both: the
// default button shows the heavy border and takes Enter while no other
// button holds the focus; the cancel button takes Esc.
TEST(DefaultAndCancel, BorderAndKeysGoToThem)
{
    PanelWindow w(formText(R"(
  TButton P {
    Left = 10
    Top = 10
    Width = 75
    Height = 25
    Caption = "Biasa"
    TabOrder = 0
  }
  TEdit E {
    Left = 10
    Top = 45
    Width = 121
    TabOrder = 1
  }
  TButton D {
    Left = 10
    Top = 80
    Width = 75
    Height = 25
    Caption = "Utama"
    Default = True
    TabOrder = 2
  }
  TButton C {
    Left = 10
    Top = 115
    Width = 75
    Height = 25
    Caption = "Batal"
    Cancel = True
    TabOrder = 3
  })"));
    std::map<std::string, int> clicks;
    for (const char* name : {"P", "D", "C"})
        w.get<Button>(name).onClick = [&clicks, name](Button&) { ++clicks[name]; };
    // The look on the window's surface once pending repaints are done (the
    // surface then agrees with a fresh drawing).
    auto heavyOnScreen = [&](const char* name) {
        auto heavy = [](const QImage& img) { return isColor(img, 0, 0, colors::clWindowFrame); };
        (void)QTest::qWaitFor([&] { return heavy(w.onScreen(name)) == heavy(w.grab(name)); }, 2000);
        return heavy(w.onScreen(name));
    };
    ASSERT_EQ(w.focused(), "P");
    EXPECT_TRUE(heavyOnScreen("P"));
    EXPECT_FALSE(heavyOnScreen("D"));
    w.key(Qt::Key_Tab);
    ASSERT_EQ(w.focused(), "E");
    EXPECT_FALSE(heavyOnScreen("P"));
    EXPECT_TRUE(heavyOnScreen("D"));
    w.key(Qt::Key_Return);
    EXPECT_EQ(clicks["D"], 1);
    w.key(Qt::Key_Escape);
    EXPECT_EQ(clicks["C"], 1);
    w.focus("P");
    EXPECT_FALSE(heavyOnScreen("D"));
    w.key(Qt::Key_Return);
    EXPECT_EQ(clicks["P"], 1);
    EXPECT_EQ(clicks["D"], 1);
    EXPECT_EQ(w.focused(), "P");
}

TEST_F(ButtonBehaviour, FocusedGroupBoxTakesNoKeyAndTabEntersIt)
{
    w.focus("B2");
    w.key(Qt::Key_Right);
    ASSERT_EQ(w.focused(), "G");
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_G}) {
        w.key(key);
        EXPECT_EQ(w.focused(), "G") << key;
    }
    EXPECT_EQ(totalClicks(), 0);
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "Inner");
}

TEST_F(ButtonBehaviour, ClickOnAButtonInAGroupBoxFocusesIt)
{
    w.click("Inner");
    EXPECT_EQ(w.focused(), "Inner");
    EXPECT_EQ(clicks["Inner"], 1);
    EXPECT_EQ(heavyButtons(), std::vector<std::string>{"Inner"});
    // A click on the group box's own surface changes nothing.
    w.click("G");
    EXPECT_EQ(w.focused(), "Inner");
    EXPECT_EQ(totalClicks(), 1);
}

// A window that names its ActiveControl gives that control the first focus
// when it becomes active, and the focus keys go on from there.
TEST(WindowFocus, TheNamedActiveControlTakesTheFirstFocus)
{
    PanelWindow w(formText(R"(
  ActiveControl = Second
  TButton First {
    Left = 10
    Top = 10
    Caption = "Satu"
    TabOrder = 0
  }
  TButton Second {
    Left = 10
    Top = 40
    Caption = "Dua"
    TabOrder = 1
  }
  TButton Third {
    Left = 10
    Top = 70
    Caption = "Tiga"
    TabOrder = 2
  })"));
    EXPECT_EQ(w.focused(), "Second");
    EXPECT_EQ(w.form().activeControl(), &w.get("Second"));
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "Third");
}

// With nothing that can take the focus, the window itself holds it and
// the focus keys go nowhere.
TEST(WindowFocus, WithoutAFocusableControlTheWindowHoldsIt)
{
    PanelWindow w(formText(R"(
  TButton Off {
    Left = 10
    Top = 10
    Width = 75
    Height = 25
    Caption = "Mati"
    Enabled = False
    TabOrder = 0
  }
  TGroupBox G {
    Left = 100
    Top = 10
    Width = 150
    Height = 100
    TabOrder = 1
  })"));
    EXPECT_EQ(w.focused(), "Form1");
    for (int key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Down, Qt::Key_Right,
                    Qt::Key_Up, Qt::Key_Left}) {
        w.key(key);
        EXPECT_EQ(w.focused(), "Form1") << key;
    }
    EXPECT_EQ(w.form().activeControl(), nullptr);
}

}  // namespace
}  // namespace panel::qt_test
