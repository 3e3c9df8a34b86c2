// The rotation directions a pair's percentiles need measured, and the
// percentiles once they are: the bounds of direction_bounds.h.
#include "measures/direction_bounds.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative widening of every bound, for the rounding of its own arithmetic:
// the weights alpha and beta come from determinants of unit vectors at
// least a degree apart (so at least sin(1 degree) = 0.017, each formed to
// about 2^-52 absolute), then a reciprocal and a product: each to a few parts
// in 1e14, far inside 2^-36.
constexpr double WIDEN = 0x1p-36;

// Direction v of the circle taken twice, v any integer: w_j for v = j + 360 m
// and -w_j for v = j + 180 + 360 m (j from 0 to ROTD_ANGLES - 1). The v
// asked for lie within a turn or two of 0 .. ROTD_ANGLES - 1, so a few
// half turns added or taken off find j, where a division would cost more.
int directionOf(int v, bool* flipped)
{
    bool odd = false;
    while (v < 0) {
        v += ROTD_ANGLES;
        odd = !odd;
    }
    while (v >= ROTD_ANGLES) {
        v -= ROTD_ANGLES;
        odd = !odd;
    }
    *flipped = odd;
    return v;
}

struct Vector {
    double c, s;
};

Vector vectorOf(const double* c, const double* s, int v)
{
    bool flipped = false;
    const int j = directionOf(v, &flipped);
    return flipped ? Vector{-c[j], -s[j]} : Vector{c[j], s[j]};
}

// alpha and beta with w = alpha x + beta y, each as its numerator over the
// determinant of x and y.
struct Weights {
    double alphaTop, betaTop, det;
};

Weights weightsOf(Vector w, Vector x, Vector y)
{
    return Weights{w.c * y.s - w.s * y.c, x.c * w.s - x.s * w.c, x.c * y.s - x.s * y.c};
}

constexpr unsigned char HAS_UPPER = 1, HAS_BELOW = 2, HAS_ABOVE = 4;

// Ranks at most this many are placed one by one; more, by a whole sort.
constexpr int FEW_RANKS = 8;

// v[ranks[m]] for each of the count ranks (ascending) set to the value the
// sorted order of v[0 .. ROTD_ANGLES-1] has there, the others in no order:
// each rank by a selection over the part above the one before, whose
// values are all at or above it. The values are the sorted order's own,
// whichever way they are found.
void placeRanks(double* v, const int* ranks, int count)
{
    if (count > FEW_RANKS) {
        std::sort(v, v + ROTD_ANGLES);
        return;
    }
    int start = 0;
    for (int m = 0; m < count; ++m) {
        // The least or the largest of the part by a pass, others by a
        // selection.
        const int r = ranks[m];
        if (r == start) {
            std::iter_swap(v + r, std::min_element(v + start, v + ROTD_ANGLES));
        } else if (r == ROTD_ANGLES - 1) {
            std::iter_swap(v + r, std::max_element(v + start, v + ROTD_ANGLES));
        } else {
            std::nth_element(v + start, v + r, v + ROTD_ANGLES);
        }
        start = r + 1;
    }
}

}  // namespace

void directionWeights(const double* c, const double* s, const unsigned char* known,
                      DirectionWeights* w)
{
    // The known directions in order, and the same a half turn before and
    // after (knowing w_j is knowing -w_j): from[t + 2] for t from -2 to
    // count + 1, so that the two nearest on each side of any v in 0 ..
    // ROTD_ANGLES - 1 are in the list. At least 4 are known.
    int from[ROTD_ANGLES + 4];
    int count = 0;
    for (int j = 0; j < ROTD_ANGLES; ++j) {
        if (known[j] != 0) {
            from[2 + count++] = j;
        }
    }
    from[0] = from[count] - ROTD_ANGLES;
    from[1] = from[count + 1] - ROTD_ANGLES;
    from[count + 2] = from[2] + ROTD_ANGLES;
    from[count + 3] = from[3] + ROTD_ANGLES;
    // below: the place in from of the nearest known direction under j.
    int below = 1;
    for (int j = 0; j < ROTD_ANGLES; ++j) {
        w->known[j] = known[j];
        w->has[j] = 0;
        while (from[below + 1] < j) {
            ++below;
        }
        if (known[j] != 0) {
            continue;
        }
        bool flipped = false;
        // The nearest known directions below (i, then h) and above (k, then
        // l), as integers of the circle taken twice.
        const int i = from[below], h = from[below - 1];
        const int k = from[below + 1], l = from[below + 2];
        w->h[j] = directionOf(h, &flipped);
        w->i[j] = directionOf(i, &flipped);
        w->k[j] = directionOf(k, &flipped);
        w->l[j] = directionOf(l, &flipped);
        const Vector at = vectorOf(c, s, j);
        if (k - i < ROTD_ANGLES) {
            const Weights u = weightsOf(at, vectorOf(c, s, i), vectorOf(c, s, k));
            const double r = 1.0 / u.det;
            w->upperI[j] = u.alphaTop * r;
            w->upperK[j] = u.betaTop * r;
            w->has[j] |= HAS_UPPER;
        }
        if (j - h < ROTD_ANGLES) {
            // w_i = alpha w_h + beta w_j: 1 / beta and alpha / beta.
            const Weights u = weightsOf(vectorOf(c, s, i), vectorOf(c, s, h), at);
            const double r = 1.0 / u.betaTop;
            w->belowI[j] = u.det * r;
            w->belowH[j] = u.alphaTop * r;
            w->has[j] |= HAS_BELOW;
        }
        if (l - j < ROTD_ANGLES) {
            // w_k = alpha w_j + beta w_l: 1 / alpha and beta / alpha.
            const Weights u = weightsOf(vectorOf(c, s, k), at, vectorOf(c, s, l));
            const double r = 1.0 / u.alphaTop;
            w->aboveK[j] = u.det * r;
            w->aboveL[j] = u.betaTop * r;
            w->has[j] |= HAS_ABOVE;
        }
    }
}

