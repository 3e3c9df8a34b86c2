// The RotD spectrum on every stepping path against its definition (the brute
// force of rotd_brute_force.cpp) bit for bit, and against closed forms: the
// percentile rule, one component zero, a constant pair, rotations of the pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "oscillators/peak_response_sweep.h"
#include "records/read_record.h"
#include "oscillators/peak_response_sweep_scalar.h"
#include "rotd_brute_force.h"
#include "oscillators/rotd_bounds.h"
#include "oscillators/rotd_kernels.h"
#include "oscillators/rotd_peaks.h"
#include "oscillators/rotd_percentiles.h"
#include "stop_check.h"
#include "test_records.h"
#include "two_pi.h"
#include "double_bits.h"

namespace {

struct Lists {
    double dt;
    std::vector<double> zetas, periods, p1, p2, percentiles;
};

std::vector<double> fast(Path path, const Lists& c, StopCheck stop = nullptr)
{
    std::vector<double> t(c.zetas.size() * c.periods.size() * c.percentiles.size(), -7.0);
    std::vector<double> scratch(ROTD_SCRATCH);
    rotdPeaksOn(path, c.dt, c.zetas.data(), static_cast<int>(c.zetas.size()), c.periods.data(),
                static_cast<int>(c.periods.size()), c.p1.data(), c.p2.data(),
                static_cast<int>(c.p1.size()), c.percentiles.data(),
                static_cast<int>(c.percentiles.size()), t.data(), scratch.data(), stop);
    return t;
}

std::vector<double> bruteForce(const Lists& c)
{
    std::vector<double> t(c.zetas.size() * c.periods.size() * c.percentiles.size(), -7.0);
    rotdPeaksBruteForce(c.dt, c.zetas.data(), static_cast<int>(c.zetas.size()), c.periods.data(),
                        static_cast<int>(c.periods.size()), c.p1.data(), c.p2.data(),
                        static_cast<int>(c.p1.size()), c.percentiles.data(),
                        static_cast<int>(c.percentiles.size()), t.data());
    return t;
}

// Entry by entry, bit for bit (NaN matching NaN).
void expectSameBits(const std::vector<double>& got, const std::vector<double>& want, const Lists& c,
                    const char* what)
{
    ASSERT_EQ(got.size(), want.size());
    const std::size_t np = c.periods.size(), nd = c.zetas.size();
    for (std::size_t e = 0; e < got.size(); ++e) {
        const bool same =
            std::isnan(want[e]) ? std::isnan(got[e]) : bitsOf(got[e]) == bitsOf(want[e]);
        if (!same) {
            ADD_FAILURE() << what << ": T = " << c.periods[e % np]
                          << ", zeta = " << c.zetas[(e / np) % nd]
                          << ", nn = " << c.percentiles[e / (np * nd)] << ": got " << std::hexfloat
                          << got[e] << ", want " << want[e] << std::defaultfloat << " (relative "
                          << (got[e] - want[e]) / want[e] << ")";
            return;
        }
    }
}

const auto& PATHS = EVERY_PATH;

std::vector<double> logSpaced(double from, double to, int n)
{
    std::vector<double> v;
    for (int j = 0; j < n; ++j) {
        v.push_back(from * std::pow(to / from, j / (n - 1.0)));
    }
    return v;
}

std::vector<double> randomRecord(int n, std::uint64_t seed, double scale)
{
    std::mt19937_64 g(seed);
    std::normal_distribution<double> d(0.0, scale);
    std::vector<double> p(static_cast<std::size_t>(n));
    for (double& x : p) {
        x = d(g);
    }
    return p;
}

class RotdPathTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        if (!pathAvailable(GetParam())) {
            GTEST_SKIP() << "this processor or build lacks the path";
        }
    }
};

}  // namespace

TEST(RotdPercentile, InterpolatesAtPositionNnTimes1Point8PlusAHalf)
{
    // sorted[k] = k + 1: the value at position pos is pos itself between the
    // ends, the end values beyond them.
    double sorted[ROTD_ANGLES];
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        sorted[k] = k + 1.0;
    }
    const struct {
        double nn, want;
    } cases[] = {{0.0, 1.0},    {0.2, 1.0},    {0.5, 1.4},    {25.0, 45.5},  {50.0, 90.5},
                 {70.0, 126.5}, {99.5, 179.6}, {99.8, 180.0}, {100.0, 180.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(rotdPercentile(sorted, c.nn), c.want, 1e-12) << "nn = " << c.nn;
    }
    EXPECT_TRUE(std::isnan(rotdPercentile(sorted, std::nan(""))));
    // At 50, the mean of the 90th and 91st values, as a median forms it.
    sorted[89] = 0.1;
    sorted[90] = 0.2;
    EXPECT_EQ(bitsOf(rotdPercentile(sorted, 50.0)), bitsOf((0.1 + 0.2) / 2));
    // Infinite peaks do not make NaN where the weight on them is zero.
    sorted[179] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(rotdPercentile(sorted, 100.0 * 178.5 / 180.0), 179.0);
}

