// Newmark linear-acceleration stepping against its set-up identities and the
// exact harmonic response.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "exact_oscillator.h"
#include "linear_accel_reference.h"
#include "oscillators/linear_accel_response.h"
#include "test_records.h"
#include "two_pi.h"

namespace {

struct History {
    std::vector<double> u, v, a;
};

History run(double dt, double zeta, double T, const std::vector<double>& p)
{
    const auto n = p.size();
    History h{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
    linearAccelResponse(dt, zeta, T, p.data(), static_cast<int>(n), h.u.data(), h.v.data(),
                        h.a.data());
    return h;
}

TEST(LinearAccelResponse, SingleSampleIsTheInitialState)
{
    const History h = run(0.01, 0.05, 1.0, {0.75});
    EXPECT_EQ(h.u[0], 0.0);
    EXPECT_EQ(h.v[0], 0.0);
    EXPECT_EQ(h.a[0], 0.75);
}

TEST(LinearAccelResponse, UndampedFactorsAreExact)
{
    // zeta = 0 makes c = 0 and gammaC = 0, so both factors are formed without rounding.
    for (const double dt : {0.01, 0.02, 0.005, 0.3, 1.0 / 3.0}) {
        LinearAccelConstants k;
        linearAccelConstants(dt, 0.0, 0.7, &k);
        EXPECT_EQ(k.c, 0.0);
        EXPECT_EQ(k.velocityFactor, 6.0 / dt) << "dt = " << dt;
        EXPECT_EQ(k.accelFactor, 3.0) << "dt = " << dt;
        EXPECT_EQ(k.stiffness, k.omega2 + 1.0 / k.betaDt2) << "dt = " << dt;
        EXPECT_NEAR(k.stiffness, k.omega2 + 6.0 / (dt * dt), 4e-16 * k.stiffness);
    }
}

TEST(LinearAccelResponse, ConstantsMatchTheirClosedForms)
{
    const double dt = 0.02, zeta = 0.05, T = 0.8;
    LinearAccelConstants k;
    linearAccelConstants(dt, zeta, T, &k);
    const double w = TWO_PI / T, c = 2 * zeta * w;
    EXPECT_NEAR(k.stiffness, w * w + 3 * c / dt + 6 / (dt * dt), 1e-15 * k.stiffness);
    EXPECT_NEAR(k.velocityFactor, 6 / dt + 3 * c, 1e-15 * k.velocityFactor);
    EXPECT_NEAR(k.accelFactor, 3 + c * dt / 2, 1e-15 * k.accelFactor);
}

TEST(LinearAccelResponse, ConstantExcitationFirstStep)
{
    for (const double P : {1.0, -2.5, 1e-300, 3e200}) {
        const double dt = 0.01, zeta = 0.05, T = 0.5;
        const History h = run(dt, zeta, T, std::vector<double>(5, P));
        LinearAccelConstants k;
        linearAccelConstants(dt, zeta, T, &k);
        // Every increment of p is zero, so the first step is driven by a[0] = P alone.
        EXPECT_EQ(h.u[1], k.accelFactor * P / k.stiffness) << "P = " << P;
        EXPECT_NE(h.u[1], 0.0);
    }
}

TEST(LinearAccelResponse, ZeroExcitationStaysAtRest)
{
    const History h = run(0.01, 0.02, 1.3, std::vector<double>(50, 0.0));
    for (std::size_t k = 0; k < 50; ++k) {
        EXPECT_EQ(h.u[k], 0.0);
        EXPECT_EQ(h.v[k], 0.0);
        EXPECT_EQ(h.a[k], 0.0);
    }
}

TEST(LinearAccelResponse, ZeroPeriodOrStepGivesNaNAfterTheStart)
{
    struct Case {
        double dt, T;
        bool a0IsNaN;
    };
    // A zero period makes omega infinite, so even a[0] = p[0] - inf * 0 is NaN.
    for (const Case c : {Case{0.01, 0.0, true}, Case{0.0, 1.0, false}}) {
        const History h = run(c.dt, 0.05, c.T, {0.5, 1.0, -1.0, 0.25});
        EXPECT_EQ(h.u[0], 0.0);
        EXPECT_EQ(h.v[0], 0.0);
        EXPECT_EQ(std::isnan(h.a[0]), c.a0IsNaN);
        if (!c.a0IsNaN) {
            EXPECT_EQ(h.a[0], 0.5);
        }
        for (std::size_t k = 1; k < 4; ++k) {
            EXPECT_TRUE(std::isnan(h.u[k]) && std::isnan(h.v[k]) && std::isnan(h.a[k]))
                << "dt = " << c.dt << ", T = " << c.T << ", k = " << k;
        }
    }
}

// Maximum error of u against the exact response to p = sin(W t) over [0, 2 s].
long double harmonicError(double dt, double zeta, double T, double W)
{
    const int n = static_cast<int>(std::lround(2.0 / dt)) + 1;
    std::vector<double> p(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        p[static_cast<std::size_t>(k)] = std::sin(W * (k * dt));
    }
    const History h = run(dt, zeta, T, p);
    long double worst = 0;
    const long double w = TWO_PI / T;  // the same omega the routine uses
    for (int k = 0; k < n; ++k) {
        const long double exact =
            exactHarmonicResponse(zeta, w, W, static_cast<long double>(k) * dt);
        worst = std::fmax(worst, std::fabs(h.u[static_cast<std::size_t>(k)] - exact));
    }
    return worst;
}

TEST(LinearAccelResponse, SecondOrderConvergenceOnHarmonicExcitation)
{
    struct Case {
        double zeta, T, W;
    };
    for (const Case c : {Case{0.05, 1.0, 4.4}, Case{0.0, 0.5, 9.0}, Case{0.2, 2.0, 2.0}}) {
        long double previous = harmonicError(0.01, c.zeta, c.T, c.W);
        for (const double dt : {0.005, 0.0025, 0.00125}) {
            const long double error = harmonicError(dt, c.zeta, c.T, c.W);
            const long double ratio = previous / error;
            // Newmark's average and linear acceleration schemes are second order.
            EXPECT_GT(ratio, 3.6L) << "zeta " << c.zeta << " T " << c.T << " dt " << dt;
            EXPECT_LT(ratio, 4.4L) << "zeta " << c.zeta << " T " << c.T << " dt " << dt;
            previous = error;
        }
    }
}

TEST(LinearAccelResponse, WritesOnlyItsOwnSamples)
{
    // Sentinels on both sides of every buffer: n values written, nothing else touched.
    for (const int n : {1, 2, 3, 17}) {
        const double guard = -12345.5;
        std::vector<double> p(static_cast<std::size_t>(n) + 2, 1.0);
        std::vector<double> u(p.size(), guard), v(p.size(), guard), a(p.size(), guard);
        linearAccelResponse(0.01, 0.05, 0.3, p.data() + 1, n, u.data() + 1, v.data() + 1,
                            a.data() + 1);
        for (const auto* out : {&u, &v, &a}) {
            EXPECT_EQ(out->front(), guard);
            EXPECT_EQ(out->back(), guard);
            for (int k = 1; k <= n; ++k) {
                EXPECT_NE((*out)[static_cast<std::size_t>(k)], guard) << "n = " << n;
            }
        }
    }
}

TEST(LinearAccelResponse, SameBitsAsTheRecurrenceReadBackFromItsOutputs)
{
    // The routine keeps the state in locals; the recurrence as written reads
    // it back from the arrays. Same operations, so the same bits, also where
    // NaN and infinities appear.
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    std::vector<double> bad = syntheticRecord(300, 0.01, 3);
    bad[150] = NaN;
    struct Case {
        double dt, zeta, T;
        std::vector<double> p;
    };
    const Case cases[] = {
        {0.01, 0.05, 1.0, syntheticRecord(3000, 0.01)},
        {0.005, 0.0, 0.05, syntheticRecord(1000, 0.005, 8)},
        {0.02, 0.2, 7.0, syntheticRecord(700, 0.02, 9)},
        {0.01, 0.05, 0.0, syntheticRecord(20, 0.01)},
        {0.0, 0.05, 1.0, syntheticRecord(20, 0.01)},
        {0.01, -0.5, 0.2, syntheticRecord(2000, 0.01)},  // grows until it overflows
        {0.01, 0.05, 1.0, bad},
        {0.01, 0.05, 1.0, {Inf, 1.0, 2.0}},
        {0.01, 0.05, 1.0, {1.0}},
    };
    for (const Case& c : cases) {
        const History got = run(c.dt, c.zeta, c.T, c.p);
        const auto n = c.p.size();
        History want{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
        linearAccelResponseReadBack(c.dt, c.zeta, c.T, c.p.data(), static_cast<int>(n),
                                    want.u.data(), want.v.data(), want.a.data());
        EXPECT_EQ(std::memcmp(got.u.data(), want.u.data(), n * sizeof(double)), 0)
            << "u, dt " << c.dt << " zeta " << c.zeta << " T " << c.T << " n " << n;
        EXPECT_EQ(std::memcmp(got.v.data(), want.v.data(), n * sizeof(double)), 0)
            << "v, dt " << c.dt << " zeta " << c.zeta << " T " << c.T << " n " << n;
        EXPECT_EQ(std::memcmp(got.a.data(), want.a.data(), n * sizeof(double)), 0)
            << "a, dt " << c.dt << " zeta " << c.zeta << " T " << c.T << " n " << n;
    }
}

}  // namespace

TEST(LinearAccelResponse, StableUpToDtOverTOfRootThreeOverPi)
{
    // Undamped free vibration after a unit pulse: Newmark's method with
    // gamma = 1/2 and beta = 1/6 keeps the amplitude for omega*dt below
    // 2*sqrt(3) (dt/T = sqrt(3)/pi = 0.55133, with the plug-ins' omega) and
    // grows without bound past it, whatever the damping; the gateway's
    // warning uses this limit. Below it the sampled peaks vary within a
    // beat of the free oscillation; past it they grow by orders of magnitude.
    struct Case {
        double dtOverT;
        bool grows;
    } cases[] = {{0.1, false},   {0.5, false},  {0.5513, false},
                 {0.5514, true}, {0.553, true}, {1.0, true}};
    for (const Case& c : cases) {
        for (const double zeta : {0.0, 0.05}) {
            const int n = 20000;
            std::vector<double> p(static_cast<std::size_t>(n), 0.0);
            p[1] = 1.0;
            const History h = run(c.dtOverT, zeta, 1.0, p);
            double early = 0, late = 0;
            for (int k = 0; k < n; ++k) {
                const double x = std::fabs(h.u[static_cast<std::size_t>(k)]);
                (k < 100 ? early : late) = std::fmax(k < 100 ? early : late, x);
            }
            if (c.grows) {
                EXPECT_FALSE(late < 1e6 * early) << "dt/T " << c.dtOverT << " zeta " << zeta;
            } else {
                EXPECT_LE(late, 1.5 * early) << "dt/T " << c.dtOverT << " zeta " << zeta;
            }
        }
    }
}
