// The main window's own stored values on the real window (frame and
// title-bar buttons, where it opens and how large, its state at start), and
// the keyboard as a person uses it: accelerators and the focused control
// scrolled into view, with keys through the window's own input path.
#include "qt_panel_support.h"

#include "core/kinds/button.h"
#include "core/kinds/kinds.h"
#include "qt/kind_faces.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <map>

namespace panel::qt_test {
namespace {

// --- Accelerators ------------------------------------------------------------------

const char* const acceleratorsText = R"(
  TButton Nyala {
    Left = 10
    Top = 10
    Caption = "&Nyala"
    TabOrder = 0
  }
  TButton MatiOff {
    Left = 10
    Top = 40
    Caption = "&Mati"
    Enabled = False
    TabOrder = 1
  }
  TButton Mulai {
    Left = 10
    Top = 70
    Caption = "&mulai"
    TabOrder = 2
  }
  TEdit Isi {
    Left = 10
    Top = 100
    Width = 121
    TabOrder = 3
  }
  TLabel LIsi {
    Left = 10
    Top = 130
    Caption = "&Keluaran"
    FocusControl = Isi
  }
  TButton Gone {
    Left = 10
    Top = 160
    Caption = "&X"
    Visible = False
    TabOrder = 4
  }
  TGroupBox G {
    Left = 150
    Top = 10
    Width = 150
    Height = 100
    Caption = "&Grup"
    TabOrder = 5
    TButton Dalam {
      Left = 10
      Top = 20
      Caption = "Dalam"
      TabOrder = 0
    }
  }
)";

class Accelerators : public ::testing::Test {
protected:
    Accelerators() : w(formText(acceleratorsText))
    {
        for (const char* name : {"Nyala", "MatiOff", "Mulai", "Gone", "Dalam"})
            w.get<Button>(name).onClick = [this, name](Button&) { ++clicks[name]; };
    }
    QString typed() const { return qobject_cast<QLineEdit*>(w.widget("Isi"))->text(); }

