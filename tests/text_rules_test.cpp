// The small rules everything else leans on: multiply-divide rounding, the
// program title, and the texts of the failure reports.
#include "core/failure.h"
#include "core/messages.h"
#include "core/muldiv.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

namespace panel {
namespace {

// --- Multiply-divide -------------------------------------------------------

struct MulDivCase {
    // Stands for a x b / c. A row expecting -1 may mean two things: -1 x 1 / 2 reaches it by
    // rounding, while 1 x 1 / 0 reaches it as the answer for a failure.
    std::int32_t a, b, c, expected;
};

class MulDivTable : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTable, RoundsHalvesAwayFromZeroWithoutOverflow)
{
    const auto& p = GetParam();
    EXPECT_EQ(mulDiv(p.a, p.b, p.c), p.expected) << "MulDiv(" << p.a << ", " << p.b << ", " << p.c << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, MulDivTable,
    ::testing::Values(
        // Halves go away from zero, whatever the signs.
        MulDivCase{1, 1, 2, 1}, MulDivCase{-1, 1, 2, -1}, MulDivCase{1, -1, 2, -1}, MulDivCase{1, 1, -2, -1},
        MulDivCase{-1, -1, 2, 1}, MulDivCase{-1, 1, -2, 1}, MulDivCase{-1, -1, -2, -1},
        MulDivCase{3, 1, 2, 2}, MulDivCase{-3, 1, 2, -2}, MulDivCase{5, 1, 2, 3}, MulDivCase{-5, 1, 2, -3},
        // Below a half goes toward zero, above it away.
        MulDivCase{1, 1, 3, 0}, MulDivCase{-1, 1, 3, 0}, MulDivCase{2, 1, 3, 1}, MulDivCase{-2, 1, 3, -1},
        MulDivCase{0, 5, 7, 0}, MulDivCase{7, 0, 3, 0},
        // The values that scaling at load produces.
        MulDivCase{8, 96, 72, 11}, MulDivCase{8, 120, 72, 13}, MulDivCase{-11, 120, 96, -14},
        MulDivCase{336, 16, 13, 414}, MulDivCase{16, 16, 13, 20}, MulDivCase{411, 16, 13, 506},
        MulDivCase{41, 16, 13, 50}, MulDivCase{-24, 72, 120, -14}, MulDivCase{14, 16, 13, 17},
        MulDivCase{17, 120, 72, 28}, MulDivCase{13, 13, 13, 13}));

// INT_MAX x INT_MAX / INT_MIN lies just beyond -2147483646 and rounds to it, while (INT_MIN + 1) /
// 2 is -1073741823.5 and goes away from zero. The last row's -1 is a true quotient, 2^31 over
// -2^31.
INSTANTIATE_TEST_SUITE_P(
    BigOperands, MulDivTable,
    ::testing::Values(
        // The product needs 62 bits; the quotient fits.
        MulDivCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, MulDivCase{INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        MulDivCase{INT_MAX, 2, 2, INT_MAX}, MulDivCase{INT_MIN, 2, 2, INT_MIN},
        MulDivCase{INT_MAX, 1000, 1000, INT_MAX}, MulDivCase{1000000, 1000000, 1000, 1000000000},
        MulDivCase{INT_MIN, 1, 1, INT_MIN}, MulDivCase{INT_MIN, -1, -1, INT_MIN},
        MulDivCase{INT_MIN, 1, 2, -1073741824}, MulDivCase{INT_MIN + 1, 1, 2, -1073741824},
        MulDivCase{INT_MAX, 1, 2, 1073741824}, MulDivCase{INT_MAX, -1, 2, -1073741824},
        MulDivCase{INT_MAX, INT_MAX, INT_MIN, -2147483646}, MulDivCase{INT_MIN, INT_MAX, INT_MAX, INT_MIN},
        MulDivCase{INT_MIN, INT_MIN, INT_MAX, -1} /* 2^62 / (2^31 - 1) overflows */,
        MulDivCase{INT_MIN, -1, INT_MIN, -1}));

// Overflow is judged on the quotient, not the product: INT_MIN x -1 / 1 is 2147483648, one more
// than INT_MAX. A zero divisor gives -1 whatever the operands, 0 x 0 included.
INSTANTIATE_TEST_SUITE_P(
    OverflowAndZeroDivisorGiveMinusOne, MulDivTable,
    ::testing::Values(MulDivCase{INT_MIN, -1, 1, -1}, MulDivCase{INT_MIN, 1, -1, -1}, MulDivCase{INT_MAX, 2, 1, -1},
                      MulDivCase{INT_MIN, INT_MIN, 1, -1}, MulDivCase{INT_MAX, INT_MAX, 1, -1},
                      MulDivCase{-INT_MAX, 2, 1, -1}, MulDivCase{1, 1, 0, -1}, MulDivCase{0, 0, 0, -1},
                      MulDivCase{INT_MIN, INT_MIN, 0, -1}));

// An independent reference: exact 64-bit quotient and remainder.
std::int64_t referenceMulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    // a is widened before the multiplication, so the product is formed in 64 bits. Its greatest
    // size is INT_MIN x INT_MIN = 2^62, which fits.
    const std::int64_t p = std::int64_t{a} * b;
    std::int64_t q = p / c;
    const std::int64_t r = p % c;
    const std::int64_t absR = r < 0 ? -r : r;
    // c is widened before it is negated, as -INT_MIN has no 32-bit value.
    const std::int64_t absC = c < 0 ? -std::int64_t{c} : std::int64_t{c};
    // Division has cut q toward zero, so half a divisor or more left over moves it one step away.
    // The direction comes from p and c because q may be 0: for -1 x 1 / 2, q is 0, r is -1, the
    // signs differ, and q becomes -1.
    if (2 * absR >= absC)
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    // Tested after the rounding, which can itself leave the range: 65535 x 65537 / 2 is
    // 2147483647.5, so q goes from INT_MAX to 2147483648 and the answer is -1.
    if (q < INT_MIN || q > INT_MAX)
        return -1;
    return q;
}

TEST(MulDiv, AgreesWithExactArithmeticOnRandomOperands)
{
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<std::int32_t> any(INT_MIN, INT_MAX);
    std::uniform_int_distribution<std::int32_t> small(-1000, 1000);
    for (int i = 0; i < 20000; ++i) {
        // Mix full-range and small operands so both rounding and overflow are met.
        const std::int32_t a = (i % 3 == 0) ? small(rng) : any(rng);
        // The periods 3, 2 and 5 share no factor, so 30 rounds meet each mix of small and
        // full-range operands: i = 0 draws three small ones, i = 1 three full-range ones.
        const std::int32_t b = (i % 2 == 0) ? small(rng) : any(rng);
        const std::int32_t c = (i % 5 == 0) ? small(rng) : any(rng);
        ASSERT_EQ(mulDiv(a, b, c), referenceMulDiv(a, b, c)) << "MulDiv(" << a << ", " << b << ", " << c << ")";
    }
}

TEST(MulDiv, IsUsableInConstantExpressions)
{
    // Checked while compiling, so mulDiv must stay constexpr, and a signed overflow on the way
    // would be rejected as undefined behaviour. SUCCEED only gives the test a result at run time.
    static_assert(mulDiv(1, 1, 2) == 1);
    static_assert(mulDiv(-1, 1, 2) == -1);
    static_assert(mulDiv(8, 96, 72) == 11);
    SUCCEED();
}

// --- Title ------------------------------------------------------------------

struct TitleCase {
    const char* path;
    const char* title;
};

class TitleTable : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTable, CutsAtSeparatorThenFirstDotAndLowersTheRest)
{
    EXPECT_EQ(titleFromPath(GetParam().path), GetParam().title) << GetParam().path;
}

