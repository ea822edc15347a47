// Building a window from its description: failures and their messages, the
// order and effects of assignments, inheritance, tab orders, scaling to the
// screen, the kinds' own sizing and the end of loading.
#include "fake_metrics.h"

#include "core/kinds/button.h"
#include "core/kinds/edit.h"
#include "core/failure.h"
#include "core/kinds/group_box.h"
#include "core/kinds/image.h"
#include "core/kinds/label.h"
#include "core/loader.h"
#include "core/navigation.h"
#include "core/parser.h"
#include "core/picture.h"
#include "core/kinds/shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace panel {
namespace {

using testing::FakeMetrics;
using testing::screenOf;

// The root every panel stores, with the children given.
std::string panelText(const std::string& children, const std::string& rootExtra = {})
{
    // The extra root lines land after the fifteen fixed ones and before the children, so an extra
    // line overrides a fixed one simply by being assigned later: "TextHeight = 0" passed here
    // beats the 13 stored above it. Both arguments must bring their own line breaks. The text ends
    // in exactly a closing brace and a newline, two characters that the deep nesting test cuts off
    // again.
    return "TForm1 Form1 {\n"
           "  Left = 192\n  Top = 107\n  Width = 480\n  Height = 320\n"
           "  Caption = \"Panel\"\n  Color = clBtnFace\n"
           "  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n  Font.Height = -11\n"
           "  Font.Name = \"MS Sans Serif\"\n  Font.Style = []\n"
           "  OldCreateOrder = False\n  PixelsPerInch = 96\n  TextHeight = 13\n" +
           rootExtra + children + "}\n";
}

// Parses and builds in one go. The metrics belong to the caller, so a test can set line heights
// before the build and read results after it. They must outlive the form, because later changes of
// a caption or font measure text again. The default of 96 pixels per inch is the density at which
// the panel's font of -11 measures 13, its stored text height, so nothing is rescaled unless a
// test asks for it.
std::unique_ptr<Form> build(const std::string& text, FakeMetrics& metrics, int ppi = 96)
{
    // The file name given here is the one the failure tables expect back in the place of a
    // failure.
    return buildForm(parseDescription(text, "test.form"), screenOf(metrics, ppi));
}

// Runs a build that is expected to fail and hands the failure back by value, so that the caller
// can check message, kind and place after the form and the metrics are gone. An exception of
// another type is not caught here and ends the test.
Failure buildFailure(const std::string& text, int ppi = 96)
{
    FakeMetrics metrics;
    try {
        build(text, metrics, ppi);
    } catch (const Failure& f) {
        return f;
    }
    // A build that succeeds is recorded as a test failure together with its text. The empty
    // failure returned afterwards lets the caller go on to its comparisons, which then normally
    // fail as well.
    ADD_FAILURE() << "no failure for:\n" << text;
    return Failure(FailureKind::Exception, "");
}

// Looks a component up by name, ignoring letter case as findComponent does, and casts it to the
// class asked for. A cast of a null pointer gives null, so a missing name and a component of
// another class both end in the same exception, which the test framework reports as a failure of
// the running test.
template <class T = Control>
T& get(const Form& form, const char* name)
{
    auto* c = dynamic_cast<T*>(form.findComponent(name));
    if (!c)
        throw std::runtime_error(std::string("no component ") + name);
    return *c;
}

// Position and size as one value, so that a single comparison covers all four numbers. The order
// is left, top, width, height, which every braced list of expected bounds relies on.
struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
};
// The test framework picks this operator up when a comparison fails and prints, for example,
// "414,20 92x30" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Bounds& b)
{
    return os << b.left << "," << b.top << " " << b.width << "x" << b.height;
}
Bounds boundsOf(const Control& c) { return {c.left(), c.top(), c.width(), c.height()}; }

// What the platform does once the window exists (still hidden).
void makeWindows(Form& form)
{
    // Components are told in the order of creation, which puts a group box before the controls
    // inside it, and the form comes last. The edit box tests call this before comparing, so their
    // expected heights are those that hold once the windows exist.
    for (const auto& c : form.components())
        c->windowMade();
    form.windowMade();
}

// --- Failures ---------------------------------------------------------------------

struct FailureCase {
    // Labels the case in the output when a comparison fails; it takes no part in the check.
    const char* what;
    std::string text;
    const char* kind;
    const char* message;
    // Counted from one in the complete description text. An unknown kind or a bad name is reported
    // at the line that opens the component, a bad assignment at its own line: 16 and 17 for the
    // first child of the standard panel.
    int line;  // of the node or assignment that failed
};

class LoadFailureTable : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LoadFailureTable, StopsWithTheExactMessageAtTheFaultyPlace)
{
    // The expected message is compared whole, since its wording is what a user gets to read. Kind
    // and place are checked separately, so a right message reported at the wrong line still fails.
    const auto& c = GetParam();
    const Failure f = buildFailure(c.text);
    EXPECT_EQ(f.message(), c.message) << c.what;
    EXPECT_EQ(f.kind(), c.kind) << c.what;
    EXPECT_EQ(f.place().line, c.line) << c.what;
    EXPECT_EQ(f.place().file, "test.form") << c.what;
}

// The root takes 15 lines; its children (or extra root values) start on line 16.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoadFailureTable,
    ::testing::Values(
        FailureCase{"unknown kind", panelText("TFoo Foo1 {\n}\n"), "EClassNotFound", "Class TFoo not found", 16},
        FailureCase{"unknown root kind", "TFoo Form1 {\n}\n", "EClassNotFound", "Class TFoo not found", 1},
        FailureCase{"root of a control kind", "TButton Form1 {\n}\n", "EReadError", "Invalid stream format", 1},
        FailureCase{"a second window inside", panelText("TForm1 Form2 {\n}\n"), "EReadError",
                    "Invalid stream format", 16},
        FailureCase{"control inside a button", panelText("TButton B {\n  TButton C {\n  }\n}\n"), "EReadError",
                    "Invalid stream format", 17},
        FailureCase{"control inside a label", panelText("TLabel L {\n  TLabel M {\n  }\n}\n"), "EReadError",
                    "Invalid stream format", 17},
        FailureCase{"name starting with a digit", panelText("TButton \"1abc\" {\n}\n"), "EComponentError",
                    "''1abc'' is not a valid component name", 16},
        FailureCase{"name with a blank", panelText("TButton \"Btn 1\" {\n}\n"), "EComponentError",
                    "''Btn 1'' is not a valid component name", 16},
        FailureCase{"name with a dot", panelText("TButton \"a.b\" {\n}\n"), "EComponentError",
                    "''a.b'' is not a valid component name", 16},
        // A letter beyond ASCII is no letter of a name, whatever the locale
        // says of the byte (0xE9 is a letter in Latin-1).
        FailureCase{"name with a letter beyond ASCII", panelText("TButton \"Lampu\xE9\" {\n}\n"), "EComponentError",
                    "''Lampu\xE9'' is not a valid component name", 16},
        FailureCase{"invalid root name", "TForm1 \"Form-1\" {\n}\n", "EComponentError",
                    "''Form-1'' is not a valid component name", 1},
        FailureCase{"names differing in case", panelText("TButton Button1 {\n}\nTButton button1 {\n}\n"),
                    "EComponentError", "A component named button1 already exists", 18},
        FailureCase{"name of the root", panelText("TLabel FORM1 {\n}\n"), "EComponentError",
                    "A component named FORM1 already exists", 16},
        FailureCase{"name repeated deeper", panelText("TButton Btn {\n}\nTGroupBox G {\n  TButton BTN {\n  }\n}\n"),
                    "EComponentError", "A component named BTN already exists", 19},
        FailureCase{"non-visual repeats a control's name",
                    panelText("TButton Timer1 {\n}\nTTimer timer1 {\n}\n"), "EComponentError",
                    "A component named timer1 already exists", 18},
        FailureCase{"unknown set member", panelText("TLabel Label1 {\n  Font.Style = [fsBold, fsHuge]\n}\n"),
                    "EReadError", "Error reading Label1.Font.Style: Invalid property value", 17},
        FailureCase{"unknown property", panelText("TButton Button1 {\n  Foo = 1\n}\n"), "EReadError",
                    "Error reading Button1.Foo: Property Foo does not exist", 17},
        FailureCase{"unknown property below an object",
                    panelText("TButton Button1 {\n  Font.Foo = 1\n}\n"), "EReadError",
                    "Error reading Button1.Font.Foo: Property Foo does not exist", 17},
        FailureCase{"unknown object", panelText("TButton Button1 {\n  Foo.Bar = 1\n}\n"), "EReadError",
                    "Error reading Button1.Foo.Bar: Property Foo does not exist", 17},
        FailureCase{"path through a plain value", panelText("TButton Button1 {\n  Left.X = 1\n}\n"), "EReadError",
                    "Error reading Button1.Left.X: Invalid property path", 17},
        FailureCase{"path through a font value", panelText("TButton Button1 {\n  Font.Height.X = 1\n}\n"),
                    "EReadError", "Error reading Button1.Font.Height.X: Invalid property path", 17},
        FailureCase{"a value for a whole object", panelText("TButton Button1 {\n  Font = 1\n}\n"), "EReadError",
                    "Error reading Button1.Font: Invalid property value", 17},
        FailureCase{"property of another kind", panelText("TLabel Label1 {\n  TabOrder = 0\n}\n"), "EReadError",
                    "Error reading Label1.TabOrder: Property TabOrder does not exist", 17},
        FailureCase{"unnamed component", panelText("TButton {\n  Foo = 1\n}\n"), "EReadError",
                    "Error reading TButton.Foo: Property Foo does not exist", 17},
        FailureCase{"fault on the root", "TForm1 Form1 {\n  Left = 1\n  Colour = clRed\n}\n", "EReadError",
                    "Error reading Form1.Colour: Property Colour does not exist", 3},
        // What this desktop cannot give the window: a help button in the
        // title bar, a place and size picked by the system.
        FailureCase{"help button", "TForm1 Form1 {\n  Left = 1\n  BorderIcons = [biSystemMenu, biHelp]\n}\n",
                    "EReadError", "Error reading Form1.BorderIcons: Invalid property value", 3},
        FailureCase{"default place and size", "TForm1 Form1 {\n  Position = poDefault\n}\n", "EReadError",
                    "Error reading Form1.Position: Invalid property value", 2},
        FailureCase{"default size", "TForm1 Form1 {\n  Position = poDefaultSizeOnly\n}\n", "EReadError",
                    "Error reading Form1.Position: Invalid property value", 2},
        FailureCase{"stored event binding", panelText("TButton Button1 {\n  OnClick = Button1Click\n}\n"),
                    "EReadError", "Error reading Button1.OnClick: Invalid property value", 17},
        FailureCase{"first fault wins", panelText("TButton B {\n  Left = \"x\"\n  Foo = 1\n}\nTFoo F {\n}\n"),
                    "EReadError", "Error reading B.Left: Invalid property value", 17}));

// Each value type refuses every kind of value it does not take.
struct WrongValueCase {
    // The three parts are pasted into the description as they stand. A value that should be a
    // string therefore carries its own quotes, as in "\"10\"", and one without them is read as a
    // number, a name, a set or a byte block.
    const char* kind;
    const char* path;
    const char* value;
};

class WrongValueTable : public ::testing::TestWithParam<WrongValueCase> {};

