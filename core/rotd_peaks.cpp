// The RotD spectrum: oscillators grouped by substep count and stepped by a
// kernel over both components, the rotated peaks taken from the kernel's
// record of every substep end, projecting only the points that bounds
// inside the polygon of the peaks so far cannot prove harmless.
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

static_assert(ROTD_SCRATCH == 2 * ROTD_BATCH * ROTD_SEGMENT, "the scratch holds one segment");

struct Directions {
    double c[ROTD_ANGLES];
    double s[ROTD_ANGLES];
};

// The directions along which each oscillator keeps its outermost point:
// every 15 degrees, k = 15j.
constexpr int HULL_DIRECTIONS = 12;
constexpr int HULL_STEP = ROTD_ANGLES / HULL_DIRECTIONS;

// An oscillator's rotated peaks so far, and the points it has projected
// that reach furthest along each hull direction: vertex[j] (made to point
// along direction 15j) with its projection reach[j] there, -1 while none.
struct Peaks {
    double peak[ROTD_ANGLES];
    double vertex[HULL_DIRECTIONS][2];
    double reach[HULL_DIRECTIONS];
};

// What provably raises none of an oscillator's peaks: a point whose rounded
// x1*x1 + x2*x2 is below r2 (a disc), or for which every rounded
// |a[j][0]*x1 + a[j][1]*x2| is at most b[j] (a polygon); a negative b holds
// no point, nor does NaN.
struct Inner {
    double r2;
    // An ellipse inside the polygon: the points with
    // ((x1*ec + x2*es) * ia)^2 + ((x2*ec - x1*es) * ib)^2 < 1 - 2^-40.
    double ec, es, ia, ib;
    double a[HULL_DIRECTIONS][2];
    double b[HULL_DIRECTIONS];
};

Inner noPoint()
{
    Inner q;
    q.r2 = 0.0;
    q.ec = 1.0;
    q.es = 0.0;
    q.ia = q.ib = std::numeric_limits<double>::infinity();
    for (int j = 0; j < HULL_DIRECTIONS; ++j) {
        q.a[j][0] = q.a[j][1] = 0.0;
        q.b[j] = -1.0;
    }
    return q;
}

// The brute force at one point: every projection against its peak, and the
// point kept as a vertex where it reaches further than the one kept.
void raisePeaks(Peaks* p, double x1, double x2, const Directions& d)
{
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        const double a = projectionMagnitude(x1, x2, d.c[k], d.s[k]);
        // Strict, and false for NaN: a NaN never replaces a peak.
        p->peak[k] = a > p->peak[k] ? a : p->peak[k];
    }
    for (int j = 0; j < HULL_DIRECTIONS; ++j) {
        const int k = HULL_STEP * j;
        const double a = projectionMagnitude(x1, x2, d.c[k], d.s[k]);
        if (a > p->reach[j]) {
            const bool along = x1 * d.c[k] + x2 * d.s[k] >= 0.0;
            p->reach[j] = a;
            p->vertex[j][0] = along ? x1 : -x1;
            p->vertex[j][1] = along ? x2 : -x2;
        }
    }
}

