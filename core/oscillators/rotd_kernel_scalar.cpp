// The plain RotD stepping kernel and point operations: one lane, one point,
// one angle after another, on every processor. Exports them as one table,
// ROTD_SCALAR_OPS, and the two filters the vector paths finish with.
#include "rotd_kernels.h"

#include <limits>

namespace {

// Steps one lane through the whole chunk before starting the next, so an oscillator's pairs in
// states are complete only after both its lanes. That is why the boxes and reaches need a second
// pass. x and v carry the state from one call to the next.
void rotdKernelScalar(const double* coef, double* x, double* v, int lanes, const double* excitation,
                      int substeps, double* states, int stride, double* boxes, double* reaches,
                      int boxStride)
{
    for (int l = 0; l < lanes; ++l) {
        // Coefficients lie by column, ROTD_LANES apart, even when fewer lanes are stepped.
        const double* k = coef + l;
        const double a11 = k[0 * ROTD_LANES], a12 = k[1 * ROTD_LANES];
        const double a21 = k[2 * ROTD_LANES], a22 = k[3 * ROTD_LANES];
        const double b11 = k[4 * ROTD_LANES], b12 = k[5 * ROTD_LANES];
        const double b21 = k[6 * ROTD_LANES], b22 = k[7 * ROTD_LANES];
        // The odd lanes read the second component's excitation.
        const int component = l & 1;
        // Lane 5, for example, is component 1 of oscillator 2 and writes from states + 2 * stride
        // + 1, every second double.
        double* out = states + (l >> 1) * stride + component;
        double xs = x[l];
        double vs = v[l];
        for (int s = 0; s < substeps; ++s) {
            const double as = excitation[4 * s + component];
            const double ae = excitation[4 * s + 2 + component];
            // xn and vn both come from the old xs and vs, so neither may be stored back before
            // both are formed. The grouping fixes the rounding that every path shares.
            const double xn = ((a11 * xs + a12 * vs) - b11 * as) - b12 * ae;
            const double vn = ((a21 * xs + a22 * vs) - b21 * as) - b22 * ae;
            out[2 * s] = xn;
            xs = xn;
            vs = vn;
        }
        x[l] = xs;
        v[l] = vs;
    }
    // Each oscillator's points, a block at a time, once both lanes are done.
    for (int o = 0; o < lanes / 2; ++o) {
        const double* p = states + o * stride;
        for (int b = 0; b * ROTD_BLOCK < substeps; ++b) {
            const int end = (b + 1) * ROTD_BLOCK < substeps ? (b + 1) * ROTD_BLOCK : substeps;
            double* box = boxes + o * boxStride + 4 * b;
            // A block of nothing but NaN keeps these infinities, so its reaches come out infinite
            // and the scan cannot drop it.
            box[0] = box[1] = -std::numeric_limits<double>::infinity();
            box[2] = box[3] = std::numeric_limits<double>::infinity();
            for (int i = b * ROTD_BLOCK; i < end; ++i) {
                for (int c = 0; c < 2; ++c) {
                    const double a = p[2 * i + c];
                    // Strict, and false for NaN, as the vector maximum and minimum.
                    box[c] = a > box[c] ? a : box[c];
                    box[c + 2] = a < box[c + 2] ? a : box[c + 2];
                }
            }
            // The larger magnitude of the two ends: a maximum of 3 and a minimum of -5 compare 3
            // with 5 and give 5, so the reach is 25.
            const double a1 = box[0] > -box[2] ? box[0] : -box[2];
            const double a2 = box[1] > -box[3] ? box[1] : -box[3];
            reaches[o * boxStride + 2 * b] = a1 * a1;
            reaches[o * boxStride + 2 * b + 1] = a2 * a2;
        }
    }
}

}  // namespace

// Runs rotdScanRest over all blocks from an empty list. left needs room for count entries, because
// each block's index is written before it is known whether it stays.
int rotdScanScalar(const double* reaches, int count, double disc, double outer, int* left,
                   int* beyond, int* top, double* furthest)
{
    // Below any sum of squares, so even a reach of 0 counts as a first maximum, while NaN never
    // does.
    double best[3] = {-1.0, -1.0, -1.0};
    top[0] = top[1] = top[2] = 0;
    *beyond = 0;
    const int lefts = rotdScanRest(reaches, 0, count, disc, outer, left, 0, beyond, top, best);
    *furthest = best[0];
    return lefts;
}

