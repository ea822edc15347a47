// The keyboard focus, the automatic scroll bars and the shapes' figures, on
// the model alone.
#include "fake_metrics.h"

#include "core/loader.h"
#include "core/navigation.h"
#include "core/parser.h"
#include "core/kinds/button.h"
#include "core/kinds/shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace panel {
namespace {

using testing::FakeMetrics;
using testing::screenOf;

// Each property in `extra` must end with its own newline, since the closing brace follows
// directly. The name goes in unquoted, so it has to be a plain identifier.
std::string button(const std::string& name, const std::string& extra = {})
{
    return "TButton " + name + " {\n" + extra + "}\n";
}
// Properties go before the nested controls, so `extra` lands ahead of `children`. Calls nest:
// group("G1", button("B2")) puts B2 inside G1, and without stored tab orders the order of the text
// becomes the order of the tab list.
std::string group(const std::string& name, const std::string& children, const std::string& extra = {})
{
    return "TGroupBox " + name + " {\n" + extra + children + "}\n";
}

// A window built from the children given and shown, as when it becomes
// active.
class FocusWindow : public ::testing::Test {
protected:
    // The text lands directly in the form's own block, so it may begin with properties of the
    // window, such as ActiveControl, before the first control. A test may load more than once: the
    // assignment destroys the previous form, and pointers taken from it with at() must not be used
    // afterwards.
    void load(const std::string& children)
    {
        form_ = buildForm(parseDescription("TForm1 Form1 {\n  Width = 480\n  Height = 320\n" + children + "}\n"),
                          screenOf(metrics_));
        // Focus is decided through the whole chain of parents up to the window, so without this
        // step no control could take it and most expectations here would turn into "(none)".
        form_->setVisible(true);
    }
    // The cast gives null for a component that is not a windowed control, such as a label. Most
    // callers dereference the result unchecked, so the name must be that of a windowed control in
    // the window just loaded.
    WinControl* at(const char* name) const { return dynamic_cast<WinControl*>(form_->findComponent(name)); }
    std::vector<std::string> names(const std::vector<WinControl*>& list) const
    {
        std::vector<std::string> out;
        for (auto* w : list)
            out.push_back(w ? w->name() : "(none)");
        return out;
    }
    // Turns null into text, so a search that finds nothing can be compared like any other result
    // and a failing test prints names instead of pointers.
    std::string nameOf(const WinControl* w) const { return w ? w->name() : "(none)"; }

    // Where each key moves the focus from the control named.
    std::string go(const char* from, FocusKey key) const { return nameOf(navigate(*form_, from ? at(from) : nullptr, key)); }

