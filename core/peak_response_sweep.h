// Response-spectrum sweep: peak pseudo-accelerations over damping ratios and periods.
#pragma once

// For damping ratio i (0 <= i < nd) and period j (0 <= j < np), steps the
// oscillator omega = TWO_PI / periods[j] from rest through record[0..nr-1]
// (spacing dt) with the exact piecewise-linear recurrence, each interval cut
// into substepCount(dt, periods[j]) equal substeps, and writes
//   table[i*np + j] = (max|x| * omega) * omega,
// the peak taken over the ends of all substeps. Reads zetas[0..nd-1],
// periods[0..np-1] and record[0..nr-1]; writes table[0..np*nd-1] once each.
// A period for which substepCountFits(dt, T) is false gets NaN without being
// stepped; the gateway refuses such calls before any work.
//
// This is the fast sweep: several oscillators advance at once in the vector
// instructions the processor has (see sweep_paths.h), each lane doing the
// same IEEE operations in the same order as peakResponseSweepScalar, so the
// table is the same bit for bit.
void peakResponseSweep(double dt, const double* zetas, int nd, const double* periods, int np,
                       const double* record, int nr, double* table);

// The same sweep as a plain loop, one oscillator after another: the
// reference that every faster form is compared with, built everywhere.
void peakResponseSweepScalar(double dt, const double* zetas, int nd, const double* periods,
                             int np, const double* record, int nr, double* table);

// One oscillator of the plain sweep: the pseudo-acceleration entry for (zeta, T).
double peakPseudoAcceleration(double dt, double zeta, double T, const double* record, int nr);
