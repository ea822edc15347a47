#include "qt/platform.h"

#include "qt/accessibility.h"
#include "qt/qt_metrics.h"

#include <QApplication>
#include <QScreen>
#include <QStyleFactory>

namespace panel {

void preparePlatform() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }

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