    // Declared before form_ and therefore destroyed after it: the form is built on a screen made
    // from these metrics. Keep the two members in this order.
    FakeMetrics metrics_;
    std::unique_ptr<Form> form_;
};

// --- Tab sequence ------------------------------------------------------------------

TEST_F(FocusWindow, TabSequenceWalksTabListsDepthFirst)
{
    // The label and the image stand between windowed controls to show that they take no place in
    // the sequence.
    load(button("B1") + group("G1", button("B2") + group("G2", button("B3")) + "TLabel L {\n}\n" + button("B4")) +
         "TImage I {\n}\n" + button("B5"));
    // A box comes before its own children, and its last descendant is followed by the box's next
    // sibling: B3 ends G2, then B4 continues G1. The container asked about is not part of its own
    // sequence, as the next check shows for G1.
    EXPECT_EQ(names(tabSequence(*form_)), (std::vector<std::string>{"B1", "G1", "B2", "G2", "B3", "B4", "B5"}));
    EXPECT_EQ(names(tabSequence(*at("G1"))), (std::vector<std::string>{"B2", "G2", "B3", "B4"}));
    EXPECT_TRUE(tabSequence(*at("B1")).empty());
}

TEST_F(FocusWindow, TabSequenceFollowsStoredTabOrders)
{
    // Tab orders count within one parent, so the 0 of G1 and the 0 of B3 do not compete. The
    // window's list is G1, B4, B1 and the box's is B3, B2; putting the box's list in after G1
    // gives the expected sequence.
    load(button("B1", "TabOrder = 2\n") +
         group("G1", button("B2", "TabOrder = 1\n") + button("B3", "TabOrder = 0\n"), "TabOrder = 0\n") +
         button("B4", "TabOrder = 1\n"));
    EXPECT_EQ(names(tabSequence(*form_)), (std::vector<std::string>{"G1", "B3", "B2", "B4", "B1"}));
}

// --- Tab and Shift+Tab -------------------------------------------------------------

TEST_F(FocusWindow, TabWrapsAroundAndSkipsGroupBoxes)
{
    // The sequence is B1, G1, B2, B3, B4. The box has its place in it but is no tab stop by
    // default, so Tab from B1 steps over G1 to B2, and Shift+Tab from B2 steps over it back to B1.
    load(button("B1") + group("G1", button("B2") + button("B3")) + button("B4"));
    EXPECT_EQ(go("B1", FocusKey::Tab), "B2");
    EXPECT_EQ(go("B3", FocusKey::Tab), "B4");
    EXPECT_EQ(go("B4", FocusKey::Tab), "B1");      // from the last to the first
    EXPECT_EQ(go("B1", FocusKey::BackTab), "B4");  // from the first to the last
    EXPECT_EQ(go("B2", FocusKey::BackTab), "B1");
    EXPECT_EQ(go("G1", FocusKey::Tab), "B2");  // a focused group box: on to its first button
    EXPECT_EQ(go("G1", FocusKey::BackTab), "B1");
}

TEST_F(FocusWindow, TabPassesDisabledHiddenAndNonStoppingControls)
{
    // Between B1 and E stands one control for each reason to be passed over. InOff and InHidden
    // are themselves enabled and visible; it is their box that shuts them out.
    load(button("B1") + button("Off", "Enabled = False\n") + button("Hidden", "Visible = False\n") +
         button("NoStop", "TabStop = False\n") + "TEdit EditOff {\n  Enabled = False\n}\n" +
         group("GOff", button("InOff"), "Enabled = False\n") + group("GHidden", button("InHidden"), "Visible = False\n") +
         "TEdit E {\n}\n");
    EXPECT_EQ(go("B1", FocusKey::Tab), "E");
    EXPECT_EQ(go("E", FocusKey::Tab), "B1");
    EXPECT_EQ(go("E", FocusKey::BackTab), "B1");
    EXPECT_EQ(go("B1", FocusKey::BackTab), "E");
    // From a control that cannot hold the focus the walk still starts at its place.
    EXPECT_EQ(go("Off", FocusKey::Tab), "E");
    // The walk back from InOff meets GOff, EditOff, NoStop, Hidden and Off, none of which
    // qualifies, before it reaches B1.
    EXPECT_EQ(go("InOff", FocusKey::BackTab), "B1");
}

TEST_F(FocusWindow, ALoneFocusableControlFindsItself)
{
    // The search goes round the whole sequence and looks at its starting point last, so a control
    // with no rival is its own successor and not "none".
    load(button("Only") + button("Off", "Enabled = False\n") + group("G", ""));
    EXPECT_EQ(go("Only", FocusKey::Tab), "Only");
    EXPECT_EQ(go("Only", FocusKey::BackTab), "Only");
    // An arrow key does not ask for a tab stop, so it reaches the empty group box that Tab passes.
    EXPECT_EQ(go("Only", FocusKey::Right), "G");
    EXPECT_EQ(nameOf(findNextControl(*form_, at("Only"), true, {.tabStopsOnly = true})), "Only");
}

TEST_F(FocusWindow, NothingQualifiesSoTheFocusStays)
{
    // Off is disabled, In is hidden and G is no tab stop. navigate() then answers null and not the
    // control it started from; the caller has to read null as "leave the focus where it is".
    load(button("Off", "Enabled = False\n") + group("G", button("In", "Visible = False\n")));
    EXPECT_EQ(go("Off", FocusKey::Tab), "(none)");
    EXPECT_EQ(go(nullptr, FocusKey::Tab), "(none)");
    EXPECT_EQ(nameOf(firstFocus(*form_)), "(none)");
    // An empty window has no sequence at all, a different path from a sequence in which nothing
    // qualifies.
    load("");
    EXPECT_EQ(nameOf(firstFocus(*form_)), "(none)");
    EXPECT_EQ(go(nullptr, FocusKey::Right), "(none)");
}

TEST_F(FocusWindow, WithoutACurrentControlTheSearchStartsOutsideTheEnds)
{
    // Without a current control, forward begins just before the first entry and backward just
    // after the last, so the very first step lands on B1 or on B3.
    load(button("B1") + button("B2") + button("B3"));
    EXPECT_EQ(nameOf(findNextControl(*form_, nullptr, true, {})), "B1");
    EXPECT_EQ(nameOf(findNextControl(*form_, nullptr, false, {})), "B3");
    // A control outside the container's sequence counts as none.
    EXPECT_EQ(nameOf(findNextControl(*at("B1"), at("B2"), true, {})), "(none)");
    EXPECT_EQ(go(nullptr, FocusKey::Tab), "B1");
    EXPECT_EQ(go(nullptr, FocusKey::BackTab), "B3");
    // The window is not in its own tab sequence, so passing it as the current control has the same
    // effect as passing null.
    EXPECT_EQ(nameOf(navigate(*form_, form_.get(), FocusKey::Tab)), "B1");
}

// --- Arrow keys -----------------------------------------------------------------------

TEST_F(FocusWindow, ArrowsMoveAmongSiblingsIncludingGroupBoxes)
{
    // The siblings that count are B1, G1 and B4. The label is no windowed control, and B2, Off and
    // B3 belong to the box.
    load(button("B1") + group("G1", button("B2") + button("Off", "Enabled = False\n") + button("B3")) +
         button("B4", "TabStop = False\n") + "TLabel L {\n}\n");
    EXPECT_EQ(go("B1", FocusKey::Right), "G1");
    EXPECT_EQ(go("B1", FocusKey::Down), "G1");
    EXPECT_EQ(go("G1", FocusKey::Down), "B4");  // not a tab stop, reached all the same
    EXPECT_EQ(go("B4", FocusKey::Right), "B1");  // wraps within the parent
    EXPECT_EQ(go("B1", FocusKey::Left), "B4");
    EXPECT_EQ(go("B1", FocusKey::Up), "B4");
    // Inside a group box only its own windowed children take part.
    EXPECT_EQ(go("B2", FocusKey::Right), "B3");
    // Both directions wrap inside the box: from B3 forward to B2, and from B2 back to B3. Neither
    // step leaves for B1 or B4 outside it.
    EXPECT_EQ(go("B3", FocusKey::Down), "B2");
    EXPECT_EQ(go("B2", FocusKey::Left), "B3");
    // An arrow moves among the siblings of a current control. With no control, or with the window
    // itself, there are none to move among, whereas Tab in the same situation starts at an end of
    // the sequence.
    EXPECT_EQ(go(nullptr, FocusKey::Down), "(none)");
    EXPECT_EQ(nameOf(navigate(*form_, form_.get(), FocusKey::Down)), "(none)");
}

TEST_F(FocusWindow, ArrowsInsideAGroupBoxSkipGrandchildren)
{
    // Deep comes between G2 and B2 in the tab sequence, but its parent is G2, so the arrows step
    // from G2 straight to B2. As the sole child of G2, Deep finds itself.
    load(group("G1", button("B1") + group("G2", button("Deep")) + button("B2")));
    EXPECT_EQ(go("B1", FocusKey::Right), "G2");
    EXPECT_EQ(go("G2", FocusKey::Right), "B2");
    EXPECT_EQ(go("B2", FocusKey::Right), "B1");
    EXPECT_EQ(go("Deep", FocusKey::Right), "Deep");
}

// --- First focus ----------------------------------------------------------------------

TEST_F(FocusWindow, FirstFocusIsTheFirstTabStopThatCanTakeIt)
{
    // The walk passes G1, which is no tab stop, and the disabled Off, then goes on inside the box
    // before it looks at B2.
    load(group("G1", button("Off", "Enabled = False\n") + button("B1")) + button("B2"));
    EXPECT_EQ(nameOf(firstFocus(*form_)), "B1");
    load(group("G1", "") + "TEdit E {\n}\n" + button("B2"));
    EXPECT_EQ(nameOf(firstFocus(*form_)), "E");
    // Later is written first but stored with the higher tab order, so the stored order decides and
    // not the order of the text.
    load(button("Later", "TabOrder = 1\n") + button("Sooner", "TabOrder = 0\n"));
    EXPECT_EQ(nameOf(firstFocus(*form_)), "Sooner");
    load(group("G1", "") + button("NoStop", "TabStop = False\n"));
    EXPECT_EQ(nameOf(firstFocus(*form_)), "(none)");  // the window keeps the focus itself
}

TEST_F(FocusWindow, TheStoredActiveControlTakesTheFirstFocusWhenItCan)
{
    // Wherever it stands in the tab order, and whether it is a tab stop or not.
    load("ActiveControl = B2\n" + button("B1") + group("G1", button("B2")));
    EXPECT_EQ(nameOf(firstFocus(*form_)), "B2");
    load("ActiveControl = NoStop\n" + button("B1") + button("NoStop", "TabStop = False\n"));
    EXPECT_EQ(nameOf(firstFocus(*form_)), "NoStop");
    // Disabled or hidden since it was named: the rule as without one.
    load("ActiveControl = B2\n" + button("B1") + button("B2"));
    // The control is disabled after loading, so the stored ActiveControl still names it. Whether
    // it can take the focus is judged at the time of the call, not when the window is built.
    at("B2")->setEnabled(false);
    EXPECT_EQ(nameOf(firstFocus(*form_)), "B1");
    load("ActiveControl = B2\n" + button("B1") + group("G1", button("B2")));
    // Hiding the box leaves B2's own visible flag set. The stored control has to be checked
    // through its parents, or the focus would go to a control that does not show.
    at("G1")->setVisible(false);
    EXPECT_EQ(nameOf(firstFocus(*form_)), "B1");
}

TEST_F(FocusWindow, AHiddenWindowGivesNoControlTheFocus)
{
    load(button("B1"));
    // The window counts as the last parent in the chain, so hiding it bars every control inside,
    // although B1 itself is visible and enabled.
    form_->setVisible(false);
    EXPECT_EQ(nameOf(firstFocus(*form_)), "(none)");
    EXPECT_FALSE(at("B1")->canFocus());
}

// --- Accelerators --------------------------------------------------------------------

// A window of captions that mark accelerators, some of which cannot act.
const std::string acceleratorWindow =
    button("Nyala", "Caption = \"&Nyala\"\n") +
    button("MatiOff", "Caption = \"&Mati\"\nEnabled = False\n") +  // skipped: the next M acts
    button("Tutup", "Caption = \"Tu&tup\"\n") +
    "TEdit Isi {\n}\n" +
    "TLabel LIsi {\n  Caption = \"&Keluaran\"\n  FocusControl = Isi\n}\n" +
    "TLabel LHidden {\n  Caption = \"&Pintu\"\n  FocusControl = Hidden\n}\n" +
    "TEdit Hidden {\n  Visible = False\n}\n" +
    "TLabel LOff {\n  Caption = \"&Ruang\"\n  Enabled = False\n  FocusControl = Isi\n}\n" +
    "TLabel LShown {\n  Caption = \"&Sumber\"\n  ShowAccelChar = False\n  FocusControl = Isi\n}\n" +
    "TLabel LNone {\n  Caption = \"&Lain\"\n}\n" +
    group("Grup", button("Dalam") + button("Dalam2"), "Caption = \"&Grup\"\n") +
    group("GrupOff", button("DalamOff"), "Caption = \"&Hidup\"\nEnabled = False\n") +
    button("Mulai", "Caption = \"&mulai\"\n") +
    button("Dan", "Caption = \"&&Dan\"\n") +
    button("Gone", "Caption = \"&X\"\nVisible = False\n") +
    group("Tersembunyi", button("Z", "Caption = \"&Z\"\n"), "Visible = False\n") +
    button("Angka", "Caption = \"Nomor &2\"\n") +
    button("Umlaut", "Caption = \"&\xC3\x9C\"\n");

// One key press and its result. `typed` is a whole Unicode character, with 0 for a key that gives
// none, and `alt` tells whether Alt was held, which matters when an edit box has the focus.
struct AcceleratorCase {
    const char* what;
    const char* focused;  // nullptr: the window holds the focus
    char32_t typed;
    bool alt;
    const char* expected;  // "click NAME", "focus NAME (by HOLDER)" or "none"
};
// GoogleTest prints a parameter through this operator, and as raw bytes without it. It has to stay
// in the namespace of the type to be found.
std::ostream& operator<<(std::ostream& os, const AcceleratorCase& c) { return os << c.what; }

// FocusWindow is already a ::testing::Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second Test base and make the class ambiguous.
class AcceleratorTable : public FocusWindow, public ::testing::WithParamInterface<AcceleratorCase> {};

TEST_P(AcceleratorTable, FindsTheControlThatTakesTheKey)
{
    const auto& c = GetParam();
    load(acceleratorWindow);
    // The result names two controls: hit.control carries the caption with the mark, and hit.action
    // says what happens. For a label the two differ: LIsi holds the mark, while action.focus is
    // Isi.
    const AcceleratorHit hit = findAccelerator(*form_, c.focused ? at(c.focused) : nullptr, c.typed, c.alt);
    std::string got = "none";
    if (hit.control && hit.action.click)
        got = "click " + hit.control->name();
    else if (hit.control && hit.action.focus)
        got = "focus " + hit.action.focus->name() + " (by " + hit.control->name() + ")";
    EXPECT_EQ(got, c.expected) << c.what;
}

// Every row loads the window afresh, so no key acts on what an earlier row left behind. For "m"
// the search meets MatiOff first, finds it disabled and goes on to Mulai, whose mark is a small
// letter, which also shows that case does not matter.
INSTANTIATE_TEST_SUITE_P(
    Keys, AcceleratorTable,
    ::testing::Values(
        AcceleratorCase{"letter alone on a button", "Tutup", U'n', false, "click Nyala"},
        AcceleratorCase{"capital letter alone", "Tutup", U'N', false, "click Nyala"},
        AcceleratorCase{"Alt with the letter", "Tutup", U'N', true, "click Nyala"},
        AcceleratorCase{"letter alone with no control focused", nullptr, U'n', false, "click Nyala"},
        AcceleratorCase{"letter alone in an edit box types it", "Isi", U'n', false, "none"},
        AcceleratorCase{"Alt with the letter in an edit box", "Isi", U'n', true, "click Nyala"},
        AcceleratorCase{"a mark inside the caption", "Nyala", U't', false, "click Tutup"},
        AcceleratorCase{"a disabled button passes the key on", "Nyala", U'm', false, "click Mulai"},
        AcceleratorCase{"a label gives the focus to its FocusControl", "Nyala", U'k', false, "focus Isi (by LIsi)"},
        AcceleratorCase{"a label whose control is hidden", "Nyala", U'p', false, "none"},
        AcceleratorCase{"a disabled label", "Nyala", U'r', false, "none"},
        AcceleratorCase{"a label that shows its ampersands", "Nyala", U's', false, "none"},
        AcceleratorCase{"a label without FocusControl", "Nyala", U'l', true, "none"},
        AcceleratorCase{"a group box gives the focus to its first tab stop", "Nyala", U'g', false,
                        "focus Dalam (by Grup)"},
        AcceleratorCase{"a disabled group box", "Nyala", U'h', true, "none"},
        AcceleratorCase{"a doubled ampersand marks nothing", "Nyala", U'd', true, "none"},
        AcceleratorCase{"an invisible button", "Nyala", U'x', true, "none"},
        AcceleratorCase{"a button in a hidden group box", "Nyala", U'z', true, "none"},
        AcceleratorCase{"a digit", "Nyala", U'2', false, "click Angka"},
        AcceleratorCase{"a letter beyond ASCII, exactly", "Nyala", U'\u00DC', false, "click Umlaut"},
        AcceleratorCase{"no caption marks the letter", "Nyala", U'q', true, "none"},
        AcceleratorCase{"no character", "Nyala", 0, true, "none"}));

// The character comes back as the caption writes it, with no change of case, and 0 stands for "no
// mark". Matching a typed key against it is left to isAcceleratorKey().
TEST(AcceleratorKey, IsTheCharacterTheCaptionUnderlines)
{
    EXPECT_EQ(acceleratorKey("&Nyala"), U'N');
    EXPECT_EQ(acceleratorKey("Ma&ti"), U't');
    // A doubled ampersand stands for one that is shown, so the pair is skipped as a whole. Taking
    // its second half as a mark would make the space the accelerator.
    EXPECT_EQ(acceleratorKey("A && B"), 0u);
    EXPECT_EQ(acceleratorKey("Tanpa"), 0u);
    // A mark at the very end has no character after it, so the text must not be read beyond its
    // length.
    EXPECT_EQ(acceleratorKey("akhir&"), 0u);
    // Captions are UTF-8 and the key is the decoded character, not its first byte: C3 9C gives 3 *
    // 64 + 28 = 220, which is U+00DC.
    EXPECT_EQ(acceleratorKey("&\xC3\x9C"), U'\u00DC');
    EXPECT_EQ(acceleratorKey("&\xE2\x82\xAC"), U'\u20AC');
    // A mark before a byte that starts no whole character marks nothing.
    EXPECT_EQ(acceleratorKey("&\xC3"), 0u);
    // 9C is a continuation byte with no lead byte. The pair C0 80 in the next check is an overlong
    // form of zero, which UTF-8 does not allow.
    EXPECT_EQ(acceleratorKey("&\x9C"), 0u);
    EXPECT_EQ(acceleratorKey("&\xC0\x80"), 0u);
    // Case is folded for ASCII letters, but U+00FC and U+00DC, the small and capital forms of one
    // letter, do not match.
    EXPECT_TRUE(isAcceleratorKey(U'n', U'N'));
    EXPECT_FALSE(isAcceleratorKey(U'\u00FC', U'\u00DC'));
    // 0 means that the caption has no mark, so it must not match a typed character.
    EXPECT_FALSE(isAcceleratorKey(U'x', 0));
}

// --- Scrolling the focused control into view -------------------------------------------

struct InViewCase {
    // `now` is the scroll position before the call and `expected` the one after it, both in pixels
    // of content. The two bars say which axes may move; an axis without one keeps its value from
    // `now`.
    const char* what;
    const char* control;
    ScrollPosition now;
    bool horizontalBar, verticalBar;
    int margin;
    ScrollPosition expected;
};
std::ostream& operator<<(std::ostream& os, const InViewCase& c) { return os << c.what; }

class ScrollIntoViewTable : public FocusWindow, public ::testing::WithParamInterface<InViewCase> {};

// A client area of 200 x 100 over content of 600 x 500.
TEST_P(ScrollIntoViewTable, MovesAsLittleAsShowsTheControl)
{
    // Edge ends at 525 + 75 = 600 and 475 + 25 = 500 and so sets the size of the content. Changing
    // it, or adding a control beyond it, alters how far the view may scroll in the rows that reach
    // the end.
    const auto& c = GetParam();
    load(button("Near", "Left = 10\nTop = 10\nWidth = 75\nHeight = 25\n") +
         button("Far", "Left = 400\nTop = 300\nWidth = 75\nHeight = 25\n") +
         button("Wide", "Left = 100\nTop = 50\nWidth = 300\nHeight = 150\n") +
         group("G", button("Inner", "Left = 20\nTop = 30\nWidth = 75\nHeight = 25\n"),
               "Left = 250\nTop = 200\nWidth = 150\nHeight = 100\n") +
         button("Edge", "Left = 525\nTop = 475\nWidth = 75\nHeight = 25\n"));
    // The margin is not an argument of scrollIntoView(), which takes it from the window's bars, so
    // it must be set before the call.
    form_->horzScrollBar().margin = c.margin;
    form_->vertScrollBar().margin = c.margin;
    const ScrollPosition got =
        scrollIntoView(*form_, *at(c.control), c.now, 200, 100, {c.horizontalBar, c.verticalBar});
    EXPECT_EQ(got.horizontal, c.expected.horizontal) << c.what;
    EXPECT_EQ(got.vertical, c.expected.vertical) << c.what;
}

// Far ends at 475 and 325, so a view of 200 x 100 must start at 275 and 225 to show it. Inner adds
// its box's place: 250 + 20 + 75 - 200 = 145 across and 200 + 30 + 25 - 100 = 155 down. A margin
// of 8 is added beyond the control, which makes 283 and 233 for Far; for Edge it also lengthens
// the range, so 600 + 8 - 200 = 408 can be reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollIntoViewTable,
    ::testing::Values(
        InViewCase{"already in view", "Near", {0, 0}, true, true, 0, {0, 0}},
        InViewCase{"right of and below the view", "Far", {0, 0}, true, true, 0, {275, 225}},
        InViewCase{"left of and above the view", "Near", {300, 200}, true, true, 0, {10, 10}},
        InViewCase{"partly in view shows the rest", "Far", {250, 220}, true, true, 0, {275, 225}},
        InViewCase{"in view after scrolling stays", "Far", {350, 250}, true, true, 0, {350, 250}},
        InViewCase{"larger than the view shows its top-left", "Wide", {0, 0}, true, true, 0, {100, 50}},
        InViewCase{"larger than the view, from beyond it", "Wide", {350, 300}, true, true, 0, {100, 50}},
        InViewCase{"inside a group box", "Inner", {0, 0}, true, true, 0, {145, 155}},
        InViewCase{"with the bars' margin", "Far", {0, 0}, true, true, 8, {283, 233}},
        InViewCase{"with a margin at the content's end", "Edge", {0, 0}, true, true, 8, {408, 408}},
        InViewCase{"an axis without a bar stays", "Far", {0, 0}, false, true, 0, {0, 225}},
        InViewCase{"no bars at all", "Far", {5, 5}, false, false, 0, {5, 5}}));

