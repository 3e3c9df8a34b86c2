// The plain loop of the five response spectra: peakPseudoAcceleration's
// loop (oscillator_plain_loop.h) with the peaks of the velocity and of the
// total acceleration besides, the reference of the vector paths.
#include "response_peaks_scalar.h"

#include <cmath>
#include <limits>

#include "oscillator_plain_loop.h"
#include "step_coefficients.h"
#include "substep_count.h"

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
    const int n = substepCount(dt, T);
    // Computed for every pair, also where n <= 0 makes h unusable: those
    // coefficients are never applied.
    StepCoefficients k;
    const double omega = oscillatorStepCoefficients(dt, zeta, T, n, &k);
    double peaks[3];
    if (stepFromRest<true>(k, n, omega, spectraDampingTerm(zeta, omega), record, nr, stop, peaks)) {
        writeSpectra(peaks[0], peaks[1], peaks[2], omega, tables, entry);
    }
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
