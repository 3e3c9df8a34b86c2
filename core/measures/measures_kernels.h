// The vector kernels of a pair's measures over the rotation directions: the
// directions' layout, the contracts, and the table each instruction set's
// file exports.
#pragma once

#include "instruction_sets.h"
#include "oscillators/rotd_peaks.h"

// The directions padded to a whole number of the widest vectors (8 lanes):
// c[j] = s[j] = 0 for j >= ROTD_ANGLES, whose projections are 0.
constexpr int MEASURES_DIRECTIONS = 184;

// For every direction j < count (count a multiple of 8, at most
// MEASURES_DIRECTIONS), the rotated acceleration
// r[k] = a1[k] * c[j] + a2[k] * s[j] (two products rounded, then their
// sum), k = 0 .. n-1 (n >= 1): pga[j] = the largest |r[k]| (a strict
// comparison, from |r[0]|), and cav2[j] = twice its CAV by the rule of
// groundMotionMeasures, summed in order as
//   cav2 += a0 * a1 < 0 ? (dt * (a0 * a0 + a1 * a1)) / (|a0| + |a1|)
//                       : dt * (|a0| + |a1|),       a0 = r[k], a1 = r[k+1],
// each term and each partial sum twice the rule's own, exactly, where no
// result leaves the range of normal doubles (measuresInRange). c, s, pga and
// cav2 64-byte aligned; directions with c = s = 0 pad a count.
typedef void (*MeasuresRotated)(const double* c, const double* s, int count, const double* a1,
                                const double* a2, int n, double dt, double* pga, double* cav2);

// The directions a kernel takes come in vectors of MEASURES_GROUP, the
// widest vector's lanes.
constexpr int MEASURES_GROUP = 8;

// For every direction j < count (count a multiple of 8, at most
// MEASURES_DIRECTIONS), peak[j] is replaced by the largest of it and
// projectionMagnitude(x1[i], x2[i], c[j], s[j]) over the points i < m (m a
// multiple of 8), a strict comparison (as the plain loop's). Every rounded
// projection is at most fl(|x1[i]| + |x2[i]|) (|c|, |s| <= 1, and rounding
// is monotone), so a vector of directions whose peaks are all at least
// bound, the largest of those (MeasuresMotion gives it) or more, is left as
// it is: points of zeros pad m, and padded directions take an infinite
// peak. c, s, x1, x2 and peak 64-byte aligned.
typedef void (*MeasuresPeaks)(const double* c, const double* s, int count, const double* x1,
                              const double* x2, int m, double bound, double* peak);

// True when every sample of a1[0 .. n-1] and a2[0 .. n-1] is zero or of a
// magnitude in [2^-200, 2^200] (a NaN or an infinity is not); *sum is then
// the sum of the n values fl(|a1[k]| + |a2[k]|), added in some order (its
// n - 1 roundings, whatever the order, each within 2^-53 of a partial sum,
// which is at most the exact sum), and *most the largest of them.
typedef bool (*MeasuresRange)(const double* a1, const double* a2, int n, double* sum, double* most);

// Samples a call of MeasuresMotion steps at most: a multiple of 8.
constexpr int MEASURES_CHUNK = 64;

// For the intervals i < m (m <= MEASURES_CHUNK) of the components a1 and a2
// (a1[0 .. m], a2[0 .. m] read), the velocities and displacements stepped
// from state = {v1, v2, d1, d2} as the plain loop steps them, a0 = a[i] and
// a1 = a[i+1] of each component:
//   d = (d + v * dt) + ((2 * a0 + a1) * dt2) / 6,  v = v + ((a0 + a1) * dt) / 2
// each step's values into v1s[i], v2s[i], d1s[i] and d2s[i] and the last
// into state; bounds[0] and bounds[1] the largest fl(|v1| + |v2|) and
// fl(|d1| + |d2|) over the steps (0 for none). Where sums is not null,
// each component's integral of a^2 over each interval,
//   sq = (dt * ((a0 * a0 + a0 * a1) + a1 * a1)) / 3,
// summed in order into sums[0] and sums[1], and (0 + sq1) + sq2 into
// sums[2], the pair's cumulative as the plain loop sums it. The increments
// are formed a vector of intervals at a time. The output arrays 64-byte
// aligned.
typedef void (*MeasuresMotion)(const double* a1, const double* a2, int m, double dt, double dt2,
                               double* state, double* v1s, double* v2s, double* d1s, double* d2s,
                               double* bounds, double* sums);

struct MeasuresOps {
    MeasuresRotated rotated;
    MeasuresPeaks peaks;
    MeasuresMotion motion;
    MeasuresRange range;
};

// Each path's table, defined in its kernel file where the build has it
// (instruction_sets.h), the operations themselves of internal linkage.
extern const MeasuresOps MEASURES_SSE2_OPS;
extern const MeasuresOps MEASURES_AVX_OPS;
extern const MeasuresOps MEASURES_AVX512_OPS;
