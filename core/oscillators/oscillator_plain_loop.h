// The plain loop of one oscillator, written once for both plain engines
// (peak_response_sweep_scalar.cpp, response_peaks_scalar.cpp): the
// reference every vector path is tested against, so it stays as simple as
// the recurrence itself.
#pragma once

#include <cmath>

#include "step_coefficients.h"
#include "stop_check.h"

// Steps the oscillator of coefficients k, n substeps per interval, from rest
// (x = v = 0) through record[0..nr-1]: substep m = 0 .. n-1 of interval i
// runs from as = m*da + record[i] to ae = (m + 1)*da + record[i], da =
// (record[i+1] - record[i]) / n, both ends afresh from record[i], never
// accumulated (the last end is n*da + record[i], not record[i+1]), and
//   x' = ((A11*x + A12*v) - B11*as) - B12*ae
//   v' = ((A21*x + A22*v) - B21*as) - B22*ae,   x = x', v = v'.
// Writes peaks[0] = max|x'| over the ends of all substeps and, with SPECTRA,
// peaks[1] = max|v'| and peaks[2] = max|(x'*omega)*omega + c*v'|, each by
// the strict rule (a NaN never replaces a peak, which starts at 0). stop,
// when not null, is asked every STOP_CHECK_SUBSTEPS substeps; once it
// answers true the loop returns false at once, the peaks unwritten.
template <bool SPECTRA>
inline bool stepFromRest(const StepCoefficients& k, int n, double omega, double c,
                         const double* record, int nr, StopCheck stop, double* peaks)
{
    double x = 0.0;
    double v = 0.0;
    double peakX = 0.0;
    double peakV = 0.0;
    double peakA = 0.0;
    // Substeps left before the next stop check.
    long long untilCheck = STOP_CHECK_SUBSTEPS;
    for (int i = 0; i + 1 < nr; ++i) {
        const double da = (record[i + 1] - record[i]) / n;
        // Counting m from 0 keeps every index within n, which may be INT_MAX.
        for (int m = 0; m < n; ++m) {
            if (stop != nullptr && --untilCheck == 0) {
                if (stop()) {
                    return false;
                }
                untilCheck = STOP_CHECK_SUBSTEPS;
            }
            const double as = m * da + record[i];
            const double ae = (m + 1) * da + record[i];
            const double xn = ((k.A11 * x + k.A12 * v) - k.B11 * as) - k.B12 * ae;
            const double vn = ((k.A21 * x + k.A22 * v) - k.B21 * as) - k.B22 * ae;
            const double ax = std::fabs(xn);
            peakX = (ax > peakX) ? ax : peakX;
            if constexpr (SPECTRA) {
                // The total acceleration up to its sign: (w^2 x + 2 zeta w v),
                // which is -(x'' + ag) when p = -ag.
                const double an = (xn * omega) * omega + c * vn;
                const double av = std::fabs(vn);
                const double aa = std::fabs(an);
                peakV = (av > peakV) ? av : peakV;
                peakA = (aa > peakA) ? aa : peakA;
            }
            x = xn;
            v = vn;
        }
    }
    peaks[0] = peakX;
    if constexpr (SPECTRA) {
        peaks[1] = peakV;
        peaks[2] = peakA;
    }
    return true;
}
