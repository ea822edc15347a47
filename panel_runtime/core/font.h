#pragma once

#include "core/colors.h"
#include "core/enumeration.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace panel {

// A font's styles are a set: fsBold is bit 0, fsItalic bit 1, ...
#define PANEL_FONT_STYLES(X) X(fsBold) X(fsItalic) X(fsUnderline) X(fsStrikeOut)
namespace ordinals {
enum : int { PANEL_FONT_STYLES(PANEL_ENUMERATOR) };
}
enum FontStyle : int { PANEL_FONT_STYLES(PANEL_FLAG) };

// The five stored values of a font. A negative height is the em height in
// pixels, a positive one the height of the character cell.
struct Font {
    std::string name = "MS Sans Serif";
    int height = -11;
    Color color = colors::clWindowText;
    int charset = 1;  // DEFAULT_CHARSET
    int style = 0;
    bool operator==(const Font&) const = default;
};

// Text measurement on the screen in use. The platform layer provides it; the
// loader and the kinds only ask.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Height of the text "0", which is the font's line height.
    virtual int lineHeight(const Font& font) = 0;
    // Advance width of one line of plain text (no tabs, no ampersands), in
    // 64 bits: a long line in a large font is wider than an int holds.
    virtual std::int64_t textWidth(const Font& font, std::string_view line) = 0;
    // The font's average character width, which sets the tab stops.
    virtual int averageCharWidth(const Font& font) = 0;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// Removes the accelerator marks of a caption: "&&" shows one ampersand, and
// an ampersand before any other character is not shown. Gives the index of
// the underlined character in the result, or -1.
std::string stripAccelerators(std::string_view caption, int* underlined = nullptr);

// Size of a caption drawn left-aligned on lines broken only at line breaks,
// tabs expanded, accelerator marks handled as in drawing. An empty caption,
// or a lone "&", is measured as one space. A caption wider or higher than
// an int holds has no size a control can take: it fails with
// failures::textTooLarge, naming the size it measured.
Size measureCaption(TextMetrics& metrics, const Font& font, std::string_view caption, bool showAccelChar = true);

// Splits text at "\r\n", "\n" and "\r".
std::vector<std::string_view> splitLines(std::string_view text);

// The tab stops of a font, for measuring and drawing alike: one at every
// eighth average character.
class TabStops {
public:
    TabStops(TextMetrics& metrics, const Font& font);
    // Where text goes on after a tab at x: the next stop (x itself for a
    // font of no width).
    std::int64_t after(std::int64_t x) const;

private:
    std::int64_t width_;
};

// Width of one line with its tabs expanded, in 64 bits.
std::int64_t expandedWidth(TextMetrics& metrics, const Font& font, std::string_view line);

}  // namespace panel
