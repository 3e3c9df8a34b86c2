// The spectrum sweep: substep counts, the IEEE outcomes at the edges, the table
// layout, and agreement with the exact response over a whole record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "exact_oscillator.h"
#include "oscillators/peak_response_sweep.h"
#include "oscillators/substep_count.h"
#include "test_records.h"
#include "two_pi.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

double entry(double dt, double zeta, double T, const std::vector<double>& p)
{
    double out = -1;
    peakResponseSweep(dt, &zeta, 1, &T, 1, p.data(), static_cast<int>(p.size()), &out);
    return out;
}

TEST(SubstepCount, Boundaries)
{
    struct Case {
        double dt, T;
        int n;
        const char* why;
    };
    const double dt = 0.01;
    const Case cases[] = {
        {dt, 10 * dt, 1, "exactly ten steps"},
        {dt, 10 * dt * (1 - 5e-7), 1, "just under ten steps, ratio below 1 + 1e-5"},
        {dt, 9.99 * dt, 2, "9.99 steps"},
        {dt, 5 * dt, 2, "five steps"},
        {dt, 2.5 * dt, 4, "2.5 steps"},
        {dt, 0.1 * dt, 100, "a tenth of a step"},
        {dt, 1e5 * dt, 1, "ratio 1e-4"},
        {dt, 1.5e6 * dt, 0, "over a million steps"},
        {dt, 0.0, 0, "zero period: infinite ratio"},
        {dt, -1.0, 0, "negative period"},
        {dt, -1e-300, 0, "tiny negative period: huge negative ratio"},
        {dt, NaN, 0, "NaN period"},
        {dt, 1e-310, 0, "subnormal period: the ratio overflows to infinity"},
        {dt, Inf, 0, "infinite period: ratio 0"},
        {0.0, 1.0, 0, "zero step"},
        {NaN, 1.0, 0, "NaN step"},
        {-dt, 1.0, 0, "negative step"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(substepCountFits(c.dt, c.T)) << c.why;
        EXPECT_EQ(substepCount(c.dt, c.T), c.n) << c.why;
    }
}

TEST(SubstepCount, RefusesCountsBeyondThirtyTwoBits)
{
    const double dt = 1.0;
    // Ratio 10/T: 2^31 - 2 substeps still fit, 2^31 and beyond do not.
    EXPECT_TRUE(substepCountFits(dt, 10.0 / 2147483646.0));
    EXPECT_EQ(substepCount(dt, 10.0 / 2147483646.0), 2147483646);
    for (const double T : {10.0 / 2147483648.0, 1e-12, 1e-300}) {
        EXPECT_FALSE(substepCountFits(dt, T)) << T;
        EXPECT_EQ(substepCount(dt, T), 0) << T;
        EXPECT_TRUE(std::isnan(entry(dt, 0.05, T, {0.0, 1.0}))) << T;
    }
}

TEST(PeakResponseSweep, EdgeOutcomes)
{
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(300, dt);
    struct Case {
        double zeta, T;
        std::vector<double> record;
        double want;  // NaN means "a NaN"; otherwise compared exactly
        const char* why;
    };
    const Case cases[] = {
        {0.05, 0.0, p, NaN, "zero period: 0 * inf * inf"},
        {0.05, -0.5, p, 0.0, "negative period: no substep"},
        {0.05, 2e4, p, 0.0, "period over a million steps: no substep"},
        {1.0, 0.5, p, 0.0, "critical damping: NaN coefficients never raise the peak"},
        {1.7, 0.5, p, 0.0, "overdamped"},
        {-1.0, 0.5, p, 0.0, "damping of minus one"},
        {NaN, 0.5, p, 0.0, "NaN damping"},
        {1.0, 0.0, p, NaN, "critical damping and zero period"},
        {0.05, 0.5, {}, 0.0, "no sample"},
        {0.05, 0.5, {3.0}, 0.0, "one sample"},
        {0.05, 0.0, {3.0}, NaN, "one sample, zero period"},
        {0.05, 0.5, {NaN, 1.0, 2.0}, 0.0, "NaN first sample"},
        {0.05, 0.5, {1.0, Inf, 2.0}, 0.0, "infinite second sample"},
    };
    for (const Case& c : cases) {
        const double got = entry(dt, c.zeta, c.T, c.record);
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(got)) << c.why << ": got " << got;
        } else {
            EXPECT_EQ(got, c.want) << c.why;
        }
    }
}

TEST(PeakResponseSweep, BadSampleFreezesTheEntryAtTheCutRecord)
{
    // A NaN or infinite sample makes the state NaN from the interval ending at
    // it on; the entry is that of the record cut just before the sample.
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(400, dt);
    for (const double bad : {NaN, Inf, -Inf}) {
        for (const std::size_t at : {std::size_t{2}, std::size_t{57}, std::size_t{399}}) {
            std::vector<double> q = p;
            q[at] = bad;
            const std::vector<double> cut(p.begin(), p.begin() + static_cast<long>(at));
            for (const double T : {0.03, 0.4, 3.0}) {
                EXPECT_EQ(entry(dt, 0.05, T, q), entry(dt, 0.05, T, cut))
                    << "bad " << bad << " at " << at << " T " << T;
            }
        }
    }
}

