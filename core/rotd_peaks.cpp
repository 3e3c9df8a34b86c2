// The RotD spectrum: oscillators grouped by substep count and stepped by a
// kernel over both components, the rotated peaks taken from the kernel's
// record of every substep end, projecting only the points that bounds of the
// polygon of the peaks so far cannot prove harmless.
#include "rotd_peaks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rotd_kernels.h"
#include "step_coefficients.h"
#include "substep_count.h"
#include "two_pi.h"

namespace {

void rotationDirection(int k, double* c, double* s)
{
    const double pi = 3.141592653589793;
    const double theta = (k * pi) / 180.0;
    *c = std::cos(theta);
    *s = std::sin(theta);
}

}  // namespace

void rotationDirections(double* c, double* s)
{
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        rotationDirection(k, c + k, s + k);
    }
}

double rotdPercentile(const double* sorted, double nn)
{
    const double pos = (nn / 100.0) * ROTD_ANGLES + 0.5;
    if (std::isnan(pos)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (pos <= 1.0) {
        return sorted[0];
    }
    if (pos >= ROTD_ANGLES) {
        return sorted[ROTD_ANGLES - 1];
    }
    const double i = std::floor(pos);
    // Exact: pos lies in (1, 180), so f is a multiple of its last place and
    // 1 - f is exact too.
    const double f = pos - i;
    const int lo = static_cast<int>(i) - 1;
    if (f == 0.0) {
        return sorted[lo];
    }
    return (1.0 - f) * sorted[lo] + f * sorted[lo + 1];
}

namespace {

// The scratch: every point of a segment, the boxes of its blocks and their
// furthest corners' distances, the points one oscillator keeps, and the
// excitation of a whole record formed for every batch of its count.
constexpr long BOXES_AT = 2L * ROTD_BATCH * ROTD_SEGMENT;
constexpr int BOX_STRIDE = 6 * (ROTD_SEGMENT / ROTD_BLOCK);
constexpr int REACHES_AT = 4 * (ROTD_SEGMENT / ROTD_BLOCK);
constexpr long KEPT_AT = BOXES_AT + static_cast<long>(ROTD_BATCH) * BOX_STRIDE;
constexpr long EXCITATION_AT = KEPT_AT + 2 * ROTD_SEGMENT;
// Substeps of the excitation kept for the next batch.
constexpr int EXCITATION_KEPT = 2 * ROTD_SEGMENT;
static_assert(ROTD_SCRATCH == EXCITATION_AT + 4L * EXCITATION_KEPT,
              "the scratch holds one segment and the excitation kept");
static_assert(ROTD_SEGMENT % ROTD_CHUNK == 0 && ROTD_CHUNK % ROTD_BLOCK == 0,
              "chunks start on a block");
static_assert((ROTD_SECTORS & (ROTD_SECTORS - 1)) == 0, "S/2 and the sector edges exact");

// The sectors' edges: ray j at t = 1 - 2j/S, the upper edge of sector j and
// the lower of sector j - 1; the lower edge of the last, at t = -1, is ray
// 0 turned half a turn, along which the peaks bound the same reach.
constexpr int ROTD_RAYS = ROTD_SECTORS;

// The directions; each ray's unit vector e (at ray[2r]) and, for each angle
// k, the factor by which the peak at k bounds the reach along it (raysOf),
// in the order RotdBounds reads them: secant[r*ROTD_ANGLES + i] for the
// angle k = (start[r] + i) mod ROTD_ANGLES, the ray's own at i = 90; and for
// each sector j the angles whose line runs through it, inner[j] ..
// inner[j] + inners[j] - 1.
struct Directions {
    alignas(32) double c[ROTD_ANGLES];
    alignas(32) double s[ROTD_ANGLES];
    alignas(32) double secant[ROTD_RAYS * ROTD_ANGLES];
    double ray[2 * (ROTD_RAYS + 1)];
    int start[ROTD_RAYS];
    int inner[ROTD_SECTORS];
    int inners[ROTD_SECTORS];
};

// The unit vector of the ray of t (rotd_kernels.h): (t, 1 - |t|), scaled.
void rayOf(double t, double* e)
{
    const double y = 1.0 - std::fabs(t);
    const double norm = std::sqrt(t * t + y * y);
    e[0] = t / norm;
    e[1] = y / norm;
}

// The factor of an angle whose line runs through a sector: cos(d) = 1 below.
const double THROUGH = 1.0 / ((1.0 + 0x1p-40) + 0x1p-48);

// A point in sector j at distance r from the origin projects along angle k
// to r |x . (c, s)| / r, at most r * cos(d) exactly, d the least angle
// between the sector's rays and the line of (c, s): 0 when the line runs
// through the sector, else the angle to the nearer of its two edge rays.
// The rounding of projectionMagnitude adds at most some 5u r (u = 2^-53;
// |(c, s)| <= 1 + 2u), and the sector a point is given may miss it by a few
// u in t, at most 2^-50 in angle, which adds 2^-50 r; so with
//   secant = 1 / (cos(d) (1 + 2^-40) + 2^-48)
// every point of the sector with r * (1 + 2^-40) <= peak[k] * secant
// projects along k to at most peak[k]. For an edge ray alone, cos(d) is the
// |cosine| between it and (c, s); for the sector, the factor of an angle is
// THROUGH where its line runs through the sector, else the smaller of its
// two edge rays' (boundsOf).
//
// Each row runs from the angle a quarter turn before the ray to the one
// just short of a quarter turn after it, and is made to grow away from the
// middle (an entry raised by a rounding or two, far inside the margins),
// which RotdBounds relies on to stop early.
void raysOf(Directions* d)
{
    const double degrees = 180.0 / 3.141592653589793;
    constexpr int MIDDLE = ROTD_ANGLES / 2;
    for (int r = 0; r <= ROTD_RAYS; ++r) {
        double* e = d->ray + 2 * r;
        rayOf(1.0 - (2.0 * r) / ROTD_SECTORS, e);
        if (r == ROTD_RAYS) {
            break;  // the last edge: its vector alone
        }
        const int middle = static_cast<int>(std::lround(std::atan2(e[1], e[0]) * degrees));
        const int start = ((middle - MIDDLE) % ROTD_ANGLES + ROTD_ANGLES) % ROTD_ANGLES;
        d->start[r] = start;
        double* row = d->secant + r * ROTD_ANGLES;
        for (int i = 0; i < ROTD_ANGLES; ++i) {
            const int k = (start + i) % ROTD_ANGLES;
            const double cosine = std::fabs(d->c[k] * e[0] + d->s[k] * e[1]);
            row[i] = 1.0 / (cosine * (1.0 + 0x1p-40) + 0x1p-48);
        }
        for (int i = MIDDLE + 1; i < ROTD_ANGLES; ++i) {
            row[i] = row[i] > row[i - 1] ? row[i] : row[i - 1];
        }
        for (int i = MIDDLE - 1; i >= 0; --i) {
            row[i] = row[i] > row[i + 1] ? row[i] : row[i + 1];
        }
    }
    // t of the line of angle k falls from 1 to -1 as k grows (s >= 0:
    // theta_k in [0, pi)), so each sector's are a run of angles.
    for (int j = 0; j < ROTD_SECTORS; ++j) {
        const double hi = 1.0 - (2.0 * j) / ROTD_SECTORS;
        const double lo = 1.0 - (2.0 * (j + 1)) / ROTD_SECTORS;
        d->inner[j] = 0;
        d->inners[j] = 0;
        for (int k = 0; k < ROTD_ANGLES; ++k) {
            const double c = d->c[k], s = d->s[k];
            const double t = c / (std::fabs(c) + s);
            if (t <= hi && t >= lo) {
                d->inner[j] = d->inners[j] == 0 ? k : d->inner[j];
                ++d->inners[j];
            }
        }
    }
}

// An oscillator's rotated peaks so far, and what they prove: the bounds of
// each sector (ROTD_BOUND doubles at bound[ROTD_BOUND*j], rotd_kernels.h);
// disc is the least of their rho2, outer the largest. Stale bounds were
// made for lower peaks: they prove less, but what they prove still holds.
struct Peaks {
    alignas(32) double peak[ROTD_ANGLES];
    alignas(32) double bound[ROTD_BOUND * ROTD_SECTORS];
    double disc;
    double outer;
    bool stale;
};

// The bounds for the peaks so far. With H[k] the peak held to [2^-400,
// 2^400] (0 below; a smaller height bounds less), rho[j] the least over the
// angles k of the rounded H[k] times the sector's factor for k (raysOf:
// THROUGH, or the smaller of its edge rays' secants), and q = rho[j] (1 -
// 2^-40), rho2[j] = (q * q)(1 - 2^-40). A point under it has r
// (1 + 2^-40) below rho[j] however x1*x1 + x2*x2 and the products round, so
// it projects along each k to at most the peak, and the comparison being
// strict, raises nothing. The range keeps every square and product normal
// and finite: a coordinate whose square underflows is then far inside, one
// whose square overflows is kept.
//
// The chord. With rho_a the same least over the upper edge ray e_a alone
// and A = (rho_a (1 - 2^-40)) e_a (rounded), A satisfies
//   |A . w_k| (1 + 2^-40) + 2^-49 |A| <= H[k]   for every k
// by the argument above (the 2^-48 less the table's rounding of the
// cosine, 2^-52), and so does B on the lower edge ray, the origin, and (the
// form being convex) every point of the triangle O A B; and the rounding of
// a projection stays within those margins, so each point of the triangle
// raises nothing. With any n for which n . A and n . B are
// positive, the points y between the rays with n . y <= min(n . A, n . B)
// make a triangle O, lambda A, mu B with lambda, mu <= 1, inside O A B.
// Here n = (B2 - A2, A1 - B1) / R, R = max(|A|, |B|) (both rounded), and
// the test is fl(n . y) < c = fl(min(n . A, n . B)) (1 - 2^-42). Where |n1|
// + |n2| <= 64 c / R, a y between the rays has n . y >= |y| c / R, so a y
// passing the test has |y| <= R (1 + 2^-45), and its dot product and c are
// rounded by at most 2^-44.9 c together, within the 2^-42: it lies in the
// triangle shrunk by 2^-43. A turned point of the sector may lie off it by
// 2^-50 in angle while |x1| + |x2| is finite (ROTD_CHORD_REACH makes sure
// of it), that is within 2^-50 |y| of a point y' between the rays with n .
// y' below c (1 - 2^-43 + 2^-44); the 2^-49 |y'| of the form covers that
// and leaves y, within the 2^-43, the form with 2^-50.1 |y| in place of
// 2^-49 |y|: more than the rounding of its projection, 5u |y| (u = 2^-53),
// as a box's corners need (rotd_kernels.h). Elsewhere (a flat corner, a
// zero peak) c is -infinity.
void boundsOf(const RotdOps& ops, const Directions& d, Peaks* p)
{
    // Twice round, so that each ray's angles lie one after another; the
    // least in four interleaved runs, so that no comparison waits on the
    // one before.
    alignas(32) double heights[2 * ROTD_ANGLES];
    double fewest[4];
    for (int i = 0; i < 4; ++i) {
        fewest[i] = std::numeric_limits<double>::infinity();
    }
    static_assert(ROTD_ANGLES % 4 == 0, "whole runs of four");
    for (int k = 0; k < ROTD_ANGLES; k += 4) {
        for (int i = 0; i < 4; ++i) {
            const double h = p->peak[k + i];
            const double capped = h <= 0x1p400 ? h : 0x1p400;
            const double held = h >= 0x1p-400 ? capped : 0.0;
            heights[k + i] = heights[k + i + ROTD_ANGLES] = held;
            fewest[i] = held < fewest[i] ? held : fewest[i];
        }
    }
    double least = fewest[0];
    for (int i = 1; i < 4; ++i) {
        least = fewest[i] < least ? fewest[i] : least;
    }
    alignas(32) double rho[ROTD_RAYS];
    ops.bounds(heights, least, d.secant, d.start, ROTD_RAYS, rho);
    double disc = std::numeric_limits<double>::infinity(), outer = 0.0;
    for (int j = 0; j < ROTD_SECTORS; ++j) {
        const double ra = rho[j], rb = rho[(j + 1) % ROTD_RAYS];
        double r = ra < rb ? ra : rb;
        for (int k = d.inner[j]; k < d.inner[j] + d.inners[j]; ++k) {
            const double through = heights[k] * THROUGH;
            r = through < r ? through : r;
        }
        const double q = r * (1.0 - 0x1p-40);
        const double r2 = (q * q) * (1.0 - 0x1p-40);
        double* b = p->bound + ROTD_BOUND * j;
        b[0] = r2;
        disc = r2 < disc ? r2 : disc;
        outer = r2 > outer ? r2 : outer;

        const double qa = ra * (1.0 - 0x1p-40), qb = rb * (1.0 - 0x1p-40);
        const double* ea = d.ray + 2 * j;
        const double* eb = ea + 2;
        const double a1 = qa * ea[0], a2 = qa * ea[1], b1 = qb * eb[0], b2 = qb * eb[1];
        const double R = (qa > qb ? qa : qb) * (1.0 + 0x1p-40);
        const double scale = 1.0 / R;
        const double n1 = (b2 - a2) * scale, n2 = (a1 - b1) * scale;
        const double ca = n1 * a1 + n2 * a2, cb = n1 * b1 + n2 * b2;
        const double c = (ca < cb ? ca : cb) * (1.0 - 0x1p-42);
        const bool sound = c > 0.0 && (std::fabs(n1) + std::fabs(n2)) * R <= 64.0 * c;
        b[1] = sound ? n1 : 0.0;
        b[2] = sound ? n2 : 0.0;
        b[3] = sound ? c : -std::numeric_limits<double>::infinity();
    }
    p->disc = disc;
    p->outer = outer;
}

// Points taken first from a segment that reaches beyond every bound: its
// furthest point and, around it, points a sixteenth of a period apart over
// a period, which lie round the orbit it is on.
constexpr int LEAD_POINTS = 8;

// Blocks left, counted in points, beyond which the furthest point of each
// is settled before the blocks are sifted: those few points bring the bounds
// near their end for the whole set, cheaply.
constexpr int SAMPLE_FROM = 1024;

// Points kept beyond which settle takes them in rounds: below it, raising
// them all costs less than the rebuilding of the bounds a round needs.
constexpr int ROUNDS_FROM = 16 * ROTD_SECTORS;

// Rounds over the count points in kept (sifted once, `looked` before that):
// while more than ROUNDS_FROM are left and the last sifting at least halved
// them, the furthest of each sector are taken (and made NaN, which the next
// sifting drops), the bounds rebuilt and the rest sifted again; then the
// rest are taken, and the bounds rebuilt, or left stale when rebuild is
// false.
void settle(const RotdOps& ops, const Directions& d, Peaks* p, double* kept, int count,
            int looked, bool rebuild)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0;; ++round) {
        if (count <= ROUNDS_FROM || (round > 0 && 2 * count > looked)) {
            if (count > 0) {
                ops.raise(p->peak, d.c, d.s, kept, count);
                if (rebuild) {
                    boundsOf(ops, d, p);
                } else {
                    p->stale = true;
                }
            }
            return;
        }
        int at[ROTD_SECTORS];
        double reach[ROTD_SECTORS];
        for (int j = 0; j < ROTD_SECTORS; ++j) {
            at[j] = -1;
            reach[j] = -1.0;
        }
        // Without a branch on the points, which follow no pattern.
        for (int i = 0; i < count; ++i) {
            const double x1 = kept[2 * i], x2 = kept[2 * i + 1];
            const double r2 = x1 * x1 + x2 * x2;
            const int j = rotdSector(x1, x2);
            const bool further = r2 > reach[j];
            reach[j] = further ? r2 : reach[j];
            at[j] = further ? i : at[j];
        }
        double far[2 * ROTD_SECTORS];
        int m = 0;
        for (int j = 0; j < ROTD_SECTORS; ++j) {
            if (at[j] >= 0) {
                double* q = kept + 2 * at[j];
                far[2 * m] = q[0];
                far[2 * m + 1] = q[1];
                ++m;
                q[0] = q[1] = nan;
            }
        }
        ops.raise(p->peak, d.c, d.s, far, m);
        boundsOf(ops, d, p);
        looked = count;
        count = ops.sift(kept, 2, count, p->bound, kept, 0);
    }
}

