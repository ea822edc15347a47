#include "core/parser.h"

#include "core/ascii.h"
#include "core/failure.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace panel {

bool isPlainAssetName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    for (char c : name) {
        if (!ascii::isLetterOrDigit(c) && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

namespace {

// What a byte block holds, as a fault in one names it.
constexpr const char* byteBlockItems =
    "expected hexadecimal digit pairs, a string, file \"NAME\" or sized file \"NAME\" in the bytes";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes that start a blank, a line's end or a comment.
struct BlankBytes {
    bool starts[256] = {};
    constexpr BlankBytes()
    {
        for (const char c : {' ', '\t', '\n', '\r', '#'})
            starts[static_cast<unsigned char>(c)] = true;
    }
};
constexpr BlankBytes blankBytes{};

class Parser {
public:
    Parser(std::string_view text, const std::string& file, const AssetResolver& assets)
        : text_(text), file_(file), assets_(assets) {}

    // Nodes are read without recursion; how deep they may nest is bounded
    // (maxNesting) because the tree itself is destroyed recursively.
    Node parse()
    {
        // A UTF-8 byte-order mark (as some editors write one) is no part of
        // the text. A text in UTF-16 or UTF-32 (a mark of its own, or a NUL
        // byte beside a letter in its first character) is named as such
        // rather than left to fail as an unknown character. Nothing but NUL
        // bytes there is no text in any encoding: an invalid stream.
        const bool firstCharacterIsWide = text_.size() >= 2 && (text_[0] == '\0' || text_[1] == '\0') &&
                                          text_.substr(0, 4).find_first_not_of('\0') != std::string_view::npos;
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
            beginLine(pos_);
        } else if (text_.substr(0, 2) == "\xFF\xFE" || text_.substr(0, 2) == "\xFE\xFF" || firstCharacterIsWide)
            throw failures::notUtf8(here());
        if (!text_.empty() && text_.find_first_not_of('\0') == std::string_view::npos)
            fail("the file holds nothing but NUL bytes: it is no text at all");
        skipBlank();
        Node root;
        if (!readNodeHeader(root))
            fail("expected the window, as in TForm1 Form1 {, found " + found());
        std::vector<Node*> open{&root};
        while (!open.empty()) {
            skipBlank();
            if (atEnd())
                fail("'}' missing for " + opened(*open.back()));
            if (peek() == '}') {
                step();
                open.pop_back();
                continue;
            }
            // Where it starts: made a place, which shares the file's name,
            // only where it is kept or told.
            const int line = line_, column = this->column();
            // A view of the text: the path is copied once, into what it
            // names, when it is known whether that is a value or a child.
            const std::string_view first = readPath();
            if (first.empty())
                fail("expected a property, a component or the '}' of " + opened(*open.back()) + ", found " +
                     found());
            // The usual " = " after a property's name, or else blanks of
            // any kind.
            if (pos_ + 1 < text_.size() && text_[pos_] == ' ' && text_[pos_ + 1] == '=')
                step();
            else
                skipBlank();
            if (peek() == '=') {
                if (++assignments_ > maxAssignments)
                    throw failures::tooManyValues(maxAssignments, placeAt(line, column));
                step();
                // Made in its place, its value read into it: an assignment
                // is moved no more than its list's growth moves it.
                Assignment& made = addTo(open.back()->assignments);
                // Appended to the empty text: std::string's cheapest copy
                // (an assignment replaces, which takes a general path).
                made.path.append(first);
                keepPlace(made.place, line, column);
                readValue(made.value);
                continue;
            }
            if (first.find('.') != std::string_view::npos)
                fail("expected '=' after \"" + std::string(first) + "\", found " + found());
            if (open.size() > maxNesting)
                throw failures::invalidStream(
                    placeAt(line, column), "components nest more than " + std::to_string(maxNesting) + " levels deep");
            if (++components_ > maxComponents)
                throw failures::tooManyComponents(maxComponents, placeAt(line, column));
            // Made where it stays, not moved there.
            Node& child = addTo(open.back()->children);
            child.kind.append(first);
            keepPlace(child.place, line, column);
            readNameAndBrace(child);
            open.push_back(&child);
        }
        skipBlank();
        if (!atEnd())
            fail("expected the end of the text after the window's closing '}', found " + found());
        return root;
    }

private:
    // A new last item of a component's values or children, made in the
    // list. The list starts with room for a component's usual count at
    // once: growing it one doubling at a time moved each item twice.
    template <typename Item>
    static Item& addTo(std::vector<Item>& list)
    {
        if (list.empty())
            list.reserve(8);
        return list.emplace_back();
    }

    [[noreturn]] void fail(std::string reason) { throw failures::invalidStream(here(), std::move(reason)); }

    // What stands at the current place, as a reason names it: the whole
    // character (all the bytes of its UTF-8 form), or the end of the line or
    // of the text.
    std::string found() const
    {
        if (atEnd())
            return "the end of the text";
        if (endsLine(peek()))
            return "the end of the line";
        std::size_t n = 1;
        while (pos_ + n < text_.size() && (static_cast<unsigned char>(text_[pos_ + n]) & 0xC0) == 0x80 && n < 4)
            ++n;
        return "'" + std::string(text_.substr(pos_, n)) + "'";
    }

    static std::string placeText(const SourcePlace& p)
    {
        return std::to_string(p.line) + ":" + std::to_string(p.column);
    }

    // "TGroupBox GroupBox1 opened at 12:5"
    static std::string opened(const Node& node)
    {
        std::string s = node.kind;
        if (!node.name.empty())
            s += " " + node.name;
        return s + " opened at " + placeText(node.place);
    }

    SourcePlace here() const { return {file_, line_, column()}; }
    SourcePlace placeAt(int line, int column) const { return {file_, line, column}; }
    // Set in the place kept in the tree, with no place made on the way.
    void keepPlace(SourcePlace& place, int line, int column) const
    {
        place.file = file_;
        place.line = line;
        place.column = column;
    }
    // A column is a character, as an editor counts it, not a byte of its
    // UTF-8 form: the bytes since the line's start, less the continuation
    // bytes among them. Only strings and comments hold any, so the rest of
    // the text is read with no count kept.
    int column() const { return static_cast<int>(pos_ - lineStart_ - continuationBytes_) + 1; }
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    // Moves over one byte that ends no line and is no continuation byte
    // (a sign, a brace, a quote, a digit, an escaped character): one column.
    // Lines end only in blanks, which skipBlank passes.
    void step() { ++pos_; }
    void beginLine(std::size_t at)
    {
        lineStart_ = at;
        continuationBytes_ = 0;
    }
    static bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
    // What ends a run of a string's characters: its closing quote, an
    // escape, or the end of the line (where the string is unclosed).
    static bool endsStringRun(char c)
    {
        constexpr std::uint64_t ends = 1ull << '"' | 1ull << '\n' | 1ull << '\r';
        const auto b = static_cast<unsigned char>(c);
        return b < 64 ? (ends >> b & 1) != 0 : c == '\\';
    }
    static bool endsLine(char c) { return c == '\n' || c == '\r'; }

    // Moves over `n` bytes that end no line (a comment): the column counts
    // their characters.
    void advanceInLine(std::size_t n)
    {
        const char* const data = text_.data();
        std::size_t continuations = 0;
        for (std::size_t i = pos_; i < pos_ + n; ++i)
            continuations += isContinuation(data[i]);
        continuationBytes_ += continuations;
        pos_ += n;
    }

    // What skipBlank passes over: a blank, a line's end or a comment. A
    // table, looked up for nearly every token.
    static bool startsBlank(char c) { return blankBytes.starts[static_cast<unsigned char>(c)]; }

    // Blanks and comments, the most of a description's bytes, in runs. A
    // line ends at a line feed, a carriage return, or the two together.
    void skipBlank()
    {
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        std::size_t p = pos_;
        while (p < size && startsBlank(data[p])) {
            const char c = data[p];
            if (c == '\n' || c == '\r') {
                ++p;
                if (c == '\r' && p < size && data[p] == '\n')
                    ++p;
                ++line_;
                beginLine(p);
            } else if (c == '#') {  // a comment, to the end of its line
                pos_ = p;
                const std::size_t end = text_.find_first_of("\r\n", p);
                advanceInLine((end == std::string_view::npos ? size : end) - p);
                p = pos_;
            } else {
                p = afterBlanks(p);
            }
        }
        pos_ = p;
    }

    // Where the run of spaces and tabs from `p` ends. The indentation that
    // starts each line is most of a description's blanks: its spaces are
    // passed eight at a time.
    std::size_t afterBlanks(std::size_t p) const
    {
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        constexpr std::uint64_t spaces = 0x2020202020202020u;
        static_assert(std::endian::native == std::endian::little, "the blanks are read as little-endian words");
        for (;;) {
            if (p + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, data + p, 8);
                const std::uint64_t other = word ^ spaces;
                if (other == 0) {
                    p += 8;
                    continue;
                }
                // The first byte that is no space, in the text's order (the
                // word was read least significant byte first).
                p += static_cast<std::size_t>(std::countr_zero(other) / 8);
            } else {
                while (p < size && data[p] == ' ')
                    ++p;
            }
            if (p < size && data[p] == '\t') {
                ++p;
                continue;
            }
            return p;
        }
    }

    // An identifier is ASCII: one column a byte. A view of the text.
    std::string_view readIdent()
    {
        if (!ascii::startsIdentifier(peek()))
            return {};
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        std::size_t end = pos_ + 1;
        while (end < size && ascii::continuesIdentifier(data[end]))
            ++end;
        const std::string_view s(data + pos_, end - pos_);
        pos_ = end;
        return s;
    }

    // A property path: identifiers joined by dots, with nothing between
    // them, so a view of the text.
    std::string_view readPath()
    {
        const std::size_t start = pos_;
        if (readIdent().empty())
            return {};
        while (peek() == '.') {
            step();
            if (readIdent().empty())
                fail("expected a property's name after \"" + std::string(text_.substr(start, pos_ - start)) +
                     "\", found " + found());
        }
        return text_.substr(start, pos_ - start);
    }

    bool readNodeHeader(Node& node)
    {
        node.place = here();
        node.kind.append(readIdent());
        if (node.kind.empty())
            return false;
        readNameAndBrace(node);
        return true;
    }

    void readNameAndBrace(Node& node)
    {
        skipBlank();
        if (peek() == '"')
            node.name = readString();
        else if (ascii::startsIdentifier(peek()))
            node.name.append(readIdent());
        const bool glued = !node.name.empty() && !atEnd() && !endsLine(peek()) && peek() != ' ' && peek() != '\t';
        skipBlank();
        if (peek() == '{') {
            step();
            return;
        }
        const std::string after = "\"" + node.kind + (node.name.empty() ? "" : " " + node.name) + "\"";
        const auto c = static_cast<unsigned char>(peek());
        if (node.name.empty() && ascii::isDigit(peek()))
            fail("a component's name starts with a letter or '_', found " + found());
        if (glued && c >= 0x80)
            fail("a component's name holds only ASCII letters, digits and '_' (or is written as a string), found " +
                 found());
        if (!node.name.empty())
            fail("expected '{' after " + after + ", found " + found());
        fail("expected '=' or '{' after " + after + ", found " + found());
    }

    std::string readString()
    {
        std::string s;
        readString(s);
        return s;
    }

    // The string at the current place, appended to `s`.
    void readString(std::string& s)
    {
        const int startLine = line_, startColumn = column();
        const auto unclosed = [&](const std::string& what) {
            fail("unclosed string: the string opened at " + placeText({{}, startLine, startColumn}) + what);
        };
        step();  // opening quote
        for (;;) {
            // The characters up to the next quote, escape or line end, in
            // one run, its continuation bytes counted on the way.
            const char* const data = text_.data();
            const std::size_t size = text_.size();
            std::size_t end = pos_;
            std::size_t continuations = 0;
            while (end < size && !endsStringRun(data[end])) {
                continuations += isContinuation(data[end]);
                ++end;
            }
            s.append(data + pos_, end - pos_);
            continuationBytes_ += continuations;
            pos_ = end;
            if (atEnd() || endsLine(peek()))
                unclosed(" has no closing '\"' before " + found());
            char c = peek();
            step();
            if (c == '"')
                return;
            if (atEnd())
                unclosed(" ends in a '\\'");
            if (endsLine(peek()))
                unclosed(" has no closing '\"' before " + found());
            c = peek();
            step();
            switch (c) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'x': {
                const int hi = hexDigit(peek());
                if (hi < 0) fail("expected two hexadecimal digits after \\x, found " + found());
                step();
                const int lo = hexDigit(peek());
                if (lo < 0) fail("expected two hexadecimal digits after \\x, found " + found());
                step();
                s += static_cast<char>(hi * 16 + lo);
                break;
            }
            default: {
                // Back at the escaped character, where the fault is.
                --pos_;
                throw failures::invalidStream(here(), "unknown escape " + found() +
                                                          " after '\\' in a string (known: \\\" \\\\ \\n \\r \\t \\xHH)");
            }
            }
        }
    }

    std::int64_t readInteger()
    {
        constexpr const char* tooLarge = "the number lies beyond the 64-bit integers (-9223372036854775808 to "
                                         "9223372036854775807)";
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            step();
        }
        if (!ascii::isDigit(peek()))
            fail("expected a digit after '-', found " + found());
        // Accumulate as a negative number so that the most negative value fits.
        std::int64_t v = 0;
        constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
        // v * 10 - d stays at or above `lowest` while v is above lowest / 10,
        // and at it, for a last digit up to lowest's own.
        constexpr std::int64_t lowestTenth = lowest / 10;
        constexpr int lowestLastDigit = -static_cast<int>(lowest % 10);
        // Digits are ASCII and end no line: one column a byte.
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        while (pos_ < size && ascii::isDigit(data[pos_])) {
            const int d = data[pos_] - '0';
            if (v < lowestTenth || (v == lowestTenth && d > lowestLastDigit))
                fail(tooLarge);
            v = v * 10 - d;
            ++pos_;
        }
        if (ascii::continuesIdentifier(peek()))
            fail("expected the end of the number, found " + found());
        if (!negative) {
            if (v == lowest)
                fail(tooLarge);
            v = -v;
        }
        return v;
    }

    void readSet(SetValue& set)
    {
        step();  // [
        skipBlank();
        if (peek() == ']') {
            step();
            return;
        }
        for (;;) {
            skipBlank();
            const std::string_view member = readIdent();
            if (member.empty())
                fail("expected the name of a member of the set, found " + found());
            set.members.emplace_back(member);
            skipBlank();
            if (peek() == ',') {
                step();
                continue;
            }
            if (peek() != ']')
                fail("expected ',' or ']' after the member \"" + set.members.back() + "\", found " + found());
            step();
            return;
        }
    }

    // `file "NAME"` at the current place: the asset's bytes. Fails at the
    // `file` word when the name is not a plain one, the asset is missing or
    // the description's assets would pass their cap.
    const Bytes& readAsset()
    {
        const SourcePlace place = here();
        if (readIdent() != "file")
            throw failures::invalidStream(place, byteBlockItems);
        skipBlank();
        if (peek() != '"')
            fail("expected the asset's name in double quotes after file, as in file \"bulb.jpg\", found " + found());
        const std::string name = readString();
        if (!isPlainAssetName(name))
            throw failures::invalidStream(place, "cannot read the asset \"" + name +
                                                     "\": an asset is a file beside the description, named "
                                                     "without folders (letters, digits, '_', '-' and '.', not "
                                                     "first)");
        AssetLookup asset = assets_ ? assets_(name) : AssetLookup{std::nullopt, "no assets are given"};
        if (!asset.bytes)
            throw failures::invalidStream(place, "cannot read the asset \"" + name + "\": " +
                                                     (asset.reason.empty() ? "there is no such asset" : asset.reason));
        if (asset.bytes->size() > maxAssetBytes - assetBytes_)
            throw failures::assetsTooLarge(maxAssetBytes, place);
        assetBytes_ += asset.bytes->size();
        asset_ = std::move(*asset.bytes);
        return asset_;
    }

    Bytes readBytes()
    {
        skipBlank();
        if (peek() != '{')
            fail("expected '{' after bytes, found " + found());
        const SourcePlace start = here();
        step();
        Bytes bytes;
        for (;;) {
            skipBlank();
            if (atEnd())
                fail("'}' missing for the bytes opened at " + placeText(start));
            const char c = peek();
            if (c == '}') {
                step();
                return bytes;
            }
            if (c == '"') {
                const std::string s = readString();
                bytes.insert(bytes.end(), s.begin(), s.end());
                continue;
            }
            if (c == 'f' && text_.substr(pos_, 4) == "file") {
                const Bytes& content = readAsset();
                bytes.insert(bytes.end(), content.begin(), content.end());
                continue;
            }
            // `sized file "NAME"`: the asset's length in four bytes, least
            // significant first, then the asset, so that a block that
            // carries an asset's length needs no hand-kept count.
            if (c == 's' && text_.substr(pos_, 5) == "sized") {
                const SourcePlace place = here();
                if (readIdent() != "sized")
                    throw failures::invalidStream(place, byteBlockItems);
                skipBlank();
                if (text_.substr(pos_, 4) != "file")
                    throw failures::sizedWithoutFile(place);
                const Bytes& content = readAsset();
                // The cap on all assets together keeps the length well
                // within four bytes.
                static_assert(maxAssetBytes <= std::numeric_limits<std::uint32_t>::max());
                const auto n = static_cast<std::uint32_t>(content.size());
                for (int shift = 0; shift < 32; shift += 8)
                    bytes.push_back(static_cast<std::uint8_t>(n >> shift));
                bytes.insert(bytes.end(), content.begin(), content.end());
                continue;
            }
            const int hi = hexDigit(c);
            if (hi < 0)
                fail(std::string(byteBlockItems) + ", found " + found());
            step();
            const int lo = hexDigit(peek());
            if (lo < 0)
                fail("expected the second hexadecimal digit of a byte, found " + found());
            step();
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
    }

    // The value at the current place, into `value`, which holds none yet.
    // Most values are numbers and strings, read here; the rest, and blanks
    // other than the one space before a value, out of line, so that the
    // usual value costs a call that saves few registers.
    void readValue(Value& value)
    {
        // The one space that usually follows the '='.
        if (peek() == ' ')
            step();
        if (startsBlank(peek()))
            skipBlankBeforeValue();
        const char c = peek();
        if (c == '-' || ascii::isDigit(c)) {
            value = readInteger();
            return;
        }
        if (c == '"')
            return readString(value.emplace<std::string>());
        readOtherValue(value, c);
    }

    [[gnu::noinline]] void skipBlankBeforeValue()
    {
        pos_ = afterBlanks(pos_);
        // A character written as #63 reads as a comment here, and the next
        // line as this value: said at the '#', where the author wrote it.
        if (peek() == '#' && ascii::isDigit(pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0'))
            fail(characterCodeHint());
        // The value on a line of its own.
        skipBlank();
    }

    [[gnu::noinline]] void readOtherValue(Value& value, char c)
    {
        if (c == '[')
            return readSet(value.emplace<SetValue>());
        if (ascii::startsIdentifier(c)) {
            const std::string_view id = readIdent();
            if (id == "bytes")
                value.emplace<Bytes>(readBytes());
            else
                value.emplace<Identifier>().name.append(id);
            return;
        }
        if (c == '$')
            fail(hexadecimalHint());
        fail("expected a value (a number, a name, a string, a set or bytes), found " + found());
    }

    // The digits that follow the current character.
    std::string_view digitsAfter(bool hex) const
    {
        std::size_t end = pos_ + 1;
        while (end < text_.size() && (hex ? hexDigit(text_[end]) >= 0 : ascii::isDigit(text_[end])))
            ++end;
        return text_.substr(pos_ + 1, end - pos_ - 1);
    }

    std::string characterCodeHint() const
    {
        const std::string_view digits = digitsAfter(false);
        std::string hint = "'#' starts a comment; a character is written as its code, as in " + std::string(digits);
        if (digits.size() <= 3) {
            const int code = std::stoi(std::string(digits));
            if (code > 0x20 && code < 0x7F && code != '"' && code != '\\')
                hint += ", or as a string of one character, as in \"" + std::string(1, static_cast<char>(code)) + "\"";
        }
        return hint;
    }

    std::string hexadecimalHint() const
    {
        const std::string_view digits = digitsAfter(true);
        std::string hint = "numbers are written in decimal";
        if (!digits.empty() && digits.size() <= 8) {
            std::uint64_t v = 0;
            for (char d : digits)
                v = v * 16 + static_cast<std::uint64_t>(hexDigit(d));
            hint += ", as in " + std::to_string(v) + " for $" + std::string(digits);
        }
        return hint + ", found '$'";
    }

    std::string_view text_;
    const SharedText file_;  // one copy of the name, shared by every place
    const AssetResolver& assets_;
    std::size_t pos_ = 0;
    std::size_t assetBytes_ = 0;  // pulled in by `file` items so far
    std::size_t components_ = 0;  // read so far, below the window
    std::size_t assignments_ = 0;
    Bytes asset_;                 // the last one read
    int line_ = 1;
    std::size_t lineStart_ = 0;          // where the current line starts
    std::size_t continuationBytes_ = 0;  // in it, before the current place
};

}  // namespace

Node parseDescription(std::string_view text, const std::string& fileName, const AssetResolver& assets)
{
    return Parser(text, fileName, assets).parse();
}

}  // namespace panel
