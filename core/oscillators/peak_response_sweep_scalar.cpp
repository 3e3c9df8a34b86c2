// The plain response-spectrum sweep: one oscillator at a time, by the plain
// loop (oscillator_plain_loop.h), the reference the vector sweep is tested
// against.
#include "peak_response_sweep_scalar.h"

#include <limits>

#include "oscillator_plain_loop.h"
#include "step_coefficients.h"
#include "substep_count.h"

double peakPseudoAcceleration(double dt, double zeta, double T, const double* record, int nr,
                              StopCheck stop)
{
    if (!substepCountFits(dt, T)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const int n = substepCount(dt, T);
    // Computed for every pair, also where n <= 0 makes h unusable: those
    // coefficients are never applied.
    StepCoefficients k;
    const double omega = oscillatorStepCoefficients(dt, zeta, T, n, &k);
    double peak = 0.0;
    if (!stepFromRest<false>(k, n, omega, 0.0, record, nr, stop, &peak)) {
        return std::numeric_limits<double>::quiet_NaN();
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