// A segment's blocks, for takePoints: each one's box and the squared
// distance of its furthest corner (the kernels'), and those of them left to
// look at.
struct Blocks {
    const double* boxes;
    const double* reaches;  // block k's at 2k
    int count;
    int left[ROTD_SEGMENT / ROTD_BLOCK];
    int lefts;
};

// Keeps in b->left the blocks left that the bounds do not prove harmless: a
// block whose furthest corner lies inside the disc is, and so is one whose
// four corners the sector bounds prove harmless.
void keepLeft(const RotdOps& ops, const Peaks& p, Blocks* b)
{
    alignas(32) double corners[8 * (ROTD_SEGMENT / ROTD_BLOCK)];
    unsigned char inside[ROTD_SEGMENT / ROTD_BLOCK];
    int m = 0;
    for (int a = 0; a < b->lefts; ++a) {
        const int k = b->left[a];
        const double* box = b->boxes + 4 * k;
        const double hi1 = box[0], hi2 = box[1], lo1 = box[2], lo2 = box[3];
        double* c = corners + 8 * m;
        c[0] = hi1, c[1] = hi2, c[2] = hi1, c[3] = lo2;
        c[4] = lo1, c[5] = hi2, c[6] = lo1, c[7] = lo2;
        b->left[m] = k;
        m += b->reaches[2 * k] < p.disc ? 0 : 1;
    }
    if (m == 0) {
        b->lefts = 0;
        return;
    }
    ops.boxes(corners, m, p.bound, inside);
    int kept = 0;
    for (int a = 0; a < m; ++a) {
        b->left[kept] = b->left[a];
        kept += inside[a] ^ 1;
    }
    b->lefts = kept;
}