// --- The search against the plain rule ---------------------------------------------------

// The rule as stated, without the walk's shortcuts: the tab sequence by
// recursion, and whether a control can take the focus asked up its parents.
void plainSequence(const WinControl& container, std::vector<const WinControl*>& out)
{
    // Adds a control before its descendants and leaves out the container itself. It uses one stack
    // frame per level of nesting, which is fine for the few hundred levels of the random windows;
    // the test with ten thousand levels does not call it.
    for (const WinControl* w : container.tabList()) {
        out.push_back(w);
        plainSequence(*w, out);
    }
}

// focusable() is asked of the control alone, while visible and enabled are asked of it and of
// every parent up to the window.
bool plainCanFocus(const WinControl& w)
{
    if (!w.focusable())
        return false;
    for (const Control* c = &w; c; c = c->parent())
        if (!c->visible() || !c->enabled())
            return false;
    return true;
}

// A reference for findNextControl() that must stay simple enough to check by reading. It builds
// the whole sequence anew for each call and climbs all the parents of each candidate.
const WinControl* plainNext(const WinControl& container, const WinControl* current, bool forward, SearchFilter filter)
{
    std::vector<const WinControl*> seq;
    plainSequence(container, seq);
    const long n = static_cast<long>(seq.size());
    if (n == 0)
        return nullptr;
    // Chosen so that the first step lands on an end: with n = 3 and no current control, forward
    // starts at 2 and steps to 0, backward starts at 0 and steps to 2. A current control outside
    // the container is not found below and leaves these values standing.
    long start = forward ? n - 1 : 0;
    for (long i = 0; i < n; ++i)
        if (seq[static_cast<std::size_t>(i)] == current)
            start = i;
    long i = start;
    do {
        // The added n keeps the index from going negative: in C++ -1 % 3 is -1, whereas (0 - 1 +
        // 3) % 3 is 2. As the loop tests its condition after the step, the starting control is
        // looked at last and can be the answer itself.
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        const WinControl* w = seq[static_cast<std::size_t>(i)];
        if (plainCanFocus(*w) && (!filter.tabStopsOnly || w->tabStop()) &&
            (!filter.childrenOnly || w->parent() == &container))
            return w;
    } while (i != start);
    return nullptr;
}

