/*
 * Describes the label kind with its property defaults and keeps a label's size in step with its
 * caption. The end of loading and later changes of caption, font, AutoSize or WordWrap lead to
 * adjustBounds, which measures the caption with the owner's metrics and sets the bounds. The
 * accelerator and textBeside only read labels: one finds the control to focus, the other gathers
 * neighbouring captions.
 */
#include "core/kinds/label.h"

#include "core/failure.h"
#include "core/form.h"
#include "core/kinds/kinds.h"
#include "core/muldiv.h"

#include <cstdint>

namespace panel {

namespace {
const EnumType alignmentType("TAlignment", {PANEL_ALIGNMENTS(PANEL_ENUM_NAME)});
const EnumType layoutType("TTextLayout", {PANEL_TEXT_LAYOUTS(PANEL_ENUM_NAME)});
}  // namespace

const KindInfo& labelKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TLabel";
        k.family = Family::Drawn;
        k.create = [](Form* owner) { return std::make_unique<Label>(owner); };
        k.properties = join(controlProperties(65, 17), captionProperty());
        k.properties = join(k.properties, fontProperties());
        k.properties = join(k.properties, colorProperties(true, colors::clWindow));
        k.properties = join(k.properties, {
            property("AutoSize", types::boolean, fixed(1), &Label::autoSize, &Label::setAutoSize),
            property("Alignment", alignmentType, fixed(taLeftJustify), &Label::alignment, &Label::setAlignment),
            property("Layout", layoutType, fixed(tlTop), &Label::layout, &Label::setLayout),
            property("WordWrap", types::boolean, fixed(0), &Label::wordWrap, &Label::setWordWrap),
            property("ShowAccelChar", types::boolean, fixed(1), &Label::showAccelChar, &Label::setShowAccelChar),
            property("Transparent", types::boolean, fixed(0), &Label::transparent, &Label::setTransparent),
            property("FocusControl", types::component, fixed(std::string()), &Label::focusControlName, &Label::setFocusControlName),
        });
        return k;
    }();
    return kind;
}

AcceleratorAction Label::acceleratorAction()
{
    // A label that shows its ampersands as they stand underlines nothing.
    if (!showAccelChar_ || focusControlName_.empty() || !owner())
        return {};
    // The name is looked up at each use, so FocusControl may be set before the control it names
    // exists. An unknown name gives no focus.
    Component* named = owner()->findComponent(focusControlName_);
    return {.focus = named ? named->asWinControl() : nullptr};
}

void Label::setAutoSize(bool v)
{
    if (v == autoSize_)
        return;
    autoSize_ = v;
    adjustBounds();
}

void Label::setWordWrap(bool v)
{
    if (v == wordWrap_)
        return;
    wordWrap_ = v;
    // Lines may break elsewhere even with AutoSize off, when adjustBounds returns at once, so the
    // new look is announced separately.
    notify(Aspect::Look);
    adjustBounds();
}

void Label::loaded() { adjustBounds(); }

void Label::adjustBounds()
{
    // While loading, width, font and caption may still be incomplete; loaded() measures once they
    // are in. Without an owner there are no metrics to measure with.
    if (!autoSize_ || loading() || initializing() || !owner())
        return;
    Size s;
    try {
        s = measureCaption(owner()->metrics(), font(), caption(), showAccelChar_,
                           wordWrap_ ? std::optional<int>(width()) : std::nullopt);
    } catch (Failure& f) {
        f.setPlace(place);  // the label whose caption it is
        throw;
    }
    // The right edge stays where it was; 64 bits, as it may stand anywhere.
    const std::int64_t right = std::int64_t{left()} + width();
    // With left 100, width 50 and a measured width of 30, a right-justified label moves to 120 and
    // still ends at 150. A centred one keeps its left edge, as a left-justified one does.
    const int l = alignment_ == taRightJustify ? clampToInt(right - s.width) : left();
    setBounds(l, top(), s.width, s.height);
}

void Label::fontChanged()
{
    Control::fontChanged();
    adjustBounds();
}

void Label::captionChanged()
{
    Control::captionChanged();
    adjustBounds();
}

std::string textBeside(const Control& c)
{
    std::string text;
    const WinControl* parent = c.parent();
    if (!parent)
        return text;
    for (const Control* sibling : parent->controls()) {
        // Kinds compare by address, as labelKind() returns the same static object each time; the
        // match is what makes the cast below valid.
        if (&sibling->kind() != &labelKind())
            continue;
        const auto* label = static_cast<const Label*>(sibling);
        if (!label->visible() || !label->focusControlName().empty())
            continue;
        const std::string caption = stripAccelerators(label->caption());
        if (caption.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += caption;
    }
    return text;
}

}  // namespace panel