// Fits into q the ellipse with its major axis along the largest peak and
// the axis ratio of the smallest peak to the largest, as large as the
// polygon q.a, q.b allows. With c = ec, s = es (nu = c^2 + s^2) and semi-axes
// A = 1/ia, B = 1/ib, the ellipse reaches along a at most (1/nu) sqrt(A^2
// (c a_x + s a_y)^2 + B^2 (c a_y - s a_x)^2), which for every edge must stay
// below b; margins of 2^-40 cover the rounding of that reach, of ia and ib,
// and of the test itself (a few units of 2^-53 each).
void ellipseInside(const Peaks& p, Inner* q)
{
    int top = 0;
    double lo = p.peak[0];
    for (int k = 1; k < ROTD_ANGLES; ++k) {
        top = p.peak[k] > p.peak[top] ? k : top;
        lo = p.peak[k] < lo ? p.peak[k] : lo;
    }
    double c, s;
    rotationDirection(top, &c, &s);
    const double rho = lo / p.peak[top];
    const double nu = c * c + s * s;
    double scale = std::numeric_limits<double>::infinity();
    for (int j = 0; j < HULL_DIRECTIONS; ++j) {
        if (q->a[j][0] == 0.0 && q->a[j][1] == 0.0) {
            continue;  // two equal vertices: no edge
        }
        const double u = c * q->a[j][0] + s * q->a[j][1];
        const double w = c * q->a[j][1] - s * q->a[j][0];
        const double reach = (std::sqrt(u * u + (rho * w) * (rho * w)) / nu) * (1.0 + 0x1p-40);
        const double r = q->b[j] / reach;
        scale = r < scale ? r : scale;
    }
    if (!(scale > 0.0 && rho > 0.0)) {
        return;
    }
    scale *= 1.0 - 0x1p-40;
    q->ec = c;
    q->es = s;
    q->ia = (1.0 / scale) * (1.0 + 0x1p-40);
    q->ib = (1.0 / (rho * scale)) * (1.0 + 0x1p-40);
}

// The bounds for the peaks so far.
//
// The disc: each projection, as projectionMagnitude rounds it, is at most
// (|x1||c| + |x2||s|)(1 + u)^2 <= r sqrt(c^2 + s^2)(1 + u)^2 <= r(1 + 4u)
// (u = 2^-53; c and s are within an ulp of a cosine and sine, so c^2 + s^2
// <= 1 + 4u), and the rounded x1*x1 + x2*x2 is at least r^2 (1 - u)^2. So a
// point below m^2 (1 - 2^-40), m the smallest peak, projects to at most m
// everywhere, and, the comparison being strict, raises no peak.
//
// The polygon: the vertices W_j (and their opposites -W_j), in the order of
// the directions they reach furthest along, wind once around the origin, and
// the polygon's edge j runs from W_j to W_(j+1) (W_12 = -W_0); a point on
// the inner side of every edge line lies in the convex hull of points
// already projected. Its projection on any direction is then at most the
// largest of theirs; projectionMagnitude rounds either by at most 14u(|x1| +
// |x2|) (c and s within some 11u of the exact cosine and sine), that is
// 14uR, with R the largest |x1| + |x2| of the vertices. The rounded edge
// normals (from rounded differences) and products move each edge line by a
// few uR, so a point whose rounded |a . x| is at most a . W_j less 2^-43
// |a|_1 R is at least 2^-44 R inside the hull, more than the 28uR that the
// roundings can add: it projects to at most each peak and raises none.
//
// Both bounds are given only while every peak lies in [2^-400, 2^400] (no
// square or product of the coordinates under- or overflows) and, for the
// polygon, once every hull direction has a vertex.
Inner innerOf(const Peaks& p)
{
    Inner q = noPoint();
    double lo = p.peak[0], hi = p.peak[0];
    for (int k = 1; k < ROTD_ANGLES; ++k) {
        lo = p.peak[k] < lo ? p.peak[k] : lo;
        hi = p.peak[k] > hi ? p.peak[k] : hi;
    }
    if (!(lo >= 0x1p-400 && hi <= 0x1p400)) {
        return q;
    }
    q.r2 = (lo * lo) * (1.0 - 0x1p-40);
    double R = 0.0;
    for (int j = 0; j < HULL_DIRECTIONS; ++j) {
        if (!(p.reach[j] >= 0.0)) {
            return q;
        }
        const double r = std::fabs(p.vertex[j][0]) + std::fabs(p.vertex[j][1]);
        R = r > R ? r : R;
    }
    for (int j = 0; j < HULL_DIRECTIONS; ++j) {
        const double* w = p.vertex[j];
        const bool last = j == HULL_DIRECTIONS - 1;
        const double nx = last ? -p.vertex[0][0] : p.vertex[j + 1][0];
        const double ny = last ? -p.vertex[0][1] : p.vertex[j + 1][1];
        // The outward normal of the edge from w to the next vertex.
        const double ax = ny - w[1];
        const double ay = w[0] - nx;
        q.a[j][0] = ax;
        q.a[j][1] = ay;
        q.b[j] = (ax * w[0] + ay * w[1]) - 0x1p-43 * ((std::fabs(ax) + std::fabs(ay)) * R);
    }
    ellipseInside(p, &q);
    return q;
}

