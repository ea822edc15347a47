// Texts of the title and of the failure reports.
#pragma once

#include "core/description.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace panel {

// The program's title from the path of its own file: the part after the last
// path separator, cut at the first ".", its ASCII letters in lower case from
// the second character on.
std::string titleFromPath(std::string_view path);

// The error box's text: a "." is added when the message is not empty and its
// last character's code is above that of ".".
std::string errorBoxText(std::string_view message);

// The start-up error box's text ("Exception %s in module %s at %p. ...").
std::string startupErrorText(std::string_view kind, std::string_view module, std::uintptr_t address,
                             std::string_view message);

inline constexpr const char* startupErrorCaption = "Application Error";

// A failure as a report tells it: "KIND: MESSAGE", then, when the line is
// known, `at` and the place ("FILE:LINE:COLUMN", or "LINE:COLUMN" when it
// names no file); `at` "\nat " gives the place a line of its own. Each
// control character of the texts is written as an escape (\n, \r, \t,
// \xHH), so that a message that a description smuggled a line break into
// cannot split the report's lines.
std::string locatedFailureText(std::string_view kind, std::string_view message, const SourcePlace& place,
                               std::string_view at);

// "Runtime error 217 at 0040A1B2", made without allocating: it is what a
// program prints as it ends when memory has run out.
struct RuntimeErrorText {
    char text[30];  // 29 characters and the ending zero
    const char* c_str() const { return text; }
};
RuntimeErrorText runtimeErrorText(int code, std::uintptr_t address);

inline constexpr const char* runtimeErrorCaption = "Error";

}  // namespace panel
