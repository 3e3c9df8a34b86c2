// The measures of a ground-motion record, and of a pair of horizontal
// components over the rotation directions of RotD.
#include "measures/ground_motion_measures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "measures/direction_bounds.h"
#include "measures/measures_kernels.h"
#include "oscillators/rotd_peaks.h"
#include "oscillators/rotd_kernels.h"
#include "oscillators/rotd_percentiles.h"
#include "two_pi.h"

namespace {

// The integral of |a| over an interval from a0 to a1, linear between:
// (dt * (|a0| + |a1|)) / 2, or (dt * (a0^2 + a1^2)) / (2 * (|a0| + |a1|))
// where the signs differ. One division either way, its terms chosen by
// weights of 1 and 0 (exact: x * 1 + y * 0 is x for finite y), so that a
// loop over directions runs in vector instructions, which a branch, or a
// division under a condition, would keep it from.
inline double absoluteIntegral(double a0, double a1, double dt)
{
    const double m0 = std::fabs(a0), m1 = std::fabs(a1);
    const double agree = static_cast<double>(a0 * a1 >= 0.0);
    const double differ = 1.0 - agree;
    const double sum = m0 + m1;
    const double top = sum * agree + (a0 * a0 + a1 * a1) * differ;
    const double bottom = 2.0 * agree + (2.0 * sum) * differ;
    return (dt * top) / bottom;
}

// The integral of a^2 over an interval from a0 to a1, linear between.
inline double squaredIntegral(double a0, double a1, double dt)
{
    return (dt * ((a0 * a0 + a0 * a1) + a1 * a1)) / 3.0;
}

// The integral of a^2 from the start of the interval to tau inside it:
// a0^2 tau + a0 b tau^2 + b^2 tau^3 / 3, b = (a1 - a0) / dt.
inline double squaredIntegralTo(double a0, double a1, double dt, double tau)
{
    const double b = (a1 - a0) / dt;
    return ((a0 * a0) * tau + ((a0 * b) * tau) * tau) + (((b * b) * tau) * tau) * tau / 3.0;
}

bool allFinite(const double* a, int n)
{
    for (int k = 0; k < n; ++k) {
        if (!std::isfinite(a[k])) {
            return false;
        }
    }
    return true;
}

void setAllNaN(GroundMotionMeasures* m)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    *m = GroundMotionMeasures{nan, nan, nan, nan, nan, nan, nan};
}

// The records whose squares the cumulative sums: one component, or two.
struct Squares {
    const double* a[2];
    int count;
};

double intervalSquares(const Squares& r, int k, double dt)
{
    double sum = 0.0;
    for (int c = 0; c < r.count; ++c) {
        sum += squaredIntegral(r.a[c][k], r.a[c][k + 1], dt);
    }
    return sum;
}

double intervalSquaresTo(const Squares& r, int k, double dt, double tau)
{
    double sum = 0.0;
    for (int c = 0; c < r.count; ++c) {
        sum += squaredIntegralTo(r.a[c][k], r.a[c][k + 1], dt, tau);
    }
    return sum;
}

// The cumulative of the squares over the whole record, summed interval by
// interval in order.
double totalSquares(const Squares& r, int n, double dt)
{
    double total = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
        total += intervalSquares(r, k, dt);
    }
    return total;
}

