/*
 * Turns stored description values into typed property values and back, and words what each type
 * accepts. A read answers nothing when it refuses a value, and throws no failure of its own;
 * expected() and describeValue() supply the two halves of a reason, what would do and what was
 * found. Writing trusts the typed value to hold the alternative its type uses, since std::get
 * throws on another one. The type objects at the end are constants shared by the whole program.
 */
#include "core/types.h"

#include "core/ascii.h"

#include "core/colors.h"
#include "core/font.h"

#include <algorithm>

namespace panel {

// A constant's name is first turned into its number, and both forms then pass the same range
// check. With charset, greek_charset in any letter case gives 161, while 256 or an unlisted name
// is refused.
std::optional<Typed> IntegerType::read(const Value& v) const
{
    std::int64_t n;
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        n = *i;
    } else if (const auto* id = std::get_if<Identifier>(&v)) {
        auto it = std::find_if(constants_.begin(), constants_.end(),
                               [&](const NamedConstant& c) { return ascii::equalFolded(id->name, c.first); });
        if (it == constants_.end())
            return std::nullopt;
        n = it->second;
    } else {
        return std::nullopt;
    }
    if (n < min_ || n > max_)
        return std::nullopt;
    return Typed{n};
}

// The first constant in table order with this value gives the name, so where two names share a
// value the earlier one is written. A value without a name is written as a number.
Value IntegerType::write(const Typed& t) const
{
    const std::int64_t n = std::get<std::int64_t>(t);
    for (const auto& c : constants_)
        if (c.second == n)
            return Identifier{c.first};
    return n;
}

// The position in the member list is the stored number, so reordering the members changes what
// typed values and set masks mean.
std::optional<int> EnumType::ordinal(std::string_view member) const
{
    // Letter case aside, as property paths are matched.
    for (std::size_t i = 0; i < members_.size(); ++i)
        if (ascii::equalFolded(member, members_[i]))
            return static_cast<int>(i);
    return std::nullopt;
}

std::optional<Typed> EnumType::read(const Value& v) const
{
    const auto* id = std::get_if<Identifier>(&v);
    if (!id)
        return std::nullopt;
    if (auto o = ordinal(id->name))
        return Typed{std::int64_t{*o}};
    return std::nullopt;
}

Value EnumType::write(const Typed& t) const
{
    const auto n = std::get<std::int64_t>(t);
    // An ordinal outside the list is written as a bare number instead of indexing past the end.
    if (n >= 0 && static_cast<std::size_t>(n) < members_.size())
        return Identifier{members_[static_cast<std::size_t>(n)]};
    return n;
}

// One unknown member refuses the whole set. An empty set gives 0, and a repeated member sets the
// same bit again. Members with ordinals 0 and 2 give 1 | 4 = 5.
std::optional<Typed> SetType::read(const Value& v) const
{
    const auto* set = std::get_if<SetValue>(&v);
    if (!set)
        return std::nullopt;
    std::int64_t mask = 0;
    for (const auto& m : set->members) {
        auto o = of_.ordinal(m);
        if (!o)
            return std::nullopt;
        mask |= std::int64_t{1} << *o;
    }
    return Typed{mask};
}

// Members come out in the enumeration's order, not the order they were stored in, and bits beyond
// the last member are dropped.
Value SetType::write(const Typed& t) const
{
    const auto mask = std::get<std::int64_t>(t);
    SetValue set;
    for (std::size_t i = 0; i < of_.members().size(); ++i)
        if (mask & (std::int64_t{1} << i))
            set.members.emplace_back(of_.members()[i]);
    return set;
}

std::optional<Typed> CharType::read(const Value& v) const
{
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        if (*i < 0 || *i > 255)
            return std::nullopt;
        return Typed{*i};
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (s->size() != 1)
            return std::nullopt;
        // Going through unsigned char keeps bytes above 127 positive where char is signed: byte
        // 0xE9 gives 233, not -23.
        return Typed{std::int64_t{static_cast<unsigned char>((*s)[0])}};
    }
    return std::nullopt;
}

