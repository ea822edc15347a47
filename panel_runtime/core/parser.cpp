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
        skipBlank();
        Node root;
        if (!readNodeHeader(root))
            fail();
        std::vector<Node*> open{&root};
        while (!open.empty()) {
            skipBlank();
            if (atEnd())
                fail();
            if (peek() == '}') {
                advance();
                open.pop_back();
                continue;
            }
            const SourcePlace place = here();
            std::string first = readPath();
            if (first.empty())
                fail();
            skipBlank();
            if (peek() == '=') {
                advance();
                Assignment a;
                a.path = std::move(first);
                a.place = place;
                a.value = readValue();
                open.back()->assignments.push_back(std::move(a));
                continue;
            }
            if (first.find('.') != std::string::npos)
                fail();
            if (open.size() > maxNesting)
                throw failures::invalidStream(place);
            Node child;
            child.kind = std::move(first);
            child.place = place;
            readNameAndBrace(child);
            open.back()->children.push_back(std::move(child));
            open.push_back(&open.back()->children.back());
        }
        skipBlank();
        if (!atEnd())
            fail();
        return root;
    }

private:
    [[noreturn]] void fail() { throw failures::invalidStream(here()); }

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

    void skipBlank()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c == '#') {
                while (!atEnd() && !endsLine(peek()))
                    advance();
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                advance();
            } else {
                break;
            }
        }
    }

    std::string readIdent()
    {
        std::string s;
        if (!ascii::startsIdentifier(peek()))
            return s;
        while (!atEnd() && ascii::continuesIdentifier(peek())) {
            s += peek();
            advance();
        }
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
                fail();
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
        skipBlank();
        if (peek() != '{')
            fail();
        advance();
    }

    std::string readString()
    {
        advance();  // opening quote
        std::string s;
        for (;;) {
            if (atEnd() || endsLine(peek()))
                fail();
            char c = peek();
            advance();
            if (c == '"')
                return s;
            if (c != '\\') {
                s += c;
                continue;
            }
            if (atEnd())
                fail();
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
                if (hi < 0) fail();
                advance();
                const int lo = hexDigit(peek());
                if (lo < 0) fail();
                advance();
                s += static_cast<char>(hi * 16 + lo);
                break;
            }
            default: fail();
            }
        }
    }

    std::int64_t readInteger()
    {
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            advance();
        }
        if (!ascii::isDigit(peek()))
            fail();
        // Accumulate as a negative number so that the most negative value fits.
        std::int64_t v = 0;
        constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
        while (ascii::isDigit(peek())) {
            const int d = peek() - '0';
            if (v < (lowest + d) / 10)
                fail();
            v = v * 10 - d;
            advance();
        }
        if (ascii::continuesIdentifier(peek()))
            fail();
        if (!negative) {
            if (v == lowest)
                fail();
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
                fail();
            set.members.push_back(std::move(member));
            skipBlank();
            if (peek() == ',') {
                advance();
                continue;
            }
            if (peek() != ']')
                fail();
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
            fail();
        skipBlank();
        if (peek() != '"')
            fail();
        const std::string name = readString();
        std::optional<Bytes> content;
        if (isPlainAssetName(name) && assets_)
            content = assets_(name);
        if (!content)
            throw failures::invalidStream(place);
        if (content->size() > maxAssetBytes - assetBytes_)
            throw failures::assetsTooLarge(maxAssetBytes, place);
        assetBytes_ += content->size();
        asset_ = std::move(*content);
        return asset_;
    }

    Bytes readBytes()
    {
        skipBlank();
        if (peek() != '{')
            fail();
        advance();
        Bytes bytes;
        for (;;) {
            skipBlank();
            if (atEnd())
                fail();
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
                    throw failures::invalidStream(place);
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
                fail();
            advance();
            const int lo = hexDigit(peek());
            if (lo < 0)
                fail();
            advance();
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
    }

    Value readValue()
    {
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
        fail();
    }

    std::string_view text_;
    const std::string& file_;
    const AssetResolver& assets_;
    std::size_t pos_ = 0;
    std::size_t assetBytes_ = 0;  // pulled in by `file` items so far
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
