// A double's 64 bits, for the tests' comparisons bit for bit (which tell
// -0 from +0 and compare NaN with NaN).
#pragma once

#include <cstdint>
#include <cstring>

inline std::uint64_t bitsOf(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
