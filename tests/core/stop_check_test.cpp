// The sweep's stop check on every path: asked often enough that a stop
// request is seen within a few hundred thousand oscillator-substeps, never
// changing a result when it does not stop, and ending the sweep at once when
// it does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "oscillators/linear_accel_response.h"
#include "oscillators/peak_response_sweep.h"
#include "stop_check.h"
#include "oscillators/sweep_paths.h"

namespace {

// The check's state lives in globals: the check takes no argument.
long long checksMade = 0;
long long stopAfter = -1;  // stop at this check (counted from 1); -1 never

bool countingCheck()
{
    ++checksMade;
    return checksMade == stopAfter;
}

std::vector<Path> pathsHere()
{
    std::vector<Path> paths;
    for (const Path p : EVERY_PATH) {
        if (pathAvailable(p)) {
            paths.push_back(p);
        }
    }
    return paths;
}

std::vector<std::uint64_t> bitsOf(const std::vector<double>& t)
{
    std::vector<std::uint64_t> b(t.size());
    std::memcpy(b.data(), t.data(), t.size() * sizeof(double));
    return b;
}

}  // namespace

TEST(StopCheck, NeverStoppingChangesNothingAndIsAskedOftenEnough)
{
    // 3 damping ratios x 40 periods over 2000 samples, with periods down to
    // 1e-3 s at dt = 0.01 (up to 100 substeps per interval).
    const double dt = 0.01;
    const std::vector<double> zetas = {0.0, 0.05, 0.2};
    std::vector<double> periods, record;
    for (int j = 0; j < 40; ++j) {
        periods.push_back(0.001 * (1 + 25 * j));
    }
    for (int i = 0; i < 2000; ++i) {
        record.push_back(((i * 7919) % 211) / 105.0 - 1.0);
    }
    long long substeps = 0;
    for (const double T : periods) {
        substeps += 3LL * 1999 * static_cast<long long>((dt / (T * 0.1) + 1) - 0.00001);
    }
    for (const Path path : pathsHere()) {
        std::vector<double> plain(120), checked(120);
        peakResponseSweepOn(path, dt, zetas.data(), 3, periods.data(), 40, record.data(), 2000,
                            plain.data());
        checksMade = 0;
        stopAfter = -1;
        peakResponseSweepOn(path, dt, zetas.data(), 3, periods.data(), 40, record.data(), 2000,
                            checked.data(), countingCheck);
        EXPECT_EQ(bitsOf(checked), bitsOf(plain)) << "path " << path;
        EXPECT_GE(checksMade, substeps / STOP_CHECK_SUBSTEPS) << "path " << path;
    }
}

TEST(StopCheck, AStopEndsEvenASingleHugeOscillatorAtOnce)
{
    // One oscillator with about 10^9 substeps per interval over 3 intervals:
    // minutes of work, ended at the check that asks.
    const double dt = 1.0;
    const double zeta = 0.05;
    const double T = 1e-8;
    const double record[4] = {0.0, 1.0, 0.0, 1.0};
    for (const Path path : pathsHere()) {
        double entry = -7.0;
        checksMade = 0;
        stopAfter = 3;
        peakResponseSweepOn(path, dt, &zeta, 1, &T, 1, record, 4, &entry, countingCheck);
        EXPECT_EQ(checksMade, 3) << "path " << path << ": went on after the stop";
    }
}

TEST(StopCheck, TheTimeHistoryIsTheSameAndStopsBetweenPieces)
{
    // A record of 2.5 pieces and one of exactly 2: the check is asked at
    // every piece boundary short of the end, changes no value when it never
    // stops, and when it stops no sample past its piece is written.
    const double dt = 0.01, zeta = 0.05, T = 0.7;
    const long long piece = STOP_CHECK_SUBSTEPS;
    for (const long long steps : {piece * 5 / 2, piece * 2, piece - 1}) {
        const int n = static_cast<int>(steps) + 1;
        std::vector<double> p(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            p[static_cast<std::size_t>(i)] = static_cast<double>((i * 7919LL) % 211) / 105.0 - 1.0;
        }
        std::vector<double> u0(p.size()), v0(p.size()), a0(p.size());
        linearAccelResponse(dt, zeta, T, p.data(), n, u0.data(), v0.data(), a0.data());
        std::vector<double> u(p.size()), v(p.size()), a(p.size());
        checksMade = 0;
        stopAfter = -1;
        linearAccelResponse(dt, zeta, T, p.data(), n, u.data(), v.data(), a.data(), countingCheck);
        EXPECT_EQ(bitsOf(u), bitsOf(u0)) << "steps " << steps;
        EXPECT_EQ(bitsOf(v), bitsOf(v0)) << "steps " << steps;
        EXPECT_EQ(bitsOf(a), bitsOf(a0)) << "steps " << steps;
        EXPECT_EQ(checksMade, (steps - 1) / piece) << "steps " << steps;

        if (steps > piece) {
            std::vector<double> us(p.size(), -7.0), vs(p.size(), -7.0), as(p.size(), -7.0);
            checksMade = 0;
            stopAfter = 1;
            linearAccelResponse(dt, zeta, T, p.data(), n, us.data(), vs.data(), as.data(),
                                countingCheck);
            EXPECT_EQ(checksMade, 1);
            const auto first = static_cast<std::size_t>(piece);
            EXPECT_EQ(us[first], u0[first]);
            EXPECT_EQ(us[first + 1], -7.0) << "went on after the stop";
            EXPECT_EQ(as.back(), -7.0);
        }
    }
}
