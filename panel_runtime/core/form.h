// The main window's model: the root of a description, owner of every
// component, with the values that building and scaling rely on.
#pragma once

#include "core/component.h"
#include "core/enumeration.h"
#include "core/name_table.h"

namespace panel {

#define PANEL_BORDER_STYLES(X) X(bsNone) X(bsSingle) X(bsSizeable) X(bsDialog) X(bsToolWindow) X(bsSizeToolWin)
enum BorderStyle { PANEL_BORDER_STYLES(PANEL_ENUMERATOR) };
#define PANEL_WINDOW_STATES(X) X(wsNormal) X(wsMinimized) X(wsMaximized)
enum WindowState { PANEL_WINDOW_STATES(PANEL_ENUMERATOR) };
#define PANEL_POSITIONS(X)                                                                 \
    X(poDesigned) X(poDefault) X(poDefaultPosOnly) X(poDefaultSizeOnly) X(poScreenCenter) \
    X(poDesktopCenter) X(poMainFormCenter) X(poOwnerFormCenter)
enum Position { PANEL_POSITIONS(PANEL_ENUMERATOR) };
#define PANEL_DEFAULT_MONITORS(X) X(dmDesktop) X(dmPrimary) X(dmMainForm) X(dmActiveForm)
enum DefaultMonitor { PANEL_DEFAULT_MONITORS(PANEL_ENUMERATOR) };
// The border icons are a set: biSystemMenu is bit 0, biMinimize bit 1, ...
#define PANEL_BORDER_ICONS(X) X(biSystemMenu) X(biMinimize) X(biMaximize) X(biHelp)
namespace ordinals {
enum : int { PANEL_BORDER_ICONS(PANEL_ENUMERATOR) };
}
enum BorderIcon : int { PANEL_BORDER_ICONS(PANEL_FLAG) };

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
    int bitsPerPixel = 24;   // the display's depth, which picks how pictures are decoded
};

class Form : public WinControl {
public:
    explicit Form(Screen screen);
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

    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle v) { borderStyle_ = v; }
    int borderIcons() const { return borderIcons_; }
    // A title-bar button that this desktop does not have is refused.
    void setBorderIcons(int v);
    WindowState windowState() const { return windowState_; }
    void setWindowState(WindowState v);
    Position position() const { return position_; }
    // A place or size that only the system could pick is refused.
    void setPosition(Position v);
    DefaultMonitor defaultMonitor() const { return defaultMonitor_; }
    void setDefaultMonitor(DefaultMonitor v) { defaultMonitor_ = v; }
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
    BorderStyle borderStyle_ = bsSizeable;
    int borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    WindowState windowState_ = wsNormal;
    Position position_ = poDesigned;
    DefaultMonitor defaultMonitor_ = dmActiveForm;
    bool autoScroll_ = true;
    bool keyPreview_ = false;
    ScrollBarSettings horz_, vert_;
    std::string activeControlName_;
    WinControl* activeControl_ = nullptr;
    int modalResult_ = 0;
};

}  // namespace panel
