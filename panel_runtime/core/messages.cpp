#include "core/messages.h"

#include "core/ascii.h"

#include <cstdio>

namespace panel {

std::string titleFromPath(std::string_view path)
{
    path = path.substr(0, 255);
    // Either separator counts, so a path that came from the other world cuts
    // the same way.
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const auto dot = path.find('.');
    if (dot != std::string_view::npos)
        path = path.substr(0, dot);
    std::string title(path);
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = ascii::toLower(title[i]);
    return title;
}

std::string errorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

std::string startupErrorText(std::string_view kind, std::string_view module, std::uintptr_t address,
                             std::string_view message)
{
    char addr[32];
    std::snprintf(addr, sizeof addr, "%08lX", static_cast<unsigned long>(address & 0xFFFFFFFFu));
    std::string text = "Exception ";
    text += kind;
    text += " in module ";
    text += module;
    text += " at ";
    text += addr;
    text += ".\r\n";
    text += message;
    if (!message.empty() && message.back() != '.')
        text += '.';
    text += "\r\n";
    return text;
}

namespace {
void appendHex(std::string& out, unsigned char u)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", u);
    out += hex;
}

// The length of the well-formed UTF-8 sequence starting at `i`, or 0.
std::size_t utf8Length(std::string_view text, std::size_t i)
{
    const auto u = static_cast<unsigned char>(text[i]);
    const std::size_t n = u >= 0xC2 && u <= 0xDF ? 2 : u >= 0xE0 && u <= 0xEF ? 3 : u >= 0xF0 && u <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

// Control characters are written as escapes, so that a message shown on a
// terminal cannot move its cursor or change its state: the C0 ones and DEL,
// and the C1 ones (U+0080 to U+009F), whether encoded in UTF-8 or as single
// bytes 0x80 to 0x9F that belong to no UTF-8 character (a terminal may read
// 0x9B as the start of a control sequence). Other characters beyond ASCII,
// and bytes that are no UTF-8, pass unchanged.
void appendEscaped(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            const std::size_t n = utf8Length(text, i);
            if (n == 2 && u == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
                appendHex(out, u);
                appendHex(out, static_cast<unsigned char>(text[i + 1]));
            } else if (n == 0 && u <= 0x9F) {
                appendHex(out, u);
            } else {
                out.append(text.substr(i, n == 0 ? 1 : n));
            }
            i += n == 0 ? 1 : n;
            continue;
        }
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7F)
                appendHex(out, u);
            else
                out += c;
        }
        ++i;
    }
}
}  // namespace

std::string locatedFailureText(std::string_view kind, std::string_view message, const SourcePlace& place,
                               std::string_view at)
{
    std::string out;
    appendEscaped(out, kind);
    out += ": ";
    appendEscaped(out, message);
    if (place.line > 0) {
        out += at;
        if (!place.file.empty()) {
            appendEscaped(out, place.file.str());
            out += ':';
        }
        out += std::to_string(place.line) + ":" + std::to_string(place.column);
    }
    return out;
}

RuntimeErrorText runtimeErrorText(int code, std::uintptr_t address)
{
    // The template "Runtime error     at 00000000": the number ends in the
    // seventeenth position and the address in the last one.
    RuntimeErrorText r{"Runtime error     at 00000000"};
    char number[16];
    const std::size_t digits = static_cast<std::size_t>(std::snprintf(number, sizeof number, "%d", code));
    for (std::size_t i = 0; i < digits && i < 5; ++i)
        r.text[17 - digits + i] = number[i];
    std::snprintf(r.text + 21, sizeof r.text - 21, "%08lX", static_cast<unsigned long>(address & 0xFFFFFFFFu));
    return r;
}

}  // namespace panel
