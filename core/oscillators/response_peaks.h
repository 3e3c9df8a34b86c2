// The five response spectra of a record over damping ratios and periods
// (responsepeaks's numerics), on the fastest path this processor has.
#pragma once

#include "stop_check.h"

// The tables, in the order the caller passes them.
enum Spectrum {
    SPECTRUM_SD,   // displacement: max|x|
    SPECTRUM_PSV,  // pseudo-velocity: SD * w
    SPECTRUM_PSA,  // pseudo-acceleration: (SD * w) * w, peakResponseSweep's table
    SPECTRUM_SV,   // relative velocity: max|v|
    SPECTRUM_SA,   // total acceleration: max|(x*w)*w + c*v|, c = 2*zeta*w
    SPECTRA_COUNT
};

// For damping ratio i (0 <= i < nd) and period j (0 <= j < np), steps the
// oscillator omega = TWO_PI / periods[j] exactly as peakResponseSweep does
// (the same substeps, coefficients and recurrence, so the same x and v at
// every substep end) and writes, at entry e = i*np + j of each table,
//   tables[SPECTRUM_SD][e]  = max|x|,  tables[SPECTRUM_PSV][e] = max|x| * w,
//   tables[SPECTRUM_PSA][e] = (max|x| * w) * w,
//   tables[SPECTRUM_SV][e]  = max|v|,
//   tables[SPECTRUM_SA][e]  = max|(x*w)*w + c*v|,  c = (zeta + zeta) * w,
// each peak taken over the ends of all substeps with the rule of
// peakResponseSweep's (a NaN never replaces a peak). The PSA table is
// peakResponseSweep's bit for bit. Where w is not a finite number (a zero
// or NaN period, or TWO_PI / T overflowing) every entry is NaN, the PSA one
// with the bits peakResponseSweep gives it; a period for which
// substepCountFits(dt, T) is false gets NaN in all five without being
// stepped. Reads zetas[0..nd-1], periods[0..np-1] and record[0..nr-1];
// writes tables[s][0..np*nd-1] once each, s = 0 .. SPECTRA_COUNT-1.
//
// As in peakResponseSweep, several oscillators advance at once in the
// widest vector instructions the processor has, with the bits of the plain
// loop responseSpectraScalar (response_peaks_scalar.h); stop, when not
// null, is asked now and then, and once it answers true the call returns
// at once with the tables incomplete.
void responseSpectra(double dt, const double* zetas, int nd, const double* periods, int np,
                     const double* record, int nr, double* const* tables, StopCheck stop = nullptr);
