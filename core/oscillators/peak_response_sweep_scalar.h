// The response-spectrum sweep as a plain loop, one oscillator after another:
// the reference that every faster form is compared with, built everywhere.
#pragma once

#include "stop_check.h"

// The table of peakResponseSweep (peak_response_sweep.h), same arguments and
// contract, stop included, computed pair by pair with
// peakPseudoAcceleration.
void peakResponseSweepScalar(double dt, const double* zetas, int nd, const double* periods, int np,
                             const double* record, int nr, double* table, StopCheck stop = nullptr);

// One oscillator of the plain sweep: the pseudo-acceleration entry for (zeta, T).
// When stop answers true it returns NaN at once.
double peakPseudoAcceleration(double dt, double zeta, double T, const double* record, int nr,
                              StopCheck stop = nullptr);