TEST_P(RotdPathTest, OrderStatisticsPlacedAsAWholeSortPlacesThem)
{
    // The positions the percentiles read, placed without a sort by the
    // path's passes, against a sort of the peaks: peaks of one value, of
    // two, with many ties, zeros and infinities, spread over many binades
    // and packed in a few units of the last place (too few to cut by the
    // pivots, and just enough), one outlier far above the rest, half of them
    // one value in the middle of the rest; the percentiles at the ends,
    // between, on both sides of a pivot, many, and a NaN among them.
    const RotdOps& ops = rotdOpsFor(GetParam());
    std::mt19937_64 g(50);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> lists = {
        {50.0, 100.0},
        {0.0, 50.0, 100.0},
        {37.3, 84.0, 0.2},
        {99.9, 0.5, 50.0, std::nan("")},
        {1.0, 5.0, 10.0, 20.0, 30.0, 40.0, 60.0, 70.0, 80.0, 90.0}};
    for (int kind = 0; kind < 10; ++kind) {
        for (int trial = 0; trial < 25; ++trial) {
            double peaks[ROTD_ANGLES];
            for (int k = 0; k < ROTD_ANGLES; ++k) {
                const double x = u(g);
                const double v[] = {1.5,
                                    x < 0.5 ? 2.0 : 3.0,
                                    std::floor(x * 6.0),
                                    x < 0.1    ? 0.0
                                    : x > 0.95 ? inf
                                               : x,
                                    std::ldexp(1.0 + x, static_cast<int>(x * 900.0) - 450),
                                    1.0 + std::floor(x * 8.0) * 0x1p-52,
                                    k == 17 ? 1e30 : 1.0 + x,
                                    std::fabs(std::sin(0.05 * k + x * 1e-3)),
                                    1.0 + std::floor(x * 3.0) * 0x1p-52,
                                    x < 0.5 ? 0.625 : x};
                peaks[k] = v[kind];
            }
            std::vector<double> sorted(peaks, peaks + ROTD_ANGLES);
            std::sort(sorted.begin(), sorted.end());
            for (const std::vector<double>& nn : lists) {
                double placed[ROTD_ANGLES];
                std::copy(peaks, peaks + ROTD_ANGLES, placed);
                rotdPlaceOrderStatistics(ops, placed, nn.data(), static_cast<int>(nn.size()));
                for (double q : nn) {
                    const double got = rotdPercentile(placed, q),
                                 want = rotdPercentile(sorted.data(), q);
                    ASSERT_TRUE(std::isnan(want) ? std::isnan(got) : bitsOf(got) == bitsOf(want))
                        << "kind " << kind << ", trial " << trial << ", nn = " << q << ": got "
                        << got << ", want " << want;
                }
            }
        }
    }
}

