// Failures are exceptions of a named kind with a message text, as the user
// sees them in the error boxes. The kinds are an enumeration, their message
// texts live here, and each failure the runtime raises is made by one
// function of `failures`, so that a kind always comes with its own text.
#pragma once

#include "core/description.h"
#include "core/enumeration.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace panel {

// Every kind of failure, as code names it and as reports name it. The last
// three are for what a program's own code raises (a handler), and for any
// other exception that reaches the runtime.
#define PANEL_FAILURE_KINDS(X)                \
    X(ReadError, EReadError)                  \
    X(ClassNotFound, EClassNotFound)          \
    X(ComponentError, EComponentError)        \
    X(ResNotFound, EResNotFound)              \
    X(FOpenError, EFOpenError)                \
    X(FCreateError, EFCreateError)            \
    X(OutOfResources, EOutOfResources)        \
    X(OutOfMemory, EOutOfMemory)              \
    X(NotSupported, ENotSupported)            \
    X(Jpeg, EJPEG)                            \
    X(ConvertError, EConvertError)            \
    X(InvalidOperation, EInvalidOperation)    \
    X(InvalidCast, EInvalidCast)              \
    X(Exception)

enum class FailureKind { PANEL_FAILURE_KINDS(PANEL_ENUMERATOR) };

// "EReadError" for FailureKind::ReadError.
const char* failureKindName(FailureKind kind);

class Failure : public std::runtime_error {
public:
    // Records where in the code it was raised, for the start-up error box.
    Failure(FailureKind kind, std::string message, SourcePlace place = {});

    FailureKind type() const { return kind_; }
    // The kind's name, as reports show it.
    const std::string& kind() const;
    // The whole message: a name written as a string may hold any byte, a NUL
    // among them, which would cut what() short.
    const std::string& message() const { return message_; }
    // The node or assignment of the description that failed, when known.
    const SourcePlace& place() const { return place_; }
    void setPlace(SourcePlace p) { place_ = std::move(p); }
    // What exactly was wrong, in an author's words ("expected '=' or '{'
    // after \"Left\", found ':'"), where the message is one of the runtime's
    // fixed texts. Told where a panel's author reads a failure (the preview
    // tool, its box, its standard error), never in a panel's own error box,
    // whose texts are the runtime's.
    const std::string& reason() const { return reason_; }
    void setReason(std::string r) { reason_ = std::move(r); }
    // The message and, when there is one, the reason after it.
    std::string explained() const;
    // The code address at which the failure was raised.
    const void* address() const { return address_; }

private:
    FailureKind kind_;
    std::string message_;
    SourcePlace place_;
    std::string reason_;
    const void* address_ = nullptr;
};

// The message texts of the runtime, one place for all of them.
namespace text {
inline constexpr const char* resourceNotFound = "Resource %s not found";
inline constexpr const char* invalidStream = "Invalid stream format";
inline constexpr const char* notUtf8 = "Invalid stream format: the text is in UTF-16 or UTF-32, not in UTF-8";
inline constexpr const char* sizedWithoutFile =
    "Invalid stream format: sized stands only before an asset, as in sized file \"bulb.jpg\"";
inline constexpr const char* assetsTooLarge = "The files named in byte blocks come to more than %s bytes";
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
inline constexpr const char* tooManyComponents = "A window holds at most %s components";
inline constexpr const char* tooManyValues = "A description holds at most %s stored values";
inline constexpr const char* outOfMemory = "Out of memory";
inline constexpr const char* outOfResources = "Out of system resources";
inline constexpr const char* cannotOpenFile = "Cannot open file \"%s\"";
inline constexpr const char* cannotCreateFile = "Cannot create file \"%s\"";
inline constexpr const char* cannotWrite = "Cannot write to %s";
inline constexpr const char* standardOutput = "standard output";
inline constexpr const char* emptyClientArea = "The window has no client area to draw (%s x %s pixels)";
inline constexpr const char* textTooLarge = "The text is too large to measure (%s x %s pixels)";
// A file that is neither a file nor a folder (a pipe, a device).
inline constexpr const char* notRegularFile = "Not a regular file";
// form_preview's picture named as the file it is drawn from.
inline constexpr const char* isTheDescription = "It is the description being drawn";
inline constexpr const char* isAnAsset = "It is a file the description reads";
// Shown if a description ever stores Connected True: this build holds the
// settings of a serial port but has no way to claim a device.
// A program's entry point asked for a second main window.
inline constexpr const char* secondMainWindow = "The main window is already made: a program has one window, not also %s";
inline constexpr const char* invalidCast = "Invalid class typecast";
inline constexpr const char* showCommandTooLate = "The show command is given before the main window is made";
inline constexpr const char* portOpenUnsupported = "Opening a serial port is not supported in this build";
}  // namespace text

// Fills each %s / %d of a message template in turn.
std::string format(const char* tmpl, std::initializer_list<std::string> args);

