#include "qt/qt_messages.h"

#include "qt/startup_environment.h"
#include "qt/termination.h"

#include <QLatin1String>

#include <cstring>
#include <iterator>

namespace panel {

namespace {

struct MessageRule {
    // Which messages: a type mask, a category ("" for any), the start of
    // the text ("" for any), only while starting up, and a condition.
    unsigned types;
    const char* category;
    const char* startsWith;
    bool onlyWhileStarting;
    bool (*holds)();
    MessageVerdict verdict;
};

constexpr unsigned bit(QtMsgType t) { return 1u << t; }
bool always() { return true; }

const MessageRule rules[] = {
    // Qt's complaints about the runtime folder that the start-up took away
    // on purpose, where the process had none to use (qt/startup_environment
    // .cpp): Qt reports the folder it could not make as a warning or a
    // critical message.
    {bit(QtWarningMsg) | bit(QtCriticalMsg), "", "QStandardPaths: ", true, runtimeFolderWithheld,
     MessageVerdict::HoldBack},
    // No thread can be made (the address space or the number of processes
    // is used up): Qt's session-bus connection would wait for good for a
    // thread that never runs, and no signal could end the panel. Qt gives no
    // other sign of it. The panel cannot run as it should, so it ends as one
    // that cannot start.
    {bit(QtCriticalMsg), "", "QThread::start: Thread creation error", false, always,
     MessageVerdict::EndWithRuntimeError},
    // No keyboard map could be made at start (memory used up): Qt gives up
    // the display connection and then waits for good for its reader thread,
    // which waits on the display. Qt says so as a critical message of its
    // keyboard category, or (seen at an address space of 96 MB) as that
    // category's warning that the map could not be compiled; a panel
    // without a keyboard map could not take the keys it relies on either.
    {bit(QtCriticalMsg), "qt.qpa.xkeyboard", "", true, always, MessageVerdict::EndWithRuntimeError},
    {bit(QtWarningMsg) | bit(QtInfoMsg), "qt.qpa.xkeyboard", "failed to compile a keymap", true, always,
     MessageVerdict::EndWithRuntimeError},
    // The runtime could not set itself up (no display).
    {bit(QtFatalMsg), "", "", true, always, MessageVerdict::EndWithRuntimeError},
};

QtMessageHandler previousHandler = nullptr;
bool startingUp = false;

void runtimeMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
    switch (verdictOn(type, context.category, message, startingUp)) {
    case MessageVerdict::HoldBack:
        return;
    case MessageVerdict::EndWithRuntimeError:
        endWithRuntimeError(codeLocation(caller).second);
    case MessageVerdict::PassOn:
        break;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

}  // namespace

MessageVerdict verdictOn(QtMsgType type, const char* category, const QString& message, bool startingUp)
{
    const char* cat = category ? category : "default";
    for (const MessageRule& rule : rules) {
        if (!(rule.types & bit(type)) || (rule.onlyWhileStarting && !startingUp))
            continue;
        if (*rule.category && std::strcmp(rule.category, cat) != 0)
            continue;
        if (!message.startsWith(QLatin1String(rule.startsWith)) || !rule.holds())
            continue;
        return rule.verdict;
    }
    return MessageVerdict::PassOn;
}

void installStartupMessageHandler()
{
    startingUp = true;
    previousHandler = qInstallMessageHandler(runtimeMessageHandler);
}

void finishStartupMessageHandler() { startingUp = false; }

}  // namespace panel
