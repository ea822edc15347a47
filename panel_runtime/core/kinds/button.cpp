#include "button.h"

#include "../form.h"
#include "kinds.h"

namespace panel {

const KindInfo& buttonKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TButton";
        k.family = Family::Windowed;
        k.create = [](Form* owner) { return std::make_unique<Button>(owner); };
        k.properties = join(controlProperties(75, 25), captionProperty());
        k.properties = join(k.properties, fontProperties());
        k.properties = join(k.properties, winControlProperties(true));
        k.properties = join(k.properties, {
            property("Default", types::boolean, fixed(0), &Button::isDefault, &Button::setDefault),
            property("Cancel", types::boolean, fixed(0), &Button::cancel, &Button::setCancel),
            property("ModalResult", types::integer, fixed(0), &Button::modalResult, &Button::setModalResult),
            property("WordWrap", types::boolean, fixed(0), &Button::wordWrap, &Button::setWordWrap),
            {"OnClick", &types::handler, nullptr, [](const Component&) { return Typed{std::int64_t{0}}; },
             [](Component&, const Typed&) {}},
        });
        return k;
    }();
    return kind;
}

void Button::click()
{
    if (owner())
        owner()->setModalResult(modalResult_);
    if (onClick)
        onClick(*this);
}

}  // namespace panel
