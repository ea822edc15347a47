/*
 * Holds the model of a drawn figure: which figure it is, its brush and its pen. The setters store
 * a value and announce a change of look, and geometry() combines the figure and pen width with the
 * control's size when asked. The enumerations are written as lists, from which shape.cpp also
 * builds the name tables that its properties use.
 */
#pragma once

#include "core/component.h"
#include "core/enumeration.h"

namespace panel {

// An entry added here reaches both the enumeration and the names a description may use. A new kind
// of figure also needs its case in shapeGeometry if it is equal-sided or rounded.
#define PANEL_SHAPE_TYPES(X) X(stRectangle) X(stSquare) X(stRoundRect) X(stRoundSquare) X(stEllipse) X(stCircle)
enum ShapeType { PANEL_SHAPE_TYPES(PANEL_ENUMERATOR) };
#define PANEL_BRUSH_STYLES(X) \
    X(bsSolid) X(bsClear) X(bsHorizontal) X(bsVertical) X(bsFDiagonal) X(bsBDiagonal) X(bsCross) X(bsDiagCross)
enum BrushStyle { PANEL_BRUSH_STYLES(PANEL_ENUMERATOR) };
#define PANEL_PEN_STYLES(X) X(psSolid) X(psDash) X(psDot) X(psDashDot) X(psDashDotDot) X(psClear) X(psInsideFrame)
enum PenStyle { PANEL_PEN_STYLES(PANEL_ENUMERATOR) };
#define PANEL_PEN_MODES(X)                                                                          \
    X(pmBlack) X(pmWhite) X(pmNop) X(pmNot) X(pmCopy) X(pmNotCopy) X(pmMergePenNot) X(pmMaskPenNot) \
    X(pmMergeNotPen) X(pmMaskNotPen) X(pmMerge) X(pmNotMerge) X(pmMask) X(pmNotMask) X(pmXor) X(pmNotXor)
enum PenMode { PANEL_PEN_MODES(PANEL_ENUMERATOR) };

// Where a shape's figure lies in its box, for a pen of width w.
struct ShapeGeometry {
    // With x 1 and w 63 the figure covers columns 1 to 63, which leaves a column on each side of a
    // box 65 wide for a pen of 3.
    int x = 0, y = 0, w = 0, h = 0;  // the figure's rectangle, right and bottom excluded
    // Both stay 0 for the kinds without rounded corners.
    int cornerW = 0, cornerH = 0;    // quarter-ellipse corners of the rounded kinds
};
ShapeGeometry shapeGeometry(ShapeType shape, int width, int height, int penWidth);

// A figure drawn by its parent: outline with the pen, inside with the brush.
class Shape : public Control {
public:
    using Control::Control;

    ShapeType shape() const { return shape_; }
    // Like the setters below, this notifies even when the value is the same as before.
    void setShape(ShapeType v) { shape_ = v; notify(Aspect::Look); }
    Color brushColor() const { return brushColor_; }
    void setBrushColor(Color v) { brushColor_ = v; notify(Aspect::Look); }
    BrushStyle brushStyle() const { return brushStyle_; }
    void setBrushStyle(BrushStyle v) { brushStyle_ = v; notify(Aspect::Look); }
    Color penColor() const { return penColor_; }
    void setPenColor(Color v) { penColor_ = v; notify(Aspect::Look); }
    int penWidth() const { return penWidth_; }
    void setPenWidth(int v) { penWidth_ = v; notify(Aspect::Look); }
    PenStyle penStyle() const { return penStyle_; }
    void setPenStyle(PenStyle v) { penStyle_ = v; notify(Aspect::Look); }
    PenMode penMode() const { return penMode_; }
    void setPenMode(PenMode v) { penMode_ = v; notify(Aspect::Look); }

    // Worked out afresh at each call, so there is no stored rectangle to renew after a change of
    // size, figure or pen.
    ShapeGeometry geometry() const { return shapeGeometry(shape_, width(), height(), penWidth_); }

private:
    // These initial values equal the defaults in the property table of shape.cpp; change the two
    // together.
    ShapeType shape_ = stRectangle;
    Color brushColor_ = colors::clWhite;
    BrushStyle brushStyle_ = bsSolid;
    Color penColor_ = colors::clBlack;
    int penWidth_ = 1;
    PenStyle penStyle_ = psSolid;
    PenMode penMode_ = pmCopy;
};

}  // namespace panel
