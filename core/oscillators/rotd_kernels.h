// The stepping kernels of the RotD spectrum (both components of several
// oscillators at once) and the operations on the points they write: their
// contracts, and the table of them each instruction set's file exports.
#pragma once

#include <cmath>

#include "instruction_sets.h"
#include "rotd_peaks.h"
#include "stop_check.h"

// The batches, their lanes, the vectors in flight, the chunks of
// excitation, the blocks and sectors below: rotd_tuning.h.

// A kernel advances lanes l = 0 .. lanes-1 over substeps s = 0 .. substeps-1
// by the recurrence of peakPseudoAcceleration,
//   x' = ((A11*x + A12*v) - B11*as) - B12*ae
//   v' = ((A21*x + A22*v) - B21*as) - B22*ae,   x = x', v = v',
// every lane with the same IEEE operations in the same order, and writes
// x' after substep s to states[(l/P)*stride + P*s + l%P], P the kernel's
// pitch (RotdOps: 2 for the plain loop and SSE2, 4 for AVX, 8 for
// AVX-512): the points
// (x1, x2) of the P/2 oscillators of a vector interleaved substep after
// substep, so that a vector goes out in one store, each point P doubles
// after the one before. Coefficient r (StepCoefficients
// order) of lane l is coef[r*ROTD_LANES + l]; the excitation of an even lane
// is as = excitation[4s], ae = excitation[4s+2], of an odd lane as =
// excitation[4s+1], ae = excitation[4s+3]. Reads and writes x and v
// [0..lanes-1]. lanes is a multiple of the kernel's vector width (2, 4 or
// 8) and at most ROTD_LANES; every pointer is 16-byte aligned and stride even.
// For each block of ROTD_BLOCK substeps (counted from the chunk's first; the
// last may be short), the box of an oscillator's points over it: the
// largest x1 and x2 and the smallest (NaN ignored; -infinity and infinity
// for none) at boxes[(l/2)*boxStride + 4b] and the three doubles after it,
// and a1*a1 and a2*a2, a1 and a2 the larger magnitude of its ends in x1 and
// in x2 (infinite for a block of NaN), at reaches[(l/2)*boxStride + 2b] and
// the double after it: their sum, rounded, is the squared distance of its
// furthest corner (rotdReach).
// The squared distance of a block's furthest corner from its squares
// (RotdKernel): reaches[2b] + reaches[2b + 1].
inline double rotdReach(const double* reaches, int b)
{
    return reaches[2 * b] + reaches[2 * b + 1];
}

typedef void (*RotdKernel)(const double* coef, double* x, double* v, int lanes,
                           const double* excitation, int substeps, double* states, int stride,
                           double* boxes, double* reaches, int boxStride);

// What rotdPeaks does with the points the kernels write, in the same
// instruction sets. None of it changes a result: each either raises peaks
// exactly as the plain rule does or proves that points raise none.
//
// The sectors: a point (x1, x2), turned half a turn when x2 is negative
// (its projections' magnitudes do not change), lies on the ray of
// t = x1 / (|x1| + |x2|) in [-1, 1], t = 1 along x1 and t = -1 opposite;
// sector j holds 1 - 2(j+1)/S <= t <= 1 - 2j/S (S = ROTD_SECTORS).

// The sector of (x1, x2), as every path finds it: t formed as above (the
// sign taken by x2's sign bit), j = trunc((1 - t) * S/2) held to 0 .. S-1,
// and 0 for a NaN t (the origin, a NaN or infinite coordinate).
inline int rotdSector(double x1, double x2)
{
    const double den = (x1 < 0.0 ? -x1 : x1) + (x2 < 0.0 ? -x2 : x2);
    const double t = (std::signbit(x2) ? -x1 : x1) / den;
    double f = (1.0 - t) * (ROTD_SECTORS / 2);
    f = f > 0.0 ? f : 0.0;
    f = f < ROTD_SECTORS - 1 ? f : ROTD_SECTORS - 1;
    return static_cast<int>(f);
}