// C:\Panels\LAMP_PANEL.EXE loses its folder, then everything from the first dot, then the capitals
// after the first character, giving Lamp_panel. Slash and backslash both separate. In
// /usr/bin/.hidden the first dot is the first character, so nothing is left.
INSTANTIATE_TEST_SUITE_P(
    Examples, TitleTable,
    ::testing::Values(TitleCase{R"(C:\Panels\LAMP_PANEL.EXE)", "Lamp_panel"},
                      TitleCase{R"(D:\x\lamp_panel.exe)", "lamp_panel"},
                      TitleCase{R"(D:\x\Lamp.Panel.Test.exe)", "Lamp"},
                      TitleCase{"/usr/bin/Lamp.Panel.Test", "Lamp"}, TitleCase{"/opt/panels/bin/lamp_panel", "lamp_panel"},
                      TitleCase{"/opt/panels/bin/FAN_PANEL", "Fan_panel"}, TitleCase{"visitor_panel", "visitor_panel"},
                      TitleCase{"APPLIANCE_PANEL.EXE", "Appliance_panel"},
                      // A dot in a folder name does not cut; only the file's first dot does.
                      TitleCase{"/home/a.b/Panel.x", "Panel"}, TitleCase{R"(C:\dir.v2\Prog)", "Prog"},
                      // The first character keeps its case, even when it is lower case.
                      TitleCase{"/x/aBC", "abc"}, TitleCase{"/x/9ABC", "9abc"},
                      // Nothing left.
                      TitleCase{"", ""}, TitleCase{"/usr/bin/", ""}, TitleCase{"/usr/bin/.hidden", ""},
                      TitleCase{R"(C:\)", ""}));

