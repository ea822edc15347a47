// Value types of properties: how a stored description value becomes a typed
// property value, and back.
#pragma once

#include "core/description.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace panel {

// A property's value once typed. Integers, Booleans, enumeration ordinals,
// set masks and characters are all integers; strings and byte blocks are
// themselves.
using Typed = std::variant<std::int64_t, std::string, Bytes>;

class PropertyType {
public:
    explicit PropertyType(std::string name) : name_(std::move(name)) {}
    virtual ~PropertyType() = default;
    const std::string& name() const { return name_; }
    // Nothing when the value is of the wrong kind, out of range, or names a
    // member or constant that the type does not have.
    virtual std::optional<Typed> read(const Value& v) const = 0;
    virtual Value write(const Typed& t) const = 0;
    // The values that would do, as a reason lists them after "expected":
    // "one of taLeftJustify, taRightJustify, taCenter".
    virtual std::string expected() const = 0;

private:
    std::string name_;
};

using NamedConstant = std::pair<const char*, std::int64_t>;

class IntegerType : public PropertyType {
public:
    IntegerType(std::string name, std::int64_t min, std::int64_t max, std::vector<NamedConstant> constants = {})
        : PropertyType(std::move(name)), min_(min), max_(max), constants_(std::move(constants)) {}
    std::optional<Typed> read(const Value& v) const override;
    Value write(const Typed& t) const override;
    std::string expected() const override;
    std::int64_t min() const { return min_; }
    std::int64_t max() const { return max_; }
    const std::vector<NamedConstant>& constants() const { return constants_; }

private:
    std::int64_t min_, max_;
    std::vector<NamedConstant> constants_;
};

class EnumType : public PropertyType {
public:
    EnumType(std::string name, std::vector<const char*> members)
        : PropertyType(std::move(name)), members_(std::move(members)) {}
    std::optional<Typed> read(const Value& v) const override;
    Value write(const Typed& t) const override;
    std::string expected() const override;
    std::optional<int> ordinal(std::string_view member) const;
    const std::vector<const char*>& members() const { return members_; }

private:
    std::vector<const char*> members_;
};

class SetType : public PropertyType {
public:
    SetType(std::string name, const EnumType& of) : PropertyType(std::move(name)), of_(of) {}
    std::optional<Typed> read(const Value& v) const override;
    Value write(const Typed& t) const override;
    std::string expected() const override;
    const EnumType& of() const { return of_; }

private:
    const EnumType& of_;
};

// A value typed as it is stored: a string, a byte block.
template <class T>
class PlainType : public PropertyType {
public:
    using PropertyType::PropertyType;
    std::optional<Typed> read(const Value& v) const override
    {
        if (const auto* stored = std::get_if<T>(&v))
            return Typed{*stored};
        return std::nullopt;
    }
    Value write(const Typed& t) const override { return std::get<T>(t); }
    std::string expected() const override
    {
        if constexpr (std::is_same_v<T, std::string>)
            return "a string in double quotes";
        else
            return "bytes { ... }";
    }
};
using StringType = PlainType<std::string>;
using BytesType = PlainType<Bytes>;

// A single 8-bit character: an integer code or a one-character string.
class CharType : public PropertyType {
public:
    using PropertyType::PropertyType;
    std::optional<Typed> read(const Value& v) const override;
    Value write(const Typed& t) const override;
    std::string expected() const override;
};

// An event slot. The window kind declares no methods, so no stored binding
// can name one: every stored value is refused.
class HandlerType : public PropertyType {
public:
    using PropertyType::PropertyType;
    std::optional<Typed> read(const Value& v) const override;
    Value write(const Typed& t) const override;
    std::string expected() const override;
};

// A reference to another component of the description, by name; resolved at
// the end of loading.
class ReferenceType : public PropertyType {
public:
    using PropertyType::PropertyType;
    std::optional<Typed> read(const Value& v) const override;
    Value write(const Typed& t) const override;
    std::string expected() const override;
};

// A stored value as a reason names what was found: 9600, taRight, a string,
// [fsBolt], bytes.
std::string describeValue(const Value& v);

// The shared types.
namespace types {
extern const IntegerType integer;      // signed 32-bit
extern const IntegerType cardinal;     // unsigned 32-bit
extern const IntegerType color;        // with the colour names
extern const IntegerType charset;      // with the character set names
extern const EnumType boolean;         // False, True
extern const StringType string;
extern const CharType character;
extern const BytesType bytes;
extern const HandlerType handler;
extern const ReferenceType component;
extern const EnumType fontStyle;
extern const SetType fontStyles;
}  // namespace types

}  // namespace panel