// The bounds of a sector j, ROTD_BOUND doubles at bounds[ROTD_BOUND*j]: a
// point (x1, x2) of the sector, turned as above to (y1, y2) = (x1, x2) or
// (-x1, -x2) so that y2 is not negative, is proven harmless when its
// rounded x1*x1 + x2*x2 is below rho2 = bounds[ROTD_BOUND*j], or when
// |x1| + |x2| is below ROTD_CHORD_REACH and the rounded n1*y1 + n2*y2 is
// below c, (n1, n2, c) the next three: the half-plane of the chord between
// two points the peaks prove harmless on the sector's edges (c is
// -infinity where that proves nothing).
constexpr int ROTD_BOUND = 4;
constexpr double ROTD_CHORD_REACH = 0x1p460;

// That test in plain arithmetic, as every path makes it; the origin is
// harmless too, and so is a point with a NaN coordinate.
inline bool rotdHarmless(double x1, double x2, const double* bounds)
{
    const double* b = bounds + ROTD_BOUND * rotdSector(x1, x2);
    const double r2 = x1 * x1 + x2 * x2;
    const double den = (x1 < 0.0 ? -x1 : x1) + (x2 < 0.0 ? -x2 : x2);
    const double y1 = std::signbit(x2) ? -x1 : x1;
    const double y2 = x2 < 0.0 ? -x2 : x2;
    return !(r2 >= b[0]) || (den < ROTD_CHORD_REACH && b[1] * y1 + b[2] * y2 < b[3]) || den == 0.0;
}

// Appends to out[2*kept ..] the points (x1, x2) = (pts[pitch*i],
// pts[pitch*i+1]), i = 0 .. n-1, that the bounds (ROTD_BOUND a sector, then
// the same by column, as RotdPeaks holds them, rotd_bounds.h) do not prove
// harmless by rotdHarmless's test, in order, and returns the new count
// (bounds 32-byte aligned). out may be pts when kept is 0: the slots after
// the last kept point are written to even where no point is kept, but none
// beyond those of the points read, none at or past out[2*(kept + n)].
typedef int (*RotdSift)(const double* pts, int pitch, int n, const double* bounds, double* out,
                        int kept);

// Over the blocks b = 0 .. count-1 of a segment, from their squares
// (reaches, RotdKernel): lists in left those whose reach (rotdReach) is not
// below disc, a NaN one too, and returns how many; sets *beyond to how many
// reaches are not below outer, top[0] to the first block of the largest
// reach and *furthest to it, top[1] and top[2] to the first of the largest
// reaches[2b] and reaches[2b+1] (-1 the largest so far to begin with, NaN
// passed over: block 0 and -1 where none is above it).
typedef int (*RotdScan)(const double* reaches, int count, double disc, double outer, int* left,
                        int* beyond, int* top, double* furthest);

// RotdScan's rule over blocks from .. count-1, after those before them:
// appends to left[lefts ..], returns the new count; adds to *beyond; raises
// best[0..2] (the largest reach, reaches[2b], reaches[2b+1]) and top[0..2]
// (their first blocks) only where strictly above them. Without a branch on
// the blocks, which follow no pattern.
inline int rotdScanRest(const double* reaches, int from, int count, double disc, double outer,
                        int* left, int lefts, int* beyond, int* top, double* best)
{
    int more = 0;
    for (int k = from; k < count; ++k) {
        const double s1 = reaches[2 * k], s2 = reaches[2 * k + 1];
        const double r2 = s1 + s2;
        left[lefts] = k;
        lefts += r2 < disc ? 0 : 1;
        more += r2 < outer ? 0 : 1;
        top[0] = r2 > best[0] ? k : top[0];
        best[0] = r2 > best[0] ? r2 : best[0];
        top[1] = s1 > best[1] ? k : top[1];
        best[1] = s1 > best[1] ? s1 : best[1];
        top[2] = s2 > best[2] ? k : top[2];
        best[2] = s2 > best[2] ? s2 : best[2];
    }
    *beyond += more;
    return lefts;
}

// The index i in from .. to-1 of the point (pts[pitch*i], pts[pitch*i+1]) with the
// largest rounded x1*x1 + x2*x2 (the first of equals, NaN passed over;
// from when all are NaN).
typedef int (*RotdFurthest)(const double* pts, int pitch, int from, int to);

// inside[b] = 1 when each of the four points corners[8b .. 8b+7] is
// harmless by the test of RotdSift, else 0; returns how many are 1. The four
// corners of a box harmless, every point of the box is: a point x of the box
// is a convex combination of the corners c, so along each direction w its
// exact |x . w| (1 + 2^-40) + 2^-50.1 |x| is at most the same combination
// of the corners', which either test keeps at most the peak (rotdBoundsOf in
// rotd_bounds.cpp argues it); and those margins cover the rounding of x's
// projection (5u |x|, u = 2^-53).
typedef int (*RotdBoxes)(const double* corners, int count, const double* bounds,
                         unsigned char* inside);

