// How a program ends when it is told to or cannot go on: the signals a
// desktop session sends at its end, and the runtime-error report.
#pragma once

#include <csignal>
#include <signal.h>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class QObject;

namespace panel {

// The runtime-error report on standard error, and the end of the process
// with exit code 217: the runtime cannot run as it should. `offset` is where
// in the program the failure arose, as far as it is known. Allocates nothing.
[[noreturn]] void endWithRuntimeError(std::uintptr_t offset);

// The module's file name and the module-relative offset of a code address
// ("", the address itself, where no module holds it).
std::pair<std::string, std::uintptr_t> codeLocation(const void* address);

// SIGTERM, SIGHUP and SIGINT (unless the program was started with it
// ignored, as in a shell's background) end the program with exit code 0,
// through the message loop: installed as the
// runtime's first step of start-up (before Qt connects to the display).
// Outside a message loop that watches for them (LoopWatch), a signal ends
// the process at once.
void installTerminationSignals();

// Hands the signals to the message loop of `loop`'s thread: `onSignal` runs
// from the loop for each burst of them.
void watchTerminationSignals(QObject& loop, std::function<void()> onSignal);

// While this lives, a start-up that waits longer than `seconds` for the
// display (a server that accepts the connection and never answers, or
// answers half) ends the program with the runtime-error report and exit
// code 217. Armed only around the connection to the display, and disarmed
// as soon as it is made: a running panel has no timer.
class DisplayWatchdog {
public:
    explicit DisplayWatchdog(unsigned seconds);
    ~DisplayWatchdog();
    DisplayWatchdog(const DisplayWatchdog&) = delete;
    DisplayWatchdog& operator=(const DisplayWatchdog&) = delete;

private:
    struct sigaction before_ {};
};

// A loop that takes the signals runs for as long as this lives.
class LoopWatch {
public:
    LoopWatch();
    ~LoopWatch();
    LoopWatch(const LoopWatch&) = delete;
    LoopWatch& operator=(const LoopWatch&) = delete;

private:
    std::sig_atomic_t before_;
};

}  // namespace panel