// A random window: group boxes and buttons nested at random, some of them
// hidden, disabled or no tab stop, some with a stored tab order; `chain`
// levels below, the first child of each box is a box again, so that in some
// windows a chain of boxes hundreds deep holds buttons at every level, and a
// hidden or disabled box far up shuts out everything below it.
std::string randomChildren(std::mt19937& rng, int& count, int depth, int chain)
{
    // `count` is shared by the whole recursion. It gives each control a name of its own, C0, C1
    // and so on, and stops the window at 2000 controls however the numbers fall.
    std::string out;
    const int siblings = static_cast<int>(rng() % (depth == 0 ? 12 : 5));
    // While a chain is due, one child is added to the random number of siblings, so even a draw of
    // 0 leaves a box to carry the chain on.
    for (int i = 0; i < siblings + (chain > 0 ? 1 : 0) && count < 2000; ++i) {
        std::string extra;
        if (rng() % 12 == 0)
            extra += "Visible = False\n";
        if (rng() % 12 == 0)
            extra += "Enabled = False\n";
        // Half of these draws store True, which turns a group box, otherwise passed by Tab, into a
        // tab stop, so both values are tried on both kinds of control.
        if (rng() % 7 == 0)
            extra += rng() % 2 ? "TabStop = False\n" : "TabStop = True\n";
        // Values from 0 to 4 may repeat among siblings or exceed their number. The test needs no
        // rule for that, because both searches read the tabList() that results.
        if (rng() % 3 == 0)
            extra += "TabOrder = " + std::to_string(rng() % 5) + "\n";
        // The number is taken before the recursion, so a box has a lower one than anything inside
        // it.
        const std::string name = "C" + std::to_string(count++);
        // The chain ignores the limit of five levels that holds for other boxes. Deep in the chain
        // the remaining siblings are therefore buttons, which keeps the window from growing in
        // width at every level.
        if (chain > 0 && i == 0)
            out += group(name, randomChildren(rng, count, depth + 1, chain - 1), extra);
        else if (depth < 5 && rng() % 2 == 0)
            out += group(name, randomChildren(rng, count, depth + 1, 0), extra);
        else
            out += button(name, extra);
    }
    return out;
}

