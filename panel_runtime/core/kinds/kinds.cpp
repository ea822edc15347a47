// The explicit table of kinds, in the list's order.
#include "core/kinds/kinds.h"

namespace panel {

const std::vector<const KindInfo*>& allKinds()
{
#define PANEL_KIND_ENTRY(name) &name##Kind(),
    static const std::vector<const KindInfo*> table = {PANEL_KINDS(PANEL_KIND_ENTRY)};
#undef PANEL_KIND_ENTRY
    return table;
}

}  // namespace panel
