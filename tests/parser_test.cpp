// The text form of a form description: values, nesting, places, and the one
// failure every malformed text must give, at the place of the fault.
#include "core/failure.h"
#include "core/parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace panel {
namespace {

// Copies one byte for each character in the view, with no terminator and no length. A literal
// passed here becomes a view that ends at its first NUL, so bytes after a NUL have to be added
// separately.
Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A resolver over a fixed set of assets that remembers what it was asked.
struct FakeAssets {
    // What the resolver can give, looked up by the exact name it is called with. A name that is
    // absent here stands for a missing file.
    std::map<std::string, Bytes> files;
    // The names in the order of the calls, with repeats kept, so a test can check both that a call
    // was made and how often.
    std::vector<std::string> asked;

    // The closure holds a pointer to this object, not a copy of it. The FakeAssets must therefore
    // outlive the resolver and stay where it is; the tests keep it in a local that lives past the
    // parse.
    AssetResolver resolver()
    {
        return [this](const std::string& name) -> std::optional<Bytes> {
            // Recorded before the lookup, so a name that is not found still shows up in `asked`.
            // The tests of missing and of refused assets both rest on that.
            asked.push_back(name);
            auto it = files.find(name);
            if (it == files.end())
                return std::nullopt;
            // Gives a copy and leaves the entry in the map, so one text can name the same asset
            // several times.
            return it->second;
        };
    }
};

// Runs the parser and gives the failure it threw; fails the test if none.
Failure parseFailure(std::string_view text, const AssetResolver& assets = {})
{
    try {
        // The file name given here is the one MalformedTable later expects in the place of each
        // failure.
        parseDescription(text, "panel.form", assets);
    } catch (const Failure& f) {
        // Copied out by value, because the caught object does not outlive the handler.
        return f;
    }
    // ADD_FAILURE marks the test as failed but lets it go on, which a function that returns a
    // value needs: the ASSERT macros can only be used where the return type is void. The
    // placeholder returned below lets the caller's own checks run on.
    ADD_FAILURE() << "no failure for:\n" << text;
    return Failure(FailureKind::Exception, "");
}

// Lines and columns both count from 1. A mismatch is reported at the lines in here and not at the
// caller's, so the loops that call this in table tests add a trace or a label where the row would
// otherwise be unclear.
void expectPlace(const SourcePlace& place, int line, int column)
{
    EXPECT_EQ(place.line, line);
    EXPECT_EQ(place.column, column);
}

// --- Values, nesting, places -----------------------------------------------

TEST(Parser, ReadsAllFiveKindsOfValueNestingAndPlaces)
{
    const char* text =
        "# A description in the project's own text form.\n"
        "TForm1 Form1 {\n"
        "  Left = 509   # a comment after a value\n"
        "  Top = -12\n"
        "  Caption = \"Kendali \\\"Lampu\\\" \\\\ \\n\\r\\t\\x41\\x00!\"\n"
        "  Color = clBtnFace\n"
        "  Font.Style = [fsBold, fsItalic]\n"
        "  Events = []\n"
        "  Picture.Data = bytes { 0A \"TJPEGImage\" ff 00 Ab\n"
        "                         file \"bulb.jpg\" }\n"
        "  TGroupBox GroupBox1 {\n"
        "    TButton \"Btn1_aktif\" {\n"
        "      Left = 1\n"
        "    }\n"
        "    TLabel {\n"
        "    }\n"
        "  }\n"
        "  TTimer Timer_waktu { }\n"
        "}\n";
    FakeAssets assets;
    assets.files["bulb.jpg"] = {0xFF, 0xD8, 0xFF, 0xD9};
    const Node root = parseDescription(text, "lamp.form", assets.resolver());

    EXPECT_EQ(root.kind, "TForm1");
    EXPECT_EQ(root.name, "Form1");
    EXPECT_EQ(root.place.file, "lamp.form");
    expectPlace(root.place, 2, 1);

    // ASSERT, not EXPECT: the test must stop here if the count is wrong, or the indexing below
    // would run past the end of the vector. The counts of children are checked in the same way.
    ASSERT_EQ(root.assignments.size(), 7u);
    const auto& a = root.assignments;
    EXPECT_EQ(a[0].path, "Left");
    EXPECT_EQ(a[0].value, Value{std::int64_t{509}});
    expectPlace(a[0].place, 3, 3);
    EXPECT_EQ(a[0].place.file, "lamp.form");
    EXPECT_EQ(a[1].value, Value{std::int64_t{-12}});
    expectPlace(a[1].place, 4, 3);
    EXPECT_EQ(a[2].path, "Caption");
    // The length is given because a string built from the bare literal would stop at the NUL. The
    // decoded text has 24 characters, of which the NUL is the 23rd and '!' the last.
    EXPECT_EQ(a[2].value, Value{std::string("Kendali \"Lampu\" \\ \n\r\tA\0!", 24)});
    EXPECT_EQ(a[3].value, Value{Identifier{"clBtnFace"}});
    EXPECT_EQ(a[4].path, "Font.Style");
    // The extra parentheses keep the macro from splitting its argument at the comma, since braces
    // do not protect a comma from the preprocessor.
    EXPECT_EQ(a[4].value, (Value{SetValue{{"fsBold", "fsItalic"}}}));
    EXPECT_EQ(a[5].value, Value{SetValue{}});
    EXPECT_EQ(a[6].path, "Picture.Data");
    // The items of the block are joined with nothing between them: 1 byte of hex, 10 of the
    // string, 3 of hex and 4 of the file make 18. The string gets no length before it, and the
    // mixed-case `Ab` reads as 0xAB.
    Bytes expected = {0x0A};
    const Bytes name = bytesOf("TJPEGImage");
    expected.insert(expected.end(), name.begin(), name.end());
    expected.insert(expected.end(), {0xFF, 0x00, 0xAB, 0xFF, 0xD8, 0xFF, 0xD9});
    EXPECT_EQ(a[6].value, Value{expected});
    expectPlace(a[6].place, 9, 3);
    EXPECT_EQ(assets.asked, std::vector<std::string>{"bulb.jpg"});

    // Direct children only: the button and the label belong to the group box, which leaves the
    // group box and the timer here.
    ASSERT_EQ(root.children.size(), 2u);
    const Node& group = root.children[0];
    EXPECT_EQ(group.kind, "TGroupBox");
    EXPECT_EQ(group.name, "GroupBox1");
    expectPlace(group.place, 11, 3);
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0].kind, "TButton");
    EXPECT_EQ(group.children[0].name, "Btn1_aktif");  // a name written as a string
    expectPlace(group.children[0].place, 12, 5);
    ASSERT_EQ(group.children[0].assignments.size(), 1u);
    expectPlace(group.children[0].assignments[0].place, 13, 7);
    EXPECT_EQ(group.children[1].kind, "TLabel");
    EXPECT_EQ(group.children[1].name, "");  // a name may be left out
    EXPECT_EQ(root.children[1].kind, "TTimer");
    EXPECT_EQ(root.children[1].name, "Timer_waktu");
    expectPlace(root.children[1].place, 18, 3);
}