// The plain rule at the points (x1, x2) = (pts[2i], pts[2i+1]), i = 0 ..
// n-1, one after another: for every angle k, peak[k] is replaced by
// projectionMagnitude(x1, x2, c[k], s[k]) where that is greater. peak, c
// and s 16-byte aligned.
typedef void (*RotdRaise)(double* peak, const double* c, const double* s, const double* pts, int n);

// A peak's height as the bounds take it: held to [2^-400, 2^400], 0 below
// (a smaller height bounds less; rotdBoundsOf in rotd_bounds.cpp says why).
constexpr double ROTD_HELD_LOW = 0x1p-400, ROTD_HELD_HIGH = 0x1p400;
inline double rotdHeld(double h)
{
    const double capped = h <= ROTD_HELD_HIGH ? h : ROTD_HELD_HIGH;
    return h >= ROTD_HELD_LOW ? capped : 0.0;
}

// heights[k] = heights[k + ROTD_ANGLES] = rotdHeld(peak[k]), k = 0 ..
// ROTD_ANGLES-1 (no peak NaN; heights has room for 2*ROTD_ANGLES, so that
// each row's angles lie one after another); then rho[j], j = 0 .. rows-1,
// = the smallest rounded heights[start[j] + i] * secants[j*ROTD_ANGLES + i]
// over i = 0 .. ROTD_ANGLES-1 (each secant row grows away from its middle,
// i = ROTD_ANGLES/2). The vector paths take the middle angles first and the
// rest only when the next secant on either side times the least height is
// below the smallest so far: otherwise the rest cannot be smaller, so the
// result is the same.
typedef void (*RotdBounds)(const double* peak, double* heights, const double* secants,
                           const int* start, int rows, double* rho);

// Each sector's bounds from the reaches rho[0..ROTD_SECTORS] along its
// edge rays (rho[ROTD_SECTORS] = rho[0], the last sector's lower edge being
// ray 0 turned) and through[j], the least over the angles whose line runs
// through sector j of their height times THROUGH (infinite for none), by
// the recipe rotdBoundsOf argues (rotd_bounds.cpp): for j = 0 ..
// ROTD_SECTORS-1, with ra = rho[j], rb = rho[j+1] and the rays' unit vectors
// (e1[j], e2[j]) and (e1[j+1], e2[j+1]), r = the smaller of ra, rb and
// through[j]; q = r (1 - 2^-40), rho2 = (q q)(1 - 2^-40); the chord between
// qa e_a and qb e_b (qa = ra (1 - 2^-40), qb likewise), its normal (n1, n2)
// over R = max(qa, qb)(1 + 2^-40) and c, written where it is sound, else 0,
// 0, -infinity: into bounds[ROTD_BOUND*j ..] (rotdHarmless's order) and the
// same by column after them (RotdPeaks, rotd_bounds.h); disc the least
// rho2, outer the largest. Every path does the same IEEE operations on
// each sector. rho, through, e1 and e2 hold at least ROTD_SECTORS + 1
// doubles; bounds 32-byte aligned.
typedef void (*RotdSectors)(const double* rho, const double* through, const double* e1,
                            const double* e2, double* bounds, double* disc, double* outer);

// The passes over an oscillator's ROTD_ANGLES peaks that its order
// statistics take (rotdPlaceOrderStatistics, rotd_percentiles.h); no peak is
// NaN. RotdRange puts the least peak in *least and the largest in *most.
// RotdCount sets below[i] to how many peaks are below pivot[i], i = 0 ..
// ROTD_PIVOTS-1. RotdPick copies the peaks v with a <= v <= b to out (room
// for ROTD_ANGLES), in no particular order, and returns how many.
typedef void (*RotdRange)(const double* peak, double* least, double* most);
typedef void (*RotdCount)(const double* peak, const double* pivot, int* below);
typedef int (*RotdPick)(const double* peak, double a, double b, double* out);

