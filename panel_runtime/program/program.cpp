// The runtime's own start-up and finalisation around a panel program: the
// application object exists before the entry point's first call and is
// destroyed after it returns.
#include "program/program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// The descriptions compiled into the program. A program built without one
// finds none, and its start-up reports the missing description.
__attribute__((weak)) panel::ResourceTable panelResources()
{
    return {nullptr, 0};
}

namespace panel {

TApplication* Application = nullptr;

namespace {

std::string ownPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("panel");
}

// Descriptors 0-2 closed at start would be taken by the first files and
// sockets the runtime opens (the signal socket among them), and a library's
// diagnostic on "standard error" would land there. Each closed one is opened
// on /dev/null, which writes nowhere.
void keepStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower ones are open by now, so this one is the lowest free.
        if (::open("/dev/null", O_RDWR) != fd)
            std::_Exit(217);
    }
}

// Qt, GLib and fontconfig take a handful of descriptors as the panel starts
// (the display connection, the loop's wake-ups, the signal socket, a font
// file at a time); with fewer to be had GLib aborts the process. A lower
// soft limit is raised as far as the hard one allows; below that the panel
// cannot start.
constexpr rlim_t descriptorsNeeded = 16;

void keepEnoughDescriptors()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= descriptorsNeeded)
        return;
    limit.rlim_cur = std::min(descriptorsNeeded, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < descriptorsNeeded)
        endWithRuntimeError(0);
}

// exit() called while the application object lives (Qt ends a program whose
// display went away from wherever it is, an error box's own loop included):
// the process ends here with that code, before any library's globals are
// torn down under a window that is still open. The programs keep no file
// and no setting, so there is nothing left to end in order.
void endAtOnce(int code, void*)
{
    if (!Application)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

void startRuntime()
{
    // Qt keeps references to these for the application's life. The
    // programs read no options of their own, so Qt is given none either.
    static std::string path = ownPath();
    static int argc = 1;
    static char* argv[] = {path.data(), nullptr};
    keepStandardDescriptors();
    keepEnoughDescriptors();
    installTerminationSignals();
    installStartupMessageHandler();
    ::on_exit(endAtOnce, nullptr);
    // A failure thrown where it cannot be passed on (out of a destructor, or
    // through a library's code that lets nothing through, as memory runs
    // out) would abort the process: it ends as a program whose runtime
    // cannot run, with the runtime-error report and exit code 217.
    std::set_terminate([] { endWithRuntimeError(0); });
    try {
        Application = new TApplication(argc, argv, path, panelResources());
    } catch (const std::exception&) {
        endWithRuntimeError(0);
    }
    finishStartupMessageHandler();
}

}  // namespace
}  // namespace panel

// The entry point runs inside the runtime's start-up and finalisation (the
// link passes every call of main here). Made here rather than by a static
// object's constructor: the runtime's own tables are static objects of other
// files, and those are all made before main is called.
extern "C" int __real_main(int argc, char** argv, char** envp);

extern "C" int __wrap_main(int argc, char** argv, char** envp)
{
    panel::startRuntime();
    int code = 0;
    try {
        code = __real_main(argc, argv, envp);
        // The loop's own end: the program's code unless Qt ended it with
        // one of its own (a display connection that broke).
        if (code == 0 && panel::Application)
            code = panel::Application->exitCode();
    } catch (const std::exception& e) {
        // A failure that left the entry point's calls, outside the loop (the
        // main window could not be built, or memory ran out as run showed
        // it): the start-up report, and exit code 1.
        panel::Application->endWithFailure(e);
    }
    delete panel::Application;
    panel::Application = nullptr;
    return code;
}