// The test of one point against the bounds: true when it provably raises
// nothing, otherwise false with its rounded |a[j] . x| in g.
bool harmless(const Inner& q, double x1, double x2, double* g)
{
    const double u = (x1 * q.ec + x2 * q.es) * q.ia;
    const double w = (x2 * q.ec - x1 * q.es) * q.ib;
    if (u * u + w * w < 1.0 - 0x1p-40 || x1 * x1 + x2 * x2 < q.r2 || x1 != x1 || x2 != x2) {
        // Inside the disc, or with a NaN coordinate: NaN projections raise nothing.
        return true;
    }
    bool within = true;
    for (int j = 0; j < HULL_DIRECTIONS; ++j) {
        g[j] = std::fabs(q.a[j][0] * x1 + q.a[j][1] * x2);
        within = within && g[j] <= q.b[j];
    }
    return within;
}

// Takes the points (x1, x2) = (pts[2i], pts[2i+1]), i = 0 .. n-1, into the
// peaks, in whatever order raises them soonest: the peak over a set of
// points does not depend on the order they are taken in, so the result is
// that of taking every point in turn. The points that the bounds (kept in
// *inner for the next segment) cannot prove harmless are kept, in place;
// those furthest out across each edge are projected first, the bounds
// rebuilt, and the kept points tested again. Once a round no longer halves
// the points kept, or few are left, they are all projected. While there are
// no bounds yet, the first points projected are those furthest out along 0,
// 45, 90 and 135 degrees, found without projecting.
void takePoints(Peaks* peaks, Inner* inner, double* pts, int n, const Directions& d)
{
    int count = n;
    if (inner->b[0] < 0.0 && count > 16) {
        int far[4] = {0, 0, 0, 0};
        double reach[4] = {-1.0, -1.0, -1.0, -1.0};
        for (int i = 0; i < count; ++i) {
            const double x1 = pts[2 * i];
            const double x2 = pts[2 * i + 1];
            const double along[4] = {std::fabs(x1), std::fabs(x1 + x2), std::fabs(x2),
                                     std::fabs(x1 - x2)};
            for (int a = 0; a < 4; ++a) {
                if (along[a] > reach[a]) {
                    reach[a] = along[a];
                    far[a] = i;
                }
            }
        }
        for (int a = 0; a < 4; ++a) {
            raisePeaks(peaks, pts[2 * far[a]], pts[2 * far[a] + 1], d);
        }
        *inner = innerOf(*peaks);
    }
    for (int round = 0;; ++round) {
        const Inner q = *inner;
        int kept = 0;
        int far[HULL_DIRECTIONS];
        double reach[HULL_DIRECTIONS];
        for (int j = 0; j < HULL_DIRECTIONS; ++j) {
            far[j] = -1;
            reach[j] = -1.0;
        }
        for (int i = 0; i < count; ++i) {
            const double x1 = pts[2 * i];
            const double x2 = pts[2 * i + 1];
            double g[HULL_DIRECTIONS];
            if (harmless(q, x1, x2, g)) {
                continue;
            }
            for (int j = 0; j < HULL_DIRECTIONS; ++j) {
                if (g[j] - q.b[j] > reach[j]) {
                    reach[j] = g[j] - q.b[j];
                    far[j] = kept;
                }
            }
            pts[2 * kept] = x1;
            pts[2 * kept + 1] = x2;
            ++kept;
        }

        const bool halved = round == 0 || 2 * kept <= count;
        count = kept;
        if (count <= 16 || !halved) {
            for (int i = 0; i < count; ++i) {
                raisePeaks(peaks, pts[2 * i], pts[2 * i + 1], d);
            }
            if (count > 0) {
                *inner = innerOf(*peaks);
            }
            return;
        }
        // The furthest points, each once (a direction may have none),
        // removed from the end backwards so that the indices still to come
        // stay valid.
        std::sort(far, far + HULL_DIRECTIONS);
        for (int a = HULL_DIRECTIONS - 1; a >= 0; --a) {
            const int i = far[a];
            if (i < 0 || (a < HULL_DIRECTIONS - 1 && i == far[a + 1])) {
                continue;
            }
            raisePeaks(peaks, pts[2 * i], pts[2 * i + 1], d);
            --count;
            pts[2 * i] = pts[2 * count];
            pts[2 * i + 1] = pts[2 * count + 1];
        }
        *inner = innerOf(*peaks);
    }
}