TEST_P(WrongValueTable, IsAnInvalidPropertyValue)
{
    const auto& c = GetParam();
    const std::string text =
        panelText(std::string(c.kind) + " C1 {\n  " + c.path + " = " + c.value + "\n}\n");
    const Failure f = buildFailure(text);
    EXPECT_EQ(f.message(), std::string("Error reading C1.") + c.path + ": Invalid property value")
        << c.kind << "." << c.path << " = " << c.value;
    EXPECT_EQ(f.kind(), "EReadError");
    EXPECT_EQ(f.place().line, 17);
}

// The integers stand just outside the 32-bit range, 2147483648 above and -2147483649 below, and
// then at the two ends of the 64-bit range, so a reader that cut a wide number down to 32 bits
// would let them through. Names that are valid for one type are offered to another, such as clRed
// for a character set and fsBold for a colour, to show that each type looks only among its own
// names.
INSTANTIATE_TEST_SUITE_P(
    ValueTypes, WrongValueTable,
    ::testing::Values(
        // Integer
        WrongValueCase{"TButton", "Left", "\"10\""}, WrongValueCase{"TButton", "Left", "ten"},
        WrongValueCase{"TButton", "Left", "[]"}, WrongValueCase{"TButton", "Left", "bytes { 0A }"},
        WrongValueCase{"TButton", "Left", "2147483648"}, WrongValueCase{"TButton", "Left", "-2147483649"},
        WrongValueCase{"TButton", "Left", "9223372036854775807"},
        WrongValueCase{"TButton", "Left", "-9223372036854775808"},
        // Boolean
        WrongValueCase{"TButton", "Visible", "1"}, WrongValueCase{"TButton", "Visible", "\"True\""},
        WrongValueCase{"TButton", "Visible", "Maybe"}, WrongValueCase{"TButton", "Visible", "[True]"},
        WrongValueCase{"TButton", "Visible", "true_"},
        // String
        WrongValueCase{"TButton", "Caption", "1"}, WrongValueCase{"TButton", "Caption", "Caption"},
        WrongValueCase{"TButton", "Caption", "[]"}, WrongValueCase{"TButton", "Caption", "bytes { }"},
        // Set
        WrongValueCase{"TLabel", "Font.Style", "fsBold"}, WrongValueCase{"TLabel", "Font.Style", "\"fsBold\""},
        WrongValueCase{"TLabel", "Font.Style", "1"}, WrongValueCase{"TLabel", "Font.Style", "[fsBold, clRed]"},
        WrongValueCase{"TLabel", "Font.Style", "[FSBOLD_]"},
        // Colour: an integer with its named constants
        WrongValueCase{"TLabel", "Color", "clNoSuchColour"}, WrongValueCase{"TLabel", "Color", "\"clRed\""},
        WrongValueCase{"TLabel", "Color", "[clRed]"}, WrongValueCase{"TLabel", "Font.Color", "fsBold"},
        WrongValueCase{"TLabel", "Color", "4278190095"},
        // Character set
        WrongValueCase{"TLabel", "Font.Charset", "256"}, WrongValueCase{"TLabel", "Font.Charset", "-1"},
        WrongValueCase{"TLabel", "Font.Charset", "NO_CHARSET"}, WrongValueCase{"TLabel", "Font.Charset", "clRed"},
        // Enumeration
        WrongValueCase{"TShape", "Shape", "stHexagon"}, WrongValueCase{"TShape", "Shape", "5"},
        WrongValueCase{"TShape", "Shape", "\"stCircle\""}, WrongValueCase{"TShape", "Shape", "[stCircle]"},
        WrongValueCase{"TLabel", "Alignment", "tlTop"},
        // Byte block
        WrongValueCase{"TImage", "Picture.Data", "\"abc\""}, WrongValueCase{"TImage", "Picture.Data", "1"},
        WrongValueCase{"TImage", "Picture.Data", "[]"}, WrongValueCase{"TImage", "Picture.Data", "nil"},
        // Character
        WrongValueCase{"TEdit", "PasswordChar", "\"ab\""}, WrongValueCase{"TEdit", "PasswordChar", "\"\""},
        WrongValueCase{"TEdit", "PasswordChar", "256"}, WrongValueCase{"TEdit", "PasswordChar", "-1"},
        WrongValueCase{"TEdit", "PasswordChar", "star"},
        // A character that cannot be drawn for each one typed: a control
        // character, or a byte that is no character by itself in UTF-8
        WrongValueCase{"TEdit", "PasswordChar", "1"}, WrongValueCase{"TEdit", "PasswordChar", "31"},
        WrongValueCase{"TEdit", "PasswordChar", "127"}, WrongValueCase{"TEdit", "PasswordChar", "128"},
        WrongValueCase{"TEdit", "PasswordChar", "255"}, WrongValueCase{"TEdit", "PasswordChar", "\"\\t\""},
        WrongValueCase{"TEdit", "PasswordChar", "\"\\xA4\""}));

// The counterpart of the refusals above: 32 and 126 are the two ends of printable ASCII, so
// together with 31 and 127 in the table they pin both edges of the range. Zero lies outside it and
// is still accepted, as the value for no password character. A character may be given as a number
// or as a string of length one.
TEST(EditPasswordChar, EveryPrintableAsciiCharacterAndNoneLoad)
{
    for (const char* value : {"0", "32", "\"*\"", "\"#\"", "126", "\"~\""}) {
        FakeMetrics metrics;
        EXPECT_NO_THROW(build(panelText(std::string("TEdit E {\n  PasswordChar = ") + value + "\n}\n"), metrics))
            << value;
    }
}

TEST(LoadFailure, RootReferenceAndScrollBarValuesAreTyped)
{
    const struct {
        const char* assignment;
        const char* message;
    } cases[] = {
        {"ActiveControl = \"Button1\"", "Error reading Form1.ActiveControl: Invalid property value"},
        {"ActiveControl = 3", "Error reading Form1.ActiveControl: Invalid property value"},
        {"HorzScrollBar.Increment = True", "Error reading Form1.HorzScrollBar.Increment: Invalid property value"},
        {"VertScrollBar.Visible = 0", "Error reading Form1.VertScrollBar.Visible: Invalid property value"},
        {"HorzScrollBar.Foo = 0", "Error reading Form1.HorzScrollBar.Foo: Property Foo does not exist"},
        {"HorzScrollBar = 0", "Error reading Form1.HorzScrollBar: Invalid property value"},
        {"BorderIcons = [biSystemMenu, biClose]", "Error reading Form1.BorderIcons: Invalid property value"},
        {"PixelsPerInch = \"96\"", "Error reading Form1.PixelsPerInch: Invalid property value"},
    };
    for (const auto& c : cases) {
        const Failure f = buildFailure(panelText("", std::string("  ") + c.assignment + "\n"));
        EXPECT_EQ(f.message(), c.message) << c.assignment;
        EXPECT_EQ(f.place().line, 16) << c.assignment;
    }
}

// Walks the registered kinds until the first property that cannot be set, tries it and stops
// there. One example is enough for the rule, and when no kind has such a property the test is
// reported as skipped rather than passed.
TEST(LoadFailure, ReadOnlyPropertyIsRefused)
{
    // Find a property that cannot be set in any kind; the kinds may have none.
    for (const KindInfo* kind : allKinds()) {
        // Forms are left out because a window inside the panel is already refused as an invalid
        // stream, before any of its properties would be looked at.
        if (kind->family == Family::Form || kind->family == Family::NonVisual)
            continue;
        for (const auto& p : kind->properties) {
            if (!p.readOnly())
                continue;
            // Zero need not suit the type of the property. The message expected is the one about
            // being read-only, so that check has to come before the value is examined.
            const Failure f = buildFailure(panelText(kind->name + " C1 {\n  " + p.path + " = 0\n}\n"));
            EXPECT_EQ(f.message(), "Error reading C1." + p.path + ": Property is read-only");
            return;
        }
    }
    GTEST_SKIP() << "no kind has a read-only property";
}

TEST(LoadFailure, PropertyPathsIgnoreLetterCaseButMessagesKeepTheStoredPath)
{
    FakeMetrics metrics;
    auto form = build(panelText("TButton B {\n  left = 7\n  FONT.height = -20\n}\n"), metrics);
    EXPECT_EQ(get(*form, "B").left(), 7);
    EXPECT_EQ(get(*form, "B").fontHeight(), -20);
    // The path comes back as "font.FOO" and the missing property as "FOO", both in the letters of
    // the description and not in those of the property table.
    EXPECT_EQ(buildFailure(panelText("TButton B {\n  font.FOO = 1\n}\n")).message(),
              "Error reading B.font.FOO: Property FOO does not exist");
}

TEST(LoadFailure, AFaultInTheDeepestOfManyNestedGroupBoxesIsReported)
{
    std::string text = panelText("");
    // Drops the final brace and newline, so that the group boxes appended below fall inside the
    // root.
    text.erase(text.size() - 2);  // the root's closing brace
    const int depth = 10000;
    for (int i = 0; i < depth; ++i)
        text += "TGroupBox G" + std::to_string(i) + " {\n";
    // Stands directly in the innermost box, G9999, before any brace closes. The loop after it
    // writes one brace more than there are boxes, the extra one closing the root. Parsing, loading
    // and the reporting of the failure all have to cope with ten thousand levels, where one nested
    // call per level could use up the stack.
    text += "Foo = 1\n";
    for (int i = 0; i <= depth; ++i)
        text += "}\n";
    EXPECT_EQ(buildFailure(text).message(), "Error reading G9999.Foo: Property Foo does not exist");
}

// --- Order of creation and effects of assignments ---------------------------------

TEST(Loading, ComponentsAreCreatedInDescriptionOrderAndOwnedByTheWindow)
{
    FakeMetrics metrics;
    auto form = build(panelText("TGroupBox G {\n  TButton A {\n  }\n  TLabel L {\n  }\n}\n"
                                "TTimer T {\n}\nTButton B {\n}\nTComPort P {\n}\n"),
                      metrics);
    std::vector<std::string> names;
    for (const auto& c : form->components())
        names.push_back(c->name());
    // A parent comes before its children and a child before its parent's next sibling: G, then A
    // and L inside it, then T. The flat list mixes controls and non-visual components.
    EXPECT_EQ(names, (std::vector<std::string>{"G", "A", "L", "T", "B", "P"}));
    // Ownership is flat: A and L sit inside G, yet the form owns them. Parent and owner are
    // separate relations, and the checks below look at the parent's side.
    for (const auto& c : form->components())
        EXPECT_EQ(c->owner(), form.get());

    // Controls stand in their parent's list; non-visual components nowhere.
    const auto& top = form->controls();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->name(), "G");
    EXPECT_EQ(top[1]->name(), "B");
    auto& g = get<WinControl>(*form, "G");
    ASSERT_EQ(g.controls().size(), 2u);
    EXPECT_EQ(g.controls()[0]->name(), "A");
    EXPECT_EQ(g.controls()[1]->name(), "L");
    // A label cannot take the focus, so L is among the controls of G but not in its tab list.
    EXPECT_EQ(g.tabList(), (std::vector<WinControl*>{&get<WinControl>(*form, "A")}));
    EXPECT_EQ(get(*form, "L").parent(), &g);
    EXPECT_EQ(form->findComponent("t")->name(), "T");
    // The form answers to its own name too, which is why a component named like the root counts as
    // a duplicate in the failure table.
    EXPECT_EQ(form->findComponent("Form1"), form.get());
    EXPECT_EQ(form->name(), "Form1");
}

