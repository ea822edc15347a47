#include "qt/classic_look.h"

#include "core/failure.h"

#include "core/kinds/button.h"
#include "core/kinds/edit.h"
#include "core/form.h"
#include "core/kinds/image.h"
#include "core/kinds/label.h"
#include "qt/kind_faces.h"
#include "qt/qt_metrics.h"
#include "core/kinds/shape.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <iterator>
#include <optional>

namespace panel {

QRect drawEdge(QPainter& p, QRect r, std::initializer_list<EdgeRing> rings)
{
    for (const auto& ring : rings) {
        if (r.width() <= 0 || r.height() <= 0)
            break;
        const QColor tl = toQColor(ring.topLeft);
        const QColor br = toQColor(ring.bottomRight);
        // Top and left lines stop one short of the far corners, which belong
        // to the bottom and right lines.
        p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), tl);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), tl);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
        r.adjust(1, 1, -1, -1);
    }
    return r;
}

namespace {

void drawDottedRect(QPainter& p, const QRect& r, const QColor& c)
{
    // Every other pixel, as the classic focus mark.
    for (int x = r.left(); x <= r.right(); ++x) {
        if (((x - r.left()) & 1) == 0) {
            p.fillRect(x, r.top(), 1, 1, c);
            p.fillRect(x, r.bottom(), 1, 1, c);
        }
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        if (((y - r.top()) & 1) == 0) {
            p.fillRect(r.left(), y, 1, 1, c);
            p.fillRect(r.right(), y, 1, 1, c);
        }
    }
}

// Unsmoothed text at (x, baseline). Qt's raster engine garbles unsmoothed
// glyphs drawn straight into a 16-bit surface: there the glyphs go into a
// 32-bit layer first, and the layer onto the surface, which converts whole
// pixels faithfully. (A window on a 16-bit display is drawn in 32 bits
// whole, qt/shallow_display.cpp; this keeps the painters right on any
// surface they are given.)
void drawUnsmoothedText(QPainter& p, int x, int baseline, const QString& s)
{
    const QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    if (!target || target->depth() >= 24 || s.isEmpty()) {
        p.drawText(x, baseline, s);
        return;
    }
    // The ink may reach beyond the advance (italics, overhangs) and below
    // the baseline; one pixel more on each side for underline and rounding.
    const QFontMetrics m(p.font());
    const QRect ink = m.boundingRect(s).united(QRect(0, -m.ascent(), m.horizontalAdvance(s), m.height()));
    QRect area = ink.adjusted(-1, -1, 1, 1).translated(x, baseline) & p.window();
    if (p.hasClipping())
        area &= p.clipBoundingRect().toAlignedRect();
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setFont(p.font());
        lp.setPen(p.pen());
        lp.drawText(x - area.left(), baseline - area.top(), s);
    }
    p.drawImage(area.topLeft(), layer);
}

// One line of text at (x, baseline-top y), tabs expanded.
void drawLine(QPainter& p, const Font& font, int x, int y, std::string_view line, int underlined)
{
    QtTextMetrics metrics;
    // Unsmoothed (toQFont): whole pixels in the text colour, so a greyed
    // caption is a crisp etching.
    const QFont qf = toQFont(font);
    p.setFont(qf);
    const int ascent = classicAscent(qf);
    const TabStops tabs(metrics, font);
    // In 64 bits: a line may be wider than an int; nothing beyond the largest
    // coordinate Qt is given can be seen, so drawing stops there.
    std::int64_t cx = 0;
    std::size_t start = 0;
    int index = 0;
    for (;;) {
        if (x + cx > largestCoordinate)
            return;
        const auto t = line.find('\t', start);
        const auto part = line.substr(start, t == std::string_view::npos ? t : t - start);
        const QString s = QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
        if (underlined >= index && underlined < index + static_cast<int>(part.size())) {
            const std::int64_t before = metrics.textWidth(font, part.substr(0, static_cast<std::size_t>(underlined - index)));
            const std::int64_t charW = metrics.textWidth(font, part.substr(static_cast<std::size_t>(underlined - index), 1));
            p.fillRect(toQtCoordinate(x + cx + before), y + ascent + 1, toQtCoordinate(charW), 1, p.pen().color());
        }
        drawUnsmoothedText(p, toQtCoordinate(x + cx), y + ascent, s);
        cx += metrics.textWidth(font, part);
        index += static_cast<int>(part.size());
        if (t == std::string_view::npos)
            return;
        cx = tabs.after(cx);
        start = t + 1;
        ++index;
    }
}

}  // namespace

