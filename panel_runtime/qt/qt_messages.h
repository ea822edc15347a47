// What the runtime decides on what Qt prints, in one place. Qt reports some
// conditions only by a message; each rule here names the message it acts
// on, why, and what it does, and tests/qt_messages_test.cpp makes Qt print
// each message that can be provoked and checks that its rule still takes it,
// so a Qt that rewords one fails that test rather than changing how a
// program ends.
#pragma once

#include <QString>
#include <QtGlobal>

namespace panel {

enum class MessageVerdict {
    PassOn,               // to Qt's own output, as any other message
    HoldBack,             // it tells the user nothing
    EndWithRuntimeError,  // the program cannot run as it should: report 217
};

// The verdict on a message of `type` in `category` ("default" for Qt's
// uncategorised messages), while the runtime is still starting up or not.
MessageVerdict verdictOn(QtMsgType type, const char* category, const QString& message, bool startingUp);

// The handler that carries out the verdicts, for the program's life; while
// starting up also Qt's fatal start-up errors (no display) end the program
// with the runtime-error report instead of an abort.
void installStartupMessageHandler();
void finishStartupMessageHandler();

}  // namespace panel