// Writes the excitation ends of the next substeps of both components, from
// substep m of interval k on (both counted from 0), n substeps per interval:
// out[4s] = as of p1, out[4s+1] = as of p2, out[4s+2] and out[4s+3] the ae,
// each formed as peakPseudoAcceleration forms it (afresh from the interval's
// first sample, never accumulated). Stops at limit substeps or at the end of
// the record; advances (k, m) and returns how many substeps it wrote. out
// 16-byte aligned.
typedef int (*RotdExcitation)(const double* p1, const double* p2, int intervals, int n, int* k,
                              int* m, int limit, double* out);

// The kernel for a batch of mixed substep counts, with the excitation
// formed as it goes, as RotdExcitation forms it but each lane with its own
// count, counts[l] (a whole number, the same for both lanes of an
// oscillator): from substep m of interval k (both advanced, as there),
// every interval taking `longest` substeps (the largest of the counts), of
// which a lane steps the first counts[l] and then waits, its point written
// again (which raises no peak). At most limit substeps, a multiple of
// ROTD_BLOCK unless the record ends first; returns how many. For batches
// of a few vectors of one count or of neighbouring counts, whose chains
// leave the cycles for forming the excitation. Null on the plain path.
typedef int (*RotdMixedKernel)(const double* coef, const double* counts, double* x, double* v,
                               int lanes, const double* p1, const double* p2, int intervals,
                               int longest, int* k, int* m, int limit, double* states, int stride,
                               double* boxes, double* reaches, int boxStride);

// The operations of one path: its kernel and its pitch, the lanes it steps
// at a time and writes points at (2 for the plain loop and SSE2, 4 for AVX,
// 8 for AVX-512), the filter's and the bounds', the order statistics', the
// excitation's, the kernel of mixed counts (none on the plain path) and the
// oscillators a batch of it holds: one unit of its vectors in flight.
struct RotdOps {
    RotdKernel kernel;
    int pitch;
    RotdScan scan;
    RotdSift sift;
    RotdBoxes boxes;
    RotdFurthest furthest;
    RotdRaise raise;
    RotdBounds bounds;
    RotdSectors sectors;
    RotdRange range;
    RotdCount count;
    RotdPick pick;
    RotdExcitation excitation;
    RotdMixedKernel mixed;
    int mixedUnit;
};

// Each path's table, defined in its kernel file where the build has it
// (instruction_sets.h), the operations themselves of internal linkage: the
// plain loops (rotd_kernel_scalar.cpp), built everywhere, any even lanes;
// two lanes (one oscillator) per vector, SSE2; four (two oscillators),
// 256-bit AVX, lanes a multiple of 4; eight (four oscillators), 512-bit
// AVX-512F, lanes a multiple of 8.
extern const RotdOps ROTD_SCALAR_OPS;
extern const RotdOps ROTD_SSE2_OPS;
extern const RotdOps ROTD_AVX_OPS;
extern const RotdOps ROTD_AVX512_OPS;

// The table of the given path (instruction_sets.h), or the plain loops
// where it is not available.
const RotdOps& rotdOpsFor(Path path);

// Operations shared across the files: the plain filters, with which the
// vector ones finish what their vectors leave, and the SSE2 excitation
// (both components in one vector), which the AVX paths form too.
int rotdScanScalar(const double* reaches, int count, double disc, double outer, int* left,
                   int* beyond, int* top, double* furthest);
int rotdSiftScalar(const double* pts, int pitch, int n, const double* bounds, double* out,
                   int kept);
int rotdBoxesScalar(const double* corners, int count, const double* bounds, unsigned char* inside);
void rotdSectorsScalar(const double* rho, const double* through, const double* e1, const double* e2,
                       double* bounds, double* disc, double* outer);
// The whole numbers 0 .. ROTD_WHOLE_NUMBERS - 1 as doubles (exact), made at
// the first call, the same for every call after it, in any thread: the
// kernels of mixed counts read their substeps' counts from them.
constexpr int ROTD_WHOLE_NUMBERS = 32768;
const double* rotdWholeNumbers();
int rotdExcitationSse2(const double* p1, const double* p2, int intervals, int n, int* k, int* m,
                       int limit, double* out);

// rotdPeaks's table (same arguments and contract, stop included), through
// the given path's operations.
void rotdPeaksWith(const RotdOps& ops, double dt, const double* zetas, int nd,
                   const double* periods, int np, const double* p1, const double* p2, int nr,
                   const double* percentiles, int nq, double* table, double* scratch,
                   StopCheck stop);