// Up to ROTD_BATCH oscillators with one substep count, laid out as the
// kernels read them, with each one's rotated peaks so far.
struct Batch {
    alignas(32) double coef[8 * ROTD_LANES];
    alignas(32) double x[ROTD_LANES];
    alignas(32) double v[ROTD_LANES];
    Peaks peaks[ROTD_BATCH];
    Inner inner[ROTD_BATCH];
    double omega[ROTD_BATCH];
    int zeta[ROTD_BATCH];
    int period[ROTD_BATCH];
    int count;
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
    Peaks* p = &b->peaks[o];
    for (int k2 = 0; k2 < ROTD_ANGLES; ++k2) {
        p->peak[k2] = 0.0;
    }
    for (int w = 0; w < HULL_DIRECTIONS; ++w) {
        p->reach[w] = -1.0;
        p->vertex[w][0] = p->vertex[w][1] = 0.0;
    }
    b->inner[o] = noPoint();
    b->omega[o] = omega;
    b->zeta[o] = i;
    b->period[o] = j;
}

// Writes the excitation ends of the next substeps of both components, from
// substep m of interval k on (both counted from 0), n substeps per interval:
// out[4s] = as of p1, out[4s+1] = as of p2, out[4s+2] and out[4s+3] the ae,
// each formed as peakPseudoAcceleration forms it (afresh from the interval's
// first sample, never accumulated). Stops at limit substeps or at the end of
// the record; advances (k, m) and returns how many substeps it wrote.
int fillExcitation(const double* p1, const double* p2, int intervals, int n, int* k, int* m,
                   int limit, double* out)
{
    int s = 0;
    while (s < limit && *k < intervals) {
        const double q1 = p1[*k];
        const double q2 = p2[*k];
        const double da1 = (p1[*k + 1] - q1) / n;
        const double da2 = (p2[*k + 1] - q2) / n;
        int mm = *m;
        for (; mm < n && s < limit; ++mm, ++s) {
            double* e = out + 4 * s;
            e[0] = mm * da1 + q1;
            e[1] = mm * da2 + q2;
            e[2] = (mm + 1) * da1 + q1;
            e[3] = (mm + 1) * da2 + q2;
        }
        if (mm == n) {
            ++*k;
            *m = 0;
        } else {
            *m = mm;
        }
    }
    return s;
}

struct Job {
    const double* p1;
    const double* p2;
    int nr;
    const double* percentiles;
    int nq;
    int nd;
    int np;
    double* table;
    double* scratch;
    StopCheck stop;
    Directions directions;
};

void writeEntry(const Job& job, int i, int j, int q, double value)
{
    job.table[(static_cast<long long>(q) * job.nd + i) * job.np + j] = value;
}

