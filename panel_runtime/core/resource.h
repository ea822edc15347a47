// The descriptions compiled into a program, with the assets they name: the
// program's resources, found by name.
#pragma once

#include <cstddef>
#include <string_view>

namespace panel {

struct Resource {
    const char* name;
    const unsigned char* data;
    std::size_t size;

    std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

struct ResourceTable {
    const Resource* entries;
    std::size_t count;

    // The resource of that name (the description comes before the assets,
    // so an asset that shares its name cannot stand in for it); null when
    // there is none.
    const Resource* find(std::string_view name) const
    {
        for (std::size_t i = 0; i < count; ++i)
            if (name == entries[i].name)
                return &entries[i];
        return nullptr;
    }
};

}  // namespace panel
