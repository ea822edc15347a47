// The window kind of every description's root.
#include "../form.h"
#include "kinds.h"

namespace panel {

namespace {
const EnumType borderStyleType("TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
const EnumType borderIconType("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
const SetType borderIconsType("TBorderIcons", borderIconType);
const EnumType windowStateType("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
const EnumType positionType("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                          "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
const EnumType monitorType("TDefaultMonitor", {"dmDesktop", "dmPrimary", "dmMainForm", "dmActiveForm"});

// HorzScrollBar.* and VertScrollBar.* share one shape.
std::vector<PropertyInfo> scrollBarProperties(const std::string& prefix, ScrollBarSettings& (Form::*bar)())
{
    auto get = [bar](auto field) {
        return [bar, field](const Component& c) {
            auto& f = const_cast<Form&>(static_cast<const Form&>(c));
            return Typed{static_cast<std::int64_t>((f.*bar)().*field)};
        };
    };
    auto setInt = [bar](int ScrollBarSettings::*field) {
        return [bar, field](Component& c, const Typed& t) {
            (static_cast<Form&>(c).*bar)().*field = static_cast<int>(std::get<std::int64_t>(t));
        };
    };
    auto setBool = [bar](bool ScrollBarSettings::*field) {
        return [bar, field](Component& c, const Typed& t) {
            (static_cast<Form&>(c).*bar)().*field = std::get<std::int64_t>(t) != 0;
        };
    };
    return {
        {prefix + ".Increment", &types::integer, fixed(8), get(&ScrollBarSettings::increment), setInt(&ScrollBarSettings::increment)},
        {prefix + ".Margin", &types::integer, fixed(0), get(&ScrollBarSettings::margin), setInt(&ScrollBarSettings::margin)},
        {prefix + ".Tracking", &types::boolean, fixed(0), get(&ScrollBarSettings::tracking), setBool(&ScrollBarSettings::tracking)},
        {prefix + ".Visible", &types::boolean, fixed(1), get(&ScrollBarSettings::visible), setBool(&ScrollBarSettings::visible)},
    };
}
}  // namespace

const KindInfo& formKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TForm1";
        k.family = Family::Form;
        k.properties = join(controlProperties(320, 240), captionProperty());
        k.properties = join(k.properties, fontProperties());
        k.properties = join(k.properties, colorProperties(false, colors::clBtnFace));
        k.properties = join(k.properties, ctl3DProperties());
        k.properties = join(k.properties, {
            property("ParentFont", types::boolean, fixed(0), &Control::parentFont, &Control::setParentFont),
            property("OldCreateOrder", types::boolean, fixed(1), &Form::oldCreateOrder, &Form::setOldCreateOrder),
            property("PixelsPerInch", types::integer, nullptr, &Form::pixelsPerInch, &Form::setPixelsPerInch),
            property("TextHeight", types::integer, fixed(0), &Form::textHeight, &Form::setTextHeight),
            property("Scaled", types::boolean, fixed(1), &Form::scaled, &Form::setScaled),
            property("ClientWidth", types::integer, nullptr, &Form::clientWidth, &Form::setClientWidth),
            property("ClientHeight", types::integer, nullptr, &Form::clientHeight, &Form::setClientHeight),
            property("Visible", types::boolean, fixed(0), &Control::visible, &Control::setVisible),
            property("BorderStyle", borderStyleType, fixed(bsSizeable), &Form::borderStyle, &Form::setBorderStyle),
            property("BorderIcons", borderIconsType, fixed(biSystemMenu | biMinimize | biMaximize), &Form::borderIcons, &Form::setBorderIcons),
            property("WindowState", windowStateType, fixed(wsNormal), &Form::windowState, &Form::setWindowState),
            property("Position", positionType, fixed(0), &Form::position, &Form::setPosition),
            property("DefaultMonitor", monitorType, fixed(3), &Form::defaultMonitor, &Form::setDefaultMonitor),
            property("AutoScroll", types::boolean, fixed(1), &Form::autoScroll, &Form::setAutoScroll),
            property("KeyPreview", types::boolean, fixed(0), &Form::keyPreview, &Form::setKeyPreview),
            property("ActiveControl", types::component, fixed(std::string()), &Form::activeControlName, &Form::setActiveControlName),
        });
        k.properties = join(k.properties, scrollBarProperties("HorzScrollBar", &Form::horzScrollBar));
        k.properties = join(k.properties, scrollBarProperties("VertScrollBar", &Form::vertScrollBar));
        return k;
    }();
    return kind;
}

}  // namespace panel
