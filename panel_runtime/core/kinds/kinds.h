// The kinds the runtime knows: a description can name exactly these. One
// entry per kind in the list, NAME for the kind's `NAMEKind()`, which its
// own file (core/kinds/) defines; the declarations and the table of kinds
// (allKinds) both come from the list.
#pragma once

#include "core/registry.h"

#define PANEL_KINDS(X) X(form) X(groupBox) X(label) X(button) X(edit) X(image) X(shape) X(timer) X(comPort)

namespace panel {

#define PANEL_DECLARE_KIND(name) const KindInfo& name##Kind();
PANEL_KINDS(PANEL_DECLARE_KIND)
#undef PANEL_DECLARE_KIND

}  // namespace panel
