// Renders the program icon for the desktop's icon theme, each size drawn at
// that size:
//   <out>/32x32/apps/<name>.png      the 32 x 32 pixel drawing that the
//                                    programs show in their window frames
//   <out>/NxN/apps/<name>.png        the scalable drawing rendered at N x N
//                                    pixels, for each larger size N
// The scalable drawing (desktop/operator-panels.svg) is installed as it is.
// Run at build time: render_icon <scalable.svg> <out-dir> <name>
#include "qt/panel_icon.xpm"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// The sizes rendered from the scalable drawing: the common sizes of a
// desktop's launchers, menus and software centres above the pixel drawing's.
constexpr int largerSizes[] = {48, 64, 128, 256};

bool writePng(const QImage& image, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_icon <scalable.svg> <out-dir> <name>\n");
        return 2;
    }
    const QString svgPath = QString::fromLocal8Bit(argv[1]);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);

    const QImage drawing = QImage(panel_icon_xpm).convertToFormat(QImage::Format_ARGB32);
    if (drawing.isNull() || drawing.size() != QSize(32, 32)) {
        std::fprintf(stderr, "render_icon: the icon drawing is not 32 x 32\n");
        return 1;
    }
    if (!writePng(drawing, dir + "/32x32/apps/" + name + ".png"))
        return 1;

    QSvgRenderer scalable(svgPath);
    if (!scalable.isValid()) {
        std::fprintf(stderr, "render_icon: %s is not a drawing Qt can render\n", qPrintable(svgPath));
        return 1;
    }
    for (const int size : largerSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scalable.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString n = QString::number(size);
        if (!writePng(image.convertToFormat(QImage::Format_ARGB32), dir + '/' + n + 'x' + n + "/apps/" + name + ".png"))
            return 1;
    }
    return 0;
}