TEST(Loading, AComponentIsReachedAsItsKindsClassOnly)
{
    FakeMetrics metrics;
    auto form = build(panelText("TLabel L {\n}\nTGroupBox G {\n}\n"), metrics);
    Component& label = get(*form, "L");
    // Comparing addresses shows that the cast gives back the very same object, once as its exact
    // class and once as a base class.
    EXPECT_EQ(&asKind<Label>(label), &label);
    EXPECT_EQ(&asKind<Control>(label), &label);
    EXPECT_NO_THROW(asKind<WinControl>(get(*form, "G")));
    // Another kind's class is refused, not read as a wrong object.
    for (auto cast : {+[](const Component& c) { asKind<Button>(c); }, +[](const Component& c) { asKind<WinControl>(c); },
                      +[](const Component& c) { asKind<Form>(c); }}) {
        try {
            cast(label);
            // Reached only if the cast returned. The lambdas drop the result of the cast, so the
            // thrown failure is the one sign that a wrong class was noticed.
            ADD_FAILURE() << "a label taken for another kind's class";
        } catch (const Failure& f) {
            EXPECT_EQ(f.kind(), "EInvalidCast");
            EXPECT_EQ(f.message(), "Invalid class typecast");
        }
    }
}

// The window's names against a plain map of folded names, through many
// namings, renamings, clearings and ends of components: names that differ
// only in letter case, runs of neighbours in the table that wrap around its
// end, and gaps closed behind a name taken out.
TEST(Names, AgreeWithAPlainMapThroughRenamingAndEnding)
{
    FakeMetrics metrics;
    Form form(screenOf(metrics));
    // Builds the owner by hand instead of from a description. The test needs nothing of it but its
    // table of names, and components made below get it as their owner.
    form.initialize(*findKind("TForm1"));
    std::mt19937 rng(1712);
    std::vector<std::string> pool;
    // Halving the index gives two entries for each number, 60 entries for 30 names. Entries 0 and
    // 1 become bTN0 and Btn0, entries 2 and 3 become Btn1 and bTN1, and entries 4 and 5 are both
    // Btn2, so the pool holds spellings that differ in case as well as exact repeats.
    for (int i = 0; i < 60; ++i)
        pool.push_back((i % 3 ? "Btn" : "bTN") + std::to_string(i / 2));  // Btn0 and bTN0 are one name
    // Names whose hash falls in the last three slots or the first of the
    // table, whatever its size up to 64 slots: their runs wrap around.
    int wrapping[4] = {};  // names taken for slots 61, 62, 63 and 0
    for (int i = 0; wrapping[0] + wrapping[1] + wrapping[2] + wrapping[3] < 12; ++i) {
        const std::string name = "Wrap" + std::to_string(i);
        // Adding 3 before taking the remainder turns the slots 61, 62, 63 and 0 into 0, 1, 2 and
        // 3, so one comparison with 4 selects them and the result can index the counters. A hash
        // of 62 modulo 64 gives (62 + 3) % 64 = 1. The search goes on until each of the four slots
        // has three names.
        const auto slot = (NameTable::hash(name) + 3) % 64;
        if (slot < 4 && wrapping[slot] < 3) {
            ++wrapping[slot];
            pool.push_back(name);
        }
    }
    // The plain map needs its own folding, since it knows nothing of letter case. The detour
    // through unsigned char matters because tolower is undefined for negative values, which a
    // plain char may hold.
    auto fold = [](std::string s) {
        for (auto& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    // The reference to compare with: folded name to the component that holds it. Unnamed
    // components are not in it, so an entry must be taken out before its component is renamed,
    // cleared or destroyed.
    std::map<std::string, Component*> plain;
    // Declared after the form, so the components are destroyed first. Each one gives its name back
    // to its owner when it ends, and the form must still be there for that.
    std::vector<std::unique_ptr<Component>> owned;
    for (int step = 0; step < 20000; ++step) {
        // Of the ten values, 0 and 1 end a component, 2 and 3 clear a name, 4 to 6 create a
        // component and name it, and 7 to 9 rename an existing one. While there are no components,
        // each value leads to creating one. The fixed seed makes a failing step repeatable.
        const unsigned what = rng() % 10;
        if (what < 2 && !owned.empty()) {
            // A component ends and gives its name back.
            const auto i = rng() % owned.size();
            // The name must be read before the component is erased two lines below, as it is gone
            // with it.
            if (!owned[i]->name().empty())
                plain.erase(fold(owned[i]->name()));
            owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (what < 4 && !owned.empty()) {
            // A component loses its name.
            auto& c = *owned[rng() % owned.size()];
            if (!c.name().empty())
                plain.erase(fold(c.name()));
            form.nameComponent(c, "");
        } else {
            // A new component, or one renamed, perhaps to a name taken.
            if (what < 7 || owned.empty())
                owned.push_back(findKind("TButton")->make(&form));
            // For values below 7 this is the component just made. With 7 or more it is a random
            // one, and if the list was empty a moment ago that can only be the new one.
            auto& c = what < 7 ? *owned.back() : *owned[rng() % owned.size()];
            const std::string& name = pool[rng() % pool.size()];
            const auto holder = plain.find(fold(name));
            // A name held by the component itself is no conflict, so renaming Btn0 to bTN0 is
            // allowed. A name held by another must be refused, and the plain map is then left
            // alone, which makes the check below demand that the failed attempt changed neither
            // holder nor table. A new component that is refused stays in the list without a name.
            if (holder != plain.end() && holder->second != &c) {
                EXPECT_THROW(form.nameComponent(c, name), Failure) << name;
            } else {
                if (!c.name().empty())
                    plain.erase(fold(c.name()));
                form.nameComponent(c, name);
                plain[fold(name)] = &c;
            }
        }
        // After each step the whole pool is looked up, not just the name that was touched. Taking
        // out one name can break the search for a neighbour that hashed to the same or a nearby
        // slot, and only asking for the others brings that to light.
        for (const auto& name : pool) {
            const auto it = plain.find(fold(name));
            ASSERT_EQ(form.findComponent(name), it == plain.end() ? nullptr : it->second)
                << "step " << step << ", " << name;
        }
    }
}

TEST(Loading, RootValuesAfterBuilding)
{
    FakeMetrics metrics;
    auto form = build(panelText(""), metrics);
    EXPECT_EQ(boundsOf(*form), (Bounds{192, 107, 480, 320}));
    EXPECT_EQ(form->caption(), "Panel");
    EXPECT_EQ(form->color(), colors::clBtnFace);
    // The fonts match because the panel stores exactly what a default Font holds. This equality is
    // used again further down to show that a control outside a group box kept the root's font.
    EXPECT_EQ(form->font(), Font{});
    EXPECT_FALSE(form->oldCreateOrder());
    EXPECT_EQ(form->pixelsPerInch(), 96);
    EXPECT_EQ(form->textHeight(), 13);
    EXPECT_FALSE(form->parentFont());
    EXPECT_FALSE(form->parentColor());
    EXPECT_TRUE(form->ctl3D());
    EXPECT_TRUE(form->scaled());
    EXPECT_FALSE(form->visible());
    // The panel stores Width and Height, not ClientWidth and ClientHeight. This flag tells the two
    // apart, and the scaling tests check that a stored client size is what gets rescaled.
    EXPECT_FALSE(form->clientSizeStored());
    EXPECT_TRUE(form->autoScroll());
    EXPECT_EQ(form->horzScrollBar().increment, 8);
    EXPECT_EQ(form->vertScrollBar().margin, 0);
}

// The window read alone, before it is built: what the platform needs of it
// early (its frame) comes from its own lines, its components are not read
// (a fault among them is not met yet), and no text is measured, as no font
// need be ready by then.
TEST(WindowAlone, HoldsItsOwnStoredValuesWithoutComponentsScalingOrMeasuring)
{
    FakeMetrics metrics;
    // The button carries a property that does not exist, so the test would fail if reading the
    // window alone went into its children. The two extra root lines are values of the frame.
    const Node root = parseDescription(panelText("  TButton Button1 {\n    Wobble = 1\n  }\n",
                                                 "  BorderStyle = bsSingle\n  BorderIcons = [biSystemMenu]\n"),
                                       "test.form");
    const auto window = readWindow(root, screenOf(metrics, 120));
    EXPECT_EQ(boundsOf(*window), (Bounds{192, 107, 480, 320}));
    EXPECT_EQ(window->caption(), "Panel");
    EXPECT_EQ(window->borderStyle(), bsSingle);
    EXPECT_EQ(window->borderIcons(), biSystemMenu);
    // Still the stored 96 although the screen has 120: the conversion to the screen's density
    // belongs to the later step, and the next test sees 120 after it.
    EXPECT_EQ(window->pixelsPerInch(), 96);
    EXPECT_TRUE(window->components().empty());
    EXPECT_EQ(metrics.lineHeightCalls, 0);
}

TEST(WindowAlone, ItsComponentsLoadedAfterwardsMakeTheWindowBuildFormMakes)
{
    const std::string text = panelText("  TButton Button1 {\n    Left = 8\n    Top = 16\n    Width = 75\n"
                                       "    Height = 25\n  }\n");
    FakeMetrics metrics;
    const Node root = parseDescription(text, "test.form");
    const auto whole = buildForm(root, screenOf(metrics, 120));
    // Both routes read the same parsed tree. Reading the window and then loading its components
    // must be given the same root in that order, since the second step continues from the values
    // the first one took.
    const auto window = readWindow(root, screenOf(metrics, 120));
    loadComponents(*window, root);
    EXPECT_EQ(boundsOf(*window), boundsOf(*whole));
    ASSERT_EQ(window->components().size(), whole->components().size());
    EXPECT_EQ(boundsOf(get(*window, "Button1")), boundsOf(get(*whole, "Button1")));
    // Guards the comparison above it: two results that had both gone unscaled would be equal as
    // well. Left 8 times 16/13 is about 9.8, so the scaled button cannot stand at 8.
    EXPECT_NE(boundsOf(get(*window, "Button1")), (Bounds{8, 16, 75, 25}));  // scaled at 120 dpi
    EXPECT_EQ(window->pixelsPerInch(), 120);
}

TEST(WindowAlone, AFaultInItsOwnLinesIsTheOneBuildingMeets)
{
    const std::string text = panelText("", "  BorderStyle = bsWobbly\n");
    // The full build runs first to supply the expected message and line, so the two routes are
    // compared with each other. The fixed 16 below then ties both to the extra root line.
    const Failure whole = buildFailure(text);
    FakeMetrics metrics;
    try {
        readWindow(parseDescription(text, "test.form"), screenOf(metrics));
        ADD_FAILURE() << "read without a failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), whole.message());
        EXPECT_EQ(f.place().line, whole.place().line);
        EXPECT_EQ(f.place().line, 16);
    }
}

TEST(Loading, ARootThatDoesNotStoreOldCreateOrderCountsItTrueAndTextHeightStartsAtZero)
{
    FakeMetrics metrics;
    auto form = build("TForm1 Form1 {\n}\n", metrics);
    // An empty root shows the values that hold before anything is assigned. The standard panel
    // stores False here, so it could not reveal this default.
    EXPECT_TRUE(form->oldCreateOrder());
    EXPECT_EQ(form->textHeight(), 0);
    EXPECT_EQ(form->clientWidth(), 0);
    EXPECT_EQ(form->clientHeight(), 0);
}

TEST(Loading, AssignmentsTakeEffectInStoredOrder)
{
    FakeMetrics metrics;
    auto form = build(panelText("TButton A {\n  Font.Height = -20\n  ParentFont = True\n}\n"
                                "TButton B {\n  ParentFont = True\n  Font.Height = -20\n}\n"
                                "TButton C {\n  Left = 5\n  Left = 9\n}\n"),
                      metrics);
    // In A the height of -20 first clears ParentFont, then setting the flag again brings back the
    // root's -11. B stores the same two lines the other way round: the flag is already set when
    // the height arrives, so -20 stays and the flag falls. C shows that the last of two
    // assignments wins.
    EXPECT_TRUE(get(*form, "A").parentFont());
    EXPECT_EQ(get(*form, "A").fontHeight(), -11);
    EXPECT_FALSE(get(*form, "B").parentFont());
    EXPECT_EQ(get(*form, "B").fontHeight(), -20);
    EXPECT_EQ(get(*form, "C").left(), 9);
}

TEST(Loading, AChangingFontAssignmentClearsParentFontAndRestatingLeavesIt)
{
    FakeMetrics metrics;
    auto form = build(panelText("TButton Same {\n  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n"
                                "  Font.Height = -11\n  Font.Name = \"MS Sans Serif\"\n  Font.Style = []\n}\n"
                                "TButton Name {\n  Font.Name = \"Arial\"\n}\n"
                                "TButton Height {\n  Font.Height = -12\n}\n"
                                "TButton Colour {\n  Font.Color = clRed\n}\n"
                                "TButton Charset {\n  Font.Charset = ANSI_CHARSET\n}\n"
                                "TButton Style {\n  Font.Style = [fsBold]\n}\n"),
                      metrics);
    // All five values equal those inherited from the root, so no assignment changes anything and
    // the flag survives. A setter that cleared the flag without comparing first would cut this
    // button off from its parent's later changes.
    EXPECT_TRUE(get(*form, "Same").parentFont());
    for (const char* name : {"Name", "Height", "Colour", "Charset", "Style"})
        EXPECT_FALSE(get(*form, name).parentFont()) << name;
    EXPECT_EQ(get(*form, "Style").fontStyle(), fsBold);
    // ANSI_CHARSET is 0 and DEFAULT_CHARSET is 1 in the Windows character set numbers, so this
    // value differs from the inherited one and counts as a change.
    EXPECT_EQ(get(*form, "Charset").fontCharset(), 0);
}

TEST(Loading, ChildrenOfAGroupBoxWithItsOwnFontTakeIt)
{
    FakeMetrics metrics;
    auto form = build(panelText("TGroupBox G {\n  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n"
                                "  Font.Height = -16\n  Font.Name = \"Arial\"\n  Font.Style = [fsBold]\n"
                                "  ParentFont = False\n"
                                "  TButton B {\n  }\n"
                                "  TLabel L {\n    Caption = \"x\"\n  }\n"
                                "  TLabel Own {\n    Font.Height = -11\n  }\n"
                                "}\n"
                                "TButton Outside {\n}\n"),
                      metrics);
    // The group box stores its font before its children appear, so each child already finds this
    // font when it is placed inside. The 1 is the number of DEFAULT_CHARSET.
    const Font groupFont{"Arial", -16, colors::clWindowText, 1, fsBold};
    EXPECT_EQ(get(*form, "G").font(), groupFont);
    EXPECT_EQ(get(*form, "B").font(), groupFont);
    EXPECT_TRUE(get(*form, "B").parentFont());
    EXPECT_EQ(get(*form, "L").font(), groupFont);
    // Changing one attribute is enough to leave the parent's font as a whole: the flag covers the
    // font, not its separate parts.
    EXPECT_EQ(get(*form, "Own").fontHeight(), -11);
    EXPECT_FALSE(get(*form, "Own").parentFont());
    EXPECT_EQ(get(*form, "Outside").font(), Font{});
}

TEST(Loading, ParentColorFollowsTheParentUntilAChangingAssignment)
{
    FakeMetrics metrics;
    auto form = build(panelText("TLabel Plain {\n}\n"
                                "TLabel Restated {\n  Color = clBtnFace\n}\n"
                                "TLabel Red {\n  Color = clRed\n}\n"
                                "TGroupBox G {\n  Color = clYellow\n  TLabel Inner {\n  }\n"
                                "  TGroupBox H {\n    TLabel Deeper {\n    }\n  }\n}\n"
                                "TEdit E {\n}\n"),
                      metrics);
    const Color red = rgb(255, 0, 0), yellow = rgb(255, 255, 0);
    EXPECT_EQ(get(*form, "Plain").color(), colors::clBtnFace);
    EXPECT_TRUE(get(*form, "Plain").parentColor());
    EXPECT_EQ(get(*form, "Restated").color(), colors::clBtnFace);
    EXPECT_TRUE(get(*form, "Restated").parentColor());
    EXPECT_EQ(get(*form, "Red").color(), red);
    EXPECT_FALSE(get(*form, "Red").parentColor());
    EXPECT_EQ(get(*form, "G").color(), yellow);
    EXPECT_FALSE(get(*form, "G").parentColor());
    EXPECT_EQ(get(*form, "Inner").color(), yellow);
    // Yellow passes through two levels. H stores no colour, takes its parent's and hands it on to
    // the label inside it.
    EXPECT_EQ(get(*form, "Deeper").color(), yellow);
    // An edit box keeps its own window colour.
    EXPECT_EQ(get(*form, "E").color(), colors::clWindow);
    EXPECT_FALSE(get(*form, "E").parentColor());
}

TEST(Loading, ParentCtl3DFollowsTheParentUntilAChangingAssignment)
{
    FakeMetrics metrics;
    auto form = build(panelText("TEdit Plain {\n}\n"
                                "TEdit Restated {\n  Ctl3D = True\n}\n"
                                "TEdit Flat {\n  Ctl3D = False\n}\n"
                                "TEdit Stored {\n  Ctl3D = False\n  ParentCtl3D = False\n}\n"
                                "TGroupBox G {\n  Ctl3D = False\n  TEdit Inner {\n  }\n"
                                "  TEdit Back {\n    ParentCtl3D = False\n    Ctl3D = True\n  }\n}\n"),
                      metrics);
    // Mirrors the rule for fonts and colours. Plain and Restated keep following the form, Flat
    // leaves it because False differs from the inherited True, and Inner follows the False of its
    // group box.
    EXPECT_TRUE(get<WinControl>(*form, "Plain").ctl3D());
    EXPECT_TRUE(get<WinControl>(*form, "Plain").parentCtl3D());
    EXPECT_TRUE(get<WinControl>(*form, "Restated").parentCtl3D());
    EXPECT_FALSE(get<WinControl>(*form, "Flat").ctl3D());
    EXPECT_FALSE(get<WinControl>(*form, "Flat").parentCtl3D());
    EXPECT_FALSE(get<WinControl>(*form, "Stored").ctl3D());
    EXPECT_FALSE(get<WinControl>(*form, "G").ctl3D());
    EXPECT_FALSE(get<WinControl>(*form, "Inner").ctl3D());
    EXPECT_TRUE(get<WinControl>(*form, "Inner").parentCtl3D());
    // Here the flag is cleared first and the value changed afterwards, the reverse of Stored, and
    // the control's own True holds inside a flat group box.
    EXPECT_TRUE(get<WinControl>(*form, "Back").ctl3D());
}

TEST(Loading, AParentsLaterChangeReachesOnlyChildrenWhoseFlagIsSet)
{
    FakeMetrics metrics;
    auto form = build(panelText("TGroupBox G {\n  TLabel Follows {\n  }\n  TLabel Own {\n    Font.Height = -20\n"
                                "    Color = clRed\n  }\n}\n"),
                      metrics);
    auto& g = get(*form, "G");
    // Called after loading, so this tests that a change is passed on at once, not the inheriting
    // done while the description is read. Own left its parent's font and colour through its stored
    // values and must not move.
    g.setFontHeight(-30);
    g.setColor(rgb(0, 0, 255));
    EXPECT_EQ(get(*form, "Follows").fontHeight(), -30);
    EXPECT_EQ(get(*form, "Follows").color(), rgb(0, 0, 255));
    EXPECT_EQ(get(*form, "Own").fontHeight(), -20);
    EXPECT_EQ(get(*form, "Own").color(), rgb(255, 0, 0));
    // Setting the flag again takes the parent's values at once.
    get(*form, "Own").setParentFont(true);
    EXPECT_EQ(get(*form, "Own").fontHeight(), -30);
}

// The names of values (members, constants, sets' members) are matched
// without regard to letter case, as property paths are.
TEST(Loading, ValueNamesAreMatchedWhateverTheirCase)
{
    FakeMetrics metrics;
    auto form = build(panelText("TButton B {\n  Visible = false\n  Font.Style = [FSBOLD, fsitalic]\n}\n",
                                "  AutoScroll = FALSE\n  BorderStyle = BSDIALOG\n  BorderIcons = [bisystemmenu]\n"
                                "  Font.Color = CLWINDOW\n  Font.Charset = default_charset\n"),
                      metrics);
    EXPECT_FALSE(form->autoScroll());
    EXPECT_EQ(form->borderStyle(), bsDialog);
    EXPECT_EQ(form->borderIcons(), biSystemMenu);
    EXPECT_EQ(form->font().color, colors::clWindow);
    EXPECT_EQ(form->font().charset, 1);
    EXPECT_FALSE(get(*form, "B").visible());
    // A set is the union of its members' bits, so two names in odd spellings must give exactly
    // these two bits and no others.
    EXPECT_EQ(get(*form, "B").fontStyle(), fsBold | fsItalic);
    // Still nothing but the names there are.
    EXPECT_EQ(buildFailure(panelText("", "  AutoScroll = Yes\n")).message(),
              "Error reading Form1.AutoScroll: Invalid property value");
}

TEST(Loading, ActiveControlNamedInTheDescriptionBecomesActiveWhenItCanTakeTheFocus)
{
    FakeMetrics metrics;
    const std::string children = "TButton Button1 {\n}\nTButton Button2 {\n}\nTButton Off {\n  Enabled = False\n}\n"
                                 "TLabel Label1 {\n}\n";
    auto named = build(panelText(children, "  ActiveControl = button2\n"), metrics);
    EXPECT_EQ(named->activeControl(), &get<WinControl>(*named, "Button2"));
    EXPECT_FALSE(named->visible());  // built hidden all the same

    // A control that exists but cannot take the focus is no failure: the window is built with no
    // active control. That holds for a disabled button, a label, the form itself, nil and no
    // assignment at all. Each form lasts until the end of its own line, so its pointer is compared
    // with null and never followed.
    EXPECT_EQ(build(panelText(children, "  ActiveControl = Off\n"), metrics)->activeControl(), nullptr);
    EXPECT_EQ(build(panelText(children, "  ActiveControl = Label1\n"), metrics)->activeControl(), nullptr);
    EXPECT_EQ(build(panelText(children, "  ActiveControl = Form1\n"), metrics)->activeControl(), nullptr);
    EXPECT_EQ(build(panelText(children, "  ActiveControl = nil\n"), metrics)->activeControl(), nullptr);
    EXPECT_EQ(build(panelText(children), metrics)->activeControl(), nullptr);
}

TEST(LoadFailure, AReferenceToNoComponentIsRefusedAtItsPlace)
{
    // Known only once the whole description is read: a name that comes
    // later is fine, one that never comes is refused where it was written.
    const struct {
        const char* what;
        std::string rootExtra, children;
        const char* message;
        int line;
    } cases[] = {
        {"the window's active control", "  ActiveControl = Nobody\n", "TButton B {\n}\n",
         "Error reading Form1.ActiveControl: Invalid property value", 16},
        {"a label's focus control", "", "TLabel L {\n  Caption = \"&Nama\"\n  FocusControl = Nobody\n}\nTEdit E {\n}\n",
         "Error reading L.FocusControl: Invalid property value", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Failure f = buildFailure(panelText(c.children, c.rootExtra));
        EXPECT_EQ(f.message(), c.message);
        EXPECT_EQ(f.place().line, c.line);
        // The properties are indented by two blanks and columns count from one, so the place is
        // that of the property's first letter and not of the name that could not be found.
        EXPECT_EQ(f.place().column, 3);
    }
    FakeMetrics metrics;
    // Both references come before the edit box they name, which must be accepted. Checking a name
    // at the moment it is read would refuse them.
    EXPECT_NO_THROW(build(panelText("TLabel L {\n  FocusControl = E\n}\nTEdit E {\n}\n", "  ActiveControl = E\n"),
                          metrics));
}

// --- Tab order ---------------------------------------------------------------------

// Stored TabOrder values of the buttons B0, B1, ... in reading order; a
// missing value is stored as nothing.
constexpr long long none = LLONG_MIN;

struct TabOrderCase {
    const char* what;
    // One entry for each button, its position being the number in the button's name. The entries
    // are wider than an int to leave room for the marker of a missing value.
    std::vector<long long> stored;
    std::vector<int> expected;  // button numbers in the resulting tab list
};

class TabOrderTable : public ::testing::TestWithParam<TabOrderCase> {};

// Writes buttons B0, B1 and so on, each with its stored value if it has one. Labels placed between
// them are controls without a place in the tab list, so the result must come out the same with and
// without them.
std::string buttonsWithTabOrders(const std::vector<long long>& stored, bool withLabels)
{
    std::string text;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (withLabels)
            text += "TLabel L" + std::to_string(i) + " {\n}\n";
        text += "TButton B" + std::to_string(i) + " {\n";
        if (stored[i] != none)
            text += "  TabOrder = " + std::to_string(stored[i]) + "\n";
        text += "}\n";
    }
    return text;
}

std::vector<int> buttonNumbers(const std::vector<WinControl*>& list)
{
    std::vector<int> out;
    // Takes the number that follows the B, so B12 becomes 12. It works only for lists holding
    // nothing but such buttons; a name like Before has no number there and would make stoi throw.
    for (auto* w : list)
        out.push_back(std::stoi(w->name().substr(w->name().find('B') + 1)));
    return out;
}

TEST_P(TabOrderTable, MovesEachInRangeValueToItsIndexAscendingLaterWins)
{
    const auto& c = GetParam();
    // Each case runs four times: on the form or in a group box, with and without labels. In the
    // group box run the form also holds a button with TabOrder 0 of its own, which must not
    // disturb the list of the group box, because values are indexes within one parent.
    for (bool inGroup : {false, true}) {
        for (bool withLabels : {false, true}) {
            const std::string buttons = buttonsWithTabOrders(c.stored, withLabels);
            FakeMetrics metrics;
            auto form = build(panelText(inGroup ? "TButton Before {\n  TabOrder = 0\n}\nTGroupBox G {\n" + buttons +
                                                      "}\n"
                                                : buttons),
                              metrics);
            const WinControl& parent = inGroup ? get<WinControl>(*form, "G") : *form;
            EXPECT_EQ(buttonNumbers(parent.tabList()), c.expected)
                << c.what << (inGroup ? " in a group box" : "") << (withLabels ? " between labels" : "");
            // After loading, the property must report the resulting place and not the stored
            // number. With {0, 0} stored, the second button ends up at 0 and the first reports 1.
            for (std::size_t i = 0; i < parent.tabList().size(); ++i)
                EXPECT_EQ(parent.tabList()[i]->tabOrder(), static_cast<int>(i));
        }
    }
}

// For {2, 0, 2, 0} the moves run in ascending order of value: B1 to 0 gives 1 0 2 3, B3 to 0 gives
// 3 1 0 2, B0 to 2 leaves that as it is, and B2 to 2 gives 3 1 2 0. A value below zero or not
// below the number of controls causes no move, yet its control can still be pushed along by the
// others.
INSTANTIATE_TEST_SUITE_P(
    Stored, TabOrderTable,
    ::testing::Values(
        TabOrderCase{"none stored", {none, none, none}, {0, 1, 2}},
        TabOrderCase{"numbered in order", {0, 1, 2}, {0, 1, 2}},
        TabOrderCase{"reversed", {2, 1, 0}, {2, 1, 0}},
        TabOrderCase{"reversed four", {3, 2, 1, 0}, {3, 2, 1, 0}},
        TabOrderCase{"later of two equal values wins", {0, 0}, {1, 0}},
        TabOrderCase{"three equal values", {1, 1, 1}, {0, 2, 1}},
        TabOrderCase{"equal values and a gap", {2, 0, 2, 0}, {3, 1, 2, 0}},
        TabOrderCase{"unstored keeps its place among the others", {none, 0}, {1, 0}},
        TabOrderCase{"one moved back", {1, none, none}, {1, 0, 2}},
        TabOrderCase{"one moved to the end", {2, none, none}, {1, 2, 0}},
        TabOrderCase{"value equal to the count is out of range", {3, none, 0}, {2, 0, 1}},
        TabOrderCase{"far out of range", {5, 0, -1}, {1, 0, 2}},
        TabOrderCase{"negative", {-1, -1, 0}, {2, 0, 1}},
        TabOrderCase{"largest integer", {2147483647, none, 0}, {2, 0, 1}},
        TabOrderCase{"smallest integer", {-2147483648LL, 1}, {0, 1}},
        TabOrderCase{"lone control", {7}, {0}}, TabOrderCase{"lone control at zero", {0}, {0}}));

// The rule done the plain way: take the in-range values in ascending order,
// the later of equal values later, and move each control out and in again.
std::vector<WinControl*> naiveTabOrder(std::vector<WinControl*> list)
{
    const auto n = static_cast<long long>(list.size());
    std::vector<WinControl*> moving;
    for (auto* w : list)
        if (w->hasStoredTabOrder() && w->storedTabOrder() >= 0 && w->storedTabOrder() < n)
            moving.push_back(w);
    // The sort has to be stable: equal values stay in reading order, so the later control is moved
    // last, lands on the index and pushes the earlier one behind it.
    std::stable_sort(moving.begin(), moving.end(),
                     [](WinControl* a, WinControl* b) { return a->storedTabOrder() < b->storedTabOrder(); });
    for (auto* w : moving) {
        list.erase(std::find(list.begin(), list.end(), w));
        // After the erase the list is one shorter, and the value is below the original count, so
        // the position is at most the new end and the insertion is always valid.
        list.insert(list.begin() + w->storedTabOrder(), w);
    }
    return list;
}

TEST(TabOrderRule, AgreesWithThePlainRuleOnRandomLists)
{
    FakeMetrics metrics;
    Form form(screenOf(metrics));
    form.initialize(*findKind("TForm1"));
    std::mt19937 rng(1217);
    // Rounds up to 2899 have 0 to 12 controls, the next 95 have 200 to 499 and the last five have
    // 3000 to 4999. The empty list is among the short ones.
    for (int round = 0; round < 3000; ++round) {
        // Mostly short lists, where every case of the settled front and the
        // rest comes up; then long ones.
        const int n = round < 2900   ? static_cast<int>(rng() % 13)
                      : round < 2995 ? 200 + static_cast<int>(rng() % 300)
                                     : 3000 + static_cast<int>(rng() % 2000);
        std::vector<std::unique_ptr<Component>> owned;
        std::vector<WinControl*> list;
        // Few distinct values, so that equal values are common; some out of range.
        const int spread = 1 + static_cast<int>(rng() % (n + 3));
        for (int i = 0; i < n; ++i) {
            owned.push_back(findKind(rng() % 2 ? "TButton" : "TGroupBox")->make(&form));
            // Both kinds drawn here are windowed controls, so the unchecked cast holds. Adding a
            // label or a non-visual kind to the choice would make it wrong.
            auto* w = static_cast<WinControl*>(owned.back().get());
            // While loading, setTabOrder just records the value for applyTabOrders to use later.
            // Without this it would try to move the control at once, as the next test shows. About
            // one control in five gets no value and so counts as unstored.
            w->setLoading(true);
            if (rng() % 5 != 0)
                w->setTabOrder(static_cast<int>(rng() % (spread + 2)) - 1);
            list.push_back(w);
        }
        // Compared as places in the reading order, which read better than addresses.
        auto places = [&](const std::vector<WinControl*>& l) {
            std::vector<long> out;
            for (auto* w : l)
                out.push_back(std::find_if(owned.begin(), owned.end(), [&](const auto& o) { return o.get() == w; }) -
                              owned.begin());
            return out;
        };
        // Has to be worked out first, because applyTabOrders rearranges the list in place and the
        // reading order would be lost.
        const auto expected = places(naiveTabOrder(list));
        applyTabOrders(list);
        ASSERT_EQ(places(list), expected) << "round " << round << ", " << n << " controls";
    }
}

TEST(TabOrderRule, SettingItAfterLoadingMovesTheControlAtOnce)
{
    FakeMetrics metrics;
    auto form = build(panelText(buttonsWithTabOrders({none, none, none, none}, false)), metrics);
    auto& b0 = get<WinControl>(*form, "B0");
    // Starts from 0 1 2 3. Taking B0 out leaves 1 2 3, and putting it in at index 2 gives 1 2 0 3.
    // Unlike a stored value out of range, which causes no move during loading, one set afterwards
    // sends the control to the end.
    b0.setTabOrder(2);
    EXPECT_EQ(buttonNumbers(form->tabList()), (std::vector<int>{1, 2, 0, 3}));
    b0.setTabOrder(-1);  // out of range: to the end
    EXPECT_EQ(buttonNumbers(form->tabList()), (std::vector<int>{1, 2, 3, 0}));
    b0.setTabOrder(0);
    EXPECT_EQ(buttonNumbers(form->tabList()), (std::vector<int>{0, 1, 2, 3}));
    b0.setTabOrder(99);
    EXPECT_EQ(buttonNumbers(form->tabList()), (std::vector<int>{1, 2, 3, 0}));
}

// --- Scaling -------------------------------------------------------------------------

const char* scalingChildren =
    "TButton Btn {\n  Left = 336\n  Top = 16\n  Width = 75\n  Height = 25\n  TabOrder = 0\n}\n"
    "TButton Big {\n  Left = 8\n  Top = 200\n  Width = 100\n  Height = 40\n"
    "  Font.Height = -24\n  ParentFont = False\n}\n"
    "TGroupBox G {\n  Left = 8\n  Top = 8\n  Width = 185\n  Height = 105\n"
    "  TButton Inner {\n    Left = 16\n    Top = 24\n    Width = 75\n    Height = 25\n  }\n}\n"
    "TButton PlaceOnly {\n  Left = 100\n  Top = 100\n}\n"
    "TButton SizeOnly {\n  Width = 100\n  Height = 40\n}\n";

TEST(ScalingAtLoad, At120PixelsPerInchWithTextHeight16EveryControlGrowsBy16Over13)
{
    FakeMetrics metrics;  // the root font -14 measures 16
    // The root font goes from 96 to 120 pixels per inch, -11 * 120 / 96 = -13.75, which rounds to
    // -14. That font measures 16 against the stored text height of 13, which gives the factor
    // 16/13 for the controls.
    auto form = build(panelText(scalingChildren), metrics, 120);
    EXPECT_EQ(form->fontHeight(), -14);
    EXPECT_EQ(form->pixelsPerInch(), 120);
    EXPECT_EQ(boundsOf(*form), (Bounds{192, 107, 480, 320}));  // the root's own bounds stay
    // Edges are scaled and sizes follow from them. Left 336 gives 413.5, so 414; the right edge
    // 411 gives 505.8, so 506; the width is the difference, 92. In the same way top 16 becomes 20
    // and bottom 41 becomes 50, a height of 30.
    EXPECT_EQ(boundsOf(get(*form, "Btn")), (Bounds{414, 20, 92, 30}));
    EXPECT_EQ(get(*form, "Btn").fontHeight(), -14);  // follows the root
    // A font of its own is scaled in whole points at the screen's density: 24 pixels at 120 are
    // 14.4, so 14 points; times 16/13 that is 17.2, so 17; and 17 points are 28.3 pixels, so 28.
    // Scaling the pixels directly would give 30.
    EXPECT_EQ(get(*form, "Big").fontHeight(), -28);  // 14 points become 17
    EXPECT_EQ(boundsOf(get(*form, "Big")), (Bounds{10, 246, 123, 49}));
    EXPECT_EQ(boundsOf(get(*form, "G")), (Bounds{10, 10, 228, 129}));
    EXPECT_EQ(boundsOf(get(*form, "Inner")), (Bounds{20, 30, 92, 30}));
    // Values that were not stored stay as they were.
    EXPECT_EQ(boundsOf(get(*form, "PlaceOnly")), (Bounds{123, 123, 75, 25}));
    EXPECT_EQ(boundsOf(get(*form, "SizeOnly")), (Bounds{0, 0, 123, 49}));
    // The content no longer fits the unchanged window.
    const ScrollRange range = scrollRange(*form);
    // The range reaches to the farthest edges: 506 is the right edge of Btn, 414 + 92, and 295 the
    // bottom edge of Big, 246 + 49. The 506 exceeds the window's width of 480, which was not
    // scaled.
    EXPECT_EQ(range.horizontal, 506);
    EXPECT_EQ(range.vertical, 295);
}

TEST(ScalingAtLoad, At96PixelsPerInchWithTextHeight13NothingMoves)
{
    FakeMetrics metrics;
    // The root font keeps its -11, which measures 13 against a stored 13, so the factor is one.
    // The odd sizes would betray any rounding done on the way.
    auto form = build(panelText(scalingChildren), metrics, 96);
    EXPECT_EQ(form->fontHeight(), -11);
    EXPECT_EQ(boundsOf(get(*form, "Btn")), (Bounds{336, 16, 75, 25}));
    EXPECT_EQ(boundsOf(get(*form, "Big")), (Bounds{8, 200, 100, 40}));
    EXPECT_EQ(get(*form, "Big").fontHeight(), -24);
    EXPECT_EQ(boundsOf(get(*form, "G")), (Bounds{8, 8, 185, 105}));
    EXPECT_EQ(boundsOf(get(*form, "Inner")), (Bounds{16, 24, 75, 25}));
    EXPECT_EQ(boundsOf(get(*form, "PlaceOnly")), (Bounds{100, 100, 75, 25}));
    EXPECT_EQ(boundsOf(get(*form, "SizeOnly")), (Bounds{0, 0, 100, 40}));
}

TEST(ScalingAtLoad, AnotherFaceAt96PixelsPerInchScalesByItsOwnTextHeight)
{
    FakeMetrics metrics;
    // Makes the same font measure 16 instead of 13, as another typeface would. The factor is again
    // 16/13 but now comes from the measured text alone, without any change of density.
    metrics.lineHeights[-11] = 16;
    auto form = build(panelText(scalingChildren), metrics, 96);
    EXPECT_EQ(form->fontHeight(), -11);  // same density: the root font stays
    EXPECT_EQ(boundsOf(get(*form, "Btn")), (Bounds{414, 20, 92, 30}));
    // 18 points (at 96) times 16/13 is 22 points.
    EXPECT_EQ(get(*form, "Big").fontHeight(), -29);

    FakeMetrics narrow;
    narrow.lineHeights[-11] = 12;
    auto smaller = build(panelText(scalingChildren), narrow, 96);
    // A factor below one shrinks by the same edge rule: 336 * 12 / 13 gives 310 and the right edge
    // 411 gives 379, leaving a width of 69.
    EXPECT_EQ(boundsOf(get(*smaller, "Btn")), (Bounds{310, 15, 69, 23}));
}

TEST(ScalingAtLoad, IsSkippedWhenTurnedOffOrWithoutTextHeight)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"Scaled False", panelText(scalingChildren, "  Scaled = False\n")},
        {"PixelsPerInch 0", panelText(scalingChildren, "  PixelsPerInch = 0\n")},
        {"TextHeight 0", panelText(scalingChildren, "  TextHeight = 0\n")},
        {"TextHeight negative", panelText(scalingChildren, "  TextHeight = -13\n")},
        {"PixelsPerInch after Scaled False", panelText(scalingChildren, "  Scaled = False\n  PixelsPerInch = 96\n")},
    };
    for (const auto& c : cases) {
        FakeMetrics metrics;
        auto form = build(c.text, metrics, 120);
        EXPECT_EQ(boundsOf(get(*form, "Btn")), (Bounds{336, 16, 75, 25})) << c.what;
        // With scaling off even the root font stays at its stored -11 on a screen of 120 pixels
        // per inch, where the conversion would have made it -14.
        EXPECT_EQ(form->fontHeight(), -11) << c.what;
        EXPECT_EQ(get(*form, "Big").fontHeight(), -24) << c.what;
    }
}