TEST_F(FocusWindow, TheSearchAgreesWithThePlainRuleOnRandomWindows)
{
    // The seed is fixed and std::mt19937 yields the same numbers on every platform, so the round
    // named in a failure can be run again with the same window.
    std::mt19937 rng(2412);
    for (int round = 0; round < 60; ++round) {
        int count = 0;
        // Every third round asks for a chain of 100 to 499 boxes. Loading destroys the window of
        // the round before, which is why the lists of pointers below are made inside the loop.
        load(randomChildren(rng, count, 0, round % 3 == 0 ? 100 + static_cast<int>(rng() % 400) : 0));
        std::vector<const WinControl*> all;
        plainSequence(*form_, all);
        // The containers: the window and a few group boxes; the current
        // controls: none, and a sample of all, the containers' own included.
        std::vector<const WinControl*> containers{form_.get()};
        // The step keeps the sample to six at most: 100 controls give a step of 17 and the places
        // 0, 17, 34, 51, 68 and 85. Buttons among them are dropped, as they contain nothing to
        // search.
        for (std::size_t i = 0; i < all.size(); i += 1 + all.size() / 6)
            if (!all[i]->tabList().empty())
                containers.push_back(all[i]);
        // Up to 40 controls of the whole window, so with a small container many of them lie
        // outside it. Both searches must then treat them as no current control.
        std::vector<const WinControl*> currents{nullptr};
        for (std::size_t i = 0; i < all.size(); i += 1 + all.size() / 40)
            currents.push_back(all[i]);
        // At most 7 containers, 41 starting points, two directions and three filters make 1722
        // comparisons a round. The sampling above keeps the product that low, because the plain
        // rule walks the whole container each time.
        for (const WinControl* container : containers)
            for (const WinControl* current : currents)
                for (bool forward : {true, false})
                    for (SearchFilter filter : {SearchFilter{}, SearchFilter{.tabStopsOnly = true},
                                                SearchFilter{.childrenOnly = true}})
                        ASSERT_EQ(findNextControl(*container, current, forward, filter),
                                  plainNext(*container, current, forward, filter))
                            << "round " << round << ", in " << container->name() << " from "
                            << (current ? current->name() : "(none)") << (forward ? " forward" : " back")
                            << (filter.tabStopsOnly ? ", tab stops" : "")
                            << (filter.childrenOnly ? ", children" : "");
        // This check covers all controls and not a sample, so a wrong answer deep in a chain
        // cannot slip between the steps.
        for (const WinControl* w : all)
            ASSERT_EQ(w->canFocus(), plainCanFocus(*w)) << "round " << round << ", " << w->name();
        // The window hidden: nothing in it can take the focus.
        form_->setVisible(false);
        ASSERT_EQ(findNextControl(*form_, nullptr, true, {}), nullptr) << "round " << round;
    }
}

