// Deterministic excitation records for the tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A broadband record: a decaying sum of harmonics plus a small reproducible
// jitter, so that every period of interest is excited.
inline std::vector<double> syntheticRecord(int n, double dt, std::uint64_t seed = 12345)
{
    std::vector<double> p(static_cast<std::size_t>(n));
    std::uint64_t state = seed;
    for (int k = 0; k < n; ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double jitter = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
        const double t = k * dt;
        const double env = t * std::exp(-0.4 * t);
        p[static_cast<std::size_t>(k)] =
            env * (std::sin(7.0 * t) + 0.6 * std::sin(19.0 * t + 1.0) + 0.3 * std::sin(53.0 * t)) +
            0.05 * jitter;
    }
    return p;
}