TEST(Parser, KeepsTheOrderOfAssignmentsAndChildren)
{
    // Assignments and children are mixed in the text but land in two lists, each in text order.
    // The names are out of alphabetical order on purpose of the check: a container that sorted
    // them would give A, B, C and V, W, X.
    const Node root = parseDescription("TForm1 F { B = 2 TButton X { } A = 1 TButton W { } C = 3 TLabel V { } }");
    ASSERT_EQ(root.assignments.size(), 3u);
    EXPECT_EQ(root.assignments[0].path, "B");
    EXPECT_EQ(root.assignments[1].path, "A");
    EXPECT_EQ(root.assignments[2].path, "C");
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.children[0].name, "X");
    EXPECT_EQ(root.children[1].name, "W");
    EXPECT_EQ(root.children[2].name, "V");
}

TEST(Parser, NamesWrittenAsStringsMayHoldAnything)
{
    // The loader, not the parser, decides whether a name is valid.
    const Node root = parseDescription("TForm1 \"1 two\" { TButton \"\" { } TButton \"a.b\" { } }");
    EXPECT_EQ(root.name, "1 two");
    // An empty string as a name gives the same empty name as leaving the name out, so the two
    // cannot be told apart by `name`.
    EXPECT_EQ(root.children[0].name, "");
    EXPECT_EQ(root.children[1].name, "a.b");
}

TEST(Parser, CommentsAndLineEndingsAreBlank)
{
    // The brace in `{#x}` belongs to the comment, so the form is closed by the one on the last
    // line. The final comment ends with the text, without a line break.
    const Node root = parseDescription("#only a comment\r\n\r\nTForm1 F{#x}\r\nLeft=1#y\r\n\tTop\t=\t2\r\n}#end");
    expectPlace(root.place, 3, 1);
    ASSERT_EQ(root.assignments.size(), 2u);
    expectPlace(root.assignments[0].place, 4, 1);
    expectPlace(root.assignments[1].place, 5, 2);  // a tab is one column
    EXPECT_EQ(root.assignments[1].value, Value{std::int64_t{2}});
}

