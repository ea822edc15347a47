#include "qt/qt_metrics.h"

#include "core/component.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QStyle>
#include <QStyleFactory>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace panel {

namespace {
// Glyphs beyond this are not drawn any larger: a description may store any
// height, but no screen shows a font of a million pixels.
constexpr int largestPixelSize = 4096;

// Faces a description names that this desktop has under another name, and
// the face drawn instead (same metrics). Qt is given the installed face
// straight away: asked for a face it does not have, it first searches every
// installed font's names and then fontconfig's fallbacks for it, and only
// then takes a substitute (about 1.5 ms of a panel's start, at the first
// text measured).
struct FaceSubstitute {
    QLatin1String stored;
    QLatin1String installed;
};
constexpr FaceSubstitute faceSubstitutes[] = {
    {QLatin1String("MS Sans Serif"), QLatin1String("Liberation Sans")},
};

// Letter case aside, as Qt matches face names.
QString installedFace(const std::string& name)
{
    const QString stored = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const FaceSubstitute& s : faceSubstitutes)
        if (stored.compare(s.stored, Qt::CaseInsensitive) == 0)
            return s.installed;
    return stored;
}

QFont baseFont(const Font& font, int pixelSize)
{
    QFont f(installedFace(font.name));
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

namespace {

// A face's ascender and descender as its designer set them, in font units:
// what every version of a face that keeps another's metrics keeps, however
// its hinting changed. Qt's own ascent and descent are not that: Qt 6.4
// gives the design values scaled (Liberation Sans at 11 pixels: 9.95 and
// 2.33), Qt 6.8 the hinted ones rounded to whole pixels (10 and 2), which
// made the text "0" measure 12 instead of 13 and rescaled every window.
struct DesignMetrics {
    int ascender = 0, descender = 0, unitsPerEm = 0;  // descender below the baseline, positive
};

int bigEndian16(const QByteArray& table, int at)
{
    return static_cast<std::int16_t>((static_cast<unsigned char>(table[at]) << 8) |
                                     static_cast<unsigned char>(table[at + 1]));
}

// The horizontal header's values, as FreeType takes them for a face's
// ascender and descender; the OS/2 table's Windows values where the
// header has none. None for a face without either (a bitmap font).
DesignMetrics readDesignMetrics(const QRawFont& raw)
{
    DesignMetrics d;
    d.unitsPerEm = static_cast<int>(raw.unitsPerEm());
    const QByteArray hhea = raw.fontTable("hhea");
    if (hhea.size() >= 8) {
        d.ascender = bigEndian16(hhea, 4);
        d.descender = -bigEndian16(hhea, 6);
    }
    if (d.ascender == 0 && d.descender == 0) {
        const QByteArray os2 = raw.fontTable("OS/2");
        if (os2.size() >= 78) {
            d.ascender = static_cast<std::uint16_t>(bigEndian16(os2, 74));
            d.descender = static_cast<std::uint16_t>(bigEndian16(os2, 76));
        }
    }
    if (d.unitsPerEm <= 0 || d.ascender + d.descender <= 0)
        d = {};
    return d;
}

// Read once per face: the design values do not change with the size.
DesignMetrics designMetrics(const QFont& font)
{
    struct Known {
        QString family;
        bool bold, italic;
        DesignMetrics metrics;
    };
    static std::vector<Known> known;
    const QRawFont raw = QRawFont::fromFont(font);
    const QString family = raw.familyName();
    const bool bold = raw.weight() >= QFont::DemiBold, italic = raw.style() != QFont::StyleNormal;
    for (const Known& k : known)
        if (k.bold == bold && k.italic == italic && k.family == family)
            return k.metrics;
    known.push_back({family, bold, italic, readDesignMetrics(raw)});
    return known.back().metrics;
}

// A design value at the font's pixel size in FreeType's 1/64 pixels,
// rounded as FreeType scales it, then up to the whole pixel.
int wholePixelsAbove(int units, int pixelSize, int unitsPerEm)
{
    const std::int64_t scaled = (std::int64_t{units} * pixelSize * 64 + unitsPerEm / 2) / unitsPerEm;
    return static_cast<int>((scaled + 63) / 64);
}

struct ClassicMetrics {
    int ascent, descent;
};

ClassicMetrics classicMetrics(const QFont& font)
{
    const DesignMetrics d = designMetrics(font);
    if (d.unitsPerEm == 0) {
        const QFontMetricsF m(font);
        return {static_cast<int>(std::ceil(m.ascent())), static_cast<int>(std::ceil(m.descent()))};
    }
    const int pixelSize = font.pixelSize();
    return {wholePixelsAbove(d.ascender, pixelSize, d.unitsPerEm),
            wholePixelsAbove(d.descender, pixelSize, d.unitsPerEm)};
}

}  // namespace

int classicAscent(const QFont& font) { return classicMetrics(font).ascent; }

int classicLineHeight(const QFont& font)
{
    const ClassicMetrics m = classicMetrics(font);
    return m.ascent + m.descent;
}

struct QtTextMetrics::Measured {
    explicit Measured(const Font& f) : font(f), qfont(toQFont(f)), metrics(qfont)
    {
        // A positive height states the cell itself; the font drawn is the
        // largest whose cell fits in it, up to the largest drawn at all.
        lineHeight = font.height > 0 && qfont.pixelSize() < largestPixelSize ? font.height : classicLineHeight(qfont);
        averageCharWidth = QFontMetrics(qfont).averageCharWidth();
        maxWidth = metrics.maxWidth();
    }
    Font font;
    QFont qfont;
    QFontMetricsF metrics;
    int lineHeight = 0;
    int averageCharWidth = 0;
    qreal maxWidth = 0;
    // The widths of the lines measured last: a window shows the same texts
    // many times ("Status Fan :" in every group, a button's caption at
    // every repaint), and shaping a line costs thousands of instructions.
    // Short lines only, and a bounded number of them.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::int64_t, TextHash, std::equal_to<>> widths;
};

namespace {

// The lines whose widths a font keeps, and how long one may be.
constexpr std::size_t keptWidths = 256;
constexpr std::size_t longestKeptLine = 256;

}  // namespace

QtTextMetrics::QtTextMetrics() = default;
QtTextMetrics::~QtTextMetrics() = default;

QtTextMetrics::Measured& QtTextMetrics::measured(const Font& font)
{
    // The fonts a window measures in are few; a description of many
    // different ones keeps the ones used last.
    constexpr std::size_t kept = 32;
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i]->font == font) {
            if (i > 0)
                std::rotate(fonts_.begin(), fonts_.begin() + static_cast<std::ptrdiff_t>(i),
                            fonts_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return *fonts_.front();
        }
    }
    if (fonts_.size() == kept)
        fonts_.pop_back();
    fonts_.insert(fonts_.begin(), std::make_unique<Measured>(font));
    return *fonts_.front();
}

