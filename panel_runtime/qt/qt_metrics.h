// Fonts and text measurement on Qt.
#pragma once

#include "font.h"

#include <QColor>
#include <QFont>

namespace panel {

// The one place where a description's font becomes a Qt font. The face
// "MS Sans Serif" does not exist here; Liberation Sans takes its place, as
// it has the same widths. A negative height is the em height in pixels,
// which is Qt's pixel size.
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

}  // namespace panel
