// Every vector path of the spectrum sweep against the plain loop, bit for bit:
// random records and lists, every edge of the sweep, and the list lengths and
// substep counts that cross the vector widths, batches and excitation chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "oscillators/peak_response_sweep.h"
#include "oscillators/peak_response_sweep_scalar.h"
#include "oscillators/substep_count.h"
#include "oscillators/sweep_kernel.h"
#include "oscillators/sweep_paths.h"
#include "test_records.h"
#include "double_bits.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

std::string hex(double d)
{
    char s[64];
    std::snprintf(s, sizeof s, "%a (0x%016llx)", d, static_cast<unsigned long long>(bitsOf(d)));
    return s;
}

struct Job {
    double dt;
    std::vector<double> zetas, periods, record;
};

// Runs the job through the path and through the plain loop, into tables with
// one guard element past the end, and compares every entry bit for bit.
void expectSameTable(Path path, const Job& job, const std::string& what)
{
    const int nd = static_cast<int>(job.zetas.size());
    const int np = static_cast<int>(job.periods.size());
    const int nr = static_cast<int>(job.record.size());
    const std::size_t size = job.zetas.size() * job.periods.size();
    std::vector<double> want(size + 1, -7.0), got(size + 1, -7.0);
    peakResponseSweepScalar(job.dt, job.zetas.data(), nd, job.periods.data(), np, job.record.data(),
                            nr, want.data());
    peakResponseSweepOn(path, job.dt, job.zetas.data(), nd, job.periods.data(), np,
                        job.record.data(), nr, got.data());
    int reported = 0;
    for (std::size_t e = 0; e <= size; ++e) {
        if (bitsOf(got[e]) != bitsOf(want[e]) && reported++ < 5) {
            ADD_FAILURE() << what << ": entry " << e << " (zeta "
                          << job.zetas[e / job.periods.size()] << ", T "
                          << job.periods[e % job.periods.size()] << "): got " << hex(got[e])
                          << ", want " << hex(want[e]);
        }
    }
    EXPECT_EQ(reported, 0) << what << ": " << reported << " entries differ";
}

std::vector<double> logSpaced(int n, double from, double to)
{
    std::vector<double> v;
    for (int j = 0; j < n; ++j) {
        v.push_back(n == 1 ? from : from * std::pow(to / from, j / (n - 1.0)));
    }
    return v;
}

class SweepPathTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        if (!pathAvailable(GetParam())) {
            GTEST_SKIP() << "this processor or build lacks the path";
        }
    }
};

TEST_P(SweepPathTest, RandomRecordsAndLists)
{
    std::mt19937_64 rng(20240607);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 12; ++trial) {
        Job job;
        job.dt = 0.005 + 0.02 * unit(rng);
        const int nr = 50 + static_cast<int>(400 * unit(rng));
        job.record = syntheticRecord(nr, job.dt, 1000 + static_cast<std::uint64_t>(trial));
        // Magnitudes from subnormal states to overflowing ones.
        const double scale = (trial == 3) ? 1e-310 : (trial == 7) ? 1e305 : 1.0 + 9 * unit(rng);
        for (double& s : job.record) {
            s *= scale;
        }
        const int nd = 1 + static_cast<int>(7 * unit(rng));
        for (int i = 0; i < nd; ++i) {
            job.zetas.push_back(0.3 * unit(rng));
        }
        const int np = 1 + static_cast<int>(40 * unit(rng));
        for (int j = 0; j < np; ++j) {
            // Periods from a fifth of the step (50 substeps) to 100 steps.
            job.periods.push_back(job.dt * 0.2 * std::pow(500.0, unit(rng)));
        }
        expectSameTable(GetParam(), job, "trial " + std::to_string(trial));
    }
}

