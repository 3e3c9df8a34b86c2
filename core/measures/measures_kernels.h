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

// The directions in groups of 8 (MEASURES_GROUPS, the last three real
// ones and the padding's fourth, the group array padded to 24 with one that
// holds none), and for each group the least and largest c and s of its
// real directions. For a point (x1, x2) the rounded projection on any
// direction of group g lies between
//   low  = fl(fl(x1 * (x1 >= 0 ? cLow : cHigh)) + fl(x2 * (x2 >= 0 ? sLow : sHigh)))
//   high = fl(fl(x1 * (x1 >= 0 ? cHigh : cLow)) + fl(x2 * (x2 >= 0 ? sHigh : sLow)))
// (rounding is monotone, and so are the products in c and s, each way by
// the sign of x1 and x2), so its magnitude is at most max(high, -low): a
// group whose least peak is no less raises none there.
constexpr int MEASURES_GROUP = 8;
constexpr int MEASURES_GROUPS = 24;
struct MeasuresGroups {
    alignas(64) double cLow[MEASURES_GROUPS];
    alignas(64) double cHigh[MEASURES_GROUPS];
    alignas(64) double sLow[MEASURES_GROUPS];
    alignas(64) double sHigh[MEASURES_GROUPS];
};

// For every group of directions the point (x1, x2) can raise by that test
// against least[g], the group's least peak, peak[j] for its directions j is
// replaced by projectionMagnitude(x1, x2, c[j], s[j]) where that is
// greater (NaN never replaces a peak) and least[g] made the least of them
// again. The padding's
// peaks and the empty group's least are kept at infinity, which no point
// raises. c, s, peak and least 64-byte aligned.
typedef void (*MeasuresRaise)(const MeasuresGroups& groups, const double* c, const double* s,
                              double x1, double x2, double* peak, double* least);

struct MeasuresOps {
    MeasuresRotated rotated;
    MeasuresRaise raise;
};

// Each path's table, defined in its kernel file where the build has it
// (instruction_sets.h), the operations themselves of internal linkage.
extern const MeasuresOps MEASURES_SSE2_OPS;
extern const MeasuresOps MEASURES_AVX_OPS;
extern const MeasuresOps MEASURES_AVX512_OPS;