int QtTextMetrics::lineHeight(const Font& font) { return measured(font).lineHeight; }

// Qt adds a line's advances in 26.6 fixed point within an int, so a line
// wider than 2^25 pixels wraps round: a caption of 4 Mi characters at 11
// pixels, or of 9,000 at 4096, measured 0. A long line is therefore measured
// in runs that cannot come near that, cut between characters (never inside
// one that combines), and the runs are added in 64 bits, in Qt's own 1/64
// pixels, rounded once at the end as Qt rounds its sum. At each cut the two
// characters on either side are measured together as well, so that the
// kerning between them counts as it does in one piece. A line short enough
// to be one run is measured exactly as Qt measures it.
std::int64_t QtTextMetrics::textWidth(const Font& font, std::string_view line)
{
    Measured& measure = measured(font);
    const bool keep = line.size() <= longestKeptLine;
    if (keep)
        if (const auto known = measure.widths.find(line); known != measure.widths.end())
            return known->second;
    const std::int64_t width = measureWidth(measure, line);
    if (keep) {
        if (measure.widths.size() >= keptWidths)
            measure.widths.clear();
        measure.widths.emplace(line, width);
    }
    return width;
}

std::int64_t QtTextMetrics::measureWidth(const Measured& measure, std::string_view line)
{
    QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    // Qt measures a text only up to its first U+009C, which separates the
    // variants of a multi-length string; so does drawing.
    if (const qsizetype variantEnd = text.indexOf(QChar(0x9C)); variantEnd >= 0)
        text.truncate(variantEnd);
    const QFont& qf = measure.qfont;
    const QFontMetricsF& m = measure.metrics;
    auto units = [&](qsizetype from, qsizetype to) {
        return std::llround(m.horizontalAdvance(text.mid(from, to - from)) * 64);
    };
    // No character advances further than this many pixels (a generous bound:
    // a glyph of a fallback face may be several em wide), so a run of this
    // many UTF-16 units stays under 2^24 pixels.
    const std::int64_t widest = std::max<std::int64_t>(std::llround(measure.maxWidth), 64 * std::int64_t{qf.pixelSize()});
    const qsizetype run = static_cast<qsizetype>(std::max<std::int64_t>(1, (std::int64_t{1} << 24) / widest));
    std::int64_t total = 0;
    if (text.size() <= run) {
        total = units(0, text.size());
    } else {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = std::min(text.size(), start + run);
            if (end < text.size()) {
                characters.setPosition(end);
                if (!characters.isAtBoundary()) {
                    const qsizetype before = characters.toPreviousBoundary();
                    characters.setPosition(end);
                    end = before > start ? before : characters.toNextBoundary();
                }
            }
            total += units(start, end);
            if (end < text.size()) {
                characters.setPosition(end);
                const qsizetype left = characters.toPreviousBoundary();
                characters.setPosition(end);
                const qsizetype right = characters.toNextBoundary();
                total += units(left, right) - units(left, end) - units(end, right);
            }
            start = end;
        }
    }
    return (total + 32) >> 6;
}