// The least tau in (0, dt] of interval k, by halving to the last place, at
// which before plus the cumulative from the interval's start reaches target.
double instantInside(const Squares& r, int k, double dt, double before, double target)
{
    double lo = 0.0, hi = dt;
    for (;;) {
        const double mid = lo + (hi - lo) / 2.0;
        if (!(mid > lo && mid < hi)) {
            break;
        }
        if (before + intervalSquaresTo(r, k, dt, mid) >= target) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return k * dt + hi;
}

// The first instant at which the cumulative reaches target, looked for from
// interval from on, before the cumulative at that interval's start: the
// interval whose end reaches it, then inside it the least tau, by halving to
// the last place, at which the cumulative from its start does. From a later
// interval the instant is the same as from 0 where the cumulative at every
// interval's end before it is below target.
double instantFrom(const Squares& r, int n, double dt, double target, int from, double before)
{
    for (int k = from; k + 1 < n; ++k) {
        if (before >= target) {
            return k * dt;
        }
        const double after = before + intervalSquares(r, k, dt);
        if (after >= target) {
            return instantInside(r, k, dt, before, target);
        }
        before = after;
    }
    return (n - 1) * dt;
}

// The first instant at which the cumulative reaches target.
double instantReaching(const Squares& r, int n, double dt, double target)
{
    return instantFrom(r, n, dt, target, 0, 0.0);
}

// The durations, total the cumulative's value at the record's end. A total
// that overflowed has no fractions to reach: every instant would be the
// first interval's, so the durations are NaN, not 0.
void setDurations(const Squares& r, int n, double dt, double total, GroundMotionMeasures* m)
{
    if (!std::isfinite(total)) {
        m->d5_75 = std::numeric_limits<double>::quiet_NaN();
        m->d5_95 = m->d5_75;
        return;
    }
    const double t5 = instantReaching(r, n, dt, 0.05 * total);
    m->d5_75 = instantReaching(r, n, dt, 0.75 * total) - t5;
    m->d5_95 = instantReaching(r, n, dt, 0.95 * total) - t5;
}

bool usableStep(double dt) { return std::isfinite(dt) && dt > 0.0; }

}  // namespace

void groundMotionMeasures(double dt, const double* a, int n, double g, GroundMotionMeasures* out)
{
    if (n < 1 || !usableStep(dt) || !allFinite(a, n)) {
        setAllNaN(out);
        return;
    }
    const double dt2 = dt * dt;
    double v = 0.0, d = 0.0, pga = std::fabs(a[0]), pgv = 0.0, pgd = 0.0, cav = 0.0;
    double squares = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
        const double a0 = a[k], a1 = a[k + 1];
        d = (d + v * dt) + ((2.0 * a0 + a1) * dt2) / 6.0;
        v = v + ((a0 + a1) * dt) / 2.0;
        pga = std::max(pga, std::fabs(a1));
        pgv = std::max(pgv, std::fabs(v));
        pgd = std::max(pgd, std::fabs(d));
        cav += absoluteIntegral(a0, a1, dt);
        squares += squaredIntegral(a0, a1, dt);
    }
    out->pga = pga;
    out->pgv = pgv;
    out->pgd = pgd;
    out->cav = cav;
    out->arias = (PI / (2.0 * g)) * squares;
    setDurations(Squares{{a, nullptr}, 1}, n, dt, squares, out);
}

namespace {

// The pair's measures, the plain loop: every direction's projections at
// every sample, the definition the vector paths reproduce bit for bit.
void pairMotionMeasuresPlain(double dt, const double* a1, const double* a2, int n, double g,
                             const double* percentiles, int nq, GroundMotionMeasures* out)
{
    if (n < 1 || !usableStep(dt) || !allFinite(a1, n) || !allFinite(a2, n)) {
        for (int q = 0; q < nq; ++q) {
            setAllNaN(out + q);
        }
        return;
    }
    double c[ROTD_ANGLES], s[ROTD_ANGLES];
    rotationDirections(c, s);

    // Each direction's peaks and CAV, the components' velocities and
    // displacements stepped once and projected as the spectra project the
    // oscillators' responses; the rotated acceleration's CAV from its own
    // samples, which the rule for |a| needs.
    double pga[ROTD_ANGLES], pgv[ROTD_ANGLES], pgd[ROTD_ANGLES], cav[ROTD_ANGLES];
    double previous[ROTD_ANGLES];
    for (int j = 0; j < ROTD_ANGLES; ++j) {
        previous[j] = a1[0] * c[j] + a2[0] * s[j];
        pga[j] = std::fabs(previous[j]);
        pgv[j] = 0.0;
        pgd[j] = 0.0;
        cav[j] = 0.0;
    }
    const double dt2 = dt * dt;
    double v1 = 0.0, v2 = 0.0, d1 = 0.0, d2 = 0.0, squares1 = 0.0, squares2 = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
        d1 = (d1 + v1 * dt) + ((2.0 * a1[k] + a1[k + 1]) * dt2) / 6.0;
        d2 = (d2 + v2 * dt) + ((2.0 * a2[k] + a2[k + 1]) * dt2) / 6.0;
        v1 = v1 + ((a1[k] + a1[k + 1]) * dt) / 2.0;
        v2 = v2 + ((a2[k] + a2[k + 1]) * dt) / 2.0;
        squares1 += squaredIntegral(a1[k], a1[k + 1], dt);
        squares2 += squaredIntegral(a2[k], a2[k + 1], dt);
        const double x1 = a1[k + 1], x2 = a2[k + 1];
        for (int j = 0; j < ROTD_ANGLES; ++j) {
            const double r = x1 * c[j] + x2 * s[j];
            const double ra = std::fabs(r);
            const double rv = projectionMagnitude(v1, v2, c[j], s[j]);
            const double rd = projectionMagnitude(d1, d2, c[j], s[j]);
            pga[j] = ra > pga[j] ? ra : pga[j];
            pgv[j] = rv > pgv[j] ? rv : pgv[j];
            pgd[j] = rd > pgd[j] ? rd : pgd[j];
            cav[j] += absoluteIntegral(previous[j], r, dt);
            previous[j] = r;
        }
    }
    std::sort(pga, pga + ROTD_ANGLES);
    std::sort(pgv, pgv + ROTD_ANGLES);
    std::sort(pgd, pgd + ROTD_ANGLES);
    std::sort(cav, cav + ROTD_ANGLES);

