// Applying stored tab orders. Each move takes a control out of its parent's
// tab list and puts it in again at its stored index; done one after another
// on a plain list that is quadratic. The moves come in ascending order of
// their index, and that makes them linear:
//
// Once a control has been put in at index v, the next one goes in at an
// index of at least v, and whichever control it takes out first, it lands at
// or after the place where the last one landed. So the list splits in two:
// a settled front (the controls before the last insertion point), which
// only ever loses controls that move again or gains controls at its end,
// and the rest, where every insertion happens at its very start. Putting a
// control in at index v is then: carry controls from the start of the rest
// to the end of the front until the front holds v, and push the control
// onto the start of the rest. Both parts are plain arrays; a control taken
// out leaves a stale entry behind that is skipped when met, once.
#include "core/component.h"
#include "core/loader.h"

#include <cstdint>

namespace panel {

namespace {

class SettlingList {
public:
    explicit SettlingList(std::size_t n) : inFront_(n, false), entry_(n)
    {
        // The rest holds its start at the back, so that the start is pushed
        // and popped in place.
        rest_.reserve(n);
        for (std::size_t i = n; i-- > 0;) {
            entry_[i] = rest_.size();
            rest_.push_back(static_cast<int>(i));
        }
        front_.reserve(n);
    }

    // Takes the item out and puts it in again so that `index` items precede it.
    void move(int item, std::size_t index)
    {
        if (inFront_[item])
            --frontCount_;
        entry_[item] = stale;
        while (frontCount_ < index && !rest_.empty()) {
            const int next = rest_.back();
            const bool live = liveInRest(rest_.size() - 1);
            rest_.pop_back();
            if (!live)
                continue;
            inFront_[next] = true;
            entry_[next] = front_.size();
            front_.push_back(next);
            ++frontCount_;
        }
        inFront_[item] = false;
        entry_[item] = rest_.size();
        rest_.push_back(item);
    }

    std::vector<int> order() const
    {
        std::vector<int> out;
        out.reserve(entry_.size());
        for (std::size_t i = 0; i < front_.size(); ++i)
            if (liveInFront(i))
                out.push_back(front_[i]);
        for (std::size_t i = rest_.size(); i-- > 0;)
            if (liveInRest(i))
                out.push_back(rest_[i]);
        return out;
    }

private:
    // Whether an entry still stands for its item: the item has not moved
    // since the entry was made.
    bool liveInFront(std::size_t i) const { return inFront_[front_[i]] && entry_[front_[i]] == i; }
    bool liveInRest(std::size_t i) const { return !inFront_[rest_[i]] && entry_[rest_[i]] == i; }

    static constexpr std::size_t stale = SIZE_MAX;
    std::vector<int> front_, rest_;
    std::size_t frontCount_ = 0;      // live items in front_
    std::vector<bool> inFront_;       // each item's part
    std::vector<std::size_t> entry_;  // each item's live entry in its part
};

}  // namespace

void applyTabOrders(std::vector<WinControl*>& list)
{
    const std::size_t n = list.size();
    // The in-range values, each read once, sorted by counting: ascending,
    // and of equal values the one read later moves later and so ends up at
    // the index.
    std::vector<std::uint32_t> value(n, UINT32_MAX);
    std::vector<std::uint32_t> first(n + 1, 0);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const WinControl& w = *list[i];
        if (w.hasStoredTabOrder() && w.storedTabOrder() >= 0 && static_cast<std::size_t>(w.storedTabOrder()) < n) {
            value[i] = static_cast<std::uint32_t>(w.storedTabOrder());
            ++first[value[i] + 1];
            any = true;
        }
    }
    if (!any)
        return;
    for (std::size_t v = 0; v < n; ++v)
        first[v + 1] += first[v];
    std::vector<int> moves(first[n]);
    for (std::size_t i = 0; i < n; ++i)
        if (value[i] != UINT32_MAX)
            moves[first[value[i]]++] = static_cast<int>(i);

    SettlingList settling(n);
    for (int m : moves)
        settling.move(m, value[m]);
    std::vector<WinControl*> reordered;
    reordered.reserve(n);
    for (int i : settling.order())
        reordered.push_back(list[i]);
    list = std::move(reordered);
}

void WinControl::applyStoredTabOrders() { applyTabOrders(tabList_); }

}  // namespace panel
