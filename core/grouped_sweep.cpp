// The spectrum sweep by groups of oscillators that share a substep count: the
// excitation of each substep is formed once for a whole batch, and a vector
// kernel advances the batch several oscillators at a time.
#include <limits>

#include "step_coefficients.h"
#include "substep_count.h"
#include "sweep_kernels.h"
#include "two_pi.h"

namespace {

// Up to BATCH_CAPACITY oscillators with one substep count, laid out as the
// kernels read them, with where each one's entry goes.
struct Batch {
    alignas(16) double coef[8 * BATCH_CAPACITY];
    alignas(16) double x[BATCH_CAPACITY];
    alignas(16) double v[BATCH_CAPACITY];
    alignas(16) double peak[BATCH_CAPACITY];
    double omega[BATCH_CAPACITY];
    long long entry[BATCH_CAPACITY];
    int count;
};

// Appends the oscillator (zeta, T) at rest, with n substeps per interval:
// omega, h and the coefficients exactly as peakPseudoAcceleration forms them.
void addOscillator(Batch* b, double dt, double zeta, double T, int n, long long entry)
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
    b->x[o] = 0.0;
    b->v[o] = 0.0;
    b->peak[o] = 0.0;
    b->omega[o] = omega;
    b->entry[o] = entry;
}

// Writes the excitation ends of the next substeps, from substep m of interval
// k on (both counted from 0), with n substeps per interval: out[4s] and
// out[4s+1] = as, out[4s+2] and out[4s+3] = ae, each formed as in
// peakPseudoAcceleration (afresh from record[k], never accumulated). Stops at
// EXCITATION_CHUNK substeps or at the end of the record; advances (k, m) and
// returns how many substeps it wrote.
int fillExcitation(const double* record, int intervals, int n, int* k, int* m, double* out)
{
    int s = 0;
    while (s < EXCITATION_CHUNK && *k < intervals) {
        const double pk = record[*k];
        // The same quotient every time an interval is resumed.
        const double da = (record[*k + 1] - pk) / n;
        int mm = *m;
        for (; mm < n && s < EXCITATION_CHUNK; ++mm, ++s) {
            const double as = mm * da + pk;
            const double ae = (mm + 1) * da + pk;
            double* e = out + 4 * s;
            e[0] = as;
            e[1] = as;
            e[2] = ae;
            e[3] = ae;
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

// Steps every oscillator of the batch through the whole record and writes
// their entries; empties the batch. Returns false, with the entries not
// written, when stop asked it to stop.
bool runBatch(SweepKernel kernel, int lanes, Batch* b, int n, const double* record, int nr,
              double* table, StopCheck stop)
{
    // The last vector is filled up with copies of a real oscillator, so that
    // the spare lanes do ordinary arithmetic; their results are dropped.
    int count = b->count;
    const int last = count - 1;
    for (; count % lanes != 0; ++count) {
        for (int r = 0; r < 8; ++r) {
            b->coef[r * BATCH_CAPACITY + count] = b->coef[r * BATCH_CAPACITY + last];
        }
        b->x[count] = 0.0;
        b->v[count] = 0.0;
        b->peak[count] = 0.0;
    }

    alignas(16) double excitation[4 * EXCITATION_CHUNK];
    int k = 0;
    int m = 0;
    for (;;) {
        const int substeps = fillExcitation(record, nr - 1, n, &k, &m, excitation);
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
    for (int o = 0; o < b->count; ++o) {
        table[b->entry[o]] = (b->peak[o] * b->omega[o]) * b->omega[o];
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

void groupedSweep(SweepKernel kernel, int lanes, double dt, const double* zetas, int nd,
                  const double* periods, int np, const double* record, int nr, double* table,
                  StopCheck stop)
{
    if (nd <= 0 || np <= 0) {
        return;
    }
    // First every entry that needs no stepping: a refused period, no
    // substep, or no record interval.
    for (int j = 0; j < np; ++j) {
        const double T = periods[j];
        double value;
        if (!substepCountFits(dt, T)) {
            value = std::numeric_limits<double>::quiet_NaN();
        } else if (substepCount(dt, T) <= 0 || nr < 2) {
            const double omega = TWO_PI / T;
            value = (0.0 * omega) * omega;
        } else {
            continue;
        }
        for (int i = 0; i < nd; ++i) {
            table[static_cast<long long>(i) * np + j] = value;
        }
    }
    if (nr < 2) {
        return;
    }

    // Then each substep count in turn, smallest first: all the pairs whose
    // period has it go through batches. Every pass over the periods costs
    // less than the substeps of the count it finds.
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
                addOscillator(&batch, dt, zetas[i], periods[j], n, static_cast<long long>(i) * np + j);
                if (batch.count == BATCH_CAPACITY &&
                    !runBatch(kernel, lanes, &batch, n, record, nr, table, stop)) {
                    return;
                }
            }
        }
        if (batch.count > 0 && !runBatch(kernel, lanes, &batch, n, record, nr, table, stop)) {
            return;
        }
        previous = n;
    }
}
