// Applying stored tab orders. Each move takes a control out of its parent's
// tab list and puts it in again at its stored index; done one after another
// on a plain list that is quadratic. Here the list is held in blocks of about
// the square root of its length, each block contiguous: a move shifts items
// within two blocks and walks the block sizes, all in a few kilobytes that
// stay in the cache (a balanced tree does fewer steps, but each of them is a
// cache miss once the list is long).
#include "component.h"
#include "loader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace panel {

namespace {

class BlockList {
public:
    explicit BlockList(std::size_t n)
        : capacity_(std::max<std::size_t>(64, static_cast<std::size_t>(std::sqrt(static_cast<double>(n))))),
          blockOf_(n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            if (i % capacity_ == 0) {
                order_.push_back(static_cast<int>(blocks_.size()));
                blocks_.emplace_back();
                blocks_.back().reserve(2 * capacity_ + 1);
            }
            blocks_.back().push_back(static_cast<int>(i));
            blockOf_[i] = static_cast<int>(blocks_.size()) - 1;
        }
    }

    // Takes the item out and puts it in again so that `index` items precede it.
    void move(int item, std::size_t index)
    {
        auto& from = blocks_[blockOf_[item]];
        from.erase(std::find(from.begin(), from.end(), item));
        // The blocks in list order: a short walk over their sizes.
        std::size_t at = 0;
        while (at + 1 < order_.size() && index > blocks_[order_[at]].size())
            index -= blocks_[order_[at++]].size();
        auto& block = blocks_[order_[at]];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(std::min(index, block.size())), item);
        blockOf_[item] = order_[at];
        if (block.size() > 2 * capacity_)
            split(at);
    }

    std::vector<int> order() const
    {
        std::vector<int> out;
        out.reserve(blockOf_.size());
        for (int id : order_)
            out.insert(out.end(), blocks_[id].begin(), blocks_[id].end());
        return out;
    }

private:
    // The second half of an overfull block becomes a block of its own, next
    // to it.
    void split(std::size_t at)
    {
        const int id = static_cast<int>(blocks_.size());
        blocks_.emplace_back();
        auto& full = blocks_[order_[at]];
        auto& half = blocks_.back();
        half.reserve(2 * capacity_ + 1);
        const auto middle = full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2);
        half.assign(middle, full.end());
        full.erase(middle, full.end());
        for (int item : half)
            blockOf_[item] = id;
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at) + 1, id);
    }

    std::size_t capacity_;
    std::vector<std::vector<int>> blocks_;
    std::vector<int> order_;    // the blocks in list order
    std::vector<int> blockOf_;  // each item's block
};

}  // namespace

void applyTabOrders(std::vector<WinControl*>& list)
{
    const auto n = static_cast<std::int64_t>(list.size());
    std::vector<int> moves;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->hasStoredTabOrder() && list[i]->storedTabOrder() >= 0 && list[i]->storedTabOrder() < n)
            moves.push_back(static_cast<int>(i));
    if (moves.empty())
        return;
    // Ascending values; of equal values the one read later moves later and so
    // ends up at the index.
    std::stable_sort(moves.begin(), moves.end(),
                     [&](int a, int b) { return list[a]->storedTabOrder() < list[b]->storedTabOrder(); });
    BlockList blocks(list.size());
    for (int m : moves)
        blocks.move(m, static_cast<std::size_t>(list[m]->storedTabOrder()));
    std::vector<WinControl*> reordered;
    reordered.reserve(list.size());
    for (int i : blocks.order())
        reordered.push_back(list[i]);
    list = std::move(reordered);
}

void WinControl::applyStoredTabOrders() { applyTabOrders(tabList_); }

}  // namespace panel
