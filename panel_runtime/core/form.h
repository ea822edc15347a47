// The main window's model: the root of a description, owner of every
// component, with the values that building and scaling rely on.
#pragma once

#include "component.h"
#include "name_table.h"

#include <functional>

namespace panel {

enum BorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum WindowState { wsNormal, wsMinimized, wsMaximized };
enum BorderIcon : int { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

struct ScrollBarSettings {
    int increment = 8;
    int margin = 0;
    bool tracking = false;
    bool visible = true;
};

// What a window is built with: the screen's measures.
struct Screen {
    TextMetrics* metrics = nullptr;
    int pixelsPerInch = 96;  // vertical logical density
};

class Form : public WinControl {
public:
    explicit Form(Form* owner, Screen screen);
    ~Form() override;

    const Screen& screen() const { return screen_; }
    TextMetrics& metrics() const { return *screen_.metrics; }

    // Every component owned by the window, in the order of creation.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Room for this many components and names, so that a long description
    // does not grow the tables step by step while it is read.
    void reserve(std::size_t components);
    Component* adopt(std::unique_ptr<Component> c);
    // The window's reference of that name, letter case aside.
    Component* findComponent(std::string_view name) const;
    // Gives a component its name; throws for an invalid or repeated one.
    void nameComponent(Component& c, const std::string& name);

    int pixelsPerInch() const { return pixelsPerInch_; }
    void setPixelsPerInch(int v);
    void setPixelsPerInchDirect(int v) { pixelsPerInch_ = v; }
    int textHeight() const { return textHeight_; }
    void setTextHeight(int v) { textHeight_ = v; }
    bool scaled() const { return scaled_; }
    void setScaled(bool v);
    bool oldCreateOrder() const { return oldCreateOrder_; }
    void setOldCreateOrder(bool v) { oldCreateOrder_ = v; }
    int clientWidth() const { return clientWidth_; }
    void setClientWidth(int v) { clientWidth_ = v; clientWidthStored_ = true; }
    int clientHeight() const { return clientHeight_; }
    void setClientHeight(int v) { clientHeight_ = v; clientHeightStored_ = true; }
    bool clientSizeStored() const { return clientWidthStored_ || clientHeightStored_; }
    bool clientWidthStored() const { return clientWidthStored_; }
    bool clientHeightStored() const { return clientHeightStored_; }
    void scaleClientSize(int m, int d);
    // Whether an assignment changed the root's font while it was read.
    bool fontAssigned() const { return fontAssigned_; }
    void noteFontAssigned() { fontAssigned_ = true; }

    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int v) { borderStyle_ = v; }
    int borderIcons() const { return borderIcons_; }
    void setBorderIcons(int v) { borderIcons_ = v; }
    int windowState() const { return windowState_; }
    void setWindowState(int v);
    int position() const { return position_; }
    void setPosition(int v) { position_ = v; }
    int defaultMonitor() const { return defaultMonitor_; }
    void setDefaultMonitor(int v) { defaultMonitor_ = v; }
    bool autoScroll() const { return autoScroll_; }
    void setAutoScroll(bool v) { autoScroll_ = v; }
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool v) { keyPreview_ = v; }
    ScrollBarSettings& horzScrollBar() { return horz_; }
    ScrollBarSettings& vertScrollBar() { return vert_; }
    const ScrollBarSettings& horzScrollBar() const { return horz_; }
    const ScrollBarSettings& vertScrollBar() const { return vert_; }

    const std::string& activeControlName() const { return activeControlName_; }
    void setActiveControlName(const std::string& v) { activeControlName_ = v; }
    // The control that holds, or last held, the window's focus.
    WinControl* activeControl() const { return activeControl_; }
    void setActiveControl(WinControl* c) { activeControl_ = c; }

    void loaded() override;

    // What a button's click leaves in the window; nothing reads it here.
    int modalResult() const { return modalResult_; }
    void setModalResult(int v) { modalResult_ = v; }

    // Notified when the window's own root bounds change, for the platform.
    std::function<void()> onScrollRangeMayChange;

private:
    friend class Component;
    void forget(Component* c);

    Screen screen_;
    std::vector<std::unique_ptr<Component>> components_;
    NameTable names_;
    int pixelsPerInch_;
    int textHeight_ = 0;
    bool scaled_ = true;
    bool oldCreateOrder_ = true;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool clientWidthStored_ = false, clientHeightStored_ = false;
    bool fontAssigned_ = false;
    int borderStyle_ = bsSizeable;
    int borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    int windowState_ = wsNormal;
    int position_ = 0;  // poDesigned
    int defaultMonitor_ = 3;  // dmActiveForm
    bool autoScroll_ = true;
    bool keyPreview_ = false;
    ScrollBarSettings horz_, vert_;
    std::string activeControlName_;
    WinControl* activeControl_ = nullptr;
    int modalResult_ = 0;
};

bool isValidIdentifier(std::string_view name);

}  // namespace panel
