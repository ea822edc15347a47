// Fonts and text measurement on Qt.
#pragma once

#include "core/font.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace panel {

class Control;

// The one place where a description's font becomes a Qt font. The face
// "MS Sans Serif" does not exist here; Liberation Sans takes its place, as
// it has the same widths. A negative height is the em height in pixels,
// which is Qt's pixel size. Classic text is unsmoothed and fully hinted
// (whole-pixel advances), and it is measured in the very font it is drawn in.
QFont toQFont(const Font& font);

// Line height as classic text metrics give it: ascent and descent each
// rounded up, from the face's design values scaled to the font's size (the
// same on every release, whatever a version's hinting or Qt's rounding).
// Liberation Sans at 11 pixels gives 13, as the panels were made.
int classicLineHeight(const QFont& font);
int classicAscent(const QFont& font);

class QtTextMetrics : public TextMetrics {
public:
    QtTextMetrics();
    ~QtTextMetrics() override;
    int lineHeight(const Font& font) override;
    // Measured in runs that Qt can add up without overflow, whatever the
    // line's length (Qt's own sum wraps round beyond 2^25 pixels).
    std::int64_t textWidth(const Font& font, std::string_view line) override;
    int averageCharWidth(const Font& font) override;

private:
    // One font as measured: its Qt font and metrics, made once for all the
    // texts measured in it (a window has a handful of fonts and measures
    // every caption).
    struct Measured;
    Measured& measured(const Font& font);
    static std::int64_t measureWidth(const Measured& measure, std::string_view line);
    std::vector<std::unique_ptr<Measured>> fonts_;  // the last used first
};

// A colour of the model as drawn now. A system colour is the desktop's:
// the colour of the palette role that means the same (3-D face, highlight,
// shadow, window, window text, button text, grey text, ...) in the scheme
// the desktop gives at this moment; where the desktop gives none (no
// platform theme, or one without a palette of its own: Qt then has only its
// built-in palette), and for the system colours no role shares, the classic
// value (resolveColor). The one place where the two meet.
QColor toQColor(Color c);

// The desktop's palette when it gives a scheme of its own; nothing when Qt
// has only its built-in one.
std::optional<QPalette> desktopScheme();

// The system colours as a Qt palette, for what Qt itself draws inside a
// panel (the scroll bars): the same face, edges and text as the controls.
QPalette schemePalette();

// Coordinates and sizes as Qt is given them. A description may place a
// control anywhere an Integer reaches, but Qt adds a rectangle's left and
// width in int; every value is kept within 2^24 pixels either way (beyond
// any screen, and the largest size a widget may have), so no sum overflows.
inline constexpr int largestCoordinate = 1 << 24;
int toQtCoordinate(std::int64_t v);
// A control's bounds (in its parent's client area), so kept.
QRect toQRect(const Control& c);
// Places a control's widget where its model says, a negative size as empty.
void syncGeometry(QWidget* w, const Control& c);

}  // namespace panel
