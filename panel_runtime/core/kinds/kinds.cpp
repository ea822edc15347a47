// The explicit table of kinds: a description can name exactly these.
#include "core/kinds/kinds.h"

namespace panel {

const std::vector<const KindInfo*>& allKinds()
{
    static const std::vector<const KindInfo*> table = {
        &formKind(),  &groupBoxKind(), &labelKind(), &buttonKind(), &editKind(),
        &imageKind(), &shapeKind(),    &timerKind(), &comPortKind(),
    };
    return table;
}

}  // namespace panel
