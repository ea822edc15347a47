// The variables, each with the reason it is set. The measurements behind the
// start-up cuts are in bench/README.md.
#include "qt/startup_environment.h"

#include "core/loader.h"
#include "core/registry.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <optional>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace panel {

namespace {

// The user's values of the variables set for Qt's start, in the order they
// were first set; nullopt: it was unset.
std::vector<std::pair<std::string, std::optional<std::string>>> usersValues;
bool withheldRuntimeFolder = false;

bool isSet(const char* name) { return std::getenv(name) != nullptr; }
bool isEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return !value || !*value;
}

// Sets `name` for Qt's start only: restoreEnvironment puts the user's value
// back.
void setForStart(const char* name, const char* value)
{
    bool recorded = false;
    for (const auto& [n, v] : usersValues)
        recorded = recorded || n == name;
    if (!recorded) {
        const char* before = std::getenv(name);
        usersValues.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    }
    ::setenv(name, value, 1);
}

void unsetForStart(const char* name)
{
    if (!isSet(name))
        return;
    setForStart(name, "");
    ::unsetenv(name);
}

bool isSocket(const char* path)
{
    struct stat st{};
    return ::stat(path, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Whether a session bus is running for this session: its address in the
// environment, or the user's bus socket in the runtime folder. A screen
// reader is reached through that bus (or through an accessibility bus
// address given directly).
bool sessionBusRunning()
{
    if (!isEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    return runtimeDir && *runtimeDir && isSocket((std::string(runtimeDir) + "/bus").c_str());
}

// Whether XDG_RUNTIME_DIR names a runtime folder as the desktop's rules have
// it: an existing folder, no link, the user's own, open to the user alone.
// Any other value makes Qt create one (the folder named, or one under the
// temporary folder).
bool usableRuntimeFolder()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    return dir && dir[0] == '/' && ::lstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0700;
}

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
            setForStart(category, value.c_str());
        unsetForStart("LC_ALL");
    }
    setForStart("LC_CTYPE", chosen.c_str());
}

void prepareEnvironment(const StartupFacts& facts)
{
    useUtf8CharacterType();

    // The screen's density (the desktop's Xft.dpi) is what a window is
    // scaled to at load, by its text height: Qt must not also scale by it.
    // Not a tuning: a user's value here would draw every window at twice
    // its size, so the runtime's wins. Qt's scale factors are another
    // matter, a zoom of the whole window, text and pictures alike: a global
    // factor (QT_SCALE_FACTOR) always is; a screen's factor
    // (QT_SCREEN_SCALE_FACTORS, as KDE and MATE set it beside a density
    // raised as much) is one only in Qt's own high-DPI scaling, where it
    // takes the density's place and the screen has 96 pixels per inch in
    // Qt's unit. Without it, Qt would divide the density by the factor and
    // the text would shrink back as the window grew.
    setForStart("QT_ENABLE_HIGHDPI_SCALING", isEmpty("QT_SCREEN_SCALE_FACTORS") ? "0" : "1");

    // Qt's own event loop rather than the GLib one Qt takes by default: the
    // GLib loop wakes itself with a system call for every event posted, and
    // every widget made posts some (its polish request among them), which
    // took half of the time a window's widgets cost to make and show (see
    // bench/README.md); Qt's own loop wakes once for all that are pending.
    // Nothing here needs GLib's loop: no GTK dialog or menu is ever shown,
    // and of the desktop's settings Qt's GTK theme reads (no colours; the
    // double-click time and the like) a panel keeps those it started with.
    // Whoever sets the variable keeps their choice.
    if (!isSet("QT_NO_GLIB"))
        setForStart("QT_NO_GLIB", "1");

    // No session bus running: Qt's accessibility bridge would still ask for
    // one as the window shows, and the D-Bus library would start one
    // through dbus-launch where it is installed (a bus daemon that outlives
    // the panel and writes into the home folder). "disabled:" makes every
    // such attempt fail at once. Kept for the program's life, since the
    // bridge asks after start-up; so a library's child process, too, finds
    // no bus to start. With a bus running nothing changes, so a screen
    // reader finds the panels as before.
    if (!sessionBusRunning())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    // No runtime folder: Qt looks into one as it starts (for a sandbox's
    // marker file) and, finding none, creates it: the folder named, or one
    // under the temporary folder. A panel keeps nothing there, so while Qt
    // starts both point where no folder can be made, and Qt's complaints
    // about it are held back (qt/qt_messages.cpp). Not a tuning: a panel
    // creates no file, whatever the user set.
    withheldRuntimeFolder = !usableRuntimeFolder();
    if (withheldRuntimeFolder) {
        setForStart("XDG_RUNTIME_DIR", noRuntimeFolder);
        setForStart("TMPDIR", "/dev/null");
    }

    // A window that takes no typed text needs no input method: Qt would
    // otherwise load the compose plugin for keys that only move the focus
    // or press buttons. An input method the user chose is still loaded.
    if (!facts.windowTakesText && !isSet("QT_IM_MODULE"))
        setForStart("QT_IM_MODULE", "none");
}

void restoreEnvironment()
{
    for (auto it = usersValues.rbegin(); it != usersValues.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
    usersValues.clear();
}

bool runtimeFolderWithheld() { return withheldRuntimeFolder; }

bool windowTakesText(const Node& root)
{
    std::vector<const Node*> pending{&root};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        const KindInfo* kind = findKind(node->kind);
        if (kind && kind->takesText) {
            const auto c = readDetached(*node);
            if (const Control* control = c->asControl(); control && control->takesTypedText())
                return true;
        }
        for (const auto& child : node->children)
            pending.push_back(&child);
    }
    return false;
}

}  // namespace panel
