// Building a window from its description, and scaling it to the screen.
#pragma once

#include "form.h"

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

// Scaling at load (also used on its own by tests).
void scaleToScreen(Form& form);

// Moves each windowed child whose stored TabOrder lies in 0 .. n - 1 to that
// index, values taken in ascending order, the later of two equal values last.
void applyTabOrders(std::vector<WinControl*>& list);

}  // namespace panel
