#include "core/kinds/edit.h"

#include "core/failure.h"
#include "core/form.h"
#include "core/kinds/kinds.h"

#include <optional>

namespace panel {

namespace {
const EnumType borderStyleType("TBorderStyle", {PANEL_EDIT_BORDER_STYLES(PANEL_ENUM_NAME)});
const EnumType charCaseType("TEditCharCase", {PANEL_CHAR_CASES(PANEL_ENUM_NAME)});

// The height that the font gives the box, or nothing when its height is free
// (no AutoSize, no single border, or no screen to measure on).
std::optional<int> heightByRule(const Edit& e)
{
    if (!e.autoSize() || e.borderStyle() != bsSingleBorder || !e.owner() || !e.owner()->screen().metrics)
        return std::nullopt;
    return e.owner()->metrics().lineHeight(e.font()) + (e.ctl3D() ? 8 : 6);
}
}  // namespace

const KindInfo& editKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TEdit";
        k.family = Family::Windowed;
        k.takesText = true;
        k.create = [](Form* owner) { return std::make_unique<Edit>(owner); };
        k.properties = join(controlProperties(121, 21), fontProperties());
        // A new box is as high as its font makes it, not a fixed 21.
        k.properties = join(k.properties, {property(
            "Height", types::integer,
            [](const Component& c) {
                const auto& e = asKind<Edit>(c);
                return Typed{std::int64_t{heightByRule(e).value_or(21)}};
            },
            &Control::height, &Control::setHeight)});
        k.properties = join(k.properties, colorProperties(false, colors::clWindow));
        k.properties = join(k.properties, ctl3DProperties());
        k.properties = join(k.properties, winControlProperties(true));
        k.properties = join(k.properties, {
            property("Text", types::string, fixed(std::string()), &Edit::text, &Edit::setText),
            property("ReadOnly", types::boolean, fixed(0), &Edit::readOnly, &Edit::setReadOnly),
            property("AutoSize", types::boolean, fixed(1), &Edit::autoSize, &Edit::setAutoSize),
            property("BorderStyle", borderStyleType, fixed(bsSingleBorder), &Edit::borderStyle, &Edit::setBorderStyle),
            property("MaxLength", types::integer, fixed(0), &Edit::maxLength, &Edit::setMaxLength),
            property("PasswordChar", types::character, fixed(0), &Edit::passwordChar, &Edit::setPasswordChar),
            property("CharCase", charCaseType, fixed(ecNormal), &Edit::charCase, &Edit::setCharCase),
            property("AutoSelect", types::boolean, fixed(1), &Edit::autoSelect, &Edit::setAutoSelect),
            property("HideSelection", types::boolean, fixed(1), &Edit::hideSelection, &Edit::setHideSelection),
        });
        return k;
    }();
    return kind;
}

void Edit::adjustHeight()
{
    if (const auto h = heightByRule(*this))
        setBounds(left(), top(), width(), *h);
}

void Edit::setPasswordChar(int v)
{
    if (v != 0 && (v < 0x20 || v > 0x7E))
        throw failures::invalidValue();
    passwordChar_ = v;
    notify(Aspect::Look);
}

void Edit::setAutoSize(bool v)
{
    autoSize_ = v;
    adjustHeight();
}

void Edit::setBorderStyle(EditBorderStyle v)
{
    borderStyle_ = v;
    adjustHeight();
    notify(Aspect::Look);
}

void Edit::fontChanged()
{
    Control::fontChanged();
    adjustHeight();
}

void Edit::ctl3DChanged()
{
    WinControl::ctl3DChanged();
    adjustHeight();
}

void Edit::scale(int m, int d, int screenPpi)
{
    // As any control; then, while the height rule holds, the height comes
    // from the (scaled) font whatever the ratio. Without AutoSize or a
    // single border the stored height is the box's own and scales.
    Control::scale(m, d, screenPpi);
    adjustHeight();
}

}  // namespace panel
