// What the runtime tells Qt before the application object is made, so that
// Qt's start-up skips work whose result no panel shows.
#pragma once

#include "core/resource.h"

namespace panel {

// Sets start-up variables for this process only, before the QApplication
// exists, each only where the setting it replaces could not show.
void tuneStartup(const ResourceTable& resources);

}  // namespace panel
