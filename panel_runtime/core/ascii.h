// The one rule for the letters of a description: which characters make an
// identifier, and which letters are the same but for their case. ASCII only,
// whatever the process's locale: the platform layer switches to the user's
// locale, and a locale's own idea of a letter (the Turkish dotless i, the
// letters of an 8-bit code page) must not change what a description means.
#pragma once

#include <string_view>

namespace panel::ascii {

constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLetterOrDigit(char c) { return isLetter(c) || isDigit(c); }

// An identifier starts with a letter or an underscore and goes on with
// letters, digits and underscores. Asked of every byte of a description's
// names, so the answer for each byte is looked up, from a table made by
// this same rule.
namespace detail {
struct IdentifierBytes {
    bool starts[256] = {};
    bool continues[256] = {};
    constexpr IdentifierBytes()
    {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            starts[b] = isLetter(c) || c == '_';
            continues[b] = starts[b] || isDigit(c);
        }
    }
};
inline constexpr IdentifierBytes identifierBytes{};
}  // namespace detail
constexpr bool startsIdentifier(char c) { return detail::identifierBytes.starts[static_cast<unsigned char>(c)]; }
constexpr bool continuesIdentifier(char c) { return detail::identifierBytes.continues[static_cast<unsigned char>(c)]; }

constexpr bool isIdentifier(std::string_view s)
{
    if (s.empty() || !startsIdentifier(s.front()))
        return false;
    for (char c : s.substr(1))
        if (!continuesIdentifier(c))
            return false;
    return true;
}

// A..Z to a..z; every other byte as it is.
constexpr char toLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal but for the case of ASCII letters.
constexpr bool equalFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (toLower(a[i]) != toLower(b[i]))
            return false;
    return true;
}

}  // namespace panel::ascii
