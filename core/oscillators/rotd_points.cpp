// A segment's points taken into an oscillator's peaks: the orbits through
// its furthest points first, the blocks its bounds prove harmless passed
// over, the rest sifted in vector instructions and settled.
#include "rotd_points.h"

#include <limits>

namespace {

// Rounds over the count points in kept (sifted once, `looked` before that):
// while more than ROTD_ROUNDS_FROM are left and the last sifting at least halved
// them, the furthest of each sector are taken (and made NaN, which the next
// sifting drops), the bounds rebuilt and the rest sifted again; then the
// rest are taken, and the bounds rebuilt, or left stale when rebuild is
// false.
void settle(const RotdOps& ops, const RotdDirections& d, RotdPeaks* p, double* kept, int count,
            int looked, bool rebuild)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0;; ++round) {
        if (count <= ROTD_ROUNDS_FROM || (round > 0 && 2 * count > looked)) {
            if (count > 0) {
                ops.raise(p->peak, d.c, d.s, kept, count);
                if (rebuild) {
                    rotdBoundsOf(ops, d, p);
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
        rotdBoundsOf(ops, d, p);
        looked = count;
        count = ops.sift(kept, 2, count, p->bound, kept, 0);
    }
}

// A segment's blocks, for rotdTakePoints: each one's box and the squares
// whose sum is the squared distance of its furthest corner (the kernels'),
// and those of them left to look at.
struct Blocks {
    const double* boxes;
    const double* reaches;  // block k's at 2k and 2k + 1 (rotdReach)
    int count;
    int left[ROTD_SEGMENT / ROTD_BLOCK];
    int lefts;
};

// Keeps in b->left the blocks left that the bounds do not prove harmless: a
// block whose furthest corner lies inside the disc is, and so is one whose
// four corners the sector bounds prove harmless.
void keepLeft(const RotdOps& ops, const RotdPeaks& p, Blocks* b)
{
    int m = 0;
    if (b->lefts == b->count) {
        // Every block (as the scan lists them at rest), without reading the list.
        for (int k = 0; k < b->count; ++k) {
            b->left[m] = k;
            m += rotdReach(b->reaches, k) < p.disc ? 0 : 1;
        }
    } else {
        for (int a = 0; a < b->lefts; ++a) {
            const int k = b->left[a];
            b->left[m] = k;
            m += rotdReach(b->reaches, k) < p.disc ? 0 : 1;
        }
    }
    if (m == 0) {
        b->lefts = 0;
        return;
    }
    // The corners of those outside the disc alone.
    alignas(32) double corners[8 * (ROTD_SEGMENT / ROTD_BLOCK)];
    unsigned char inside[ROTD_SEGMENT / ROTD_BLOCK];
    for (int a = 0; a < m; ++a) {
        const double* box = b->boxes + 4 * b->left[a];
        const double hi1 = box[0], hi2 = box[1], lo1 = box[2], lo2 = box[3];
        double* c = corners + 8 * a;
        c[0] = hi1, c[1] = hi2, c[2] = hi1, c[3] = lo2;
        c[4] = lo1, c[5] = hi2, c[6] = lo1, c[7] = lo2;
    }
    ops.boxes(corners, m, p.bound, inside);
    int kept = 0;
    for (int a = 0; a < m; ++a) {
        b->left[kept] = b->left[a];
        kept += inside[a] ^ 1;
    }
    b->lefts = kept;
}

// The points round the furthest point of block k taken (ROTD_LEAD_POINTS),
// or that point alone where they would be consecutive substeps of one
// interval (perInterval substeps) spanning more than a period.
void leadFrom(const RotdOps& ops, const RotdDirections& d, RotdPeaks* p, const double* pts, int n,
              int k, int step, int perInterval)
{
    const int pitch = ops.pitch;
    const int from = k * ROTD_BLOCK;
    const int far = ops.furthest(pts, pitch, from, from + ROTD_BLOCK < n ? from + ROTD_BLOCK : n);
    const int gap = step / (2 * ROTD_LEAD_POINTS) > 1 ? step / (2 * ROTD_LEAD_POINTS) : 1;
    double lead[2 * (2 * ROTD_LEAD_POINTS + 1)];
    int m = 0;
    const bool oneLoop = step < 2 * ROTD_LEAD_POINTS && perInterval > 2 * ROTD_LEAD_POINTS;
    const int side = oneLoop ? 0 : ROTD_LEAD_POINTS;
    for (int a = -side; a <= side; ++a) {
        const long long i = far + static_cast<long long>(a) * gap;
        if (i >= 0 && i < n) {
            lead[2 * m] = pts[pitch * i];
            lead[2 * m + 1] = pts[pitch * i + 1];
            ++m;
        }
    }
    ops.raise(p->peak, d.c, d.s, lead, m);
}

}  // namespace

void rotdTakePoints(const RotdOps& ops, const RotdDirections& d, RotdPeaks* p, const double* pts,
                    const double* boxes, int n, int step, int perInterval, double* kept)
{
    if (n <= ROTD_DIRECT_POINTS && p->outer == 0.0 && !p->stale) {
        // A few points and bounds that prove nothing: all of them, in
        // turn; the bounds left as they are, stale.
        const int pitch = ops.pitch;
        for (int i = 0; i < n; ++i) {
            kept[2 * i] = pts[pitch * i];
            kept[2 * i + 1] = pts[pitch * i + 1];
        }
        ops.raise(p->peak, d.c, d.s, kept, n);
        p->stale = true;
        return;
    }
    Blocks b;
    b.boxes = boxes;
    b.reaches = boxes + ROTD_REACHES_AT;
    b.count = (n + ROTD_BLOCK - 1) / ROTD_BLOCK;
    if (p->stale) {
        b.lefts = 0;
        for (int k = 0; k < b.count; ++k) {
            b.left[b.lefts] = k;
            b.lefts += rotdReach(b.reaches, k) < p->disc ? 0 : 1;
        }
        if (b.lefts > 0) {
            keepLeft(ops, *p, &b);
        }
        if (b.lefts == 0) {
            return;
        }
        rotdBoundsOf(ops, d, p);
        p->stale = false;
    }
    // The blocks outside the disc, listed, whether any reaches beyond every
    // bound, and the blocks that reach furthest, and furthest along x1 and
    // x2 (of the largest squares): one pass, in the path's vectors.
    int beyond = 0;
    int tops[3];
    double furthest = 0.0;
    b.lefts = ops.scan(b.reaches, b.count, p->disc, p->outer, b.left, &beyond, tops, &furthest);
    const int top = tops[0], top1 = tops[1], top2 = tops[2];
    if (beyond > 0) {
        // Not for a segment at the origin, nor for one whose furthest
        // block is NaN alone.
        if (furthest > 0.0 && furthest < std::numeric_limits<double>::infinity()) {
            leadFrom(ops, d, p, pts, n, top, step, perInterval);
            if (top1 != top) {
                leadFrom(ops, d, p, pts, n, top1, step, perInterval);
            }
            if (top2 != top && top2 != top1) {
                leadFrom(ops, d, p, pts, n, top2, step, perInterval);
            }
            rotdBoundsOf(ops, d, p);
        }
    }

    keepLeft(ops, *p, &b);
    if (b.lefts * ROTD_BLOCK > ROTD_SAMPLE_FROM) {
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
