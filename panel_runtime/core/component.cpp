#include "component.h"

#include "failure.h"
#include "form.h"
#include "muldiv.h"

#include <algorithm>
#include <limits>

namespace panel {

Component::~Component()
{
    if (owner_ && owner_ != this)
        owner_->forget(this);
}

void Component::initialize(const KindInfo& kind)
{
    kind_ = &kind;
    initializing_ = true;
    for (const auto& p : kind.properties)
        if (p.set && p.defaultValue)
            p.set(*this, p.defaultValue(*this));
    initializing_ = false;
}

int defaultFontHeight(const Component& c)
{
    const int ppi = c.owner() ? c.owner()->screen().pixelsPerInch : 96;
    return -mulDiv(8, ppi, 72);
}

// --- Control -------------------------------------------------------------

Control::~Control()
{
    if (parent_)
        parent_->removeControl(this);
}

void Control::setParent(WinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_)
        parent_->removeControl(this);
    parent_ = parent;
    if (parent_) {
        parent_->insertControl(this);
        inheritFromParent();
    }
}

void Control::setLeft(int v)
{
    if (loading())
        stored_.left = true;
    setBounds(v, top_, width_, height_);
}

void Control::setTop(int v)
{
    if (loading())
        stored_.top = true;
    setBounds(left_, v, width_, height_);
}

void Control::setWidth(int v)
{
    if (loading())
        stored_.width = true;
    setBounds(left_, top_, v, height_);
}

void Control::setHeight(int v)
{
    if (loading())
        stored_.height = true;
    setBounds(left_, top_, width_, v);
}

void Control::setBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    notify(Aspect::Bounds);
}

void Control::setVisible(bool v)
{
    if (v == visible_)
        return;
    visible_ = v;
    notify(Aspect::Visible);
}

void Control::setEnabled(bool v)
{
    if (v == enabled_)
        return;
    enabled_ = v;
    notify(Aspect::Enabled);
}

void Control::setCaption(const std::string& v)
{
    if (v == caption_)
        return;
    caption_ = v;
    captionChanged();
}

void Control::changeFont(const Font& f, bool clearsFlag)
{
    if (f == font_)
        return;  // restating a value leaves ParentFont as it is
    if (loading() && f.height != font_.height)
        stored_.fontHeight = true;
    font_ = f;
    if (clearsFlag && !initializing())
        parentFont_ = false;
    fontChanged();
}

void Control::assignFont(const Font& f) { changeFont(f, false); }

void Control::setFontName(const std::string& v)
{
    Font f = font_;
    f.name = v;
    changeFont(f, true);
}

void Control::setFontHeight(int v)
{
    Font f = font_;
    f.height = v;
    changeFont(f, true);
}

void Control::setFontColor(Color v)
{
    Font f = font_;
    f.color = v;
    changeFont(f, true);
}

void Control::setFontCharset(int v)
{
    Font f = font_;
    f.charset = v;
    changeFont(f, true);
}

void Control::setFontStyle(int v)
{
    Font f = font_;
    f.style = v;
    changeFont(f, true);
}

void Control::setParentFont(bool v)
{
    if (v == parentFont_)
        return;
    parentFont_ = v;
    if (v && parent_)
        assignFont(parent_->font());
}

void Control::fontChanged() { notify(Aspect::Font); }

void Control::setColor(Color v)
{
    if (v == color_)
        return;
    color_ = v;
    if (!initializing())
        parentColor_ = false;
    if (auto* w = dynamic_cast<WinControl*>(this))
        w->propagateColor();
    notify(Aspect::Color);
}

void Control::setParentColor(bool v)
{
    if (v == parentColor_)
        return;
    parentColor_ = v;
    if (v && parent_ && parent_->color() != color_) {
        color_ = parent_->color();
        if (auto* w = dynamic_cast<WinControl*>(this))
            w->propagateColor();
        notify(Aspect::Color);
    }
}

void Control::inheritFromParent()
{
    if (!parent_)
        return;
    if (parentColor_ && color_ != parent_->color()) {
        color_ = parent_->color();
        if (auto* w = dynamic_cast<WinControl*>(this))
            w->propagateColor();
        notify(Aspect::Color);
    }
    if (parentFont_)
        assignFont(parent_->font());
}

