#include "qt/platform.h"

#include "qt/accessibility.h"
#include "qt/qt_metrics.h"

#include <QApplication>
#include <QScreen>
#include <QStyleFactory>

namespace panel {

void preparePlatform()
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Qt's own event loop rather than the GLib one Qt takes by default: the
    // GLib loop wakes itself with a system call for every event posted, and
    // every widget made posts some (its polish request among them), which
    // took half of the time a window's widgets cost to make and show (see
    // bench/README.md); Qt's own loop wakes once for all that are pending.
    // Nothing here needs GLib's loop: no GTK dialog or menu is ever shown,
    // and of the desktop's settings Qt's GTK theme reads (no colours; the
    // double-click time and the like) a panel keeps those it started with.
    // Whoever sets the variable keeps their choice.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

void setUpPlatform()
{
    installAccessibility();
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(classic);
    // "MS Sans Serif" 8 point: the message boxes, and the empty line an edit
    // box lays out as it is made, before it takes its own font (with the
    // platform's default, that alone would load one more font file before
    // the first frame).
    QApplication::setFont(toQFont(Font{}));
}

Screen screenFacts(TextMetrics& metrics, int pixelsPerInch)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    Screen facts{&metrics, pixelsPerInch};
    if (pixelsPerInch == 0)
        facts.pixelsPerInch = screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
    facts.bitsPerPixel = screen ? screen->depth() : 24;
    return facts;
}

void windowsMade(Form& form)
{
    for (const auto& c : form.components())
        c->windowMade();
}

}  // namespace panel
