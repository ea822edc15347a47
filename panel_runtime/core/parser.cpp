#include "core/parser.h"

#include "core/ascii.h"
#include "core/failure.h"

#include <cstdint>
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
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
        else if (text_.substr(0, 2) == "\xFF\xFE" || text_.substr(0, 2) == "\xFE\xFF" || firstCharacterIsWide)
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
                advance();
                open.pop_back();
                continue;
            }
            SourcePlace place = here();
            std::string first = readPath();
            if (first.empty())
                fail("expected a property, a component or the '}' of " + opened(*open.back()) + ", found " +
                     found());
            skipBlank();
            if (peek() == '=') {
                if (++assignments_ > maxAssignments)
                    throw failures::tooManyValues(maxAssignments, place);
                advance();
                // Made in its place: an assignment is moved no more than
                // its list's growth moves it.
                Value value = readValue();
                // Room for a component's usual values at once: growing the
                // list one doubling at a time moved each value twice.
                std::vector<Assignment>& list = open.back()->assignments;
                if (list.empty())
                    list.reserve(8);
                Assignment& made = list.emplace_back();
                made.path = std::move(first);
                made.value = std::move(value);
                made.place = std::move(place);
                continue;
            }
            if (first.find('.') != std::string::npos)
                fail("expected '=' after \"" + first + "\", found " + found());
            if (open.size() > maxNesting)
                throw failures::invalidStream(
                    place, "components nest more than " + std::to_string(maxNesting) + " levels deep");
            if (++components_ > maxComponents)
                throw failures::tooManyComponents(maxComponents, place);
            // Made where it stays, not moved there.
            Node& child = open.back()->children.emplace_back();
            child.kind = std::move(first);
            child.place = std::move(place);
            readNameAndBrace(child);
            open.push_back(&child);
        }
        skipBlank();
        if (!atEnd())
            fail("expected the end of the text after the window's closing '}', found " + found());
        return root;
    }