void directionBounds(const DirectionWeights& w, const double* value, double error, double* lo,
                     double* hi)
{
    const double e = error;
    for (int j = 0; j < ROTD_ANGLES; ++j) {
        if (w.known[j] != 0) {
            lo[j] = hi[j] = value[j];
            continue;
        }
        const double fh = value[w.h[j]], fi = value[w.i[j]];
        const double fk = value[w.k[j]], fl = value[w.l[j]];
        double upper = INFINITY, lower = 0.0;
        if ((w.has[j] & HAS_UPPER) != 0) {
            const double up = (w.upperI[j] * (fi + e) + w.upperK[j] * (fk + e)) + e;
            upper = up + WIDEN * up;
        }
        if ((w.has[j] & HAS_BELOW) != 0) {
            const double p = (fi - e) * w.belowI[j], q = w.belowH[j] * (fh + e);
            lower = std::max(lower, ((p - q) - e) - WIDEN * ((fi * w.belowI[j] + q) + e));
        }
        if ((w.has[j] & HAS_ABOVE) != 0) {
            const double p = (fk - e) * w.aboveK[j], q = w.aboveL[j] * (fl + e);
            lower = std::max(lower, ((p - q) - e) - WIDEN * ((fk * w.aboveK[j] + q) + e));
        }
        lo[j] = lower;
        hi[j] = upper;
    }
}

void percentileRanks(const double* percentiles, int nq, unsigned char* rank)
{
    std::fill(rank, rank + ROTD_ANGLES, static_cast<unsigned char>(0));
    for (int q = 0; q < nq; ++q) {
        // rotdPercentile's place, pos = (nn / 100) * 180 + 0.5, reads the
        // sorted values at floor(pos) - 1 and floor(pos), within 0 .. 179.
        const double pos = (percentiles[q] / 100.0) * ROTD_ANGLES + 0.5;
        if (std::isnan(pos)) {
            continue;
        }
        const double at =
            std::min(std::max(std::floor(pos), 1.0), static_cast<double>(ROTD_ANGLES));
        const int r = static_cast<int>(at) - 1;
        rank[r] = 1;
        rank[std::min(r + 1, ROTD_ANGLES - 1)] = 1;
    }
}

int directionsNeeded(const DirectionWeights& w, const double* value, double error,
                     const unsigned char* rank, unsigned char* need)
{
    double lo[ROTD_ANGLES], hi[ROTD_ANGLES], loOrdered[ROTD_ANGLES], hiOrdered[ROTD_ANGLES];
    directionBounds(w, value, error, lo, hi);
    std::copy(lo, lo + ROTD_ANGLES, loOrdered);
    std::copy(hi, hi + ROTD_ANGLES, hiOrdered);
    int ranks[ROTD_ANGLES];
    int ranges = 0;
    for (int r = 0; r < ROTD_ANGLES; ++r) {
        if (rank[r] != 0) {
            ranks[ranges++] = r;
        }
    }
    placeRanks(loOrdered, ranks, ranges);
    placeRanks(hiOrdered, ranks, ranges);
    // The order statistic at rank r lies in [lo's, hi's value at rank r of
    // their sorted orders]: r values are at or below it, each at or above
    // its lower bound.
    double from[ROTD_ANGLES], to[ROTD_ANGLES];
    for (int m = 0; m < ranges; ++m) {
        from[m] = loOrdered[ranks[m]];
        to[m] = hiOrdered[ranks[m]];
    }
    int count = 0;
    for (int j = 0; j < ROTD_ANGLES; ++j) {
        if (w.known[j] != 0 || need[j] != 0) {
            continue;
        }
        for (int m = 0; m < ranges; ++m) {
            if (!(hi[j] < from[m] || lo[j] > to[m])) {
                need[j] = 1;
                ++count;
                break;
            }
        }
    }
    return count;
}

void settleUnknown(const DirectionWeights& w, double* value, double error)
{
    double lo[ROTD_ANGLES], hi[ROTD_ANGLES];
    directionBounds(w, value, error, lo, hi);
    std::copy(lo, lo + ROTD_ANGLES, value);
}
