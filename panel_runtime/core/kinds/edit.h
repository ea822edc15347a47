#pragma once

#include "core/component.h"
#include "core/enumeration.h"

namespace panel {

// Named as the window's first two border styles are.
#define PANEL_EDIT_BORDER_STYLES(X) X(bsNoBorder, bsNone) X(bsSingleBorder, bsSingle)
enum EditBorderStyle { PANEL_EDIT_BORDER_STYLES(PANEL_ENUMERATOR) };
#define PANEL_CHAR_CASES(X) X(ecNormal) X(ecUpperCase) X(ecLowerCase)
enum CharCase { PANEL_CHAR_CASES(PANEL_ENUMERATOR) };

// A single-line edit box. With AutoSize and a single border its height
// follows its font: line height plus 8 with a 3-D edge, plus 6 without.
class Edit : public WinControl {
public:
    using WinControl::WinControl;

    const std::string& text() const { return caption(); }
    void setText(const std::string& v) { setCaption(v); }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; notify(Aspect::Look); }
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool v);
    EditBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(EditBorderStyle v);
    int maxLength() const { return maxLength_; }
    // 0 (or a negative length, which limits nothing a box could hold): no
    // limit.
    void setMaxLength(int v) { maxLength_ = v; notify(Aspect::Look); }
    int passwordChar() const { return passwordChar_; }
    // Drawn for each character of the text; 0: none. A control character,
    // or a byte above 126 (no character by itself in this system's UTF-8
    // text), cannot be drawn: refused.
    void setPasswordChar(int v);
    CharCase charCase() const { return charCase_; }
    // The case of the text shown and typed (the text stored is kept).
    void setCharCase(CharCase v) { charCase_ = v; notify(Aspect::Look); }
    bool autoSelect() const { return autoSelect_; }
    void setAutoSelect(bool v) { autoSelect_ = v; }
    bool hideSelection() const { return hideSelection_; }
    void setHideSelection(bool v) { hideSelection_ = v; notify(Aspect::Look); }

    bool takesTypedText() const override { return enabled() && !readOnly_; }

    // The height rule.
    void adjustHeight();
    void windowMade() override { adjustHeight(); }
    void scale(int m, int d, int screenPpi) override;

protected:
    void fontChanged() override;
    void ctl3DChanged() override;

private:
    bool readOnly_ = false;
    bool autoSize_ = true;
    EditBorderStyle borderStyle_ = bsSingleBorder;
    int maxLength_ = 0;
    int passwordChar_ = 0;
    CharCase charCase_ = ecNormal;
    bool autoSelect_ = true;
    bool hideSelection_ = true;
};

}  // namespace panel