TEST_P(RotdPathTest, EqualsTheBruteForceBitForBit)
{
    // Damping ratios, periods from 0.01 to 10 s (substep counts 1 to 6 at
    // dt = 0.005 and 0.01) and percentiles 0, 50, 100 and between, on
    // random pairs of different scales and on nearly polarised ones, whose
    // smallest peak is far below the largest (the skip test's worst case).
    const std::vector<double> zetas = {0.0, 0.02, 0.05, 0.2};
    const std::vector<double> periods = logSpaced(0.01, 10.0, 17);
    const std::vector<double> nn = {0.0, 50.0, 100.0, 37.3, 84.0};
    struct Pair {
        double dt;
        std::vector<double> p1, p2;
    };
    std::vector<Pair> pairs;
    pairs.push_back({0.01, randomRecord(600, 1, 1.0), randomRecord(600, 2, 1.0)});
    pairs.push_back({0.005, syntheticRecord(1500, 0.005, 3), randomRecord(1500, 4, 0.3)});
    std::vector<double> a = syntheticRecord(900, 0.01, 5), b(a.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        b[k] = 0.4 * a[k] + 1e-3 * std::sin(0.37 * static_cast<double>(k));
    }
    pairs.push_back({0.01, a, b});
    // Degenerate hulls: a segment along an axis, along 45 degrees, one
    // barely thickened, and a nearly circular orbit.
    const std::vector<double> r = randomRecord(700, 13, 1.0);
    std::vector<double> zero(r.size(), 0.0), minus(r.size()), thin(r.size()), sine(r.size()),
        cosine(r.size());
    for (std::size_t k = 0; k < r.size(); ++k) {
        minus[k] = -r[k];
        thin[k] = 1e-13 * std::sin(0.7 * static_cast<double>(k));
        sine[k] = std::sin(0.21 * static_cast<double>(k));
        cosine[k] = std::cos(0.21 * static_cast<double>(k));
    }
    pairs.push_back({0.01, r, zero});
    pairs.push_back({0.01, zero, r});
    pairs.push_back({0.01, r, minus});
    pairs.push_back({0.01, r, thin});
    pairs.push_back({0.01, sine, cosine});
    pairs.push_back({0.01, randomRecord(500, 6, 1e-150), randomRecord(500, 7, 1e-150)});
    pairs.push_back({0.01, randomRecord(500, 8, 1e150), randomRecord(500, 9, 1e150)});
    // Longer than a segment (ROTD_SEGMENT substeps) even at one substep a
    // sample, so that bounds carry over; and a quiet start of exact zeros,
    // then faint motion over the first segment and the strong motion in the
    // second, where bounds from the first are far inside.
    const int segment = ROTD_SEGMENT;
    pairs.push_back(
        {0.01, syntheticRecord(segment + 800, 0.01, 14), randomRecord(segment + 800, 15, 0.2)});
    std::vector<double> late1(segment + 1300, 0.0), late2(segment + 1300, 0.0);
    const std::vector<double> faint1 = randomRecord(segment - 200, 16, 1e-3);
    const std::vector<double> faint2 = randomRecord(segment - 200, 17, 1e-3);
    const std::vector<double> loud1 = syntheticRecord(1200, 0.01, 18);
    const std::vector<double> loud2 = syntheticRecord(1200, 0.01, 19);
    for (std::size_t k = 0; k < faint1.size(); ++k) {
        late1[300 + k] = faint1[k];
        late2[300 + k] = faint2[k];
    }
    for (std::size_t k = 0; k < loud1.size(); ++k) {
        late1[segment + 100 + k] = loud1[k];
        late2[segment + 100 + k] = 0.7 * loud2[k] - 0.2 * loud1[k];
    }
    pairs.push_back({0.01, late1, late2});
    // The long pairs on fewer oscillators (counts 1 and 2, whole batches,
    // rests and a mixed batch), as the brute force over them takes long.
    const std::vector<double> fewZetas = {0.0, 0.05};
    const std::vector<double> fewPeriods = logSpaced(0.05, 10.0, 9);
    for (const Pair& pr : pairs) {
        const bool longPair = pr.p1.size() > static_cast<std::size_t>(segment);
        const Lists c{
            pr.dt, longPair ? fewZetas : zetas, longPair ? fewPeriods : periods, pr.p1, pr.p2, nn};
        expectSameBits(fast(GetParam(), c), bruteForce(c), c, "random pair");
    }
}

TEST_P(RotdPathTest, SmallBatchesOverLongRecordsEqualTheBruteForce)
{
    // One damping ratio and periods of their own substep counts (10, 5, 4
    // and 3 at dt = 0.01): batches of one oscillator over a record too long
    // for their excitation to be kept (over 32768 substeps), which the
    // vector paths step forming it as they go, over several segments; two
    // of them with a second ratio, for batches of two, and a percentile
    // between.
    const std::vector<double> periods = {0.01, 0.02, 0.03, 0.045};
    const std::vector<double> nn = {50.0, 100.0, 12.5};
    const Lists one{
        0.01, {0.05}, periods, syntheticRecord(11000, 0.01, 21), randomRecord(11000, 22, 0.5), nn};
    expectSameBits(fast(GetParam(), one), bruteForce(one), one, "one oscillator a batch");
    const Lists two{0.01,
                    {0.0, 0.1},
                    {0.01, 0.03},
                    syntheticRecord(9000, 0.01, 23),
                    syntheticRecord(9000, 0.01, 24),
                    nn};
    expectSameBits(fast(GetParam(), two), bruteForce(two), two, "two oscillators a batch");
}

TEST_P(RotdPathTest, EqualsTheBruteForceOnARealPair)
{
    // The two horizontal components of a real record (PEER RSN 8883), whose
    // orbits are those the skip tests meet in use: periods from 0.01 s (six
    // substeps an interval) to 10 s.
    // Read as readrecord reads them; absent, the test is skipped.
    const std::string peer = std::string(OSC_DATA_DIR) + "/peer/";
    RecordRead one, two;
    try {
        one = readRecord(peer + "RSN8883_14383980_13849360.AT2", RecordOptions{});
        two = readRecord(peer + "RSN8883_14383980_13849090.AT2", RecordOptions{});
    } catch (const RecordError&) {
        GTEST_SKIP() << "no PEER pair under " << peer;
    }
    ASSERT_EQ(one.p.size(), two.p.size());
    ASSERT_EQ(one.dt, two.dt);
    const std::vector<double> periods = {0.01, 0.03, 0.1, 0.3, 1.0, 3.0, 10.0};
    const Lists c{one.dt, {0.02, 0.05}, periods, one.p, two.p, {0.0, 50.0, 100.0}};
    expectSameBits(fast(GetParam(), c), bruteForce(c), c, "PEER pair");
}

