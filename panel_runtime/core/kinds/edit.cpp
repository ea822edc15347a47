#include "edit.h"

#include "../form.h"
#include "kinds.h"

namespace panel {

namespace {
const EnumType borderStyleType("TBorderStyle", {"bsNone", "bsSingle"});
const EnumType charCaseType("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
}  // namespace

const KindInfo& editKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TEdit";
        k.family = Family::Windowed;
        k.create = [](Form* owner) { return std::make_unique<Edit>(owner); };
        k.properties = join(controlProperties(121, 21), fontProperties());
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
    if (!autoSize_ || borderStyle_ != bsSingleBorder || !owner())
        return;
    const int h = owner()->metrics().lineHeight(font()) + (ctl3D() ? 8 : 6);
    setBounds(left(), top(), width(), h);
}

void Edit::setAutoSize(bool v)
{
    autoSize_ = v;
    adjustHeight();
}

void Edit::setBorderStyle(int v)
{
    borderStyle_ = v;
    adjustHeight();
    notify(Aspect::Look);
}

void Edit::fontChanged()
{
    WinControl::fontChanged();
    adjustHeight();
}

void Edit::ctl3DChanged()
{
    WinControl::ctl3DChanged();
    adjustHeight();
}

void Edit::scale(int m, int d, int screenPpi)
{
    // The height comes from the font, whatever the ratio.
    const bool storedHeight = stored().height;
    stored().height = false;
    WinControl::scale(m, d, screenPpi);
    stored().height = storedHeight;
    adjustHeight();
}

}  // namespace panel
