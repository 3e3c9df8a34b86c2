// The RotD spectrum by its definition: a plain loop with no skipping, the
// reference the fast routine is compared with bit for bit.
#include "rotd_brute_force.h"

#include <algorithm>
#include <limits>

#include "oscillators/rotd_peaks.h"
#include "oscillators/step_coefficients.h"
#include "oscillators/substep_count.h"
#include "two_pi.h"

// Steps both components together and keeps a running maximum for each direction. It does not test
// whether the substep count fits; the table overload below does that before calling.
void rotdPeaksBruteForce(double dt, double zeta, double T, const double* p1, const double* p2,
                         int nr, double* peaks)
{
    double c[ROTD_ANGLES], s[ROTD_ANGLES];
    rotationDirections(c, s);
    // These zeros are the result when nr is below 2 or n is 0, since the loops then never run.
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        peaks[k] = 0.0;
    }
    const int n = substepCount(dt, T);
    const double omega = TWO_PI / T;
    StepCoefficients q;
    // One set of coefficients serves both components, as they drive the same oscillator.
    computeStepCoefficients(zeta, omega, dt / n, &q);
    double x1 = 0.0, v1 = 0.0, x2 = 0.0, v2 = 0.0;
    for (int i = 0; i + 1 < nr; ++i) {
        const double da1 = (p1[i + 1] - p1[i]) / n;
        const double da2 = (p2[i + 1] - p2[i]) / n;
        for (int m = 0; m < n; ++m) {
            // Samples 2 and 8 with n = 3 give da1 = 2, so m = 1 runs from 4 to 6.
            const double as1 = m * da1 + p1[i], ae1 = (m + 1) * da1 + p1[i];
            const double as2 = m * da2 + p2[i], ae2 = (m + 1) * da2 + p2[i];
            // New states go into temporaries because w1 still needs the old x1, and w2 the old x2.
            const double y1 = ((q.A11 * x1 + q.A12 * v1) - q.B11 * as1) - q.B12 * ae1;
            const double w1 = ((q.A21 * x1 + q.A22 * v1) - q.B21 * as1) - q.B22 * ae1;
            const double y2 = ((q.A11 * x2 + q.A12 * v2) - q.B11 * as2) - q.B12 * ae2;
            const double w2 = ((q.A21 * x2 + q.A22 * v2) - q.B21 * as2) - q.B22 * ae2;
            x1 = y1;
            v1 = w1;
            x2 = y2;
            v2 = w2;
            for (int k = 0; k < ROTD_ANGLES; ++k) {
                const double a = projectionMagnitude(x1, x2, c[k], s[k]);
                // A NaN projection compares false and leaves the peak as it was, so no peak ever
                // becomes NaN and the later sort has a valid order.
                peaks[k] = (a > peaks[k]) ? a : peaks[k];
            }
        }
    }
}

void rotdPeaksBruteForce(double dt, const double* zetas, int nd, const double* periods, int np,
                         const double* p1, const double* p2, int nr, const double* percentiles,
                         int nq, double* table)
{
    for (int q = 0; q < nq; ++q) {
        for (int i = 0; i < nd; ++i) {
            for (int j = 0; j < np; ++j) {
                const double T = periods[j];
                // Stays NaN for each damping ratio and percentile when the period is refused.
                double value = std::numeric_limits<double>::quiet_NaN();
                if (substepCountFits(dt, T)) {
                    double peaks[ROTD_ANGLES];
                    rotdPeaksBruteForce(dt, zetas[i], T, p1, p2, nr, peaks);
                    // The peaks arrive in direction order and are put in ascending order before
                    // the percentile is read.
                    std::sort(peaks, peaks + ROTD_ANGLES);
                    const double omega = TWO_PI / T;
                    value = (rotdPercentile(peaks, percentiles[q]) * omega) * omega;
                }
                // Percentile is the outermost index, period the innermost: with nd = 2 and np = 3,
                // q = 1, i = 1, j = 2 lands at 11. The cast keeps the product from overflowing
                // int.
                table[(static_cast<long long>(q) * nd + i) * np + j] = value;
            }
        }
    }
}
