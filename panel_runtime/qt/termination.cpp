#include "qt/termination.h"

#include "core/messages.h"

#include <QObject>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

namespace panel {

namespace {

// SIGTERM and SIGHUP, which a desktop session sends when it ends, and
// SIGINT (Ctrl+C in a terminal), end the program normally. The handler only writes to a socket that the loop
// watches; no thread and no timer.
int signalSocket[2] = {-1, -1};
// Only while a loop runs does anything read that socket. Outside one (the
// runtime is still setting itself up: connecting to the display, loading
// Qt's plugins, making the windows), a signal ends the process at once with
// exit code 0. The programs keep no file or setting, so there is nothing to
// end in order, and a session that ends must not wait for a start-up that
// may itself wait on the display: a signal left for a loop that had not
// begun went unheard while the window was being made and the display never
// answered (a start-up short of memory waited for good there).
volatile std::sig_atomic_t loopWatches = 0;

void onSignal(int)
{
    if (!loopWatches)
        ::_exit(0);
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalSocket[0], &c, 1);
}

// The report the watchdog writes, made before it is armed: a signal
// handler may only write what is ready.
RuntimeErrorText watchdogReport{};

void onDisplaySilent(int)
{
    const char* text = watchdogReport.c_str();
    std::size_t length = 0;
    while (text[length])
        ++length;
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, text, length);
    [[maybe_unused]] auto m = ::write(STDERR_FILENO, "\n", 1);
    ::_exit(217);
}

}  // namespace

DisplayWatchdog::DisplayWatchdog(unsigned seconds)
{
    watchdogReport = runtimeErrorText(217, 0);
    struct sigaction sa{};
    sa.sa_handler = onDisplaySilent;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, &before_);
    ::alarm(seconds);
}

DisplayWatchdog::~DisplayWatchdog()
{
    ::alarm(0);
    sigaction(SIGALRM, &before_, nullptr);
}

LoopWatch::LoopWatch() : before_(loopWatches) { loopWatches = signalSocket[1] >= 0 ? 1 : 0; }
LoopWatch::~LoopWatch() { loopWatches = before_; }

void endWithRuntimeError(std::uintptr_t offset)
{
    // Nothing here allocates: this is also how a program ends when memory
    // ran out where no failure could be passed on.
    const RuntimeErrorText text = runtimeErrorText(217, offset);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::_Exit(217);
}

std::pair<std::string, std::uintptr_t> codeLocation(const void* address)
{
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fbase) {
        std::string module = info.dli_fname ? info.dli_fname : "";
        const auto slash = module.find_last_of('/');
        if (slash != std::string::npos)
            module.erase(0, slash + 1);
        return {module, reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
    }
    return {"", reinterpret_cast<std::uintptr_t>(address)};
}

void installTerminationSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Non-blocking: a burst of signals can never block the handler.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0)
        signalSocket[0] = signalSocket[1] = -1;
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // Ctrl+C in the terminal that started the panel ends it the same way.
    // A shell starts a program in the background with SIGINT ignored, so
    // that the terminal's Ctrl+C reaches only the job in front: that stays.
    struct sigaction before{};
    if (sigaction(SIGINT, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
        sigaction(SIGINT, &sa, nullptr);
}

void watchTerminationSignals(QObject& loop, std::function<void()> onSignal)
{
    installTerminationSignals();
    if (signalSocket[1] < 0)
        return;
    auto* notifier = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read, &loop);
    QObject::connect(notifier, &QSocketNotifier::activated, &loop, [onSignal = std::move(onSignal)] {
        char buf[16];
        [[maybe_unused]] auto n = ::read(signalSocket[1], buf, sizeof buf);
        onSignal();
    });
}

}  // namespace panel
