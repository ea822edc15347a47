// The runtime's own start-up and finalisation around a panel program: the
// application object exists before the entry point's first call and is
// destroyed after it returns.
#include "program/program.h"

#include "core/messages.h"

#include <cstdio>
#include <cstdlib>
#include <new>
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

struct Runtime {
    Runtime()
    {
        // Qt keeps references to these for the application's life. The
        // programs read no options of their own, so Qt is given none either.
        static std::string path = ownPath();
        static int argc = 1;
        static char* argv[] = {path.data(), nullptr};
        installTerminationSignals();
        installStartupMessageHandler();
        try {
            Application = new TApplication(argc, argv, path, panelResources());
        } catch (const std::exception&) {
            const std::string text = runtimeErrorText(217, 0);
            std::fprintf(stderr, "%s\n", text.c_str());
            std::_Exit(217);
        }
        finishStartupMessageHandler();
    }
    ~Runtime()
    {
        delete Application;
        Application = nullptr;
    }
};

Runtime runtime;

}  // namespace
}  // namespace panel
