/*
 * Keeps the bounds, fonts, colours, 3-D looks and tab order of a tree of controls, and passes the
 * inherited values from parent to child. A typical setter returns early on an equal value, clears
 * the matching Parent flag unless defaults are being given, stores the value, and tells the peer
 * through notify. Values for the controls below travel by walkDown, which stops at a child that
 * does not follow its parent or already matches it. Setters run while loading also mark what the
 * description stored, and scaling afterwards reads those marks, so loading must come first.
 */
#include "core/component.h"

#include "core/failure.h"
#include "core/form.h"
#include "core/muldiv.h"

#include <algorithm>
#include <limits>

namespace panel {

Component::~Component()
{
    // The window can be its own owner. Its Form part is already destroyed when this base
    // destructor runs, so forget must not be called on it.
    if (owner_ && owner_ != this)
        owner_->forget(this);
}

void Component::initialize(const KindInfo& kind)
{
    // Only the address is kept, so the KindInfo must outlive the component.
    kind_ = &kind;
    // While this is set, the colour, font and 3-D setters leave the Parent flags alone; otherwise
    // a default Color would switch ParentColor off.
    initializing_ = true;
    // Defaults go through the ordinary setters in table order. A row without a setter or a
    // default, such as TabOrder, is passed over.
    for (const auto& p : kind.properties)
        if (p.set && p.defaultValue)
            p.set(*this, p.defaultValue(*this));
    initializing_ = false;
}

int defaultFontHeight(const Component& c)
{
    const int ppi = c.owner() ? c.owner()->screen().pixelsPerInch : 96;
    // At 144 pixels per inch this is -(8 * 144 / 72) = -16. A component without an owner is
    // measured at 96.
    return -mulDiv(8, ppi, 72);
}

// --- Control -------------------------------------------------------------

Control::~Control()
{
    if (parent_)
        parent_->removeControl(this);
}

// Moves the control to the end of the new parent's lists. The old parent lets go first, and
// parent_ is set before inheritFromParent, which reads it. With a null parent the control keeps
// the values it last inherited.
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
    // Marked before setBounds can return early, so a stored value equal to the current one still
    // counts as stored when scaling.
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
    // All four values are in place before the single notification, so a peer never sees a
    // half-moved control.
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

bool Control::takeFont(const Font& f, bool clearsFlag)
{
    if (f == font_)
        return false;  // restating a value leaves ParentFont as it is
    // A stored height equal to the current one leaves no mark. A height inherited during loading
    // can set it too, which is why scaleOwnFont looks at parentFont_ first.
    if (loading() && f.height != font_.height)
        stored_.fontHeight = true;
    font_ = f;
    if (clearsFlag && !initializing())
        parentFont_ = false;
    fontChanged();
    return true;
}

// The control answers for itself first, then passes the font on. An unchanged font starts no walk.
void Control::changeFont(const Font& f, bool clearsFlag)
{
    if (takeFont(f, clearsFlag))
        if (WinControl* w = asWinControl())
            w->passFontDown();
}

void Control::assignFont(const Font& f) { changeFont(f, false); }

// Converted here because changeFontField deduces one type V from both the member and the value,
// and the two must agree.
void Control::setFontName(const std::string& v) { changeFontField(&Font::name, SharedText(v)); }
void Control::setFontHeight(int v) { changeFontField(&Font::height, v); }
void Control::setFontColor(Color v) { changeFontField(&Font::color, v); }
void Control::setFontCharset(int v) { changeFontField(&Font::charset, v); }
void Control::setFontStyle(int v) { changeFontField(&Font::style, v); }

void Control::setParentFont(bool v)
{
    if (v == parentFont_)
        return;
    // Switching the flag off keeps the current font; switching it on takes the parent's at once,
    // if there is a parent.
    parentFont_ = v;
    if (v && parent_)
        assignFont(parent_->font());
}

void Control::fontChanged() { notify(Aspect::Font); }

void Control::setColor(Color v)
{
    if (v == color_)
        return;
    if (!initializing())
        parentColor_ = false;
    changeColor(v);
}

void Control::setParentColor(bool v)
{
    if (v == parentColor_)
        return;
    parentColor_ = v;
    // The comparison is made here because changeColor does not check for an equal colour and would
    // notify regardless.
    if (v && parent_ && parent_->color() != color_)
        changeColor(parent_->color());
}

void Control::changeColor(Color v)
{
    // Stored before the walk, since the children read it through parent_->color().
    color_ = v;
    if (WinControl* w = asWinControl())
        w->passColorDown();
    notify(Aspect::Color);
}

// The colour is reported rather than passed on, because passColorDown uses this as its step: the
// walk itself then goes on below, with no new colour walk nested at each level.
bool Control::takeInherited()
{
    if (!parent_)
        return false;
    bool colorChanged = false;
    if (parentColor_ && color_ != parent_->color()) {
        color_ = parent_->color();
        notify(Aspect::Color);
        colorChanged = true;
    }
    if (parentFont_)
        assignFont(parent_->font());
    if (WinControl* w = asWinControl())
        w->takeParentCtl3D();
    return colorChanged;
}

void Control::inheritFromParent()
{
    if (takeInherited())
        if (WinControl* w = asWinControl())
            w->passColorDown();
}

namespace {
// -v, the lowest int giving the highest: a height of -2147483648 points
// is no font anyone sees, but it must not be undefined.
int negated(int v) { return clampToInt(-std::int64_t{v}); }
}  // namespace

// Scales edges rather than sizes, so two controls that touch still touch after rounding: the
// shared edge is the same number for both. At 3/2, left 10 and width 30 give left 15 and right
// edge 40 * 3 / 2 = 60, so width 45. Without a stored Left the width is scaled by itself. Sums are
// made in 64 bits and clamped, so extreme values cannot overflow.
Control::Bounds Control::scaledBounds(int m, int d) const
{
    Bounds b{left_, top_, width_, height_};
    if (stored_.left)
        b.left = mulDiv(left_, m, d);
    if (stored_.top)
        b.top = mulDiv(top_, m, d);
    if (stored_.width)
        b.width = stored_.left ? clampToInt(std::int64_t{mulDiv(clampToInt(std::int64_t{left_} + width_), m, d)} - b.left)
                               : mulDiv(width_, m, d);
    if (stored_.height)
        b.height = stored_.top ? clampToInt(std::int64_t{mulDiv(clampToInt(std::int64_t{top_} + height_), m, d)} - b.top)
                               : mulDiv(height_, m, d);
    return b;
}

void Control::scaleOwnFont(int m, int d, int screenPpi)
{
    // A control that follows its parent's font is left out; it receives the scaled font when the
    // parent's own changes.
    if (parentFont_ || !stored_.fontHeight)
        return;
    // Through the size in points, as a font of its own is kept.
    const int points = negated(mulDiv(font_.height, 72, screenPpi));
    // At 144 pixels per inch a height of -16 is 8 points; scaled by 3/2 that is 12 points, and the
    // height becomes -24.
    const int scaledPoints = mulDiv(points, m, d);
    Font f = font_;
    f.height = negated(mulDiv(scaledPoints, screenPpi, 72));
    assignFont(f);
}

void Control::scale(int m, int d, int screenPpi)
{
    const Bounds b = scaledBounds(m, d);
    setBounds(b.left, b.top, b.width, b.height);
    scaleOwnFont(m, d, screenPpi);
}

// --- WinControl ----------------------------------------------------------

namespace {
// Goes down from `top` one level at a time, from a list and never by
// recursion, so that no depth of nesting a description holds can exhaust
// the stack: `step(child, parent)` runs for each child of every windowed
// control reached, and the walk goes on below a windowed child only when its
// step says the change reached it.
template <class Step>
void walkDown(WinControl& top, Step step)
{
    // Walked by index because push_back may move the list's storage. A parent is updated before
    // its children are visited, so each step compares with the new value. A step must not add or
    // remove controls, as the inner loop runs over the live child list.
    std::vector<WinControl*> reached{&top};
    for (std::size_t i = 0; i < reached.size(); ++i)
        for (Control* c : reached[i]->controls())
            if (step(*c, *reached[i]))
                if (WinControl* w = c->asWinControl())
                    reached.push_back(w);
}
}  // namespace

WinControl::~WinControl()
{
    // Children are detached, not deleted. Clearing parent_ directly keeps their own destructors
    // from calling into this object later, and leaves controls_ unchanged during the loop.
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
    if (WinControl* w = c->asWinControl())
        tabList_.push_back(w);
}

void WinControl::removeControl(Control* c)
{
    // Children usually go in reverse order of creation: search from the back.
    auto it = std::find(controls_.rbegin(), controls_.rend(), c);
    // The base of a reverse iterator lies one past its element, so the next one's base is the
    // element to erase.
    if (it != controls_.rend())
        controls_.erase(std::next(it).base());
    if (WinControl* w = c->asWinControl()) {
        auto t = std::find(tabList_.rbegin(), tabList_.rend(), w);
        if (t != tabList_.rend())
            tabList_.erase(std::next(t).base());
    }
}

// The order is not held as a number but found as the position among the windowed siblings; -1
// without a parent.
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
    // Siblings may still be unread, so a position could not be placed correctly yet; the value
    // waits in storedTabOrder_.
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
    // n counts the siblings without this control. From A, B, C, D, giving A the order 2 yields B,
    // C, A, D; a negative or too large value puts it last.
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
    passCtl3DDown();
    ctl3DChanged();
}

