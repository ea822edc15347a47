// What both fuzz targets share: the size of input they take, a text
// measurement without a display, and the check that a failure is one the
// runtime reports on purpose.
#pragma once

#include "failure.h"
#include "font.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

namespace panel::fuzz {

// Larger inputs are not tried: a description or a picture block of a panel
// is a few kilobytes, and a mebibyte already holds every shape of input the
// parser and the decoder can meet (deep nesting, long names, long blocks).
inline constexpr std::size_t maxInput = std::size_t{1} << 20;

// Measures text the way the platform layer does, without a display: the em
// height is capped as the platform caps the pixel size of a font (4096), and
// a width that no int can hold is given as the largest one.
class Metrics : public TextMetrics {
public:
    static std::int64_t em(const Font& f)
    {
        const std::int64_t h = f.height;
        return std::min<std::int64_t>(h < 0 ? -h : (h == 0 ? 11 : h), 4096);
    }
    int lineHeight(const Font& f) override { return static_cast<int>((8 * em(f) + 3) / 7); }
    int textWidth(const Font& f, std::string_view line) override
    {
        const std::int64_t w = static_cast<std::int64_t>(line.size()) * ((em(f) + 1) / 2);
        return static_cast<int>(std::min<std::int64_t>(w, std::numeric_limits<int>::max()));
    }
    int averageCharWidth(const Font& f) override { return static_cast<int>((em(f) + 1) / 2); }
};

// A failure is expected when it is one of the runtime's own kinds with one
// of its own messages; anything else is a fault of the runtime.
inline bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

inline bool expectedFailure(const Failure& f)
{
    const std::string m = f.message();
    const std::string& k = f.kind();
    if (k == "EReadError")
        return m == text::invalidStream || startsWith(m, "Error reading ");
    if (k == "EClassNotFound")
        return startsWith(m, "Class ") && m.size() > 16 && m.substr(m.size() - 10) == " not found";
    if (k == "EComponentError")
        return (startsWith(m, "''") && m.find("'' is not a valid component name") != std::string::npos) ||
               startsWith(m, "A component named ");
    if (k == "EJPEG")
        return startsWith(m, "JPEG error #");
    if (k == "EOutOfMemory")
        return m == text::outOfMemory;
    return false;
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
