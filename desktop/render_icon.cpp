// Renders the program icon for the desktop's icon theme from the same 32 x 32
// pixel drawing that the programs show in their window frames:
//   <out>/32x32/apps/<name>.png     the drawing itself
//   <out>/256x256/apps/<name>.png   each pixel as an 8 x 8 block
//   <out>/scalable/apps/<name>.svg  each run of equal pixels in a row as a
//                                   square-edged rectangle
// Run at build time: render_icon <out-dir> <name>
#include "panel_icon.xpm"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

bool writePng(const QImage& image, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Rectangles only where the drawing has colour; the transparent pixels stay
// uncovered. No smoothing at any size: the edges fall on pixel lines.
QString toSvg(const QImage& image)
{
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image.width() << "\" height=\"" << image.height()
        << "\" viewBox=\"0 0 " << image.width() << ' ' << image.height() << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            const QRgb c = image.pixel(x, y);
            int end = x + 1;
            while (end < image.width() && image.pixel(end, y) == c)
                ++end;
            if (qAlpha(c) == 255)
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\""
                    << QColor(c).name() << "\"/>\n";
            x = end;
        }
    }
    out << "</svg>\n";
    return svg;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_icon <out-dir> <name>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QImage drawing = QImage(panel_icon_xpm).convertToFormat(QImage::Format_ARGB32);
    if (drawing.isNull() || drawing.size() != QSize(32, 32)) {
        std::fprintf(stderr, "render_icon: the icon drawing is not 32 x 32\n");
        return 1;
    }
    if (!writePng(drawing, dir + "/32x32/apps/" + name + ".png"))
        return 1;
    if (!writePng(drawing.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                  dir + "/256x256/apps/" + name + ".png"))
        return 1;
    const QString svgPath = dir + "/scalable/apps/" + name + ".svg";
    QFile svg(svgPath);
    if (!QDir().mkpath(QFileInfo(svgPath).path()) || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(toSvg(drawing).toUtf8()) < 0) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    return 0;
}
