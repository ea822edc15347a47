// The Qt start-up that the panels and form_preview share, so that a
// description is measured and drawn alike by both: the environment Qt reads
// as it starts, the classic style, the application's default font,
// accessibility, the screen's facts and the end of window creation.
#pragma once

#include "core/form.h"

namespace panel {

// Before the application object is made: the only scaling a window gets is
// its own at load, so Qt must not scale it once more by the screen's density;
// and the loop is Qt's own (see platform.cpp).
void preparePlatform();

// Qt reads and writes text as UTF-8 whatever the locale says, and with a
// locale of another character set (the plain C locale of a service, a bare
// root or `env -i`) it switches the character type to UTF-8 itself; Qt 6.8
// and later then say so on the error output at every start. The runtime
// makes that switch first, in the environment Qt reads its locale from:
// the language's UTF-8 variant, else C.UTF-8, for the character type alone
// (a value of LC_ALL moves to the other categories). A UTF-8 locale is left
// as it is.
void useUtf8CharacterType();

// Once the application object exists: the classic style, the system's
// default font for every text that has no font of its own, and the
// runtime's accessible interfaces.
void setUpPlatform();

// The facts a window is built with on the primary screen: `metrics`
// measures its text; `pixelsPerInch` 0 takes the screen's own density.
Screen screenFacts(TextMetrics& metrics, int pixelsPerInch = 0);

// The platform has made the window of `form` (still hidden): each component
// hears of it, in order of creation.
void windowsMade(Form& form);

}  // namespace panel