TEST(Title, ReadsAtMost255CharactersOfThePath)
{
    // The part past the 255th character is never seen: here it would have
    // held the separator and the real file name.
    const std::string path = "/" + std::string(253, 'A') + "B/other";
    // The first 255 characters are the slash, 253 times A and the B, so the title has 254
    // characters. Reading on would have given "other".
    EXPECT_EQ(titleFromPath(path), "A" + std::string(252, 'a') + "b");
}

// --- Error box --------------------------------------------------------------

struct FullStopCase {
    const char* message;
    const char* shown;
};

class ErrorBoxTable : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(ErrorBoxTable, AddsAFullStopAfterCharactersAboveTheFullStop)
{
    EXPECT_EQ(errorBoxText(GetParam().message), GetParam().shown);
}

// The code of the last character decides: comma (0x2C) and hyphen (0x2D) lie just below the full
// stop (0x2E) and stay, while the slash (0x2F) lies just above and gets one. An empty message
// stays empty.
INSTANTIATE_TEST_SUITE_P(
    Endings, ErrorBoxTable,
    ::testing::Values(FullStopCase{"Done.", "Done."}, FullStopCase{"Stop!", "Stop!"}, FullStopCase{"a,", "a,"},
                      FullStopCase{"a-", "a-"}, FullStopCase{"(a)", "(a)"}, FullStopCase{"trailing ", "trailing "},
                      FullStopCase{"quote\"", "quote\""}, FullStopCase{"hash#", "hash#"},
                      FullStopCase{"Out of memory", "Out of memory."}, FullStopCase{"JPEG error #42", "JPEG error #42."},
                      FullStopCase{"Code: ", "Code: "}, FullStopCase{"Code:", "Code:."}, FullStopCase{"Why?", "Why?."},
                      FullStopCase{"slash/", "slash/."}, FullStopCase{"semi;", "semi;."},
                      FullStopCase{"under_", "under_."}, FullStopCase{"Z", "Z."}, FullStopCase{"0", "0."},
                      FullStopCase{"", ""}));

TEST(ErrorBox, ACharacterBeyondAsciiCountsAsAboveTheFullStop)
{
    // The last byte, 0xA9, is negative in a signed char and would then compare below the full
    // stop, so the expected text needs an unsigned comparison.
    EXPECT_EQ(errorBoxText("caf\xc3\xa9"), "caf\xc3\xa9.");
    // The length 4 keeps the NUL in the string. It is below the full stop, so nothing is added,
    // and the text must not end before it.
    EXPECT_EQ(errorBoxText(std::string("nul\0", 4)), std::string("nul\0", 4));
}

// --- Failure texts ----------------------------------------------------------

TEST(FailureTexts, TemplatesFilledInTurn)
{
    const struct {
        const char* tmpl;
        std::initializer_list<std::string> args;
        const char* text;
    } cases[] = {
        {text::resourceNotFound, {"TForm1"}, "Resource TForm1 not found"},
        {text::invalidStream, {}, "Invalid stream format"},
        {text::classNotFound, {"TFoo"}, "Class TFoo not found"},
        {text::invalidName, {"1abc"}, "''1abc'' is not a valid component name"},
        {text::duplicateName, {"button1"}, "A component named button1 already exists"},
        {text::noProperty, {"Foo"}, "Property Foo does not exist"},
        {text::invalidPath, {}, "Invalid property path"},
        {text::invalidValue, {}, "Invalid property value"},
        {text::readOnly, {}, "Property is read-only"},
        {text::errorReading, {"Label1", ".", "Font.Style", "Invalid property value"},
         "Error reading Label1.Font.Style: Invalid property value"},
        {text::jpegError, {"42"}, "JPEG error #42"},
        {text::outOfMemory, {}, "Out of memory"},
        // A value is copied as it is, even when it looks like a template.
        {text::classNotFound, {"T%s"}, "Class T%s not found"},
        // Missing values leave their marks.
        {text::errorReading, {"A"}, "Error reading A%s%s: %s"},
        {"100% %x %", {"unused"}, "100% %x %"},
    };
    // Marks are filled from left to right in one pass, so a %s that arrives inside a value is not
    // filled in turn. Only %s is a mark: in "100% %x %" nothing takes the value, which is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(format(c.tmpl, c.args), c.text) << c.tmpl;
}