TEST(Parser, PlacesCountLinesAsEditorsEndThemAndColumnsAsCharacters)
{
    // Lines ended by a carriage return alone, by CR LF and by LF; columns
    // past letters of two, three and four bytes in UTF-8, of a string
    // with an escape and of a comment on the line before, and past blanks
    // longer than a word with tabs among them.
    const struct {
        const char* text;
        // The place just after `Bogus` and any blank that follows it, where the text ends and '='
        // or '{' is still awaited. In the row with five two-byte letters the quotes stand at
        // columns 13 and 19, `Bogus` at 21 to 25 and the end at 27; counted in bytes it would be
        // 32.
        int line, column;
    } cases[] = {
        {"TForm1 Form1 {\r  Width = 5\r  Bogus ", 3, 9},
        {"TForm1 Form1 {\r\n  Width = 5\r\n  Bogus ", 3, 9},
        {"TForm1 Form1 {\n\r\n\r  Width = 5\n  Bogus ", 5, 9},
        {"TForm1 Form1 {\n  Caption = \"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\" Bogus ", 2, 27},
        {"TForm1 Form1 {\n  Caption = \"\xE2\x82\xAC\xF0\x9F\x92\xA1\" Bogus ", 2, 24},
        {"TForm1 Form1 { # comment ended by CR\r  Bogus ", 2, 9},
        {"TForm1 Form1 {\n  Caption = \"\xC3\xA9\\n\xC3\xA9\" Bogus ", 2, 26},
        {"TForm1 Form1 { # \xC3\xA9\xC3\xA9 \n  Bogus ", 2, 9},
        {"TForm1 Form1 {\n           \t  \t         Bogus ", 2, 31},
        {"TForm1 Form1 {\n  Left =            \t 5 Bogus", 2, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseDescription(c.text);
            // Without this a text that parsed would pass unnoticed, because the check of the place
            // runs only in the handler.
            ADD_FAILURE() << "parsed";
        } catch (const Failure& f) {
            expectPlace(f.place(), c.line, c.column);
        }
    }
    // A string does not run on past a carriage return.
    EXPECT_THROW(parseDescription("TForm1 F {\n  Caption = \"open\r  Left = 1\n}\n"), Failure);
}

TEST(Parser, IntegersReachTheLimitsOf64Bits)
{
    // The limits are given as digits in the text and compared with numeric_limits, so a parser
    // that goes through a floating-point type or a narrower integer would be caught.
    const Node root = parseDescription(
        "TForm1 F { A = 9223372036854775807 B = -9223372036854775808 C = -0 D = 000123 E = 2147483648 }");
    EXPECT_EQ(root.assignments[0].value, Value{std::numeric_limits<std::int64_t>::max()});
    // The digits without the sign are 9223372036854775808, one more than the largest positive
    // value, so this number cannot be read as a positive 64-bit integer and then negated.
    EXPECT_EQ(root.assignments[1].value, Value{std::numeric_limits<std::int64_t>::min()});
    EXPECT_EQ(root.assignments[2].value, Value{std::int64_t{0}});
    // Leading zeros do not mean octal, in which 000123 would be 83.
    EXPECT_EQ(root.assignments[3].value, Value{std::int64_t{123}});
    // One past the largest signed 32-bit integer.
    EXPECT_EQ(root.assignments[4].value, Value{std::int64_t{2147483648}});
}

TEST(Parser, ByteBlocksJoinHexStringsAndFilesInOrder)
{
    FakeAssets assets;
    assets.files["a.bin"] = {1, 2};
    // An empty file is a valid asset: it is asked for like the others and adds no bytes.
    assets.files["b-2_x.jpg"] = {};
    const Node root = parseDescription(
        "TForm1 F { D = bytes { } E = bytes{\"\"} G = bytes { file \"a.bin\" 0f \"\\x00z\" file\"b-2_x.jpg\" "
        "file \"a.bin\" } }",
        {}, assets.resolver());
    EXPECT_EQ(root.assignments[0].value, Value{Bytes{}});
    EXPECT_EQ(root.assignments[1].value, Value{Bytes{}});
    // In order: 1, 2 from a.bin, 0F from the hex, 00 and 'z' from the string, nothing from the
    // empty file, and 1, 2 from a.bin again.
    EXPECT_EQ(root.assignments[2].value, (Value{Bytes{1, 2, 0x0F, 0x00, 'z', 1, 2}}));
    // A file named twice is asked for twice; the parser does not keep the first answer for later.
    EXPECT_EQ(assets.asked, (std::vector<std::string>{"a.bin", "b-2_x.jpg", "a.bin"}));
}

TEST(Parser, ASizedAssetCarriesItsOwnLengthBeforeIt)
{
    // The length is the file's, least significant byte first, whatever the
    // file holds: replacing an asset needs no count kept by hand.
    struct Case {
        std::size_t size;
        // Written out by hand so that the test does not repeat the arithmetic it checks. 0x12345
        // bytes give 45 23 01 00, the row in which the third byte matters.
        Bytes length;
    } cases[] = {
        {0, {0, 0, 0, 0}},
        {1, {1, 0, 0, 0}},
        {1338, {0x3A, 0x05, 0, 0}},  // the lamp panel's bulb as it was counted by hand
        {0x12345, {0x45, 0x23, 0x01, 0}},
    };
    for (const auto& c : cases) {
        FakeAssets assets;
        Bytes content(c.size);
        // The values change from byte to byte and wrap at 256, as at index 37, where 259 becomes
        // 3. A lost or shifted byte then shows, which a constant fill would hide.
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<std::uint8_t>(i * 7);
        assets.files["bulb.jpg"] = content;
        // The line break shows that `sized` and its file item may stand on different lines. The
        // closing 00 shows that the block goes on after the asset and that the length counts the
        // asset alone.
        const Node root =
            parseDescription("TForm1 F { P = bytes { 0A \"TJPEGImage\" sized\n file \"bulb.jpg\" 00 } }", {},
                             assets.resolver());
        // A hex escape in C++ runs on for as long as hex digits follow. It ends here because T is
        // none, which leaves 0A as the first byte.
        Bytes expected = bytesOf("\x0ATJPEGImage");
        expected.insert(expected.end(), c.length.begin(), c.length.end());
        expected.insert(expected.end(), content.begin(), content.end());
        expected.push_back(0);
        EXPECT_EQ(root.assignments[0].value, Value{expected}) << c.size;
    }
}

