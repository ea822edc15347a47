#include "core/name_table.h"

#include "core/ascii.h"
#include "core/component.h"

namespace panel {

std::uint64_t NameTable::hash(std::string_view name)
{
    // FNV-1a over the folded bytes, then mixed so that the low bits, which
    // pick the slot, depend on every byte.
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(ascii::toLower(c))) * 1099511628211ull;
    h ^= h >> 32;
    h *= 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

void NameTable::reserve(std::size_t names)
{
    std::size_t capacity = 16;
    while (capacity < 2 * names)
        capacity *= 2;
    if (capacity > slots_.size())
        grow(capacity);
}

void NameTable::grow(std::size_t capacity)
{
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    for (const Slot& s : old) {
        if (!s.component)
            continue;
        std::size_t i = home(s.hash);
        while (slots_[i].component)
            i = next(i);
        slots_[i] = s;
    }
}

Component* NameTable::find(std::string_view name) const
{
    if (count_ == 0)
        return nullptr;
    const std::uint64_t h = hash(name);
    for (std::size_t i = home(h);; i = next(i)) {
        const Slot& s = slots_[i];
        if (!s.component)
            return nullptr;
        if (s.hash == h && ascii::equalFolded(s.component->name(), name))
            return s.component;
    }
}

Component* NameTable::insert(std::string_view name, Component* c)
{
    if (2 * (count_ + 1) > slots_.size())
        grow(slots_.empty() ? 16 : 2 * slots_.size());
    const std::uint64_t h = hash(name);
    std::size_t i = home(h);
    for (; slots_[i].component; i = next(i))
        if (slots_[i].hash == h && ascii::equalFolded(slots_[i].component->name(), name))
            return slots_[i].component;
    slots_[i] = {h, c};
    ++count_;
    return c;
}

void NameTable::erase(std::string_view name, const Component* c)
{
    if (count_ == 0)
        return;
    const std::uint64_t h = hash(name);
    std::size_t i = home(h);
    for (; slots_[i].component != c || slots_[i].hash != h; i = next(i))
        if (!slots_[i].component)
            return;
    --count_;
    // Close the gap: pull back each following entry of the run that would
    // no longer be found past it (one whose home is not between the gap and
    // where it stands).
    for (std::size_t j = i;;) {
        j = next(j);
        if (!slots_[j].component)
            break;
        const std::size_t k = home(slots_[j].hash);
        const bool reachable = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (reachable)
            continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i] = {};
}

}  // namespace panel