    const double factor = PI / (2.0 * g);
    GroundMotionMeasures common{};
    common.arias = (factor * squares1 + factor * squares2) / 2.0;
    // The pair's cumulative sums each interval's two integrals first, so its
    // total is not squares1 + squares2.
    const Squares both{{a1, a2}, 2};
    setDurations(both, n, dt, totalSquares(both, n, dt), &common);
    for (int q = 0; q < nq; ++q) {
        out[q] = common;
        out[q].pga = rotdPercentile(pga, percentiles[q]);
        out[q].pgv = rotdPercentile(pgv, percentiles[q]);
        out[q].pgd = rotdPercentile(pgd, percentiles[q]);
        out[q].cav = rotdPercentile(cav, percentiles[q]);
    }
}

// True when dt is in [2^-100, 2^100] and every sample is zero or of a
// magnitude in [2^-200, 2^200] (MeasuresRange). Then every value the pair's
// CAV forms, twice its terms and partial sums included, is zero or a
// normal double (the rotated samples' nonzero magnitudes are at least
// 2^-307 and at most 2^201), so doubling is exact throughout and
// MeasuresRotated gives the plain rule's bits; a record outside (none
// measured in any unit is) takes the plain loop. A NaN or infinite sample
// is outside. Where true, *sum is the sum over k of |a1[k]| + |a2[k]| and
// *most their largest, rounded.
bool measuresInRange(const MeasuresOps& ops, double dt, const double* a1, const double* a2, int n,
                     double* sum, double* most)
{
    if (!(dt >= 0x1p-100 && dt <= 0x1p100)) {
        return false;
    }
    return ops.range(a1, a2, n, sum, most);
}

// The places the record's walks keep, at most this many: every
// MarkedWalk::every chunks of MEASURES_CHUNK samples, one.
constexpr int MOST_MARKS = 512;

// What the first walk over the pair's velocities and displacements leaves
// at the start of each stretch of every chunks (stretch g from sample g *
// every * MEASURES_CHUNK), so that later walks start anywhere as it went
// on: the stepped state {v1, v2, d1, d2} there, the pair's cumulative of
// the squares before it, and over the stretch the largest fl(|v1| + |v2|)
// and fl(|d1| + |d2|) (MeasuresBound), which no projection of its points
// exceeds.
struct MarkedWalk {
    int every, count;
    double state[MOST_MARKS][4];
    double squaresBefore[MOST_MARKS];
    double velocityBound[MOST_MARKS], displacementBound[MOST_MARKS];
};

