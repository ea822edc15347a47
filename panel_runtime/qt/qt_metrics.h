// Fonts and text measurement on Qt.
#pragma once

#include "core/font.h"

#include <QColor>
#include <QFont>
#include <QRect>

#include <cstdint>

namespace panel {

class Control;

// The one place where a description's font becomes a Qt font. The face
// "MS Sans Serif" does not exist here; Liberation Sans takes its place, as
// it has the same widths. A negative height is the em height in pixels,
// which is Qt's pixel size. Classic text is unsmoothed and fully hinted
// (whole-pixel advances), and it is measured in the very font it is drawn in.
QFont toQFont(const Font& font);

// Line height as classic text metrics give it: ascent and descent each
// rounded up. Liberation Sans at 11 pixels gives 13, as the panels were made.
int classicLineHeight(const QFont& font);
int classicAscent(const QFont& font);

class QtTextMetrics : public TextMetrics {
public:
    int lineHeight(const Font& font) override;
    int textWidth(const Font& font, std::string_view line) override;
    int averageCharWidth(const Font& font) override;
};

// A colour of the model as drawn now (system colours from the scheme).
QColor toQColor(Color c);

// Coordinates and sizes as Qt is given them. A description may place a
// control anywhere an Integer reaches, but Qt adds a rectangle's left and
// width in int; every value is kept within 2^24 pixels either way (beyond
// any screen, and the largest size a widget may have), so no sum overflows.
inline constexpr int largestCoordinate = 1 << 24;
int toQtCoordinate(std::int64_t v);
// A control's bounds (in its parent's client area), so kept.
QRect toQRect(const Control& c);

}  // namespace panel
