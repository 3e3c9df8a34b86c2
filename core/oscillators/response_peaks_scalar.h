// The five response spectra as a plain loop, one oscillator after another:
// the reference that the vector paths are compared with, built everywhere.
#pragma once

#include "response_peaks.h"
#include "stop_check.h"

// The tables of responseSpectra (response_peaks.h), same arguments and
// contract, stop included, computed pair by pair with oscillatorSpectra.
void responseSpectraScalar(double dt, const double* zetas, int nd, const double* periods, int np,
                           const double* record, int nr, double* const* tables,
                           StopCheck stop = nullptr);

// One oscillator of the plain loop: writes its five entries at tables[s][entry].
// When stop answers true it returns at once, the entries not written.
void oscillatorSpectra(double dt, double zeta, double T, const double* record, int nr,
                       double* const* tables, long long entry, StopCheck stop = nullptr);

// c = (zeta + zeta) * omega, the damping term of the total acceleration,
// formed once per oscillator.
double spectraDampingTerm(double zeta, double omega);

// The five entries at tables[s][entry] from an oscillator's peaks of |x|, |v|
// and |(x*w)*w + c*v| and its circular frequency: peakX, peakX * omega,
// (peakX * omega) * omega, peakV, peakA; all five NaN where omega is not a
// finite number (the PSA one then (peakX * omega) * omega, NaN by IEEE rules).
void writeSpectra(double peakX, double peakV, double peakA, double omega, double* const* tables,
                  long long entry);