namespace {
int clamp32(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// -v, the lowest int giving the highest: a height of -2147483648 points
// is no font anyone sees, but it must not be undefined.
int negated(int v) { return clamp32(-std::int64_t{v}); }
}  // namespace

void Control::scale(int m, int d, int screenPpi)
{
    int l = left_, t = top_, w = width_, h = height_;
    if (stored_.left)
        l = mulDiv(left_, m, d);
    if (stored_.top)
        t = mulDiv(top_, m, d);
    if (stored_.width)
        w = stored_.left ? clamp32(std::int64_t{mulDiv(clamp32(std::int64_t{left_} + width_), m, d)} - l)
                         : mulDiv(width_, m, d);
    if (stored_.height)
        h = stored_.top ? clamp32(std::int64_t{mulDiv(clamp32(std::int64_t{top_} + height_), m, d)} - t)
                        : mulDiv(height_, m, d);
    setBounds(l, t, w, h);
    if (!parentFont_ && stored_.fontHeight) {
        // Through the size in points, as a font of its own is kept.
        const int points = negated(mulDiv(font_.height, 72, screenPpi));
        const int scaledPoints = mulDiv(points, m, d);
        Font f = font_;
        f.height = negated(mulDiv(scaledPoints, screenPpi, 72));
        assignFont(f);
    }
}

// Walks that reach every control below a windowed control run one level at
// a time from a list, never by recursion, so that no depth of nesting a
// description holds can exhaust the stack. A walk started while another is
// running (a font change passed down, which changes a child's font, which
// passes it down further) only adds its control to the running walk.
namespace {
struct Walk {
    std::vector<WinControl*> pending;
    std::size_t next = 0;
};

// Runs `step` for `start` and for every control that asks to be walked while
// it runs; nested calls only queue their control.
template <class Step>
void walkFrom(Walk*& running, WinControl* start, Step step)
{
    if (running) {
        running->pending.push_back(start);
        return;
    }
    Walk walk;
    walk.pending.push_back(start);
    running = &walk;
    struct Reset {
        Walk*& running;
        ~Reset() { running = nullptr; }
    } reset{running};
    while (walk.next < walk.pending.size())
        step(walk.pending[walk.next++]);
}

thread_local Walk* fontWalk = nullptr;
thread_local Walk* colorWalk = nullptr;
thread_local Walk* ctl3DWalk = nullptr;
thread_local bool scaling = false;
}  // namespace

// --- WinControl ----------------------------------------------------------

WinControl::~WinControl()
{
    for (auto* c : controls_)
        c->parent_ = nullptr;
}

void WinControl::releaseChildren()
{
    for (auto* c : controls_)
        c->parent_ = nullptr;
    controls_.clear();
    tabList_.clear();
}

void WinControl::insertControl(Control* c)
{
    controls_.push_back(c);
    if (auto* w = dynamic_cast<WinControl*>(c))
        tabList_.push_back(w);
}

void WinControl::removeControl(Control* c)
{
    // Children usually go in reverse order of creation: search from the back.
    auto it = std::find(controls_.rbegin(), controls_.rend(), c);
    if (it != controls_.rend())
        controls_.erase(std::next(it).base());
    if (auto* w = dynamic_cast<WinControl*>(c)) {
        auto t = std::find(tabList_.rbegin(), tabList_.rend(), w);
        if (t != tabList_.rend())
            tabList_.erase(std::next(t).base());
    }
}

int WinControl::tabOrder() const
{
    if (!parent())
        return -1;
    const auto& list = parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void WinControl::setTabOrder(int v)
{
    if (loading()) {
        storedTabOrder_ = v;
        return;
    }
    if (!parent())
        return;
    auto& list = parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    const auto n = static_cast<int>(list.size());
    const int at = (v < 0 || v > n) ? n : v;
    list.insert(list.begin() + at, this);
}

void WinControl::setCtl3D(bool v)
{
    if (v == ctl3D_)
        return;
    ctl3D_ = v;
    if (!initializing())
        parentCtl3D_ = false;
    propagateCtl3D();
    ctl3DChanged();
}

void WinControl::setParentCtl3D(bool v)
{
    if (v == parentCtl3D_)
        return;
    parentCtl3D_ = v;
    if (v && parent() && parent()->ctl3D() != ctl3D_) {
        ctl3D_ = parent()->ctl3D();
        propagateCtl3D();
        ctl3DChanged();
    }
}

void WinControl::inheritFromParent()
{
    Control::inheritFromParent();
    if (parent() && parentCtl3D_ && parent()->ctl3D() != ctl3D_) {
        ctl3D_ = parent()->ctl3D();
        propagateCtl3D();
        ctl3DChanged();
    }
}

void WinControl::fontChanged()
{
    propagateFont();
    Control::fontChanged();
}

void WinControl::propagateFont()
{
    walkFrom(fontWalk, this, [](WinControl* w) {
        for (auto* c : w->controls_)
            if (c->parentFont())
                c->assignFont(w->font());
    });
}

void WinControl::propagateColor()
{
    walkFrom(colorWalk, this, [](WinControl* w) {
        for (auto* c : w->controls_)
            if (c->parentColor())
                c->inheritFromParent();
    });
}

void WinControl::propagateCtl3D()
{
    walkFrom(ctl3DWalk, this, [](WinControl* w) {
        for (auto* child : w->tabList_)
            if (child->parentCtl3D() && child->ctl3D() != w->ctl3D_) {
                child->ctl3D_ = w->ctl3D_;
                child->propagateCtl3D();
                child->ctl3DChanged();
            }
    });
}

bool WinControl::canFocus() const
{
    if (!focusable())
        return false;
    for (const Control* c = this; c; c = c->parent())
        if (!c->visible() || !c->enabled())
            return false;
    return true;
}


void WinControl::scale(int m, int d, int screenPpi)
{
    // Children first, then the control itself; a group box's children in
    // their order, each with all of its own before it. The outermost call
    // walks the whole subtree; the calls it makes scale one control each.
    if (scaling) {
        Control::scale(m, d, screenPpi);
        return;
    }
    std::vector<Control*> order;
    std::vector<std::pair<const WinControl*, std::size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        const WinControl* parent = stack.back().first;
        const std::size_t i = stack.back().second;
        if (i == parent->controls_.size()) {
            // All of its children are in: the group box itself comes next.
            stack.pop_back();
            if (parent != this)
                order.push_back(const_cast<WinControl*>(parent));
            continue;
        }
        ++stack.back().second;
        Control* c = parent->controls_[i];
        if (auto* w = dynamic_cast<WinControl*>(c); w && !w->controls_.empty())
            stack.push_back({w, 0});
        else
            order.push_back(c);
    }
    scaling = true;
    struct Reset {
        ~Reset() { scaling = false; }
    } reset;
    for (auto* c : order)
        c->scale(m, d, screenPpi);
    Control::scale(m, d, screenPpi);
}

// --- Shared property tables ----------------------------------------------

std::vector<PropertyInfo> controlProperties(int defaultWidth, int defaultHeight)
{
    return {
        property("Left", types::integer, fixed(0), &Control::left, &Control::setLeft),
        property("Top", types::integer, fixed(0), &Control::top, &Control::setTop),
        property("Width", types::integer, fixed(defaultWidth), &Control::width, &Control::setWidth),
        property("Height", types::integer, fixed(defaultHeight), &Control::height, &Control::setHeight),
        property("Visible", types::boolean, fixed(1), &Control::visible, &Control::setVisible),
        property("Enabled", types::boolean, fixed(1), &Control::enabled, &Control::setEnabled),
    };
}

std::vector<PropertyInfo> captionProperty()
{
    return {property("Caption", types::string, fixed(std::string()), &Control::caption, &Control::setCaption)};
}

std::vector<PropertyInfo> fontProperties()
{
    // Set before ParentFont, so that a new control's defaults leave it True.
    return {
        property("Font.Charset", types::charset, fixed(1), &Control::fontCharset, &Control::setFontCharset),
        property("Font.Color", types::color, fixed(colors::clWindowText), &Control::fontColor, &Control::setFontColor),
        property("Font.Height", types::integer, [](const Component& c) { return Typed{std::int64_t{defaultFontHeight(c)}}; },
                 &Control::fontHeight, &Control::setFontHeight),
        property("Font.Name", types::string, fixed(std::string("MS Sans Serif")), &Control::fontName, &Control::setFontName),
        property("Font.Style", types::fontStyles, fixed(0), &Control::fontStyle, &Control::setFontStyle),
        property("ParentFont", types::boolean, fixed(1), &Control::parentFont, &Control::setParentFont),
    };
}

std::vector<PropertyInfo> colorProperties(bool parentColorDefault, Color defaultColor)
{
    return {
        property("Color", types::color, fixed(defaultColor), &Control::color, &Control::setColor),
        property("ParentColor", types::boolean, fixed(parentColorDefault ? 1 : 0), &Control::parentColor,
                 &Control::setParentColor),
    };
}

std::vector<PropertyInfo> winControlProperties(bool tabStopDefault)
{
    return {
        property("TabOrder", types::integer, nullptr, &WinControl::tabOrder, &WinControl::setTabOrder),
        property("TabStop", types::boolean, fixed(tabStopDefault ? 1 : 0), &WinControl::tabStop, &WinControl::setTabStop),
    };
}

std::vector<PropertyInfo> ctl3DProperties()
{
    return {
        property("Ctl3D", types::boolean, fixed(1), &WinControl::ctl3D, &WinControl::setCtl3D),
        property("ParentCtl3D", types::boolean, fixed(1), &WinControl::parentCtl3D, &WinControl::setParentCtl3D),
    };
}

}  // namespace panel