// Steps every oscillator of the batch through the whole record, takes its
// peaks and writes its entries; empties the batch. Returns false, with the
// entries not written, when stop asked it to stop.
bool runBatch(RotdKernel kernel, int width, Batch* b, int n, const Job& job)
{
    // The last vector is filled up with copies of the last oscillator, so
    // that the spare lanes do ordinary arithmetic; their points are ignored.
    int lanes = 2 * b->count;
    for (; lanes % width != 0; ++lanes) {
        for (int r = 0; r < 8; ++r) {
            b->coef[r * ROTD_LANES + lanes] = b->coef[r * ROTD_LANES + lanes - 2];
        }
        b->x[lanes] = 0.0;
        b->v[lanes] = 0.0;
    }

    // A segment at a time: the kernel writes every substep end of every
    // oscillator to the scratch, then each oscillator's points are taken.
    alignas(32) double excitation[4 * ROTD_CHUNK];
    int k = 0;
    int m = 0;
    for (;;) {
        int filled = 0;
        while (filled < ROTD_SEGMENT) {
            const int limit = ROTD_SEGMENT - filled < ROTD_CHUNK ? ROTD_SEGMENT - filled : ROTD_CHUNK;
            const int substeps =
                fillExcitation(job.p1, job.p2, job.nr - 1, n, &k, &m, limit, excitation);
            if (substeps == 0) {
                break;
            }
            kernel(b->coef, b->x, b->v, lanes, excitation, substeps, job.scratch + 2 * filled,
                   2 * ROTD_SEGMENT);
            filled += substeps;
        }
        if (filled == 0) {
            break;
        }
        for (int o = 0; o < b->count; ++o) {
            takePoints(&b->peaks[o], &b->inner[o], job.scratch + o * 2 * ROTD_SEGMENT, filled,
                       job.directions);
        }
        // At most ROTD_SEGMENT * ROTD_BATCH oscillator-substeps apart.
        if (job.stop != nullptr && job.stop()) {
            b->count = 0;
            return false;
        }
    }
    for (int o = 0; o < b->count; ++o) {
        double* peaks = b->peaks[o].peak;
        std::sort(peaks, peaks + ROTD_ANGLES);
        const double omega = b->omega[o];
        for (int q = 0; q < job.nq; ++q) {
            writeEntry(job, b->zeta[o], b->period[o], q,
                       (rotdPercentile(peaks, job.percentiles[q]) * omega) * omega);
        }
    }
    b->count = 0;
    return true;
}

// The substep count of period T, or 0 when it takes no substep or is refused.
int steppedCount(double dt, double T)
{
    return substepCountFits(dt, T) ? substepCount(dt, T) : 0;
}

}  // namespace

void rotdPeaksWith(RotdKernel kernel, int width, double dt, const double* zetas, int nd,
                      const double* periods, int np, const double* p1, const double* p2, int nr,
                      const double* percentiles, int nq, double* table, double* scratch,
                      StopCheck stop)
{
    if (nd <= 0 || np <= 0 || nq <= 0) {
        return;
    }
    Job job{p1, p2, nr, percentiles, nq, nd, np, table, scratch, stop, {}};
    rotationDirections(job.directions.c, job.directions.s);

    // First every entry that needs no stepping: a refused period, no
    // substep, or no record interval. All 180 peaks are then 0.
    const double none[ROTD_ANGLES] = {};
    for (int j = 0; j < np; ++j) {
        const double T = periods[j];
        const bool refused = !substepCountFits(dt, T);
        if (!refused && substepCount(dt, T) > 0 && nr >= 2) {
            continue;
        }
        const double omega = TWO_PI / T;
        for (int q = 0; q < nq; ++q) {
            const double value = refused ? std::numeric_limits<double>::quiet_NaN()
                                         : (rotdPercentile(none, percentiles[q]) * omega) * omega;
            for (int i = 0; i < nd; ++i) {
                writeEntry(job, i, j, q, value);
            }
        }
    }
    if (nr < 2) {
        return;
    }

    // Then each substep count in turn, smallest first: all the pairs whose
    // period has it go through batches.
    Batch batch;
    batch.count = 0;
    for (int previous = 0;;) {
        int n = 0;
        for (int j = 0; j < np; ++j) {
            const int nj = steppedCount(dt, periods[j]);
            if (nj > previous && (n == 0 || nj < n)) {
                n = nj;
            }
        }
        if (n == 0) {
            break;
        }
        for (int j = 0; j < np; ++j) {
            if (steppedCount(dt, periods[j]) != n) {
                continue;
            }
            for (int i = 0; i < nd; ++i) {
                addOscillator(&batch, dt, zetas, i, periods, j, n);
                if (batch.count == ROTD_BATCH && !runBatch(kernel, width, &batch, n, job)) {
                    return;
                }
            }
        }
        if (batch.count > 0 && !runBatch(kernel, width, &batch, n, job)) {
            return;
        }
        previous = n;
    }
}
