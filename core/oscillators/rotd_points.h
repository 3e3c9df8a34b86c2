// Taking a segment's points into an oscillator's rotated peaks, passing
// over the blocks and points its bounds prove harmless.
#pragma once

#include "rotd_bounds.h"

// Takes the points (x1, x2) = (pts[P*i], pts[P*i+1]), i = 0 .. n-1 (P the
// path's pitch), into the peaks, in whatever order raises them soonest: the
// peak over a set of points does not depend on the order they are taken in,
// so the result is that of taking every point in turn. boxes holds each
// block's box (the kernels'). A segment reaching beyond every bound first
// has the orbits through the furthest points of three blocks taken (or those
// points alone, where an orbit would lie within one interval: rotd_tuning.h):
// the one reaching furthest and those reaching furthest along x1 and x2. Then the
// blocks the bounds prove harmless are passed over; where many are left, the
// furthest point of each is settled first, and the blocks are looked at
// again; the points of those left are sifted into kept (room for n points)
// and settled, the bounds left stale. `step` is the oscillator's substeps
// per period, perInterval its substeps per interval of the record. Stale
// bounds are rebuilt only when they do not prove every block harmless.
void rotdTakePoints(const RotdOps& ops, const RotdDirections& d, RotdPeaks* p, const double* pts,
                    const double* boxes, int n, int step, int perInterval, double* kept);