TEST(Parser, SizedStandsOnlyBeforeAFileItem)
{
    // Each misuse fails at the word `sized`, with what the word wants.
    const char* sizedMessage =
        "Invalid stream format: sized stands only before an asset, as in sized file \"bulb.jpg\"";
    struct Case {
        const char* block;
        const char* message;
        // The block's content starts at column 15, after `  P = bytes { `. A `file` after `sized `
        // therefore stands at 21, and a bare name after `sized file ` at 26.
        int column;
    } cases[] = {
        {"sized }", sizedMessage, 15},
        {"sized 05 }", sizedMessage, 15},
        {"sized \"bulb.jpg\" }", sizedMessage, 15},
        {"sized sized file \"bulb.jpg\" }", sizedMessage, 15},
        {"00 sized }", sizedMessage, 18},
        {"sized", sizedMessage, 15},
        // A word that only begins like it is no word of the block.
        {"sizedfile \"bulb.jpg\" }", "Invalid stream format", 15},
        // The asset's own faults stay at its `file` word.
        {"sized file \"gone.jpg\" }", "Invalid stream format", 21},
        {"sized file \"../bulb.jpg\" }", "Invalid stream format", 21},
        {"sized file bulb.jpg }", "Invalid stream format", 26},
    };
    for (const auto& c : cases) {
        FakeAssets assets;
        // The named asset exists, so except in the row that asks for gone.jpg a failure cannot
        // come from a missing file.
        assets.files["bulb.jpg"] = {1, 2, 3};
        const std::string text = std::string("TForm1 F {\n  P = bytes { ") + c.block + "\n}";
        const Failure f = parseFailure(text, assets.resolver());
        EXPECT_EQ(f.kind(), "EReadError") << c.block;
        EXPECT_EQ(f.message(), c.message) << c.block;
        EXPECT_EQ(f.place().line, 2) << c.block;
        EXPECT_EQ(f.place().column, c.column) << c.block;
    }
}

// --- Assets -------------------------------------------------------------------

TEST(Parser, UnsafeAssetNamesAreRefusedWithoutAskingTheResolver)
{
    // These are spellings inside a string of the description, so the parser's own escapes apply:
    // `a\\\\b` here is the name `a\b` once decoded, and `bulb.jpg\\x00` is the name with a NUL at
    // its end. The check has to look at the decoded name.
    const char* names[] = {"../x", "/etc/passwd", ".hidden", "..", "a/b", "a\\\\b", "", "dir/../bulb.jpg",
                           "bulb.jpg\\x00", "C:bulb.jpg", "a b"};
    for (const char* name : names) {
        FakeAssets assets;
        // For a name without escapes the resolver would find this entry, so the failure must come
        // from the name itself and not from a missing file.
        assets.files[name] = {1};
        const std::string text = std::string("TForm1 F {\n  P = bytes { file \"") + name + "\" }\n}";
        const Failure f = parseFailure(text, assets.resolver());
        EXPECT_EQ(f.message(), "Invalid stream format") << name;
        EXPECT_EQ(f.kind(), "EReadError");
        expectPlace(f.place(), 2, 15);  // the `file` keyword
        // The message is the same as for a missing asset. This is the check that tells the two
        // apart, as the resolver records a call even when it finds nothing.
        EXPECT_TRUE(assets.asked.empty()) << name;
    }
}

TEST(Parser, PlainAssetNames)
{
    EXPECT_TRUE(isPlainAssetName("bulb.jpg"));
    EXPECT_TRUE(isPlainAssetName("a"));
    EXPECT_TRUE(isPlainAssetName("Bulb-2_x.JPG"));
    // Dots are refused only at the start of a name. Inside one they are ordinary characters, two
    // in a row included.
    EXPECT_TRUE(isPlainAssetName("a..b"));
    // 255 characters is the longest name accepted; the next line is one past it.
    EXPECT_TRUE(isPlainAssetName(std::string(255, 'a')));
    EXPECT_FALSE(isPlainAssetName(std::string(256, 'a')));
    EXPECT_FALSE(isPlainAssetName(""));
    EXPECT_FALSE(isPlainAssetName("."));
    EXPECT_FALSE(isPlainAssetName(".."));
    EXPECT_FALSE(isPlainAssetName(".hidden"));
    EXPECT_FALSE(isPlainAssetName("../x"));
    EXPECT_FALSE(isPlainAssetName("/etc/passwd"));
    EXPECT_FALSE(isPlainAssetName("a\\b"));
    EXPECT_FALSE(isPlainAssetName("a:b"));
    // The length 3 carries the NUL and the b into the string. Without it the name would be just
    // `a`, which is accepted.
    EXPECT_FALSE(isPlainAssetName(std::string("a\0b", 3)));
}

