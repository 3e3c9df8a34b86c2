// The bounds of the polygon of an oscillator's rotated peaks so far, which
// prove points harmless: the rotation directions, the sectors' edge rays
// and the factors by which each peak bounds the reach along them, and each
// sector's bounds made from the peaks (rotd_kernels.h says how the points
// are tested against them).
#pragma once

#include "rotd_kernels.h"
#include "rotd_peaks.h"

// The sectors' edges: ray j at t = 1 - 2j/S, the upper edge of sector j and
// the lower of sector j - 1; the lower edge of the last, at t = -1, is ray
// 0 turned half a turn, along which the peaks bound the same reach.
constexpr int ROTD_RAYS = ROTD_SECTORS;

// The directions; each ray's unit vector (e1[r], e2[r]) and, for each angle
// k, the factor by which the peak at k bounds the reach along it (raysOf in rotd_bounds.cpp),
// in the order RotdBounds reads them: secant[r*ROTD_ANGLES + i] for the
// angle k = (start[r] + i) mod ROTD_ANGLES, the ray's own at i = 90; and for
// each sector j the angles whose line runs through it, inner[j] ..
// inner[j] + inners[j] - 1.
struct RotdDirections {
    alignas(32) double c[ROTD_ANGLES];
    alignas(32) double s[ROTD_ANGLES];
    alignas(32) double secant[ROTD_RAYS * ROTD_ANGLES];
    alignas(32) double e1[ROTD_RAYS + 1];
    alignas(32) double e2[ROTD_RAYS + 1];
    int start[ROTD_RAYS];
    int inner[ROTD_SECTORS];
    int inners[ROTD_SECTORS];
};

// An oscillator's rotated peaks so far, and what they prove: the bounds of
// each sector (ROTD_BOUND doubles at bound[ROTD_BOUND*j], rotd_kernels.h),
// and after them the same by column, for the paths that pick them so
// (bound[ROTD_BOUND*ROTD_SECTORS + ROTD_SECTORS*f + j] = bound[ROTD_BOUND*j
// + f]); disc is the least of their rho2, outer the largest. Stale bounds were
// made for lower peaks: they prove less, but what they prove still holds.
struct RotdPeaks {
    alignas(32) double peak[ROTD_ANGLES];
    alignas(32) double bound[2 * ROTD_BOUND * ROTD_SECTORS];
    double disc;
    double outer;
    bool stale;
};

// The rotation directions (rotationDirections), the rays, their factors and
// each sector's angles: made at the first call, the same for every call
// after it (the same operations on the same constants), in any thread.
const RotdDirections& rotdDirections();

// Peaks at rest: every peak 0, and bounds that prove nothing.
void rotdPeaksAtRest(RotdPeaks* p);

// The bounds of every sector, disc and outer for the peaks so far, with the
// path's operations (rotd_bounds.cpp argues their margins).
void rotdBoundsOf(const RotdOps& ops, const RotdDirections& d, RotdPeaks* p);