private:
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

    SourcePlace here() const { return {file_, line_, column_}; }
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    // A line ends at a line feed, a carriage return, or the two together
    // (counted once); a column is a character, as an editor counts it, not
    // a byte of its UTF-8 form.
    void advance()
    {
        const char c = text_[pos_];
        if (c == '\r' || (c == '\n' && (pos_ == 0 || text_[pos_ - 1] != '\r'))) {
            ++line_;
            column_ = 1;
        } else if (c != '\n' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column_;
        }
        ++pos_;
    }
    static bool endsLine(char c) { return c == '\n' || c == '\r'; }

    // Moves over `n` bytes that end no line (a comment, a run of a
    // string's characters): the column counts their characters.
    void advanceInLine(std::size_t n)
    {
        for (std::size_t i = pos_; i < pos_ + n; ++i)
            column_ += (static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80;
        pos_ += n;
    }

    // Blanks and comments, the most of a description's bytes, in runs. A
    // line ends at a line feed, a carriage return, or the two together.
    void skipBlank()
    {
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        std::size_t p = pos_;
        for (;;) {
            const std::size_t run = p;
            while (p < size && (data[p] == ' ' || data[p] == '\t'))
                ++p;
            column_ += static_cast<int>(p - run);
            if (p >= size)
                break;
            const char c = data[p];
            if (c == '\n' || c == '\r') {
                ++p;
                if (c == '\r' && p < size && data[p] == '\n')
                    ++p;
                ++line_;
                column_ = 1;
            } else if (c == '#') {
                pos_ = p;
                const std::size_t end = text_.find_first_of("\r\n", p);
                advanceInLine((end == std::string_view::npos ? size : end) - p);
                p = pos_;
            } else {
                break;
            }
        }
        pos_ = p;
    }

    // An identifier is ASCII: one column a byte.
    std::string readIdent()
    {
        if (!ascii::startsIdentifier(peek()))
            return {};
        std::size_t end = pos_ + 1;
        while (end < text_.size() && ascii::continuesIdentifier(text_[end]))
            ++end;
        std::string s(text_.substr(pos_, end - pos_));
        column_ += static_cast<int>(end - pos_);
        pos_ = end;
        return s;
    }

    // A property path: identifiers joined by dots.
    std::string readPath()
    {
        std::string s = readIdent();
        while (!s.empty() && peek() == '.') {
            advance();
            std::string part = readIdent();
            if (part.empty())
                fail("expected a property's name after \"" + s + ".\", found " + found());
            s += '.';
            s += part;
        }
        return s;
    }

    bool readNodeHeader(Node& node)
    {
        node.place = here();
        node.kind = readIdent();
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
            node.name = readIdent();
        const bool glued = !node.name.empty() && !atEnd() && !endsLine(peek()) && peek() != ' ' && peek() != '\t';
        skipBlank();
        if (peek() == '{') {
            advance();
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
        const int startLine = line_, startColumn = column_;
        const auto unclosed = [&](const std::string& what) {
            fail("unclosed string: the string opened at " + placeText({{}, startLine, startColumn}) + what);
        };
        advance();  // opening quote
        std::string s;
        for (;;) {
            // The characters up to the next quote, escape or line end, in
            // one run.
            std::size_t end = pos_;
            while (end < text_.size() && text_[end] != '"' && text_[end] != '\\' && !endsLine(text_[end]))
                ++end;
            s.append(text_.substr(pos_, end - pos_));
            advanceInLine(end - pos_);
            if (atEnd() || endsLine(peek()))
                unclosed(" has no closing '\"' before " + found());
            char c = peek();
            advance();
            if (c == '"')
                return s;
            if (atEnd())
                unclosed(" ends in a '\\'");
            if (endsLine(peek()))
                unclosed(" has no closing '\"' before " + found());
            c = peek();
            advance();
            switch (c) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'x': {
                const int hi = hexDigit(peek());
                if (hi < 0) fail("expected two hexadecimal digits after \\x, found " + found());
                advance();
                const int lo = hexDigit(peek());
                if (lo < 0) fail("expected two hexadecimal digits after \\x, found " + found());
                advance();
                s += static_cast<char>(hi * 16 + lo);
                break;
            }
            default: {
                // Back at the escaped character, where the fault is.
                --pos_;
                --column_;
                throw failures::invalidStream(here(), "unknown escape " + found() +
                                                          " after '\\' in a string (known: \\\" \\\\ \\n \\r \\t \\xHH)");
            }
            }
        }
    }

    std::int64_t readInteger()
    {
        static const std::string tooLarge = "the number lies beyond the 64-bit integers (-9223372036854775808 to "
                                            "9223372036854775807)";
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            advance();
        }
        if (!ascii::isDigit(peek()))
            fail("expected a digit after '-', found " + found());
        // Accumulate as a negative number so that the most negative value fits.
        std::int64_t v = 0;
        constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
        while (ascii::isDigit(peek())) {
            const int d = peek() - '0';
            if (v < (lowest + d) / 10)
                fail(tooLarge);
            v = v * 10 - d;
            advance();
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

    SetValue readSet()
    {
        advance();  // [
        SetValue set;
        skipBlank();
        if (peek() == ']') {
            advance();
            return set;
        }
        for (;;) {
            skipBlank();
            std::string member = readIdent();
            if (member.empty())
                fail("expected the name of a member of the set, found " + found());
            set.members.push_back(std::move(member));
            skipBlank();
            if (peek() == ',') {
                advance();
                continue;
            }
            if (peek() != ']')
                fail("expected ',' or ']' after the member \"" + set.members.back() + "\", found " + found());
            advance();
            return set;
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
        advance();
        Bytes bytes;
        for (;;) {
            skipBlank();
            if (atEnd())
                fail("'}' missing for the bytes opened at " + placeText(start));
            const char c = peek();
            if (c == '}') {
                advance();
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
            advance();
            const int lo = hexDigit(peek());
            if (lo < 0)
                fail("expected the second hexadecimal digit of a byte, found " + found());
            advance();
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
    }

    Value readValue()
    {
        while (peek() == ' ' || peek() == '\t')
            advance();
        // A character written as #63 reads as a comment here, and the next
        // line as this value: said at the '#', where the author wrote it.
        if (peek() == '#' && ascii::isDigit(pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0'))
            fail(characterCodeHint());
        skipBlank();
        const char c = peek();
        if (c == '"')
            return readString();
        if (c == '[')
            return readSet();
        if (c == '-' || ascii::isDigit(c))
            return readInteger();
        if (ascii::startsIdentifier(c)) {
            std::string id = readIdent();
            if (id == "bytes")
                return readBytes();
            return Identifier{std::move(id)};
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
    int column_ = 1;
};

}  // namespace

Node parseDescription(std::string_view text, const std::string& fileName, const AssetResolver& assets)
{
    return Parser(text, fileName, assets).parse();
}

}  // namespace panel
