// Start-up work that the panels do not need, cut before Qt begins it. Each
// cut applies only where it changes nothing that a user sees or hears; the
// measurements behind them are in bench/README.md.
#include "qt/startup_tuning.h"

#include "core/loader.h"
#include "core/parser.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace panel {

namespace {

bool isSocket(const QByteArray& path)
{
    struct stat st{};
    return ::stat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Whether a session bus is running for this session: its address in the
// environment, or the user's bus socket in the runtime folder. A screen
// reader is reached through that bus (or through an accessibility bus
// address given directly). Starting a bus is not this program's to do: the
// D-Bus library would otherwise run dbus-launch, whose bus daemon outlives
// the panel and which writes into the home folder.
bool sessionBusRunning()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    return !runtimeDir.isEmpty() && isSocket(runtimeDir + "/bus");
}

// Whether XDG_RUNTIME_DIR names a runtime folder as the desktop's rules have
// it: an existing folder, no link, the user's own, open to the user alone.
// Any other value makes Qt create one (the folder named, or one under /tmp).
bool usableRuntimeFolder()
{
    const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
    struct stat st{};
    return !dir.isEmpty() && dir.startsWith('/') && ::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

// Whether the window can take typed text: a control of a kind that takes
// text, as its own assignments leave it (an edit box that is neither
// disabled nor read-only), read by the loading rules themselves. Only then
// can an input method or a compose sequence matter.
bool takesText(const Node& root)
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

bool anyWindowTakesText(const ResourceTable& resources)
{
    const Resource* description = resources.find("TForm1");
    if (!description)
        return false;
    try {
        // Assets (pictures) do not matter here: each is read as empty.
        const Node root = parseDescription(description->text(), description->name,
                                           [](const std::string&) { return std::optional<Bytes>(Bytes{}); });
        return takesText(root);
    } catch (...) {
        return true;  // the start-up reports a broken description; assume the worst here
    }
}

void setUnlessSet(const char* name, const char* value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}

}  // namespace

void tuneStartup(const ResourceTable& resources)
{
    // No session bus running: Qt's accessibility bridge would still ask for
    // one, and the D-Bus library would start one through dbus-launch where
    // it is installed. "disabled:" makes every such attempt fail at once.
    // With a bus running nothing changes, so a screen reader finds the
    // panels as before.
    if (!sessionBusRunning())
        setUnlessSet("DBUS_SESSION_BUS_ADDRESS", "disabled:");

    // No runtime folder: Qt looks into one at start (for a sandbox's marker
    // file) and, finding none, creates it. A panel keeps nothing there, so
    // Qt is pointed where no folder can be made (a path under /dev/null, for
    // the folder named and for the one it would fall back to under the
    // temporary folder), and its warnings about it are not passed on (see
    // the start-up message handler).
    if (!usableRuntimeFolder()) {
        qputenv("XDG_RUNTIME_DIR", noRuntimeFolder);
        qputenv("TMPDIR", "/dev/null");
    }

    // A window that takes no typed text needs no input method: Qt would
    // otherwise load the compose plugin (and with QT_IM_MODULE set, an input
    // method's plugin and its bus connection) for keys that only move the
    // focus or press buttons.
    if (!anyWindowTakesText(resources))
        qputenv("QT_IM_MODULE", "none");
}

}  // namespace panel
