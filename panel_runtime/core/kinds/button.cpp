#include "core/kinds/button.h"

#include "core/form.h"
#include "core/kinds/kinds.h"
#include "core/navigation.h"

#include <unordered_map>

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
            eventSlot("OnClick"),
        });
        return k;
    }();
    return kind;
}

namespace {
Button* asButton(Component* c) { return c && &c->kind() == &buttonKind() ? static_cast<Button*>(c) : nullptr; }
}  // namespace

Button* buttonForKey(Form& form, WinControl* focused, DialogKey key)
{
    if (key == DialogKey::Enter)
        if (Button* b = asButton(focused))
            return b;
    // Which controls can take the focus is found once, for all of them, and
    // only when a default or cancel button is there to ask about: asked up
    // the parents of each, nested buttons would cost their number times
    // their depth.
    std::unordered_map<const WinControl*, bool> canFocus;
    bool walked = false;
    for (const auto& c : form.components()) {
        Button* b = asButton(c.get());
        if (!b || !(key == DialogKey::Enter ? b->isDefault() : b->cancel()))
            continue;
        if (!walked) {
            for (const TabEntry& e : tabWalk(form))
                canFocus.emplace(e.control, e.canFocus);
            walked = true;
        }
        // A button outside the window's tab lists (none that a description
        // builds) is asked on its own.
        const auto known = canFocus.find(b);
        if (known != canFocus.end() ? known->second : b->canFocus())
            return b;
    }
    return nullptr;
}

void Button::click()
{
    if (owner())
        owner()->setModalResult(modalResult_);
    if (onClick)
        onClick(*this);
}

}  // namespace panel
