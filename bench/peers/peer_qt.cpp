// Qt's run-time form loader: a Qt Designer form read by QUiLoader, shown,
// up to its first paint. Same style and font as the runtime's windows.
//   peer_qt FORM.ui
#include "../reference/qt_look.h"
#include "qt_window.h"

#include <QApplication>
#include <QFile>
#include <QUiLoader>
#include <QWidget>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: peer_qt FORM.ui\n");
        return 2;
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    useClassicQtLook();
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
    peerShowAndReport(*window, a, b);
    delete window;
    return 0;
}
