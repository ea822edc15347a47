// Keyboard focus: the tab sequence, the search for the next control, and
// the automatic scroll bars' range; all on the model, without a display.
#pragma once

#include "core/form.h"

#include <vector>

namespace panel {

// The depth-first walk of the tab lists below a container.
std::vector<WinControl*> tabSequence(const WinControl& container);

// The same walk, with whether each control can take the focus now
// (WinControl::canFocus), found on the way down in time linear in the
// number of controls, whatever the depth of nesting.
struct TabEntry {
    WinControl* control;
    bool canFocus;
};
std::vector<TabEntry> tabWalk(const WinControl& container);

struct SearchFilter {
    bool tabStopsOnly = false;
    bool childrenOnly = false;  // only direct children of the container
};

// The next control after `current` in the container's tab sequence that can
// take the focus and passes the filter, wrapping; `current` itself is tried
// last. Null when nothing qualifies.
WinControl* findNextControl(const WinControl& container, const WinControl* current, bool forward,
                            SearchFilter filter);

// The control that takes the focus when the window first becomes active:
// the stored ActiveControl when it can take the focus then, else the first
// tab stop that can. Null: the window keeps the focus itself.
WinControl* firstFocus(const Form& form);

enum class FocusKey { Tab, BackTab, Right, Down, Left, Up };

// Where a navigation key moves the focus from `focused`; null means the
// focus stays.
WinControl* navigate(const Form& form, const WinControl* focused, FocusKey key);

// The automatic scroll bars.
struct ScrollRange {
    int horizontal = 0;
    int vertical = 0;
};
ScrollRange scrollRange(const Form& form);

struct ScrollBars {
    bool horizontal = false;
    bool vertical = false;
};
// Which bars show for a client area of the given size without bars, each
// bar taking `barExtent` pixels of the other axis when it shows.
ScrollBars scrollBarsFor(int clientWidth, int clientHeight, ScrollRange range, int barExtent);

// A scroll position kept within 0 .. range - client size.
int clampScroll(int position, int range, int client);

}  // namespace panel
