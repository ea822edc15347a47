// What both fuzz targets share: the size of input they take, and the check
// that a failure is one the runtime reports on purpose. Text is measured by
// the tests' stand-in for the screen (tests/fake_metrics.h).
#pragma once

#include "../tests/fake_metrics.h"

#include "core/failure.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace panel::fuzz {

// Larger inputs are not tried: a description or a picture block of a panel
// is a few kilobytes, and a mebibyte already holds every shape of input the
// parser and the decoder can meet (deep nesting, long names, long blocks).
inline constexpr std::size_t maxInput = std::size_t{1} << 20;

// A failure is expected when it is of a kind the runtime raises on purpose
// for a bad description or picture; any other is a fault of the runtime.
inline bool expectedFailure(const Failure& f)
{
    switch (f.type()) {
    case FailureKind::ReadError:
    case FailureKind::ClassNotFound:
    case FailureKind::ComponentError:
    case FailureKind::Jpeg:
    case FailureKind::OutOfMemory:
        return true;
    case FailureKind::OutOfResources: {
        // A label's caption that measures wider or higher than an int holds.
        const std::string_view tooLarge(text::textTooLarge);
        return f.message().compare(0, tooLarge.find('('), tooLarge.substr(0, tooLarge.find('('))) == 0;
    }
    default:
        return false;
    }
}

[[noreturn]] inline void unexpected(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "unexpected %s: %s\n", what, detail.c_str());
    std::abort();
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        unexpected("missing file", path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace panel::fuzz
