// A deterministic stand-in for the screen's text measurement, so that the
// core's tests and the fuzz targets know every size to the pixel without a
// display.
//
// For a font of em height px (a negative Font.Height, taken as its absolute
// value; 0 is the platform's default of 11; beyond 4096 the platform draws
// no larger, so neither does this):
//   line height          = round(8 * px / 7)   (11 -> 13, 14 -> 16, 13 -> 15,
//                                                24 -> 27, 28 -> 32, 96 -> 110)
//   advance of one char  = (px + 1) / 2         (11 -> 6, 14 -> 7)
//   average char width   = the advance
// A positive Font.Height is a cell height and is the line height (up to that
// of the largest em). Text width is the number of bytes times the advance,
// the widest an int holds at the most. A test that needs another line height
// for one font height sets it in `lineHeights`.
#pragma once

#include "core/font.h"
#include "core/form.h"
#include "core/muldiv.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

namespace panel::testing {

class FakeMetrics : public TextMetrics {
public:
    int lineHeight(const Font& font) override
    {
        ++lineHeightCalls;
        if (auto it = lineHeights.find(font.height); it != lineHeights.end())
            return it->second;
        return ruleLineHeight(font);
    }
    std::int64_t textWidth(const Font& font, std::string_view line) override
    {
        return static_cast<std::int64_t>(line.size()) * advance(font);
    }
    int averageCharWidth(const Font& font) override { return advance(font); }

    // Font.Height -> line height, overriding the rule.
    std::map<int, int> lineHeights;
    int lineHeightCalls = 0;

private:
    static constexpr std::int64_t largestEm = 4096;

    static std::int64_t emHeight(const Font& font)
    {
        const std::int64_t h = font.height;
        return h == 0 ? 11 : std::min(h < 0 ? -h : h, largestEm);
    }
    static std::int64_t cellHeight(std::int64_t em) { return (8 * em + 3) / 7; }
    static int ruleLineHeight(const Font& font)
    {
        if (font.height > 0)
            return static_cast<int>(std::min<std::int64_t>(font.height, cellHeight(largestEm)));
        return static_cast<int>(cellHeight(emHeight(font)));
    }
    static int advance(const Font& font) { return static_cast<int>((emHeight(font) + 1) / 2); }
};

// A screen of the given density measured by the given metrics.
inline Screen screenOf(FakeMetrics& metrics, int pixelsPerInch = 96) { return Screen{&metrics, pixelsPerInch}; }

}  // namespace panel::testing