TEST(Parser, AMissingAssetOrNoResolverFailsAtTheFileKeyword)
{
    // Left without files, so the resolver answers each name with nullopt.
    FakeAssets assets;
    const char* text = "TForm1 F {\n  P = bytes { 00 file \"gone.jpg\" }\n}";
    Failure f = parseFailure(text, assets.resolver());
    EXPECT_EQ(f.message(), "Invalid stream format");
    expectPlace(f.place(), 2, 18);
    EXPECT_EQ(assets.asked, std::vector<std::string>{"gone.jpg"});

    // The default argument is an empty AssetResolver, with nothing to call. The parser must notice
    // that before it uses it, and fail at the same place as for a file that is not found.
    f = parseFailure(text);
    EXPECT_EQ(f.message(), "Invalid stream format");
    expectPlace(f.place(), 2, 18);
}

TEST(Parser, TheAssetsOfADescriptionAreCappedAllTogether)
{
    // A short text naming one large asset again and again: refused at the
    // `file` item that would take the total beyond the cap, before its bytes
    // are added; a sized asset counts as a plain one does.
    struct Case {
        const char* text;
        int column;
    };
    const Case cases[] = {
        {"TForm1 F {\n  P = bytes { file \"big.bin\" }\n  Q = bytes { 00 file \"big.bin\" }\n}", 18},
        {"TForm1 F {\n  P = bytes { sized file \"big.bin\" }\n  Q = bytes { sized file \"big.bin\" }\n}", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeAssets assets;
        // One copy fits under the cap and two go past it by two bytes: 134217729 twice is
        // 268435458, against the 268435456 of the message. The copies stand in two properties, so
        // a total kept for each block would miss them.
        assets.files["big.bin"] = Bytes(maxAssetBytes / 2 + 1, 0xAB);
        const Failure f = parseFailure(c.text, assets.resolver());
        EXPECT_EQ(f.kind(), "EReadError");
        EXPECT_EQ(f.message(), "The files named in byte blocks come to more than 268435456 bytes");
        expectPlace(f.place(), 3, c.column);
    }
}

TEST(Parser, AUtf8ByteOrderMarkIsNoPartOfTheText)
{
    // The hex escape for the mark's last byte ends at the T, which is no hex digit. The mark must
    // be dropped before the first word is read, or the kind would not equal `TForm1`.
    const Node root = parseDescription("\xEF\xBB\xBFTForm1 F {\n  Caption = \"\xC3\xA9\"\n}", "panel.form");
    EXPECT_EQ(root.kind, "TForm1");
    EXPECT_EQ(root.name, "F");
    ASSERT_EQ(root.assignments.size(), 1u);
    EXPECT_EQ(root.assignments[0].place.line, 2);
}

TEST(Parser, ATextInUtf16OrUtf32IsNamedAsSuch)
{
    using namespace std::string_literals;
    // The `s` suffix keeps the NULs inside the literals, where a plain `const char*` would end at
    // the first one. The first two texts open with a byte order mark; the other three have none
    // and must be known by where their NULs stand.
    for (const std::string& text : {"\xFF\xFET\0F\0"s, "\xFE\xFF\0T\0F"s, "T\0F\0o\0r\0m\0"s, "\0T\0F"s,
                                    "T\0\0\0F\0\0\0"s}) {
        const Failure f = parseFailure(text);
        EXPECT_EQ(f.kind(), "EReadError");
        EXPECT_EQ(f.message(), "Invalid stream format: the text is in UTF-16 or UTF-32, not in UTF-8");
        expectPlace(f.place(), 1, 1);
    }
    // Nothing but NUL bytes is no text in any encoding, so not named as one.
    for (const std::string& text : {"\0\0"s, "\0\0\0\0\0\0\0\0"s, std::string(4096, '\0')}) {
        const Failure f = parseFailure(text);
        EXPECT_EQ(f.kind(), "EReadError");
        // The size is printed because a text of NULs would show nothing useful in the report.
        EXPECT_EQ(f.message(), "Invalid stream format") << text.size() << " NUL bytes";
        EXPECT_EQ(f.reason(), "the file holds nothing but NUL bytes: it is no text at all");
        expectPlace(f.place(), 1, 1);
    }
}

// --- Malformed texts ------------------------------------------------------------

struct MalformedCase {
    // A label for the row, added to each check so that a failure says which text it was.
    const char* what;
    const char* text;
    // Where the fault is expected, counted from 1.
    int line, column;
};

// Has no state of its own: it ties the row type to the tests, and each row runs as a test by
// itself, so one failing row does not hide the others.
class MalformedTable : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTable, FailsWithInvalidStreamFormatAtThePlaceOfTheFault)
{
    const auto& c = GetParam();
    const Failure f = parseFailure(c.text);
    EXPECT_EQ(f.kind(), "EReadError") << c.what;
    EXPECT_EQ(f.message(), "Invalid stream format") << c.what;
    EXPECT_EQ(f.place().file, "panel.form") << c.what;
    EXPECT_EQ(f.place().line, c.line) << c.what;
    EXPECT_EQ(f.place().column, c.column) << c.what;
    EXPECT_FALSE(f.reason().empty()) << c.what << ": no reason given";
}

