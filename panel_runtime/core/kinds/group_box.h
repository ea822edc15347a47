#pragma once

#include "core/component.h"

namespace panel {

// A framed group with a caption; the parent of the controls nested in it,
// which are placed from its outer top-left corner.
class GroupBox : public WinControl {
public:
    using WinControl::WinControl;

    // Its accelerator gives the focus to its first tab stop that can take it.
    AcceleratorAction acceleratorAction() override;
};

}  // namespace panel
