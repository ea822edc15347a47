/*
 * Describes the group box kind, a windowed control that accepts children, and answers its
 * accelerator by looking for a control to focus among those inside it.
 */
#include "core/kinds/group_box.h"

#include "core/kinds/kinds.h"
#include "core/navigation.h"

namespace panel {

const KindInfo& groupBoxKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TGroupBox";
        k.family = Family::Windowed;
        k.acceptsControls = true;
        k.create = [](Form* owner) { return std::make_unique<GroupBox>(owner); };
        k.properties = join(controlProperties(185, 105), captionProperty());
        k.properties = join(k.properties, fontProperties());
        k.properties = join(k.properties, colorProperties(true, colors::clWindow));
        k.properties = join(k.properties, ctl3DProperties());
        k.properties = join(k.properties, winControlProperties(false));
        return k;
    }();
    return kind;
}

AcceleratorAction GroupBox::acceleratorAction()
{
    // The search starts from no current control and considers tab stops only; the other fields of
    // the action keep their defaults.
    return {.focus = findNextControl(*this, nullptr, true, {.tabStopsOnly = true})};
}

}  // namespace panel