TEST_P(SweepPathTest, EdgesOfTheSweep)
{
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(240, dt);
    // Every kind of period in one list: refused (NaN without stepping), no
    // substep, one, several, more than one excitation chunk per interval.
    const std::vector<double> periods = {0.0,   -0.0,   -0.5,  1e-310, NaN,       Inf,  -Inf,
                                         1e300, 2e4,    1e-12, 0.1,    0.0999,    0.05, 1e-3,
                                         3e-4,  0.0037, 0.777, 2.5,    1.0 / 3.0, 1e-4};
    // Damping at and beyond plus and minus one, NaN, infinite, negative
    // (growing until it overflows), and ordinary ones in the same groups.
    const std::vector<double> zetas = {0.05, 1.0, -1.0, 1.5, -1.5, NaN, Inf, -0.3, 0.0, 0.999999};
    std::vector<std::vector<double>> records = {p, {}, {2.5}, {2.5, -1.0}, {0.0, 0.0, 0.0}};
    for (const double bad : {NaN, Inf, -Inf}) {
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{239}}) {
            std::vector<double> q = p;
            q[at] = bad;
            records.push_back(q);
        }
    }
    std::vector<double> huge = p;
    for (double& s : huge) {
        s *= 1e300;  // Infinite states partway, then NaN ones.
    }
    records.push_back(huge);
    for (std::size_t r = 0; r < records.size(); ++r) {
        expectSameTable(GetParam(), {dt, zetas, periods, records[r]},
                        "record " + std::to_string(r));
    }
    // Steps that give no substep at all.
    for (const double step : {0.0, -0.01, NaN, Inf}) {
        expectSameTable(GetParam(), {step, zetas, periods, p}, "step " + std::to_string(step));
    }
}

TEST_P(SweepPathTest, ListLengthsAroundTheVectorWidths)
{
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(120, dt, 77);
    const std::vector<double> zetaPool = logSpaced(13, 0.001, 0.4);
    // All periods over ten steps share n = 1, those from 5 to 10 steps n = 2:
    // a group holds every pair of one of them.
    for (int nd = 0; nd <= 13; ++nd) {
        for (const int np : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}) {
            Job job{dt, std::vector<double>(zetaPool.begin(), zetaPool.begin() + nd),
                    logSpaced(np, 0.11, 3.0), p};
            expectSameTable(GetParam(), job,
                            "nd " + std::to_string(nd) + " np " + std::to_string(np));
            job.periods = logSpaced(np, 0.051, 0.099);
            expectSameTable(GetParam(), job,
                            "n = 2, nd " + std::to_string(nd) + " np " + std::to_string(np));
        }
    }
}

TEST_P(SweepPathTest, GroupsAroundTheBatchCapacity)
{
    // One substep count for all pairs: groups that just fill a batch, overflow
    // it by one, and fill several, with a prime number of damping ratios.
    const double dt = 0.02;
    const std::vector<double> p = syntheticRecord(60, dt, 5);
    for (const int pairs :
         {BATCH_CAPACITY - 1, BATCH_CAPACITY, BATCH_CAPACITY + 1, 2 * BATCH_CAPACITY + 5, 3 * 67}) {
        const int nd = (pairs % 3 == 0) ? 3 : 1;
        Job job{dt, logSpaced(nd, 0.01, 0.2), logSpaced(pairs / nd, 0.3, 5.0), p};
        expectSameTable(GetParam(), job, std::to_string(pairs) + " pairs");
    }
}

TEST_P(SweepPathTest, SubstepCountsAroundTheExcitationChunk)
{
    // Substep counts that split intervals across chunks, or fit them exactly.
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(9, dt, 9);
    std::vector<double> periods;
    for (const int n : {EXCITATION_CHUNK / 2, EXCITATION_CHUNK - 1, EXCITATION_CHUNK,
                        EXCITATION_CHUNK + 1, 3 * EXCITATION_CHUNK + 7, 97}) {
        // r = n - 0.5 gives the count n.
        periods.push_back(dt / (0.1 * (n - 0.5)));
        ASSERT_EQ(substepCount(dt, periods.back()), n);
    }
    expectSameTable(GetParam(), {dt, {0.0, 0.05, 0.7}, periods, p}, "chunk boundaries");
}

