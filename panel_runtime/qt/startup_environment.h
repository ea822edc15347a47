// Every change the runtime makes to its process's environment, in one
// place. Qt reads these variables as its application object starts; each is
// set before that, only where it must be, and taken back to what the user
// had as soon as the application object exists, so that nothing a library
// starts later, no child process and no temporary file sees a value the
// runtime made up. The one kept for the program's life says why.
#pragma once

#include "core/description.h"

namespace panel {

// What the environment is prepared for.
struct StartupFacts {
    // The main window can take typed text (qt/startup_environment.cpp,
    // windowTakesText): only then can an input method matter.
    bool windowTakesText = true;
};

// Before the application object is made.
void prepareEnvironment(const StartupFacts& facts);

// Once the application object exists: every variable Qt reads only while it
// starts goes back to the user's value (or unset, as it was).
void restoreEnvironment();

// The runtime pointed Qt at a runtime folder that cannot be made, because
// the process has none it may use: Qt's complaints about it are expected
// (qt/qt_messages.cpp).
bool runtimeFolderWithheld();

// What XDG_RUNTIME_DIR is set to while Qt starts where the process has no
// runtime folder: a path under which no folder can be made.
inline constexpr const char* noRuntimeFolder = "/dev/null/runtime";

// Whether the window described by `root` can take typed text: a control of
// a kind that takes text, as its own assignments leave it (an edit box
// that is neither disabled nor read-only), read by the loading rules
// themselves.
bool windowTakesText(const Node& root);

// Qt reads and writes text as UTF-8 whatever the locale says, and with a
// locale of another character set (the plain C locale of a service, a bare
// root or `env -i`) it switches the character type to UTF-8 itself; Qt 6.8
// and later then say so on the error output at every start. The runtime
// makes that switch first, in the environment Qt reads its locale from:
// the language's UTF-8 variant, else C.UTF-8, for the character type alone
// (a value of LC_ALL moves to the other categories). A UTF-8 locale is left
// as it is. Part of prepareEnvironment; restoreEnvironment takes it back.
void useUtf8CharacterType();

}  // namespace panel
