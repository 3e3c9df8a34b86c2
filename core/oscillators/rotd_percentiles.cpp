// The percentile rule over the 180 rotated peaks, and the few order
// statistics it reads, found by a sampled bracket and nth_element.
#include "rotd_percentiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The bits of a double; for doubles of one sign (here +0 to +infinity) they
// are ordered as the doubles are.
std::uint64_t bitsOf(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The values the sorted order of peaks[0..ROTD_ANGLES-1] (never NaN or
// negative; lo the least of them and hi the largest) has at positions at
// and, when two, at + 1, into out. The peaks' bits, less lo's, shifted so
// that hi's fit ROTD_ORDER_BUCKETS, count the peaks in each bucket, which
// are ordered as the peaks are: the buckets of the two positions are found
// by summing the counts, their peaks gathered (a few) and ordered, and the
// values read there. No step branches on the peaks but the sum's stop and
// the ordering of the few.
void orderValues(const double* peaks, double lo, double hi, int at, int two, double* out)
{
    if (!(lo < hi)) {
        out[0] = out[1] = lo;
        return;
    }
    constexpr int BUCKETS = ROTD_ORDER_BUCKETS;
    const std::uint64_t base = bitsOf(lo), span = bitsOf(hi) - base;
    int shift = 0;
    for (int step = 32; step > 0; step /= 2) {
        shift += (span >> (shift + step)) >= BUCKETS ? step : 0;
    }
    shift += (span >> shift) >= BUCKETS ? 1 : 0;
    // Two tallies, the even and the odd angles, so that neighbouring peaks
    // in one bucket do not wait on each other's count.
    int tally[2][BUCKETS] = {};
    for (int k = 0; k < ROTD_ANGLES; k += 2) {
        ++tally[0][(bitsOf(peaks[k]) - base) >> shift];
        ++tally[1][(bitsOf(peaks[k + 1]) - base) >> shift];
    }
    const int last = at + (two ? 1 : 0);
    int first = 0, below = 0;
    while (below + tally[0][first] + tally[1][first] <= at) {
        below += tally[0][first] + tally[1][first];
        ++first;
    }
    int end = first, upTo = below;
    while (upTo + tally[0][end] + tally[1][end] <= last) {
        upTo += tally[0][end] + tally[1][end];
        ++end;
    }
    // The peaks of buckets first .. end, at positions below and after: the
    // bits from base + first * 2^shift to below base + (end + 1) * 2^shift
    // (at most 2^63 above base, which is below 2^63).
    double part[ROTD_ANGLES];
    int m = 0;
    const std::uint64_t from = base + (static_cast<std::uint64_t>(first) << shift);
    const std::uint64_t to = base + (static_cast<std::uint64_t>(end + 1) << shift);
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        const std::uint64_t b = bitsOf(peaks[k]);
        part[m] = peaks[k];
        m += static_cast<int>(b >= from) & static_cast<int>(b < to);
    }
    std::nth_element(part, part + (at - below), part + m);
    out[0] = part[at - below];
    if (two) {
        out[1] = *std::min_element(part + (at - below) + 1, part + m);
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
    // The least and the largest, in four interleaved runs so that no
    // comparison waits on the one before (there is no NaN, and no -0: a peak
    // is +0 or a magnitude that replaced it, so any order gives them).
    static_assert(ROTD_ANGLES % 4 == 0, "whole runs of four");
    double lows[4], highs[4];
    for (int i = 0; i < 4; ++i) {
        lows[i] = highs[i] = peaks[i];
    }
    for (int k = 4; k < ROTD_ANGLES; k += 4) {
        for (int i = 0; i < 4; ++i) {
            const double v = peaks[k + i];
            lows[i] = v < lows[i] ? v : lows[i];
            highs[i] = v > highs[i] ? v : highs[i];
        }
    }
    double lo = lows[0], hi = highs[0];
    for (int i = 1; i < 4; ++i) {
        lo = lows[i] < lo ? lows[i] : lo;
        hi = highs[i] > hi ? highs[i] : hi;
    }
    double value[2 * FEW];
    for (int i = 0; i < m;) {
        if (at[i] == 0 || at[i] == ROTD_ANGLES - 1) {
            value[i] = at[i] == 0 ? lo : hi;
            ++i;
        } else {
            const bool two = i + 1 < m && at[i + 1] == at[i] + 1;
            orderValues(peaks, lo, hi, at[i], two, value + i);
            i += two ? 2 : 1;
        }
    }
    for (int i = 0; i < m; ++i) {
        peaks[at[i]] = value[i];
    }
}