// setDurations's instants (instantReaching's, and NaN for a total that
// overflowed as there), each found from the last mark whose cumulative is
// below its target: the cumulative only grows (each interval's integral of
// a^2 is at least 0, rounded too), so no interval before that mark reaches
// the target, and the walk from the mark sums the same partial sums as the
// one from 0.
void durationsFromMarks(const Squares& r, int n, double dt, double total, const MarkedWalk& marks,
                        GroundMotionMeasures* m)
{
    if (!std::isfinite(total)) {
        m->d5_75 = std::numeric_limits<double>::quiet_NaN();
        m->d5_95 = m->d5_75;
        return;
    }
    const double target[3] = {0.05 * total, 0.75 * total, 0.95 * total};
    double at[3];
    int g = 0;
    for (int i = 0; i < 3; ++i) {
        // The targets grow, so the marks do too.
        while (g + 1 < marks.count && marks.squaresBefore[g + 1] < target[i]) {
            ++g;
        }
        const bool below = marks.count > 0 && marks.squaresBefore[g] < target[i];
        at[i] = below ? instantFrom(r, n, dt, target[i], g * marks.every * MEASURES_CHUNK,
                                    marks.squaresBefore[g])
                      : instantFrom(r, n, dt, target[i], 0, 0.0);
    }
    m->d5_75 = at[1] - at[0];
    m->d5_95 = at[2] - at[0];
}

// The pair's measures from each direction's peaks and CAV, the components'
// Arias integrals and the cumulative's total, as the plain loop ends: the
// order statistics the percentiles read in place of the sorts
// (rotdPlaceOrderStatistics on the path's operations, order: no value is
// NaN or -0).
void finishPair(const RotdOps& order, double* pga, double* pgv, double* pgd, double* cav, double dt,
                const double* a1, const double* a2, int n, double g, double squares1,
                double squares2, double total, const MarkedWalk& marks, const double* percentiles,
                int nq, GroundMotionMeasures* out)
{
    rotdPlaceOrderStatistics(order, pga, percentiles, nq);
    rotdPlaceOrderStatistics(order, pgv, percentiles, nq);
    rotdPlaceOrderStatistics(order, pgd, percentiles, nq);
    rotdPlaceOrderStatistics(order, cav, percentiles, nq);
    const double factor = PI / (2.0 * g);
    GroundMotionMeasures common{};
    common.arias = (factor * squares1 + factor * squares2) / 2.0;
    durationsFromMarks(Squares{{a1, a2}, 2}, n, dt, total, marks, &common);
    for (int q = 0; q < nq; ++q) {
        out[q] = common;
        out[q].pga = rotdPercentile(pga, percentiles[q]);
        out[q].pgv = rotdPercentile(pgv, percentiles[q]);
        out[q].pgd = rotdPercentile(pgd, percentiles[q]);
        out[q].cav = rotdPercentile(cav, percentiles[q]);
    }
}

// Directions measured first: every FIRST_EVERY-th for the PGA and CAV, every
// MOTION_FIRST_EVERY-th for the PGV and PGD. On the PEER pairs these leave
// the fewest measured in all: about 45 directions for the CAV (4 or 9 first
// measure more), about 20 for the PGV and PGD, whose peaks are set by fewer
// points (6 or 9 first measure more).
constexpr int FIRST_EVERY = 6;
constexpr int MOTION_FIRST_EVERY = 12;

// The directions need marks, in the order of j, into cOf, sOf (padded with
// zeros to a whole number of vectors) and at; need cleared. Returns their
// count, *padded the padded one.
int gatherNeeded(const double* c, const double* s, unsigned char* need, double* cOf, double* sOf,
                 int* at, int* padded)
{
    int count = 0;
    for (int j = 0; j < ROTD_ANGLES; ++j) {
        if (need[j] != 0) {
            cOf[count] = c[j];
            sOf[count] = s[j];
            at[count] = j;
            ++count;
            need[j] = 0;
        }
    }
    *padded = (count + MEASURES_GROUP - 1) / MEASURES_GROUP * MEASURES_GROUP;
    for (int i = count; i < *padded; ++i) {
        cOf[i] = sOf[i] = 0.0;
    }
    return count;
}

// The directions need marks, measured by the kernel (MeasuresRotated) in
// one call: their PGA and CAV into pga and cav, known set, need cleared.
void measureDirections(const MeasuresOps& ops, const double* c, const double* s, const double* a1,
                       const double* a2, int n, double dt, unsigned char* need,
                       unsigned char* known, double* pga, double* cav)
{
    alignas(64) double cOf[MEASURES_DIRECTIONS], sOf[MEASURES_DIRECTIONS];
    alignas(64) double pgaOf[MEASURES_DIRECTIONS], cav2Of[MEASURES_DIRECTIONS];
    int at[ROTD_ANGLES];
    int padded = 0;
    const int count = gatherNeeded(c, s, need, cOf, sOf, at, &padded);
    ops.rotated(cOf, sOf, padded, a1, a2, n, dt, pgaOf, cav2Of);
    for (int i = 0; i < count; ++i) {
        pga[at[i]] = pgaOf[i];
        cav[at[i]] = cav2Of[i] * 0.5;
        known[at[i]] = 1;
    }
}

