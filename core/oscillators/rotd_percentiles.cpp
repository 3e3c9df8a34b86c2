// The percentile rule over the 180 rotated peaks, and the few order
// statistics it reads, found by a sampled bracket and nth_element.
#include "rotd_percentiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rotd_peaks.h"
#include "rotd_tuning.h"

namespace {

// Where the nn-th percentile reads the sorted peaks, by the rule of
// rotdPercentile (rotd_peaks.h): position lo (from 0) with weight 1 - f
// and, where f is not 0, lo + 1 with weight f. False for a NaN nn.
bool percentilePlace(double nn, int* lo, double* f)
{
    const double pos = (nn / 100.0) * ROTD_ANGLES + 0.5;
    if (std::isnan(pos)) {
        return false;
    }
    *f = 0.0;
    if (pos <= 1.0) {
        *lo = 0;
    } else if (pos >= ROTD_ANGLES) {
        *lo = ROTD_ANGLES - 1;
    } else {
        const double i = std::floor(pos);
        // Exact: pos lies in (1, 180), so f is a multiple of its last place
        // and 1 - f is exact too.
        *f = pos - i;
        *lo = static_cast<int>(i) - 1;
    }
    return true;
}

}  // namespace

double rotdPercentile(const double* sorted, double nn)
{
    int lo = 0;
    double f = 0.0;
    if (!percentilePlace(nn, &lo, &f)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (f == 0.0) {
        return sorted[lo];
    }
    return (1.0 - f) * sorted[lo] + f * sorted[lo + 1];
}

namespace {

// The values the sorted order of peaks[0..ROTD_ANGLES-1] (never NaN) has at
// positions at and, when two, at + 1, into out. A sample of every tenth
// peak brackets them: one pass counts the peaks below the bracket and
// gathers those in it, without a branch on them, and the few gathered are
// ordered by nth_element; where the bracket misses (the sample is not
// spread as the peaks are), nth_element on all of them.
void orderValues(const double* peaks, int at, int two, double* out)
{
    constexpr int EVERY = ROTD_ORDER_SAMPLE, SAMPLES = ROTD_ANGLES / EVERY;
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

}  // namespace

void rotdPlaceOrderStatistics(double* peaks, const double* percentiles, int nq)
{
    constexpr int FEW = ROTD_FEW_PERCENTILES;
    int at[2 * FEW];
    int m = 0;
    for (int q = 0; q < nq; ++q) {
        int lo = 0;
        double f = 0.0;
        if (!percentilePlace(percentiles[q], &lo, &f)) {
            continue;
        }
        if (m + 2 > 2 * FEW) {
            std::sort(peaks, peaks + ROTD_ANGLES);
            return;
        }
        at[m++] = lo;
        if (f != 0.0) {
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