// The points round the furthest point of block k taken (LEAD_POINTS).
void leadFrom(const RotdOps& ops, const Directions& d, Peaks* p, const double* pts, int n, int k,
              int step)
{
    const int pitch = ops.pitch;
    const int from = k * ROTD_BLOCK;
    const int far = ops.furthest(pts, pitch, from, from + ROTD_BLOCK < n ? from + ROTD_BLOCK : n);
    const int gap = step / (2 * LEAD_POINTS) > 1 ? step / (2 * LEAD_POINTS) : 1;
    double lead[2 * (2 * LEAD_POINTS + 1)];
    int m = 0;
    for (int a = -LEAD_POINTS; a <= LEAD_POINTS; ++a) {
        const long long i = far + static_cast<long long>(a) * gap;
        if (i >= 0 && i < n) {
            lead[2 * m] = pts[pitch * i];
            lead[2 * m + 1] = pts[pitch * i + 1];
            ++m;
        }
    }
    ops.raise(p->peak, d.c, d.s, lead, m);
}

// Takes the points (x1, x2) = (pts[P*i], pts[P*i+1]), i = 0 .. n-1 (P the
// path's pitch), into the peaks, in whatever order raises them soonest: the
// peak over a set of points does not depend on the order they are taken in,
// so the result is that of taking every point in turn. boxes holds each
// block's box (the kernels'). A segment reaching beyond every bound first
// has the orbits through the furthest points of three blocks taken: the one
// reaching furthest and those reaching furthest along x1 and x2. Then the
// blocks the bounds prove harmless are passed over; where many are left, the
// furthest point of each is settled first, and the blocks are looked at
// again; the points of those left are sifted into kept (room for n points)
// and settled, the bounds left stale. `step` is the oscillator's substeps
// per period. Stale bounds are rebuilt only when they do not prove every
// block harmless.
void takePoints(const RotdOps& ops, const Directions& d, Peaks* p, const double* pts,
                const double* boxes, int n, int step, double* kept)
{
    Blocks b;
    b.boxes = boxes;
    b.reaches = boxes + REACHES_AT;
    b.count = (n + ROTD_BLOCK - 1) / ROTD_BLOCK;
    if (p->stale) {
        b.lefts = 0;
        for (int k = 0; k < b.count; ++k) {
            b.left[b.lefts] = k;
            b.lefts += b.reaches[2 * k] < p->disc ? 0 : 1;
        }
        if (b.lefts > 0) {
            keepLeft(ops, *p, &b);
        }
        if (b.lefts == 0) {
            return;
        }
        boundsOf(ops, d, p);
        p->stale = false;
    }
    // The blocks outside the disc, listed without a branch on each (they
    // follow no pattern), and whether any reaches beyond every bound.
    int beyond = 0;
    b.lefts = 0;
    for (int k = 0; k < b.count; ++k) {
        const double r2 = b.reaches[2 * k];
        b.left[b.lefts] = k;
        b.lefts += r2 < p->disc ? 0 : 1;
        beyond += r2 < p->outer ? 0 : 1;
    }
    if (beyond > 0) {
        int top = 0, top1 = 0, top2 = 0;
        double furthest = -1.0, along1 = -1.0, along2 = -1.0;
        for (int k = 0; k < b.count; ++k) {
            const double* box = boxes + 4 * k;
            const double a1 = box[0] > -box[2] ? box[0] : -box[2];
            const double a2 = box[1] > -box[3] ? box[1] : -box[3];
            const double r2 = b.reaches[2 * k];
            top = r2 > furthest ? k : top;
            furthest = r2 > furthest ? r2 : furthest;
            top1 = a1 > along1 ? k : top1;
            along1 = a1 > along1 ? a1 : along1;
            top2 = a2 > along2 ? k : top2;
            along2 = a2 > along2 ? a2 : along2;
        }
        // Not for a segment at the origin, nor for one whose furthest
        // block is NaN alone.
        if (furthest > 0.0 && furthest < std::numeric_limits<double>::infinity()) {
            leadFrom(ops, d, p, pts, n, top, step);
            if (top1 != top) {
                leadFrom(ops, d, p, pts, n, top1, step);
            }
            if (top2 != top && top2 != top1) {
                leadFrom(ops, d, p, pts, n, top2, step);
            }
            boundsOf(ops, d, p);
        }
    }

    keepLeft(ops, *p, &b);
    if (b.lefts * ROTD_BLOCK > SAMPLE_FROM) {
        // The furthest point of each, settled first.
        for (int a = 0; a < b.lefts; ++a) {
            const int from = b.left[a] * ROTD_BLOCK;
            const int i =
                ops.furthest(pts, ops.pitch, from, from + ROTD_BLOCK < n ? from + ROTD_BLOCK : n);
            kept[2 * a] = pts[ops.pitch * i];
            kept[2 * a + 1] = pts[ops.pitch * i + 1];
        }
        const int sifted = ops.sift(kept, 2, b.lefts, p->bound, kept, 0);
        settle(ops, d, p, kept, sifted, b.lefts, true);
        keepLeft(ops, *p, &b);
    }

    // Each run of those blocks, sifted where it lies.
    int count = 0;
    int looked = 0;
    for (int a = 0; a < b.lefts;) {
        int e = a + 1;
        while (e < b.lefts && b.left[e] == b.left[e - 1] + 1) {
            ++e;
        }
        const int from = b.left[a] * ROTD_BLOCK;
        const int to = (b.left[e - 1] + 1) * ROTD_BLOCK < n ? (b.left[e - 1] + 1) * ROTD_BLOCK : n;
        count = ops.sift(pts + ops.pitch * from, ops.pitch, to - from, p->bound, kept, count);
        looked += to - from;
        a = e;
    }
    settle(ops, d, p, kept, count, looked, false);
}

