// The fan panel's window as its user works it: the first focus, the walks
// of Tab, Shift+Tab and the arrow keys, clicks that change nothing, and the
// automatic scroll bars when the window is resized.
#include "qt_panel_support.h"

#include "core/kinds/button.h"
#include "core/kinds/label.h"
#include "core/kinds/shape.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace panel::qt_test {
namespace {

// GoogleTest builds a new fixture for every test and every table row, so each starts with a window
// of its own, unscrolled and with the first focus. Tests may therefore leave the focus and the
// scroll position as they like.
class FanPanel : public ::testing::Test {
protected:
    // The window comes from the description in the source tree, so the places, captions and names
    // written out in the tests below must change together with that description.
    FanPanel() : w(readSource("fan_panel/fan_panel.form")) {}
    // The scroll area owns its bars; the pointer is borrowed and asked for anew on each call.
    QScrollBar* hbar() const { return w.window().scrollArea()->horizontalScrollBar(); }
    QScrollBar* vbar() const { return w.window().scrollArea()->verticalScrollBar(); }
    // Pending events are handled before this returns, so that a caller reads the bars, their
    // ranges and the viewport after whatever the new size has queued.
    void resize(int width, int height) const
    {
        w.window().resize(width, height);
        QApplication::processEvents();
    }
    // Where a control's widget stands in the window, scrolling included.
    QPoint placeOf(const char* name) const { return w.widget(name)->mapTo(&w.window(), QPoint(0, 0)); }
    PanelWindow w;
};

// The focus is looked at from two sides, by name in the test window and by address in the form,
// and both must name the same button.
TEST_F(FanPanel, FirstFocusIsTheFirstButtonOfFan1)
{
    EXPECT_EQ(w.focused(), "Btn1_masuk");
    EXPECT_EQ(w.form().activeControl(), &w.get("Btn1_masuk"));
}

TEST_F(FanPanel, FocusComesBackAfterAnotherWindowWasActive)
{
    // A button other than the first focus: falling back to Btn1_masuk on reactivation would
    // otherwise go unnoticed.
    w.focus("Btn2_keluar");
    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    other.show();
    other.activateWindow();
    // Activation arrives from the window system later than the call, so it is waited for. If it
    // never comes, the rest of the test would prove nothing, hence ASSERT.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // While the other window is active, the form must still remember its control; that memory is
    // what the focus returns to below.
    EXPECT_EQ(w.form().activeControl(), &w.get("Btn2_keluar"));
    w.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window()));
    EXPECT_EQ(w.focused(), "Btn2_keluar");
}

// One key press: the control it starts on, the key, and the control that must hold the focus
// afterwards. Where expected equals start, the key must leave the focus alone, as Ctrl+Tab does on
// Btn1_keluar.
struct Walk {
    const char* start;
    // Goes into the printed text only; what is sent is key with mods, so the two have to be kept
    // in step by hand.
    const char* keys;  // as the user names them
    int key;
    Qt::KeyboardModifiers mods;
    const char* expected;
};

// GoogleTest finds this by the argument's namespace and prints a failing row as, for example,
// "Btn1_masuk Tab -> Btn1_keluar" instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Walk& w)
{
    return os << w.start << " " << w.keys << " -> " << w.expected;
}

class FanPanelWalk : public FanPanel, public ::testing::WithParamInterface<Walk> {};

TEST_P(FanPanelWalk, KeyMovesTheFocus)
{
    w.focus(GetParam().start);
    // A start control that did not get the focus would make the result meaningless, above all in
    // the rows that expect no movement.
    ASSERT_EQ(w.focused(), GetParam().start);
    w.key(GetParam().key, GetParam().mods);
    EXPECT_EQ(w.focused(), GetParam().expected);
}

constexpr auto none = Qt::NoModifier;
constexpr auto shift = Qt::ShiftModifier;