// A missing item is placed where the next one is found, past blanks and comments: `Left = ` before
// a line break fails at the brace on 3:1. The integer rows start at column 10. 9223372036854775808
// still fits as a magnitude, as the negative limit needs it, and is refused after its digits, at
// 29; with a minus, ...809 fails at its 19th digit, also at 29; twenty nines fail at their 19th,
// at 28.
INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedTable,
    ::testing::Values(
        MalformedCase{"empty text", "", 1, 1}, MalformedCase{"only blanks", "  \n # c\n", 3, 1},
        MalformedCase{"no kind", "{ }", 1, 1}, MalformedCase{"no brace", "TForm1 Form1", 1, 13},
        MalformedCase{"two names", "TForm1 Form1 Form2 {", 1, 14},
        MalformedCase{"unclosed root", "TForm1 Form1 {", 1, 15},
        MalformedCase{"comment eats the brace", "TForm1 Form1 { # }", 1, 19},
        MalformedCase{"unclosed child", "TForm1 F {\n  TButton B {\n", 3, 1},
        MalformedCase{"text after the root", "TForm1 F {\n}\nTForm1 G {\n}", 3, 1},
        MalformedCase{"extra brace", "TForm1 F {\n}\n}", 3, 1},
        MalformedCase{"no value", "TForm1 F {\n  Left = \n}", 3, 1},
        MalformedCase{"no equals sign", "TForm1 F {\n  Left 5\n}", 2, 8},
        MalformedCase{"colon for equals", "TForm1 F {\n  Left : 5\n}", 2, 8},
        MalformedCase{"dotted kind", "TForm1 F {\n  Font.Height {\n}", 2, 15},
        MalformedCase{"path ends in a dot", "TForm1 F {\n  Font. = 1\n}", 2, 8},
        MalformedCase{"path with two dots", "TForm1 F {\n  Font..Height = 1\n}", 2, 8},
        MalformedCase{"stray character", "TForm1 F {\n  Left = x1!\n}", 2, 12},
        MalformedCase{"stray character after a tab", "TForm1 F {\n\tLeft = ?\n}", 2, 9},
        MalformedCase{"carriage returns", "TForm1 F {\r\n  Left = ?\r\n}", 2, 10},
        MalformedCase{"digits run into letters", "TForm1 F {\n  Left = 12abc\n}", 2, 12},
        MalformedCase{"lone minus", "TForm1 F {\n  Left = -x\n}", 2, 11},
        MalformedCase{"minus and blank", "TForm1 F {\n  Left = - 1\n}", 2, 11},
        MalformedCase{"above the largest integer", "TForm1 F {\n  Left = 9223372036854775808\n}", 2, 29},
        MalformedCase{"below the smallest integer", "TForm1 F {\n  Left = -9223372036854775809\n}", 2, 29},
        MalformedCase{"far too many digits", "TForm1 F {\n  Left = 99999999999999999999\n}", 2, 28},
        MalformedCase{"unterminated string", "TForm1 F {\n  Caption = \"abc\n}", 2, 17},
        MalformedCase{"string runs to the end", "TForm1 F {\n  Caption = \"abc", 2, 17},
        MalformedCase{"unknown escape", "TForm1 F {\n  Caption = \"a\\q\"\n}", 2, 16},
        MalformedCase{"bad hex escape", "TForm1 F {\n  Caption = \"\\xZ1\"\n}", 2, 16},
        MalformedCase{"short hex escape", "TForm1 F {\n  Caption = \"\\x4\"\n}", 2, 17},
        MalformedCase{"escape at the end", "TForm1 F {\n  Caption = \"\\", 2, 15},
        MalformedCase{"name string with a line break", "TForm1 \"Fo\nrm1\" {\n}", 1, 11},
        MalformedCase{"set members without comma", "TForm1 F {\n  Font.Style = [fsBold fsItalic]\n}", 2, 24},
        MalformedCase{"set with trailing comma", "TForm1 F {\n  Font.Style = [fsBold,]\n}", 2, 24},
        MalformedCase{"set of numbers", "TForm1 F {\n  Font.Style = [1]\n}", 2, 17},
        MalformedCase{"unclosed set", "TForm1 F {\n  Font.Style = [fsBold\n}", 3, 1},
        MalformedCase{"bytes without brace", "TForm1 F {\n  Picture.Data = bytes 0A\n}", 2, 24},
        MalformedCase{"odd hex digit", "TForm1 F {\n  Picture.Data = bytes { 0A 4 }\n}", 2, 30},
        MalformedCase{"not hex", "TForm1 F {\n  Picture.Data = bytes { zz }\n}", 2, 26},
        MalformedCase{"unclosed bytes", "TForm1 F {\n  Picture.Data = bytes { 0A\n", 3, 1},
        MalformedCase{"file without a name", "TForm1 F {\n  Picture.Data = bytes { file bulb }\n}", 2, 31},
        MalformedCase{"word that starts like file", "TForm1 F {\n  Picture.Data = bytes { filex \"a\" }\n}", 2,
                      26},
        MalformedCase{"set inside bytes", "TForm1 F {\n  Picture.Data = bytes { [a] }\n}", 2, 26}));