// Up to ROTD_BATCH oscillators, laid out as the kernels read them, with
// each one's rotated peaks so far: of one substep count, or (mixed) of
// neighbouring counts, each interval taking the largest (longest) of them.
struct Batch {
    alignas(32) double coef[8 * ROTD_LANES];
    alignas(32) double x[ROTD_LANES];
    alignas(32) double v[ROTD_LANES];
    alignas(32) double counts[ROTD_LANES];
    Peaks peaks[ROTD_BATCH];
    double omega[ROTD_BATCH];
    double period[ROTD_BATCH];
    int zetaAt[ROTD_BATCH];
    int periodAt[ROTD_BATCH];
    int count;
    int longest;
    bool mixed;
};

// Appends the oscillator (zetas[i], periods[j]) at rest with n substeps per
// interval: omega, h and the coefficients exactly as peakPseudoAcceleration
// forms them, the same in both of its lanes.
void addOscillator(Batch* b, double dt, const double* zetas, int i, const double* periods, int j,
                   int n)
{
    const int o = b->count++;
    const double omega = TWO_PI / periods[j];
    const double h = dt / n;
    StepCoefficients k;
    computeStepCoefficients(zetas[i], omega, h, &k);
    const double row[8] = {k.A11, k.A12, k.A21, k.A22, k.B11, k.B12, k.B21, k.B22};
    for (int r = 0; r < 8; ++r) {
        b->coef[r * ROTD_LANES + 2 * o] = row[r];
        b->coef[r * ROTD_LANES + 2 * o + 1] = row[r];
    }
    b->x[2 * o] = b->x[2 * o + 1] = 0.0;
    b->v[2 * o] = b->v[2 * o + 1] = 0.0;
    b->counts[2 * o] = b->counts[2 * o + 1] = n;
    b->longest = n > b->longest ? n : b->longest;
    Peaks* p = &b->peaks[o];
    for (int k2 = 0; k2 < ROTD_ANGLES; ++k2) {
        p->peak[k2] = 0.0;
    }
    for (int s = 0; s < ROTD_SECTORS; ++s) {
        double* bound = p->bound + ROTD_BOUND * s;
        bound[0] = bound[1] = bound[2] = 0.0;
        bound[3] = -std::numeric_limits<double>::infinity();
    }
    p->disc = p->outer = 0.0;
    p->stale = false;
    b->omega[o] = omega;
    b->period[o] = periods[j];
    b->zetaAt[o] = i;
    b->periodAt[o] = j;
}

