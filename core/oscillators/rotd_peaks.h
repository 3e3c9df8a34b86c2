// Orientation-independent spectra of a pair of horizontal components: the
// RotDnn pseudo-accelerations over damping ratios, periods and percentiles.
#pragma once

#include "instruction_sets.h"
#include "rotd_tuning.h"
#include "stop_check.h"

// The rotation angles: theta_k = (k * pi) / 180 for k = 0 .. ROTD_ANGLES - 1,
// pi the double nearest to it (3.141592653589793).
constexpr int ROTD_ANGLES = 180;

// Fills c[k] = std::cos(theta_k) and s[k] = std::sin(theta_k), k = 0 ..
// ROTD_ANGLES - 1, with theta_k formed as (k * pi) / 180, each operation
// rounded on its own.
void rotationDirections(double* c, double* s);

// The projection of the response (x1, x2) on direction k, as every path
// forms it: |x1 * c + x2 * s|, the two products rounded, then their sum.
inline double projectionMagnitude(double x1, double x2, double c, double s)
{
    const double p = x1 * c + x2 * s;
    return p < 0.0 ? -p : p;
}

// The nn-th percentile of sorted[0..ROTD_ANGLES-1] (ascending): with
// pos = (nn / 100) * 180 + 0.5, i = floor(pos) and f = pos - i, the value
// (1 - f) * sorted[i-1] + f * sorted[i] (counting from 1, so at 50 it is the
// mean of the 90th and 91st, as a median gives), sorted[i-1] alone when
// f = 0; pos at or below 1 gives sorted[0], at or above 180 sorted[179]. A
// NaN nn gives NaN.
double rotdPercentile(const double* sorted, double nn);

// The scratch rotdPeaks needs is ROTD_SCRATCH doubles (rotd_tuning.h).

// For damping ratio i (0 <= i < nd), period j (0 <= j < np) and percentile q
// (0 <= q < nq), steps the oscillator omega = TWO_PI / periods[j] from rest
// through both components p1[0..nr-1] and p2[0..nr-1] (spacing dt) exactly as
// peakPseudoAcceleration steps one (the same substep count, coefficients,
// excitation ends and recurrence), giving x1 and x2 at every substep end;
// takes for each angle k the peak over the substep ends of
// projectionMagnitude(x1, x2, c[k], s[k]) (rotationDirections; a strict
// comparison, so a NaN never replaces a peak); sorts the ROTD_ANGLES peaks
// and writes
//   table[(q*nd + i)*np + j] = (rotdPercentile(peaks, percentiles[q]) * omega) * omega,
// an np-by-nd-by-nq array in column order. Reads zetas[0..nd-1],
// periods[0..np-1], p1 and p2 [0..nr-1] and percentiles[0..nq-1]; writes
// every entry of the table once. A period for which substepCountFits(dt, T)
// is false gets NaN without being stepped (the gateway refuses such calls).
//
// The result is that of the brute force, 180 projections at every substep,
// bit for bit: the peak over a set of points does not depend on the order
// they are taken in, so each segment's outermost points are projected
// first, and a point, or a box of 64 of them, that bounds of the polygon of
// the peaks so far (a disc, and a radius for each of 32 angular sectors,
// with margins for rounding) prove harmless is skipped; every other point
// is projected with projectionMagnitude as above. Several oscillators
// advance at once in the vector instructions the processor has (the paths
// of instruction_sets.h), each lane doing the operations of the plain loop.
// scratch holds ROTD_SCRATCH doubles, written and read by the call only.
//
// stop, when not null, is asked at least every STOP_CHECK_SUBSTEPS
// oscillator-substeps; once it answers true the routine returns at once and
// the table is incomplete.
void rotdPeaks(double dt, const double* zetas, int nd, const double* periods, int np,
               const double* p1, const double* p2, int nr, const double* percentiles, int nq,
               double* table, double* scratch, StopCheck stop = nullptr);

// rotdPeaks through the given path (instruction_sets.h), or the plain loop
// when it is not available. Same arguments, same table.
void rotdPeaksOn(Path path, double dt, const double* zetas, int nd, const double* periods, int np,
                 const double* p1, const double* p2, int nr, const double* percentiles, int nq,
                 double* table, double* scratch, StopCheck stop = nullptr);
