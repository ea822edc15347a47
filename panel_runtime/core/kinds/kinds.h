// The kinds the runtime knows, one registration per file.
#pragma once

#include "core/registry.h"

namespace panel {

const KindInfo& formKind();
const KindInfo& groupBoxKind();
const KindInfo& labelKind();
const KindInfo& buttonKind();
const KindInfo& editKind();
const KindInfo& imageKind();
const KindInfo& shapeKind();
const KindInfo& timerKind();
const KindInfo& comPortKind();

}  // namespace panel
