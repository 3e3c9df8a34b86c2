// The spectrum sweep, and the five response spectra, by groups of
// oscillators: those sharing a substep count share the excitation of every
// substep, formed once for a whole batch; the others fill the vectors with
// different counts.
#include "grouped_sweep.h"

#include <algorithm>
#include <limits>

#include "oscillator_batches.h"
#include "peak_response_sweep_scalar.h"
#include "response_peaks_scalar.h"
#include "two_pi.h"

namespace {

// Whether the rest of a count's pairs that does not fill a unit of the
// one-count kernel runs faster through the mixed-count kernel, by a rough
// model of both in processor cycles per substep, fitted on an AMD EPYC
// (Zen 3). The one-count kernel runs the rest's vectors together, no faster
// than a substep's latency allows, and forms the excitation once for them;
// the mixed-count kernel's two vectors in flight wait on that latency too,
// and each vector pays at the ends of its intervals (a mispredicted branch
// or two, a division).
bool restRunsMixed(const SweepKernels* kernels, long long rest, int n)
{
    constexpr double SUBSTEP_LATENCY = 12.0;  // a multiplication and three additions
    constexpr double VECTOR_SUBSTEP = 4.5;    // a vector's eight multiplications and more
    constexpr double EXCITATION = 4.0;        // forming one substep's excitation
    constexpr double INTERVAL_ENDS = 120.0;   // per vector and interval
    if (rest == 0) {
        return false;
    }
    const long long vectors = (rest + kernels->lanes - 1) / kernels->lanes;
    const double oneCount =
        std::max(SUBSTEP_LATENCY, static_cast<double>(vectors) * VECTOR_SUBSTEP) + EXCITATION;
    const double mixed =
        static_cast<double>(rest) * (SUBSTEP_LATENCY / kernels->mixedCountUnit +
                                     INTERVAL_ENDS / (static_cast<double>(kernels->lanes) * n));
    return mixed < oneCount;
}

// Up to BATCH_CAPACITY oscillators laid out as the kernels read them
// (oscillator_batches.h): the sweep's kernels' layout, or with SPECTRA the
// spectra kernels' (sweep_kernel.h), whose two more coefficient rows hold
// omega and the damping term, and whose state rows three peaks.
template <bool SPECTRA>
using Batch = OscillatorBatch<SPECTRA ? SPECTRA_COEFFICIENTS : 8, 2 + (SPECTRA ? SPECTRA_PEAKS : 1),
                              BATCH_CAPACITY, BATCH_CAPACITY>;

// A sweep in progress: the lists, the tables, the two batches.
template <bool SPECTRA>
struct Sweep {
    const SweepKernels* kernels;
    double dt;
    const double* zetas;
    int nd;
    const double* periods;
    int np;
    const double* record;
    int nr;
    double* const* tables;
    StopCheck stop;
    Batch<SPECTRA> oneCount;
    Batch<SPECTRA> mixed;
};

// Writes the entries of the batch's oscillators: the sweep's table,
// tables[0], or the five spectra (response_peaks.h).
template <bool SPECTRA>
void writeEntries(Sweep<SPECTRA>* w, Batch<SPECTRA>* b)
{
    const double* peak = stateRow(b, 2);
    for (int o = 0; o < b->count; ++o) {
        const long long entry = static_cast<long long>(b->zetaAt[o]) * w->np + b->periodAt[o];
        if constexpr (SPECTRA) {
            const double omega = batchRow(b, SPECTRA_OMEGA)[o];
            writeSpectra(peak[o], peak[BATCH_CAPACITY + o], peak[2 * BATCH_CAPACITY + o], omega,
                         w->tables, entry);
        } else {
            const double omega = TWO_PI / w->periods[b->periodAt[o]];
            w->tables[0][entry] = (peak[o] * omega) * omega;
        }
    }
}

static_assert(EXCITATION_CHUNK <= substepsPerCheck(BATCH_CAPACITY),
              "a chunk of a full batch between two stop checks");

// Steps a batch whose oscillators all have n substeps per interval through
// the whole record. Returns false when stop asked it to stop.
template <bool SPECTRA>
bool stepOneCount(Sweep<SPECTRA>* w, Batch<SPECTRA>* b, int n)
{
    const SweepKernels* kernels = w->kernels;
    const int count = padToWidth(b, kernels->lanes);
    const OneCountKernel kernel = SPECTRA ? kernels->oneCountSpectra : kernels->oneCount;
    alignas(64) double excitation[2 * EXCITATION_CHUNK];
    int k = 0;
    int m = 0;
    for (;;) {
        const int substeps = kernels->fill(w->record, w->nr - 1, n, &k, &m, excitation);
        if (substeps == 0) {
            return true;
        }
        kernel(batchRow(b, 0), stateRow(b, 0), stateRow(b, 1), stateRow(b, 2), count, excitation,
               substeps);
        if (stopAsked(w->stop)) {
            return false;
        }
    }
}

// Steps a batch of oscillators in order of substep count through the whole
// record with the mixed-count kernel. Returns false when stop asked it to
// stop.
template <bool SPECTRA>
bool stepMixedCounts(Sweep<SPECTRA>* w, Batch<SPECTRA>* b)
{
    const SweepKernels* kernels = w->kernels;
    const int count = padToWidth(b, kernels->lanes);
    const MixedCountKernel kernel = SPECTRA ? kernels->mixedCountSpectra : kernels->mixedCount;
    // Substeps of its vectors in flight per call.
    const long long ticks = substepsPerCheck(kernels->mixedCountUnit);
    MixedProgress progress = {1, 0, {}, {}, {}};
    while (!kernel(batchRow(b, 0), stateRow(b, 0), stateRow(b, 1), stateRow(b, 2), countRow(b),
                   count, w->record, w->nr - 1, &progress, ticks)) {
        if (stopAsked(w->stop)) {
            return false;
        }
    }
    return true;
}

// Steps a batch through the whole record, of one count n (oneCount) or of
// mixed counts, writes its entries and empties it. Returns false, with the
// entries not written, when stop asked it to stop.
template <bool SPECTRA>
bool runBatch(Sweep<SPECTRA>* w, Batch<SPECTRA>* b, bool oneCount, int n)
{
    const bool done = oneCount ? stepOneCount(w, b, n) : stepMixedCounts(w, b);
    if (done) {
        writeEntries(w, b);
    }
    emptyBatch(b);
    return done;
}

// The engine's part of stepInGroups (oscillator_batches.h).

// The entries of a period that needs no stepping: NaN where it is refused,
// else those of peaks that no substep raised.
template <bool SPECTRA>
void writeUnstepped(Sweep<SPECTRA>* w, int j, bool fits)
{
    const double T = w->periods[j];
    for (int i = 0; i < w->nd; ++i) {
        const long long entry = static_cast<long long>(i) * w->np + j;
        if constexpr (SPECTRA) {
            if (!fits) {
                for (int s = 0; s < SPECTRA_COUNT; ++s) {
                    w->tables[s][entry] = std::numeric_limits<double>::quiet_NaN();
                }
                continue;
            }
            writeSpectra(0.0, 0.0, 0.0, TWO_PI / T, w->tables, entry);
        } else {
            double value = std::numeric_limits<double>::quiet_NaN();
            if (fits) {
                const double omega = TWO_PI / T;
                value = (0.0 * omega) * omega;
            }
            w->tables[0][entry] = value;
        }
    }
}

// As many of a count's pairs as fill whole units of the one-count kernel's
// vectors, and the rest with them or, where that is faster, with their
// neighbours in count order through the mixed-count kernel.
template <bool SPECTRA>
long long oneCountPairs(const Sweep<SPECTRA>* w, long long pairs, int n)
{
    const long long rest = pairs % w->kernels->oneCountUnit;
    return restRunsMixed(w->kernels, rest, n) ? pairs - rest : pairs;
}

// The pair (i, j) into its batch, with the spectra kernels' two rows; the
// batch run once full.
template <bool SPECTRA>
bool addPair(Sweep<SPECTRA>* w, bool oneCount, int i, int j, int n)
{
    Batch<SPECTRA>* b = oneCount ? &w->oneCount : &w->mixed;
    const double omega = addOscillator(b, w->dt, w->zetas, i, w->periods, j, n);
    if constexpr (SPECTRA) {
        const int o = b->count - 1;
        batchRow(b, SPECTRA_OMEGA)[o] = omega;
        batchRow(b, SPECTRA_DAMPING)[o] = spectraDampingTerm(w->zetas[i], omega);
    }
    return b->count < BATCH_CAPACITY || runBatch(w, b, oneCount, n);
}

// A count's last one-count batch, full or not.
template <bool SPECTRA>
bool endCount(Sweep<SPECTRA>* w, int n)
{
    return w->oneCount.count == 0 || runBatch(w, &w->oneCount, true, n);
}

// The mixed batch holds counts in order only within a block.
template <bool SPECTRA>
bool endBlock(Sweep<SPECTRA>* w)
{
    return w->mixed.count == 0 || runBatch(w, &w->mixed, false, 0);
}

// The sweep (tables[0]) or the five spectra through a path's kernels, the
// smallest counts first.
template <bool SPECTRA>
void sweepGroups(const SweepKernels* kernels, double dt, const double* zetas, int nd,
                 const double* periods, int np, const double* record, int nr, double* const* tables,
                 StopCheck stop)
{
    Sweep<SPECTRA> w;
    w.kernels = kernels;
    w.dt = dt;
    w.zetas = zetas;
    w.nd = nd;
    w.periods = periods;
    w.np = np;
    w.record = record;
    w.nr = nr;
    w.tables = tables;
    w.stop = stop;
    emptyBatch(&w.oneCount);
    emptyBatch(&w.mixed);
    stepInGroups(&w, dt, periods, np, nd, nr, false);
}

}  // namespace

void groupedSweep(const SweepKernels* kernels, double dt, const double* zetas, int nd,
                  const double* periods, int np, const double* record, int nr, double* table,
                  StopCheck stop)
{
    if (nd <= 0 || np <= 0) {
        return;
    }
    // A single pair runs as the plain loop: alone in a vector it would only
    // wait longer on each substep.
    if (nd == 1 && np == 1) {
        peakResponseSweepScalar(dt, zetas, nd, periods, np, record, nr, table, stop);
        return;
    }
    double* const tables[1] = {table};
    sweepGroups<false>(kernels, dt, zetas, nd, periods, np, record, nr, tables, stop);
}

void groupedSpectra(const SweepKernels* kernels, double dt, const double* zetas, int nd,
                    const double* periods, int np, const double* record, int nr,
                    double* const* tables, StopCheck stop)
{
    if (nd <= 0 || np <= 0) {
        return;
    }
    if (nd == 1 && np == 1) {
        responseSpectraScalar(dt, zetas, nd, periods, np, record, nr, tables, stop);
        return;
    }
    sweepGroups<true>(kernels, dt, zetas, nd, periods, np, record, nr, tables, stop);
}
