// The component model: components owned by the window, controls placed in
// parents, windowed controls with tab lists, and the window itself.
#pragma once

#include "core/description.h"
#include "core/font.h"
#include "core/registry.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace panel {

class Control;
class WinControl;
class Form;

// What the key of the letter that a control's caption underlines does to
// it: the control is clicked, or another control takes the focus.
struct AcceleratorAction {
    bool click = false;
    WinControl* focus = nullptr;
    bool any() const { return click || focus; }
};

// What changed on a control, for the platform layer that shows it.
enum class Aspect { Bounds, Text, Font, Color, Enabled, Visible, Look, Picture };

// The platform's side of a control: told when something it shows changed.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void changed(Aspect aspect) = 0;
};

class Component {
public:
    explicit Component(Form* owner) : owner_(owner) {}
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const KindInfo& kind() const { return *kind_; }
    const std::string& name() const { return name_; }
    // The name in failure texts: the kind's when the component has none.
    const std::string& displayName() const { return name_.empty() ? kind_->name : name_; }
    Form* owner() const { return owner_; }

    bool loading() const { return loading_; }
    bool initializing() const { return initializing_; }
    void setLoading(bool on) { loading_ = on; }

    // Gives every property of the kind its default.
    void initialize(const KindInfo& kind);
    // End of loading, once the whole description has been read.
    virtual void loaded() {}
    // The platform has made the component's window, still hidden.
    virtual void windowMade() {}

    // The component as a control placed in a parent, or as a windowed one;
    // null when it is not one.
    virtual Control* asControl() { return nullptr; }
    virtual WinControl* asWinControl() { return nullptr; }
    const Control* asControl() const { return const_cast<Component*>(this)->asControl(); }
    const WinControl* asWinControl() const { return const_cast<Component*>(this)->asWinControl(); }

    SourcePlace place;

private:
    friend class Form;
    const KindInfo* kind_ = nullptr;
    Form* owner_;
    std::string name_;
    bool loading_ = false;
    bool initializing_ = false;
};

// Which of Left, Top, Width, Height and the font height a description
// stored; scaling at load touches only those.
struct StoredFlags {
    bool left = false, top = false, width = false, height = false, fontHeight = false;
};

class Control : public Component {
public:
    using Component::Component;
    ~Control() override;

    Control* asControl() override { return this; }
    bool windowed() const { return asWinControl() != nullptr; }
    WinControl* parent() const { return parent_; }
    void setParent(WinControl* parent);

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    virtual void setBounds(int left, int top, int width, int height);

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    // Whether it and every parent up to the window are visible and enabled.
    bool openUpToWindow() const;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& v);

    const Font& font() const { return font_; }
    void setFontName(const std::string& v);
    int fontHeight() const { return font_.height; }
    void setFontHeight(int v);
    Color fontColor() const { return font_.color; }
    void setFontColor(Color v);
    int fontCharset() const { return font_.charset; }
    void setFontCharset(int v);
    int fontStyle() const { return font_.style; }
    void setFontStyle(int v);
    const std::string& fontName() const { return font_.name; }
    bool parentFont() const { return parentFont_; }
    void setParentFont(bool v);

    Color color() const { return color_; }
    void setColor(Color v);
    bool parentColor() const { return parentColor_; }
    void setParentColor(bool v);

    StoredFlags& stored() { return stored_; }
    const StoredFlags& stored() const { return stored_; }

    // Copies the inherited groups from the parent while their flags say so,
    // and passes what changed on to the controls below.
    void inheritFromParent();
    // Replaces the whole font (scaling, inheritance) without touching ParentFont.
    void assignFont(const Font& f);

    // Scaling at load, one control's own step: its stored geometry and its
    // own font by m/d. WinControl::scaleChildren walks the controls.
    virtual void scale(int m, int d, int screenPpi);

    // Whether painting this drawn control covers its bounds completely.
    virtual bool opaque() const { return false; }
    // Whether typed text goes into the control as it stands (enabled, not
    // read-only), for a kind that takes text at all.
    virtual bool takesTypedText() const { return false; }

    // What the accelerator of the caption does to this control; nothing
    // for a kind whose caption marks none.
    virtual AcceleratorAction acceleratorAction() { return {}; }
    // A click, by the mouse or a key: what the kind does with it.
    virtual void click() {}

    Peer* peer() const { return peer_; }
    void setPeer(Peer* p) { peer_ = p; }

protected:
    void notify(Aspect a) const
    {
        if (peer_)
            peer_->changed(a);
    }
    // The control's own response to a new font or caption; what lies below
    // it is the walks' business.
    virtual void fontChanged();
    virtual void captionChanged() { notify(Aspect::Text); }
    void changeFont(const Font& f, bool clearsFlag);
    // One of the font's values stored on its own (Font.Name, ...): the font
    // is then the control's own.
    template <class V>
    void changeFontField(V Font::*field, const V& v)
    {
        Font f = font_;
        f.*field = v;
        changeFont(f, true);
    }