void drawCaption(QPainter& p, const Font& font, const QRect& at, std::string_view caption, bool showAccel,
                 const QColor& color, const CaptionPlacement& placement)
{
    int underlined = -1;
    const std::string text = showAccel ? stripAccelerators(caption, &underlined) : std::string(caption);
    QtTextMetrics metrics;
    const int lineHeight = metrics.lineHeight(font);
    const auto lines = placement.wordWrap ? wrapLines(metrics, font, text, at.width()) : splitLines(text);
    p.save();
    p.setPen(color);
    // The room left beside a line, and below the block of lines, in 64 bits:
    // a caption may be far larger than its control.
    auto share = [](std::int64_t room, int where, int middle, int end) {
        return where == middle ? room / 2 : where == end ? room : 0;
    };
    const std::int64_t block = static_cast<std::int64_t>(lines.size()) * lineHeight;
    // Lines below the largest coordinate Qt is given cannot be seen.
    std::int64_t y = at.top() + share(at.height() - block, placement.layout, tlCenter, tlBottom);
    for (auto line : lines) {
        if (y > largestCoordinate)
            break;
        // Where the line starts in the text: a line break or a wrap may
        // drop one character or more before it.
        const int offset = static_cast<int>(line.data() - text.data());
        const int u = underlined >= offset && underlined < offset + static_cast<int>(line.size()) ? underlined - offset : -1;
        std::int64_t x = at.left();
        if (placement.alignment != taLeftJustify)
            x += share(at.width() - expandedWidth(metrics, font, line), placement.alignment, taCenter,
                       taRightJustify);
        if (y + lineHeight >= -largestCoordinate)
            drawLine(p, font, toQtCoordinate(x), toQtCoordinate(y), line, u);
        y += lineHeight;
    }
    p.restore();
}

void paintButton(QPainter& p, Control& button, const Look& look)
{
    const auto& b = asKind<Button>(button);
    QRect r(0, 0, toQtCoordinate(b.width()), toQtCoordinate(b.height()));
    p.fillRect(r, toQColor(colors::clBtnFace));
    if (look.pressed)
        drawEdge(p, r, {edges::frame, edges::pressed});
    else if (look.heavy)
        drawEdge(p, r, {edges::frame, edges::raisedOuter, edges::raisedInner});
    else
        drawEdge(p, r, {edges::raisedOuter, edges::raisedInner});
    // The caption may reach over the inner bevel, never over the outermost
    // ring: a caption that fits inside the button's outer edge shows whole
    // ("Keluar Aplikasi" is one pixel wider than the face of a 75-pixel
    // button at some sizes), and only a wider one is cut.
    p.save();
    p.setClipRect(r.adjusted(1, 1, -1, -1), Qt::IntersectClip);
    // Centred both ways on the face inside the usual two rings of its edge,
    // whatever ring the look draws, so a press moves it by one pixel and
    // never breaks it anew. Without WordWrap the caption stays on one line:
    // a line break in it shows as a space.
    std::string caption;
    if (b.wordWrap()) {
        caption = b.caption();
    } else {
        const auto lines = splitLines(b.caption());
        for (std::size_t k = 0; k < lines.size(); ++k)
            caption.append(k ? " " : "").append(lines[k]);
    }
    QRect at = r.adjusted(2, 2, -2, -2);
    if (look.pressed)
        at.translate(1, 1);
    const CaptionPlacement centred{taCenter, tlCenter, b.wordWrap()};
    if (b.enabled()) {
        drawCaption(p, b.font(), at, caption, true, toQColor(b.font().color), centred);
    } else if (desktopScheme()) {
        // A desktop's scheme says how disabled text looks (a high-contrast
        // one gives it a colour of its own): its disabled-text colour.
        drawCaption(p, b.font(), at, caption, true, toQColor(colors::clGrayText), centred);
    } else {
        // The classic greyed caption: an etched copy in highlight under the
        // shadow.
        drawCaption(p, b.font(), at.translated(1, 1), caption, true, toQColor(colors::clBtnHighlight), centred);
        drawCaption(p, b.font(), at, caption, true, toQColor(colors::clBtnShadow), centred);
    }
    p.restore();
    if (look.focused)
        drawDottedRect(p, r.adjusted(4, 4, -4, -4), toQColor(colors::clBlack));
}

