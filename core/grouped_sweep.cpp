// The spectrum sweep, and the five response spectra, by groups of
// oscillators: those sharing a substep count share the excitation of every
// substep, formed once for a whole batch; the others fill the vectors with
// different counts.
#include "grouped_sweep.h"

#include <algorithm>
#include <limits>

#include "peak_response_sweep_scalar.h"
#include "response_peaks_scalar.h"
#include "step_coefficients.h"
#include "substep_count.h"
#include "two_pi.h"

namespace {

// Periods sorted at a time: their sort keys stay on the stack (8 KiB), and
// the sweep allocates nothing. Real lists are far shorter; a longer one is
// swept a block at a time.
constexpr int SORT_BLOCK = 1024;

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

// Up to BATCH_CAPACITY oscillators laid out as the kernels read them, with
// their substep counts and where each one's entry goes: the sweep's
// kernels' layout, or with SPECTRA the spectra kernels' (sweep_kernel.h).
template <bool SPECTRA>
struct Batch {
    static constexpr int ROWS = SPECTRA ? SPECTRA_COEFFICIENTS : 8;
    static constexpr int PEAKS = SPECTRA ? SPECTRA_PEAKS : 1;
    alignas(64) double coef[ROWS * BATCH_CAPACITY];
    alignas(64) double x[BATCH_CAPACITY];
    alignas(64) double v[BATCH_CAPACITY];
    alignas(64) double peak[PEAKS * BATCH_CAPACITY];
    alignas(64) double n[BATCH_CAPACITY];
    double omega[BATCH_CAPACITY];
    long long entry[BATCH_CAPACITY];
    int count;
};

// Appends the oscillator (zeta, T) at rest, with n substeps per interval:
// omega, h and the coefficients exactly as peakPseudoAcceleration forms them
// (and the spectra's two more as oscillatorSpectra does).
template <bool SPECTRA>
void addOscillator(Batch<SPECTRA>* b, double dt, double zeta, double T, int n, long long entry)
{
    const int o = b->count++;
    const double omega = TWO_PI / T;
    const double h = dt / n;
    StepCoefficients k;
    computeStepCoefficients(zeta, omega, h, &k);
    const double row[8] = {k.A11, k.A12, k.A21, k.A22, k.B11, k.B12, k.B21, k.B22};
    for (int r = 0; r < 8; ++r) {
        b->coef[r * BATCH_CAPACITY + o] = row[r];
    }
    if constexpr (SPECTRA) {
        b->coef[SPECTRA_OMEGA * BATCH_CAPACITY + o] = omega;
        b->coef[SPECTRA_DAMPING * BATCH_CAPACITY + o] = spectraDampingTerm(zeta, omega);
    }
    b->x[o] = 0.0;
    b->v[o] = 0.0;
    for (int r = 0; r < Batch<SPECTRA>::PEAKS; ++r) {
        b->peak[r * BATCH_CAPACITY + o] = 0.0;
    }
    b->n[o] = n;
    b->omega[o] = omega;
    b->entry[o] = entry;
}

// Fills the last vector up with copies of the last oscillator, so that the
// spare lanes do ordinary arithmetic; their results are dropped. Returns the
// count the kernels run.
template <bool SPECTRA>
int padToLanes(Batch<SPECTRA>* b, int lanes)
{
    int count = b->count;
    const int last = count - 1;
    for (; count % lanes != 0; ++count) {
        for (int r = 0; r < Batch<SPECTRA>::ROWS; ++r) {
            b->coef[r * BATCH_CAPACITY + count] = b->coef[r * BATCH_CAPACITY + last];
        }
        b->x[count] = 0.0;
        b->v[count] = 0.0;
        for (int r = 0; r < Batch<SPECTRA>::PEAKS; ++r) {
            b->peak[r * BATCH_CAPACITY + count] = 0.0;
        }
        b->n[count] = b->n[last];
    }
    return count;
}

// Writes the entries of the batch's oscillators and empties it: the
// sweep's table, tables[0], or the five spectra (response_peaks.h).
template <bool SPECTRA>
void writeEntries(Batch<SPECTRA>* b, double* const* tables)
{
    for (int o = 0; o < b->count; ++o) {
        if constexpr (SPECTRA) {
            writeSpectra(b->peak[o], b->peak[BATCH_CAPACITY + o], b->peak[2 * BATCH_CAPACITY + o],
                         b->omega[o], tables, b->entry[o]);
        } else {
            tables[0][b->entry[o]] = (b->peak[o] * b->omega[o]) * b->omega[o];
        }
    }
    b->count = 0;
}

// Steps a batch whose oscillators all have n substeps per interval through
// the whole record and writes their entries; empties the batch. Returns
// false, with the entries not written, when stop asked it to stop.
template <bool SPECTRA>
bool runOneCount(const SweepKernels* kernels, Batch<SPECTRA>* b, int n, const double* record,
                 int nr, double* const* tables, StopCheck stop)
{
    const int count = padToLanes(b, kernels->lanes);
    const OneCountKernel kernel = SPECTRA ? kernels->oneCountSpectra : kernels->oneCount;
    alignas(64) double excitation[2 * EXCITATION_CHUNK];
    int k = 0;
    int m = 0;
    for (;;) {
        const int substeps = kernels->fill(record, nr - 1, n, &k, &m, excitation);
        if (substeps == 0) {
            break;
        }
        kernel(b->coef, b->x, b->v, b->peak, count, excitation, substeps);
        // At most EXCITATION_CHUNK * BATCH_CAPACITY oscillator-substeps apart.
        if (stop != nullptr && stop()) {
            b->count = 0;
            return false;
        }
    }
    writeEntries(b, tables);
    return true;
}

// Steps a batch of oscillators in order of substep count through the whole
// record with the mixed-count kernel and writes their entries; empties the
// batch. Returns false, with the entries not written, when stop asked it to
// stop.
template <bool SPECTRA>
bool runMixedCounts(const SweepKernels* kernels, Batch<SPECTRA>* b, const double* record, int nr,
                    double* const* tables, StopCheck stop)
{
    const int count = padToLanes(b, kernels->lanes);
    const MixedCountKernel kernel = SPECTRA ? kernels->mixedCountSpectra : kernels->mixedCount;
    // Substeps per call: at most STOP_CHECK_SUBSTEPS oscillator-substeps
    // between two checks.
    const long long ticks = std::max(1LL, STOP_CHECK_SUBSTEPS / kernels->mixedCountUnit);
    MixedProgress progress = {1, 0, {}, {}, {}};
    while (!kernel(b->coef, b->x, b->v, b->peak, b->n, count, record, nr - 1, &progress, ticks)) {
        if (stop != nullptr && stop()) {
            b->count = 0;
            return false;
        }
    }
    writeEntries(b, tables);
    return true;
}

// The entries of a pair that needs no stepping: a refused period (NaN), no
// substep, or no record interval.
template <bool SPECTRA>
void writeUnstepped(bool fits, double T, double* const* tables, long long entry)
{
    if constexpr (SPECTRA) {
        if (!fits) {
            for (int s = 0; s < SPECTRA_COUNT; ++s) {
                tables[s][entry] = std::numeric_limits<double>::quiet_NaN();
            }
            return;
        }
        writeSpectra(0.0, 0.0, 0.0, TWO_PI / T, tables, entry);
    } else {
        double value = std::numeric_limits<double>::quiet_NaN();
        if (fits) {
            const double omega = TWO_PI / T;
            value = (0.0 * omega) * omega;
        }
        tables[0][entry] = value;
    }
}

// The sweep (tables[0]) or the five spectra through a path's kernels.
template <bool SPECTRA>
void sweepGroups(const SweepKernels* kernels, double dt, const double* zetas, int nd,
                 const double* periods, int np, const double* record, int nr, double* const* tables,
                 StopCheck stop)
{
    Batch<SPECTRA> oneCount;
    oneCount.count = 0;
    Batch<SPECTRA> mixed;
    mixed.count = 0;
    // Sort key of a period to be stepped: its substep count, then its index.
    unsigned long long keys[SORT_BLOCK];
    for (int from = 0; from < np; from += SORT_BLOCK) {
        const int to = std::min(np, from + SORT_BLOCK);
        int stepped = 0;
        // Each count once. The entries that need no stepping are written
        // here: a refused period, no substep, or no record interval.
        for (int j = from; j < to; ++j) {
            const double T = periods[j];
            const bool fits = substepCountFits(dt, T);
            const int n = fits ? substepCount(dt, T) : 0;
            if (fits && n > 0 && nr >= 2) {
                keys[stepped++] =
                    (static_cast<unsigned long long>(n) << 32) | static_cast<unsigned long long>(j);
                continue;
            }
            for (int i = 0; i < nd; ++i) {
                writeUnstepped<SPECTRA>(fits, T, tables, static_cast<long long>(i) * np + j);
            }
        }
        std::sort(keys, keys + stepped);

        // Each run of one count: as many of its pairs as fill whole units of
        // vectors through the one-count kernel in batches, and the rest
        // either with them or, where that is faster, with their neighbours
        // in count order through the mixed-count kernel.
        for (int a = 0; a < stepped;) {
            const int n = static_cast<int>(keys[a] >> 32);
            int b = a + 1;
            while (b < stepped && static_cast<int>(keys[b] >> 32) == n) {
                ++b;
            }
            const long long pairs = static_cast<long long>(b - a) * nd;
            const long long rest = pairs % kernels->oneCountUnit;
            const long long shared = restRunsMixed(kernels, rest, n) ? pairs - rest : pairs;
            for (long long q = 0; q < pairs; ++q) {
                const int j = static_cast<int>(keys[a + q / nd] & 0xffffffffULL);
                const int i = static_cast<int>(q % nd);
                Batch<SPECTRA>* batch = (q < shared) ? &oneCount : &mixed;
                addOscillator(batch, dt, zetas[i], periods[j], n,
                              static_cast<long long>(i) * np + j);
                if (batch->count < BATCH_CAPACITY) {
                    continue;
                }
                const bool done = (q < shared)
                                      ? runOneCount(kernels, batch, n, record, nr, tables, stop)
                                      : runMixedCounts(kernels, batch, record, nr, tables, stop);
                if (!done) {
                    return;
                }
            }
            if (oneCount.count > 0 &&
                !runOneCount(kernels, &oneCount, n, record, nr, tables, stop)) {
                return;
            }
            a = b;
        }
        // The mixed batch holds counts in order only within a block.
        if (mixed.count > 0 && !runMixedCounts(kernels, &mixed, record, nr, tables, stop)) {
            return;
        }
    }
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
