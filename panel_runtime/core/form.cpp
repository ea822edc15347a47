#include "core/form.h"

#include "core/ascii.h"
#include "core/failure.h"
#include "core/muldiv.h"

namespace panel {

Form::Form(Screen screen) : WinControl(this), screen_(screen), pixelsPerInch_(screen.pixelsPerInch) {}

Form::~Form()
{
    // The whole window goes at once, so no parent's lists need keeping up to
    // date while its children go: taking each child out of a long tab list
    // that stored TabOrder values had reordered would be a search per child.
    for (const auto& c : components_)
        if (WinControl* w = c->asWinControl())
            w->releaseChildren();
    releaseChildren();
    // Components go in reverse order of creation, so children before parents.
    while (!components_.empty())
        components_.pop_back();
}

void Form::reserve(std::size_t components)
{
    components_.reserve(components);
    names_.reserve(components);
}

Component* Form::adopt(std::unique_ptr<Component> c)
{
    components_.push_back(std::move(c));
    return components_.back().get();
}

Component* Form::findComponent(std::string_view name) const
{
    return names_.find(name);
}

void Form::nameComponent(Component& c, const std::string& name)
{
    // A component may stay unnamed; any other name must be an identifier.
    if (!name.empty() && !ascii::isIdentifier(name))
        throw failures::invalidName(name);
    if (name.empty()) {
        if (!c.name_.empty())
            names_.erase(c.name_, &c);
        c.name_.clear();
        return;
    }
    if (c.name_.empty()) {
        // A new component: the name is taken if it is free, in one look-up.
        if (names_.insert(name, &c) != &c)
            throw failures::duplicateName(name);
        c.name_ = name;
        return;
    }
    const Component* holder = names_.find(name);
    if (holder && holder != &c)
        throw failures::duplicateName(name);
    names_.erase(c.name_, &c);
    c.name_ = name;
    names_.insert(name, &c);
}

void Form::forget(Component* c)
{
    if (!c->name_.empty())
        names_.erase(c->name_, c);
}

void Form::setPixelsPerInch(int v)
{
    if (v != pixelsPerInch_ && (v == 0 || v >= 36) && (!loading() || pixelsPerInch_ != 0))
        pixelsPerInch_ = v;
}

void Form::setScaled(bool v)
{
    if (v == scaled_)
        return;
    scaled_ = v;
    if (!v)
        pixelsPerInch_ = 0;
}

void Form::scaleClientSize(int m, int d)
{
    if (clientWidthStored_)
        clientWidth_ = mulDiv(clientWidth_, m, d);
    if (clientHeightStored_)
        clientHeight_ = mulDiv(clientHeight_, m, d);
}

void Form::setWindowState(WindowState v) { windowState_ = v; }

// What the desktop cannot give the window. Its title bars have no help
// button, and no window manager picks a window's size: it places a window
// whose program names no place (poDefaultPosOnly), but a window with no size
// of its own would open at whatever size the toolkit happens to choose.
void Form::setBorderIcons(int v)
{
    if (v & biHelp)
        throw failures::unhonouredValue("biHelp: the desktop's title bars have no help button");
    borderIcons_ = v;
}

void Form::setPosition(Position v)
{
    if (v == poDefault || v == poDefaultSizeOnly)
        throw failures::unhonouredValue(std::string(v == poDefault ? "poDefault" : "poDefaultSizeOnly") +
                                        ": no window manager picks a window's size (poDefaultPosOnly leaves it "
                                        "only the place)");
    position_ = v;
}

void Form::loaded()
{
    if (activeControlName_.empty())
        return;
    Component* named = findComponent(activeControlName_);
    WinControl* w = named ? named->asWinControl() : nullptr;
    if (!w || w == this || !w->focusable())
        return;
    // The window is still hidden here (it is built hidden and shown by
    // start-up), so its own visibility cannot count: the named control is
    // taken when it could hold the focus once the window is shown.
    for (const Control* c = w; c; c = c->parent())
        if (!c->enabled() || (c != this && !c->visible()))
            return;
    activeControl_ = w;
}

}  // namespace panel
