#include "shape.h"

#include "kinds.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace panel {

namespace {
const EnumType shapeType("TShapeType", {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"});
const EnumType brushStyleType("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                              "bsBDiagonal", "bsCross", "bsDiagCross"});
const EnumType penStyleType("TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
const EnumType penModeType("TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                                        "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                                        "pmNotMask", "pmXor", "pmNotXor"});
}  // namespace

const KindInfo& shapeKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TShape";
        k.family = Family::Drawn;
        k.create = [](Form* owner) { return std::make_unique<Shape>(owner); };
        k.properties = join(controlProperties(65, 65), {
            property("Shape", shapeType, fixed(stRectangle), &Shape::shape, &Shape::setShape),
            property("Brush.Color", types::color, fixed(colors::clWhite), &Shape::brushColor, &Shape::setBrushColor),
            property("Brush.Style", brushStyleType, fixed(0), &Shape::brushStyle, &Shape::setBrushStyle),
            property("Pen.Color", types::color, fixed(colors::clBlack), &Shape::penColor, &Shape::setPenColor),
            property("Pen.Width", types::integer, fixed(1), &Shape::penWidth, &Shape::setPenWidth),
            property("Pen.Style", penStyleType, fixed(0), &Shape::penStyle, &Shape::setPenStyle),
            property("Pen.Mode", penModeType, fixed(4), &Shape::penMode, &Shape::setPenMode),
        });
        return k;
    }();
    return kind;
}

ShapeGeometry shapeGeometry(int shape, int width, int height, int w)
{
    // In 64 bits and kept to what an int holds: a box and a pen may be as
    // large as an Integer reaches.
    auto clamped = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    };
    ShapeGeometry g;
    g.x = w / 2;
    g.y = w / 2;
    g.w = w == 0 ? width : clamped(std::int64_t{width} - w + 1);
    g.h = w == 0 ? height : clamped(std::int64_t{height} - w + 1);
    const int s = std::min(g.w, g.h);
    if (shape == stSquare || shape == stRoundSquare || shape == stCircle) {
        g.x = clamped(g.x + (std::int64_t{g.w} - s) / 2);
        g.y = clamped(g.y + (std::int64_t{g.h} - s) / 2);
        g.w = g.h = s;
    }
    if (shape == stRoundRect || shape == stRoundSquare)
        g.cornerW = g.cornerH = s / 4;
    return g;
}

}  // namespace panel