TEST_P(SweepPathTest, FewerSubstepsPerIntervalThanLanes)
{
    // Counts 2 to 17 shared by whole units of pairs (the one-count kernel),
    // whose excitation is formed several intervals to a vector where an
    // interval has fewer than 16 substeps (8 with AVX): records whose
    // intervals are just under, at and just over a multiple of the widest
    // vector, and long enough that chunks of excitation end inside an
    // interval; one with a NaN sample.
    const double dt = 0.01;
    std::vector<double> zetas = logSpaced(63, 0.001, 0.6);
    zetas.push_back(0.0);
    for (int n = 2; n <= 17; ++n) {
        const std::vector<double> periods = {dt / (0.1 * (n - 0.5))};
        ASSERT_EQ(substepCount(dt, periods[0]), n);
        for (const int intervals : {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 300}) {
            std::vector<double> p =
                syntheticRecord(intervals + 1, dt, static_cast<std::uint64_t>(40 + n));
            const std::string what =
                "n " + std::to_string(n) + ", " + std::to_string(intervals) + " intervals";
            expectSameTable(GetParam(), {dt, zetas, periods, p}, what);
            if (intervals > 40) {
                p[37] = NaN;
                expectSameTable(GetParam(), {dt, zetas, periods, p}, what + ", NaN sample");
            }
        }
    }
}

TEST_P(SweepPathTest, LanesWithDifferentSubstepCounts)
{
    // Short periods, each its own substep count, one or two damping ratios:
    // the vectors are filled with different counts, lanes waiting at the end
    // of each interval for the longest one. Counts next to each other, far
    // apart (1 beside 300), a count shared by just under a unit of pairs
    // beside lone ones, and records that stop partway (NaN) or blow up.
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(150, dt, 31);
    const auto periodOf = [dt](int n) { return dt / (0.1 * (n - 0.5)); };
    std::vector<std::vector<int>> lists = {{2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                            15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26},
                                           {1, 300, 2, 299, 17, 150, 3, 1, 1, 1, 64},
                                           {40, 40, 40, 40, 40, 41, 42, 43, 97, 97, 97, 98},
                                           {1000},
                                           {5, 7}};
    std::vector<int> many;
    for (int n = 1; n <= 230; n += 3) {
        many.push_back(n);
    }
    lists.push_back(many);
    for (std::size_t l = 0; l < lists.size(); ++l) {
        std::vector<double> periods;
        for (const int n : lists[l]) {
            periods.push_back(periodOf(n));
            ASSERT_EQ(substepCount(dt, periods.back()), n);
        }
        for (const std::vector<double>& zetas :
             {std::vector<double>{0.05}, std::vector<double>{0.0, 0.2},
              std::vector<double>{0.02, 0.05, 0.1}, std::vector<double>{0.05, NaN, -0.2, 1.0}}) {
            const std::string what = "list " + std::to_string(l) + ", " +
                                     std::to_string(zetas.size()) + " damping ratios";
            expectSameTable(GetParam(), {dt, zetas, periods, p}, what);
            std::vector<double> q = p;
            q[70] = NaN;
            expectSameTable(GetParam(), {dt, zetas, periods, q}, what + ", NaN sample");
            for (double& s : q) {
                s = (s != s) ? 1.0 : s * 1e306;
            }
            expectSameTable(GetParam(), {dt, zetas, periods, q}, what + ", overflowing");
        }
    }
}

TEST_P(SweepPathTest, ManyDistinctCountsOnAShortRecord)
{
    // Over a thousand distinct counts on a record of two and of three
    // samples, past one sorting block, unordered.
    const double dt = 0.01;
    std::vector<double> periods;
    for (int j = 0; j < 2300; ++j) {
        const int n = 1 + (j * 7919) % 2300;
        periods.push_back(dt / (0.1 * (n - 0.5)));
    }
    expectSameTable(GetParam(), {dt, {0.0, 0.3}, periods, {0.25, -1.0}}, "two samples");
    expectSameTable(GetParam(), {dt, {0.05}, periods, {1.0, -2.0, 0.5}}, "three samples");
}

// The stop check's state: the check takes no argument.
long long checksAsked = 0;
long long stopAtCheck = 0;

bool stopAtTheChosenCheck() { return ++checksAsked == stopAtCheck; }

