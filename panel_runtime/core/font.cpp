#include "core/font.h"

#include "core/failure.h"
#include "core/muldiv.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace panel {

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

Size measureCaption(TextMetrics& metrics, const Font& font, std::string_view caption, bool showAccelChar)
{
    std::string text = (caption.empty() || (showAccelChar && caption == "&")) ? std::string(" ") : std::string(caption);
    if (showAccelChar)
        text = stripAccelerators(text);
    const auto lines = splitLines(text);
    std::int64_t width = 0;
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
