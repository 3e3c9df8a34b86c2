// The RotD spectrum by its definition, for the tests: every substep end of
// both components projected on all 180 directions.
#pragma once

// The 180 rotated peaks of oscillator (zeta, T) under the pair p1, p2
// [0..nr-1], unsorted: peaks[k] = max over substep ends of
// projectionMagnitude(x1, x2, c[k], s[k]), with x1 and x2 stepped as
// peakPseudoAcceleration steps one component. All 0 when nothing is stepped.
void rotdPeaksBruteForce(double dt, double zeta, double T, const double* p1, const double* p2,
                         int nr, double* peaks);

// rotdPeaks's table (same arguments and layout) from rotdPeaksBruteForce.
void rotdPeaksBruteForce(double dt, const double* zetas, int nd, const double* periods, int np,
                         const double* p1, const double* p2, int nr, const double* percentiles,
                         int nq, double* table);
