// The measures of a record against closed forms for constant and linear
// acceleration, the interval rules by hand, and an independent brute force
// (each interval cut into many parts, in long double) on a sine burst; a
// pair against its rotated records; every path of the pair's measures
// against the plain loop, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "measures/ground_motion_measures.h"
#include "records/read_record.h"
#include "oscillators/rotd_peaks.h"
#include "double_bits.h"

namespace {

constexpr double PI = 3.141592653589793;

GroundMotionMeasures measuresOf(double dt, const std::vector<double>& a, double g = 1.0)
{
    GroundMotionMeasures m;
    groundMotionMeasures(dt, a.data(), static_cast<int>(a.size()), g, &m);
    return m;
}

void expectNear(double got, double want, double relative, const char* what)
{
    EXPECT_NEAR(got, want, relative * std::fabs(want) + 1e-300) << what;
}

TEST(GroundMotionMeasuresTest, ConstantAccelerationHasItsClosedForms)
{
    // a = c for T = 2 s: v = c t, d = c t^2 / 2 (exact in binary at this
    // step), |a| and a^2 integrate to c T and c^2 T, and the cumulative
    // c^2 t reaches q of its total at q T.
    const double c = 0.5, dt = 0.25, T = 2.0;
    const GroundMotionMeasures m = measuresOf(dt, std::vector<double>(9, c), 9.80665);
    EXPECT_EQ(m.pga, c);
    EXPECT_EQ(m.pgv, c * T);
    EXPECT_EQ(m.pgd, c * T * T / 2.0);
    EXPECT_EQ(m.cav, c * T);
    expectNear(m.arias, PI / (2.0 * 9.80665) * c * c * T, 2e-16, "arias");
    expectNear(m.d5_75, 0.70 * T, 4e-16, "D5-75");
    expectNear(m.d5_95, 0.90 * T, 4e-16, "D5-95");
}

TEST(GroundMotionMeasuresTest, RampHasItsClosedForms)
{
    // a = t on [0, T]: v = t^2 / 2, d = t^3 / 6, CAV = T^2 / 2, the
    // cumulative t^3 / 3 reaches q of T^3 / 3 at T q^(1/3).
    const double dt = 0.125, T = 4.0;
    std::vector<double> a;
    for (int k = 0; k <= 32; ++k) {
        a.push_back(k * dt);
    }
    const GroundMotionMeasures m = measuresOf(dt, a);
    EXPECT_EQ(m.pga, T);
    EXPECT_EQ(m.pgv, T * T / 2.0);
    // Sixths are not binary: rounded once a step, 32 steps.
    expectNear(m.pgd, T * T * T / 6.0, 32 * 2.3e-16, "PGD");
    EXPECT_EQ(m.cav, T * T / 2.0);
    expectNear(m.arias, PI / 2.0 * T * T * T / 3.0, 4e-16, "arias");
    const double t5 = T * std::cbrt(0.05);
    expectNear(m.d5_75, T * std::cbrt(0.75) - t5, 1e-15, "D5-75");
    expectNear(m.d5_95, T * std::cbrt(0.95) - t5, 1e-15, "D5-95");
}

TEST(GroundMotionMeasuresTest, CavOfOneIntervalByHand)
{
    // Where the signs differ, two triangles meeting at the zero crossing.
    struct Case {
        double a0, a1, want;
    } cases[] = {
        {1.0, -1.0, 0.5},        // two triangles of base 1/2, height 1
        {2.0, -1.0, 5.0 / 6.0},  // crossing at 2/3: 2/3 + 1/6
        {-3.0, 1.0, 1.25},       // crossing at 3/4: 9/8 + 1/8
        {0.0, 0.0, 0.0},        {0.0, 3.0, 1.5}, {-2.0, -4.0, 3.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(measuresOf(1.0, {c.a0, c.a1}).cav, c.want) << c.a0 << " to " << c.a1;
    }
}

// The measures by brute force: each interval cut into parts, the
// acceleration's antiderivatives summed in long double, the cumulative
// of a^2 sampled at every part's end and the instant found between two.
struct Brute {
    long double pgv = 0, pgd = 0, cav = 0, squares = 0, t5 = 0, t75 = 0, t95 = 0;
};

Brute bruteForce(double dt, const std::vector<double>& a, int parts)
{
    Brute b;
    const long double h = static_cast<long double>(dt) / parts;
    long double v = 0, d = 0;
    std::vector<long double> cumulative{0}, times{0};
    for (std::size_t k = 0; k + 1 < a.size(); ++k) {
        const long double slope = (static_cast<long double>(a[k + 1]) - a[k]) / dt;
        for (int i = 0; i < parts; ++i) {
            const long double x0 = a[k] + slope * (i * h), x1 = a[k] + slope * ((i + 1) * h);
            d += v * h + (2 * x0 + x1) * h * h / 6;
            v += (x0 + x1) * h / 2;
            // |a| over a part: exact unless the sign changes inside it.
            if (x0 * x1 >= 0) {
                b.cav += (std::fabs(x0) + std::fabs(x1)) * h / 2;
            } else {
                b.cav += (x0 * x0 + x1 * x1) * h / (2 * (std::fabs(x0) + std::fabs(x1)));
            }
            b.squares += (x0 * x0 + x0 * x1 + x1 * x1) * h / 3;
            cumulative.push_back(b.squares);
            times.push_back(k * static_cast<long double>(dt) + (i + 1) * h);
        }
        b.pgv = std::max(b.pgv, std::fabs(v));
        b.pgd = std::max(b.pgd, std::fabs(d));
    }
    auto reach = [&](long double q) {
        std::size_t i = 0;
        while (cumulative[i] < q * b.squares) {
            ++i;
        }
        if (i == 0) {
            return times[0];
        }
        const long double f =
            (q * b.squares - cumulative[i - 1]) / (cumulative[i] - cumulative[i - 1]);
        return times[i - 1] + f * (times[i] - times[i - 1]);
    };
    b.t5 = reach(0.05L);
    b.t75 = reach(0.75L);
    b.t95 = reach(0.95L);
    return b;
}

TEST(GroundMotionMeasuresTest, SineBurstAgreesWithTheBruteForce)
{
    // Three cycles of a 0.7 s sine at 0.02 s, then quiet, then a smaller
    // cycle: sign changes inside intervals, and durations that fall in both.
    const double dt = 0.02;
    std::vector<double> a;
    for (int k = 0; k < 400; ++k) {
        const double t = k * dt;
        double x = 0.0;
        if (t < 2.1) {
            x = 0.3 * std::sin(2.0 * PI * t / 0.7 + 0.3);
        } else if (t > 5.0 && t < 6.0) {
            x = -0.1 * std::sin(2.0 * PI * (t - 5.0));
        }
        a.push_back(x);
    }
    const GroundMotionMeasures m = measuresOf(dt, a, 981.0);
    const Brute b = bruteForce(dt, a, 400);
    expectNear(m.pgv, static_cast<double>(b.pgv), 1e-13, "PGV");
    expectNear(m.pgd, static_cast<double>(b.pgd), 1e-13, "PGD");
    expectNear(m.cav, static_cast<double>(b.cav), 1e-13, "CAV");
    expectNear(m.arias, static_cast<double>(PI / (2.0 * 981.0) * b.squares), 1e-13, "arias");
    // Linear between the brute force's parts, a cubic's instant to about
    // (dt / 400)^2 relative.
    EXPECT_NEAR(m.d5_75, static_cast<double>(b.t75 - b.t5), 1e-7);
    EXPECT_NEAR(m.d5_95, static_cast<double>(b.t95 - b.t5), 1e-7);
    double peak = 0.0;
    for (double x : a) {
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_EQ(m.pga, peak);
}

TEST(GroundMotionMeasuresTest, RecordsWithoutMotion)
{
    const double nan = std::nan("");
    struct Case {
        const char* what;
        double dt;
        std::vector<double> a;
        bool allNaN;
    } cases[] = {
        {"empty", 0.01, {}, true},
        {"a NaN sample", 0.01, {0.1, nan, 0.2}, true},
        {"an infinite sample", 0.01, {0.1, INFINITY}, true},
        {"a zero step", 0.0, {0.1, 0.2}, true},
        {"a negative step", -0.01, {0.1, 0.2}, true},
        {"a NaN step", nan, {0.1, 0.2}, true},
        {"one sample", 0.01, {-0.25}, false},
        {"all zeros", 0.01, {0.0, 0.0, 0.0}, false},
    };
    for (const Case& c : cases) {
        const GroundMotionMeasures m = measuresOf(c.dt, c.a);
        const double all[] = {m.pga, m.pgv, m.pgd, m.cav, m.arias, m.d5_75, m.d5_95};
        for (double x : all) {
            if (c.allNaN) {
                EXPECT_TRUE(std::isnan(x)) << c.what;
            } else {
                EXPECT_FALSE(std::isnan(x)) << c.what;
            }
        }
        if (!c.allNaN) {
            EXPECT_EQ(m.pga, c.a.empty() ? 0.0 : std::fabs(c.a[0])) << c.what;
            EXPECT_EQ(m.pgv, 0.0) << c.what;
            EXPECT_EQ(m.d5_95, 0.0) << c.what;
        }
    }
}

TEST(GroundMotionMeasuresTest, OverflowedSquaresGiveNoDurations)
{
    // Finite samples whose squares overflow: the Arias intensity is Inf
    // (NaN where a0 * a1 is -Inf against a0^2's Inf) and the durations,
    // fractions of no finite total, NaN (not the 0 that every instant
    // reaching Inf at once would give); below the overflow they are the
    // scaled record's.
    const std::vector<double> big = {0.0, 3e200, 1e200, 2e200, 0.0};
    const GroundMotionMeasures m = measuresOf(0.01, big);
    EXPECT_EQ(m.arias, INFINITY);
    EXPECT_TRUE(std::isnan(m.d5_75));
    EXPECT_TRUE(std::isnan(m.d5_95));
    EXPECT_EQ(m.pga, 3e200);
    const GroundMotionMeasures crossing = measuresOf(0.01, {0.0, 3e200, -1e200, 0.0});
    EXPECT_TRUE(std::isnan(crossing.arias));
    EXPECT_TRUE(std::isnan(crossing.d5_75));
    EXPECT_TRUE(std::isnan(crossing.d5_95));
    std::vector<double> small;
    for (double x : big) {
        small.push_back(x * 1e-200);
    }
    const GroundMotionMeasures s = measuresOf(0.01, small);
    EXPECT_GT(s.d5_95, 0.0);
    double nn = 50.0;
    GroundMotionMeasures pair;
    pairMotionMeasures(0.01, big.data(), small.data(), 5, 1.0, &nn, 1, &pair);
    EXPECT_TRUE(std::isnan(pair.d5_75));
    EXPECT_TRUE(std::isnan(pair.d5_95));
}

std::vector<GroundMotionMeasures> pairOf(double dt, const std::vector<double>& a1,
                                         const std::vector<double>& a2,
                                         const std::vector<double>& percentiles)
{
    std::vector<GroundMotionMeasures> m(percentiles.size());
    pairMotionMeasures(dt, a1.data(), a2.data(), static_cast<int>(a1.size()), 1.0,
                       percentiles.data(), static_cast<int>(percentiles.size()), m.data());
    return m;
}

std::vector<double> burst(int n, double dt, double period, double phase)
{
    std::vector<double> a;
    for (int k = 0; k < n; ++k) {
        a.push_back(std::sin(2.0 * PI * k * dt / period + phase) * std::exp(-0.3 * k * dt));
    }
    return a;
}

TEST(GroundMotionMeasuresTest, PairIsThePercentileOfItsRotatedRecords)
{
    // Each direction's record a1 c + a2 s as one component: its PGA and CAV
    // bit for bit, its PGV and PGD to rounding (the pair projects the
    // components' velocity and displacement); the percentiles by RotD's rule.
    const double dt = 0.01;
    const std::vector<double> a1 = burst(700, dt, 0.45, 0.2), a2 = burst(700, dt, 0.8, 1.1);
    const std::vector<double> percentiles = {0.0, 50.0, 100.0, 37.3};
    const std::vector<GroundMotionMeasures> got = pairOf(dt, a1, a2, percentiles);
    double c[ROTD_ANGLES], s[ROTD_ANGLES];
    rotationDirections(c, s);
    std::vector<double> pga, pgv, pgd, cav;
    for (int j = 0; j < ROTD_ANGLES; ++j) {
        std::vector<double> r;
        for (std::size_t k = 0; k < a1.size(); ++k) {
            r.push_back(a1[k] * c[j] + a2[k] * s[j]);
        }
        const GroundMotionMeasures m = measuresOf(dt, r);
        pga.push_back(m.pga);
        pgv.push_back(m.pgv);
        pgd.push_back(m.pgd);
        cav.push_back(m.cav);
    }
    for (std::vector<double>* v : {&pga, &pgv, &pgd, &cav}) {
        std::sort(v->begin(), v->end());
    }
    const GroundMotionMeasures one = measuresOf(dt, a1), two = measuresOf(dt, a2);
    for (std::size_t q = 0; q < percentiles.size(); ++q) {
        EXPECT_EQ(got[q].pga, rotdPercentile(pga.data(), percentiles[q])) << percentiles[q];
        EXPECT_EQ(got[q].cav, rotdPercentile(cav.data(), percentiles[q])) << percentiles[q];
        expectNear(got[q].pgv, rotdPercentile(pgv.data(), percentiles[q]), 1e-13, "PGV");
        expectNear(got[q].pgd, rotdPercentile(pgd.data(), percentiles[q]), 1e-13, "PGD");
        EXPECT_EQ(got[q].arias, (one.arias + two.arias) / 2.0);
    }
    EXPECT_EQ(got[0].d5_95, got[3].d5_95);
}

TEST(GroundMotionMeasuresTest, PairOfOneComponentAndSilence)
{
    // Along x1 the rotated record is a1 itself (c = 1, s = 0 exactly), so
    // RotD100 of PGA, PGV, PGD and CAV are a1's, its durations a1's and the
    // Arias intensity half of a1's.
    const double dt = 0.005;
    const std::vector<double> a1 = burst(900, dt, 0.3, 0.0), zero(900, 0.0);
    const GroundMotionMeasures one = measuresOf(dt, a1);
    const GroundMotionMeasures m = pairOf(dt, a1, zero, {100.0})[0];
    EXPECT_EQ(m.pga, one.pga);
    EXPECT_EQ(m.pgv, one.pgv);
    EXPECT_EQ(m.pgd, one.pgd);
    EXPECT_EQ(m.cav, one.cav);
    EXPECT_EQ(m.arias, one.arias / 2.0);
    EXPECT_EQ(m.d5_75, one.d5_75);
    EXPECT_EQ(m.d5_95, one.d5_95);
    // Two equal components: the same durations and Arias intensity as one.
    const GroundMotionMeasures same = pairOf(dt, a1, a1, {50.0})[0];
    EXPECT_EQ(same.arias, one.arias);
    expectNear(same.d5_95, one.d5_95, 1e-14, "D5-95 of a doubled record");
}

// Every vector path of the pair's measures against the plain loop, bit for
// bit (NaN by class), on random pairs of sizes around the vector widths and
// blocks, records of zeros and signed zeros, sign changes at every sample,
// samples beyond the square's overflow, tiny and subnormal samples, steps
// out of range, NaN, and the PEER pairs.
class PairPathTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        if (!pathAvailable(GetParam())) {
            GTEST_SKIP() << "this processor or build lacks the path";
        }
    }
};

void expectSameMeasures(Path path, double dt, const std::vector<double>& a1,
                        const std::vector<double>& a2, const std::string& what,
                        const std::vector<double>& percentiles = {0.0, 50.0, 100.0, 37.3})
{
    std::vector<GroundMotionMeasures> want(percentiles.size()), got(percentiles.size());
    const int n = static_cast<int>(a1.size());
    const int nq = static_cast<int>(percentiles.size());
    pairMotionMeasuresOn(PATH_SCALAR, dt, a1.data(), a2.data(), n, 9.80665, percentiles.data(), nq,
                         want.data());
    pairMotionMeasuresOn(path, dt, a1.data(), a2.data(), n, 9.80665, percentiles.data(), nq,
                         got.data());
    const char* names[] = {"PGA", "PGV", "PGD", "CAV", "Arias", "D5-75", "D5-95"};
    for (std::size_t q = 0; q < percentiles.size(); ++q) {
        const double w[] = {want[q].pga,   want[q].pgv,   want[q].pgd,  want[q].cav,
                            want[q].arias, want[q].d5_75, want[q].d5_95};
        const double g[] = {got[q].pga,   got[q].pgv,   got[q].pgd,  got[q].cav,
                            got[q].arias, got[q].d5_75, got[q].d5_95};
        for (int i = 0; i < 7; ++i) {
            const bool same = std::isnan(w[i]) ? std::isnan(g[i]) : bitsOf(w[i]) == bitsOf(g[i]);
            EXPECT_TRUE(same) << what << ", " << pathName(path) << ", " << names[i] << " at "
                              << percentiles[q] << ": got " << std::hexfloat << g[i] << ", want "
                              << w[i] << std::defaultfloat;
        }
    }
}

std::vector<double> gaussian(int n, double scale, unsigned seed)
{
    std::mt19937_64 g(seed);
    std::normal_distribution<double> d(0.0, scale);
    std::vector<double> p(static_cast<std::size_t>(n));
    for (double& x : p) {
        x = d(g);
    }
    return p;
}

TEST_P(PairPathTest, RandomPairsGiveThePlainLoopsBits)
{
    // Sizes that break the loops: 1, 2, 3, a prime, around the widths and
    // the blocks' strides, and a long one; white noise changes sign at about
    // every other sample in every direction.
    unsigned seed = 1;
    for (int n : {1, 2, 3, 7, 8, 9, 31, 64, 257, 4001}) {
        for (double scale : {1e-3, 1.0, 980.0}) {
            const std::vector<double> a1 = gaussian(n, scale, seed++);
            const std::vector<double> a2 = gaussian(n, scale * 0.7, seed++);
            expectSameMeasures(
                GetParam(), 0.01, a1, a2,
                "white noise, n = " + std::to_string(n) + ", scale = " + std::to_string(scale));
        }
    }
    // Silence, a burst, silence and a smaller burst: the cumulative of the
    // squares flat over long stretches, its fractions reached late.
    std::vector<double> b1(6000, 0.0), b2(6000, 0.0);
    const std::vector<double> x1 = burst(700, 0.01, 0.3, 0.4), x2 = burst(700, 0.01, 0.5, 2.0);
    for (std::size_t k = 0; k < 700; ++k) {
        b1[3000 + k] = x1[k];
        b2[3000 + k] = x2[k];
        b1[5200 + k / 2] = 0.1 * x2[k];
    }
    expectSameMeasures(GetParam(), 0.01, b1, b2, "silence and bursts");
    // A smooth pair, whose peaks the pruning of the velocity and
    // displacement meets in use, at an unusual step.
    expectSameMeasures(GetParam(), 0.0037, burst(3000, 0.0037, 0.45, 0.2),
                       burst(3000, 0.0037, 0.8, 1.1), "bursts");
}

TEST_P(PairPathTest, EdgeRecordsGiveThePlainLoopsBits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> noise = gaussian(300, 1.0, 99), other = gaussian(300, 1.0, 100);
    auto with = [](std::vector<double> a, int at, double x) {
        a[static_cast<std::size_t>(at)] = x;
        return a;
    };
    std::vector<double> alternating(101), signedZeros(64), stepped(200);
    for (int k = 0; k < 101; ++k) {
        alternating[static_cast<std::size_t>(k)] = k % 2 ? -0.5 : 0.25;
    }
    for (int k = 0; k < 64; ++k) {
        signedZeros[static_cast<std::size_t>(k)] = k % 3 ? 0.0 : -0.0;
    }
    for (int k = 0; k < 200; ++k) {
        stepped[static_cast<std::size_t>(k)] = (k / 10) % 3 - 1.0;  // runs of -1, 0, 1
    }
    struct Case {
        const char* what;
        double dt;
        std::vector<double> a1, a2;
    } cases[] = {
        {"all zeros", 0.01, std::vector<double>(50, 0.0), std::vector<double>(50, 0.0)},
        {"signed zeros", 0.01, signedZeros, std::vector<double>(64, -0.0)},
        {"one component silent", 0.01, noise, std::vector<double>(300, 0.0)},
        {"a sign change at every sample", 0.02, alternating, alternating},
        {"runs of -1, 0 and 1", 0.01, stepped, with(stepped, 55, 0.5)},
        {"an empty pair", 0.01, {}, {}},
        {"a NaN sample", 0.01, with(noise, 17, nan), other},
        {"an infinite sample", 0.01, noise, with(other, 299, -inf)},
        {"a zero step", 0.0, noise, other},
        {"a NaN step", nan, noise, other},
        {"a step of 2^-101", 0x1p-101, noise, other},
        {"a step of 2^101", 0x1p101, noise, other},
        {"a step of 2^-100", 0x1p-100, noise, other},
        // Beyond 1e154 the squares overflow and the CAV is NaN; 2^200 is
        // the vector paths' edge.
        {"a sample of 2e154", 0.01, with(noise, 40, 2e154), other},
        {"a sample of 1e300", 0.01, noise, with(other, 41, -1e300)},
        {"a sample of 2^200", 0.01, with(noise, 42, 0x1p200), other},
        {"a sample of 2^201", 0.01, with(noise, 42, 0x1p201), other},
        {"a sample of 2^-200", 0.01, with(noise, 43, 0x1p-200), other},
        {"a sample of 2^-201", 0.01, with(noise, 43, -0x1p-201), other},
        {"a subnormal sample", 0.01, with(noise, 44, 4e-320), with(other, 45, -5e-324)},
        {"a record of tiny samples", 1e-3, gaussian(300, 1e-290, 7), gaussian(300, 1e-300, 8)},
    };
    for (const Case& c : cases) {
        expectSameMeasures(GetParam(), c.dt, c.a1, c.a2, c.what);
    }
}

TEST_P(PairPathTest, MotionShapesAndPercentilesGiveThePlainLoopsBits)
{
    // The vector paths measure only the directions whose bounds meet a
    // percentile's ranks: motions whose measures are nearly the same in
    // every direction (a circle) or tie between directions (mirrored or
    // equal components, one along a diagonal), a motion along one line that
    // changes sign in no direction, and sets of percentiles that read the
    // ends, odd ranks, many ranks, none (NaN) or none at all.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int n = 1500;
    const double dt = 0.01;
    const std::vector<double> x1 = burst(n, dt, 0.45, 0.2), x2 = burst(n, dt, 0.8, 1.1);
    std::vector<double> circle1, circle2, along1, along2, minus, diagonal;
    for (int k = 0; k < n; ++k) {
        const double t = k * dt, envelope = std::exp(-0.2 * t);
        circle1.push_back(envelope * std::cos(2.0 * PI * t / 0.6));
        circle2.push_back(envelope * std::sin(2.0 * PI * t / 0.6));
        along1.push_back(0.3 + 0.25 * std::sin(2.0 * PI * t / 0.7));  // always positive
        along2.push_back(-0.5 * along1.back());
        minus.push_back(-x1[static_cast<std::size_t>(k)]);
        diagonal.push_back(x1[static_cast<std::size_t>(k)] * 0.5);
    }
    struct Shape {
        const char* what;
        const std::vector<double>&a1, &a2;
    } shapes[] = {
        {"two bursts", x1, x2},
        {"circular motion", circle1, circle2},
        {"motion along a line", along1, along2},
        {"mirrored components", x1, minus},
        {"equal components", x1, x1},
        {"along a diagonal", diagonal, diagonal},
    };
    const std::vector<std::vector<double>> sets = {
        {50.0, 100.0},
        {0.2, 0.3, 99.8, 250.0, -5.0},
        {nan, 50.0},
        {nan},
        {},
        {5.0, 12.5, 20.0, 33.3, 41.0, 47.5, 55.0, 62.5, 70.0, 84.0, 91.0, 97.5},
    };
    for (const Shape& shape : shapes) {
        for (std::size_t i = 0; i < sets.size(); ++i) {
            expectSameMeasures(GetParam(), dt, shape.a1, shape.a2,
                               std::string(shape.what) + ", percentile set " + std::to_string(i),
                               sets[i]);
        }
    }
}

TEST_P(PairPathTest, LongRecordsGiveThePlainLoopsBits)
{
    // The first walk over the velocities and displacements keeps at most
    // 512 marks, one every chunk of 64 intervals up to 32,768 intervals and
    // one every few chunks beyond: the lengths on each side of that edge,
    // and a long record whose bursts put the durations' instants and the
    // peaks in different stretches, most of which the later walks pass over.
    unsigned seed = 500;
    for (int n : {32768, 32769, 32770, 32768 * 3 + 65}) {
        std::vector<double> a1 = gaussian(n, 0.01, seed++), a2 = gaussian(n, 0.01, seed++);
        const int at[] = {n / 7, n / 2, n - 900};
        const double size[] = {0.3, 1.0, 0.5};
        for (int b = 0; b < 3; ++b) {
            const std::vector<double> x1 = burst(800, 0.005, 0.4 + 0.2 * b, 0.3 * b),
                                      x2 = burst(800, 0.005, 0.9 - 0.1 * b, 1.0 + b);
            for (std::size_t k = 0; k < 800; ++k) {
                a1[static_cast<std::size_t>(at[b]) + k] += size[b] * x1[k];
                a2[static_cast<std::size_t>(at[b]) + k] += 0.8 * size[b] * x2[k];
            }
        }
        expectSameMeasures(GetParam(), 0.005, a1, a2,
                           "noise and three bursts, n = " + std::to_string(n));
    }
}

TEST_P(PairPathTest, PeerPairsGiveThePlainLoopsBits)
{
    const std::string peer = std::string(OSC_DATA_DIR) + "/peer/";
    const char* const pairs[2][2] = {
        {"RSN8883_14383980_13849360.AT2", "RSN8883_14383980_13849090.AT2"},
        {"RSN8884_14383980_13873360.AT2", "RSN8884_14383980_13873090.AT2"}};
    for (const auto& names : pairs) {
        RecordRead one, two;
        try {
            one = readRecord(peer + names[0], RecordOptions{});
            two = readRecord(peer + names[1], RecordOptions{});
        } catch (const RecordError&) {
            GTEST_SKIP() << "no PEER pair under " << peer;
        }
        ASSERT_EQ(one.p.size(), two.p.size());
        expectSameMeasures(GetParam(), one.dt, one.p, two.p, names[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PairPathTest, ::testing::ValuesIn(EVERY_PATH),
                         [](const ::testing::TestParamInfo<Path>& param) {
                             return std::string(pathName(param.param));
                         });

}  // namespace
