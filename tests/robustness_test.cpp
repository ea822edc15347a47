// Deep, wide and extreme descriptions: each loads or fails with its exact
// message, and nothing on the way recurses as deep as the input nests,
// overflows an int or takes memory the input does not justify. Run under
// the sanitizer build (build-asan) these also prove that no undefined
// behaviour happens on the way.
#include "core/kinds/button.h"
#include "core/kinds/edit.h"
#include "core/failure.h"
#include "core/kinds/group_box.h"
#include "core/kinds/image.h"
#include "core/jpeg_picture.h"
#include "core/kinds/label.h"
#include "core/loader.h"
#include "core/muldiv.h"
#include "core/navigation.h"
#include "core/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace panel {
namespace {

// Text measurement by the same rule as the other core tests (an em height
// of 11 is 13 high and 6 wide per character), but taken in 64 bits and capped
// as the platform caps a font (4096 pixels), so that any Font.Height at all
// can be measured: -2147483648 among them.
class Metrics : public TextMetrics {
public:
    static std::int64_t em(const Font& f)
    {
        const std::int64_t h = f.height;
        return std::min<std::int64_t>(h < 0 ? -h : h, 4096);
    }
    int lineHeight(const Font& f) override
    {
        return static_cast<int>(f.height > 0 ? em(f) : (8 * em(f) + 3) / 7);
    }
    std::int64_t textWidth(const Font& f, std::string_view line) override
    {
        return static_cast<std::int64_t>(line.size()) * ((em(f) + 1) / 2);
    }
    int averageCharWidth(const Font& f) override { return static_cast<int>((em(f) + 1) / 2); }
};

std::string rootText(const std::string& children, const std::string& rootExtra = {})
{
    return "TForm1 Form1 {\n"
           "  Left = 0\n  Top = 0\n  Width = 480\n  Height = 320\n  Caption = \"Uji\"\n"
           "  Color = clBtnFace\n  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n"
           "  Font.Height = -11\n  Font.Name = \"MS Sans Serif\"\n  Font.Style = []\n"
           "  OldCreateOrder = False\n  PixelsPerInch = 96\n  TextHeight = 13\n" +
           rootExtra + children + "}\n";
}

std::optional<Bytes> bulbAsset(const std::string& name)
{
    if (name != "bulb.jpg")
        return std::nullopt;
    std::ifstream in(std::string(PANELS_SOURCE_DIR) + "/lamp_panel/bulb.jpg", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Loaded {
    Metrics metrics;
    std::unique_ptr<Form> form;
    std::optional<Failure> failure;

    template <class T = Control>
    T& get(const std::string& name) const
    {
        auto* c = dynamic_cast<T*>(form->findComponent(name));
        if (!c)
            throw std::runtime_error("no component " + name.substr(0, 40));
        return *c;
    }
};

// Builds the text on a screen of the given density; a failure is kept.
std::unique_ptr<Loaded> load(const std::string& text, int ppi = 96)
{
    auto l = std::make_unique<Loaded>();
    try {
        l->form = buildForm(parseDescription(text, "uji.form", bulbAsset), Screen{&l->metrics, ppi});
    } catch (const Failure& f) {
        l->failure = f;
    }
    return l;
}

// "loaded", or the failure as the start-up error box gives its kind and
// message, with the line it names.
std::string outcome(const Loaded& l)
{
    if (!l.failure)
        return "loaded";
    return l.failure->kind() + ": " + l.failure->message() + " @" + std::to_string(l.failure->place().line);
}

struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Bounds& b)
{
    return os << b.left << "," << b.top << " " << b.width << "x" << b.height;
}
Bounds boundsOf(const Control& c) { return {c.left(), c.top(), c.width(), c.height()}; }

std::string jpegError(int code) { return "JPEG error #" + std::to_string(code); }

// ---------------------------------------------------------------------------
// The table: each bad input and what it gets.

struct BadInput {
    const char* title;
    std::string text;
    int ppi;
    std::string expected;  // outcome()
};
std::ostream& operator<<(std::ostream& os, const BadInput& c) { return os << c.title; }

// Group boxes nested `depth` deep around one button; with `ownFonts` every
// second box stores a font of its own, -13 and -15 in turn (so that each
// differs from the one it would inherit, and is rescaled).
std::string nested(int depth, bool ownFonts = false)
{
    std::string s;
    s.reserve(static_cast<std::size_t>(depth) * 90);
    for (int i = 0; i < depth; ++i) {
        s += "TGroupBox G" + std::to_string(i) + " {\nLeft = 1\nTop = 2\nWidth = 30\nHeight = 20\n";
        if (ownFonts && i % 2 == 1)
            s += i % 4 == 1 ? "ParentFont = False\nFont.Height = -13\n" : "ParentFont = False\nFont.Height = -15\n";
    }
    s += "TButton Deepest {\nLeft = 3\nTop = 4\nWidth = 10\nHeight = 10\n}\n";
    for (int i = 0; i < depth; ++i)
        s += "}\n";
    return rootText(s);
}

const std::string mib(std::size_t{1} << 20, 'x');
const std::string kib64(std::size_t{1} << 16, 'N');

std::string button(const std::string& name, const std::string& body)
{
    return "TButton " + name + " {\n" + body + "\n}\n";
}
std::string image(const std::string& data)
{
    return "TImage Image1 {\nLeft = 0\nTop = 0\nWidth = 50\nHeight = 80\nPicture.Data = bytes { " + data + " }\n}\n";
}

std::vector<BadInput> badInputs()
{
    const std::string picture = "Error reading Image1.Picture.Data: ";
    return {
        // Depth.
        {"TenThousandNestedGroupBoxes", nested(10000), 96, "loaded"},
        {"TenThousandNestedGroupBoxesScaled", nested(10000), 120, "loaded"},
        {"TenThousandNestedGroupBoxesWithOwnFontsScaled", nested(10000, true), 120, "loaded"},
        {"NestedAsDeepAsTheParserTakes", nested(static_cast<int>(maxNesting) - 1), 120, "loaded"},
        {"NestedDeeperThanTheParserTakes", nested(static_cast<int>(maxNesting) + 1), 96,
         "EReadError: Invalid stream format @" + std::to_string(16 + 5 * maxNesting)},
        // Width.
        {"CaptionOfOneMebibyte", rootText("", "Caption = \"" + mib + "\"\n"), 96, "loaded"},
        {"LabelOfOneMebibyte", rootText("TLabel L {\nAutoSize = True\nCaption = \"" + mib + "\"\n}\n"), 96, "loaded"},
        {"EditTextOfOneMebibyte", rootText("TEdit E {\nText = \"" + mib + "\"\n}\n"), 120, "loaded"},
        {"NameOf64KiB", rootText(button(kib64, "Caption = \"a\"")), 96, "loaded"},
        {"NameOf64KiBTwiceInOtherCase", rootText(button(kib64, "") + button("n" + kib64.substr(1), "")), 96,
         "EComponentError: A component named n" + kib64.substr(1) + " already exists @19"},
        {"NameOf64KiBNotAnIdentifier", rootText("TButton \"1" + kib64 + "\" {\n}\n"), 96,
         "EComponentError: ''1" + kib64 + "'' is not a valid component name @16"},
        {"NameHoldingANulByte", rootText("TButton \"a\\x00b\" {\n}\n"), 96,
         std::string("EComponentError: ''a\0b'' is not a valid component name @16", 58)},
        {"KindOf64KiB", rootText("T" + kib64 + " B {\n}\n"), 96, "EClassNotFound: Class T" + kib64 + " not found @16"},
        {"PropertyOf64KiB", rootText(button("B", kib64 + " = 1")), 96,
         "EReadError: Error reading B." + kib64 + ": Property " + kib64 + " does not exist @17"},
        {"SubPropertyOf64KiB", rootText(button("B", "Font." + kib64 + " = 1")), 96,
         "EReadError: Error reading B.Font." + kib64 + ": Property " + kib64 + " does not exist @17"},
        {"ColourNameOf64KiB", rootText(button("B", "Font.Color = cl" + kib64)), 96,
         "EReadError: Error reading B.Font.Color: Invalid property value @17"},
        {"SetMemberOf64KiB", rootText(button("B", "Font.Style = [fs" + kib64 + "]")), 96,
         "EReadError: Error reading B.Font.Style: Invalid property value @17"},
        // Numbers at and beyond the ends of an Integer.
        {"FontHeightLowestInteger", rootText(button("B", "Left = 8\nTop = 16"), "Font.Height = -2147483648\n"), 96,
         "loaded"},
        {"FontHeightLowestIntegerScaled", rootText(button("B", "Left = 8\nTop = 16"), "Font.Height = -2147483648\n"),
         120, "loaded"},
        {"FontHeightBelowAnInteger", rootText("", "Font.Height = -2147483649\n"), 96,
         "EReadError: Error reading Form1.Font.Height: Invalid property value @16"},
        {"TabOrderHighestInteger", rootText(button("A", "") + button("B", "TabOrder = 2147483647")), 96, "loaded"},
        {"TabOrderBeyondAnInteger", rootText(button("A", "") + button("B", "TabOrder = 2147483648")), 96,
         "EReadError: Error reading B.TabOrder: Invalid property value @20"},
        {"IntegerBeyond64Bits", rootText(button("B", "Left = 99999999999999999999")), 96,
         "EReadError: Invalid stream format @17"},
        {"CoordinatesAtTheEndsScaled",
         rootText(button("B", "Left = 2147483647\nTop = -2147483648\nWidth = 2147483647\nHeight = 2147483647")), 120,
         "loaded"},
        // Byte blocks.
        {"PictureClaiming4GiBHoldingTheBulb", rootText(image("0A \"TJPEGImage\" FF FF FF FF file \"bulb.jpg\"")), 96,
         "loaded"},
        {"PictureClaiming4GiBHoldingNothing", rootText(image("0A \"TJPEGImage\" FF FF FF FF")), 96, "loaded"},
        {"PictureClaiming4GiBHoldingOneByte", rootText(image("0A \"TJPEGImage\" FF FF FF FF 00")), 96,
         "EReadError: " + picture + jpegError(JERR_NO_SOI) + " @21"},
        {"PictureLengthFieldCut", rootText(image("0A \"TJPEGImage\" FF FF FF")), 96,
         "EReadError: " + picture + "Invalid stream format @21"},
        {"PictureClassNameLongerThanTheBlock", rootText(image("FF \"TJPEGImage\"")), 96, "loaded"},
    };
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, LoadsOrFailsWithItsMessage)
{
    const auto l = load(GetParam().text, GetParam().ppi);
    const std::string got = outcome(*l);
    // Compared whole, but reported short: some messages hold 64 KiB names.
    EXPECT_TRUE(got == GetParam().expected) << "got: " << got.substr(0, 300) << "\nexpected: "
                                            << GetParam().expected.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(badInputs()),
                         [](const auto& info) { return std::string(info.param.title); });

// ---------------------------------------------------------------------------
// What the loaded ones hold.

TEST(DeepNesting, TenThousandGroupBoxesScaleAndPassTheirFontsDown)
{
    // At 120 pixels per inch the root's font becomes -14 (16 high), so every
    // control is rescaled by 16/13; a box with a font of its own goes from 8
    // points (-13 at 120) to 10 (-17), or from 9 (-15) to 11 (-18), and its
    // children follow it.
    const auto l = load(nested(10000, true), 120);
    ASSERT_FALSE(l->failure) << outcome(*l);
    EXPECT_EQ(l->form->fontHeight(), -14);
    EXPECT_EQ(l->get("G0").fontHeight(), -14);
    EXPECT_EQ(l->get("G1").fontHeight(), -17);
    EXPECT_EQ(l->get("G2").fontHeight(), -17);
    EXPECT_TRUE(l->get("G2").parentFont());
    EXPECT_EQ(l->get("G3").fontHeight(), -18);
    EXPECT_EQ(l->get("G9998").fontHeight(), -17);
    EXPECT_EQ(l->get("Deepest").fontHeight(), -18);
    EXPECT_EQ(boundsOf(l->get("G9999")), (Bounds{1, 2, 37, 25}));
    EXPECT_EQ(boundsOf(l->get("Deepest")), (Bounds{4, 5, 12, 12}));
    // The tab sequence walks all of them, box by box down to the button.
    const auto sequence = tabSequence(*l->form);
    ASSERT_EQ(sequence.size(), 10001u);
    EXPECT_EQ(sequence.back(), &l->get("Deepest"));
    l->form->setVisible(true);
    EXPECT_EQ(firstFocus(*l->form), &l->get("Deepest"));
    EXPECT_EQ(navigate(*l->form, &l->get<WinControl>("Deepest"), FocusKey::Tab), &l->get("Deepest"));
    // A later change of the root's font reaches the deepest control too.
    l->form->setFontHeight(-20);
    EXPECT_EQ(l->get("G9998").fontHeight(), -17);
    l->get("G9999").setParentFont(true);
    EXPECT_EQ(l->get("Deepest").fontHeight(), -17);  // G9997's, through G9998 and G9999
    l->get("G1").setParentFont(true);
    EXPECT_EQ(l->get("G2").fontHeight(), -20);
    l->form.reset();  // destroyed without recursion
}

TEST(DeepNesting, ColourAndThreeDFlagPassAllTheWayDown)
{
    const auto l = load(nested(10000), 96);
    ASSERT_FALSE(l->failure) << outcome(*l);
    l->form->setColor(0x00123456);
    EXPECT_EQ(l->get("G9999").color(), 0x00123456);
    l->form->setCtl3D(false);
    EXPECT_FALSE(l->get<WinControl>("Deepest").ctl3D());
}

TEST(DeepNesting, TheWindowsAreRefusedBeyondSixtyFourLevels)
{
    // The model takes any depth the parser does; the platform's windows do
    // not: the first control too deep is named.
    auto at = load(nested(maxWindowNesting - 1));  // 63 boxes and the button
    ASSERT_FALSE(at->failure);
    EXPECT_EQ(beyondWindowLimits(*at->form), nullptr);
    auto beyond = load(nested(maxWindowNesting));
    ASSERT_FALSE(beyond->failure);
    EXPECT_EQ(beyondWindowLimits(*beyond->form), &beyond->get("Deepest"));
    auto far = load(nested(10000));
    ASSERT_FALSE(far->failure);
    EXPECT_EQ(beyondWindowLimits(*far->form), &far->get("G64"));
    EXPECT_EQ(far->get("G64").place.line, 16 + 5 * 64);
}

TEST(ManyWindows, TheWindowsAreRefusedPastTheirNumberWhereverTheyStand)
{
    // Side by side under the window or spread over group boxes, the first
    // windowed control past the bound is named; drawn controls (labels) are
    // no windows and do not count.
    const auto buttons = [](int windows, bool inBoxes) {
        std::string text = "TForm1 Form1 {\n  Width = 480\n  Height = 320\n  TLabel L { }\n";
        int made = 0;
        for (int box = 0; made < windows; ++box) {
            if (inBoxes) {
                text += "  TGroupBox G" + std::to_string(box) + " {\n";
                ++made;
            }
            for (int i = 0; i < 100 && made < windows; ++i, ++made)
                text += "    TButton B" + std::to_string(made) + " { }\n    TLabel N" + std::to_string(made) + " { }\n";
            if (inBoxes)
                text += "  }\n";
        }
        return text + "}\n";
    };
    for (const bool inBoxes : {false, true}) {
        SCOPED_TRACE(inBoxes ? "in group boxes" : "under the window");
        auto at = load(buttons(maxWindows, inBoxes));
        ASSERT_FALSE(at->failure);
        EXPECT_EQ(beyondWindowLimits(*at->form), nullptr);
        auto beyond = load(buttons(maxWindows + 1, inBoxes));
        ASSERT_FALSE(beyond->failure);
        const WinControl* first = beyondWindowLimits(*beyond->form);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->name(), "B" + std::to_string(maxWindows));
    }
}

TEST(Wide, AHundredThousandSiblingsInReverseTabOrder)
{
    const int n = 100000;
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "TButton B" + std::to_string(i) + " {\nTabOrder = " + std::to_string(n - 1 - i) + "\n}\n";
    const auto l = load(rootText(s));
    ASSERT_FALSE(l->failure) << outcome(*l);
    const auto& tabs = l->form->tabList();
    ASSERT_EQ(tabs.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(tabs.front(), &l->get("B99999"));
    EXPECT_EQ(tabs.back(), &l->get("B0"));
}

TEST(LongText, AMebibyteCaptionIsKeptWholeAndMeasured)
{
    const auto l = load(rootText("TLabel L {\nLeft = 100\nTop = 0\nAutoSize = True\nCaption = \"" + mib + "\"\n}\n",
                                 "Caption = \"" + mib + "\"\n"));
    ASSERT_FALSE(l->failure) << outcome(*l);
    EXPECT_EQ(l->form->caption().size(), mib.size());
    auto& label = l->get<Label>("L");
    EXPECT_EQ(boundsOf(label), (Bounds{100, 0, (1 << 20) * 6, 13}));
}

struct Measured {
    const char* title;
    std::string caption;
    std::string settings;
    // The label's bounds when it loads, or the failure at the label's line.
    std::optional<Bounds> bounds;
    std::string failure;
};
std::ostream& operator<<(std::ostream& os, const Measured& m) { return os << m.title; }

class HugeLabelTest : public ::testing::TestWithParam<Measured> {};

std::string lineBreaks(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\\n";
    return s;
}

// A label fits itself to its text, measured in 64 bits; a text up to the
// widest or highest an int holds gets its exact size, and one beyond it
// fails at the label's node with the size it measured: no control can take
// it, and a size cut to fit would be a wrong one.
TEST_P(HugeLabelTest, MeasuresWithoutOverflowOrFails)
{
    const std::string text = rootText("TLabel L {\nLeft = 100\nTop = 0\nWidth = 50\n" + GetParam().settings +
                                      "AutoSize = True\nCaption = \"" + GetParam().caption + "\"\n}\n");
    const auto l = load(text);
    if (GetParam().bounds) {
        ASSERT_FALSE(l->failure) << outcome(*l);
        EXPECT_EQ(boundsOf(l->get("L")), *GetParam().bounds);
        return;
    }
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(text.find("TLabel L")), '\n');
    EXPECT_EQ(outcome(*l), "EOutOfResources: " + GetParam().failure + " @" + std::to_string(line));
}

// The metrics: 2048 pixels a character and 4681 a line at -4096.
const std::string wide = "ParentFont = False\nFont.Height = -4096\n";
INSTANTIATE_TEST_SUITE_P(
    Table, HugeLabelTest,
    ::testing::Values(
        Measured{"WideFont", mib, wide, {}, "The text is too large to measure (2147483648 x 4681 pixels)"},
        Measured{"WideFontOneCharacterShorter", mib.substr(1), wide, Bounds{100, 0, 2147481600, 4681}, {}},
        Measured{"LowestFontHeight", mib, "ParentFont = False\nFont.Height = -2147483648\n", {},
                 "The text is too large to measure (2147483648 x 4681 pixels)"},
        Measured{"RightJustified", mib, wide + "Alignment = taRightJustify\n", {},
                 "The text is too large to measure (2147483648 x 4681 pixels)"},
        Measured{"RightJustifiedKeepsItsRightEdge", mib.substr(1), wide + "Alignment = taRightJustify\n",
                 Bounds{150 - 2147481600, 0, 2147481600, 4681}, {}},
        Measured{"TabsInAWideFont", std::string(std::size_t{1} << 20, '\t'), wide, {},
                 "The text is too large to measure (17179869184 x 4681 pixels)"},
        Measured{"LineBreaksInAWideFont", lineBreaks(1 << 19), wide, {},
                 "The text is too large to measure (0 x 2454196809 pixels)"},
        Measured{"AsManyLinesAsFit", lineBreaks(458752), wide, Bounds{100, 0, 0, 2147422793}, {}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(ExtremeFonts, LowestFontHeightOnTheRootScalesByItsCappedLineHeight)
{
    // At 96 pixels per inch the font stays as stored; measured at the
    // platform's cap of 4096 pixels it is 4681 high, so the controls are
    // rescaled by 4681/13.
    const auto l = load(rootText(button("B", "Left = 8\nTop = 16\nWidth = 75\nHeight = 25"),
                                 "Font.Height = -2147483648\n"));
    ASSERT_FALSE(l->failure) << outcome(*l);
    EXPECT_EQ(l->form->fontHeight(), INT_MIN);
    EXPECT_EQ(boundsOf(l->get("B")), (Bounds{2881, 5761, 27005, 9002}));
}

TEST(ExtremeFonts, LowestFontHeightRescaledToAnotherDensityOverflowsToMinusOne)
{
    // -2147483648 * 120 / 96 does not fit in 32 bits: multiply-divide gives
    // -1, a font one pixel high, and the controls shrink by 1/13.
    const auto l = load(rootText(button("B", "Left = 8\nTop = 16\nWidth = 75\nHeight = 25"),
                                 "Font.Height = -2147483648\n"),
                        120);
    ASSERT_FALSE(l->failure) << outcome(*l);
    EXPECT_EQ(l->form->fontHeight(), -1);
    EXPECT_EQ(boundsOf(l->get("B")), (Bounds{1, 1, 5, 2}));
}

struct OwnFont {
    int ppi;
    int storedHeight;
    int expectedHeight;
};
std::ostream& operator<<(std::ostream& os, const OwnFont& f) { return os << f.ppi << "/" << f.storedHeight; }

class OwnFontTest : public ::testing::TestWithParam<OwnFont> {};

// A control's own font is rescaled through its size in points; the point
// sizes of the extreme heights are beyond an int, and the results are the
// multiply-divide rule's, with a negation that saturates.
TEST_P(OwnFontTest, RescalesThroughPointsWithoutOverflow)
{
    const auto l = load(rootText(button("B", "Left = 8\nTop = 16\nParentFont = False\nFont.Height = " +
                                                 std::to_string(GetParam().storedHeight))),
                        GetParam().ppi);
    ASSERT_FALSE(l->failure) << outcome(*l);
    EXPECT_EQ(l->get("B").fontHeight(), GetParam().expectedHeight);
}

INSTANTIATE_TEST_SUITE_P(Table, OwnFontTest,
                         ::testing::Values(OwnFont{96, INT_MIN, INT_MIN},  // nothing rescaled
                                           OwnFont{120, INT_MIN, 1},      // points beyond an int
                                           OwnFont{72, INT_MIN, -1486719448},  // -(-2147483648) saturates
                                           OwnFont{120, INT_MAX, 1},      // a cell height beyond an int
                                           OwnFont{120, -24, -28}));      // the ordinary case

TEST(TabOrder, ValuesAtTheEndsOfAnIntegerKeepTheirPlace)
{
    const auto l = load(rootText(button("A", "") + button("B", "TabOrder = 2147483647") +
                                 button("C", "TabOrder = -2147483648") + button("D", "TabOrder = 0")));
    ASSERT_FALSE(l->failure) << outcome(*l);
    const std::vector<WinControl*> expected{&l->get<WinControl>("D"), &l->get<WinControl>("A"),
                                            &l->get<WinControl>("B"), &l->get<WinControl>("C")};
    EXPECT_EQ(l->form->tabList(), expected);
    // Set later, the highest value takes the last place.
    l->get<WinControl>("D").setTabOrder(INT_MAX);
    EXPECT_EQ(l->get<WinControl>("D").tabOrder(), 3);
    l->get<WinControl>("D").setTabOrder(INT_MIN);
    EXPECT_EQ(l->get<WinControl>("D").tabOrder(), 3);
}

TEST(Names, A64KiBNameIsFoundInEitherCase)
{
    const auto l = load(rootText(button(kib64, "")));
    ASSERT_FALSE(l->failure) << outcome(*l);
    std::string lower = kib64;
    for (auto& ch : lower)
        ch = 'n';
    EXPECT_NE(l->form->findComponent(lower), nullptr);
}

TEST(HugeCoordinates, ScalingAndScrollRangeStayDefined)
{
    const auto l = load(rootText(button("B", "Left = 2147483647\nTop = -2147483648\nWidth = 2147483647\nHeight = "
                                             "2147483647") +
                                     button("C", "Left = 0\nTop = 2147483647\nWidth = 10\nHeight = 2147483647"),
                                 "HorzScrollBar.Margin = 2147483647\nVertScrollBar.Margin = -2147483648\n"));
    ASSERT_FALSE(l->failure) << outcome(*l);
    EXPECT_EQ(boundsOf(l->get("B")), (Bounds{INT_MAX, INT_MIN, INT_MAX, INT_MAX}));
    const ScrollRange r = scrollRange(*l->form);
    EXPECT_EQ(r.horizontal, INT_MAX);  // beyond an int on its own, then the margin
    EXPECT_EQ(r.vertical, -1);  // the end of C (beyond an int), then the lowest margin
    // At 120 pixels per inch each value is rescaled by 16/13; whatever does
    // not fit becomes -1 (multiply-divide), and sizes follow the edges.
    const auto scaled = load(rootText(button("B", "Left = 2147483647\nTop = -2147483648\nWidth = 2147483647\nHeight = "
                                                  "2147483647")),
                             120);
    ASSERT_FALSE(scaled->failure) << outcome(*scaled);
    EXPECT_EQ(boundsOf(scaled->get("B")), (Bounds{-1, -1, 0, 0}));
}

struct ScrollCase {
    int clientWidth, clientHeight;
    ScrollRange range;
    int extent;
    bool horizontal, vertical;
};

TEST(HugeCoordinates, ScrollBarsAndPositionsAtTheEnds)
{
    const ScrollCase cases[] = {
        {INT_MIN, INT_MIN, {INT_MAX, INT_MIN}, INT_MAX, true, true},
        {INT_MAX, INT_MIN, {INT_MIN, INT_MAX}, INT_MAX, false, true},
        {480, 320, {INT_MAX, 0}, 17, true, false},
        {480, 320, {0, 0}, INT_MAX, false, false},
    };
    for (const auto& c : cases) {
        const ScrollBars b = scrollBarsFor(c.clientWidth, c.clientHeight, c.range, c.extent);
        EXPECT_EQ(b.horizontal, c.horizontal) << c.clientWidth << " " << c.range.horizontal;
        EXPECT_EQ(b.vertical, c.vertical) << c.clientHeight << " " << c.range.vertical;
    }
    EXPECT_EQ(clampScroll(INT_MAX, INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(clampScroll(INT_MAX, INT_MIN, INT_MAX), 0);
    EXPECT_EQ(clampScroll(5, 100, 90), 5);
    EXPECT_EQ(clampScroll(50, 100, 90), 10);
}

TEST(MulDiv, EndsOfTheRange)
{
    struct Case {
        std::int32_t a, b, c, expected;
    };
    const Case cases[] = {
        {1, 1, 2, 1},                     // a half goes away from zero
        {-1, 1, 2, -1},
        {INT_MIN, 1, 1, INT_MIN},         // the lowest value fits
        {INT_MIN, -1, 1, -1},             // its negation does not
        {INT_MIN, 1, -1, -1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX, 1, -1},        // beyond 32 bits
        {INT_MIN, INT_MIN, 1, -1},
        {INT_MAX, 2, 2, INT_MAX},
        {INT_MIN, 2, 2, INT_MIN},
        {INT_MIN, 120, 96, -1},
        {INT_MIN, 72, 96, -1610612736},
        {INT_MAX, 16, 13, -1},
        {5, 7, 0, -1},                    // no divisor
        {INT_MIN, 0, INT_MIN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(Pictures, ABlockClaiming4GiBTakesTheBytesThatAreThere)
{
    const auto l = load(rootText(image("0A \"TJPEGImage\" FF FF FF FF file \"bulb.jpg\"")));
    ASSERT_FALSE(l->failure) << outcome(*l);
    Picture* p = l->get<Image>("Image1").picture();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width(), 50);
    EXPECT_EQ(p->height(), 80);
    const Bitmap& b = p->bitmap(24);
    EXPECT_EQ(b.pixels.size(), 50u * 80u * 3u);
    const auto empty = load(rootText(image("0A \"TJPEGImage\" FF FF FF FF")));
    ASSERT_FALSE(empty->failure) << outcome(*empty);
    ASSERT_NE(empty->get<Image>("Image1").picture(), nullptr);
    EXPECT_EQ(empty->get<Image>("Image1").picture()->width(), 0);
    EXPECT_TRUE(empty->get<Image>("Image1").picture()->bitmap(24).pixels.empty());
}

// A baseline JPEG header (start of image, one quantisation table, a frame
// of the given size with three components, the Huffman tables of the
// standard's annex, the start of scan) with no picture data after it.
Bytes jpegHeaderOnly(int width, int height)
{
    Bytes j = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    for (int i = 0; i < 64; ++i)
        j.push_back(1);
    const Bytes frame = {0xFF, 0xC0, 0x00, 0x11, 0x08,
                         static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                         static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                         0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00};
    j.insert(j.end(), frame.begin(), frame.end());
    // One DC and one AC table, each with a single one-bit code for symbol 0.
    const Bytes tables = {0xFF, 0xC4, 0x00, 0x26, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,
                          0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    j.insert(j.end(), tables.begin(), tables.end());
    const Bytes scan = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x3F, 0x00};
    j.insert(j.end(), scan.begin(), scan.end());
    return j;
}

struct PictureSize {
    int width, height;
    int headerWidth;  // what the picture reports before decoding
    int decodeError;  // 0: decoded
    int bitmapWidth;  // after decoding
};
std::ostream& operator<<(std::ostream& os, const PictureSize& p) { return os << p.width << "x" << p.height; }

class PictureSizeTest : public ::testing::TestWithParam<PictureSize> {};

// A header may claim up to 65500 x 65500 pixels. Up to 16 Mi pixels the
// picture is decoded (the missing data show as grey); beyond, decoding is
// refused with libjpeg's "image too big" number and no memory is taken.
TEST_P(PictureSizeTest, DecodesOrIsRefusedAsTooBig)
{
    for (int depth : {24, 8}) {
        JpegPicture p(jpegHeaderOnly(GetParam().width, GetParam().height));
        EXPECT_EQ(p.width(), GetParam().headerWidth);
        std::string error;
        try {
            p.bitmap(depth);
        } catch (const Failure& f) {
            error = f.kind() + ": " + f.message();
        }
        EXPECT_EQ(error, GetParam().decodeError ? "EJPEG: " + jpegError(GetParam().decodeError) : "") << depth;
        EXPECT_EQ(p.bitmap(depth).width, GetParam().bitmapWidth) << depth;
        EXPECT_EQ(p.bitmap(depth).pixels.size(), static_cast<std::size_t>(p.bitmap(depth).width) * p.bitmap(depth).height *
                                                (depth == 8 ? 1 : 3));
        EXPECT_EQ(p.decodeCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PictureSizeTest,
                         ::testing::Values(PictureSize{64, 64, 64, 0, 64}, PictureSize{4096, 4096, 4096, 0, 4096},
                                           PictureSize{4097, 4096, 4097, JERR_IMAGE_TOO_BIG, 0},
                                           PictureSize{65500, 65500, 65500, JERR_IMAGE_TOO_BIG, 0}));

}  // namespace
}  // namespace panel
