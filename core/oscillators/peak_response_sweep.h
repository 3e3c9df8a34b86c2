// Response-spectrum sweep: peak pseudo-accelerations over damping ratios and
// periods, on the fastest path this processor has.
#pragma once

#include "stop_check.h"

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
// Several oscillators advance at once in the widest vector instructions the
// processor has (sweep_paths.h), each lane doing the same IEEE operations in
// the same order as the plain loop peakResponseSweepScalar
// (peak_response_sweep_scalar.h), so the table is the same bit for bit.
//
// stop, when not null, is asked now and then (stop_check.h); once it answers
// true the sweep returns at once and the table is incomplete.
void peakResponseSweep(double dt, const double* zetas, int nd, const double* periods, int np,
                       const double* record, int nr, double* table, StopCheck stop = nullptr);