void WinControl::setParentCtl3D(bool v)
{
    if (v == parentCtl3D_)
        return;
    parentCtl3D_ = v;
    if (v && parent() && parent()->ctl3D() != ctl3D_) {
        ctl3D_ = parent()->ctl3D();
        passCtl3DDown();
        ctl3DChanged();
    }
}

void WinControl::takeParentCtl3D()
{
    if (parent() && parentCtl3D_ && parent()->ctl3D() != ctl3D_) {
        ctl3D_ = parent()->ctl3D();
        passCtl3DDown();
        ctl3DChanged();
    }
}

void WinControl::passFontDown()
{
    // Passing false keeps each child's ParentFont on. A child that already has the font returns
    // false, and nothing below it is visited.
    walkDown(*this, [](Control& c, const WinControl& parent) { return c.parentFont() && c.takeFont(parent.font(), false); });
}

void WinControl::passColorDown()
{
    walkDown(*this, [](Control& c, const WinControl&) { return c.parentColor() && c.takeInherited(); });
}

void WinControl::passCtl3DDown()
{
    walkDown(*this, [](Control& c, const WinControl& parent) {
        WinControl* w = c.asWinControl();
        if (!w || !w->parentCtl3D_ || w->ctl3D_ == parent.ctl3D_)
            return false;
        // Written directly, since setCtl3D would clear parentCtl3D_ and start a walk of its own.
        w->ctl3D_ = parent.ctl3D_;
        w->ctl3DChanged();
        return true;
    });
}