// Periods sorted at a time: their sort keys stay on the stack (8 KiB), and
// nothing is allocated. Real lists are far shorter; a longer one is taken a
// block at a time.
constexpr int SORT_BLOCK = 1024;

struct Job {
    double dt;
    const double* p1;
    const double* p2;
    int nr;
    const double* percentiles;
    int nq;
    int nd;
    int np;
    double* table;
    double* scratch;
    // The substep count whose whole excitation lies at EXCITATION_AT, 0 for
    // none.
    int* formed;
    StopCheck stop;
    Directions directions;
};

void writeEntry(const Job& job, int i, int j, int q, double value)
{
    job.table[(static_cast<long long>(q) * job.nd + i) * job.np + j] = value;
}

// The values the sorted order of peaks[0..ROTD_ANGLES-1] (never NaN) has at
// positions at and, when two, at + 1, into out. A sample of every tenth
// peak brackets them: one pass counts the peaks below the bracket and
// gathers those in it, without a branch on them, and the few gathered are
// ordered by nth_element; where the bracket misses (the sample is not
// spread as the peaks are), nth_element on all of them.
void orderValues(const double* peaks, int at, int two, double* out)
{
    constexpr int EVERY = 10, SAMPLES = ROTD_ANGLES / EVERY;
    double sample[SAMPLES];
    for (int i = 0; i < SAMPLES; ++i) {
        const double v = peaks[EVERY * i + EVERY / 2];
        int j = i;
        for (; j > 0 && sample[j - 1] > v; --j) {
            sample[j] = sample[j - 1];
        }
        sample[j] = v;
    }
    const int last = at + (two ? 1 : 0);
    const int a = at / EVERY - 1, b = last / EVERY + 1;
    const double from = a >= 0 ? sample[a] : -std::numeric_limits<double>::infinity();
    const double to = b < SAMPLES ? sample[b] : std::numeric_limits<double>::infinity();
    double part[ROTD_ANGLES];
    int m = 0, below = 0;
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        const double v = peaks[k];
        part[m] = v;
        m += v >= from && v <= to ? 1 : 0;
        below += v < from ? 1 : 0;
    }
    int first = at - below;
    if (first < 0 || last - below >= m) {
        std::copy(peaks, peaks + ROTD_ANGLES, part);
        m = ROTD_ANGLES;
        first = at;
    }
    std::nth_element(part, part + first, part + m);
    out[0] = part[first];
    if (two) {
        out[1] = *std::min_element(part + first + 1, part + m);
    }
}

