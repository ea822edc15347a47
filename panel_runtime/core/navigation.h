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

// The key of an accelerator: a typed character, with Alt held or not.
// Alt+X reaches the control whose caption underlines X wherever the focus
// is; X alone only while the focus is not on a control that takes typed
// text, which keeps the letter. The control must be visible and enabled up
// to the window; what it does (a click, or the focus to a control that can
// take it) is its kind's. The first such control in the order of the
// description takes the key; `control` is null when none does.
struct AcceleratorHit {
    Control* control = nullptr;
    AcceleratorAction action;
};
AcceleratorHit findAccelerator(const Form& form, const WinControl* focused, char32_t typed, bool alt);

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

struct ScrollPosition {
    int horizontal = 0;
    int vertical = 0;
    bool operator==(const ScrollPosition&) const = default;
};
// Where the automatic scroll bars go so that `c` (a control anywhere below
// the window) shows in a client area of the given size: on each axis whose
// bar shows, the least move that brings the control, with the bar's Margin
// on both sides, into view; a control larger than the view shows its left
// (top) edge. An axis without a bar stays where it is.
ScrollPosition scrollIntoView(const Form& form, const Control& c, ScrollPosition now, int clientWidth,
                              int clientHeight, ScrollBars bars);

}  // namespace panel
