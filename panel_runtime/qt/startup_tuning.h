// What the runtime tells Qt before the application object is made, so that
// Qt's start-up skips work whose result no panel shows.
#pragma once

#include "core/resource.h"

namespace panel {

// What XDG_RUNTIME_DIR is set to where the process has no runtime folder:
// a path where no folder can be made.
inline constexpr const char* noRuntimeFolder = "/dev/null/runtime";

// Sets start-up variables for this process only, before the QApplication
// exists, each only where the setting it replaces could not show.
void tuneStartup(const ResourceTable& resources);

}  // namespace panel
