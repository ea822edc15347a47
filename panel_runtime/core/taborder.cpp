// Applying stored tab orders. Each move takes a control out of its parent's
// tab list and puts it in again at its stored index; done one after another
// on a plain list that is quadratic, so the list is held in an implicit
// treap (a balanced tree keyed by position) for the moves.
#include "component.h"
#include "loader.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace panel {

namespace {

class PositionTree {
public:
    explicit PositionTree(std::size_t n) : nodes_(n)
    {
        std::uint64_t seed = 0x9E3779B97F4A7C15ull;
        for (std::size_t i = 0; i < n; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            nodes_[i].priority = seed;
            root_ = merge(root_, static_cast<int>(i));
        }
    }

    void move(int item, int index)
    {
        const int at = indexOf(item);
        auto [left, rest] = split(root_, at);
        auto [self, right] = split(rest, 1);
        (void)self;
        root_ = merge(left, right);
        if (root_ >= 0)
            nodes_[root_].parent = -1;
        auto [a, b] = split(root_, index);
        root_ = merge(merge(a, item), b);
        nodes_[root_].parent = -1;
    }

    std::vector<int> order() const
    {
        std::vector<int> out;
        out.reserve(nodes_.size());
        std::vector<int> stack;
        int n = root_;
        while (n >= 0 || !stack.empty()) {
            while (n >= 0) {
                stack.push_back(n);
                n = nodes_[n].left;
            }
            n = stack.back();
            stack.pop_back();
            out.push_back(n);
            n = nodes_[n].right;
        }
        return out;
    }

private:
    struct Node {
        int left = -1, right = -1, parent = -1, size = 1;
        std::uint64_t priority = 0;
    };

    int size(int n) const { return n < 0 ? 0 : nodes_[n].size; }

    void update(int n)
    {
        auto& node = nodes_[n];
        node.size = 1 + size(node.left) + size(node.right);
        if (node.left >= 0)
            nodes_[node.left].parent = n;
        if (node.right >= 0)
            nodes_[node.right].parent = n;
    }

    int merge(int a, int b)
    {
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        if (nodes_[a].priority > nodes_[b].priority) {
            nodes_[a].right = merge(nodes_[a].right, b);
            update(a);
            return a;
        }
        nodes_[b].left = merge(a, nodes_[b].left);
        update(b);
        return b;
    }

    // The first k items and the rest.
    std::pair<int, int> split(int n, int k)
    {
        if (n < 0)
            return {-1, -1};
        nodes_[n].parent = -1;
        if (size(nodes_[n].left) >= k) {
            auto [a, b] = split(nodes_[n].left, k);
            nodes_[n].left = b;
            update(n);
            if (a >= 0)
                nodes_[a].parent = -1;
            return {a, n};
        }
        auto [a, b] = split(nodes_[n].right, k - size(nodes_[n].left) - 1);
        nodes_[n].right = a;
        update(n);
        if (b >= 0)
            nodes_[b].parent = -1;
        return {n, b};
    }

    int indexOf(int n) const
    {
        int index = size(nodes_[n].left);
        for (int p = nodes_[n].parent, c = n; p >= 0; c = p, p = nodes_[p].parent)
            if (nodes_[p].right == c)
                index += size(nodes_[p].left) + 1;
        return index;
    }

    std::vector<Node> nodes_;
    int root_ = -1;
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
    PositionTree tree(list.size());
    for (int m : moves)
        tree.move(m, static_cast<int>(list[m]->storedTabOrder()));
    std::vector<WinControl*> reordered;
    reordered.reserve(list.size());
    for (int i : tree.order())
        reordered.push_back(list[i]);
    list = std::move(reordered);
}

void WinControl::applyStoredTabOrders() { applyTabOrders(tabList_); }

}  // namespace panel