TEST(ScalingAtLoad, StoredPixelsPerInchIsTakenOnlyWhenItDiffersAndIsZeroOrAtLeast36)
{
    // At 120: a stored 35 is refused, so P stays 120 and the root font is
    // not converted; -11 then measures 13 and nothing is rescaled.
    FakeMetrics metrics;
    auto withPixelsPerInch = [](const char* value) {
        std::string text = panelText(scalingChildren);
        // The 18 is the length of the text searched for. Replacing the stored line, rather than
        // adding a second one, leaves no valid 96 in the description to take effect first.
        text.replace(text.find("PixelsPerInch = 96"), 18, std::string("PixelsPerInch = ") + value);
        return text;
    };
    auto refused = build(withPixelsPerInch("35"), metrics, 120);
    EXPECT_EQ(refused->fontHeight(), -11);
    EXPECT_EQ(boundsOf(get(*refused, "Btn")), (Bounds{336, 16, 75, 25}));

    auto taken = build(withPixelsPerInch("36"), metrics, 120);
    // The exact value is -36.67, rounded to -37. The form reports the screen's 120 afterwards
    // because the stored density has been used up by the conversion.
    EXPECT_EQ(taken->fontHeight(), -37);  // -11 * 120 / 36
    EXPECT_EQ(taken->pixelsPerInch(), 120);
}