TEST_P(SweepPathTest, StopsAtOnceInsideHugeIntervals)
{
    // About 10^8 substeps per interval over three intervals: a pair of
    // oscillators (the mixed-count kernel) and 48 with one count (the
    // one-count kernel, in a batch). Minutes of work, ended at the check
    // that asks, with no check after it.
    const double dt = 1.0;
    const double record[4] = {0.0, 1.0, 0.0, 1.0};
    const double T = 1e-7;
    struct Case {
        std::vector<double> zetas, periods;
    };
    const std::vector<Case> cases = {{{0.05, 0.2}, {T}}, {logSpaced(12, 0.01, 0.3), {T, T, T, T}}};
    for (const Case& c : cases) {
        std::vector<double> table(c.zetas.size() * c.periods.size(), -7.0);
        checksAsked = 0;
        stopAtCheck = 3;
        peakResponseSweepOn(GetParam(), dt, c.zetas.data(), static_cast<int>(c.zetas.size()),
                            c.periods.data(), static_cast<int>(c.periods.size()), record, 4,
                            table.data(), stopAtTheChosenCheck);
        EXPECT_EQ(checksAsked, 3) << table.size() << " pairs: went on after the stop";
    }
}

std::string pathName(const ::testing::TestParamInfo<Path>& info)
{
    switch (info.param) {
    case PATH_SSE2:
        return "Sse2";
    case PATH_AVX:
        return "Avx";
    case PATH_AVX512:
        return "Avx512";
    default:
        return "Scalar";
    }
}

INSTANTIATE_TEST_SUITE_P(VectorPaths, SweepPathTest,
                         ::testing::Values(PATH_SSE2, PATH_AVX, PATH_AVX512), pathName);

TEST(SweepDispatch, ChoosesTheWidestPathTheProcessorHas)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // The compiler runtime's own reading of the feature bits, which counts a
    // feature only where the operating system saves its registers.
    __builtin_cpu_init();
    Path widest = PATH_SCALAR;
#if defined(OSC_HAVE_SSE2_KERNELS)
    widest = PATH_SSE2;
#endif
#if defined(OSC_HAVE_AVX_KERNELS)
    if (__builtin_cpu_supports("avx")) {
        widest = PATH_AVX;
    }
#endif
#if defined(OSC_HAVE_AVX512_KERNELS)
    if (__builtin_cpu_supports("avx512f")) {
        widest = PATH_AVX512;
    }
#endif
    EXPECT_EQ(fastestPath(), widest)
        << "chose " << pathName(fastestPath()) << ", the widest here is " << pathName(widest);
    for (const Path path : EVERY_PATH) {
        EXPECT_EQ(pathAvailable(path), path <= widest) << pathName(path);
    }
#else
    GTEST_SKIP() << "no compiler reading of the feature bits to compare with";
#endif
}

TEST(SweepDispatch, ChoosesAnAvailablePathAndMatchesIt)
{
    EXPECT_TRUE(pathAvailable(PATH_SCALAR));
    const Path fastest = fastestPath();
    EXPECT_TRUE(pathAvailable(fastest));
#if defined(OSC_HAVE_SSE2_KERNELS)
    EXPECT_NE(fastest, PATH_SCALAR) << "an SSE2 build always has a vector path";
#endif
    const double dt = 0.01;
    const std::vector<double> zetas = {0.0, 0.02, 0.05, 0.1, 0.2};
    const std::vector<double> periods = logSpaced(37, 0.01, 10.0);
    const std::vector<double> p = syntheticRecord(500, dt);
    std::vector<double> viaDispatch(zetas.size() * periods.size()), viaPath(viaDispatch.size());
    peakResponseSweep(dt, zetas.data(), 5, periods.data(), 37, p.data(), 500, viaDispatch.data());
    peakResponseSweepOn(fastest, dt, zetas.data(), 5, periods.data(), 37, p.data(), 500,
                        viaPath.data());
    for (std::size_t e = 0; e < viaPath.size(); ++e) {
        EXPECT_EQ(bitsOf(viaDispatch[e]), bitsOf(viaPath[e])) << "entry " << e;
    }
    expectSameTable(PATH_SCALAR, {dt, zetas, periods, p}, "scalar through peakResponseSweepOn");
}

}  // namespace
