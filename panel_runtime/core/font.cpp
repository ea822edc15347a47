#include "core/font.h"

#include "core/failure.h"
#include "core/muldiv.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace panel {

const SharedText& defaultFaceName()
{
    static const SharedText name("MS Sans Serif");
    return name;
}

std::string stripAccelerators(std::string_view caption, int* underlined)
{
    std::string out;
    out.reserve(caption.size());
    if (underlined)
        *underlined = -1;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            out += caption[i];
            continue;
        }
        if (i + 1 >= caption.size())
            break;  // a trailing ampersand marks nothing and is not shown
        ++i;
        if (caption[i] != '&' && underlined)
            *underlined = static_cast<int>(out.size());
        out += caption[i];
    }
    return out;
}

char32_t acceleratorKey(std::string_view caption)
{
    int at = -1;
    const std::string shown = stripAccelerators(caption, &at);
    if (at < 0)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(shown.data()) + at;
    const std::size_t left = shown.size() - static_cast<std::size_t>(at);
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return lead;
    // The underlined character may take several bytes; only a whole, valid
    // one is a key.
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || length > left || lead >= 0xF5)
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return code;
}

bool isAcceleratorKey(char32_t typed, char32_t key)
{
    auto fold = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; };
    return key != 0 && fold(typed) == fold(key);
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

TabStops::TabStops(TextMetrics& metrics, const Font& font)
    : width_(8 * std::int64_t{metrics.averageCharWidth(font)})
{
}

std::int64_t TabStops::after(std::int64_t x) const { return width_ > 0 ? (x / width_ + 1) * width_ : x; }

// Widths add up in 64 bits: a caption of a mebibyte in a large font is
// wider than an int holds, and what it measures is kept for the caller to
// judge.
std::int64_t expandedWidth(TextMetrics& metrics, const Font& font, std::string_view line)
{
    const TabStops tabs(metrics, font);
    std::int64_t x = 0;
    std::size_t start = 0;
    for (;;) {
        const auto t = line.find('\t', start);
        x += metrics.textWidth(font, line.substr(start, t == std::string_view::npos ? t : t - start));
        if (t == std::string_view::npos)
            return x;
        x = tabs.after(x);
        start = t + 1;
    }
}

std::vector<std::string_view> wrapLines(TextMetrics& metrics, const Font& font, std::string_view text, int width)
{
    const TabStops tabs(metrics, font);
    // x after `part` drawn from x, tabs expanded. Words are measured one at
    // a time, so a long caption costs its length, not its length squared.
    auto advance = [&](std::int64_t x, std::string_view part) {
        for (;;) {
            const auto t = part.find('\t');
            x += metrics.textWidth(font, part.substr(0, t));
            if (t == std::string_view::npos)
                return x;
            x = tabs.after(x);
            part = part.substr(t + 1);
        }
    };
    std::vector<std::string_view> lines;
    for (std::string_view rest : splitLines(text)) {
        for (;;) {
            // The longest run of whole words that fits: each space ends a
            // candidate; the first word is taken whatever its width.
            std::size_t end = rest.find(' ');
            if (end == std::string_view::npos) {
                lines.push_back(rest);
                break;
            }
            std::int64_t x = advance(0, rest.substr(0, end));
            while (end < rest.size()) {
                const std::size_t next = rest.find(' ', end + 1);
                const std::size_t candidate = next == std::string_view::npos ? rest.size() : next;
                const std::int64_t after = advance(x, rest.substr(end, candidate - end));
                if (after > width)
                    break;
                x = after;
                end = candidate;
            }
            // Spaces at the break belong to neither line.
            std::size_t lineEnd = end;
            while (lineEnd > 0 && rest[lineEnd - 1] == ' ')
                --lineEnd;
            std::size_t start = end;
            while (start < rest.size() && rest[start] == ' ')
                ++start;
            lines.push_back(rest.substr(0, end == rest.size() ? end : lineEnd));
            if (start >= rest.size())
                break;
            rest = rest.substr(start);
        }
    }
    return lines;
}

Size measureCaption(TextMetrics& metrics, const Font& font, std::string_view caption, bool showAccelChar,
                    std::optional<int> wrapWidth)
{
    std::string text = (caption.empty() || (showAccelChar && caption == "&")) ? std::string(" ") : std::string(caption);
    if (showAccelChar)
        text = stripAccelerators(text);
    const auto lines = wrapWidth ? wrapLines(metrics, font, text, *wrapWidth) : splitLines(text);
    std::int64_t width = 0;
    if (wrapWidth)
        width = *wrapWidth;
    else
        for (auto line : lines)
            width = std::max(width, expandedWidth(metrics, font, line));
    const std::int64_t height = static_cast<std::int64_t>(lines.size()) * metrics.lineHeight(font);
    // A size an int cannot hold would be a wrong one, whichever way it were
    // cut: no control takes it.
    constexpr std::int64_t largest = std::numeric_limits<int>::max();
    if (width > largest || height > largest)
        throw failures::textTooLarge(width, height);
    return {static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace panel