// The PGA and CAV of the directions the percentiles need (direction_bounds.h),
// the others settled at bounds that leave each percentile of the sorted
// values the one of all directions measured. The measured values lie within
// these errors of the exact measures of the directions' vectors: for the PGA
// each rounded projection within 2 units in the last place of |a1| + |a2|
// (|c|, |s| <= 1), 2^-50 times the largest taken; for the CAV the
// projections' errors integrated, and the (n + 4) roundings of each term
// and of the sum, each relative to at most dt times the sum of |a1| + |a2|,
// (n + 16) 2^-50 times that.
void accelerationOnNeed(const MeasuresOps& ops, const double* c, const double* s, const double* a1,
                        const double* a2, int n, double dt, double sumOfMagnitudes,
                        double largestMagnitude, const unsigned char* rank, double* pga,
                        double* cav)
{
    unsigned char known[ROTD_ANGLES] = {}, need[ROTD_ANGLES] = {};
    DirectionWeights weights;
    const double pgaError = 0x1p-50 * largestMagnitude;
    const double cavError = ((n + 16.0) * 0x1p-50) * (dt * sumOfMagnitudes);
    for (int j = 0; j < ROTD_ANGLES; j += FIRST_EVERY) {
        need[j] = 1;
    }
    for (;;) {
        measureDirections(ops, c, s, a1, a2, n, dt, need, known, pga, cav);
        directionWeights(c, s, known, &weights);
        const int more = directionsNeeded(weights, pga, pgaError, rank, need) +
                         directionsNeeded(weights, cav, cavError, rank, need);
        if (more == 0) {
            break;
        }
    }
    settleUnknown(weights, pga, pgaError);
    settleUnknown(weights, cav, cavError);
}

// The integrals of a1^2 and a2^2 and the pair's cumulative of the squares,
// the three sums MeasuresMotion adds to: squares[ONE], [TWO] and [TOTAL].
constexpr int ONE = 0, TWO = 1, TOTAL = 2;

// Steps chunk by chunk from state (MeasuresMotion), from sample from to
// sample to (whole chunks, the last perhaps short), projecting each chunk
// (MeasuresPeaks) on the padded directions cOf, sOf: peaks raised in pgvOf
// and pgdOf. Where marks is not null (the first walk, from 0), the squares'
// integrals summed into squares and the marks kept on the way.
void motionChunks(const MeasuresOps& ops, double dt, const double* a1, const double* a2, int from,
                  int to, double* state, const double* cOf, const double* sOf, int padded,
                  double* pgvOf, double* pgdOf, double* squares, MarkedWalk* marks)
{
    alignas(64) double v1s[MEASURES_CHUNK], v2s[MEASURES_CHUNK];
    alignas(64) double d1s[MEASURES_CHUNK], d2s[MEASURES_CHUNK];
    const double dt2 = dt * dt;
    for (int at = from; at < to; at += MEASURES_CHUNK) {
        const int m = std::min(MEASURES_CHUNK, to - at);
        const int chunk = at / MEASURES_CHUNK;
        if (marks != nullptr && chunk % marks->every == 0) {
            const int g = chunk / marks->every;
            std::copy(state, state + 4, marks->state[g]);
            marks->squaresBefore[g] = squares[TOTAL];
            marks->velocityBound[g] = 0.0;
            marks->displacementBound[g] = 0.0;
            marks->count = g + 1;
        }
        double bounds[2];
        ops.motion(a1 + at, a2 + at, m, dt, dt2, state, v1s, v2s, d1s, d2s, bounds,
                   marks != nullptr ? squares : nullptr);
        const int whole = (m + 7) / 8 * 8;
        for (int i = m; i < whole; ++i) {
            v1s[i] = v2s[i] = d1s[i] = d2s[i] = 0.0;
        }
        const double vBound = bounds[0], dBound = bounds[1];
        if (marks != nullptr) {
            const int g = marks->count - 1;
            marks->velocityBound[g] = std::max(marks->velocityBound[g], vBound);
            marks->displacementBound[g] = std::max(marks->displacementBound[g], dBound);
        }
        ops.peaks(cOf, sOf, padded, v1s, v2s, whole, vBound, pgvOf);
        ops.peaks(cOf, sOf, padded, d1s, d2s, whole, dBound, pgdOf);
    }
}