TEST_F(FocusWindow, EnterAndEscapeFindTheDefaultAndCancelButtonsThatCanTakeTheFocus)
{
    // Both boxes hold a default and a cancel button, and the first box is disabled. Its buttons
    // are enabled themselves, so they are ruled out through their parent alone.
    load(group("G1", button("DefaultOff", "Default = True\n") + button("CancelHere", "Cancel = True\n"),
               "Enabled = False\n") +
         button("B1") + group("G2", button("DefaultHere", "Default = True\n") + button("Cancel2", "Cancel = True\n")));
    EXPECT_EQ(nameOf(buttonForKey(*form_, at("B1"), DialogKey::Escape)), "Cancel2");  // not the one in a disabled box
    EXPECT_EQ(nameOf(buttonForKey(*form_, nullptr, DialogKey::Enter)), "DefaultHere");
    EXPECT_EQ(nameOf(buttonForKey(*form_, at("B1"), DialogKey::Enter)), "B1");  // the focused button takes Enter
    at("G1")->setEnabled(true);
    // With G1 enabled again two buttons are marked Default and two Cancel; the earlier one in the
    // window wins.
    EXPECT_EQ(nameOf(buttonForKey(*form_, nullptr, DialogKey::Enter)), "DefaultOff");
    EXPECT_EQ(nameOf(buttonForKey(*form_, nullptr, DialogKey::Escape)), "CancelHere");
    form_->setVisible(false);
    EXPECT_EQ(nameOf(buttonForKey(*form_, nullptr, DialogKey::Escape)), "(none)");
}