TEST(ScalingAtLoad, TheRootFontIsConvertedOnlyWhenItsDescriptionChangedIt)
{
    // At 120 pixels per inch a new window's font is -13; storing -13 changes
    // nothing, so it is not converted, and -13 measures 15.
    FakeMetrics metrics;
    std::string text = panelText(scalingChildren);
    // The 17 is the length of the text replaced.
    text.replace(text.find("Font.Height = -11"), 17, "Font.Height = -13");
    auto form = build(text, metrics, 120);
    EXPECT_EQ(form->fontHeight(), -13);
    // The factor is 15/13, and this case tells scaled edges from scaled sizes. Left 336 becomes
    // 388 and the right edge 411 becomes 474, so the width is 86, while 75 * 15 / 13 taken alone
    // would round to 87.
    EXPECT_EQ(boundsOf(get(*form, "Btn")), (Bounds{388, 18, 86, 29}));
}

TEST(ScalingAtLoad, AStoredClientSizeIsRescaled)
{
    FakeMetrics metrics;
    auto form = build(panelText("", "  ClientWidth = 400\n  ClientHeight = 300\n"), metrics, 120);
    EXPECT_TRUE(form->clientSizeStored());
    // 400 * 16 / 13 is 492.3 and 300 * 16 / 13 is 369.2. The outer bounds keep their stored
    // numbers; only the client size takes part in the scaling.
    EXPECT_EQ(form->clientWidth(), 492);
    EXPECT_EQ(form->clientHeight(), 369);
    EXPECT_EQ(boundsOf(*form), (Bounds{192, 107, 480, 320}));
}