// Written as the code even if it was read from a string: "A" comes back as 65.
Value CharType::write(const Typed& t) const { return std::get<std::int64_t>(t); }

std::optional<Typed> HandlerType::read(const Value&) const { return std::nullopt; }

Value HandlerType::write(const Typed&) const { return Identifier{"nil"}; }

// The name is kept as spelled and is not looked up here; an empty string stands for no reference,
// which write turns back into nil.
std::optional<Typed> ReferenceType::read(const Value& v) const
{
    // nil, as written for no reference, is none.
    if (const auto* id = std::get_if<Identifier>(&v))
        return Typed{ascii::equalFolded(id->name, "nil") ? std::string() : id->name};
    return std::nullopt;
}

Value ReferenceType::write(const Typed& t) const
{
    const auto& s = std::get<std::string>(t);
    if (s.empty())
        return Identifier{"nil"};
    return Identifier{s};
}

namespace {
// A template because enumeration members are C strings while a stored set's members are not.
template <typename Names>
std::string listed(const Names& names)
{
    std::string s;
    for (const auto& name : names) {
        if (!s.empty())
            s += ", ";
        s += name;
    }
    return s;
}
}  // namespace

std::string IntegerType::expected() const
{
    std::string s = "a whole number from " + std::to_string(min_) + " to " + std::to_string(max_);
    if (constants_.empty())
        return s;
    std::vector<const char*> names;
    for (const auto& c : constants_)
        names.push_back(c.first);
    return s + " or one of " + listed(names);
}

std::string EnumType::expected() const { return "one of " + listed(members_); }

std::string SetType::expected() const
{
    // front() needs an enumeration with at least one member.
    return "a set of " + listed(of_.members()) + ", as in [" + of_.members().front() + "]";
}

std::string CharType::expected() const
{
    return "a character's code from 0 to 255, or a string of one character";
}

std::string HandlerType::expected() const { return "no value: the window has no handlers to name"; }

std::string ReferenceType::expected() const { return "the name of a component, or nil"; }

std::string describeValue(const Value& v)
{
    struct Describe {
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(const Identifier& id) const { return id.name; }
        std::string operator()(const std::string& s) const
        {
            // Long strings are given by size to keep the reason short: 40 bytes are still quoted,
            // 41 are not.
            return s.size() <= 40 ? "the string \"" + s + "\"" : "a string of " + std::to_string(s.size()) + " bytes";
        }
        std::string operator()(const SetValue& set) const { return "[" + listed(set.members) + "]"; }
        std::string operator()(const Bytes& b) const { return "bytes (" + std::to_string(b.size()) + ")"; }
    };
    return std::visit(Describe{}, v);
}

namespace types {
const IntegerType integer("Integer", INT32_MIN, INT32_MAX);
const IntegerType cardinal("Cardinal", 0, UINT32_MAX);
// The range check also applies to named constants, so a colour name is readable only if its value
// fits in signed 32 bits.
const IntegerType color("TColor", INT32_MIN, INT32_MAX, colorConstants());
const IntegerType charset("TFontCharset", 0, 255,
                          {{"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2},
                           {"MAC_CHARSET", 77}, {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
                           {"JOHAB_CHARSET", 130}, {"GB2312_CHARSET", 134}, {"CHINESEBIG5_CHARSET", 136},
                           {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
                           {"HEBREW_CHARSET", 177}, {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186},
                           {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222}, {"EASTEUROPE_CHARSET", 238},
                           {"OEM_CHARSET", 255}});
const EnumType boolean("Boolean", {"False", "True"});
const StringType string("String");
const CharType character("Char");
const BytesType bytes("Binary");
const HandlerType handler("Handler");
const ReferenceType component("TComponent");
const EnumType fontStyle("TFontStyle", {PANEL_FONT_STYLES(PANEL_ENUM_NAME)});
// Holds a reference to fontStyle, which must outlive it; bit n of a mask is the member with
// ordinal n there.
const SetType fontStyles("TFontStyles", fontStyle);
}  // namespace types

}  // namespace panel
