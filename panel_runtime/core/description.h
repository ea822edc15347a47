// The form description: a tree of named components, each with a kind, an
// ordered list of property assignments and ordered children.
#pragma once

#include "core/shared_text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace panel {

// Where a node or assignment stands in its source text, so that a person
// who wrote a broken description is told which line to edit.
struct SourcePlace {
    // Held once for all the places in a description: every node and
    // assignment has a place, and a long path copied into each of a million
    // of them would be a million allocations.
    SharedText file;
    int line = 0;
    int column = 0;
};

struct Identifier {
    std::string name;
    bool operator==(const Identifier&) const = default;
};

struct SetValue {
    std::vector<std::string> members;
    bool operator==(const SetValue&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

// The five kinds of stored value. Strings are 8-bit text (UTF-8 here).
using Value = std::variant<std::int64_t, Identifier, std::string, SetValue, Bytes>;

struct Assignment {
    std::string path;
    Value value;
    SourcePlace place;
};

struct Node {
    std::string name;
    std::string kind;
    std::vector<Assignment> assignments;
    std::vector<Node> children;
    SourcePlace place;
};

}  // namespace panel