// What an author is told was wrong: what was found, and what was expected
// or how it is written instead. The message stays the runtime's own.
struct ReasonCase {
    const char* what;
    const char* text;
    // Compared in full, so any change to the wording of a reason has to be made here too.
    const char* reason;
};

class ReasonTable : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ReasonTable, SaysWhatWasFoundAndWhatWouldDo)
{
    const auto& c = GetParam();
    const Failure f = parseFailure(c.text);
    // The message is the same in each row; what helps the author is in the reason, which is kept
    // apart from it.
    EXPECT_EQ(f.message(), "Invalid stream format") << c.what;
    EXPECT_EQ(f.reason(), c.reason) << c.what;
}

// A missing brace is reported for the innermost thing still open: with the form and GroupBox1 both
// unclosed, the reason names GroupBox1. A component is said to open at its kind, as at 2:3, and a
// byte block at its brace, as at 2:24. The hints are worked out from the text: 0xFF80 is 65408,
// and character 63 is '?'.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReasonTable,
    ::testing::Values(
        ReasonCase{"colon for equals", "TForm1 F {\n  Left: 10\n}", "expected '=' or '{' after \"Left\", found ':'"},
        ReasonCase{"missing brace", "TForm1 F {\n  TGroupBox GroupBox1 {\n    TButton B { }\n",
                   "'}' missing for TGroupBox GroupBox1 opened at 2:3"},
        ReasonCase{"unclosed string", "TForm1 F {\n  Caption = \"abc\n}",
                   "unclosed string: the string opened at 2:13 has no closing '\"' before the end of the line"},
        ReasonCase{"stray semicolon", "TForm1 F {\n  Left = 10;\n}",
                   "expected a property, a component or the '}' of TForm1 F opened at 1:1, found ';'"},
        ReasonCase{"name starting with a digit", "TForm1 F {\n  TButton 1abc { }\n}",
                   "a component's name starts with a letter or '_', found '1'"},
        ReasonCase{"name with a letter beyond ASCII", "TForm1 F {\n  TButton Tombol_\xC3\xA9 { }\n}",
                   "a component's name holds only ASCII letters, digits and '_' (or is written as a string), "
                   "found '\xC3\xA9'"},
        ReasonCase{"hexadecimal colour", "TForm1 F {\n  Color = $0000FF80\n}",
                   "numbers are written in decimal, as in 65408 for $0000FF80, found '$'"},
        ReasonCase{"character written with #", "TForm1 F {\n  PasswordChar = #63\n  Text = \"a\"\n}",
                   "'#' starts a comment; a character is written as its code, as in 63, or as a string of one "
                   "character, as in \"?\""},
        ReasonCase{"text after the window", "TForm1 F {\n}\n}",
                   "expected the end of the text after the window's closing '}', found '}'"},
        ReasonCase{"no window", "{ }", "expected the window, as in TForm1 Form1 {, found '{'"},
        ReasonCase{"unclosed bytes", "TForm1 F {\n  Picture.Data = bytes { 0A\n",
                   "'}' missing for the bytes opened at 2:24"},
        ReasonCase{"odd hex digit", "TForm1 F {\n  Picture.Data = bytes { 0A 4 }\n}",
                   "expected the second hexadecimal digit of a byte, found ' '"},
        ReasonCase{"unsafe asset name", "TForm1 F {\n  Picture.Data = bytes { file \"../x.jpg\" }\n}",
                   "cannot read the asset \"../x.jpg\": an asset is a file beside the description, named without "
                   "folders (letters, digits, '_', '-' and '.', not first)"},
        ReasonCase{"no assets at all", "TForm1 F {\n  Picture.Data = bytes { file \"bulb.jpg\" }\n}",
                   "cannot read the asset \"bulb.jpg\": no assets are given"},
        ReasonCase{"dotted path without a value", "TForm1 F {\n  Font.Height {\n}",
                   "expected '=' after \"Font.Height\", found '{'"}));