// --- Edit box height ------------------------------------------------------------------

TEST(EditHeightRule, ANewEditBoxTakesItsHeightFromItsFont)
{
    FakeMetrics metrics;
    metrics.lineHeights[-11] = 16;
    Form form(screenOf(metrics));
    auto edit = findKind("TEdit")->make(&form);
    // The height is 16 for the line plus 8 for the border, set when the box is made and without
    // any description or end of loading. The width is the fixed default.
    EXPECT_EQ(static_cast<Edit&>(*edit).height(), 24);
    EXPECT_EQ(static_cast<Edit&>(*edit).width(), 121);
}

// The line heights behind the expected numbers are 13 for -11, 16 for -14, 23 for -20, 32 for -28
// and 110 for -96. The stored height of 119 is replaced wherever the rule applies. It survives
// when AutoSize is off or the box has no border, and is then scaled as for other controls.
TEST(EditHeightRule, LineHeightPlus8With3DPlus6WithoutStoredHeightReplacedWidthKept)
{
    const struct {
        const char* what;
        const char* props;
        int ppi;
        Bounds expected;
    } cases[] = {
        {"visitor panel's box", "  Ctl3D = True\n  Font.Height = -96\n  Font.Style = [fsBold]\n  ParentFont = False\n",
         96, {16, 24, 300, 118}},
        {"flat", "  Ctl3D = False\n  Font.Height = -96\n  ParentFont = False\n", 96, {16, 24, 300, 116}},
        {"root font", "", 96, {16, 24, 300, 21}},
        {"root font flat", "  Ctl3D = False\n", 96, {16, 24, 300, 19}},
        {"font before size", "  Font.Height = -20\n  Height = 3\n", 96, {16, 24, 300, 31}},
        {"scaled: width rescaled, height by the rule", "", 120, {20, 30, 369, 24}},
        {"scaled own font", "  Font.Height = -24\n  ParentFont = False\n", 120, {20, 30, 369, 40}},
        {"not auto-sized", "  AutoSize = False\n", 96, {16, 24, 300, 119}},
        {"no border", "  BorderStyle = bsNone\n", 96, {16, 24, 300, 119}},
        // Its own height, scaled like any control's: the bottom edge goes
        // where 143 * 16 / 13 falls.
        {"not auto-sized, scaled", "  AutoSize = False\n", 120, {20, 30, 369, 146}},
        {"no border, scaled", "  BorderStyle = bsNone\n", 120, {20, 30, 369, 146}},
    };
    for (const auto& c : cases) {
        FakeMetrics metrics;
        // The case's own lines follow the position and size, so a second Height among them
        // overrides the 119. In "font before size" that later value of 3 must give way to the rule
        // too.
        auto form = build(panelText(std::string("TEdit E {\n  Left = 16\n  Top = 24\n  Width = 300\n  Height = 119\n") +
                                    c.props + "}\n"),
                          metrics, c.ppi);
        makeWindows(*form);
        EXPECT_EQ(boundsOf(get(*form, "E")), c.expected) << c.what;
    }
}