int rotdSiftScalar(const double* pts, int pitch, int n, const double* bounds, double* out, int kept)
{
    for (int i = 0; i < n; ++i) {
        const double x1 = pts[pitch * i], x2 = pts[pitch * i + 1];
        const bool harmless = rotdHarmless(x1, x2, bounds);
        // Written before the verdict counts, and overwritten by the next point if this one is
        // harmless. Since x1 and x2 are read first and kept never passes i when it starts at 0,
        // sifting in place loses no unread point.
        out[2 * kept] = x1;
        out[2 * kept + 1] = x2;
        kept += harmless ? 0 : 1;
    }
    return kept;
}

namespace {

// Four chains at a time, so that the comparisons do not wait on each other.
int rotdFurthestScalar(const double* pts, int pitch, int from, int to)
{
    // Every chain starts at from, which is therefore the answer when all points are NaN.
    int at[4] = {from, from, from, from};
    double reach[4] = {-1.0, -1.0, -1.0, -1.0};
    int i = from;
    for (; i + 4 <= to; i += 4) {
        for (int c = 0; c < 4; ++c) {
            const double* q = pts + pitch * (i + c);
            const double r2 = q[0] * q[0] + q[1] * q[1];
            // The index must be updated before reach[c], since both lines compare with the old
            // reach.
            at[c] = r2 > reach[c] ? i + c : at[c];
            reach[c] = r2 > reach[c] ? r2 : reach[c];
        }
    }
    // The up to three points left over join chain 0. They come after all it has seen, so the
    // strict comparison still keeps the first of equals.
    for (; i < to; ++i) {
        const double* q = pts + pitch * i;
        const double r2 = q[0] * q[0] + q[1] * q[1];
        at[0] = r2 > reach[0] ? i : at[0];
        reach[0] = r2 > reach[0] ? r2 : reach[0];
    }
    int best = 0;
    for (int c = 1; c < 4; ++c) {
        // Chains interleave, so a tie goes to the lower index: if chain 0 holds point 8 and chain
        // 1 point 5 at the same reach, 5 wins.
        const bool further =
            reach[c] > reach[best] || (reach[c] == reach[best] && at[c] < at[best]);
        best = further ? c : best;
    }
    return at[best];
}

}  // namespace

int rotdBoxesScalar(const double* corners, int count, const double* bounds, unsigned char* inside)
{
    int in = 0;
    for (int b = 0; b < count; ++b) {
        bool all = true;
        for (int h = 0; h < 4; ++h) {
            // Corners are four (x1, x2) pairs per box; once one fails, the rest are not tested.
            all = all && rotdHarmless(corners[8 * b + 2 * h], corners[8 * b + 2 * h + 1], bounds);
        }
        inside[b] = all ? 1 : 0;
        in += inside[b];
    }
    return in;
}

namespace {

// Takes points packed two doubles apart, as rotdSiftScalar writes them, not at a kernel's pitch.
void rotdRaiseScalar(double* peak, const double* c, const double* s, const double* pts, int n)
{
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < ROTD_ANGLES; ++k) {
            const double a = projectionMagnitude(pts[2 * i], pts[2 * i + 1], c[k], s[k]);
            // Strict, and false for NaN: a NaN never replaces a peak.
            peak[k] = a > peak[k] ? a : peak[k];
        }
    }
}

void rotdBoundsScalar(const double* peak, double* heights, const double* secants, const int* start,
                      int rows, double* rho)
{
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        // The second copy lets a row's angles run past the end without wrapping. With 180 angles
        // and a start of 170, i = 15 reads heights[185], which is peak 5.
        heights[k] = heights[k + ROTD_ANGLES] = rotdHeld(peak[k]);
    }
    // Every angle: the early stop of the vector paths changes nothing.
    for (int j = 0; j < rows; ++j) {
        const double* row = secants + j * ROTD_ANGLES;
        const double* h = heights + start[j];
        double m = h[0] * row[0];
        for (int i = 1; i < ROTD_ANGLES; ++i) {
            const double p = h[i] * row[i];
            m = p < m ? p : m;
        }
        rho[j] = m;
    }
}

void rotdRangeScalar(const double* peak, double* least, double* most)
{
    // Starting from peak[0] relies on no peak being NaN: one there would fail every comparison and
    // stay as both results.
    double lo = peak[0], hi = peak[0];
    for (int k = 1; k < ROTD_ANGLES; ++k) {
        lo = peak[k] < lo ? peak[k] : lo;
        hi = peak[k] > hi ? peak[k] : hi;
    }
    *least = lo;
    *most = hi;
}