TEST(Parser, AnAssetTheResolverCannotGiveIsNamedWithItsReason)
{
    // Returns an AssetLookup, which can carry a reason beside the empty result; FakeAssets returns
    // a bare optional. AssetResolver takes both forms.
    const AssetResolver assets = [](const std::string&) -> AssetLookup {
        return {std::nullopt, "/panels/bulb.jpg: Permission denied"};
    };
    const Failure f = parseFailure("TForm1 F {\n  P = bytes { file \"bulb.jpg\" }\n}", assets);
    EXPECT_EQ(f.reason(), "cannot read the asset \"bulb.jpg\": /panels/bulb.jpg: Permission denied");
    expectPlace(f.place(), 2, 15);
}

// --- Large input --------------------------------------------------------------------

TEST(Parser, ComponentsAndStoredValuesAreBoundedAtTheFirstOnePast)
{
    // At the bounds the text is read; the first component, or stored
    // value, past one is refused at its own place, before the rest is read
    // into memory.
    const auto timers = [](std::size_t n) {
        std::string text = "TForm1 F {\n";
        for (std::size_t i = 0; i < n; ++i)
            text += "TTimer T" + std::to_string(i) + " { }\n";
        return text + "}\n";
    };
    // The form itself does not count: it holds maxComponents timers and is still accepted.
    EXPECT_NO_THROW(parseDescription(timers(maxComponents)));
    // The text after the closing brace is a second fault further on. A parser that counted only
    // after reading everything would report that one instead. Timer number maxComponents + 1
    // stands on line maxComponents + 2.
    Failure f = parseFailure(timers(maxComponents + 1) + "garbage");
    EXPECT_EQ(f.kind(), "EOutOfResources");
    EXPECT_EQ(f.message(), "A window holds at most 100000 components");
    expectPlace(f.place(), static_cast<int>(maxComponents) + 2, 1);

    // The same property again and again: the parser accepts repeats, and each one counts towards
    // the bound.
    const auto values = [](std::size_t n) {
        std::string text = "TForm1 F {\n";
        for (std::size_t i = 0; i < n; ++i)
            text += "Tag = 1\n";
        return text + "}\n";
    };
    EXPECT_NO_THROW(parseDescription(values(maxAssignments)));
    f = parseFailure(values(maxAssignments + 1) + "garbage");
    EXPECT_EQ(f.kind(), "EOutOfResources");
    EXPECT_EQ(f.message(), "A description holds at most 2000000 stored values");
    expectPlace(f.place(), static_cast<int>(maxAssignments) + 2, 1);
}

TEST(Parser, EveryPlaceSharesTheOneFileName)
{
    const std::string file(200, 'p');
    const Node root = parseDescription("TForm1 F {\n  Left = 1\n  TButton B {\n    Top = 2\n  }\n}\n", file);
    const auto& a = root.assignments.at(0).place.file;
    const auto& b = root.children.at(0).assignments.at(0).place.file;
    EXPECT_EQ(a, file);
    // Compares addresses, since equal contents would not reveal a copy. The two places lie at
    // different depths of the tree, so the sharing has to reach into children too.
    EXPECT_EQ(&a.str(), &b.str()) << "the name was copied for each place";
}

// --- Deep input ---------------------------------------------------------------------

std::string nestedGroupBoxes(int depth, bool closed)
{
    std::string text = "TForm1 Form1 {\n";
    // Box number i opens on line i + 2, which is where the line numbers in the tests below come
    // from.
    for (int i = 0; i < depth; ++i)
        text += "TGroupBox G" + std::to_string(i) + " {\n";
    // One brace more than there are boxes, as the form has to be closed as well.
    if (closed)
        for (int i = 0; i <= depth; ++i)
            text += "}\n";
    return text;
}

TEST(Parser, DeepNestingParsesWithoutExhaustingTheStack)
{
    const int depth = 10000;
    const Node root = parseDescription(nestedGroupBoxes(depth, true));
    int levels = 0;
    // Follows the first child down in a loop, so the test itself uses no stack for the depth. The
    // innermost box has no children and ends the walk, which makes the count equal to the number
    // of boxes.
    for (const Node* n = &root; !n->children.empty(); n = &n->children.front())
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST(Parser, DeepUnclosedNestingFailsWithAMessage)
{
    const Failure f = parseFailure(nestedGroupBoxes(10000, false));
    EXPECT_EQ(f.message(), "Invalid stream format");
    expectPlace(f.place(), 10002, 1);
}

TEST(Parser, NestingIsBoundedSoThatNoDepthOfTextCanExhaustTheStack)
{
    // At the bound the text is read; one level more is refused at the node
    // that goes too deep, closed or not, however deep the text goes on.
    const int bound = static_cast<int>(maxNesting);
    // The form is not counted as a level: `bound` boxes inside it still parse.
    EXPECT_NO_THROW(parseDescription(nestedGroupBoxes(bound, true)));
    for (const auto& text : {nestedGroupBoxes(bound + 1, true), nestedGroupBoxes(300000, false)}) {
        const Failure f = parseFailure(text);
        EXPECT_EQ(f.message(), "Invalid stream format");
        expectPlace(f.place(), bound + 2, 1);
    }
}

}  // namespace
}  // namespace panel
