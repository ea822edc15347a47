/*
 * Registers the shape kind and works out where a figure lies in its box for a given pen. Nothing
 * is drawn here: shapeGeometry depends on its arguments alone, and Shape::geometry() feeds it the
 * control's current size and pen.
 */
#include "core/kinds/shape.h"

#include "core/kinds/kinds.h"
#include "core/muldiv.h"

#include <algorithm>
#include <cstdint>

namespace panel {

namespace {
const EnumType shapeType("TShapeType", {PANEL_SHAPE_TYPES(PANEL_ENUM_NAME)});
const EnumType brushStyleType("TBrushStyle", {PANEL_BRUSH_STYLES(PANEL_ENUM_NAME)});
const EnumType penStyleType("TPenStyle", {PANEL_PEN_STYLES(PANEL_ENUM_NAME)});
const EnumType penModeType("TPenMode", {PANEL_PEN_MODES(PANEL_ENUM_NAME)});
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
            property("Brush.Style", brushStyleType, fixed(bsSolid), &Shape::brushStyle, &Shape::setBrushStyle),
            property("Pen.Color", types::color, fixed(colors::clBlack), &Shape::penColor, &Shape::setPenColor),
            property("Pen.Width", types::integer, fixed(1), &Shape::penWidth, &Shape::setPenWidth),
            property("Pen.Style", penStyleType, fixed(psSolid), &Shape::penStyle, &Shape::setPenStyle),
            property("Pen.Mode", penModeType, fixed(pmCopy), &Shape::penMode, &Shape::setPenMode),
        });
        return k;
    }();
    return kind;
}

ShapeGeometry shapeGeometry(ShapeType shape, int width, int height, int w)
{
    // In 64 bits and kept to what an int holds: a box and a pen may be as
    // large as an Integer reaches.
    ShapeGeometry g;
    // Half the pen's width, rounded down, is left free at the left and top for the outline.
    g.x = w / 2;
    g.y = w / 2;
    // For a width of 65, pen 1 gives x 0 and width 65, and pen 3 gives x 1 and width 63. Pen 0 is
    // a case of its own, as the formula would give 66. A pen wider than the box gives zero or a
    // negative size.
    g.w = w == 0 ? width : clampToInt(std::int64_t{width} - w + 1);
    g.h = w == 0 ? height : clampToInt(std::int64_t{height} - w + 1);
    const int s = std::min(g.w, g.h);
    if (shape == stSquare || shape == stRoundSquare || shape == stCircle) {
        // The equal-sided kinds take the shorter side and are centred along the longer one: a box
        // of 100 by 60 with pen 1 gives x 20, y 0 and a side of 60.
        g.x = clampToInt(g.x + (std::int64_t{g.w} - s) / 2);
        g.y = clampToInt(g.y + (std::int64_t{g.h} - s) / 2);
        g.w = g.h = s;
    }
    // Taken from the shorter side, so both corner axes are equal even in an oblong box: a side of
    // 60 gives 15.
    if (shape == stRoundRect || shape == stRoundSquare)
        g.cornerW = g.cornerH = s / 4;
    return g;
}

}  // namespace panel
