// The RotD spectrum: oscillators grouped by substep count and stepped by a
// kernel over both components, the rotated peaks taken from the kernel's
// record of every substep end, skipping the points that provably raise none.
#include "rotd_spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rotd_kernels.h"
#include "step_coefficients.h"
#include "substep_count.h"
#include "two_pi.h"

void rotationDirections(double* c, double* s)
{
    const double pi = 3.141592653589793;
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        const double theta = (k * pi) / 180.0;
        c[k] = std::cos(theta);
        s[k] = std::sin(theta);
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

struct Directions {
    double c[ROTD_ANGLES];
    double s[ROTD_ANGLES];
};

// Up to ROTD_BATCH oscillators with one substep count, laid out as the
// kernels read them, with each one's rotated peaks so far.
struct Batch {
    alignas(32) double coef[8 * ROTD_LANES];
    alignas(32) double x[ROTD_LANES];
    alignas(32) double v[ROTD_LANES];
    double peaks[ROTD_BATCH][ROTD_ANGLES];
    // A point of oscillator o whose x1*x1 + x2*x2 is below skip[o] raises
    // none of its peaks (skipBelow).
    double skip[ROTD_BATCH];
    double omega[ROTD_BATCH];
    int zeta[ROTD_BATCH];
    int period[ROTD_BATCH];
    int count;
};

// The bound under which a point's squared radius proves that no projection
// of it exceeds any of peaks[0..ROTD_ANGLES-1], or 0 (nothing skipped).
//
// Let m be the smallest peak and r the point's radius. Each projection, as
// projectionMagnitude rounds it, is at most (|x1||c| + |x2||s|)(1 + u)^2 <=
// r * sqrt(c^2 + s^2) * (1 + u)^2 <= r(1 + 4u) (u = 2^-53; c and s are
// within an ulp of a cosine and sine, so c^2 + s^2 <= 1 + 4u), plus at most a
// few 2^-1074 where a product is subnormal. The rounded x1*x1 + x2*x2 is at
// least r^2 (1 - u)^2 less as much. So r2 < m^2 (1 - 2^-40), with m^2 rounded
// too, gives r(1 + 4u) < m with room to spare: the projection is then at
// most m and, the comparison being strict, raises no peak. m is kept within
// [1e-140, 1e140], where neither m^2 nor the bound under- or overflows and
// the subnormal terms are far below m; outside it every point is projected.
double skipBelow(const double* peaks)
{
    double m = peaks[0];
    for (int k = 1; k < ROTD_ANGLES; ++k) {
        m = peaks[k] < m ? peaks[k] : m;
    }
    if (!(m >= 1e-140 && m <= 1e140)) {
        return 0.0;
    }
    return (m * m) * (1.0 - 0x1p-40);
}

// The brute force at one point: every projection against its peak. Returns
// true when a peak rose.
bool raisePeaks(double* peaks, double x1, double x2, const Directions& d)
{
    bool raised = false;
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        const double a = projectionMagnitude(x1, x2, d.c[k], d.s[k]);
        // Strict, and false for NaN: a NaN never replaces a peak.
        if (a > peaks[k]) {
            peaks[k] = a;
            raised = true;
        }
    }
    return raised;
}

// Takes oscillator o's points (x1, x2) = (states[s*lanes + 2o],
// states[s*lanes + 2o + 1]), s = 0 .. substeps-1, in order, into its peaks.
void takePoints(Batch* b, int o, const double* states, int lanes, int substeps,
                const Directions& d)
{
    double* peaks = b->peaks[o];
    double skip = b->skip[o];
    const double* point = states + 2 * o;
    for (int s = 0; s < substeps; ++s, point += lanes) {
        const double x1 = point[0];
        const double x2 = point[1];
        // False for NaN: such a point is projected (and raises nothing).
        if (x1 * x1 + x2 * x2 < skip) {
            continue;
        }
        if (raisePeaks(peaks, x1, x2, d)) {
            skip = skipBelow(peaks);
        }
    }
    b->skip[o] = skip;
}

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
    for (int k2 = 0; k2 < ROTD_ANGLES; ++k2) {
        b->peaks[o][k2] = 0.0;
    }
    b->skip[o] = 0.0;
    b->omega[o] = omega;
    b->zeta[o] = i;
    b->period[o] = j;
}

// Writes the excitation ends of the next substeps of both components, from
// substep m of interval k on (both counted from 0), n substeps per interval:
// out[4s] = as of p1, out[4s+1] = as of p2, out[4s+2] and out[4s+3] the ae,
// each formed as peakPseudoAcceleration forms it (afresh from the interval's
// first sample, never accumulated). Stops at ROTD_CHUNK substeps or at the
// end of the record; advances (k, m) and returns how many substeps it wrote.
int fillExcitation(const double* p1, const double* p2, int intervals, int n, int* k, int* m,
                   double* out)
{
    int s = 0;
    while (s < ROTD_CHUNK && *k < intervals) {
        const double q1 = p1[*k];
        const double q2 = p2[*k];
        const double da1 = (p1[*k + 1] - q1) / n;
        const double da2 = (p2[*k + 1] - q2) / n;
        int mm = *m;
        for (; mm < n && s < ROTD_CHUNK; ++mm, ++s) {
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

    alignas(32) double excitation[4 * ROTD_CHUNK];
    alignas(32) double states[ROTD_CHUNK * ROTD_LANES];
    int k = 0;
    int m = 0;
    for (;;) {
        const int substeps = fillExcitation(job.p1, job.p2, job.nr - 1, n, &k, &m, excitation);
        if (substeps == 0) {
            break;
        }
        kernel(b->coef, b->x, b->v, lanes, excitation, substeps, states);
        for (int o = 0; o < b->count; ++o) {
            takePoints(b, o, states, lanes, substeps, job.directions);
        }
        // At most ROTD_CHUNK * ROTD_BATCH oscillator-substeps apart.
        if (job.stop != nullptr && job.stop()) {
            b->count = 0;
            return false;
        }
    }
    for (int o = 0; o < b->count; ++o) {
        double* peaks = b->peaks[o];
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

void rotdSpectrumWith(RotdKernel kernel, int width, double dt, const double* zetas, int nd,
                      const double* periods, int np, const double* p1, const double* p2, int nr,
                      const double* percentiles, int nq, double* table, StopCheck stop)
{
    if (nd <= 0 || np <= 0 || nq <= 0) {
        return;
    }
    Job job{p1, p2, nr, percentiles, nq, nd, np, table, stop, {}};
    rotationDirections(job.directions.c, job.directions.s);

    // First every entry that needs no stepping: a refused period, no
    // substep, or no record interval. All 180 peaks are then 0.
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
            for (int q = 0; q < nq; ++q) {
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
