// The plain response-spectrum sweep: one oscillator at a time. It is the
// reference the vector sweep is tested against, so it stays as simple as the
// recurrence itself.
#include "peak_response_sweep_scalar.h"

#include <cmath>
#include <limits>

#include "step_coefficients.h"
#include "substep_count.h"
#include "two_pi.h"

double peakPseudoAcceleration(double dt, double zeta, double T, const double* record, int nr,
                              StopCheck stop)
{
    if (!substepCountFits(dt, T)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double omega = TWO_PI / T;
    const int n = substepCount(dt, T);
    const double h = dt / n;
    // Computed for every pair, also where n <= 0 makes h unusable: those
    // coefficients are never applied.
    StepCoefficients k;
    computeStepCoefficients(zeta, omega, h, &k);

    double x = 0.0;
    double v = 0.0;
    double peak = 0.0;
    // Substeps left before the next stop check.
    long long untilCheck = STOP_CHECK_SUBSTEPS;
    for (int i = 0; i + 1 < nr; ++i) {
        const double da = (record[i + 1] - record[i]) / n;
        // Substep m + 1 of n runs from m*da + record[i] to (m + 1)*da + record[i].
        // Counting m from 0 keeps every index within n, which may be INT_MAX.
        for (int m = 0; m < n; ++m) {
            if (stop != nullptr && --untilCheck == 0) {
                if (stop()) {
                    return std::numeric_limits<double>::quiet_NaN();
                }
                untilCheck = STOP_CHECK_SUBSTEPS;
            }
            // Both ends afresh from record[i], never accumulated: the last end
            // is n*da + record[i], not record[i+1].
            const double as = m * da + record[i];
            const double ae = (m + 1) * da + record[i];
            const double xn = ((k.A11 * x + k.A12 * v) - k.B11 * as) - k.B12 * ae;
            const double vn = ((k.A21 * x + k.A22 * v) - k.B21 * as) - k.B22 * ae;
            // Strict, and false for NaN: a NaN state never replaces the peak.
            const double ax = std::fabs(xn);
            peak = (ax > peak) ? ax : peak;
            x = xn;
            v = vn;
        }
    }
    return (peak * omega) * omega;
}

void peakResponseSweepScalar(double dt, const double* zetas, int nd, const double* periods, int np,
                             const double* record, int nr, double* table, StopCheck stop)
{
    for (int i = 0; i < nd; ++i) {
        for (int j = 0; j < np; ++j) {
            if (stop != nullptr && stop()) {
                return;
            }
            table[static_cast<long long>(i) * np + j] =
                peakPseudoAcceleration(dt, zetas[i], periods[j], record, nr, stop);
        }
    }
}
