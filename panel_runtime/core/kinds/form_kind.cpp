// The window kind of every description's root.
#include "core/form.h"
#include "core/kinds/kinds.h"

namespace panel {

namespace {
// The names are generated from the PANEL_* lists, so a member added to one of those lists is named
// here without a separate edit.
const EnumType borderStyleType("TFormBorderStyle", {PANEL_BORDER_STYLES(PANEL_ENUM_NAME)});
const EnumType borderIconType("TBorderIcon", {PANEL_BORDER_ICONS(PANEL_ENUM_NAME)});
// Built from borderIconType, so it has to stay below it: objects at namespace scope in one file
// are initialised in the order of their definitions.
const SetType borderIconsType("TBorderIcons", borderIconType);
const EnumType windowStateType("TWindowState", {PANEL_WINDOW_STATES(PANEL_ENUM_NAME)});
const EnumType positionType("TPosition", {PANEL_POSITIONS(PANEL_ENUM_NAME)});
const EnumType monitorType("TDefaultMonitor", {PANEL_DEFAULT_MONITORS(PANEL_ENUM_NAME)});

// HorzScrollBar.* and VertScrollBar.* share one shape.
std::vector<PropertyInfo> scrollBarProperties(const std::string& prefix, ScrollBarSettings& (Form::*bar)())
{
    using S = ScrollBarSettings;
    // Two member pointers lead to each value: bar picks the scroll bar on the form, the second
    // picks the setting in it. With the prefix "HorzScrollBar" the first entry is named
    // "HorzScrollBar.Increment".
    return {
        subProperty(prefix + ".Increment", types::integer, fixed(8), bar, &S::increment),
        subProperty(prefix + ".Margin", types::integer, fixed(0), bar, &S::margin),
        subProperty(prefix + ".Tracking", types::boolean, fixed(0), bar, &S::tracking),
        subProperty(prefix + ".Visible", types::boolean, fixed(1), bar, &S::visible),
    };
}
}  // namespace

// The table is built by the lambda on the first call and kept for the rest of the program, so
// callers may hold the reference. Later calls return the same object.
const KindInfo& formKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TForm1";
        // Unlike the edit, group box and image kinds, this one sets no create function, so code
        // that makes components from a KindInfo cannot treat the form like those kinds.
        k.family = Family::Form;
        k.acceptsControls = true;
        k.properties = join(controlProperties(320, 240), captionProperty());
        k.properties = join(k.properties, fontProperties());
        k.properties = join(k.properties, colorProperties(false, colors::clBtnFace));
        k.properties = join(k.properties, ctl3DProperties());
        // PixelsPerInch, ClientWidth and ClientHeight pass nullptr where the others pass
        // fixed(...): they declare no default value. ActiveControl is exchanged as a control's
        // name, not as a pointer, so it can be stored before the control it names exists.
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
            property("Position", positionType, fixed(poDesigned), &Form::position, &Form::setPosition),
            property("DefaultMonitor", monitorType, fixed(dmActiveForm), &Form::defaultMonitor, &Form::setDefaultMonitor),
            property("AutoScroll", types::boolean, fixed(1), &Form::autoScroll, &Form::setAutoScroll),
            property("KeyPreview", types::boolean, fixed(0), &Form::keyPreview, &Form::setKeyPreview),
            property("ActiveControl", types::component, fixed(std::string()), &Form::activeControlName, &Form::setActiveControlName),
        });
        // Both calls must pair a prefix with its own accessor; a mismatch would still compile, and
        // would send one bar's settings to the other.
        k.properties = join(k.properties, scrollBarProperties("HorzScrollBar", &Form::horzScrollBar));
        k.properties = join(k.properties, scrollBarProperties("VertScrollBar", &Form::vertScrollBar));
        return k;
    }();
    return kind;
}

}  // namespace panel
