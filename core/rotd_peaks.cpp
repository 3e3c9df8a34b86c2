// The RotD spectrum's driver: the periods sorted by substep count, their
// oscillators in batches of one count or of neighbouring counts, each batch
// stepped a segment of the record at a time by a kernel over both
// components, every segment's points taken into each oscillator's peaks
// (rotd_points.h), and the percentiles of the peaks written out.
#include "rotd_peaks.h"

#include <algorithm>
#include <limits>

#include "rotd_bounds.h"
#include "rotd_kernels.h"
#include "rotd_percentiles.h"
#include "rotd_points.h"
#include "step_coefficients.h"
#include "substep_count.h"
#include "two_pi.h"

static_assert(static_cast<long long>(ROTD_SEGMENT / 2) * ROTD_BATCH <= STOP_CHECK_SUBSTEPS,
              "the stop asked at least every STOP_CHECK_SUBSTEPS oscillator-substeps");
static_assert((ROTD_SEGMENT / 2) % ROTD_CHUNK == 0, "half a segment starts on a chunk");

namespace {

// Up to ROTD_BATCH oscillators, laid out as the kernels read them, with
// each one's rotated peaks so far: of one substep count, or (mixed) of
// neighbouring counts, each interval taking the largest (longest) of them.
struct Batch {
    alignas(32) double coef[8 * ROTD_LANES];
    alignas(32) double x[ROTD_LANES];
    alignas(32) double v[ROTD_LANES];
    alignas(32) double counts[ROTD_LANES];
    RotdPeaks peaks[ROTD_BATCH];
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
    rotdPeaksAtRest(&b->peaks[o]);
    b->omega[o] = omega;
    b->period[o] = periods[j];
    b->zetaAt[o] = i;
    b->periodAt[o] = j;
}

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
    // The substep count whose whole excitation lies at ROTD_EXCITATION_AT, 0 for
    // none.
    int* formed;
    StopCheck stop;
    const RotdDirections& directions;
};

void writeEntry(const Job& job, int i, int j, int q, double value)
{
    job.table[(static_cast<long long>(q) * job.nd + i) * job.np + j] = value;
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
    double* ready = job.scratch + ROTD_EXCITATION_AT;
    const long long total = static_cast<long long>(job.nr - 1) * n;
    const bool whole = !b->mixed && total <= ROTD_EXCITATION_KEPT;
    if (whole && *job.formed != n) {
        int k0 = 0, m0 = 0;
        ops.excitation(job.p1, job.p2, job.nr - 1, n, &k0, &m0, ROTD_EXCITATION_KEPT, ready);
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
        // Half a segment at a time, the stop asked in between.
        for (int half = ROTD_SEGMENT / 2;; half += ROTD_SEGMENT / 2) {
            while (b->mixed && filled < half) {
                const int substeps = ops.mixed(
                    b->coef, b->counts, b->x, b->v, lanes, job.p1, job.p2, job.nr - 1, n, &k, &m,
                    half - filled, job.scratch + ops.pitch * filled, ops.pitch * ROTD_SEGMENT,
                    job.scratch + ROTD_BOXES_AT + 4 * (filled / ROTD_BLOCK),
                    job.scratch + ROTD_BOXES_AT + ROTD_REACHES_AT + 2 * (filled / ROTD_BLOCK),
                    ROTD_BOX_STRIDE);
                if (substeps == 0) {
                    break;
                }
                filled += substeps;
            }
            while (!b->mixed && filled < half) {
                const int limit = half - filled < ROTD_CHUNK ? half - filled : ROTD_CHUNK;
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
                ops.kernel(
                    b->coef, b->x, b->v, lanes, excitation, substeps,
                    job.scratch + ops.pitch * filled, ops.pitch * ROTD_SEGMENT,
                    job.scratch + ROTD_BOXES_AT + 4 * (filled / ROTD_BLOCK),
                    job.scratch + ROTD_BOXES_AT + ROTD_REACHES_AT + 2 * (filled / ROTD_BLOCK),
                    ROTD_BOX_STRIDE);
                filled += substeps;
            }
            // The record ended, or the segment is full.
            if (filled < half || half == ROTD_SEGMENT) {
                break;
            }
            if (job.stop != nullptr && job.stop()) {
                b->count = 0;
                return false;
            }
        }
        if (filled == 0) {
            break;
        }
        for (int o = 0; o < b->count; ++o) {
            // Oscillator o's points: in vector 2o/P, at lane 2o%P.
            const long vector = 2 * o / ops.pitch;
            const double* pts = job.scratch + vector * ops.pitch * ROTD_SEGMENT + 2 * o % ops.pitch;
            rotdTakePoints(ops, job.directions, &b->peaks[o], pts,
                           job.scratch + ROTD_BOXES_AT + o * ROTD_BOX_STRIDE, filled, step[o],
                           job.scratch + ROTD_KEPT_AT);
        }
        // At most ROTD_SEGMENT / 2 * ROTD_BATCH oscillator-substeps apart.
        if (job.stop != nullptr && job.stop()) {
            b->count = 0;
            return false;
        }
    }
    for (int o = 0; o < b->count; ++o) {
        double* peaks = b->peaks[o].peak;
        rotdPlaceOrderStatistics(peaks, job.percentiles, job.nq);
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
    Job job{dt,    p1,      p2,      nr,   percentiles,     nq, nd, np,
            table, scratch, &formed, stop, rotdDirections()};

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
    unsigned long long keys[ROTD_SORT_BLOCK];
    for (int from = 0; from < np; from += ROTD_SORT_BLOCK) {
        const int to = np - from < ROTD_SORT_BLOCK ? np : from + ROTD_SORT_BLOCK;
        int stepped = 0;
        for (int j = from; j < to; ++j) {
            const double T = periods[j];
            const bool fits = substepCountFits(dt, T);
            const int n = fits ? substepCount(dt, T) : 0;
            if (fits && n > 0 && nr >= 2) {
                // Its substep count, then its index.
                keys[stepped++] =
                    (static_cast<unsigned long long>(n) << 32) | static_cast<unsigned long long>(j);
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

        // Each run of one count, the largest first: whole batches of it,
        // and a rest that fills a unit of vectors, share the excitation; a
        // smaller rest joins the mixed batch, with the rests of the
        // neighbouring counts. (Largest first, the last mixed batch, which
        // may be filled only in part and so wait on its chains' latency,
        // holds the smallest counts, which cost least.)
        for (int e = stepped; e > 0;) {
            const int n = static_cast<int>(keys[e - 1] >> 32);
            int a = e - 1;
            while (a > 0 && static_cast<int>(keys[a - 1] >> 32) == n) {
                --a;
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
            e = a;
        }
        if (mixed.count > 0 && !runBatch(ops, &mixed, job)) {
            return;
        }
    }
}
