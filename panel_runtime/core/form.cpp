#include "form.h"

#include "failure.h"
#include "muldiv.h"

namespace panel {

bool isValidIdentifier(std::string_view name)
{
    if (name.empty())
        return false;
    // ASCII letters, digits and underscores, whatever the process's locale.
    auto ok = [](char c, bool first) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        return letter || (!first && c >= '0' && c <= '9');
    };
    if (!ok(name[0], true))
        return false;
    for (std::size_t i = 1; i < name.size(); ++i)
        if (!ok(name[i], false))
            return false;
    return true;
}

Form::Form(Form*, Screen screen) : WinControl(this), screen_(screen), pixelsPerInch_(screen.pixelsPerInch) {}

Form::~Form()
{
    // The whole window goes at once, so no parent's lists need keeping up to
    // date while its children go: taking each child out of a long tab list
    // that stored TabOrder values had reordered would be a search per child.
    for (const auto& c : components_)
        if (auto* w = dynamic_cast<WinControl*>(c.get()))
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
    if (!name.empty() && !isValidIdentifier(name))
        throw Failure("EComponentError", format(text::invalidName, {name}));
    if (name.empty()) {
        if (!c.name_.empty())
            names_.erase(c.name_, &c);
        c.name_.clear();
        return;
    }
    if (c.name_.empty()) {
        // A new component: the name is taken if it is free, in one look-up.
        if (names_.insert(name, &c) != &c)
            throw Failure("EComponentError", format(text::duplicateName, {name}));
        c.name_ = name;
        return;
    }
    const Component* holder = names_.find(name);
    if (holder && holder != &c)
        throw Failure("EComponentError", format(text::duplicateName, {name}));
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

void Form::setWindowState(int v) { windowState_ = v; }

void Form::loaded()
{
    if (activeControlName_.empty())
        return;
    auto* w = dynamic_cast<WinControl*>(findComponent(activeControlName_));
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
