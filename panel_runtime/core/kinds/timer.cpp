// Placeholder registration; the timer kind lands with the visitor panel.
#include "../component.h"
#include "kinds.h"

namespace panel {

namespace {
class Timer : public Component {
public:
    using Component::Component;
};
}  // namespace

const KindInfo& timerKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TTimer";
        k.family = Family::NonVisual;
        k.create = [](Form* owner) { return std::make_unique<Timer>(owner); };
        return k;
    }();
    return kind;
}

}  // namespace panel