// The failures the runtime raises, one function each. They are inlined into
// the code that raises them, so that the address a failure records is the
// place of the raise.
namespace failures {

#define PANEL_RAISE_ [[gnu::always_inline]] inline Failure

// The text of a description, or a block inside it, is not well formed.
PANEL_RAISE_ invalidStream(SourcePlace place = {})
{
    return Failure(FailureKind::ReadError, text::invalidStream, std::move(place));
}

// The same, saying what was wrong there.
PANEL_RAISE_ invalidStream(SourcePlace place, std::string reason)
{
    Failure f(FailureKind::ReadError, text::invalidStream, std::move(place));
    f.setReason(std::move(reason));
    return f;
}

// The text is in UTF-16 or UTF-32, not in UTF-8.
PANEL_RAISE_ notUtf8(SourcePlace place = {})
{
    return Failure(FailureKind::ReadError, text::notUtf8, std::move(place));
}

// `sized` in a byte block is not followed by `file "NAME"`.
PANEL_RAISE_ sizedWithoutFile(SourcePlace place = {})
{
    return Failure(FailureKind::ReadError, text::sizedWithoutFile, std::move(place));
}

// A stored value of the right type that this platform cannot honour.
PANEL_RAISE_ invalidValue(SourcePlace place = {})
{
    return Failure(FailureKind::ReadError, text::invalidValue, std::move(place));
}

// The asset files a description names come to more than it may pull in.
PANEL_RAISE_ assetsTooLarge(std::size_t limit, SourcePlace place = {})
{
    return Failure(FailureKind::ReadError, format(text::assetsTooLarge, {std::to_string(limit)}), std::move(place));
}

// A value could not be given to `component`'s property `path`; `reason` is
// one of the property texts (text::noProperty, ...) or the message of the
// kind's own failure.
PANEL_RAISE_ errorReading(const std::string& component, const std::string& path, const std::string& reason,
                          SourcePlace place)
{
    return Failure(FailureKind::ReadError, format(text::errorReading, {component, ".", path, reason}),
                   std::move(place));
}

// A value of the right kind that this platform cannot honour, refused while
// it is read (errorReading adds the component and the property).
PANEL_RAISE_ unhonouredValue(std::string reason)
{
    Failure f(FailureKind::ReadError, text::invalidValue);
    f.setReason(std::move(reason));
    return f;
}

PANEL_RAISE_ classNotFound(const std::string& kind, SourcePlace place)
{
    return Failure(FailureKind::ClassNotFound, format(text::classNotFound, {kind}), std::move(place));
}

PANEL_RAISE_ invalidName(const std::string& name)
{
    return Failure(FailureKind::ComponentError, format(text::invalidName, {name}));
}

PANEL_RAISE_ duplicateName(const std::string& name)
{
    return Failure(FailureKind::ComponentError, format(text::duplicateName, {name}));
}

// The program holds no description of that name.
PANEL_RAISE_ resourceNotFound(const std::string& name)
{
    return Failure(FailureKind::ResNotFound, format(text::resourceNotFound, {name}));
}

// The program's entry point asked for a window of class `name` when its
// main window was already made.
PANEL_RAISE_ secondMainWindow(const std::string& name)
{
    return Failure(FailureKind::InvalidOperation, format(text::secondMainWindow, {name}));
}

// A program gave its show command after making its main window.
PANEL_RAISE_ showCommandTooLate() { return Failure(FailureKind::InvalidOperation, text::showCommandTooLate); }

// A component taken for a class it is not of.
PANEL_RAISE_ invalidCast() { return Failure(FailureKind::InvalidCast, text::invalidCast); }

// A file could not be read, or written; `reason`, when not empty, says why
// ("No such file or directory").
PANEL_RAISE_ cannotOpenFile(const std::string& path, std::string_view reason)
{
    std::string message = format(text::cannotOpenFile, {path});
    if (!reason.empty())
        message.append(". ").append(reason);
    return Failure(FailureKind::FOpenError, std::move(message));
}

PANEL_RAISE_ cannotCreateFile(const std::string& path, std::string_view reason = {})
{
    std::string message = format(text::cannotCreateFile, {path});
    if (!reason.empty())
        message.append(". ").append(reason);
    return Failure(FailureKind::FCreateError, std::move(message));
}

// What was written did not all arrive (a full disk, a closed or broken
// output); `reason` says why.
PANEL_RAISE_ cannotWrite(const std::string& where, std::string_view reason)
{
    std::string message = format(text::cannotWrite, {where});
    if (!reason.empty())
        message.append(". ").append(reason);
    return Failure(FailureKind::FCreateError, std::move(message));
}

// More windows, or larger ones, than the platform can make.
PANEL_RAISE_ outOfResources(SourcePlace place = {})
{
    return Failure(FailureKind::OutOfResources, text::outOfResources, std::move(place));
}

// A text measures wider or higher than any size a control can take.
PANEL_RAISE_ textTooLarge(std::int64_t width, std::int64_t height, SourcePlace place = {})
{
    return Failure(FailureKind::OutOfResources, format(text::textTooLarge, {std::to_string(width), std::to_string(height)}),
                   std::move(place));
}

PANEL_RAISE_ noTimers() { return Failure(FailureKind::OutOfResources, text::noTimers); }

// The first component, or stored value, past what one description may hold.
PANEL_RAISE_ tooManyComponents(std::size_t limit, SourcePlace place)
{
    return Failure(FailureKind::OutOfResources, format(text::tooManyComponents, {std::to_string(limit)}),
                   std::move(place));
}

PANEL_RAISE_ tooManyValues(std::size_t limit, SourcePlace place)
{
    return Failure(FailureKind::OutOfResources, format(text::tooManyValues, {std::to_string(limit)}),
                   std::move(place));
}

PANEL_RAISE_ outOfMemory() { return Failure(FailureKind::OutOfMemory, text::outOfMemory); }

// A fault that the JPEG decoder reports by its message number.
PANEL_RAISE_ jpegError(int code)
{
    return Failure(FailureKind::Jpeg, format(text::jpegError, {std::to_string(code)}));
}

PANEL_RAISE_ portOpenUnsupported() { return Failure(FailureKind::NotSupported, text::portOpenUnsupported); }

#undef PANEL_RAISE_

// What a caught exception stands for: a Failure as it is, running out of
// memory as EOutOfMemory, any other exception as "Exception" with its text.
Failure fromException(const std::exception& e);

}  // namespace failures

}  // namespace panel