bool Control::openUpToWindow() const
{
    for (const Control* c = this; c; c = c->parent())
        if (!c->visible() || !c->enabled())
            return false;
    return true;
}

// A control without a parent counts as having open parents, so only its own state decides.
bool WinControl::canFocus() const { return canFocusBelow(!parent() || parent()->openUpToWindow()); }

bool WinControl::canFocusBelow(bool parentsOpen) const { return parentsOpen && focusable() && visible() && enabled(); }

void WinControl::scaleChildren(int m, int d, int screenPpi)
{
    // Depth first from a list of the parents on the way down.
    std::vector<std::pair<WinControl*, std::size_t>> path{{this, 0}};
    while (!path.empty()) {
        WinControl* parent = path.back().first;
        // The index is advanced and copied before any push_back, which may move the entries.
        const std::size_t i = path.back().second++;
        if (i == parent->controls_.size()) {
            // All of its children are done: the parent itself comes next.
            path.pop_back();
            // The starting control is not scaled here, only what lies below it.
            if (parent != this)
                parent->scale(m, d, screenPpi);
            continue;
        }
        Control* c = parent->controls_[i];
        if (WinControl* w = c->asWinControl(); w && !w->controls_.empty())
            path.push_back({w, 0});
        else
            c->scale(m, d, screenPpi);
    }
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

// Font.Height has a computed default because it depends on the screen of the component's owner;
// the other rows are constants.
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
    // ParentColor comes after Color: a default of false then only switches the flag off, and the
    // default colour stays.
    return {
        property("Color", types::color, fixed(defaultColor), &Control::color, &Control::setColor),
        property("ParentColor", types::boolean, fixed(parentColorDefault ? 1 : 0), &Control::parentColor,
                 &Control::setParentColor),
    };
}

std::vector<PropertyInfo> winControlProperties(bool tabStopDefault)
{
    // TabOrder has no default, so initialize never moves a control within its parent's tab list.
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

void refuseKindCast(const Component&) { throw failures::invalidCast(); }

namespace {
// One pointer for the whole process, not one per thread, so only one thread at a time may be
// giving stored values.
const SourcePlace* placeInProgress = nullptr;
}  // namespace

const SourcePlace* assignmentInProgress() { return placeInProgress; }

// Keeps the address of the place, which must outlive this object, and remembers the previous one
// so that nested assignments can be undone in reverse order.
AssignmentInProgress::AssignmentInProgress(const SourcePlace& place) : before_(placeInProgress)
{
    placeInProgress = &place;
}

// Runs also when a setter throws, so the pointer is not left on a place that has gone.
AssignmentInProgress::~AssignmentInProgress() { placeInProgress = before_; }

}  // namespace panel