TEST_P(RotdPathTest, EdgesOfTheDefinition)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A zero, negative, very long and unrepresentably short period; a damping
    // ratio of one; records of 0, 1 and 2 samples; NaN, infinite and
    // overflowing samples; one component zero.
    const std::vector<double> zetas = {0.05, 1.0, -0.01};
    const std::vector<double> periods = {0.0, -1.0, 1e9, 1e-12, 0.3, 0.02};
    // A NaN percentile (the gateway refuses it) gives NaN everywhere.
    const std::vector<double> nn = {50.0, 0.0, 100.0, std::nan("")};
    std::vector<double> r = randomRecord(200, 10, 1.0), z(200, 0.0);
    std::vector<double> withNan = r, withInf = r, huge = r;
    withNan[120] = nan;
    withInf[60] = inf;
    huge[80] = 1e308;
    const std::vector<std::vector<double>> p1s = {{},      {1.0},   {1.0, -2.0}, r,
                                                  withNan, withInf, huge,        r};
    const std::vector<std::vector<double>> p2s = {{}, {3.0}, {0.5, 0.0}, z, r, r, r, withNan};
    for (std::size_t k = 0; k < p1s.size(); ++k) {
        const Lists c{0.01, zetas, periods, p1s[k], p2s[k], nn};
        expectSameBits(fast(GetParam(), c), bruteForce(c), c, "edge record");
    }
}

TEST_P(RotdPathTest, ListLengthsAroundTheBatchAndTheVectorWidths)
{
    // 1 to 2 ROTD_BATCH + 2 oscillators of one substep count, and mixed
    // counts, fill the batch partly, once and more than twice.
    const std::vector<double> p1 = randomRecord(300, 11, 1.0), p2 = randomRecord(300, 12, 1.0);
    for (int nd = 1; nd <= 2 * ROTD_BATCH + 2; ++nd) {
        std::vector<double> zetas;
        for (int i = 0; i < nd; ++i) {
            zetas.push_back(0.01 * i);
        }
        const Lists one{0.01, zetas, {0.5}, p1, p2, {50.0, 100.0}};
        expectSameBits(fast(GetParam(), one), bruteForce(one), one, "one period");
        const Lists mixed{0.01, {0.05}, logSpaced(0.004, 2.0, nd), p1, p2, {50.0}};
        expectSameBits(fast(GetParam(), mixed), bruteForce(mixed), mixed, "mixed counts");
    }
}

TEST_P(RotdPathTest, RecordsAroundTheDirectlyProjectedSize)
{
    // An oscillator's points all projected at once up to ROTD_DIRECT_POINTS
    // of them, taken through the bounds beyond: records of one substep a
    // sample with one point fewer, as many and one more, and of two
    // substeps a sample around the same count, among longer periods.
    const std::vector<double> periods = {0.5, 0.07, 2.0};  // 1 substep a sample, 2, 1
    for (int points : {ROTD_DIRECT_POINTS - 1, ROTD_DIRECT_POINTS, ROTD_DIRECT_POINTS + 1,
                       ROTD_DIRECT_POINTS / 2, ROTD_DIRECT_POINTS / 2 + 1}) {
        const Lists c{0.01,
                      {0.02, 0.05},
                      periods,
                      randomRecord(points + 1, 40u + static_cast<unsigned>(points), 1.0),
                      randomRecord(points + 1, 80u + static_cast<unsigned>(points), 0.6),
                      {0.0, 50.0, 100.0}};
        expectSameBits(fast(GetParam(), c), bruteForce(c), c, "record around the direct size");
    }
}

TEST_P(RotdPathTest, CountsAroundTheLeadOrbitWithinAnIntervalEqualTheBruteForce)
{
    // Where a period has fewer than 2 ROTD_LEAD_POINTS substeps, a segment's
    // lead is its furthest points alone once an interval holds more than
    // that many substeps, else the orbits round them: counts one under, at
    // and over the threshold and far above it (every period about 10
    // substeps), on one interval, on a few, and on a record whose substeps
    // take two segments.
    const double dt = 0.01;
    std::vector<double> periods;
    for (int n : {2 * ROTD_LEAD_POINTS - 1, 2 * ROTD_LEAD_POINTS, 2 * ROTD_LEAD_POINTS + 1,
                  2 * ROTD_LEAD_POINTS + 2, 300}) {
        periods.push_back(dt / (0.1 * (n - 0.5)));  // the count n
    }
    const int lengths[] = {2, 9, ROTD_SEGMENT / (2 * ROTD_LEAD_POINTS) + 40};
    for (int samples : lengths) {
        const Lists c{
            dt,
            {0.0, 0.05},
            periods,
            samples == 2 ? std::vector<double>{0.0, 1.0}
                         : randomRecord(samples, 70u + static_cast<unsigned>(samples), 1.0),
            samples == 2 ? std::vector<double>{1.0, 0.0}
                         : randomRecord(samples, 90u + static_cast<unsigned>(samples), 0.5),
            {50.0, 100.0}};
        expectSameBits(fast(GetParam(), c), bruteForce(c), c, "counts around the lead's threshold");
    }
}

