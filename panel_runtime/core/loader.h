// Building a window from its description, and scaling it to the screen.
#pragma once

#include "core/form.h"

#include <functional>
#include <memory>

namespace panel {

// Builds the whole window: creation, names, assignments in stored order,
// inheritance, tab orders, scaling, end of loading. On a fault the partly
// built window is destroyed and the Failure passes on, its place set to the
// node or assignment that failed. `afterLoaded`, when given, is told of each
// component right after its end-of-loading step, in the order they are taken.
std::unique_ptr<Form> buildForm(const Node& root, Screen screen,
                                const std::function<void(Component&)>& afterLoaded = {});

// buildForm in two steps, for a platform that makes the window itself
// before its components are read (its frame is asked of the window manager
// meanwhile). readWindow: the window with the root's own assignments applied
// by the rules of loading, none of its components read, not scaled, still
// loading. loadComponents: the rest, into that window (`root` the same
// node). Each throws the Failure that buildForm would; after a failure the
// window is only fit to be destroyed.
std::unique_ptr<Form> readWindow(const Node& root, Screen screen);
void loadComponents(Form& window, const Node& root, const std::function<void(Component&)>& afterLoaded = {});

// A component of the node's kind made on its own, outside any window, with
// the node's own assignments applied by the very rules of loading; its
// children are not read. Throws the Failure that loading would.
std::unique_ptr<Component> readDetached(const Node& node);

// Scaling at load (also used on its own by tests).
void scaleToScreen(Form& form);

// The platform makes one window for each windowed control, nested as the
// controls are, and the cost of making and drawing each grows with its depth.
// A window whose windowed controls nest deeper than this (a group box in a
// group box, 65 times) is refused when its platform window is made:
// failures::outOfResources, at the place of the control too deep.
// The description itself may nest up to maxNesting; the model is built,
// scaled and walked at any such depth.
inline constexpr int maxWindowNesting = 64;
// Qt paints the windows of one parent by a recursion one call deep for each
// window under the area it paints, about 300 bytes of stack a call: a window
// of 30,000 buttons ends Qt's paint on the usual 8 MiB stack. A window with
// more windowed controls than this (itself aside) is refused in the same
// way, at the first control past the bound; that takes some 5 MiB at most.
inline constexpr int maxWindows = 16384;
// The first windowed control (in order of creation) that stands more than
// maxWindowNesting windowed controls deep, counting itself, or that is the
// first past maxWindows; null when none.
const WinControl* beyondWindowLimits(const Form& form);
// Throws failures::outOfResources at the place of that control, saying
// which bound it passed, when there is one.
void checkWindowLimits(const Form& form);

// Moves each windowed child whose stored TabOrder lies in 0 .. n - 1 to that
// index, values taken in ascending order, the later of two equal values last.
void applyTabOrders(std::vector<WinControl*>& list);

}  // namespace panel
