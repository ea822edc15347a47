#include "qt/platform.h"

#include "qt/accessibility.h"
#include "qt/qt_metrics.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QStyleFactory>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string>
#include <strings.h>

namespace panel {

namespace {

bool characterTypeIsUtf8()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

}  // namespace

void useUtf8CharacterType()
{
    // The character type the environment gives, as the C library reads it.
    const bool utf8 = std::setlocale(LC_CTYPE, "") && characterTypeIsUtf8();
    std::string chosen;
    if (!utf8) {
        // The same language in UTF-8, or the C locale's UTF-8 variant.
        std::string base = std::setlocale(LC_CTYPE, nullptr) ? std::setlocale(LC_CTYPE, nullptr) : "C";
        base = base.substr(0, base.find_first_of(".@"));
        for (const std::string& candidate : {base + ".UTF-8", std::string("C.UTF-8"), std::string("C.utf8")})
            if (std::setlocale(LC_CTYPE, candidate.c_str()) && characterTypeIsUtf8()) {
                chosen = candidate;
                break;
            }
    }
    std::setlocale(LC_CTYPE, "C");
    if (chosen.empty())
        return;
    // LC_ALL overrides every category: its value moves to the others, so
    // that only the character type changes.
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        const std::string value = all;
        for (const char* category : {"LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME"})
            setenv(category, value.c_str(), 1);
        unsetenv("LC_ALL");
    }
    setenv("LC_CTYPE", chosen.c_str(), 1);
}

void preparePlatform()
{
    useUtf8CharacterType();
    // A panel is an operator's program, not a developer's: the debugging
    // messages of Qt and of the plug-ins it loads (qt6ct 0.9 lists every
    // palette it hands out) stay off, unless the user's own rules
    // (QT_LOGGING_RULES, QT_LOGGING_CONF), which Qt puts above these, turn
    // them on. Warnings and errors still reach the error output.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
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