// --- Start-up error box -----------------------------------------------------

TEST(StartupError, MissingDescriptionText)
{
    EXPECT_EQ(startupErrorText("EResNotFound", "lamp_panel", 0x0040A1B2, "Resource TForm1 not found"),
              "Exception EResNotFound in module lamp_panel at 0040A1B2.\r\nResource TForm1 not found.\r\n");
    EXPECT_STREQ(startupErrorCaption, "Application Error");
}

// Unlike errorBoxText, this looks for the full stop itself: "Stop!" stays as it is there, but
// "Ends!" becomes "Ends!." here. An empty message gets no full stop, yet its line end is still
// written.
TEST(StartupError, OnlyAFinalFullStopSuppressesTheAddedOne)
{
    struct Case {
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        {"Error reading Label1.Font.Style: Invalid property value",
         "Error reading Label1.Font.Style: Invalid property value."},
        {"Ends.", "Ends."},
        {"Ends!", "Ends!."},
        {"Ends )", "Ends )."},
        {"Ends ", "Ends ."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startupErrorText("EReadError", "fan_panel", 0x1F, c.message),
                  std::string("Exception EReadError in module fan_panel at 0000001F.\r\n") + c.line + "\r\n")
            << c.message;
}

TEST(StartupError, AddressIsEightUpperCaseHexDigits)
{
    EXPECT_EQ(startupErrorText("E", "m", 0, "x"), "Exception E in module m at 00000000.\r\nx.\r\n");
    EXPECT_EQ(startupErrorText("E", "m", 0xABCDEF12, "x"), "Exception E in module m at ABCDEF12.\r\nx.\r\n");
}

TEST(LocatedFailure, ControlCharactersAreEscapedOthersPassUnchanged)
{
    struct Case {
        const char* what;
        std::string message, shown;
    };
    using namespace std::string_literals;
    // The literals are split after \x9B because a hex escape would also take in the digits 31. C1
    // bytes (0x80 to 0x9F) occur inside ordinary UTF-8 letters too: 0x82 passes within the
    // complete E2 82 AC but is escaped when the sequence is cut after it.
    const Case cases[] = {
        {"C0 and DEL", "a\x01\x1B[2Jb\x7F\n\t", "a\\x01\\x1B[2Jb\\x7F\\n\\t"},
        {"C1 as a raw byte (CSI)", "a\x9B" "31mb", "a\\x9B31mb"},
        {"C1 in UTF-8 (U+009B, U+0085)", "a\xC2\x9B" "31m\xC2\x85", "a\\xC2\\x9B31m\\xC2\\x85"},
        {"letters beyond ASCII", "L\xC3\xA1mpu \xE2\x82\xAC \xF0\x9F\x92\xA1 \xC2\xA0", "L\xC3\xA1mpu \xE2\x82\xAC \xF0\x9F\x92\xA1 \xC2\xA0"},
        {"bytes that are no UTF-8 above C1", "\xE9t\xE9 \xFF", "\xE9t\xE9 \xFF"},
        {"a cut sequence ending in a C1 byte", "\xE2\x82", "\xE2\\x82"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(locatedFailureText("EReadError", c.message, {}, " at "), "EReadError: " + c.shown) << c.what;
}

// --- Runtime error report ---------------------------------------------------

TEST(RuntimeError, NumberEndsInTheSeventeenthPositionAddressAtTheEnd)
{
    const std::string text = runtimeErrorText(217, 0x0040A1B2).c_str();
    EXPECT_EQ(text, "Runtime error 217 at 0040A1B2");
    // "Runtime error " takes indexes 0 to 13 and the number a field of three, 14 to 16, so 217
    // ends at index 16.
    EXPECT_EQ(text[16], '7');  // the seventeenth character
    EXPECT_STREQ(runtimeErrorCaption, "Error");
}

TEST(RuntimeError, ShortNumbersAndAddressesAreRightAligned)
{
    EXPECT_STREQ(runtimeErrorText(217, 0).c_str(), "Runtime error 217 at 00000000");
    // Two blanks pad the 5 to three places after the separating blank, while the address is padded
    // with zeros: the two fields differ in their fill.
    EXPECT_STREQ(runtimeErrorText(5, 0x1A).c_str(), "Runtime error   5 at 0000001A");
    EXPECT_STREQ(runtimeErrorText(42, 0xFFFFFFFF).c_str(), "Runtime error  42 at FFFFFFFF");
}

}  // namespace
}  // namespace panel