// Puts in peaks[p], for every position p of the sorted order that
// rotdPercentile reads for the nq percentiles, the value the sorted order
// has there (the other entries left or overwritten, in no order): the
// smallest and the largest by a pass, others by orderValues, two
// neighbours at once; or, for many, a whole sort.
void placeOrderStatistics(double* peaks, const double* percentiles, int nq)
{
    constexpr int FEW = 8;
    int at[2 * FEW];
    int m = 0;
    for (int q = 0; q < nq; ++q) {
        const double pos = (percentiles[q] / 100.0) * ROTD_ANGLES + 0.5;
        if (std::isnan(pos)) {
            continue;
        }
        if (m + 2 > 2 * FEW) {
            std::sort(peaks, peaks + ROTD_ANGLES);
            return;
        }
        if (pos <= 1.0) {
            at[m++] = 0;
        } else if (pos >= ROTD_ANGLES) {
            at[m++] = ROTD_ANGLES - 1;
        } else {
            const int lo = static_cast<int>(std::floor(pos)) - 1;
            at[m++] = lo;
            at[m++] = lo + 1;
        }
    }
    std::sort(at, at + m);
    m = static_cast<int>(std::unique(at, at + m) - at);
    double value[2 * FEW];
    for (int i = 0; i < m;) {
        if (at[i] == 0 || at[i] == ROTD_ANGLES - 1) {
            const bool least = at[i] == 0;
            double v = peaks[0];
            for (int k = 1; k < ROTD_ANGLES; ++k) {
                v = (least ? peaks[k] < v : peaks[k] > v) ? peaks[k] : v;
            }
            value[i++] = v;
        } else {
            const bool two = i + 1 < m && at[i + 1] == at[i] + 1;
            orderValues(peaks, at[i], two, value + i);
            i += two ? 2 : 1;
        }
    }
    for (int i = 0; i < m; ++i) {
        peaks[at[i]] = value[i];
    }
}

