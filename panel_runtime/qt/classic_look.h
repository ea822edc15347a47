// The classic look: flat faces in system colours with 3-D edges of button
// highlight and shadow, drawn by rules kept as data.
#pragma once

#include "component.h"

#include <QColor>
#include <QRect>
#include <initializer_list>

class QPainter;

namespace panel {

class Button;
class Edit;
class GroupBox;
class Image;
class Label;
class Shape;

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

struct ButtonLook {
    bool focused = false;   // focus mark
    bool heavy = false;     // the default button's heavy border
    bool pressed = false;
};

void paintButton(QPainter& p, const Button& b, ButtonLook look);
// The group box's frame and caption, leaving out the areas in `keepOut`.
void paintGroupBoxFrame(QPainter& p, const GroupBox& g);
void paintEditFrame(QPainter& p, const Edit& e);
void paintLabel(QPainter& p, const Label& l);
void paintShape(QPainter& p, const Shape& s);
// May throw the picture's decoding Failure, once.
void paintImage(QPainter& p, Image& i);

// A parent's client area: its colour, its decoration except under opaque
// drawn children, then its drawn children in description order, each
// clipped to its bounds. Coordinates are the container's own.
void paintContainer(QPainter& p, const WinControl& container, const QRect& dirty);

// Draws text with accelerator marks handled and tabs expanded, from the top
// left of `at`, one line per line break.
void drawCaption(QPainter& p, const Font& font, const QRect& at, std::string_view caption, bool showAccel,
                 const QColor& color);

}  // namespace panel