private:
    friend class WinControl;
    // The stored edges scaled by m/d: the right and bottom edges of a stored
    // Left + Width (Top + Height) go where the scaled edges fall.
    struct Bounds {
        int left, top, width, height;
    };
    Bounds scaledBounds(int m, int d) const;
    // A font of the control's own, rescaled through its size in points.
    void scaleOwnFont(int m, int d, int screenPpi);
    // Sets the font and answers for this control alone; true when it changed.
    bool takeFont(const Font& f, bool clearsFlag);
    // Sets the colour and passes it on to the controls below that follow it.
    void changeColor(Color v);
    // Takes the parent's groups where the flags say so, passing on the font
    // and the 3-D look but not the colour; true when the colour changed.
    bool takeInherited();

    WinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true, enabled_ = true;
    std::string caption_;
    Font font_;
    bool parentFont_ = true;
    Color color_ = colors::clWindow;
    bool parentColor_ = true;
    StoredFlags stored_;
    Peer* peer_ = nullptr;
};

class WinControl : public Control {
public:
    using Control::Control;
    ~WinControl() override;

    WinControl* asWinControl() override { return this; }

    // Children in description order, and the windowed ones in tab order.
    const std::vector<Control*>& controls() const { return controls_; }
    const std::vector<WinControl*>& tabList() const { return tabList_; }

    int tabOrder() const;
    void setTabOrder(int v);
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool v) { tabStop_ = v; }
    bool ctl3D() const { return ctl3D_; }
    void setCtl3D(bool v);
    bool parentCtl3D() const { return parentCtl3D_; }
    void setParentCtl3D(bool v);

    // The TabOrder a description stored, applied once the siblings are read.
    bool hasStoredTabOrder() const { return storedTabOrder_.has_value(); }
    std::int64_t storedTabOrder() const { return *storedTabOrder_; }
    // Applies the stored TabOrder values of the windowed children.
    void applyStoredTabOrders();
    // Lets go of every child without telling it anything but that it has no
    // parent now: for the window's own end, when all components go together
    // and no list of children needs keeping up to date.
    void releaseChildren();

    // Whether a press or a key may give this control the focus: it and every
    // parent up to the window are visible and enabled.
    bool canFocus() const;
    // The same rule when the parents' part is known (a walk down the tab
    // lists carries it): `parentsOpen` says whether the parent and every one
    // above it are visible and enabled.
    bool canFocusBelow(bool parentsOpen) const;
    // Whether the kind can hold the focus at all (a label cannot).
    virtual bool focusable() const { return true; }

    // Scaling at load of every control below this one: the children of a
    // parent in their order, each parent after all of its own.
    void scaleChildren(int m, int d, int screenPpi);

protected:
    friend class Control;
    void insertControl(Control* c);
    void removeControl(Control* c);
    // The control's own response to a new 3-D look.
    virtual void ctl3DChanged() { notify(Aspect::Look); }

private:
    // The walks that pass a group down to every control below whose flag
    // says it follows its parent's.
    void passFontDown();
    void passColorDown();
    void passCtl3DDown();
    // Takes the parent's 3-D look when ParentCtl3D says so, and passes it on.
    void takeParentCtl3D();

    std::vector<Control*> controls_;
    std::vector<WinControl*> tabList_;
    std::optional<std::int64_t> storedTabOrder_;
    bool tabStop_ = false;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
};

// While loading: the place of the stored value being given to a component
// (the loader's apply), for a value that takes effect only at the end of
// loading and may be refused there with its place; null between values.
const SourcePlace* assignmentInProgress();

class AssignmentInProgress {
public:
    explicit AssignmentInProgress(const SourcePlace& place);
    ~AssignmentInProgress();
    AssignmentInProgress(const AssignmentInProgress&) = delete;
    AssignmentInProgress& operator=(const AssignmentInProgress&) = delete;

private:
    const SourcePlace* before_;
};

// The failure of a cast to a kind's class that `c` is not of.
[[noreturn]] void refuseKindCast(const Component& c);

// A component as the class its kind makes: the one way from a component to
// its kind's own members, for a row or a painter that names its kind. A
// component of another class is a fault in the runtime's own tables, an
// EInvalidCast failure, never a wrong object read.
template <class Kind>
Kind& asKind(Component& c)
{
    if (auto* k = dynamic_cast<Kind*>(&c))
        return *k;
    refuseKindCast(c);
}

template <class Kind>
const Kind& asKind(const Component& c)
{
    if (const auto* k = dynamic_cast<const Kind*>(&c))
        return *k;
    refuseKindCast(c);
}

// Shared property tables of the control families.
// Left, Top, Width, Height (with the kind's size), Visible, Enabled.
std::vector<PropertyInfo> controlProperties(int defaultWidth, int defaultHeight);
std::vector<PropertyInfo> captionProperty();
std::vector<PropertyInfo> fontProperties();
std::vector<PropertyInfo> colorProperties(bool parentColorDefault, Color defaultColor);
std::vector<PropertyInfo> winControlProperties(bool tabStopDefault);
std::vector<PropertyInfo> ctl3DProperties();

// The default font height: 8 points on the screen in use.
int defaultFontHeight(const Component& c);

}  // namespace panel
