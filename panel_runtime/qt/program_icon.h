// The program's icon, as the window manager and the taskbar show it.
#pragma once

#include <QIcon>

namespace panel {

// The icon of one picture, handed out as it is at every size asked for.
// Qt's own icon of a picture keeps every size it hands out in the
// application's pixmap cache, and the first entry arms that cache's
// 30-second flush timer: an idle panel would wake once, 30 s after start,
// for a picture it holds anyway.
QIcon programIcon();

}  // namespace panel
