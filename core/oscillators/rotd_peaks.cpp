// The RotD spectrum's driver: the periods sorted by substep count, their
// oscillators in batches of one count or of neighbouring counts, each batch
// stepped a segment of the record at a time by a kernel over both
// components, every segment's points taken into each oscillator's peaks
// (rotd_points.h), and the percentiles of the peaks written out.
#include "rotd_peaks.h"

#include <limits>

#include "oscillator_batches.h"
#include "rotd_bounds.h"
#include "rotd_kernels.h"
#include "rotd_percentiles.h"
#include "rotd_points.h"
#include "two_pi.h"

static_assert(ROTD_SEGMENT / 2 <= substepsPerCheck(ROTD_BATCH),
              "the stop asked at least every STOP_CHECK_SUBSTEPS oscillator-substeps");
static_assert((ROTD_SEGMENT / 2) % ROTD_CHUNK == 0, "half a segment starts on a chunk");

namespace {

// Up to ROTD_BATCH oscillators, laid out as the kernels read them
// (oscillator_batches.h: two lanes each, component 1 in lane 2o and 2 in
// lane 2o + 1; the state rows x and v), with each one's rotated peaks so
// far: of one substep count, or (mixed) of neighbouring counts, each
// interval taking the largest (longest) of them.
using Lanes = OscillatorBatch<8, 2, ROTD_LANES, ROTD_BATCH>;
struct Batch {
    Lanes lanes;
    RotdPeaks peaks[ROTD_BATCH];
    bool mixed;
};

struct Job {
    double dt;
    const double* zetas;
    const double* periods;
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
    const RotdDirections* directions;  // rotdDirections()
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
    Lanes* osc = &b->lanes;
    const int n = osc->longest;
    const int lanes = padToWidth(osc, ops.pitch);
    const double* coef = batchRow(osc, 0);
    const double* counts = countRow(osc);
    double* x = stateRow(osc, 0);
    double* v = stateRow(osc, 1);
    // Substeps per period, T / h, at least 1 and at most 2^30, counted as
    // the points are written: each interval n of them.
    int step[ROTD_BATCH];
    const double h = job.dt / n;
    for (int o = 0; o < osc->count; ++o) {
        const double perPeriod = job.periods[osc->periodAt[o]] / h;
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
                    coef, counts, x, v, lanes, job.p1, job.p2, job.nr - 1, n, &k, &m, half - filled,
                    job.scratch + ops.pitch * filled, ops.pitch * ROTD_SEGMENT,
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
                    coef, x, v, lanes, excitation, substeps, job.scratch + ops.pitch * filled,
                    ops.pitch * ROTD_SEGMENT,
                    job.scratch + ROTD_BOXES_AT + 4 * (filled / ROTD_BLOCK),
                    job.scratch + ROTD_BOXES_AT + ROTD_REACHES_AT + 2 * (filled / ROTD_BLOCK),
                    ROTD_BOX_STRIDE);
                filled += substeps;
            }
            // The record ended, or the segment is full.
            if (filled < half || half == ROTD_SEGMENT) {
                break;
            }
            if (stopAsked(job.stop)) {
                emptyBatch(osc);
                return false;
            }
        }
        if (filled == 0) {
            break;
        }
        for (int o = 0; o < osc->count; ++o) {
            // Oscillator o's points: in vector 2o/P, at lane 2o%P.
            const long vector = 2 * o / ops.pitch;
            const double* pts = job.scratch + vector * ops.pitch * ROTD_SEGMENT + 2 * o % ops.pitch;
            rotdTakePoints(ops, *job.directions, &b->peaks[o], pts,
                           job.scratch + ROTD_BOXES_AT + o * ROTD_BOX_STRIDE, filled, step[o],
                           static_cast<int>(counts[2 * o]), job.scratch + ROTD_KEPT_AT);
        }
        // At most ROTD_SEGMENT / 2 * ROTD_BATCH oscillator-substeps apart.
        if (stopAsked(job.stop)) {
            emptyBatch(osc);
            return false;
        }
    }
    for (int o = 0; o < osc->count; ++o) {
        double* peaks = b->peaks[o].peak;
        rotdPlaceOrderStatistics(ops, peaks, job.percentiles, job.nq);
        const double omega = TWO_PI / job.periods[osc->periodAt[o]];
        for (int q = 0; q < job.nq; ++q) {
            writeEntry(job, osc->zetaAt[o], osc->periodAt[o], q,
                       (rotdPercentile(peaks, job.percentiles[q]) * omega) * omega);
        }
    }
    emptyBatch(osc);
    return true;
}

// A RotD call in progress: its operations, its lists, the two batches and
// the oscillators a mixed batch holds (none on the plain path).
struct Rotd {
    const RotdOps* ops;
    Job job;
    Batch oneCount;
    Batch mixed;
    int unit;
};

// The engine's part of stepInGroups (oscillator_batches.h).

// The entries of a period that needs no stepping: NaN where it is refused,
// else the percentiles of 180 peaks that no substep raised.
void writeUnstepped(Rotd* r, int j, bool fits)
{
    const Job& job = r->job;
    const double none[ROTD_ANGLES] = {};
    const double omega = TWO_PI / job.periods[j];
    for (int q = 0; q < job.nq; ++q) {
        const double value = fits ? (rotdPercentile(none, job.percentiles[q]) * omega) * omega
                                  : std::numeric_limits<double>::quiet_NaN();
        for (int i = 0; i < job.nd; ++i) {
            writeEntry(job, i, j, q, value);
        }
    }
}

// Whole batches of a count, and a rest that fills a unit of vectors, share
// the excitation; a smaller rest joins the mixed batch, with the rests of
// the neighbouring counts.
long long oneCountPairs(const Rotd* r, long long pairs, int)
{
    const long long rest = pairs % ROTD_BATCH;
    return rest < r->unit ? pairs - rest : pairs;
}

// The pair (i, j) into its batch, its peaks at rest; the batch run once
// full (a mixed one at a unit of vectors).
bool addPair(Rotd* r, bool oneCount, int i, int j, int n)
{
    Batch* b = oneCount ? &r->oneCount : &r->mixed;
    addOscillator(&b->lanes, r->job.dt, r->job.zetas, i, r->job.periods, j, n);
    rotdPeaksAtRest(&b->peaks[b->lanes.count - 1]);
    const int capacity = oneCount ? ROTD_BATCH : r->unit;
    return b->lanes.count < capacity || runBatch(*r->ops, b, r->job);
}

// A count's last one-count batch, full or not; the mixed batch after each
// block (endBlock).
bool endCount(Rotd* r, int)
{
    return r->oneCount.lanes.count == 0 || runBatch(*r->ops, &r->oneCount, r->job);
}

bool endBlock(Rotd* r) { return r->mixed.lanes.count == 0 || runBatch(*r->ops, &r->mixed, r->job); }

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
    Rotd r;
    r.ops = &ops;
    r.job = Job{dt, zetas, periods, p1,      p2,      nr,   percentiles,      nq,
                nd, np,    table,   scratch, &formed, stop, &rotdDirections()};
    emptyBatch(&r.oneCount.lanes);
    r.oneCount.mixed = false;
    emptyBatch(&r.mixed.lanes);
    r.mixed.mixed = true;
    r.unit = ops.mixed != nullptr ? ops.mixedUnit : 0;
    // The largest counts first: the last mixed batch, which may be filled
    // only in part and so wait on its chains' latency, then holds the
    // smallest counts, which cost least.
    stepInGroups(&r, dt, periods, np, nd, nr, true);
}