TEST(EditHeightRule, FollowsLaterChangesOfFontAndCtl3D)
{
    FakeMetrics metrics;
    auto form = build(panelText("TEdit E {\n  Width = 50\n}\n"), metrics);
    auto& e = get<Edit>(*form, "E");
    e.setFontHeight(-28);
    // The line of 32 plus 8 gives 40, and without the 3D look plus 6 gives 38. Setting the font
    // height also took the box off its parent's font, so the later change of the form's font does
    // not reach it.
    EXPECT_EQ(e.height(), 40);
    e.setCtl3D(false);
    EXPECT_EQ(e.height(), 38);
    form->setFontHeight(-14);  // E has its own font now
    EXPECT_EQ(e.height(), 38);
    EXPECT_EQ(e.width(), 50);
}

// --- Label size at the end of loading -----------------------------------------------

TEST(LabelMeasuredAtLoad, MeasuresItsCaptionAtTheEndOfLoadingKeepingLeftAndTop)
{
    // Font -11: 6 pixels a character, lines of 13, tab stops every 48.
    const struct {
        const char* what;
        const char* caption;
        int width, height;
    } cases[] = {
        {"plain", "Status", 36, 13},
        {"empty is one space", "", 6, 13},
        {"lone ampersand is one space", "&", 6, 13},
        {"double ampersand shows one", "&&", 6, 13},
        {"accelerator mark not shown", "&Keluar", 36, 13},
        {"trailing ampersand not shown", "ab&", 12, 13},
        {"tab to the first stop", "a\\tb", 54, 13},
        {"lone tab", "\\t", 48, 13},
        {"tab past a stop", "abcdefghi\\tx", 102, 13},
        {"two tabs", "\\t\\t", 96, 13},
        {"two lines", "ab\\r\\ncde", 18, 26},
        {"three lines by each line break", "a\\nbbbb\\rc", 24, 39},
        {"blank", " ", 6, 13},
    };
    for (const auto& c : cases) {
        FakeMetrics metrics;
        auto form = build(panelText(std::string("TLabel L {\n  Left = 40\n  Top = 50\n  Width = 100\n  Height = 70\n"
                                                "  Caption = \"") +
                                    c.caption + "\"\n}\n"),
                          metrics);
        // The stored size of 100 by 70 must be gone in each case. A caption with nothing to show
        // is measured as one space, so such a label does not shrink to nothing.
        EXPECT_EQ(boundsOf(get(*form, "L")), (Bounds{40, 50, c.width, c.height})) << c.what;
    }
}

TEST(LabelMeasuredAtLoad, UsesItsOwnFontOrTheOneItInheritsAndKeepsTheRightEdgeWhenRightJustified)
{
    FakeMetrics metrics;
    auto form = build(panelText("TLabel Own {\n  Left = 1\n  Top = 2\n  Caption = \"abc\"\n  Font.Height = -24\n"
                                "  ParentFont = False\n}\n"
                                "TGroupBox G {\n  Font.Height = -14\n  ParentFont = False\n"
                                "  TLabel Inner {\n    Left = 3\n    Top = 4\n    Caption = \"abc\"\n  }\n}\n"
                                "TLabel Right {\n  Left = 100\n  Top = 5\n  Width = 50\n  Caption = \"abc\"\n"
                                "  Alignment = taRightJustify\n}\n"
                                "TLabel Fixed {\n  Left = 7\n  Top = 8\n  Width = 50\n  Height = 60\n  Caption = \"abc\"\n"
                                "  AutoSize = False\n}\n"),
                      metrics);
    // Three characters at 12 pixels in lines of 27 for -24, and at 7 in lines of 16 for the -14
    // taken from the group box.
    EXPECT_EQ(boundsOf(get(*form, "Own")), (Bounds{1, 2, 36, 27}));
    EXPECT_EQ(boundsOf(get(*form, "Inner")), (Bounds{3, 4, 21, 16}));
    // The right edge stood at 100 + 50 = 150. The text needs 18, so the left edge moves to 132.
    // Alignment is stored after the caption, so measuring as soon as the caption arrived would
    // have kept the wrong edge.
    EXPECT_EQ(boundsOf(get(*form, "Right")), (Bounds{132, 5, 18, 13}));
    EXPECT_EQ(boundsOf(get(*form, "Fixed")), (Bounds{7, 8, 50, 60}));
}

TEST(LabelMeasuredAtLoad, IsMeasuredAfterScalingInTheScaledFontAndAgainWhenItsCaptionChanges)
{
    FakeMetrics metrics;
    auto form = build(panelText("TLabel L {\n  Left = 13\n  Top = 26\n  Width = 1\n  Height = 1\n"
                                "  Caption = \"abcd\"\n}\n"),
                      metrics, 120);
    auto& label = get<Label>(*form, "L");
    // Left and top scale to 16 and 32. The size comes from four characters at 7 pixels in the
    // scaled font of -14, not from the stored 1 by 1, which shows that measuring comes after
    // scaling.
    EXPECT_EQ(boundsOf(label), (Bounds{16, 32, 28, 16}));
    label.setCaption("ab");
    EXPECT_EQ(boundsOf(label), (Bounds{16, 32, 14, 16}));
    // After loading, each change of caption or font measures anew. Two characters at 12 pixels
    // give 24, in a line of 27.
    label.setFontHeight(-24);
    EXPECT_EQ(boundsOf(label), (Bounds{16, 32, 24, 27}));
}

TEST(LabelMeasuredAtLoad, AWrappedCaptionKeepsTheWidthAndTakesTheHeightOfItsLines)
{
    // Font -11: 6 pixels a character, lines of 13.
    const struct {
        const char* caption;
        int width;
        int lines;
    } cases[] = {
        {"satu dua tiga", 100, 1},       // fits whole
        {"satu dua tiga", 48, 2},        // "satu dua" is exactly 48
        {"satu dua tiga", 47, 3},        // one word a line
        {"panjangsekali kata", 30, 2},   // a word wider than the label stands alone
        {"a    b", 6, 2},                // the spaces at a break are dropped
        {"ab\\ncd ef", 30, 2},         // line breaks still break
        {"ab\\n\\ncd", 30, 3},       // an empty line stays
        {"", 40, 1},                     // one space
        {"&satu &dua", 24, 2},           // measured without the accelerator marks
    };
    for (const auto& c : cases) {
        FakeMetrics metrics;
        auto form = build(panelText("TLabel L {\n  Left = 40\n  Top = 50\n  Width = " + std::to_string(c.width) +
                                    "\n  Height = 5\n  WordWrap = True\n  Caption = \"" + c.caption + "\"\n}\n"),
                          metrics);
        // The width stays as stored even if a word is wider: "panjangsekali" needs 78 pixels and
        // the label keeps its 30. The stored height of 5 is replaced by 13 for each line.
        EXPECT_EQ(boundsOf(get(*form, "L")), (Bounds{40, 50, c.width, 13 * c.lines})) << c.caption << " in " << c.width;
    }
}

TEST(LabelMeasuredAtLoad, AWrappedCaptionIsBrokenAtTheScaledWidthIn120Ppi)
{
    // At 96 ppi "satu dua tiga" (78 pixels) fits 78; at 120 ppi the label
    // is 96 wide and the font -14 is 7 pixels a character: it still fits
    // (91), "empat" goes to a second line of 16.
    for (const int ppi : {96, 120}) {
        FakeMetrics metrics;
        auto form = build(panelText("TLabel L {\n  Left = 13\n  Top = 26\n  Width = 78\n  Height = 13\n"
                                    "  WordWrap = True\n  Caption = \"satu dua tiga empat\"\n}\n"),
                          metrics, ppi);
        EXPECT_EQ(boundsOf(get(*form, "L")), ppi == 96 ? (Bounds{13, 26, 78, 26}) : (Bounds{16, 32, 96, 32})) << ppi;
    }
}

TEST(LabelWordWrap, LinesBreakAfterTheLastSpaceThatLetsTheWordsFit)
{
    FakeMetrics metrics;  // 6 pixels a character, tab stops every 48
    const Font font;
    const struct {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"satu dua tiga", 48, {"satu dua", "tiga"}},
        {"satu  dua", 30, {"satu", "dua"}},
        {"satu dua ", 54, {"satu dua "}},  // a line that fits keeps its spaces
        {"satu dua  ", 48, {"satu dua"}},
        {"  satu", 6, {"", "satu"}},
        {"panjang x", 12, {"panjang", "x"}},
        {"a\tb c", 66, {"a\tb c"}},  // the tab reaches 48, "b c" ends at 66
        {"a\tb c", 65, {"a\tb", "c"}},
        {"ab\r\ncd ef\rgh", 12, {"ab", "cd", "ef", "gh"}},
        {"", 10, {""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        // Each piece is turned into a string of its own so that the result can be compared with
        // the expected list.
        for (auto line : wrapLines(metrics, font, c.text, c.width))
            got.emplace_back(line);
        EXPECT_EQ(got, c.lines) << c.text << " in " << c.width;
    }
}

// --- Image: where the picture goes, and AutoSize ---------------------------------------

TEST(ImagePicturePlace, StretchProportionalAndCenterAsTheClassicImage)
{
    const struct {
        const char* what;
        // The size of the picture, then the size of the box it is placed in. The expected
        // rectangle is relative to the box, so negative offsets mean that the picture sticks out
        // at the left or the top.
        int pw, ph, bw, bh;
        bool stretch, proportional, center;
        PictureRect want;
    } cases[] = {
        {"own size from the top left", 20, 10, 40, 40, false, false, false, {0, 0, 20, 10}},
        {"larger: own size, cut", 80, 60, 40, 40, false, false, false, {0, 0, 80, 60}},
        {"centred", 20, 10, 40, 40, false, false, true, {10, 15, 20, 10}},
        {"larger centred: cut on every side", 80, 60, 40, 40, false, false, true, {-20, -10, 80, 60}},
        {"stretched to the box", 20, 10, 40, 40, true, false, false, {0, 0, 40, 40}},
        {"proportional never grows", 20, 10, 40, 40, false, true, false, {0, 0, 20, 10}},
        {"proportional shrinks a wide one", 80, 40, 40, 40, false, true, false, {0, 0, 40, 20}},
        {"proportional shrinks a tall one", 30, 90, 40, 60, false, true, false, {0, 0, 20, 60}},
        {"proportional, one side larger", 50, 10, 40, 40, false, true, false, {0, 0, 40, 8}},
        {"proportional and centred", 80, 40, 40, 40, false, true, true, {0, 10, 40, 20}},
        {"stretched proportionally grows", 20, 10, 40, 40, true, true, false, {0, 0, 40, 20}},
        {"stretched proportionally, centred", 10, 20, 40, 30, true, true, true, {12, 0, 15, 30}},
        {"aspect truncated, not rounded", 3, 2, 10, 10, true, true, false, {0, 0, 10, 6}},
        {"an empty box", 20, 10, 0, 0, true, true, true, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placePicture(c.pw, c.ph, c.bw, c.bh, c.stretch, c.proportional, c.center), c.want) << c.what;
}

// A picture with a size and no content. The image's own sizing can be tested with it without
// decoding any data; its bitmap stays empty and the argument is ignored.
class SizedPicture : public Picture {
public:
    SizedPicture(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    const Bitmap& bitmap(int) override { return bmp_; }

private:
    int w_, h_;
    Bitmap bmp_;
};

TEST(ImageAutoSize, TakesThePicturesSizeKeepingItsPlace)
{
    FakeMetrics metrics;
    auto form = build(panelText("TImage A {\n  Left = 13\n  Top = 26\n  Width = 10\n  Height = 10\n"
                                "  AutoSize = True\n}\n"
                                "TImage Fixed {\n  Left = 13\n  Top = 60\n  Width = 10\n  Height = 10\n}\n"),
                      metrics, 120);
    auto& a = get<Image>(*form, "A");
    auto& fixed = get<Image>(*form, "Fixed");
    // No picture: scaled as any control.
    EXPECT_EQ(boundsOf(a), (Bounds{16, 32, 12, 12}));
    a.setPicture(std::make_unique<SizedPicture>(50, 80));
    fixed.setPicture(std::make_unique<SizedPicture>(50, 80));
    EXPECT_EQ(boundsOf(a), (Bounds{16, 32, 50, 80}));
    EXPECT_EQ(boundsOf(fixed), (Bounds{16, 74, 12, 12}));
    // Scaled again: the picture keeps its pixels, and so does the image.
    a.scale(16, 13, 120);
    EXPECT_EQ(boundsOf(a), (Bounds{20, 39, 50, 80}));
    // With AutoSize off the bounds can be set freely. Switching it on again takes the picture's
    // size at once, without waiting for a new picture.
    a.setAutoSize(false);
    a.setBounds(20, 39, 5, 5);
    EXPECT_EQ(boundsOf(a), (Bounds{20, 39, 5, 5}));
    a.setAutoSize(true);
    EXPECT_EQ(boundsOf(a), (Bounds{20, 39, 50, 80}));
}

// --- End of loading ----------------------------------------------------------------------

TEST(EndOfLoading, RootFirstThenEachComponentAsItsReadingFinished)
{
    FakeMetrics metrics;
    std::vector<std::string> order;
    const Node root = parseDescription(panelText("TGroupBox G1 {\n  TLabel L1 {\n  }\n  TGroupBox G2 {\n"
                                                 "    TButton B2 {\n    }\n  }\n  TLabel L3 {\n  }\n}\n"
                                                 "TTimer T {\n}\nTButton B4 {\n}\n"));
    auto form = buildForm(root, screenOf(metrics), [&](Component& c) {
        // The callback runs once the component's loading flag is down, so code called from it sees
        // a component that behaves as it does after loading.
        EXPECT_FALSE(c.loading()) << c.name();
        order.push_back(c.name());
    });
    // Apart from the root the order is children before their parent: G2 finishes after B2, and G1
    // only after L3, its last child. This differs from the order of creation, where G1 would come
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"Form1", "L1", "B2", "G2", "L3", "G1", "T", "B4"}));
}

