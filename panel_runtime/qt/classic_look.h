// The classic look: flat faces in system colours with 3-D edges of button
// highlight and shadow, drawn by rules kept as data.
#pragma once

#include "core/component.h"
#include "core/kinds/label.h"

#include <QColor>
#include <QRect>
#include <initializer_list>

class QPainter;

namespace panel {

// One ring of an edge: the colour of its top and left lines and of its
// bottom and right lines.
struct EdgeRing {
    Color topLeft;
    Color bottomRight;
};

namespace edges {
inline constexpr EdgeRing raisedOuter{colors::clBtnHighlight, colors::cl3DDkShadow};
inline constexpr EdgeRing raisedInner{colors::cl3DLight, colors::clBtnShadow};
inline constexpr EdgeRing sunkenOuter{colors::clBtnShadow, colors::clBtnHighlight};
inline constexpr EdgeRing sunkenInner{colors::cl3DDkShadow, colors::cl3DLight};
inline constexpr EdgeRing frame{colors::clWindowFrame, colors::clWindowFrame};
inline constexpr EdgeRing pressed{colors::clBtnShadow, colors::clBtnShadow};
}  // namespace edges

// Draws the rings from the outside in; gives the rectangle left inside.
QRect drawEdge(QPainter& p, QRect r, std::initializer_list<EdgeRing> rings);

// How a control is shown at the moment it is painted.
struct Look {
    bool focused = false;  // the focus mark
    bool heavy = false;    // the default button's heavy border
    bool pressed = false;
};

// The painters of the kinds, as their rows name them (qt/kind_faces.cpp):
// each paints its control from the top left of the device it is given (a
// windowed control's own widget) or at its bounds (a drawn control in its
// parent's client area).
void paintButton(QPainter& p, Control& button, const Look& look);
// The group box's frame and caption.
void paintGroupBoxFrame(QPainter& p, Control& groupBox, const Look& look);
void paintEditFrame(QPainter& p, Control& edit, const Look& look);
void paintLabel(QPainter& p, Control& label, const Look& look);
void paintShape(QPainter& p, Control& shape, const Look& look);
// May throw the picture's decoding Failure, once.
void paintImage(QPainter& p, Control& image, const Look& look);

// A parent's client area: its colour, its decoration except under opaque
// drawn children, then its drawn children in description order, each
// clipped to its bounds, each by its kind's painter. Coordinates are the
// container's own.
void paintContainer(QPainter& p, const WinControl& container, const QRect& dirty);

// Where the lines of a caption go in the rectangle they are drawn in: each
// line to its left, right or middle (a label's Alignment), the block of lines
// to its top, middle or bottom (a label's Layout); with wordWrap the lines
// also break at words within the rectangle's width (wrapLines).
struct CaptionPlacement {
    Alignment alignment = taLeftJustify;
    TextLayout layout = tlTop;
    bool wordWrap = false;
};

// Draws text with accelerator marks handled and tabs expanded in `at`, one
// line per line break (and per wrapped line), placed as `placement` says
// (from the top left unless told otherwise).
void drawCaption(QPainter& p, const Font& font, const QRect& at, std::string_view caption, bool showAccel,
                 const QColor& color, const CaptionPlacement& placement = {});

}  // namespace panel
