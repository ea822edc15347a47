// The integer arithmetic of places, sizes and font heights.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace panel {

// A sum or product worked out in 64 bits, kept to what an int holds: a
// place or size may stand anywhere an Integer reaches, and what lies beyond
// stops at the edge instead of wrapping round.
constexpr int clampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// a * b / c without overflow, to the nearest integer, a half going away from
// zero. Results beyond 32 bits, and a zero divisor, give -1 as the platform's
// own multiply-divide does.
constexpr std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const std::uint64_t num = p < 0 ? static_cast<std::uint64_t>(-(p + 1)) + 1 : static_cast<std::uint64_t>(p);
    const std::uint64_t den = c < 0 ? static_cast<std::uint64_t>(-(static_cast<std::int64_t>(c))) : static_cast<std::uint64_t>(c);
    const std::uint64_t q = (num + den / 2) / den;
    if (q > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return -1;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(q)) : static_cast<std::int32_t>(q);
}

}  // namespace panel