TEST_P(RotdPathTest, ScanOfTheBlocksFollowsThePlainRule)
{
    // A segment's block scan on the path against the plain one, on block
    // counts around the blocks a vector holds (1, 2 or 4) and over many
    // vectors: the blocks listed (one left out would leave its points
    // untaken), how many reach beyond, and the first of the largest of each
    // kind, among ties, NaN, infinities, zeros and thresholds equal to
    // some reaches.
    const RotdOps& ops = rotdOpsFor(GetParam());
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937_64 g(31);
    std::uniform_int_distribution<int> pick(0, 7);
    std::uniform_real_distribution<double> u(0.0, 4.0);
    const double kinds[] = {0.0, 1.0, 2.0, inf, nan};
    for (int count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 63, ROTD_BLOCKS}) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<double> squares(2 * static_cast<std::size_t>(count) + 2);
            for (double& q : squares) {
                const int k = pick(g);
                q = k < 5 ? kinds[k] : std::floor(u(g) * 4.0) / 4.0;
            }
            const double disc = trial % 4 == 0 ? 0.0 : 2.0, outer = trial % 3 == 0 ? 0.0 : 3.0;
            std::vector<int> left(ROTD_BLOCKS + 1, -1), want(ROTD_BLOCKS + 1, -1);
            int beyond = -1, top[3] = {-1, -1, -1}, wantBeyond = -1, wantTop[3] = {-1, -1, -1};
            double furthest = -7.0, wantFurthest = -7.0;
            const int lefts =
                ops.scan(squares.data(), count, disc, outer, left.data(), &beyond, top, &furthest);
            const int wantLefts = rotdScanScalar(squares.data(), count, disc, outer, want.data(),
                                                 &wantBeyond, wantTop, &wantFurthest);
            ASSERT_EQ(lefts, wantLefts) << count << " blocks, trial " << trial;
            for (std::size_t a = 0; a < static_cast<std::size_t>(lefts); ++a) {
                ASSERT_EQ(left[a], want[a]) << count << " blocks, trial " << trial;
            }
            EXPECT_EQ(beyond, wantBeyond) << count << " blocks, trial " << trial;
            for (int t = 0; t < 3; ++t) {
                EXPECT_EQ(top[t], wantTop[t]) << count << " blocks, trial " << trial;
            }
            EXPECT_EQ(bitsOf(furthest), bitsOf(wantFurthest)) << count << " blocks";
        }
    }
}

TEST_P(RotdPathTest, SectorBoundsFollowThePlainRule)
{
    // Each sector's bounds on the path, a vector of sectors at a time,
    // against the plain recipe, bit for bit: reaches equal and unequal on
    // a sector's two rays, zero (no chord), tiny and huge, and angles
    // through a sector that give the least or nothing.
    const RotdOps& ops = rotdOpsFor(GetParam());
    const RotdDirections& d = rotdDirections();
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937_64 g(37);
    std::uniform_real_distribution<double> u(0.5, 2.0);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int trial = 0; trial < 200; ++trial) {
        alignas(32) double rho[ROTD_SECTORS + 1], through[ROTD_SECTORS + 1];
        const double scale = trial % 3 == 0 ? 0x1p-380 : trial % 3 == 1 ? 1.0 : 0x1p380;
        for (int j = 0; j <= ROTD_SECTORS; ++j) {
            const int k = pick(g);
            rho[j] = k == 0 ? 0.0 : k == 1 && j > 0 ? rho[j - 1] : u(g) * scale;
            through[j] = k < 4 ? inf : u(g) * scale;
        }
        rho[ROTD_SECTORS] = rho[0];
        alignas(32) double got[2 * ROTD_BOUND * ROTD_SECTORS], want[2 * ROTD_BOUND * ROTD_SECTORS];
        double disc = 0.0, outer = 0.0, wantDisc = 0.0, wantOuter = 0.0;
        ops.sectors(rho, through, d.e1, d.e2, got, &disc, &outer);
        rotdSectorsScalar(rho, through, d.e1, d.e2, want, &wantDisc, &wantOuter);
        for (int i = 0; i < 2 * ROTD_BOUND * ROTD_SECTORS; ++i) {
            ASSERT_EQ(bitsOf(got[i]), bitsOf(want[i])) << "trial " << trial << ", entry " << i;
        }
        EXPECT_EQ(bitsOf(disc), bitsOf(wantDisc)) << "trial " << trial;
        EXPECT_EQ(bitsOf(outer), bitsOf(wantOuter)) << "trial " << trial;
    }
}