void rotdCountScalar(const double* peak, const double* pivot, int* below)
{
    for (int i = 0; i < ROTD_PIVOTS; ++i) {
        int count = 0;
        for (int k = 0; k < ROTD_ANGLES; ++k) {
            // Equal peaks are not counted: peaks 1, 2, 2, 5 with pivot 2 give 1.
            count += peak[k] < pivot[i] ? 1 : 0;
        }
        below[i] = count;
    }
}

int rotdPickScalar(const double* peak, double a, double b, double* out)
{
    int m = 0;
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        // Stored first and kept only if m advances, so m never exceeds k and ROTD_ANGLES slots
        // suffice. Both ends are included: peaks 1, 2, 5, 4 with a = 2 and b = 4 leave 2, 4 and
        // return 2.
        out[m] = peak[k];
        m += peak[k] < a || b < peak[k] ? 0 : 1;
    }
    return m;
}

// Fills at most limit substeps and leaves (k, m) where the next call resumes. Both records need
// intervals + 1 samples, as each interval reads the sample after it.
int rotdExcitationScalar(const double* p1, const double* p2, int intervals, int n, int* k, int* m,
                         int limit, double* out)
{
    int s = 0;
    int kk = *k;
    // This branch neither reads nor writes *m.
    if (n == 1) {
        // The same operations written out for one substep an interval:
        // x / 1 and 1 * x are x itself; 0 * x is kept (it is -0 for a
        // negative x).
        const int end = intervals - kk < limit ? intervals : kk + limit;
        for (; kk < end; ++kk, ++s) {
            const double q1 = p1[kk], q2 = p2[kk];
            const double da1 = p1[kk + 1] - q1;
            const double da2 = p2[kk + 1] - q2;
            double* e = out + 4 * s;
            // Dropping the zero product could change the sign of a zero: with q1 = -0 and a
            // positive rise the sum is +0.
            e[0] = 0.0 * da1 + q1;
            e[1] = 0.0 * da2 + q2;
            e[2] = da1 + q1;
            e[3] = da2 + q2;
        }
        *k = kk;
        return s;
    }
    int mm = *m;
    while (s < limit && kk < intervals) {
        const double q1 = p1[kk];
        const double q2 = p2[kk];
        // Samples 2 and 4 with n = 4 give a rise of 0.5 a substep; substep 1 then runs from 2.5 to
        // 3.
        const double da1 = (p1[kk + 1] - q1) / n;
        const double da2 = (p2[kk + 1] - q2) / n;
        // Each end formed once: a substep's last is the next one's first.
        // The count mm is held as a double (exact), as the products take it.
        double count = mm;
        // Formed from mm rather than carried over, so an interval cut by limit resumes with the
        // same values as an uncut one.
        double as1 = count * da1 + q1, as2 = count * da2 + q2;
        for (; mm < n && s < limit; ++mm, ++s) {
            count += 1.0;
            const double ae1 = count * da1 + q1, ae2 = count * da2 + q2;
            double* e = out + 4 * s;
            e[0] = as1;
            e[1] = as2;
            e[2] = ae1;
            e[3] = ae2;
            as1 = ae1;
            as2 = ae2;
        }
        // Moves on even when limit falls exactly on an interval's end, so *m stays below n. With n
        // = 4 and limit 6, a start at (0, 0) ends at (1, 2).
        if (mm == n) {
            ++kk;
            mm = 0;
        }
    }
    *k = kk;
    *m = mm;
    return s;
}

}  // namespace

// Initialised by position, so the entries must follow the field order of RotdOps. The 2 is the
// pitch the kernel writes at; the null mixed kernel must not be called through this table.
const RotdOps ROTD_SCALAR_OPS = {rotdKernelScalar,
                                 2,
                                 rotdScanScalar,
                                 rotdSiftScalar,
                                 rotdBoxesScalar,
                                 rotdFurthestScalar,
                                 rotdRaiseScalar,
                                 rotdBoundsScalar,
                                 rotdSectorsScalar,
                                 rotdRangeScalar,
                                 rotdCountScalar,
                                 rotdPickScalar,
                                 rotdExcitationScalar,
                                 nullptr,
                                 0};
