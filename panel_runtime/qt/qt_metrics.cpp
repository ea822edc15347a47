#include "qt/qt_metrics.h"

#include "core/component.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace panel {

namespace {
// Glyphs beyond this are not drawn any larger: a description may store any
// height, but no screen shows a font of a million pixels.
constexpr int largestPixelSize = 4096;

void substituteFaces()
{
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)done;
}

QFont baseFont(const Font& font, int pixelSize)
{
    QFont f(QString::fromUtf8(font.name.data(), static_cast<qsizetype>(font.name.size())));
    f.setPixelSize(std::clamp(pixelSize, 1, largestPixelSize));
    f.setBold(font.style & fsBold);
    f.setItalic(font.style & fsItalic);
    f.setUnderline(font.style & fsUnderline);
    f.setStrikeOut(font.style & fsStrikeOut);
    // Classic text has no smoothing: whole pixels in the text colour. The
    // text is measured in the very font it is drawn in, so one font engine
    // serves both (smoothed and unsmoothed are two engines to Qt).
    f.setStyleStrategy(QFont::NoAntialias);
    // Whole pixels want the glyphs fitted to the pixel grid, advances
    // included: with lighter hinting each glyph's fractional place is
    // rounded on its own, and at 11 pixels the gaps between letters come out
    // uneven ("Akti fkan"). Full hinting gives each glyph a whole advance, so
    // the widths measured are the widths drawn, letter by letter.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}
}  // namespace

QFont toQFont(const Font& font)
{
    substituteFaces();
    const long long h = font.height;
    if (h <= 0)
        return baseFont(font, h == 0 ? 11 : static_cast<int>(std::min<long long>(-h, largestPixelSize)));
    // A positive height is the whole character cell: the largest em size
    // whose cell fits in it (the cell grows with the em size, so a search
    // from the proportional guess takes a step or two).
    const int probe = static_cast<int>(std::min<long long>(h, largestPixelSize));
    const int cellAtProbe = classicLineHeight(baseFont(font, probe));
    const long long guess = cellAtProbe > 0 ? (h * probe + cellAtProbe / 2) / cellAtProbe : h;
    if (guess >= largestPixelSize)
        return baseFont(font, largestPixelSize);
    int em = std::max(1, static_cast<int>(guess));
    while (em > 1 && classicLineHeight(baseFont(font, em)) > h)
        --em;
    while (em < largestPixelSize && classicLineHeight(baseFont(font, em + 1)) <= h)
        ++em;
    return baseFont(font, em);
}

int classicAscent(const QFont& font)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).ascent()));
}

int classicLineHeight(const QFont& font)
{
    const QFontMetricsF m(font);
    return static_cast<int>(std::ceil(m.ascent()) + std::ceil(m.descent()));
}

int QtTextMetrics::lineHeight(const Font& font)
{
    // A positive height states the cell itself; the font drawn is the
    // largest whose cell fits in it, up to the largest drawn at all.
    const QFont drawn = toQFont(font);
    if (font.height > 0 && drawn.pixelSize() < largestPixelSize)
        return font.height;
    return classicLineHeight(drawn);
}

int QtTextMetrics::textWidth(const Font& font, std::string_view line)
{
    return QFontMetrics(toQFont(font)).horizontalAdvance(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

int QtTextMetrics::averageCharWidth(const Font& font) { return QFontMetrics(toQFont(font)).averageCharWidth(); }

QColor toQColor(Color c)
{
    const Rgb rgb = resolveColor(c);
    return QColor(rgb.r, rgb.g, rgb.b);
}

int toQtCoordinate(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -largestCoordinate, largestCoordinate));
}

QRect toQRect(const Control& c)
{
    return QRect(toQtCoordinate(c.left()), toQtCoordinate(c.top()), toQtCoordinate(c.width()),
                 toQtCoordinate(c.height()));
}

}  // namespace panel
