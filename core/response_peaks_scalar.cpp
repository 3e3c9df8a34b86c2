// The plain loop of the five response spectra: peakPseudoAcceleration's
// recurrence with the peaks of the velocity and of the total acceleration
// besides. It is the reference of the vector paths, so it stays as simple as
// the recurrence itself.
#include "response_peaks_scalar.h"

#include <cmath>
#include <limits>

#include "step_coefficients.h"
#include "substep_count.h"
#include "two_pi.h"

double spectraDampingTerm(double zeta, double omega) { return (zeta + zeta) * omega; }

void writeSpectra(double peakX, double peakV, double peakA, double omega, double* const* tables,
                  long long entry)
{
    const double psv = peakX * omega;
    const double psa = psv * omega;
    // A rigid or undefined oscillator: w infinite or NaN, and so the PSA
    // entry NaN, as in peakResponseSweep. Its displacement and velocity
    // peaks, which no substep set, are not its spectra either.
    const bool defined = std::fabs(omega) <= std::numeric_limits<double>::max();
    tables[SPECTRUM_SD][entry] = defined ? peakX : psa;
    tables[SPECTRUM_PSV][entry] = defined ? psv : psa;
    tables[SPECTRUM_PSA][entry] = psa;
    tables[SPECTRUM_SV][entry] = defined ? peakV : psa;
    tables[SPECTRUM_SA][entry] = defined ? peakA : psa;
}

void oscillatorSpectra(double dt, double zeta, double T, const double* record, int nr,
                       double* const* tables, long long entry, StopCheck stop)
{
    if (!substepCountFits(dt, T)) {
        for (int s = 0; s < SPECTRA_COUNT; ++s) {
            tables[s][entry] = std::numeric_limits<double>::quiet_NaN();
        }
        return;
    }
    const double omega = TWO_PI / T;
    const double c = spectraDampingTerm(zeta, omega);
    const int n = substepCount(dt, T);
    const double h = dt / n;
    // Computed for every pair, also where n <= 0 makes h unusable: those
    // coefficients are never applied.
    StepCoefficients k;
    computeStepCoefficients(zeta, omega, h, &k);

    double x = 0.0;
    double v = 0.0;
    double peakX = 0.0;
    double peakV = 0.0;
    double peakA = 0.0;
    long long untilCheck = STOP_CHECK_SUBSTEPS;
    for (int i = 0; i + 1 < nr; ++i) {
        const double da = (record[i + 1] - record[i]) / n;
        for (int m = 0; m < n; ++m) {
            if (stop != nullptr && --untilCheck == 0) {
                if (stop()) {
                    return;
                }
                untilCheck = STOP_CHECK_SUBSTEPS;
            }
            // The excitation and the recurrence of peakPseudoAcceleration.
            const double as = m * da + record[i];
            const double ae = (m + 1) * da + record[i];
            const double xn = ((k.A11 * x + k.A12 * v) - k.B11 * as) - k.B12 * ae;
            const double vn = ((k.A21 * x + k.A22 * v) - k.B21 * as) - k.B22 * ae;
            // The total acceleration up to its sign: (w^2 x + 2 zeta w v),
            // which is -(x'' + ag) when p = -ag.
            const double an = (xn * omega) * omega + c * vn;
            // Strict, and false for NaN: a NaN never replaces a peak.
            const double ax = std::fabs(xn);
            const double av = std::fabs(vn);
            const double aa = std::fabs(an);
            peakX = (ax > peakX) ? ax : peakX;
            peakV = (av > peakV) ? av : peakV;
            peakA = (aa > peakA) ? aa : peakA;
            x = xn;
            v = vn;
        }
    }
    writeSpectra(peakX, peakV, peakA, omega, tables, entry);
}

void responseSpectraScalar(double dt, const double* zetas, int nd, const double* periods, int np,
                           const double* record, int nr, double* const* tables, StopCheck stop)
{
    for (int i = 0; i < nd; ++i) {
        for (int j = 0; j < np; ++j) {
            if (stop != nullptr && stop()) {
                return;
            }
            oscillatorSpectra(dt, zetas[i], periods[j], record, nr, tables,
                              static_cast<long long>(i) * np + j, stop);
        }
    }
}