TEST_P(RotdPathTest, SiftKeepsThePointsOfThePlainTestInOrder)
{
    // A path's sift against the plain one on the same bounds: the same
    // points kept, bit for bit and in the same order, appended after those
    // kept before, at the path's pitch and at 2 (the kept points sifted
    // again, in place), on counts around the points a vector holds; points
    // on both sides of a long polygon's edge, at the origin, NaN, infinite,
    // tiny and huge; and nothing written at or past 2n.
    const RotdOps& ops = rotdOpsFor(GetParam());
    const RotdDirections& d = rotdDirections();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937_64 g(41);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 15);
    const double turn = 2.0 * PI;
    const auto orbit = [](double t, double r, double* q) {
        q[0] = r * (3.0 * std::cos(t) + 0.4 * std::sin(t));
        q[1] = r * 1.2 * std::sin(t);
    };
    RotdPeaks p;
    rotdPeaksAtRest(&p);
    std::vector<double> hull(2 * 512);
    for (std::size_t i = 0; i < 512; ++i) {
        orbit(u(g) * turn, 1.0, &hull[2 * i]);
    }
    ops.raise(p.peak, d.c, d.s, hull.data(), 512);
    rotdBoundsOf(ops, d, &p);
    const double special[] = {0.0, -0.0, nan, inf, -inf, 0x1p-600, 0x1p600};
    for (int n : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 33, 200, 4096}) {
        for (int pitch : {ops.pitch, 2}) {
            for (int before : {0, 3}) {
                const std::size_t count = static_cast<std::size_t>(n);
                const std::size_t step = static_cast<std::size_t>(pitch);
                const std::size_t first = 2 * static_cast<std::size_t>(before);
                std::vector<double> pts(step * count + 2, -5.0);
                for (std::size_t i = 0; i < count; ++i) {
                    double* q = &pts[step * i];
                    orbit(u(g) * turn, 0.9 + 0.15 * u(g), q);
                    const int k = pick(g);
                    if (k < 7) {
                        q[i % 2] = special[k];
                    }
                }
                const std::size_t room = first + 2 * count;
                std::vector<double> got(room + 16, 7.0), want(room + 16, 7.0);
                const int kept = ops.sift(pts.data(), pitch, n, p.bound, got.data(), before);
                const int wanted =
                    rotdSiftScalar(pts.data(), pitch, n, p.bound, want.data(), before);
                ASSERT_EQ(kept, wanted) << n << " points at pitch " << pitch;
                for (std::size_t i = first; i < 2 * static_cast<std::size_t>(kept); ++i) {
                    ASSERT_EQ(bitsOf(got[i]), bitsOf(want[i]))
                        << n << " points at pitch " << pitch << ", entry " << i;
                }
                for (std::size_t i = 0; i < first; ++i) {
                    ASSERT_EQ(got[i], 7.0) << "an entry before those appended written";
                }
                for (std::size_t i = room; i < got.size(); ++i) {
                    ASSERT_EQ(got[i], 7.0) << n << " points at pitch " << pitch << ": entry " << i
                                           << " past the room written";
                }
                if (pitch == 2 && before == 0) {
                    // In place, as the rounds sift the kept points again.
                    const int again = ops.sift(pts.data(), 2, n, p.bound, pts.data(), 0);
                    ASSERT_EQ(again, wanted) << n << " points in place";
                    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(again); ++i) {
                        ASSERT_EQ(bitsOf(pts[i]), bitsOf(want[i])) << n << " points in place";
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RotdPathTest, ::testing::ValuesIn(PATHS));

TEST(RotdPeaks, OneComponentZeroGivesThatComponentsSpectrumScaledBySortedCosines)
{
    // With p2 = 0 the peak at angle k is |cos theta_k| * max|x1| (rounded
    // once, and rounding is monotone), so RotD100 is the component's own
    // entry bit for bit and RotDnn is that entry times the nn-th percentile
    // of the sorted |cos theta_k|: for 50, cos 45 degrees.
    const double dt = 0.01;
    const std::vector<double> zetas = {0.02, 0.05};
    const std::vector<double> periods = logSpaced(0.02, 5.0, 9);
    const std::vector<double> nn = {100.0, 50.0, 0.0, 62.5};
    const std::vector<double> p1 = syntheticRecord(1200, dt, 21), p2(p1.size(), 0.0);
    const Lists c{dt, zetas, periods, p1, p2, nn};
    const std::vector<double> got = fast(PATH_SCALAR, c);
    std::vector<double> psa(zetas.size() * periods.size());
    peakResponseSweepScalar(dt, zetas.data(), 2, periods.data(), 9, p1.data(),
                            static_cast<int>(p1.size()), psa.data());
    double cs[ROTD_ANGLES], sn[ROTD_ANGLES];
    rotationDirections(cs, sn);
    for (double& x : cs) {
        x = std::fabs(x);
    }
    std::sort(cs, cs + ROTD_ANGLES);
    const double factors[] = {1.0, std::sqrt(0.5), rotdPercentile(cs, 0.0),
                              rotdPercentile(cs, 62.5)};
    EXPECT_NEAR(factors[2], 6.123233995736766e-17, 1e-30);  // |cos 90 degrees| as rounded
    for (std::size_t q = 0; q < nn.size(); ++q) {
        for (std::size_t e = 0; e < psa.size(); ++e) {
            const double g = got[q * psa.size() + e], want = psa[e] * factors[q];
            if (q == 0) {
                EXPECT_EQ(bitsOf(g), bitsOf(psa[e])) << "RotD100, entry " << e;
            } else {
                EXPECT_NEAR(g, want, 1e-14 * want) << "RotD" << nn[q] << ", entry " << e;
            }
        }
    }
}

TEST(RotdPeaks, ConstantPairAtThirtyDegreesWithoutDamping)
{
    // A constant pair A*(cos 30, sin 30) from rest, zeta = 0: x(t) = (P/w^2)
    // (1 - cos wt) along that direction, so the peak at angle k is
    // 2A/w^2 * |cos(30 - k degrees)| where a substep ends at half a period
    // (T = 1 s, dt = 0.05 s: the tenth step). RotD100 = 2A, RotD50 = sqrt(2) A
    // (the |cos| of whole degrees, like those of p2 = 0), RotD0 = 0 at 120.
    const double A = 3.0;
    const double d = 30.0 * 3.141592653589793 / 180.0;
    const Lists c{0.05,
                  {0.0},
                  {1.0},
                  std::vector<double>(41, A * std::cos(d)),
                  std::vector<double>(41, A * std::sin(d)),
                  {100.0, 50.0, 0.0}};
    const std::vector<double> got = fast(PATH_SCALAR, c);
    EXPECT_NEAR(got[0], 2 * A, 1e-9 * A);
    EXPECT_NEAR(got[1], std::sqrt(2.0) * A, 1e-9 * A);
    EXPECT_NEAR(got[2], 0.0, 1e-9 * A);
}

TEST(RotdPeaks, RotatingThePairByWholeDegreesPermutesThePeaks)
{
    // The response is linear in the pair: rotating it by a whole number of
    // degrees permutes the 180 peaks up to rounding, and so changes no
    // percentile by more than that. A quarter turn (p1, p2) -> (p2, -p1) and
    // the swap (p2, p1), a reflection, are exact in the records.
    const double dt = 0.01;
    const std::vector<double> p1 = syntheticRecord(800, dt, 31), p2 = randomRecord(800, 32, 0.5);
    const Lists base{dt, {0.05}, logSpaced(0.05, 4.0, 7), p1, p2, {0.0, 30.0, 50.0, 90.0, 100.0}};
    const std::vector<double> want = fast(PATH_SCALAR, base);
    for (const int degrees : {90, 1, 37, 154, -1}) {
        Lists r = base;
        if (degrees == -1) {
            r.p1 = p2;
            r.p2 = p1;
        } else {
            const double a = degrees * 3.141592653589793 / 180.0;
            for (std::size_t k = 0; k < p1.size(); ++k) {
                r.p1[k] = degrees == 90 ? p2[k] : p1[k] * std::cos(a) + p2[k] * std::sin(a);
                r.p2[k] = degrees == 90 ? -p1[k] : p2[k] * std::cos(a) - p1[k] * std::sin(a);
            }
        }
        const std::vector<double> got = fast(PATH_SCALAR, r);
        for (std::size_t e = 0; e < want.size(); ++e) {
            EXPECT_NEAR(got[e], want[e], 1e-12 * want[e]) << degrees << " degrees, entry " << e;
        }
    }
}

TEST(RotdPeaks, WritesNothingForEmptyLists)
{
    const std::vector<double> p = randomRecord(50, 40, 1.0);
    double table[4] = {-7.0, -7.0, -7.0, -7.0};
    std::vector<double> scratch(ROTD_SCRATCH);
    const double zeta = 0.05, T = 0.5, nn = 50.0;
    rotdPeaks(0.01, &zeta, 0, &T, 1, p.data(), p.data(), 50, &nn, 1, table, scratch.data());
    rotdPeaks(0.01, &zeta, 1, &T, 0, p.data(), p.data(), 50, &nn, 1, table, scratch.data());
    rotdPeaks(0.01, &zeta, 1, &T, 1, p.data(), p.data(), 50, &nn, 0, table, scratch.data());
    for (const double t : table) {
        EXPECT_EQ(t, -7.0);
    }
}

TEST(RotdPeaks, ThousandsOfDistinctCountsInAnyOrderEqualTheBruteForce)
{
    // Periods of the substep counts 1 .. 1300, shuffled, with some counts
    // twice and a refused period among them: more periods than are sorted
    // at a time, nearly every one a count of its own, on a short pair whose
    // second component is no multiple of the first.
    const double dt = 0.01;
    std::vector<double> periods;
    for (int n = 1; n <= 1300; ++n) {
        periods.push_back(dt / (0.1 * (n - 0.5)));  // the count n
    }
    for (int n = 1; n <= 1300; n += 97) {
        periods.push_back(dt / (0.1 * (n - 0.5)));
    }
    periods.push_back(1e-12);
    std::shuffle(periods.begin(), periods.end(), std::mt19937_64(60));
    const Lists c{dt, {0.05}, periods, {0.0, 1.0, -0.5}, {0.7, 0.0, 0.4}, {100.0, 37.3}};
    const std::vector<double> want = bruteForce(c);
    for (const Path path : PATHS) {
        if (pathAvailable(path)) {
            expectSameBits(fast(path, c), want, c, pathName(path));
        }
    }
}

namespace {

long long checksMade = 0;
long long stopAfter = -1;

bool countingCheck()
{
    ++checksMade;
    return checksMade == stopAfter;
}

}  // namespace

TEST(RotdStopCheck, NeverStoppingChangesNothingAndIsAskedOftenEnough)
{
    // 2 damping ratios x 20 periods down to 1e-3 s at dt = 0.01 (up to 100
    // substeps per interval) over 1000 samples.
    Lists c{0.01,
            {0.0, 0.05},
            logSpaced(0.001, 2.0, 20),
            randomRecord(1000, 50, 1.0),
            randomRecord(1000, 51, 1.0),
            {50.0}};
    long long substeps = 0;
    for (const double T : c.periods) {
        substeps += 2LL * 999 * static_cast<long long>((c.dt / (T * 0.1) + 1) - 0.00001);
    }
    for (const Path path : PATHS) {
        if (!pathAvailable(path)) {
            continue;
        }
        const std::vector<double> plain = fast(path, c);
        checksMade = 0;
        stopAfter = -1;
        expectSameBits(fast(path, c, countingCheck), plain, c, "with a stop check");
        EXPECT_GE(checksMade, substeps / STOP_CHECK_SUBSTEPS) << "path " << path;
    }
    // One whole batch of one substep count over sixteen segments' substeps:
    // the checks within the batch alone must keep up.
    std::vector<double> zetas;
    for (int i = 0; i < ROTD_BATCH; ++i) {
        zetas.push_back(0.01 * i);
    }
    const int nr = 16 * ROTD_SEGMENT + 1;
    const Lists big{0.01,  zetas, {1.0}, randomRecord(nr, 52, 1.0), randomRecord(nr, 53, 1.0),
                    {50.0}};
    const long long bigSubsteps = static_cast<long long>(ROTD_BATCH) * (nr - 1);
    for (const Path path : PATHS) {
        if (!pathAvailable(path)) {
            continue;
        }
        checksMade = 0;
        stopAfter = -1;
        fast(path, big, countingCheck);
        EXPECT_GE(checksMade, bigSubsteps / STOP_CHECK_SUBSTEPS) << "path " << path;
    }
}

TEST(RotdStopCheck, AStopEndsEvenASingleHugeOscillatorAtOnce)
{
    // About 10^9 substeps per interval over 3 intervals: minutes of work,
    // ended at the check that asks.
    const double dt = 1.0, zeta = 0.05, T = 1e-8, nn = 50.0;
    const double p1[4] = {0.0, 1.0, 0.0, 1.0}, p2[4] = {1.0, 0.0, 1.0, 0.0};
    for (const Path path : PATHS) {
        if (!pathAvailable(path)) {
            continue;
        }
        double entry = -7.0;
        std::vector<double> scratch(ROTD_SCRATCH);
        checksMade = 0;
        stopAfter = 3;
        rotdPeaksOn(path, dt, &zeta, 1, &T, 1, p1, p2, 4, &nn, 1, &entry, scratch.data(),
                    countingCheck);
        EXPECT_EQ(checksMade, 3) << "path " << path << ": went on after the stop";
    }
}
