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
    return f;
}
}  // namespace

QFont toQFont(const Font& font)
{
    substituteFaces();
    const long long h = font.height;
    if (h <= 0)
        return baseFont(font, h == 0 ? 11 : static_cast<int>(std::min<long long>(-h, largestPixelSize)));
    // A positive height is the whole character cell: find the em size whose
    // cell is that high.
    const int cellAtH = classicLineHeight(baseFont(font, static_cast<int>(std::min<long long>(h, largestPixelSize))));
    const long long em = cellAtH > 0 ? (h * h + cellAtH / 2) / cellAtH : h;
    return baseFont(font, static_cast<int>(std::min<long long>(em, largestPixelSize)));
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

int QtTextMetrics::lineHeight(const Font& font) { return classicLineHeight(toQFont(font)); }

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
