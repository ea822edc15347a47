#pragma once

#include "core/component.h"

#include <functional>

namespace panel {

// The classic push button. A click copies ModalResult to the window and runs
// the click handler, which no panel binds.
class Button : public WinControl {
public:
    using WinControl::WinControl;

    bool isDefault() const { return default_; }
    void setDefault(bool v) { default_ = v; notify(Aspect::Look); }
    bool cancel() const { return cancel_; }
    void setCancel(bool v) { cancel_ = v; }
    int modalResult() const { return modalResult_; }
    void setModalResult(int v) { modalResult_ = v; }
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v) { wordWrap_ = v; notify(Aspect::Look); }

    void click() override;
    // Its accelerator clicks it, the focus staying where it is.
    AcceleratorAction acceleratorAction() override { return {.click = true}; }
    std::function<void(Button&)> onClick;

private:
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
    bool wordWrap_ = false;
};

// The keys with which a window answers like a dialog.
enum class DialogKey { Enter, Escape };

// The button such a key presses: Enter the focused button, or else the
// default button; Escape the cancel button. A default or cancel button is
// pressed only while it could take the focus. Null: the key presses none.
Button* buttonForKey(Form& form, WinControl* focused, DialogKey key);

}  // namespace panel
