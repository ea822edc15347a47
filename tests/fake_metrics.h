// A deterministic stand-in for the screen's text measurement, so that the
// core's tests know every size to the pixel without a display.
//
// For a font of em height px (a negative Font.Height, taken as its absolute
// value; a positive Font.Height is a cell height and is the line height):
//   line height          = round(8 * px / 7)   (11 -> 13, 14 -> 16, 13 -> 15,
//                                                24 -> 27, 28 -> 32, 96 -> 110)
//   advance of one char  = (px + 1) / 2         (11 -> 6, 14 -> 7)
//   average char width   = the advance
// Text width is the number of bytes times the advance. A test that needs
// another line height for one font height sets it in `lineHeights`.
#pragma once

#include "font.h"
#include "form.h"

#include <cstdlib>
#include <map>
#include <string_view>

namespace panel::testing {

class FakeMetrics : public TextMetrics {
public:
    static int emHeight(const Font& font) { return std::abs(font.height); }

    static int ruleLineHeight(const Font& font)
    {
        if (font.height > 0)
            return font.height;
        return (8 * emHeight(font) + 3) / 7;
    }
    static int advance(const Font& font) { return (emHeight(font) + 1) / 2; }

    int lineHeight(const Font& font) override
    {
        ++lineHeightCalls;
        if (auto it = lineHeights.find(font.height); it != lineHeights.end())
            return it->second;
        return ruleLineHeight(font);
    }
    int textWidth(const Font& font, std::string_view line) override
    {
        return static_cast<int>(line.size()) * advance(font);
    }
    int averageCharWidth(const Font& font) override { return advance(font); }

    // Font.Height -> line height, overriding the rule.
    std::map<int, int> lineHeights;
    int lineHeightCalls = 0;
};

// A screen of the given density measured by the given metrics.
inline Screen screenOf(FakeMetrics& metrics, int pixelsPerInch = 96) { return Screen{&metrics, pixelsPerInch}; }

}  // namespace panel::testing