// Steps every oscillator of the batch through the whole record, takes its
// peaks and writes its entries; empties the batch. Returns false, with the
// entries not written, when stop asked it to stop.
bool runBatch(const RotdOps& ops, Batch* b, const Job& job)
{
    const int n = b->longest;
    // The last vector is filled up with copies of the last oscillator, so
    // that the spare lanes do ordinary arithmetic; their points are ignored.
    int lanes = 2 * b->count;
    for (; lanes % ops.width != 0; ++lanes) {
        for (int r = 0; r < 8; ++r) {
            b->coef[r * ROTD_LANES + lanes] = b->coef[r * ROTD_LANES + lanes - 2];
        }
        b->x[lanes] = 0.0;
        b->v[lanes] = 0.0;
        b->counts[lanes] = b->counts[lanes - 2];
    }
    // Substeps per period, T / h, at least 1 and at most 2^30, counted as
    // the points are written: each interval n of them.
    int step[ROTD_BATCH];
    const double h = job.dt / n;
    for (int o = 0; o < b->count; ++o) {
        const double perPeriod = b->period[o] / h;
        step[o] =
            perPeriod >= 1.0 ? (perPeriod <= 0x1p30 ? static_cast<int>(perPeriod) : 1 << 30) : 1;
    }

    // One count: the excitation of the whole record, where it fits, formed
    // by the first batch of the count and read by the rest; else a chunk at
    // a time. Mixed counts: formed as it goes, each lane's own.
    double* ready = job.scratch + EXCITATION_AT;
    const long long total = static_cast<long long>(job.nr - 1) * n;
    const bool whole = !b->mixed && total <= EXCITATION_KEPT;
    if (whole && *job.formed != n) {
        int k0 = 0, m0 = 0;
        ops.excitation(job.p1, job.p2, job.nr - 1, n, &k0, &m0, EXCITATION_KEPT, ready);
        *job.formed = n;
    }

    // A segment at a time: the kernel writes every substep end of every
    // oscillator to the scratch, then each oscillator's points are taken.
    alignas(32) double chunk[4 * ROTD_CHUNK];
    int k = 0;
    int m = 0;
    long long done = 0;
    for (;;) {
        int filled = 0;
        while (b->mixed && filled < ROTD_SEGMENT) {
            const int substeps = ops.mixed(
                b->coef, b->counts, b->x, b->v, lanes, job.p1, job.p2, job.nr - 1, n, &k, &m,
                ROTD_SEGMENT - filled, job.scratch + ops.pitch * filled, ops.pitch * ROTD_SEGMENT,
                job.scratch + BOXES_AT + 4 * (filled / ROTD_BLOCK),
                job.scratch + BOXES_AT + REACHES_AT + 2 * (filled / ROTD_BLOCK), BOX_STRIDE);
            if (substeps == 0) {
                break;
            }
            filled += substeps;
        }
        while (!b->mixed && filled < ROTD_SEGMENT) {
            const int limit =
                ROTD_SEGMENT - filled < ROTD_CHUNK ? ROTD_SEGMENT - filled : ROTD_CHUNK;
            const double* excitation = chunk;
            int substeps = 0;
            if (whole) {
                excitation = ready + 4 * done;
                substeps = total - done < limit ? static_cast<int>(total - done) : limit;
            } else {
                substeps = ops.excitation(job.p1, job.p2, job.nr - 1, n, &k, &m, limit, chunk);
            }
            if (substeps == 0) {
                break;
            }
            done += substeps;
            ops.kernel(b->coef, b->x, b->v, lanes, excitation, substeps,
                       job.scratch + ops.pitch * filled, ops.pitch * ROTD_SEGMENT,
                       job.scratch + BOXES_AT + 4 * (filled / ROTD_BLOCK),
                       job.scratch + BOXES_AT + REACHES_AT + 2 * (filled / ROTD_BLOCK), BOX_STRIDE);
            filled += substeps;
        }
        if (filled == 0) {
            break;
        }
        for (int o = 0; o < b->count; ++o) {
            // Oscillator o's points: in vector 2o/P, at lane 2o%P.
            const long vector = 2 * o / ops.pitch;
            const double* pts =
                job.scratch + vector * ops.pitch * ROTD_SEGMENT + 2 * o % ops.pitch;
            takePoints(ops, job.directions, &b->peaks[o], pts,
                       job.scratch + BOXES_AT + o * BOX_STRIDE, filled, step[o],
                       job.scratch + KEPT_AT);
        }
        // At most ROTD_SEGMENT * ROTD_BATCH oscillator-substeps apart.
        if (job.stop != nullptr && job.stop()) {
            b->count = 0;
            return false;
        }
    }
    for (int o = 0; o < b->count; ++o) {
        double* peaks = b->peaks[o].peak;
        placeOrderStatistics(peaks, job.percentiles, job.nq);
        const double omega = b->omega[o];
        for (int q = 0; q < job.nq; ++q) {
            writeEntry(job, b->zetaAt[o], b->periodAt[o], q,
                       (rotdPercentile(peaks, job.percentiles[q]) * omega) * omega);
        }
    }
    b->count = 0;
    b->longest = 0;
    return true;
}

}  // namespace

