// How accurate a spectrum entry is, as a function of the period-to-step ratio
// T/dt, measured against the exact response in long double.
//
// The bound, in units of eps = 2^-52, is reasoned from how the recurrence
// rounds, not fitted to a run. With rho = T / (2 pi dt) and h the substep:
//  - Each B coefficient (the excitation's weights) is a difference of terms
//    about 1/omega^2 against a result about h^2: rho^2 times larger where a
//    record interval is one substep (T >= 10 dt). A few roundings of each
//    term give a relative error of a few units times rho^2; allowed 64 rho^2.
//  - With damping the terms Q = 2 zeta / (omega^3 h) are larger still, by
//    2 zeta rho; allowed 16 zeta rho^3.
//  - Stepping itself rounds the state once a substep: a relative error of a
//    unit per radian of oscillation, Phi = 2 pi (N - 1) dt / T radians over
//    the record; allowed 4 Phi.
//  - And 64 units for forming omega, the coefficients and the peak.
// The reference, 11 bits more precise and conditioned alike, adds at most
// 1/2048 of that. The worst error of each decade is printed, for the
// accuracy statement in the help and the README.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "exact_oscillator.h"
#include "oscillators/peak_response_sweep.h"
#include "oscillators/substep_count.h"
#include "test_records.h"
#include "two_pi.h"

namespace {

// The pseudo-acceleration of the exact response to the record's
// piecewise-linear interpolation, peaked over the ends of n equal substeps
// of each interval, n formed here from the rule (the least n with dt/n no
// longer than a tenth of T).
long double exactEntry(double dt, double zeta, double T, const std::vector<double>& p)
{
    const long double w = TWO_PI / T;
    const long double ratio = 10.0L * dt / T;
    int n = static_cast<int>(std::ceil(ratio - 1e-5L));
    if (n < 1) {
        n = 1;
    }
    const long double h = static_cast<long double>(dt) / n;
    long double x = 0, v = 0, peak = 0;
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
        const long double a0 = p[k];
        const long double da = (p[k + 1] - a0) / n;
        for (int m = 1; m <= n; ++m) {
            exactLinearStep(zeta, w, h, a0 + da * (m - 1), a0 + da * m, &x, &v);
            peak = std::fmax(peak, std::fabs(x));
        }
    }
    return peak * w * w;
}

TEST(Accuracy, GrowsWithThePeriodToStepRatioWithinTheReasonedBound)
{
    const double dt = 0.01;
    const int N = 300;
    const std::vector<double> p = syntheticRecord(N, dt);
    const double eps = 0x1.0p-52;
    for (const double zeta : {0.0, 0.05, 0.2, 0.7}) {
        std::printf("zeta %-4g worst relative error by T/dt:", zeta);
        for (const double decade : {1.0, 10.0, 1e2, 1e3, 1e4, 1e5}) {
            double worst = 0;
            for (const double f : {1.0, 1.37, 2.1, 3.3, 5.7}) {
                const double T = decade * f * dt;
                double got = -1;
                peakResponseSweep(dt, &zeta, 1, &T, 1, p.data(), N, &got);
                const long double want = exactEntry(dt, zeta, T, p);
                const double err = static_cast<double>(std::fabs(got - want) / want);
                const double rho = T / (TWO_PI * dt);
                const double phi = TWO_PI * (N - 1) * dt / T;
                const double bound =
                    eps * (64 + 4 * phi + 64 * rho * rho + 16 * zeta * rho * rho * rho);
                EXPECT_LE(err, bound) << "zeta " << zeta << " T/dt " << T / dt << " got " << got
                                      << " exact " << static_cast<double>(want);
                worst = std::fmax(worst, err);
            }
            std::printf(" %g: %.1e", decade, worst);
        }
        std::printf("\n");
    }
}

}  // namespace
