// form_preview --show FILE: the description as a live window on the display,
// made and shown by the panels' own runtime (frame, place, scaling, focus,
// keys, scroll bars, the error box), with its assets read from beside it.
// Saving the file or one of its assets makes the window anew where it
// stands; a fault then is told with its place and reason on standard error
// and in the error box, and the window shown stays.
#pragma once

#include <string>

namespace panel {

// Runs until the window is closed; the exit code: 0 when it was, 1 when the
// description failed to load at first (the report on standard error).
int showLive(const std::string& description);

}  // namespace panel
