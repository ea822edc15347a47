// The registry of kinds. Each kind declares its properties once (path, type,
// default, how the value is applied), and loading, defaults and every failure
// message come from that table.
#pragma once

#include "core/types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

class Component;
class Form;

enum class Family { Form, Windowed, Drawn, NonVisual };

struct PropertyInfo {
    std::string path;
    const PropertyType* type = nullptr;
    // The value a new component has; computed when it depends on the screen.
    std::function<Typed(const Component&)> defaultValue;
    std::function<Typed(const Component&)> get;
    std::function<void(Component&, const Typed&)> set;  // empty: read-only
    bool readOnly() const { return !set; }
};

struct KindInfo {
    std::string name;
    Family family = Family::NonVisual;
    // Facts about the kind that the loader, the platform layer and start-up
    // ask instead of testing for a kind by its name or type.
    bool acceptsControls = false;  // a parent of controls nested in it (the window, a group box)
    bool takesText = false;        // typed text goes into it (input methods matter)
    std::function<std::unique_ptr<Component>(Form* owner)> create;
    std::vector<PropertyInfo> properties;

    // Property paths are matched without regard to letter case.
    const PropertyInfo* find(std::string_view path) const;
    // True when some property lies below `prefix` ("Font" for "Font.Height").
    bool hasObject(std::string_view prefix) const;
    // Creates a component with every property at its default.
    std::unique_ptr<Component> make(Form* owner) const;

    bool visual() const { return family != Family::NonVisual; }
    bool windowed() const { return family == Family::Form || family == Family::Windowed; }
};

// The result of resolving a property path against a kind.
struct PathLookup {
    const PropertyInfo* property = nullptr;
    std::string error;  // the failure's message when there is no property
};
PathLookup resolvePath(const KindInfo& kind, std::string_view path);

// The explicit table of every kind the runtime knows.
const std::vector<const KindInfo*>& allKinds();
const KindInfo* findKind(std::string_view name);

// Builders for a kind's property table. Each accessor converts between the
// typed value and the member's own type.
template <class V>
Typed toTyped(const V& v)
{
    if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, Bytes>)
        return Typed{v};
    else
        return Typed{static_cast<std::int64_t>(v)};
}

template <class V>
V fromTyped(const Typed& t)
{
    if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, Bytes>)
        return std::get<V>(t);
    else
        return static_cast<V>(std::get<std::int64_t>(t));
}

template <class C, class V>
PropertyInfo property(std::string path, const PropertyType& type, std::function<Typed(const Component&)> def,
                      V (C::*getter)() const, void (C::*setter)(V))
{
    PropertyInfo p;
    p.path = std::move(path);
    p.type = &type;
    p.defaultValue = std::move(def);
    p.get = [getter](const Component& c) { return toTyped((static_cast<const C&>(c).*getter)()); };
    if (setter)
        p.set = [setter](Component& c, const Typed& t) { (static_cast<C&>(c).*setter)(fromTyped<V>(t)); };
    return p;
}

// Same with a setter that takes a const reference.
template <class C, class V>
PropertyInfo property(std::string path, const PropertyType& type, std::function<Typed(const Component&)> def,
                      const V& (C::*getter)() const, void (C::*setter)(const V&))
{
    PropertyInfo p;
    p.path = std::move(path);
    p.type = &type;
    p.defaultValue = std::move(def);
    p.get = [getter](const Component& c) -> Typed { return Typed{(static_cast<const C&>(c).*getter)()}; };
    if (setter)
        p.set = [setter](Component& c, const Typed& t) { (static_cast<C&>(c).*setter)(std::get<V>(t)); };
    return p;
}

// A property of an object that a component holds, named by its dotted path
// ("Parity.Bits", "HorzScrollBar.Margin"): `object` is the component's way
// to the object, and the object's own getter and setter, or its field, hold
// the value.
template <class C, class O>
O& objectOf(const Component& c, O& (C::*object)())
{
    // Reading goes through the same way as writing; it changes nothing.
    return (const_cast<C&>(static_cast<const C&>(c)).*object)();
}

template <class C, class O, class V>
PropertyInfo subProperty(std::string path, const PropertyType& type, std::function<Typed(const Component&)> def,
                         O& (C::*object)(), V (O::*getter)() const, void (O::*setter)(V))
{
    PropertyInfo p;
    p.path = std::move(path);
    p.type = &type;
    p.defaultValue = std::move(def);
    p.get = [object, getter](const Component& c) { return toTyped((objectOf(c, object).*getter)()); };
    p.set = [object, setter](Component& c, const Typed& t) { (objectOf(c, object).*setter)(fromTyped<V>(t)); };
    return p;
}

template <class C, class O, class V>
PropertyInfo subProperty(std::string path, const PropertyType& type, std::function<Typed(const Component&)> def,
                         O& (C::*object)(), V O::*field)
{
    PropertyInfo p;
    p.path = std::move(path);
    p.type = &type;
    p.defaultValue = std::move(def);
    p.get = [object, field](const Component& c) { return toTyped(objectOf(c, object).*field); };
    p.set = [object, field](Component& c, const Typed& t) { objectOf(c, object).*field = fromTyped<V>(t); };
    return p;
}

// An event slot. No stored value can bind a handler (the handler type
// refuses them all), so an assignment leaves the slot as it is; `bound`, when
// given, tells whether code has bound one (read as 1; else 0).
PropertyInfo eventSlot(std::string name, bool (*bound)(const Component&) = nullptr);

inline std::function<Typed(const Component&)> fixed(std::int64_t v)
{
    return [v](const Component&) { return Typed{v}; };
}
inline std::function<Typed(const Component&)> fixed(std::string v)
{
    return [v](const Component&) { return Typed{v}; };
}

// Joins property tables: a kind's own after those of its ancestors.
std::vector<PropertyInfo> join(std::vector<PropertyInfo> base, std::vector<PropertyInfo> own);

}  // namespace panel