TEST(EndOfLoading, NothingIsStillLoadingAfterwards)
{
    FakeMetrics metrics;
    auto form = build(panelText(scalingChildren), metrics);
    EXPECT_FALSE(form->loading());
    for (const auto& c : form->components())
        EXPECT_FALSE(c->loading()) << c->name();
}

// --- Defaults of every kind --------------------------------------------------------------

// Everything a property table can show of a component, plus the flags that
// an assignment may change without showing it.
struct Snapshot {
    std::vector<Typed> values;
    std::vector<bool> flags;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Component& c)
{
    Snapshot s;
    for (const auto& p : c.kind().properties)
        if (p.get)
            s.values.push_back(p.get(c));
    if (const auto* control = dynamic_cast<const Control*>(&c)) {
        const auto& st = control->stored();
        // These flags tell whether something follows its parent or was stored in the description.
        // An assignment can flip them while the visible values stay the same, and comparing values
        // alone would miss that. Components that are not controls have none.
        s.flags = {control->parentFont(), control->parentColor(), st.left, st.top, st.width, st.height, st.fontHeight};
        if (const auto* w = dynamic_cast<const WinControl*>(&c))
            s.flags.push_back(w->parentCtl3D());
    }
    return s;
}

// Makes a component that no description has touched. A form needs a screen and a call to
// initialize with its kind; other kinds are made for the owner given, which must outlive the
// result.
std::unique_ptr<Component> fresh(const KindInfo& kind, Form& owner, Screen screen)
{
    if (kind.family != Family::Form)
        return kind.make(&owner);
    auto form = std::make_unique<Form>(screen);
    form->initialize(kind);
    return form;
}

TEST(Defaults, EveryKindStartsAtItsRegisteredDefaultsAndRestatingChangesNothing)
{
    // Several densities, because a new window's font depends on the screen: -11 at 96 and -13 at
    // 120. A default written down as a fixed number would match at 96 only.
    for (int ppi : {96, 120, 144}) {
        FakeMetrics metrics;
        Form owner(screenOf(metrics, ppi));
        owner.initialize(*findKind("TForm1"));
        for (const KindInfo* kind : allKinds()) {
            auto c = fresh(*kind, owner, screenOf(metrics, ppi));
            for (const auto& p : kind->properties) {
                ASSERT_TRUE(p.get) << kind->name << "." << p.path;
                // Worked out from the component itself, so a default may depend on its state.
                // Properties without a registered default are not compared here but still take
                // part in the restating below.
                if (p.defaultValue) {
                    EXPECT_EQ(p.get(*c), p.defaultValue(*c)) << kind->name << "." << p.path << " at " << ppi;
                }
            }
            // Restating each value, one at a time, outside loading and while
            // loading, changes no value and no flag.
            for (bool loading : {false, true}) {
                for (const auto& p : kind->properties) {
                    // Properties without a setter cannot be restated, and event handlers take no
                    // stored value at all, as the failure table shows.
                    if (!p.set || p.type == &types::handler)
                        continue;
                    if (loading && (p.path == "Left" || p.path == "Top" || p.path == "Width" || p.path == "Height"))
                        continue;  // assigning these records that they were stored
                    c->setLoading(loading);
                    const Snapshot before = snapshot(*c);
                    // Writes back the value just read. The same component is used for all
                    // properties in turn, so an assignment with a lasting side effect would show
                    // in its own comparison. The loading flag is lowered afterwards to give the
                    // next property a clean start.
                    p.set(*c, p.get(*c));
                    EXPECT_EQ(snapshot(*c), before) << kind->name << "." << p.path << " restated at " << ppi
                                                    << (loading ? " while loading" : "");
                    c->setLoading(false);
                }
            }
        }
    }
}

TEST(Defaults, EveryStoredValueReadsBackThroughItsType)
{
    // What a property shows can be written as a description value and read
    // again to the same typed value.
    FakeMetrics metrics;
    Form owner(screenOf(metrics));
    owner.initialize(*findKind("TForm1"));
    for (const KindInfo* kind : allKinds()) {
        auto c = fresh(*kind, owner, screenOf(metrics));
        for (const auto& p : kind->properties) {
            if (p.type == &types::handler)
                continue;
            const Typed t = p.get(*c);
            // The type is tested first because only a component reference is certain to hold a
            // string here; asking another value for one would throw.
            if (p.type == &types::component && std::get<std::string>(t).empty())
                continue;  // no reference: written as nil
            // Reading gives an optional, empty when the type refuses the value. A type whose
            // written form it would not accept itself fails here, before the values are compared.
            const auto back = p.type->read(p.type->write(t));
            ASSERT_TRUE(back.has_value()) << kind->name << "." << p.path;
            EXPECT_EQ(*back, t) << kind->name << "." << p.path;
        }
    }
}

TEST(Defaults, KindsAndTheirFamilies)
{
    const struct {
        const char* name;
        Family family;
        bool tabStop;
        Bounds size;
    } table[] = {
        {"TGroupBox", Family::Windowed, false, {0, 0, 185, 105}}, {"TLabel", Family::Drawn, false, {0, 0, 65, 17}},
        {"TButton", Family::Windowed, true, {0, 0, 75, 25}},      {"TEdit", Family::Windowed, true, {0, 0, 121, 21}},
        {"TImage", Family::Drawn, false, {0, 0, 105, 105}},       {"TShape", Family::Drawn, false, {0, 0, 65, 65}},
    };
    FakeMetrics metrics;
    Form owner(screenOf(metrics));
    owner.initialize(*findKind("TForm1"));
    // These sizes hold before any loading. The label still has its default 65 by 17 here, as it is
    // measured at the end of loading and not when it is made.
    for (const auto& k : table) {
        const KindInfo* kind = findKind(k.name);
        ASSERT_NE(kind, nullptr) << k.name;
        EXPECT_EQ(kind->family, k.family) << k.name;
        auto c = kind->make(&owner);
        auto& control = dynamic_cast<Control&>(*c);
        EXPECT_EQ(boundsOf(control), k.size) << k.name;
        EXPECT_TRUE(control.visible());
        EXPECT_TRUE(control.enabled());
        // Only windowed controls have a tab stop, so for labels, images and shapes the table's
        // False is not checked.
        if (auto* w = dynamic_cast<WinControl*>(&control)) {
            EXPECT_EQ(w->tabStop(), k.tabStop) << k.name;
        }
    }
    EXPECT_NE(findKind("TForm1"), nullptr);
    EXPECT_NE(findKind("TTimer"), nullptr);
    EXPECT_NE(findKind("TComPort"), nullptr);
    // Component names, properties and value names ignore letter case; the names of kinds do not.
    // TForm itself is not registered, only the window's own class TForm1.
    EXPECT_EQ(findKind("tbutton"), nullptr);  // kind names are exact
    EXPECT_EQ(findKind("TForm"), nullptr);
}

// --- Deep input ----------------------------------------------------------------------------

std::string nestedGroupBoxes(int depth)
{
    // Opens the boxes one inside the other, puts the button into the innermost and then closes as
    // many braces as it opened. Lines are not indented, which keeps the text from growing with the
    // square of the depth.
    std::string children;
    for (int i = 0; i < depth; ++i)
        children += "TGroupBox G" + std::to_string(i) + " {\nLeft = 1\nTop = 2\nWidth = 30\nHeight = 20\n";
    children += "TButton Deepest {\nLeft = 3\nTop = 4\n}\n";
    for (int i = 0; i < depth; ++i)
        children += "}\n";
    return panelText(children);
}

TEST(DeepInput, TenThousandNestedGroupBoxesBuildAndScale)
{
    const std::string text = nestedGroupBoxes(10000);
    for (int ppi : {96, 120}) {
        FakeMetrics metrics;
        std::unique_ptr<Form> form;
        ASSERT_NO_THROW(form = build(text, metrics, ppi)) << ppi;
        // Ten thousand boxes and one button.
        EXPECT_EQ(form->components().size(), 10001u);
        auto& deepest = get<WinControl>(*form, "Deepest");
        // At 120 the root's converted font has to come down through all the levels to the button,
        // and left 3 becomes 3.7, rounded to 4.
        EXPECT_EQ(deepest.fontHeight(), ppi == 96 ? -11 : -14);
        EXPECT_EQ(boundsOf(deepest).left, ppi == 96 ? 3 : 4);
        // Group boxes count in the tab sequence although they are no tab stops, which is why this
        // gives all the controls while the search for the first focus below passes over the boxes
        // and arrives at the button.
        EXPECT_EQ(tabSequence(*form).size(), 10001u);
        // All nested controls can be reached and the window destroyed.
        form->setVisible(true);
        EXPECT_EQ(firstFocus(*form), &deepest);
        makeWindows(*form);
        // Destroys the form inside the loop, so that taking apart ten thousand nested levels is
        // part of the test for each density. The metrics are still alive at this point.
        form.reset();
    }
}

}  // namespace
}  // namespace panel