// The components' velocities and displacements stepped over the record's
// n - 1 intervals as the plain loop steps them, and projected on the padded
// directions: the first walk (marks not null) from the start, summing the
// squares' integrals into squares and keeping the marks; a later one only over
// the stretches whose bounds reach above the peak of some direction
// (pgvOf, pgdOf, from their lower bounds), each from its mark: any other
// stretch leaves every peak as it is (MeasuresPeaks would pass over each of
// its chunks).
void motionPeaks(const MeasuresOps& ops, double dt, const double* a1, const double* a2, int n,
                 const double* cOf, const double* sOf, int padded, double* pgvOf, double* pgdOf,
                 double* squares, MarkedWalk* marks, const MarkedWalk& walked)
{
    const int intervals = n - 1;
    if (marks != nullptr) {
        const int chunks = (intervals + MEASURES_CHUNK - 1) / MEASURES_CHUNK;
        marks->every = std::max(1, (chunks + MOST_MARKS - 1) / MOST_MARKS);
        marks->count = 0;
        double state[4] = {0.0, 0.0, 0.0, 0.0};
        motionChunks(ops, dt, a1, a2, 0, intervals, state, cOf, sOf, padded, pgvOf, pgdOf, squares,
                     marks);
        return;
    }
    double leastV = INFINITY, leastD = INFINITY;
    for (int i = 0; i < padded; ++i) {
        leastV = std::min(leastV, pgvOf[i]);
        leastD = std::min(leastD, pgdOf[i]);
    }
    const int stretch = walked.every * MEASURES_CHUNK;
    for (int g = 0; g < walked.count; ++g) {
        if (!(leastV < walked.velocityBound[g] || leastD < walked.displacementBound[g])) {
            continue;
        }
        double state[4];
        std::copy(walked.state[g], walked.state[g] + 4, state);
        const int from = g * stretch;
        motionChunks(ops, dt, a1, a2, from, std::min(intervals, from + stretch), state, cOf, sOf,
                     padded, pgvOf, pgdOf, nullptr, nullptr);
        // The peaks only grow: the least may now be higher.
        leastV = INFINITY;
        leastD = INFINITY;
        for (int i = 0; i < padded; ++i) {
            leastV = std::min(leastV, pgvOf[i]);
            leastD = std::min(leastD, pgdOf[i]);
        }
    }
}

// The PGV and PGD as accelerationOnNeed gives the PGA, and the squares'
// sums from the first pass over the record. A pass measures each direction
// needed from its lower bound, which the peak of its points reaches, so that
// MeasuresPeaks passes over the chunks that cannot raise it. The error: each
// projection within 2 units in the last place of |x1| + |x2|, at most 1.42
// times the peak over the first directions (12 degrees apart, so within 6
// of any point's direction), 2^-49 times that largest.
void motionOnNeed(const MeasuresOps& ops, const double* c, const double* s, const double* a1,
                  const double* a2, int n, double dt, const unsigned char* rank, double* pgv,
                  double* pgd, double* squares, MarkedWalk* marks)
{
    unsigned char known[ROTD_ANGLES] = {}, need[ROTD_ANGLES] = {};
    double fromV[ROTD_ANGLES] = {}, fromD[ROTD_ANGLES] = {};
    for (int j = 0; j < ROTD_ANGLES; j += MOTION_FIRST_EVERY) {
        need[j] = 1;
    }
    double pgvError = 0.0, pgdError = 0.0;
    DirectionWeights weights;
    for (bool first = true;; first = false) {
        alignas(64) double cOf[MEASURES_DIRECTIONS], sOf[MEASURES_DIRECTIONS];
        alignas(64) double pgvOf[MEASURES_DIRECTIONS], pgdOf[MEASURES_DIRECTIONS];
        int at[ROTD_ANGLES];
        int padded = 0;
        const int count = gatherNeeded(c, s, need, cOf, sOf, at, &padded);
        for (int i = 0; i < padded; ++i) {
            pgvOf[i] = i < count ? fromV[at[i]] : INFINITY;
            pgdOf[i] = i < count ? fromD[at[i]] : INFINITY;
        }
        motionPeaks(ops, dt, a1, a2, n, cOf, sOf, padded, pgvOf, pgdOf, first ? squares : nullptr,
                    first ? marks : nullptr, *marks);
        for (int i = 0; i < count; ++i) {
            pgv[at[i]] = pgvOf[i];
            pgd[at[i]] = pgdOf[i];
            known[at[i]] = 1;
        }
        if (first) {
            for (int i = 0; i < count; ++i) {
                pgvError = std::max(pgvError, 0x1p-49 * pgvOf[i]);
                pgdError = std::max(pgdError, 0x1p-49 * pgdOf[i]);
            }
        }
        directionWeights(c, s, known, &weights);
        const int more = directionsNeeded(weights, pgv, pgvError, rank, need) +
                         directionsNeeded(weights, pgd, pgdError, rank, need);
        if (more == 0) {
            break;
        }
        double hi[ROTD_ANGLES];
        directionBounds(weights, pgv, pgvError, fromV, hi);
        directionBounds(weights, pgd, pgdError, fromD, hi);
    }
    settleUnknown(weights, pgv, pgvError);
    settleUnknown(weights, pgd, pgdError);
}