void rotdPeaksWith(const RotdOps& ops, double dt, const double* zetas, int nd,
                   const double* periods, int np, const double* p1, const double* p2, int nr,
                   const double* percentiles, int nq, double* table, double* scratch,
                   StopCheck stop)
{
    if (nd <= 0 || np <= 0 || nq <= 0) {
        return;
    }
    int formed = 0;
    Job job{dt, p1, p2, nr, percentiles, nq, nd, np, table, scratch, &formed, stop, {}};
    rotationDirections(job.directions.c, job.directions.s);
    raysOf(&job.directions);

    // Each block of periods: first every entry that needs no stepping (a
    // refused period, no substep, or no record interval; all 180 peaks are
    // then 0), then the periods to be stepped sorted by substep count, and
    // each run of one count through batches, all its pairs together.
    const double none[ROTD_ANGLES] = {};
    // Oscillators a mixed batch holds (none on the plain path).
    const int unit = ops.mixed != nullptr ? ops.mixedUnit : 0;
    Batch oneCount;
    oneCount.count = oneCount.longest = 0;
    oneCount.mixed = false;
    Batch mixed;
    mixed.count = mixed.longest = 0;
    mixed.mixed = true;
    unsigned long long keys[SORT_BLOCK];
    for (int from = 0; from < np; from += SORT_BLOCK) {
        const int to = np - from < SORT_BLOCK ? np : from + SORT_BLOCK;
        int stepped = 0;
        for (int j = from; j < to; ++j) {
            const double T = periods[j];
            const bool fits = substepCountFits(dt, T);
            const int n = fits ? substepCount(dt, T) : 0;
            if (fits && n > 0 && nr >= 2) {
                // Its substep count, then its index.
                keys[stepped++] = (static_cast<unsigned long long>(n) << 32) |
                                  static_cast<unsigned long long>(j);
                continue;
            }
            const double omega = TWO_PI / T;
            for (int q = 0; q < nq; ++q) {
                const double value = fits ? (rotdPercentile(none, percentiles[q]) * omega) * omega
                                          : std::numeric_limits<double>::quiet_NaN();
                for (int i = 0; i < nd; ++i) {
                    writeEntry(job, i, j, q, value);
                }
            }
        }
        std::sort(keys, keys + stepped);

        // Each run of one count: whole batches of it, and a rest that fills
        // a unit of vectors, share the excitation; a smaller rest joins the
        // mixed batch, with the rests of the neighbouring counts.
        for (int a = 0; a < stepped;) {
            const int n = static_cast<int>(keys[a] >> 32);
            int e = a + 1;
            while (e < stepped && static_cast<int>(keys[e] >> 32) == n) {
                ++e;
            }
            const long long pairs = static_cast<long long>(e - a) * nd;
            const long long rest = pairs % ROTD_BATCH;
            const long long shared = rest < unit ? pairs - rest : pairs;
            for (long long q = 0; q < pairs; ++q) {
                const int j = static_cast<int>(keys[a + q / nd] & 0xffffffffULL);
                const int i = static_cast<int>(q % nd);
                Batch* batch = q < shared ? &oneCount : &mixed;
                addOscillator(batch, dt, zetas, i, periods, j, n);
                const int capacity = q < shared ? ROTD_BATCH : unit;
                if (batch->count == capacity && !runBatch(ops, batch, job)) {
                    return;
                }
            }
            if (oneCount.count > 0 && !runBatch(ops, &oneCount, job)) {
                return;
            }
            a = e;
        }
        if (mixed.count > 0 && !runBatch(ops, &mixed, job)) {
            return;
        }
    }
}