    PanelWindow w;
    std::map<std::string, int> clicks;
};

TEST_F(Accelerators, TheLetterAloneOrWithAltClicksTheButtonAndTheFocusStays)
{
    ASSERT_EQ(w.focused(), "Nyala");
    w.focus("Mulai");
    w.key(Qt::Key_N);
    EXPECT_EQ(clicks["Nyala"], 1);
    w.key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(clicks["Nyala"], 2);
    w.key(Qt::Key_N, Qt::ShiftModifier);
    EXPECT_EQ(clicks["Nyala"], 3);
    EXPECT_EQ(w.focused(), "Mulai");
    // Ctrl with the letter is no accelerator.
    w.key(Qt::Key_N, Qt::ControlModifier);
    w.key(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(clicks["Nyala"], 3);
}

TEST_F(Accelerators, InAnEditBoxTheLetterIsTypedAndAltTakesTheAccelerator)
{
    w.focus("Isi");
    w.key(Qt::Key_N);
    EXPECT_EQ(typed(), QStringLiteral("n"));
    EXPECT_EQ(clicks["Nyala"], 0);
    w.key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(clicks["Nyala"], 1);
    EXPECT_EQ(typed(), QStringLiteral("n"));
    EXPECT_EQ(w.focused(), "Isi");
}

TEST_F(Accelerators, ADisabledOrHiddenButtonPassesTheKeyOn)
{
    // M: the disabled "&Mati" passes, "&mulai" takes it.
    w.key(Qt::Key_M);
    EXPECT_EQ(clicks["MatiOff"], 0);
    EXPECT_EQ(clicks["Mulai"], 1);
    w.key(Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(clicks["Gone"], 0);
    // A button disabled at run time takes no key either.
    w.get("Nyala").setEnabled(false);
    w.key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(clicks["Nyala"], 0);
}

TEST_F(Accelerators, ALabelGivesTheFocusToItsFocusControl)
{
    w.key(Qt::Key_K);
    EXPECT_EQ(w.focused(), "Isi");
    // Now the edit box has the focus: the letter is typed.
    w.key(Qt::Key_K);
    EXPECT_EQ(typed(), QStringLiteral("k"));
    w.focus("Nyala");
    w.key(Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(w.focused(), "Isi");
    // A FocusControl that cannot take the focus leaves it where it is.
    w.focus("Nyala");
    w.get("Isi").setEnabled(false);
    w.key(Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(w.focused(), "Nyala");
}

TEST_F(Accelerators, AGroupBoxGivesTheFocusToItsFirstTabStop)
{
    w.key(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(w.focused(), "Dalam");
    EXPECT_EQ(clicks["Dalam"], 0);
}

TEST_F(Accelerators, OtherKeysStillDoWhatTheyDid)
{
    // Space presses the focused button, Enter clicks it, Tab moves on.
    w.key(Qt::Key_Space);
    w.key(Qt::Key_Return);
    EXPECT_EQ(clicks["Nyala"], 2);
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "Mulai");
    w.key(Qt::Key_Q);
    w.key(Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(w.focused(), "Mulai");
    EXPECT_EQ(clicks["Mulai"], 0);
}

// --- The focused control in view -------------------------------------------------------

// Whether the whole of the control's widget shows in the scrolled view.
bool inView(const PanelWindow& w, std::string_view name)
{
    QWidget* view = w.window().scrollArea()->viewport();
    QWidget* c = w.widget(name);
    const QRect r(c->mapTo(view, QPoint(0, 0)), c->size());
    return view->rect().contains(r);
}

// At 120 pixels per inch the appliance panel's controls grow by 16/13 and no
// longer fit its 480 x 320 window: its three enabled buttons stand below the
// client area, the leave button beyond its right edge too. Each takes the
// focus in view.
TEST(FocusInView, TabOnTheScaledAppliancePanelScrollsEachButtonIntoView)
{
    PanelWindow w(readSource("appliance_panel/appliance_panel.form"), true, 120);
    QScrollArea* scroll = w.window().scrollArea();
    ASSERT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    ASSERT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    ASSERT_EQ(w.focused(), "BtnSer_koneksi");
    EXPECT_TRUE(inView(w, "BtnSer_koneksi"));
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);

    const std::pair<int, const char*> steps[] = {{Qt::Key_Tab, "BtnSer_pengaturan"},
                                                 {Qt::Key_Tab, "Btn_keluar"},
                                                 {Qt::Key_Tab, "BtnSer_koneksi"},
                                                 {Qt::Key_Backtab, "Btn_keluar"}};
    for (const auto& [key, next] : steps) {
        w.key(key);
        ASSERT_EQ(w.focused(), next);
        EXPECT_TRUE(inView(w, next)) << next;
        if (std::string_view(next) == "Btn_keluar") {
            EXPECT_GT(scroll->horizontalScrollBar()->value(), 0);
        }
        // Back from the far right the view moves only as far as shows the
        // button's left edge.
        if (std::string_view(next) == "BtnSer_koneksi") {
            EXPECT_EQ(scroll->horizontalScrollBar()->value(), w.get("BtnSer_koneksi").left());
        }
    }
}

TEST(FocusInView, AControlThatFitsMovesNothing)
{
    PanelWindow w(readSource("appliance_panel/appliance_panel.form"));
    QScrollArea* scroll = w.window().scrollArea();
    for (int i = 0; i < 4; ++i) {
        w.key(Qt::Key_Tab);
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
    }
}

// --- The window's frame and title-bar buttons -------------------------------------

struct FrameCase {
    const char* stored;
    bool tool, titleBar, close, minimize, maximize, sizeable, fixedSize;
};
std::ostream& operator<<(std::ostream& os, const FrameCase& c) { return os << c.stored; }

class FrameTable : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTable, GivesTheWindowItsFlagsAndSize)
{
    const FrameCase& c = GetParam();
    PanelWindow w(formText(c.stored), false);
    const Qt::WindowFlags f = w.window().windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, c.tool ? Qt::Tool : Qt::Window);
    EXPECT_EQ(!(f & Qt::FramelessWindowHint), c.titleBar);
    EXPECT_EQ(bool(f & Qt::WindowTitleHint), c.titleBar);
    EXPECT_EQ(bool(f & Qt::WindowCloseButtonHint), c.close);
    EXPECT_EQ(bool(f & Qt::WindowSystemMenuHint), c.close);
    EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), c.minimize);
    EXPECT_EQ(bool(f & Qt::WindowMaximizeButtonHint), c.maximize);
    EXPECT_FALSE(f & Qt::WindowContextHelpButtonHint);
    const bool fixed = w.window().minimumSize() == w.window().maximumSize();
    EXPECT_EQ(fixed, c.fixedSize);
    EXPECT_EQ(windowStyleOf(w.form()).sizeable, c.sizeable);
    EXPECT_EQ(w.window().size(), QSize(320, 240));
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FrameTable,
    ::testing::Values(
        //        stored                                   tool  title  close  min    max    sizes  fixed
        FrameCase{"", false, true, true, true, true, true, false},
        FrameCase{"BorderStyle = bsSizeable\n", false, true, true, true, true, true, false},
        // No sizing border, but the maximise button still maximises (on X11
        // the window manager is told so by the frame's hints).
        FrameCase{"BorderStyle = bsSingle\n", false, true, true, true, true, false, false},
        FrameCase{"BorderStyle = bsSingle\nBorderIcons = [biSystemMenu, biMinimize]\n", false, true, true, true,
                  false, false, true},
        FrameCase{"BorderStyle = bsDialog\n", false, true, true, false, false, false, true},
        FrameCase{"BorderStyle = bsNone\n", false, false, false, false, false, false, true},
        FrameCase{"BorderStyle = bsToolWindow\n", true, true, true, false, false, false, true},
        FrameCase{"BorderStyle = bsSizeToolWin\n", true, true, true, false, false, true, false},
        // Without the system menu a title bar has no button at all.
        FrameCase{"BorderIcons = []\n", false, true, false, false, false, true, false},
        FrameCase{"BorderIcons = [biMinimize, biMaximize]\n", false, true, false, false, false, true, false},
        FrameCase{"BorderIcons = [biSystemMenu]\n", false, true, true, false, false, true, false},
        FrameCase{"BorderIcons = [biSystemMenu, biMaximize]\n", false, true, true, false, true, true, false},
        FrameCase{"BorderStyle = bsNone\nBorderIcons = [biSystemMenu]\n", false, false, false, false, false, false,
                  true}));

// --- Where the window opens ----------------------------------------------------------

struct OpeningCase {
    const char* stored;
    QRect client;
    bool placed = true;
};
std::ostream& operator<<(std::ostream& os, const OpeningCase& c) { return os << c.stored; }

class OpeningTable : public ::testing::TestWithParam<OpeningCase> {};

// A frame of 4 pixels with a title bar of 20 more, on a screen of 1024 x 768
// at the left of a desktop of two screens side by side.
TEST_P(OpeningTable, PlacesTheClientAreaInsideTheFrame)
{
    const OpeningCase& c = GetParam();
    const auto form = TApplication::instance()->buildFromText(
        formText(std::string("Left = 10\nTop = 20\n") + c.stored, 480, 320), "Uji.form", {});
    const Opening o = openingOf(*form, QMargins(4, 24, 4, 4), QRect(0, 0, 1024, 768), QRect(0, 0, 2048, 768));
    EXPECT_EQ(o.client, c.client);
    EXPECT_EQ(o.placed, c.placed);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, OpeningTable,
    ::testing::Values(OpeningCase{"", QRect(14, 44, 472, 292)},
                      OpeningCase{"Position = poDesigned\n", QRect(14, 44, 472, 292)},
                      OpeningCase{"Position = poScreenCenter\n", QRect(276, 248, 472, 292)},
                      OpeningCase{"Position = poMainFormCenter\n", QRect(276, 248, 472, 292)},
                      OpeningCase{"Position = poOwnerFormCenter\n", QRect(276, 248, 472, 292)},
                      OpeningCase{"Position = poDesktopCenter\n", QRect(788, 248, 472, 292)},
                      OpeningCase{"Position = poDefaultPosOnly\n", QRect(14, 44, 472, 292), false},
                      // The stored client size wins over the outer size.
                      OpeningCase{"ClientWidth = 300\nClientHeight = 200\n", QRect(14, 44, 300, 200)},
                      OpeningCase{"ClientWidth = 300\n", QRect(14, 44, 300, 292)},
                      OpeningCase{"ClientHeight = 200\nWidth = 600\n", QRect(14, 44, 592, 200)},
                      OpeningCase{"ClientWidth = 300\nClientHeight = 200\nPosition = poScreenCenter\n",
                                  QRect(362, 294, 300, 200)}));

TEST(Opening, TheShownWindowHasTheStoredClientSizeScaledWithTheControls)
{
    PanelWindow at96(formText("ClientWidth = 300\nClientHeight = 200\n", 480, 320));
    EXPECT_EQ(at96.window().size(), QSize(300, 200));
    PanelWindow at120(formText("ClientWidth = 300\nClientHeight = 200\n", 480, 320), true, 120);
    EXPECT_EQ(at120.window().size(), QSize(369, 246));
    // Without a stored client size the outer size stands (no frame here).
    PanelWindow plain(formText("", 480, 320), true, 120);
    EXPECT_EQ(plain.window().size(), QSize(480, 320));
}

// --- The state at start ----------------------------------------------------------------

TEST(StartupState, TheStoredWindowStateUnlessTheStartingProgramAsks)
{
    struct Case {
        const char* stored;
        int given, expected;
    };
    const Case cases[] = {
        {"", showState::startupDefault, showState::startupDefault},
        {"WindowState = wsNormal\n", showState::startupDefault, showState::startupDefault},
        {"WindowState = wsMaximized\n", showState::startupDefault, showState::maximized},
        {"WindowState = wsMinimized\n", showState::startupDefault, showState::minimizedInactive},
        {"WindowState = wsMinimized\n", showState::maximized, showState::maximized},
        {"WindowState = wsMaximized\n", showState::minimizedInactive, showState::minimizedInactive},
        {"", showState::maximized, showState::maximized},
    };
    for (const Case& c : cases) {
        const auto form = TApplication::instance()->buildFromText(formText(c.stored), "Uji.form", {});
        EXPECT_EQ(startupShowCommand(*form, c.given), c.expected) << c.stored << " given " << c.given;
    }
}

// KeyPreview has nothing to preview for (no description binds a key
// handler): a window that stores it True answers keys as any other.
TEST(KeyPreview, LeavesTheKeysAsTheyWere)
{
    PanelWindow w(formText(std::string("KeyPreview = True\n") + acceleratorsText));
    int clicks = 0;
    w.get<Button>("Nyala").onClick = [&clicks](Button&) { ++clicks; };
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.focused(), "Mulai");
    w.key(Qt::Key_N);
    w.focus("Isi");
    w.key(Qt::Key_N);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.widget("Isi"))->text(), QStringLiteral("n"));
}

}  // namespace
}  // namespace panel::qt_test

namespace panel::qt_test {
namespace {

TEST(KindFaces, EveryKindADescriptionCanNameIsShownByItsOwnRow)
{
    // A kind added to the list without its row, or a row of the wrong
    // family, shows here rather than as a control that never appears.
    for (const KindInfo* kind : allKinds()) {
        const KindFace* face = faceOf(*kind);
        SCOPED_TRACE(kind->name);
        if (!kind->visual()) {
            EXPECT_EQ(face, nullptr);
            continue;
        }
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->kind, kind);
        if (kind->windowed())
            EXPECT_NE(face->makeWidget, nullptr);
        else
            EXPECT_TRUE(face->makeWidget == nullptr && face->paint != nullptr);
    }
}

}  // namespace
}  // namespace panel::qt_test
