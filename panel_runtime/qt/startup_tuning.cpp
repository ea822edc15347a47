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
#include <unistd.h>

namespace panel {

namespace {

bool isSocket(const QByteArray& path)
{
    struct stat st{};
    return ::stat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool executableOnPath(const char* name)
{
    const QByteArray path = qgetenv("PATH");
    for (const QByteArray& dir : path.split(':')) {
        if (dir.isEmpty())
            continue;
        if (::access((dir + '/' + name).constData(), X_OK) == 0)
            return true;
    }
    return ::access((QByteArray("/usr/bin/") + name).constData(), X_OK) == 0;
}

// Whether the D-Bus library could find a session bus, by its own order: the
// address in the environment, the user's bus socket, or starting one through
// dbus-launch. A screen reader is reached through that bus (or through an
// accessibility bus address given directly), so where none of these exists
// no assistive technology can be listening.
bool sessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return true;
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && isSocket(runtimeDir + "/bus"))
        return true;
    return executableOnPath("dbus-launch");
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
    // No session bus anywhere: Qt's accessibility bridge would still ask for
    // one on a thread of its own, and the D-Bus library would try to start a
    // bus through dbus-launch, several times. "disabled:" makes every such
    // attempt fail at once. With any bus in reach nothing changes, so a
    // screen reader finds the panels as before.
    if (!sessionBusReachable())
        setUnlessSet("DBUS_SESSION_BUS_ADDRESS", "disabled:");

    // A window that takes no typed text needs no input method: Qt would
    // otherwise load the compose plugin (and with QT_IM_MODULE set, an input
    // method's plugin and its bus connection) for keys that only move the
    // focus or press buttons.
    if (!anyWindowTakesText(resources))
        qputenv("QT_IM_MODULE", "none");
}

}  // namespace panel