void paintGroupBoxFrame(QPainter& p, Control& groupBox, const Look&)
{
    const auto& g = asKind<WinControl>(groupBox);
    QtTextMetrics metrics;
    const int h = metrics.lineHeight(g.font());
    const int w = toQtCoordinate(g.width()), ht = toQtCoordinate(g.height());
    auto outline = [&](int x1, int y1, int x2, int y2, Color c) {
        const QColor q = toQColor(c);
        p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y1)), q);
        p.fillRect(QRect(QPoint(x1, y2), QPoint(x2, y2)), q);
        p.fillRect(QRect(QPoint(x1, y1), QPoint(x1, y2)), q);
        p.fillRect(QRect(QPoint(x2, y1), QPoint(x2, y2)), q);
    };
    if (g.ctl3D()) {
        outline(1, h / 2, w - 1, ht - 1, colors::clBtnHighlight);
        outline(0, h / 2 - 1, w - 2, ht - 2, colors::clBtnShadow);
    } else {
        outline(0, h / 2 - 1, w - 1, ht - 1, colors::clWindowFrame);
    }
    if (!g.caption().empty()) {
        const std::string text = stripAccelerators(g.caption());
        const QRect at(8, 0, toQtCoordinate(metrics.textWidth(g.font(), text)), h);
        p.fillRect(at, toQColor(g.color()));
        drawCaption(p, g.font(), at, g.caption(), true, toQColor(g.font().color));
    }
}

void paintEditFrame(QPainter& p, Control& edit, const Look&)
{
    const auto& e = asKind<Edit>(edit);
    const QRect r(0, 0, toQtCoordinate(e.width()), toQtCoordinate(e.height()));
    QRect inner = r;
    if (e.borderStyle() == bsSingleBorder)
        inner = e.ctl3D() ? drawEdge(p, r, {edges::sunkenOuter, edges::sunkenInner}) : drawEdge(p, r, {edges::frame});
    p.fillRect(inner, toQColor(e.color()));
}

void paintLabel(QPainter& p, Control& label, const Look&)
{
    const auto& l = asKind<Label>(label);
    const QRect r = toQRect(l);
    if (!l.transparent())
        p.fillRect(r, toQColor(l.color()));
    QColor color = toQColor(l.font().color);
    if (!l.enabled())
        color = toQColor(colors::clGrayText);
    drawCaption(p, l.font(), r, l.caption(), l.showAccelChar(), color, {l.alignment(), l.layout(), l.wordWrap()});
}

void paintShape(QPainter& p, Control& shape, const Look&)
{
    const auto& s = asKind<Shape>(shape);
    const QRect box = toQRect(s);
    const ShapeGeometry g = shapeGeometry(s.shape(), box.width(), box.height(), toQtCoordinate(s.penWidth()));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(box.left(), box.top());
    // bsFDiagonal runs down from left to right, as Qt's FDiagPattern does;
    // bsBDiagonal runs up.
    static constexpr Qt::BrushStyle brushStyles[] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,
                                                     Qt::VerPattern,   Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
    static constexpr Qt::PenStyle penStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                 Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    static_assert(std::size(brushStyles) == bsDiagCross + 1, "one Qt brush for each brush style");
    static_assert(std::size(penStyles) == psInsideFrame + 1, "one Qt pen for each pen style");
    // The pen's mode combines what the figure draws (its outline and its
    // fill alike) with what is beneath: each mode is the raster operation of
    // the same meaning. pmNop draws nothing; pmCopy is plain drawing.
    static constexpr QPainter::CompositionMode penModes[] = {
        QPainter::RasterOp_ClearDestination,            // pmBlack
        QPainter::RasterOp_SetDestination,              // pmWhite
        QPainter::CompositionMode_SourceOver,           // pmNop (not drawn)
        QPainter::RasterOp_NotDestination,              // pmNot
        QPainter::CompositionMode_SourceOver,           // pmCopy
        QPainter::RasterOp_NotSource,                   // pmNotCopy
        QPainter::RasterOp_SourceOrNotDestination,      // pmMergePenNot
        QPainter::RasterOp_SourceAndNotDestination,     // pmMaskPenNot
        QPainter::RasterOp_NotSourceOrDestination,      // pmMergeNotPen
        QPainter::RasterOp_NotSourceAndDestination,     // pmMaskNotPen
        QPainter::RasterOp_SourceOrDestination,         // pmMerge
        QPainter::RasterOp_NotSourceAndNotDestination,  // pmNotMerge
        QPainter::RasterOp_SourceAndDestination,        // pmMask
        QPainter::RasterOp_NotSourceOrNotDestination,   // pmNotMask
        QPainter::RasterOp_SourceXorDestination,        // pmXor
        QPainter::RasterOp_NotSourceXorDestination,     // pmNotXor
    };
    static_assert(std::size(penModes) == pmNotXor + 1, "one raster operation for each pen mode");
    if (s.penMode() == pmNop) {
        p.restore();
        return;
    }
    auto drawFigure = [&](QPainter& q) {
        q.setBrush(QBrush(toQColor(s.brushColor()), brushStyles[s.brushStyle()]));
        QPen pen(toQColor(s.penColor()));
        pen.setStyle(penStyles[s.penStyle()]);
        pen.setWidth(std::max(0, s.penWidth()));
        if (s.penWidth() <= 1)
            pen.setCosmetic(true);
        q.setPen(pen);
        // Qt's rectangles reach one pixel past their size; the figure's right
        // and bottom edges are excluded.
        const QRect fig(g.x, g.y, g.w - 1, g.h - 1);
        switch (s.shape()) {
        case stEllipse:
        case stCircle:
            q.drawEllipse(fig);
            break;
        case stRoundRect:
        case stRoundSquare:
            q.drawRoundedRect(fig, g.cornerW / 2.0, g.cornerH / 2.0);
            break;
        default:
            q.drawRect(fig);
            break;
        }
    };
    if (s.penMode() == pmCopy) {
        drawFigure(p);
        p.restore();
        return;
    }
    // Any other mode meets each pixel beneath once, outline and fill alike
    // (Qt would fill under the outline and then draw it over): the figure is
    // drawn as usual into a layer of the visible part of its box, and the
    // layer's pixels alone go onto the parent by the mode's operation.
    const QRect whole(0, 0, box.width(), box.height());
    const QRect visible = p.hasClipping() ? p.clipBoundingRect().toAlignedRect() & whole : whole;
    if (visible.isEmpty()) {
        p.restore();
        return;
    }
    QImage layer(visible.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, false);
        lp.translate(-visible.topLeft());
        drawFigure(lp);
    }
    p.setClipRegion(QRegion(QBitmap::fromImage(layer.createAlphaMask())).translated(visible.topLeft()),
                    Qt::IntersectClip);
    p.setCompositionMode(penModes[s.penMode()]);
    p.drawImage(visible.topLeft(), layer);
    p.restore();
}

