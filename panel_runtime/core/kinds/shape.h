#pragma once

#include "../component.h"

namespace panel {

enum ShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// Where a shape's figure lies in its box, for a pen of width w.
struct ShapeGeometry {
    int x = 0, y = 0, w = 0, h = 0;  // the figure's rectangle, right and bottom excluded
    int cornerW = 0, cornerH = 0;    // quarter-ellipse corners of the rounded kinds
};
ShapeGeometry shapeGeometry(int shape, int width, int height, int penWidth);

// A figure drawn by its parent: outline with the pen, inside with the brush.
class Shape : public Control {
public:
    using Control::Control;

    int shape() const { return shape_; }
    void setShape(int v) { shape_ = v; notify(Aspect::Look); }
    Color brushColor() const { return brushColor_; }
    void setBrushColor(Color v) { brushColor_ = v; notify(Aspect::Look); }
    int brushStyle() const { return brushStyle_; }
    void setBrushStyle(int v) { brushStyle_ = v; notify(Aspect::Look); }
    Color penColor() const { return penColor_; }
    void setPenColor(Color v) { penColor_ = v; notify(Aspect::Look); }
    int penWidth() const { return penWidth_; }
    void setPenWidth(int v) { penWidth_ = v; notify(Aspect::Look); }
    int penStyle() const { return penStyle_; }
    void setPenStyle(int v) { penStyle_ = v; notify(Aspect::Look); }
    int penMode() const { return penMode_; }
    void setPenMode(int v) { penMode_ = v; notify(Aspect::Look); }

    ShapeGeometry geometry() const { return shapeGeometry(shape_, width(), height(), penWidth_); }

private:
    int shape_ = stRectangle;
    Color brushColor_ = colors::clWhite;
    int brushStyle_ = 0;  // bsSolid
    Color penColor_ = colors::clBlack;
    int penWidth_ = 1;
    int penStyle_ = 0;  // psSolid
    int penMode_ = 4;   // pmCopy
};

}  // namespace panel
