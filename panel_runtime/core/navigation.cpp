#include "core/navigation.h"

#include "core/muldiv.h"

#include <algorithm>
#include <cstdint>

namespace panel {

std::vector<TabEntry> tabWalk(const WinControl& container)
{
    std::vector<TabEntry> out;
    // Whether every parent up to the window is visible and enabled is
    // carried down the walk, one step per level, instead of being asked of
    // each control up its parents: a chain of nested group boxes would
    // otherwise cost its length times its depth.
    struct Level {
        const std::vector<WinControl*>* list;
        std::size_t next;
        bool parentsOpen;  // the list's owner and all above it visible and enabled
    };
    // An explicit stack, so that deep nesting cannot exhaust the call stack.
    std::vector<Level> stack{{&container.tabList(), 0, container.openUpToWindow()}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.list->size()) {
            stack.pop_back();
            continue;
        }
        WinControl* w = (*level.list)[level.next++];
        const bool parentsOpen = level.parentsOpen;
        out.push_back({w, w->canFocusBelow(parentsOpen)});
        if (!w->tabList().empty())
            stack.push_back({&w->tabList(), 0, parentsOpen && w->visible() && w->enabled()});
    }
    return out;
}

std::vector<WinControl*> tabSequence(const WinControl& container)
{
    std::vector<WinControl*> out;
    for (const TabEntry& e : tabWalk(container))
        out.push_back(e.control);
    return out;
}

WinControl* findNextControl(const WinControl& container, const WinControl* current, bool forward,
                            SearchFilter filter)
{
    const auto seq = tabWalk(container);
    const auto n = static_cast<long>(seq.size());
    if (n == 0)
        return nullptr;
    long start;
    auto it = current ? std::find_if(seq.begin(), seq.end(), [&](const TabEntry& e) { return e.control == current; })
                      : seq.end();
    if (it != seq.end())
        start = it - seq.begin();
    else
        start = forward ? n - 1 : 0;
    long i = start;
    do {
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        const TabEntry& e = seq[static_cast<std::size_t>(i)];
        if (e.canFocus && (!filter.tabStopsOnly || e.control->tabStop()) &&
            (!filter.childrenOnly || e.control->parent() == &container))
            return e.control;
    } while (i != start);
    return nullptr;
}

WinControl* firstFocus(const Form& form)
{
    if (WinControl* named = form.activeControl(); named && named->canFocus())
        return named;
    return findNextControl(form, nullptr, true, {.tabStopsOnly = true});
}

WinControl* navigate(const Form& form, const WinControl* focused, FocusKey key)
{
    switch (key) {
    case FocusKey::Tab:
    case FocusKey::BackTab:
        return findNextControl(form, focused == &form ? nullptr : focused, key == FocusKey::Tab,
                               {.tabStopsOnly = true});
    default:
        break;
    }
    if (!focused || focused == &form || !focused->parent())
        return nullptr;
    const bool forward = key == FocusKey::Right || key == FocusKey::Down;
    return findNextControl(*focused->parent(), focused, forward, {.childrenOnly = true});
}

AcceleratorHit findAccelerator(const Form& form, const WinControl* focused, char32_t typed, bool alt)
{
    if (typed == 0 || (!alt && focused && focused != &form && focused->kind().takesText))
        return {};
    for (const auto& component : form.components()) {
        Control* c = component->asControl();
        if (!c || c == &form || !isAcceleratorKey(typed, acceleratorKey(c->caption())) || !c->openUpToWindow())
            continue;
        const AcceleratorAction action = c->acceleratorAction();
        if (action.click || (action.focus && action.focus != &form && action.focus->canFocus()))
            return {c, action.click ? AcceleratorAction{.click = true} : action};
    }
    return {};
}

// Sums of coordinates are taken in 64 bits and kept to what an int holds: a
// control may be stored anywhere an Integer reaches.
ScrollRange scrollRange(const Form& form)
{
    ScrollRange r;
    for (const auto* c : form.controls()) {
        if (!c->visible())
            continue;
        r.horizontal = std::max(r.horizontal, clampToInt(std::int64_t{c->left()} + c->width()));
        r.vertical = std::max(r.vertical, clampToInt(std::int64_t{c->top()} + c->height()));
    }
    r.horizontal = clampToInt(std::int64_t{r.horizontal} + form.horzScrollBar().margin);
    r.vertical = clampToInt(std::int64_t{r.vertical} + form.vertScrollBar().margin);
    return r;
}

ScrollBars scrollBarsFor(int clientWidth, int clientHeight, ScrollRange range, int barExtent)
{
    ScrollBars b;
    b.horizontal = clientWidth < range.horizontal;
    b.vertical = clientHeight < range.vertical;
    // One bar taking its room can bring in the other.
    if (b.horizontal && !b.vertical)
        b.vertical = std::int64_t{clientHeight} - barExtent < range.vertical;
    if (b.vertical && !b.horizontal)
        b.horizontal = std::int64_t{clientWidth} - barExtent < range.horizontal;
    return b;
}

int clampScroll(int position, int range, int client)
{
    return std::clamp(position, 0, clampToInt(std::max<std::int64_t>(0, std::int64_t{range} - client)));
}

namespace {
// The view's position on one axis that shows [start, end) of the content.
int showSpan(int position, std::int64_t start, std::int64_t end, int client, int range)
{
    std::int64_t p = position;
    if (start < p)
        p = start;
    else if (end > p + client)
        p = end - start > client ? start : end - client;
    return clampScroll(clampToInt(p), range, client);
}
}  // namespace

ScrollPosition scrollIntoView(const Form& form, const Control& c, ScrollPosition now, int clientWidth,
                              int clientHeight, ScrollBars bars)
{
    // The control's place in the root's unscrolled client area: each parent
    // below the window places its children from its own top-left corner.
    std::int64_t left = 0, top = 0;
    for (const Control* p = &c; p && p != &form; p = p->parent()) {
        left += p->left();
        top += p->top();
    }
    const ScrollRange range = scrollRange(form);
    const int mx = form.horzScrollBar().margin, my = form.vertScrollBar().margin;
    ScrollPosition to = now;
    if (bars.horizontal)
        to.horizontal = showSpan(now.horizontal, left - mx, left + c.width() + mx, clientWidth, range.horizontal);
    if (bars.vertical)
        to.vertical = showSpan(now.vertical, top - my, top + c.height() + my, clientHeight, range.vertical);
    return to;
}

}  // namespace panel