void paintImage(QPainter& p, Control& image, const Look&)
{
    auto& i = asKind<Image>(image);
    Picture* picture = i.picture();
    if (!picture)
        return;
    const Bitmap& bmp = i.bitmap();
    p.save();
    const QRect box = toQRect(i);
    p.setClipRect(box, Qt::IntersectClip);
    if (bmp.width > 0 && bmp.height > 0) {
        QImage image;
        if (bmp.bitsPerPixel == 8) {
            image = QImage(bmp.pixels.data(), bmp.width, bmp.height, bmp.width, QImage::Format_Indexed8);
            QList<QRgb> table;
            for (auto c : bmp.palette)
                table.push_back(0xFF000000u | c);
            image.setColorTable(table);
        } else {
            image = QImage(bmp.pixels.data(), bmp.width, bmp.height, bmp.width * 3, QImage::Format_RGB888);
        }
        // At its own size, or scaled by Stretch and Proportional, each
        // pixel of the box taken from the nearest one of the picture.
        const PictureRect at = i.pictureRect();
        const int x = toQtCoordinate(std::int64_t{box.left()} + at.x);
        const int y = toQtCoordinate(std::int64_t{box.top()} + at.y);
        if (at.w == bmp.width && at.h == bmp.height)
            p.drawImage(QPoint(x, y), image);
        else
            p.drawImage(QRect(x, y, toQtCoordinate(at.w), toQtCoordinate(at.h)), image);
    }
    p.restore();
}

void paintContainer(QPainter& p, const WinControl& container, const QRect& dirty)
{
    p.fillRect(dirty, toQColor(container.color()));
    const KindFace* own = faceOf(container);
    if (own && own->paint) {
        // The decoration (a group box's frame) is left out under drawn
        // children that cover their bounds.
        QRegion decoration(QRect(0, 0, toQtCoordinate(container.width()), toQtCoordinate(container.height())));
        for (const Control* c : container.controls())
            if (!c->windowed() && c->visible() && c->opaque())
                decoration -= toQRect(*c);
        p.save();
        p.setClipRegion(decoration, Qt::IntersectClip);
        own->paint(p, const_cast<WinControl&>(container), {});
        p.restore();
    }
    // A picture that cannot be decoded spoils only itself: the rest is drawn
    // and its fault passed on afterwards.
    std::optional<Failure> fault;
    for (Control* c : container.controls()) {
        if (c->windowed() || !c->visible())
            continue;
        const KindFace* face = faceOf(*c);
        if (!face || !face->paint)
            continue;
        const QRect bounds = toQRect(*c);
        if (!bounds.intersects(dirty))
            continue;
        p.save();
        p.setClipRect(bounds, Qt::IntersectClip);
        try {
            face->paint(p, *c, {});
        } catch (const Failure& f) {
            if (!fault)
                fault = f;
        }
        p.restore();
    }
    if (fault)
        throw *fault;
}

}  // namespace panel