TEST(PeakResponseSweep, TableIsColumnByColumn)
{
    const double dt = 0.02;
    const std::vector<double> p = syntheticRecord(200, dt);
    const std::vector<double> zetas = {0.0, 0.05, 0.2};
    const std::vector<double> periods = {0.1, 0.35, 1.0, 2.7};
    const int nd = 3, np = 4;
    std::vector<double> table(static_cast<std::size_t>(np * nd) + 1, -7.0);
    peakResponseSweep(dt, zetas.data(), nd, periods.data(), np, p.data(), 200, table.data());
    for (int i = 0; i < nd; ++i) {
        for (int j = 0; j < np; ++j) {
            EXPECT_EQ(table[static_cast<std::size_t>(i * np + j)],
                      entry(dt, zetas[static_cast<std::size_t>(i)],
                            periods[static_cast<std::size_t>(j)], p))
                << "zeta " << i << " period " << j;
        }
    }
    EXPECT_EQ(table.back(), -7.0) << "wrote past the table";
}

TEST(PeakResponseSweep, EmptyListsWriteNothing)
{
    const double zeta = 0.05, T = 1.0, p[] = {0.0, 1.0};
    double sentinel = -7.0;
    peakResponseSweep(0.01, &zeta, 0, &T, 1, p, 2, &sentinel);
    peakResponseSweep(0.01, &zeta, 1, &T, 0, p, 2, &sentinel);
    peakResponseSweep(0.01, &zeta, -3, &T, 1, p, 2, &sentinel);
    EXPECT_EQ(sentinel, -7.0);
}

TEST(PeakResponseSweep, ConstantRecordPeaksAtTwiceItsValue)
{
    // An undamped oscillator under a step load P swings to 2P / w^2 at half its
    // period; here a substep ends exactly there (T = 1 s, dt = 0.01 s).
    for (const double P : {1.0, -0.3, 9.81}) {
        const double got = entry(0.01, 0.0, 1.0, std::vector<double>(120, P));
        EXPECT_LE(got, 2 * std::fabs(P) * (1 + 8 * std::numeric_limits<double>::epsilon()));
        EXPECT_GE(got, 2 * std::fabs(P) * (1 - 1e-12));
    }
    // A period not landing on a substep end still never exceeds 2|P|.
    for (const double T : {0.37, 0.91, 1.77}) {
        EXPECT_LE(entry(0.01, 0.0, T, std::vector<double>(300, 1.0)),
                  2 * (1 + 8 * std::numeric_limits<double>::epsilon()));
    }
}

// The substeps the sweep cuts each interval into, formed here from their rule
// alone: the fewest equal substeps no longer than a tenth of the period. Only
// for periods whose ratio 10 dt / T is not just above a whole number (by less
// than 1e-3), where the sweep's allowance of 1e-5 cannot change the count.
int substepsOf(double dt, double T)
{
    const long double ratio = 10.0L * dt / T;
    const long double below = std::floor(ratio);
    EXPECT_FALSE(ratio > below && ratio - below < 1e-3L) << "T " << T << " is just above a count";
    return static_cast<int>(std::ceil(ratio));
}

// The pseudo-acceleration of the exact response, in long double, to the
// record's piecewise-linear interpolation, peaked over the ends of n equal
// substeps of each interval.
long double exactEntry(double dt, double zeta, double T, int n, const std::vector<double>& p)
{
    const long double w = TWO_PI / T;
    const long double h = static_cast<long double>(dt) / n;
    long double x = 0, v = 0, peak = 0;
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
        const long double slope = p[k + 1] - static_cast<long double>(p[k]);
        for (int m = 1; m <= n; ++m) {
            const long double as = p[k] + slope * (m - 1) / n;
            const long double ae = p[k] + slope * m / n;
            exactLinearStep(zeta, w, h, as, ae, &x, &v);
            peak = std::fmax(peak, std::fabs(x));
        }
    }
    return peak * w * w;
}

TEST(PeakResponseSweep, AgreesWithTheExactResponseOverAWholeRecord)
{
    constexpr double EPS = std::numeric_limits<double>::epsilon();
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(3000, dt);
    std::vector<double> periods;
    for (int j = 0; j < 24; ++j) {
        periods.push_back(0.02 * std::pow(250.0, j / 23.0));  // 0.02 s to 5 s
    }
    const std::vector<double> zetas = {0.0, 0.02, 0.05, 0.2};
    std::vector<double> table(periods.size() * zetas.size());
    peakResponseSweep(dt, zetas.data(), 4, periods.data(), 24, p.data(), 3000, table.data());
    for (std::size_t j = 0; j < periods.size(); ++j) {
        const int n = substepsOf(dt, periods[j]);
        // The recurrence is stable (|zeta| < 1), so an error made at one
        // substep is carried on, not amplified. What acts alike at every
        // substep (the rounding of the coefficients, held by the coefficient
        // tests to 8 eps for the A terms and to 16 eps of their largest parts
        // for the B terms) adds up over the N substeps of the record, while
        // the rounding of each substep's arithmetic, of either sign, grows
        // more slowly. So each entry is held to 8 N eps relative: 5.3e-12 for
        // one substep an interval (N = 2999), 2.7e-11 for five. Measured at
        // most 0.86 N eps (5.7e-13, zeta 0.02 and T 5 s).
        const long double substeps = static_cast<long double>(n) * (p.size() - 1);
        const long double tolerance = 8 * substeps * EPS;
        for (std::size_t i = 0; i < zetas.size(); ++i) {
            const long double want = exactEntry(dt, zetas[i], periods[j], n, p);
            const double got = table[i * periods.size() + j];
            EXPECT_LE(std::fabs(got - want), tolerance * want)
                << "zeta " << zetas[i] << " T " << periods[j] << " substeps " << n << " got " << got
                << " exact " << static_cast<double>(want) << " relative error "
                << static_cast<double>(std::fabs(got - want) / want);
        }
    }
}

}  // namespace
