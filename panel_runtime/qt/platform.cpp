#include "qt/platform.h"

#include "qt/accessibility.h"
#include "qt/qt_metrics.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QStyleFactory>

namespace panel {

void preparePlatform(const StartupFacts& facts)
{
    prepareEnvironment(facts);
    // A panel is an operator's program, not a developer's: the debugging
    // messages of Qt and of the plug-ins it loads (qt6ct 0.9 lists every
    // palette it hands out) stay off, unless the user's own rules
    // (QT_LOGGING_RULES, QT_LOGGING_CONF), which Qt puts above these, turn
    // them on. Warnings and errors still reach the error output.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

void setUpPlatform()
{
    restoreEnvironment();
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
