// What a panel program's entry point sees: the application object, the
// main window's class and the reference that receives the window.
#pragma once

#include "qt/application.h"

namespace panel {
extern TApplication* Application;
inline constexpr WindowClass TForm1{"TForm1"};
inline Form* Form1 = nullptr;
}  // namespace panel

using panel::Application;
using panel::Form1;
using panel::TForm1;