// The same measures through a path's kernels, each of the four measures over
// directions only in those its percentiles need (direction_bounds.h): the
// rotated acceleration's peak and CAV direction by direction over the whole
// record, its state in registers; the velocity and displacement stepped
// once for the first directions, with the squares' integrals, and once
// again for each round of the others.
void pairMotionMeasuresWith(const MeasuresOps& ops, const RotdOps& order, double dt,
                            const double* a1, const double* a2, int n, double g,
                            double sumOfMagnitudes, double largestMagnitude,
                            const double* percentiles, int nq, GroundMotionMeasures* out)
{
    double c[ROTD_ANGLES], s[ROTD_ANGLES];
    double pga[ROTD_ANGLES], cav[ROTD_ANGLES], pgv[ROTD_ANGLES], pgd[ROTD_ANGLES];
    unsigned char rank[ROTD_ANGLES];
    rotationDirections(c, s);
    percentileRanks(percentiles, nq, rank);
    accelerationOnNeed(ops, c, s, a1, a2, n, dt, sumOfMagnitudes, largestMagnitude, rank, pga, cav);
    double squares[3] = {0.0, 0.0, 0.0};
    MarkedWalk marks;
    motionOnNeed(ops, c, s, a1, a2, n, dt, rank, pgv, pgd, squares, &marks);
    finishPair(order, pga, pgv, pgd, cav, dt, a1, a2, n, g, squares[ONE], squares[TWO],
               squares[TOTAL], marks, percentiles, nq, out);
}

// Each path's kernels; the plain loop is not a table.
const MeasuresOps* const MEASURES_TABLES[PATH_COUNT] = {nullptr, OSC_SSE2_TABLE(MEASURES_SSE2_OPS),
                                                        OSC_AVX_TABLE(MEASURES_AVX_OPS),
                                                        OSC_AVX512_TABLE(MEASURES_AVX512_OPS)};

}  // namespace

void pairMotionMeasuresOn(Path path, double dt, const double* a1, const double* a2, int n, double g,
                          const double* percentiles, int nq, GroundMotionMeasures* out)
{
    const MeasuresOps* ops = tableFor(path, MEASURES_TABLES);
    double sum = 0.0, most = 0.0;
    // In range, every sample and the step are finite and dt > 0.
    if (ops == nullptr || n < 1 || !measuresInRange(*ops, dt, a1, a2, n, &sum, &most)) {
        pairMotionMeasuresPlain(dt, a1, a2, n, g, percentiles, nq, out);
        return;
    }
    pairMotionMeasuresWith(*ops, rotdOpsFor(path), dt, a1, a2, n, g, sum, most, percentiles, nq,
                           out);
}

void pairMotionMeasures(double dt, const double* a1, const double* a2, int n, double g,
                        const double* percentiles, int nq, GroundMotionMeasures* out)
{
    pairMotionMeasuresOn(fastestPath(), dt, a1, a2, n, g, percentiles, nq, out);
}