// The window has 20,001 controls in its tab sequence. A walk that recursed would need ten thousand
// nested calls, and climbing the parents anew for each control would take about a hundred million
// steps.
TEST(DeepFocus, TenThousandNestedGroupBoxesWithAButtonInEach)
{
    // Every box holds a button; only the deepest can take the focus, as the
    // box at the top of the chain but one is disabled and enabled again.
    std::string children;
    // The boxes are opened here without being closed, so each lies inside the one before. The
    // second loop writes the closing braces, one for each box, after the innermost button.
    for (int i = 0; i < 10000; ++i)
        children += "TGroupBox G" + std::to_string(i) + " {\nTButton B" + std::to_string(i) +
                    " {\nEnabled = False\n}\n";
    children += "TButton Deepest {\n}\n";
    for (int i = 0; i < 10000; ++i)
        children += "}\n";
    FakeMetrics metrics;
    auto form = buildForm(parseDescription("TForm1 Form1 {\n" + children + "}\n"), screenOf(metrics));
    form->setVisible(true);
    auto* deepest = dynamic_cast<WinControl*>(form->findComponent("Deepest"));
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(firstFocus(*form), deepest);
    // The group boxes are no tab stops and the other buttons are disabled, so the search goes
    // round the entire sequence before it returns to where it began.
    EXPECT_EQ(navigate(*form, deepest, FocusKey::Tab), deepest);
    EXPECT_EQ(navigate(*form, deepest, FocusKey::BackTab), deepest);
    // G0 is the window's one direct child, so an arrow key finds it again without going down into
    // the chain.
    EXPECT_EQ(navigate(*form, form->tabList().front(), FocusKey::Right), form->tabList().front());
    auto* top = dynamic_cast<WinControl*>(form->findComponent("G1"));
    top->setEnabled(false);
    // G1 stands 9,999 levels above the button, which is still enabled itself. G0 remains able to
    // take the focus but is no tab stop, so nothing is left for the first focus.
    EXPECT_EQ(firstFocus(*form), nullptr);
    // The starting control is tested like the rest on the way round, so one that has lost the
    // ability to take the focus is not returned.
    EXPECT_EQ(navigate(*form, deepest, FocusKey::Tab), nullptr);
    top->setEnabled(true);
    EXPECT_EQ(navigate(*form, deepest, FocusKey::Tab), deepest);
}

// --- Scroll range and bars ------------------------------------------------------------

TEST_F(FocusWindow, ScrollRangeCoversTheVisibleDirectChildren)
{
    // The range is the furthest right and bottom edge: the shape gives 300 + 50 = 350, and the
    // label, 13 pixels high with these metrics, gives 240 + 13 = 253. The hidden button, the timer
    // and the button inside the box lie further out and do not count; for the box its own bottom,
    // 100 + 105 = 205, does.
    load(button("B1", "Left = 10\nTop = 20\nWidth = 100\nHeight = 30\n") +
         "TShape S {\n  Left = 300\n  Top = 5\n  Width = 50\n  Height = 50\n}\n" +
         button("Hidden", "Left = 900\nTop = 900\nVisible = False\n") +
         group("G", button("Inside", "Left = 700\nTop = 700\n"), "Left = 0\nTop = 100\nWidth = 185\nHeight = 105\n") +
         "TLabel L {\n  Left = 0\n  Top = 240\n  Caption = \"abc\"\n}\n" +
         "TTimer T {\n  Left = 2000\n  Top = 2000\n}\n");
    const ScrollRange range = scrollRange(*form_);
    EXPECT_EQ(range.horizontal, 350);
    EXPECT_EQ(range.vertical, 253);

    // The margin is added once beyond the furthest edge of its own axis: 350 + 4 = 354 and 253 + 6
    // = 259.
    form_->horzScrollBar().margin = 4;
    form_->vertScrollBar().margin = 6;
    EXPECT_EQ(scrollRange(*form_).horizontal, 354);
    EXPECT_EQ(scrollRange(*form_).vertical, 259);
}

TEST_F(FocusWindow, ScrollRangeOfAnEmptyWindowIsZero)
{
    load("");
    EXPECT_EQ(scrollRange(*form_).horizontal, 0);
    EXPECT_EQ(scrollRange(*form_).vertical, 0);
}

// The client size is the one without any bars, and the range is what scrollRange() would report.
// The two flags are the bars expected.
struct BarsCase {
    const char* what;
    int clientWidth, clientHeight, rangeH, rangeV;
    bool horizontal, vertical;
};

class ScrollBarsTable : public ::testing::TestWithParam<BarsCase> {};

TEST_P(ScrollBarsTable, ShowsABarWhenTheClientIsSmallerThanTheRange)
{
    const auto& c = GetParam();
    // The last argument is the thickness of a bar, which a bar on one axis takes away from the
    // client area on the other.
    const ScrollBars bars = scrollBarsFor(c.clientWidth, c.clientHeight, {c.rangeH, c.rangeV}, 17);
    EXPECT_EQ(bars.horizontal, c.horizontal) << c.what;
    EXPECT_EQ(bars.vertical, c.vertical) << c.what;
}

// A horizontal bar leaves 300 - 17 = 283 pixels of height, so a range of 283 still fits while 284
// brings in the vertical bar. Across, the limit is 400 - 17 = 383 in the same way. A range equal
// to the client size needs no bar.
INSTANTIATE_TEST_SUITE_P(
    Fits, ScrollBarsTable,
    ::testing::Values(BarsCase{"fits", 400, 300, 300, 200, false, false},
                      BarsCase{"exactly fits", 400, 300, 400, 300, false, false},
                      BarsCase{"empty", 400, 300, 0, 0, false, false},
                      BarsCase{"one pixel too wide", 400, 300, 401, 200, true, false},
                      BarsCase{"too wide, room left below", 400, 300, 500, 283, true, false},
                      BarsCase{"too wide, its bar brings in the other", 400, 300, 500, 284, true, true},
                      BarsCase{"too tall, room left beside", 400, 300, 383, 400, false, true},
                      BarsCase{"too tall, its bar brings in the other", 400, 300, 384, 400, true, true},
                      BarsCase{"both too large", 400, 300, 500, 400, true, true},
                      BarsCase{"scaled panel in its window", 472, 293, 506, 295, true, true}));