// Seven rows forward and seven back close the same ring of buttons. Qt reports Shift+Tab as
// Key_Backtab, but Key_Tab with Shift held must go back as well. From a group box, Tab enters its
// own first button, and Shift+Tab goes to the button before the box: Btn_keluar for GroupBox1,
// Btn1_diam for GroupBox2.
INSTANTIATE_TEST_SUITE_P(
    Tab, FanPanelWalk,
    ::testing::Values(Walk{"Btn1_masuk", "Tab", Qt::Key_Tab, none, "Btn1_keluar"},
                      Walk{"Btn1_keluar", "Tab", Qt::Key_Tab, none, "Btn1_diam"},
                      Walk{"Btn1_diam", "Tab", Qt::Key_Tab, none, "Btn2_masuk"},
                      Walk{"Btn2_masuk", "Tab", Qt::Key_Tab, none, "Btn2_keluar"},
                      Walk{"Btn2_keluar", "Tab", Qt::Key_Tab, none, "Btn2_diam"},
                      Walk{"Btn2_diam", "Tab", Qt::Key_Tab, none, "Btn_keluar"},
                      Walk{"Btn_keluar", "Tab", Qt::Key_Tab, none, "Btn1_masuk"},
                      Walk{"Btn1_masuk", "Shift+Tab", Qt::Key_Backtab, shift, "Btn_keluar"},
                      Walk{"Btn_keluar", "Shift+Tab", Qt::Key_Backtab, shift, "Btn2_diam"},
                      Walk{"Btn2_diam", "Shift+Tab", Qt::Key_Backtab, shift, "Btn2_keluar"},
                      Walk{"Btn2_keluar", "Shift+Tab", Qt::Key_Backtab, shift, "Btn2_masuk"},
                      Walk{"Btn2_masuk", "Shift+Tab", Qt::Key_Backtab, shift, "Btn1_diam"},
                      Walk{"Btn1_diam", "Shift+Tab", Qt::Key_Backtab, shift, "Btn1_keluar"},
                      Walk{"Btn1_keluar", "Shift+Tab", Qt::Key_Backtab, shift, "Btn1_masuk"},
                      Walk{"Btn2_masuk", "Tab held with Shift", Qt::Key_Tab, shift, "Btn1_diam"},
                      Walk{"Btn1_keluar", "Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, "Btn1_keluar"},
                      Walk{"GroupBox1", "Tab", Qt::Key_Tab, none, "Btn1_masuk"},
                      Walk{"GroupBox2", "Tab", Qt::Key_Tab, none, "Btn2_masuk"},
                      Walk{"GroupBox1", "Shift+Tab", Qt::Key_Backtab, shift, "Btn_keluar"},
                      Walk{"GroupBox2", "Shift+Tab", Qt::Key_Backtab, shift, "Btn1_diam"}));

// Down and Right step forward, Up and Left back, among the controls of one parent and round its
// ends: Btn1_diam goes Down to Btn1_masuk, not on to Btn2_masuk. Btn_keluar shares its ring with
// the two group boxes, so arrows can land on a box itself, which Tab passes over. With Alt held,
// the arrow does nothing.
INSTANTIATE_TEST_SUITE_P(
    Arrows, FanPanelWalk,
    ::testing::Values(Walk{"Btn1_masuk", "Down", Qt::Key_Down, none, "Btn1_keluar"},
                      Walk{"Btn1_keluar", "Right", Qt::Key_Right, none, "Btn1_diam"},
                      Walk{"Btn1_diam", "Down", Qt::Key_Down, none, "Btn1_masuk"},
                      Walk{"Btn1_masuk", "Up", Qt::Key_Up, none, "Btn1_diam"},
                      Walk{"Btn1_diam", "Left", Qt::Key_Left, none, "Btn1_keluar"},
                      Walk{"Btn1_keluar", "Up", Qt::Key_Up, none, "Btn1_masuk"},
                      Walk{"Btn2_masuk", "Right", Qt::Key_Right, none, "Btn2_keluar"},
                      Walk{"Btn2_keluar", "Down", Qt::Key_Down, none, "Btn2_diam"},
                      Walk{"Btn2_diam", "Right", Qt::Key_Right, none, "Btn2_masuk"},
                      Walk{"Btn2_masuk", "Left", Qt::Key_Left, none, "Btn2_diam"},
                      Walk{"Btn2_diam", "Up", Qt::Key_Up, none, "Btn2_keluar"},
                      Walk{"Btn_keluar", "Down", Qt::Key_Down, none, "GroupBox1"},
                      Walk{"Btn_keluar", "Right", Qt::Key_Right, none, "GroupBox1"},
                      Walk{"Btn_keluar", "Up", Qt::Key_Up, none, "GroupBox2"},
                      Walk{"Btn_keluar", "Left", Qt::Key_Left, none, "GroupBox2"},
                      Walk{"GroupBox1", "Down", Qt::Key_Down, none, "GroupBox2"},
                      Walk{"GroupBox2", "Right", Qt::Key_Right, none, "Btn_keluar"},
                      Walk{"GroupBox1", "Up", Qt::Key_Up, none, "Btn_keluar"},
                      Walk{"Btn1_masuk", "Alt+Down", Qt::Key_Down, Qt::AltModifier, "Btn1_masuk"}));

// Enter and Esc must leave the focus where it is, on a group box as on a button.
INSTANTIATE_TEST_SUITE_P(
    EnterAndEsc, FanPanelWalk,
    ::testing::Values(Walk{"GroupBox1", "Enter", Qt::Key_Return, none, "GroupBox1"},
                      Walk{"GroupBox2", "Esc", Qt::Key_Escape, none, "GroupBox2"},
                      Walk{"Btn2_keluar", "Esc", Qt::Key_Escape, none, "Btn2_keluar"},
                      Walk{"Btn2_keluar", "Enter", Qt::Key_Return, none, "Btn2_keluar"}));

// The table above puts the focus anew before each key; here one window takes all seven keys in a
// row, so each step starts from what the last one left behind.
TEST_F(FanPanel, TabGoesRoundAllSevenButtons)
{
    // The list begins with the second button because the window opens on Btn1_masuk; its last
    // entry is the step that closes the ring.
    const char* cycle[] = {"Btn1_keluar", "Btn1_diam", "Btn2_masuk", "Btn2_keluar",
                           "Btn2_diam",   "Btn_keluar", "Btn1_masuk"};
    for (const char* next : cycle) {
        w.key(Qt::Key_Tab);
        EXPECT_EQ(w.focused(), next);
    }
}

// No click, by the mouse, Space or Enter, changes anything but the button's
// look and the focus: with the focus put back, the window looks as before.
TEST_F(FanPanel, ClicksChangeNothing)
{
    // Taken while Btn1_masuk has the focus. The focus shows in the picture, so the same button
    // must have it again before the second grab.
    const QImage before = w.grab();
    const char* buttons[] = {"Btn1_masuk", "Btn1_keluar", "Btn1_diam", "Btn2_masuk",
                             "Btn2_keluar", "Btn2_diam",  "Btn_keluar"};
    for (const char* b : buttons) {
        w.click(b);
        EXPECT_EQ(w.focused(), b);
        // Press and release are sent apart, as a held and released key would be, and the focus is
        // checked after Enter too.
        w.keyPress(Qt::Key_Space);
        w.keyRelease(Qt::Key_Space);
        w.key(Qt::Key_Return);
        EXPECT_EQ(w.focused(), b);
    }
    // These checks follow the loop, so they cover the clicks on all seven buttons, Btn_keluar
    // among them.
    EXPECT_TRUE(w.window().isVisible());
    EXPECT_EQ(w.closeRequests(), 0);
    for (const char* l : {"Label1_status", "Label2_status"})
        EXPECT_EQ(w.get(l).caption(), "Tidak Aktif");
    for (const char* s : {"Shape1_status", "Shape2_status"}) {
        EXPECT_EQ(w.get<Shape>(s).brushColor(), colors::clGray);
        EXPECT_EQ(w.get<Shape>(s).shape(), stCircle);
    }
    w.focus("Btn1_masuk");
    EXPECT_EQ(w.grab(), before);
}

// ---------------------------------------------------------------------------
// Scroll bars. The controls reach 441 x 273; offscreen the window has no
// frame, so its size is its client area.

struct BarsCase {
    // The window's whole size, bars included; the two flags say which bars it must show.
    int width, height;
    bool horizontal, vertical;
};

std::ostream& operator<<(std::ostream& os, const BarsCase& c)
{
    return os << c.width << "x" << c.height;
}

class FanPanelBars : public FanPanel, public ::testing::WithParamInterface<BarsCase> {};

// One bar can call for the other by taking room. At 440 x 289 the horizontal bar leaves 273 rows,
// just enough; at 440 x 288 it leaves 272, so the vertical bar must come too. In the same way 457
// x 272 leaves 441 columns beside the vertical bar, and 456 x 272 leaves 440.
TEST_P(FanPanelBars, ShowExactlyWhenTheClientIsSmallerThanTheControls)
{
    const auto& c = GetParam();
    resize(c.width, c.height);
    // Asked of the style for the sums below, while the sizes in the table are chosen for an extent
    // of 16; with another extent their flags would no longer fit.
    const int extent = w.window().style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(hbar()->isVisible(), c.horizontal);
    EXPECT_EQ(vbar()->isVisible(), c.vertical);
    // The vertical bar takes width and the horizontal bar height. For 300 x 200 with both, the
    // client is 284 x 184.
    const int clientW = c.width - (c.vertical ? extent : 0);
    const int clientH = c.height - (c.horizontal ? extent : 0);
    EXPECT_EQ(w.window().scrollArea()->viewport()->size(), QSize(clientW, clientH));
    if (c.horizontal) {
        // The range ends where the last column comes into view: 441 - 284 = 157 for a window 300
        // wide.
        EXPECT_EQ(hbar()->maximum(), 441 - clientW);
    }
    if (c.vertical) {
        EXPECT_EQ(vbar()->maximum(), 273 - clientH);
    }
    // Showing bars must not scroll anything by itself: the button still stands at its unscrolled
    // place.
    EXPECT_EQ(placeOf("Btn_keluar"), QPoint(16, 248));
}

// 16 is the classic bar's width.
INSTANTIATE_TEST_SUITE_P(Sizes, FanPanelBars,
                         ::testing::Values(BarsCase{480, 320, false, false}, BarsCase{441, 273, false, false},
                                           BarsCase{440, 320, true, false}, BarsCase{440, 289, true, false},
                                           BarsCase{440, 288, true, true}, BarsCase{480, 272, false, true},
                                           BarsCase{457, 272, false, true}, BarsCase{456, 272, true, true},
                                           BarsCase{300, 200, true, true}));

TEST_F(FanPanel, ScrollBarArrowsMoveEightAndTheTrackAClientSize)
{
    // With bars of 16 the client is 284 x 184, which leaves ranges of 0 to 157 across and 0 to 89
    // down.
    resize(300, 200);
    ASSERT_TRUE(hbar()->isVisible());
    const int clientW = w.window().scrollArea()->viewport()->width();
    const int clientH = w.window().scrollArea()->viewport()->height();

    hbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(hbar()->value(), 8);
    // Content moves against the bar: a value of 8 puts the button 8 pixels further left.
    EXPECT_EQ(placeOf("Btn_keluar"), QPoint(16 - 8, 248));
    vbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    vbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(placeOf("Btn_keluar"), QPoint(16 - 8, 248 - 16));
    // Two steps down and one up leave 16 - 8 = 8.
    vbar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(vbar()->value(), 8);

    hbar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page is the client's width, cut at the end of the range: 8 + 284 = 292 becomes 157.
    EXPECT_EQ(hbar()->value(), std::min(8 + clientW, 441 - clientW));
    hbar()->triggerAction(QAbstractSlider::SliderToMinimum);
    hbar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(hbar()->value(), std::min(clientW, 441 - clientW));
    vbar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(vbar()->value(), 273 - clientH);
    EXPECT_EQ(placeOf("Btn_keluar").y(), 248 - (273 - clientH));
    // A step at the end of the range must not go past it.
    vbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(vbar()->value(), 273 - clientH);
    vbar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(vbar()->value(), 0);
}

TEST_F(FanPanel, DraggedThumbMovesTheContentOnlyWhenReleased)
{
    resize(300, 200);
    // Stands for pressing the thumb. Until the release, setSliderPosition moves the thumb alone;
    // the value, and with it the content, follows when the slider is let go.
    hbar()->setSliderDown(true);
    hbar()->setSliderPosition(40);
    EXPECT_EQ(placeOf("Btn_keluar").x(), 16);
    hbar()->setSliderDown(false);
    EXPECT_EQ(placeOf("Btn_keluar").x(), 16 - 40);
}

TEST_F(FanPanel, BarsGoAndTheContentReturnsWhenItFitsAgain)
{
    resize(300, 200);
    hbar()->triggerAction(QAbstractSlider::SliderToMaximum);
    vbar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // Makes sure that the content really was moved; otherwise its return below would pass without
    // having happened.
    ASSERT_NE(placeOf("Btn_keluar"), QPoint(16, 248));
    resize(480, 320);
    EXPECT_FALSE(hbar()->isVisible());
    EXPECT_FALSE(vbar()->isVisible());
    // A hidden bar still has a value. Were it not 0, the content would stay shifted with no bar
    // left to bring it back.
    EXPECT_EQ(hbar()->value(), 0);
    EXPECT_EQ(vbar()->value(), 0);
    EXPECT_EQ(placeOf("Btn_keluar"), QPoint(16, 248));
    EXPECT_EQ(placeOf("GroupBox1"), QPoint(16, 8));
}

// Only one axis fits again: that bar goes and its axis returns to 0, the
// other keeps its position.
TEST_F(FanPanel, OneAxisFitsAgain)
{
    resize(300, 200);
    hbar()->triggerAction(QAbstractSlider::SliderToMaximum);
    vbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The vertical bar leaves 464 columns, enough for 441, so the horizontal bar goes. Downwards
    // 73 pixels still do not fit, so a position of 8 stays within the range.
    resize(480, 200);
    EXPECT_FALSE(hbar()->isVisible());
    EXPECT_TRUE(vbar()->isVisible());
    EXPECT_EQ(placeOf("Btn_keluar"), QPoint(16, 248 - 8));
}

TEST_F(FanPanel, MaximisingLeavesEveryControlInPlace)
{
    const char* names[] = {"GroupBox1", "GroupBox2", "Btn_keluar", "Btn1_masuk", "Btn2_diam"};
    std::vector<QPoint> before;
    for (const char* n : names)
        before.push_back(placeOf(n));
    w.window().showMaximized();
    QApplication::processEvents();
    // On a screen no wider than 480 pixels, maximising would not enlarge the window and the checks
    // below would say little.
    ASSERT_GT(w.window().width(), 480);
    EXPECT_FALSE(hbar()->isVisible());
    EXPECT_FALSE(vbar()->isVisible());
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(placeOf(names[i]), before[i]) << names[i];
    // Empty background to the right and below.
    const QImage img = w.window().grab().toImage();
    EXPECT_EQ(pixel(img, img.width() - 2, img.height() - 2), rgbText(colors::clBtnFace));
    // Column 460 lies to the right of the controls, which end at 441.
    EXPECT_EQ(pixel(img, 460, 150), rgbText(colors::clBtnFace));
}

}  // namespace
}  // namespace panel::qt_test