int QtTextMetrics::averageCharWidth(const Font& font) { return measured(font).averageCharWidth; }

namespace {

// The desktop's palette role that means the same as each system colour,
// by index; a system colour whose meaning no role shares (the desktop
// background, caption gradients, window borders) keeps its classic value.
struct SchemeRole {
    bool mapped;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
constexpr SchemeRole none{false, QPalette::Active, QPalette::NoRole};
constexpr SchemeRole active(QPalette::ColorRole role) { return {true, QPalette::Active, role}; }
constexpr SchemeRole schemeRoles[] = {
    active(QPalette::Button),           // clScrollBar: the face a scroll bar's track shows
    none,                               // clBackground: the desktop
    active(QPalette::Highlight),        // clActiveCaption
    none,                               // clInactiveCaption
    active(QPalette::Window),           // clMenu
    active(QPalette::Base),             // clWindow: the inside of a text box
    active(QPalette::WindowText),       // clWindowFrame: a line that stands out from the window
    active(QPalette::WindowText),       // clMenuText
    active(QPalette::Text),             // clWindowText
    active(QPalette::HighlightedText),  // clCaptionText
    none,                               // clActiveBorder
    none,                               // clInactiveBorder
    none,                               // clAppWorkSpace
    active(QPalette::Highlight),        // clHighlight
    active(QPalette::HighlightedText),  // clHighlightText
    active(QPalette::Button),           // clBtnFace: the 3-D face
    active(QPalette::Dark),             // clBtnShadow
    {true, QPalette::Disabled, QPalette::Text},  // clGrayText
    active(QPalette::ButtonText),       // clBtnText
    none,                               // clInactiveCaptionText
    active(QPalette::Light),            // clBtnHighlight
    active(QPalette::Shadow),           // cl3DDkShadow
    active(QPalette::Midlight),         // cl3DLight
    active(QPalette::ToolTipText),      // clInfoText
    active(QPalette::ToolTipBase),      // clInfoBk
};

// Qt's own palette, the one it falls back to when no platform theme gives a
// palette (a bare X session, the offscreen platform, a theme plug-in
// without a colour scheme of its own): the Fusion style's standard palette.
const QPalette& builtInPalette()
{
    static const QPalette palette = [] {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion ? fusion->standardPalette() : QPalette();
    }();
    return palette;
}

}  // namespace

std::optional<QPalette> desktopScheme()
{
    if (!qGuiApp)
        return std::nullopt;
    // Asked at every drawing; decided again only when the application's
    // palette is another (a scheme chosen on the desktop while a panel runs).
    static qint64 decidedFor = 0;
    static bool given = false;
    const QPalette current = QGuiApplication::palette();
    if (current.cacheKey() != decidedFor) {
        decidedFor = current.cacheKey();
        given = current != builtInPalette();
    }
    return given ? std::optional<QPalette>(current) : std::nullopt;
}

QColor toQColor(Color c)
{
    if (isSystemColor(c)) {
        const auto index = static_cast<std::uint32_t>(c) & 0xFFu;
        if (index < std::size(schemeRoles) && schemeRoles[index].mapped)
            if (const auto scheme = desktopScheme())
                return scheme->color(schemeRoles[index].group, schemeRoles[index].role).toRgb();
    }
    const Rgb rgb = resolveColor(c);
    return QColor(rgb.r, rgb.g, rgb.b);
}

QPalette schemePalette()
{
    QPalette p;
    auto set = [&p](QPalette::ColorRole role, Color c, Color disabled) {
        p.setColor(QPalette::Active, role, toQColor(c));
        p.setColor(QPalette::Inactive, role, toQColor(c));
        p.setColor(QPalette::Disabled, role, toQColor(disabled));
    };
    using namespace colors;
    set(QPalette::Window, clBtnFace, clBtnFace);
    set(QPalette::Button, clBtnFace, clBtnFace);
    set(QPalette::Light, clBtnHighlight, clBtnHighlight);
    set(QPalette::Midlight, cl3DLight, cl3DLight);
    set(QPalette::Dark, clBtnShadow, clBtnShadow);
    set(QPalette::Mid, clBtnShadow, clBtnShadow);
    set(QPalette::Shadow, cl3DDkShadow, cl3DDkShadow);
    set(QPalette::Base, clWindow, clBtnFace);
    set(QPalette::WindowText, clWindowText, clGrayText);
    set(QPalette::Text, clWindowText, clGrayText);
    set(QPalette::ButtonText, clBtnText, clGrayText);
    set(QPalette::Highlight, systemColor(13), systemColor(13));
    set(QPalette::HighlightedText, systemColor(14), systemColor(14));
    set(QPalette::ToolTipBase, systemColor(24), systemColor(24));
    set(QPalette::ToolTipText, systemColor(23), systemColor(23));
    return p;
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

void syncGeometry(QWidget* w, const Control& c)
{
    const QRect r = toQRect(c);
    w->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
}

}  // namespace panel
