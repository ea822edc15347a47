// The Qt start-up that the panels and form_preview share, so that a
// description is measured and drawn alike by both: the environment Qt reads
// as it starts, the classic style, the application's default font,
// accessibility, the screen's facts and the end of window creation.
#pragma once

#include "core/form.h"
#include "qt/startup_environment.h"

namespace panel {

// Before the application object is made: the environment Qt starts in
// (qt/startup_environment.h), and Qt's debugging messages off.
void preparePlatform(const StartupFacts& facts = {});

// Once the application object exists: the user's environment back, the
// classic style, the system's default font for every text that has no font
// of its own, and the runtime's accessible interfaces.
void setUpPlatform();

// The facts a window is built with on the primary screen: `metrics`
// measures its text; `pixelsPerInch` 0 takes the screen's own density.
Screen screenFacts(TextMetrics& metrics, int pixelsPerInch = 0);

// The platform has made the window of `form` (still hidden): each component
// hears of it, in order of creation.
void windowsMade(Form& form);

}  // namespace panel
