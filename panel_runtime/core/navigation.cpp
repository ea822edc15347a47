#include "core/navigation.h"

#include "core/muldiv.h"

#include <algorithm>
#include <cstdint>

namespace panel {

std::vector<WinControl*> tabSequence(const WinControl& container)
{
    std::vector<WinControl*> out;
    // Explicit stack of (list, index) so deep nesting cannot exhaust the stack.
    std::vector<std::pair<const std::vector<WinControl*>*, std::size_t>> stack{{&container.tabList(), 0}};
    while (!stack.empty()) {
        auto& [list, i] = stack.back();
        if (i >= list->size()) {
            stack.pop_back();
            continue;
        }
        WinControl* w = (*list)[i++];
        out.push_back(w);
        if (!w->tabList().empty())
            stack.push_back({&w->tabList(), 0});
    }
    return out;
}

WinControl* findNextControl(const WinControl& container, const WinControl* current, bool forward,
                            SearchFilter filter)
{
    const auto seq = tabSequence(container);
    const auto n = static_cast<long>(seq.size());
    if (n == 0)
        return nullptr;
    long start;
    auto it = current ? std::find(seq.begin(), seq.end(), current) : seq.end();
    if (it != seq.end())
        start = it - seq.begin();
    else
        start = forward ? n - 1 : 0;
    long i = start;
    do {
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        WinControl* w = seq[static_cast<std::size_t>(i)];
        if (w->canFocus() && (!filter.tabStopsOnly || w->tabStop()) &&
            (!filter.childrenOnly || w->parent() == &container))
            return w;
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
        if (!c || c == &form || !isAcceleratorKey(typed, acceleratorKey(c->caption())) || !c->showingAndEnabled())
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
