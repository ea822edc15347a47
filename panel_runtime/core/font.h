#pragma once

#include "core/colors.h"
#include "core/enumeration.h"
#include "core/shared_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// A font's styles are a set: fsBold is bit 0, fsItalic bit 1, ...
#define PANEL_FONT_STYLES(X) X(fsBold) X(fsItalic) X(fsUnderline) X(fsStrikeOut)
namespace ordinals {
enum : int { PANEL_FONT_STYLES(PANEL_ENUMERATOR) };
}
enum FontStyle : int { PANEL_FONT_STYLES(PANEL_FLAG) };

// The five stored values of a font. A negative height is the em height in
// pixels, a positive one the height of the character cell.
// The face name a font has unless a description stores another; one text
// that every such font shares.
const SharedText& defaultFaceName();

struct Font {
    // Shared by every control that inherits the font.
    SharedText name = defaultFaceName();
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

// The character that a caption underlines, as a code point, or 0 for none
// (no mark, or a mark before a byte that starts no UTF-8 character).
char32_t acceleratorKey(std::string_view caption);
// Whether a typed character is that key: letter case aside for the Latin
// letters, exactly for any other character.
bool isAcceleratorKey(char32_t typed, char32_t key);

// Size of a caption drawn left-aligned on lines broken at line breaks and,
// given a wrap width, at word boundaries within it (wrapLines), tabs
// expanded, accelerator marks handled as in drawing. An empty caption, or a
// lone "&", is measured as one space. With a wrap width the width is that
// width: the lines are broken to it, the block is as high as they need. A
// caption wider or higher than an int holds has no size a control can take:
// it fails with failures::textTooLarge, naming the size it measured.
Size measureCaption(TextMetrics& metrics, const Font& font, std::string_view caption, bool showAccelChar = true,
                    std::optional<int> wrapWidth = std::nullopt);

// Splits text at "\r\n", "\n" and "\r".
std::vector<std::string_view> splitLines(std::string_view text);

// The lines of text drawn within `width`: broken at line breaks, and within
// a line after the last space that lets the words before it fit. The spaces
// at a break are dropped; a word wider than the width stands alone on its
// line (and is cut where it is drawn). Each line is a view into `text`.
std::vector<std::string_view> wrapLines(TextMetrics& metrics, const Font& font, std::string_view text, int width);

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
