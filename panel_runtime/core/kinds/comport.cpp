// Placeholder registration; the serial port kind lands with the appliance panel.
#include "../component.h"
#include "kinds.h"

namespace panel {

namespace {
class ComPort : public Component {
public:
    using Component::Component;
};
}  // namespace

const KindInfo& comPortKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TComPort";
        k.family = Family::NonVisual;
        k.create = [](Form* owner) { return std::make_unique<ComPort>(owner); };
        return k;
    }();
    return kind;
}

}  // namespace panel
