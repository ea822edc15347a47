/*
 * Finds kinds by name, creates their components and resolves dotted property paths to table
 * entries or an error message. A kind's table is flat: an object such as a font is known only
 * because some path goes on past its name with a dot. Joining tables keeps one entry per exact
 * path, with the later one winning.
 */
#include "core/registry.h"

#include "core/ascii.h"
#include "core/component.h"
#include "core/failure.h"

#include <algorithm>

namespace panel {

const PropertyInfo* KindInfo::find(std::string_view path) const
{
    for (const auto& p : properties)
        if (ascii::equalFolded(p.path, path))
            return &p;
    return nullptr;
}

bool KindInfo::hasObject(std::string_view prefix) const
{
    // The size test keeps the index in bounds, and the dot must follow at once, so "Fon" does not
    // match "Font.Height".
    for (const auto& p : properties)
        if (p.path.size() > prefix.size() && p.path[prefix.size()] == '.' &&
            ascii::equalFolded(std::string_view(p.path).substr(0, prefix.size()), prefix))
            return true;
    return false;
}

std::unique_ptr<Component> KindInfo::make(Form* owner) const
{
    auto c = create(owner);
    c->initialize(*this);
    return c;
}

PathLookup resolvePath(const KindInfo& kind, std::string_view path)
{
    // Walk the dotted path one object at a time, as a reader of nested
    // properties would; report the first segment that fails.
    std::size_t start = 0;
    for (;;) {
        const auto dot = path.find('.', start);
        if (dot == std::string_view::npos)
            break;
        const auto prefix = path.substr(0, dot);
        if (!kind.hasObject(prefix)) {
            // The prefix is a plain property with nothing below it, which differs from a segment
            // that is not known at all.
            if (kind.find(prefix))
                return {nullptr, text::invalidPath};
            return {nullptr, format(text::noProperty, {std::string(path.substr(start, dot - start))})};
        }
        start = dot + 1;
    }
    if (const auto* p = kind.find(path))
        return {p, {}};
    // The path stops at an object, as "Font" does, and an object has no value of its own.
    if (kind.hasObject(path))
        return {nullptr, text::invalidValue};
    return {nullptr, format(text::noProperty, {std::string(path.substr(start))})};
}

PropertyInfo eventSlot(std::string name, bool (*bound)(const Component&))
{
    PropertyInfo p;
    p.path = std::move(name);
    p.type = &types::handler;
    p.get = [bound](const Component& c) { return Typed{std::int64_t{bound && bound(c) ? 1 : 0}}; };
    // Being non-empty, this setter keeps readOnly() false for the slot.
    p.set = [](Component&, const Typed&) {};
    return p;
}

std::vector<PropertyInfo> join(std::vector<PropertyInfo> base, std::vector<PropertyInfo> own)
{
    for (auto& p : own) {
        // Paths are compared exactly here, unlike in find, so a restated path must repeat the
        // inherited letter case to replace that entry.
        auto it = std::find_if(base.begin(), base.end(), [&](const PropertyInfo& b) { return b.path == p.path; });
        if (it != base.end())
            *it = std::move(p);  // a kind may restate an inherited property's default
        else
            base.push_back(std::move(p));
    }
    return base;
}

const KindInfo* findKind(std::string_view name)
{
    for (const auto* k : allKinds())
        if (k->name == name)
            return k;
    return nullptr;
}

}  // namespace panel
