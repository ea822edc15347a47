// Qt's run-time form loader: a Qt Designer form read by QUiLoader, shown,
// up to its first paint. Same style and font as the runtime's windows.
//   peer_qt FORM.ui
#include "measure.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QStyleFactory>
#include <QUiLoader>
#include <QWidget>

namespace {

// Set at the first paint of any of the window's widgets: the window's first
// frame is painted in one pass into its backing store and flushed as one
// image before the loop takes the next event.
struct PaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: peer_qt FORM.ui\n");
        return 2;
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    QUiLoader loader;

    const PeerMark a = peer_mark();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "peer_qt: cannot read %s\n", argv[1]);
        return 1;
    }
    QWidget* window = loader.load(&file);
    if (!window) {
        std::fprintf(stderr, "peer_qt: %s\n", qPrintable(loader.errorString()));
        return 1;
    }
    const PeerMark b = peer_mark();
    window->winId();
    const PeerMark c = peer_mark();
    PaintWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    window->show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    const PeerMark d = peer_mark();
    peer_report(a, b, c, d);
    delete window;
    return 0;
}
