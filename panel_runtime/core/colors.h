// Colours: a system colour carries FF in its top byte and a desktop colour
// index in its low byte; any other colour is red, green and blue, red lowest.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace panel {

using Color = std::int32_t;

constexpr Color systemColor(int index) { return static_cast<Color>(0xFF000000u | static_cast<std::uint32_t>(index)); }
constexpr Color rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr bool isSystemColor(Color c) { return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u; }

namespace colors {
inline constexpr Color clBlack = rgb(0, 0, 0);
inline constexpr Color clGray = rgb(128, 128, 128);
inline constexpr Color clWhite = rgb(255, 255, 255);
inline constexpr Color clWindow = systemColor(5);
inline constexpr Color clWindowFrame = systemColor(6);
inline constexpr Color clWindowText = systemColor(8);
inline constexpr Color clBtnFace = systemColor(15);
inline constexpr Color clBtnShadow = systemColor(16);
inline constexpr Color clGrayText = systemColor(17);
inline constexpr Color clBtnText = systemColor(18);
inline constexpr Color clBtnHighlight = systemColor(20);
inline constexpr Color cl3DDkShadow = systemColor(21);
inline constexpr Color cl3DLight = systemColor(22);
}  // namespace colors

// Every colour name a description may use, with its value.
const std::vector<std::pair<const char*, std::int64_t>>& colorConstants();

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A colour as red, green and blue, system colours in the classic scheme:
// what a system colour is where the desktop gives no scheme of its own (the
// platform layer asks the desktop first, at drawing time: qt/qt_metrics.h,
// toQColor).
Rgb resolveColor(Color c);

}  // namespace panel
