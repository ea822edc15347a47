#pragma once

#include "core/component.h"
#include "core/enumeration.h"

namespace panel {

#define PANEL_ALIGNMENTS(X) X(taLeftJustify) X(taRightJustify) X(taCenter)
enum Alignment { PANEL_ALIGNMENTS(PANEL_ENUMERATOR) };
#define PANEL_TEXT_LAYOUTS(X) X(tlTop) X(tlCenter) X(tlBottom)
enum TextLayout { PANEL_TEXT_LAYOUTS(PANEL_ENUMERATOR) };

// Text drawn by its parent. With AutoSize it takes the size of its caption
// at the end of loading and whenever its caption or font changes later;
// with WordWrap its lines break at words within its width, which it keeps,
// and only its height follows the caption.
class Label : public Control {
public:
    using Control::Control;

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool v);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment v) { alignment_ = v; notify(Aspect::Look); }
    TextLayout layout() const { return layout_; }
    void setLayout(TextLayout v) { layout_ = v; notify(Aspect::Look); }
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    bool showAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool v) { showAccelChar_ = v; notify(Aspect::Look); }
    bool transparent() const { return transparent_; }
    void setTransparent(bool v) { transparent_ = v; notify(Aspect::Look); }
    // The control that the label's accelerator gives the focus, by name.
    const std::string& focusControlName() const { return focusControlName_; }
    void setFocusControlName(const std::string& v) { focusControlName_ = v; }
    AcceleratorAction acceleratorAction() override;

    bool opaque() const override { return !transparent_; }
    void loaded() override;
    // Takes the measured size of the caption, keeping Left and Top (the
    // right edge when right-justified); a wrapped caption keeps the width.
    void adjustBounds();

protected:
    void fontChanged() override;
    void captionChanged() override;

private:
    bool autoSize_ = true;
    Alignment alignment_ = taLeftJustify;
    TextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    bool transparent_ = false;
    std::string focusControlName_;
};

// What a panel says beside a control: the captions (without accelerator
// marks) of the shown labels that share its parent and are no control's
// own label (they name no FocusControl), in the parent's order, joined by
// spaces. A state such as "Status Fan : Tidak Aktif" stands so beside the
// buttons that change it; a screen reader reads this as the control's
// description, since a label never takes the focus itself.
std::string textBeside(const Control& c);

}  // namespace panel
