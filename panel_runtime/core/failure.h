// Failures are exceptions of a named kind with a message text, as the user
// sees them in the error boxes.
#pragma once

#include "description.h"

#include <stdexcept>
#include <string>

namespace panel {

class Failure : public std::runtime_error {
public:
    // Records where in the code it was raised, for the start-up error box.
    Failure(std::string kind, std::string message, SourcePlace place = {});

    const std::string& kind() const { return kind_; }
    // The whole message: a name written as a string may hold any byte, a NUL
    // among them, which would cut what() short.
    const std::string& message() const { return message_; }
    // The node or assignment of the description that failed, when known.
    const SourcePlace& place() const { return place_; }
    void setPlace(SourcePlace p) { place_ = std::move(p); }
    // The code address at which the failure was raised.
    const void* address() const { return address_; }

private:
    std::string kind_;
    std::string message_;
    SourcePlace place_;
    const void* address_ = nullptr;
};

// The message texts of the runtime, one place for all of them.
namespace text {
inline constexpr const char* resourceNotFound = "Resource %s not found";
inline constexpr const char* invalidStream = "Invalid stream format";
inline constexpr const char* classNotFound = "Class %s not found";
inline constexpr const char* invalidName = "''%s'' is not a valid component name";
inline constexpr const char* duplicateName = "A component named %s already exists";
inline constexpr const char* noProperty = "Property %s does not exist";
inline constexpr const char* invalidPath = "Invalid property path";
inline constexpr const char* invalidValue = "Invalid property value";
inline constexpr const char* readOnly = "Property is read-only";
inline constexpr const char* errorReading = "Error reading %s%s%s: %s";
inline constexpr const char* jpegError = "JPEG error #%d";
inline constexpr const char* noTimers = "Not enough timers available";
inline constexpr const char* outOfMemory = "Out of memory";
inline constexpr const char* outOfResources = "Out of system resources";
}  // namespace text

// Fills each %s / %d of a message template in turn.
std::string format(const char* tmpl, std::initializer_list<std::string> args);

}  // namespace panel
