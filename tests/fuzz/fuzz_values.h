// Doubles for the fuzzers: the edge values of the routines, raw bit patterns,
// and ordinary magnitudes, chosen by the input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

// Signed zeros, the infinities and NaN, the subnormal and overflow ends, the
// damping limits, and the ratios at the substep-count boundaries (10 / 2^31
// is the period whose count, at a unit step, is just past 32 bits).
inline constexpr double FUZZ_EDGES[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    0.01,
    0.02,
    0.05,
    0.1,
    0.0999,
    10.0,
    1e-5,
    1e6,
    -0.5,
    2.0,
    -2.0,
    1e-300,
    1e300,
    DBL_MIN,
    DBL_TRUE_MIN,
    DBL_MAX,
    -DBL_MAX,
    DBL_EPSILON,
    1.0 + DBL_EPSILON,
    1.0 - DBL_EPSILON / 2.0,
    -1.0 - DBL_EPSILON,
    2147483647.0,
    2147483648.0,
    10.0 / 2147483648.0,
    10.0 / 2147483646.0,
    1e-12,
    HUGE_VAL,
    -HUGE_VAL,
    NAN,
};

inline double fuzzedDouble(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return FUZZ_EDGES[in.ConsumeIntegralInRange<std::size_t>(0, std::size(FUZZ_EDGES) - 1)];
    case 1: {
        const auto bits = in.ConsumeIntegral<std::uint64_t>();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    case 2:
        return in.ConsumeFloatingPointInRange<double>(-2.0, 2.0);
    default:
        return in.ConsumeFloatingPoint<double>();
    }
}