TEST(ScrollPosition, StaysWithinZeroAndRangeMinusClient)
{
    // The highest position is the range less the client size, 500 - 400 = 100 here, so 108 comes
    // back as 100. Where the content is smaller than the view, as with 300 in 400, that difference
    // is negative and the position must be 0, not -100.
    const struct {
        int position, range, client, expected;
    } cases[] = {
        {0, 500, 400, 0},     {-8, 500, 400, 0},  {8, 500, 400, 8},         {100, 500, 400, 100},
        {108, 500, 400, 100}, {50, 300, 400, 0},  {INT_MAX, 500, 400, 100}, {INT_MIN, 500, 400, 0},
        {5, 400, 400, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clampScroll(c.position, c.range, c.client), c.expected)
            << c.position << " in " << c.range << " - " << c.client;
}

// --- Shapes ---------------------------------------------------------------------------

struct ShapeCase {
    // The figure's place is relative to the shape's own top left corner. `corner` is expected for
    // both the width and the height of the rounding, and 0 means square corners or none.
    const char* what;
    ShapeType shape;
    int width, height, pen;
    int x, y, w, h, corner;
};

class ShapeTable : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTable, FigureLiesWhereThePenAndTheShapeTypePutIt)
{
    const auto& c = GetParam();
    const ShapeGeometry g = shapeGeometry(c.shape, c.width, c.height, c.pen);
    EXPECT_EQ(g.x, c.x) << c.what;
    EXPECT_EQ(g.y, c.y) << c.what;
    EXPECT_EQ(g.w, c.w) << c.what;
    EXPECT_EQ(g.h, c.h) << c.what;
    EXPECT_EQ(g.cornerW, c.corner) << c.what;
    EXPECT_EQ(g.cornerH, c.corner) << c.what;
}

// A pen of p moves the figure in by p / 2 rounded down and takes p - 1 from its size: for 60 x 40
// and a pen of 3 that is 1, 1 and 58 x 38. Square and round forms use the shorter side and centre
// it, so x becomes 1 + (58 - 38) / 2 = 11. The corner is a quarter of that side, 38 / 4 = 9. A pen
// of 0 gives the same figure as a pen of 1.
INSTANTIATE_TEST_SUITE_P(
    Figures, ShapeTable,
    ::testing::Values(
        ShapeCase{"rectangle", stRectangle, 60, 40, 1, 0, 0, 60, 40, 0},
        ShapeCase{"square", stSquare, 60, 40, 1, 10, 0, 40, 40, 0},
        ShapeCase{"round rectangle", stRoundRect, 60, 40, 1, 0, 0, 60, 40, 10},
        ShapeCase{"round square", stRoundSquare, 60, 40, 1, 10, 0, 40, 40, 10},
        ShapeCase{"ellipse", stEllipse, 60, 40, 1, 0, 0, 60, 40, 0},
        ShapeCase{"circle across the width", stCircle, 60, 40, 1, 10, 0, 40, 40, 0},
        ShapeCase{"circle down the height", stCircle, 40, 60, 1, 0, 10, 40, 40, 0},
        ShapeCase{"appliance panel's circle", stCircle, 40, 40, 1, 0, 0, 40, 40, 0},
        ShapeCase{"fan panel's circle", stCircle, 50, 50, 1, 0, 0, 50, 50, 0},
        ShapeCase{"odd free space", stCircle, 61, 40, 1, 10, 0, 40, 40, 0},
        ShapeCase{"no pen", stCircle, 60, 40, 0, 10, 0, 40, 40, 0},
        ShapeCase{"no pen rectangle", stRectangle, 60, 40, 0, 0, 0, 60, 40, 0},
        ShapeCase{"pen of 2", stCircle, 60, 40, 2, 11, 1, 39, 39, 0},
        ShapeCase{"pen of 3 rectangle", stRectangle, 60, 40, 3, 1, 1, 58, 38, 0},
        ShapeCase{"pen of 3 round square", stRoundSquare, 60, 40, 3, 11, 1, 38, 38, 9},
        ShapeCase{"pen of 4 ellipse", stEllipse, 60, 40, 4, 2, 2, 57, 37, 0}));

TEST_F(FocusWindow, AStoredShapeHasTheDefaultPenAndItsBrush)
{
    // Neither shape stores a pen, and the second stores nothing at all, so the checks on it show
    // the defaults a description may rely on.
    load("TShape S {\n  Left = 8\n  Top = 8\n  Width = 60\n  Height = 40\n  Brush.Color = clGray\n"
         "  Shape = stCircle\n}\n"
         "TShape Plain {\n}\n");
    auto* s = dynamic_cast<Shape*>(form_->findComponent("S"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->brushColor(), rgb(128, 128, 128));
    EXPECT_EQ(s->penColor(), colors::clBlack);
    EXPECT_EQ(s->penWidth(), 1);
    // The stored Left and Top of 8 do not enter the result. The circle takes the height of 40 as
    // its diameter and is centred in the width: (60 - 40) / 2 = 10.
    const ShapeGeometry g = s->geometry();
    EXPECT_EQ(g.x, 10);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.w, 40);
    EXPECT_EQ(g.h, 40);

    auto* plain = dynamic_cast<Shape*>(form_->findComponent("Plain"));
    EXPECT_EQ(plain->shape(), stRectangle);
    EXPECT_EQ(plain->brushColor(), colors::clWhite);
    EXPECT_EQ(plain->width(), 65);
    EXPECT_EQ(plain->height(), 65);
}

}  // namespace
}  // namespace panel
