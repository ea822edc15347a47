// The window's names, letter case aside. The table holds the components
// themselves, each under the hash of its folded name, in one open array: a
// look-up folds and hashes the name as it goes, allocates nothing and
// usually reads one slot.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace panel {

class Component;

class NameTable {
public:
    // Room for this many names without growing.
    void reserve(std::size_t names);
    Component* find(std::string_view name) const;
    // Enters `c` under `name` unless a component holds that name already;
    // returns the holder, which is `c` when the name was free. The name is
    // `c`'s from then on: the caller gives it to `c` before the next look-up.
    Component* insert(std::string_view name, Component* c);
    // Takes `c` out from under `name`, if it is there.
    void erase(std::string_view name, const Component* c);

    // Names are ASCII identifiers; folding is ASCII only, so that the
    // process's locale cannot make two names equal.
    static std::uint64_t hash(std::string_view name);

private:
    struct Slot {
        std::uint64_t hash = 0;
        Component* component = nullptr;
    };
    std::size_t home(std::uint64_t h) const { return static_cast<std::size_t>(h) & (slots_.size() - 1); }
    std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void grow(std::size_t capacity);

    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::size_t count_ = 0;
};

}  // namespace panel
