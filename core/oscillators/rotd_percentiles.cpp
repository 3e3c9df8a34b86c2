// The percentile rule over the 180 rotated peaks, and the few order
// statistics it reads, found by counting the peaks below pivots in vector
// compares, and nth_element over the few left.
#include "rotd_percentiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "rotd_kernels.h"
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
// are ordered as the doubles are, and every value between two such doubles'
// bits is the bits of a double between them.
std::uint64_t bitsOf(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double fromBits(std::uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// The values the sorted order of peaks[0..ROTD_ANGLES-1] (never NaN or
// negative; lo the least of them and hi the largest) has at positions at
// and, when two, at + 1, into out. The positions lie among the peaks whose
// bits are in [from, to), those below `from` numbering under at and those
// below `to` over the last position: at first from lo's bits to one past
// hi's. Each pass counts the peaks below ROTD_PIVOTS bits spread evenly
// over the span, in vector compares (RotdCount), and keeps the part the
// positions lie in; once at most ROTD_PICKED are left there (or after
// ROTD_PASSES, or when the span is too short to cut), they are picked out
// (RotdPick) and ordered by nth_element. No step branches on the peaks but
// the ordering of the few.
void orderValues(const RotdOps& ops, const double* peaks, double lo, double hi, int at, int two,
                 double* out)
{
    if (!(lo < hi)) {
        out[0] = out[1] = lo;
        return;
    }
    constexpr int PARTS = ROTD_PIVOTS + 1;
    const int last = at + (two ? 1 : 0);
    std::uint64_t from = bitsOf(lo), to = bitsOf(hi) + 1;
    int under = 0, upTo = ROTD_ANGLES;
    for (int pass = 0; pass < ROTD_PASSES && upTo - under > ROTD_PICKED; ++pass) {
        const std::uint64_t part = (to - from) / PARTS;
        if (part == 0) {
            break;
        }
        // Pivots strictly between from and to, so no further than hi.
        double pivot[ROTD_PIVOTS];
        for (int i = 0; i < ROTD_PIVOTS; ++i) {
            pivot[i] = fromBits(from + part * static_cast<std::uint64_t>(i + 1));
        }
        int below[ROTD_PIVOTS];
        ops.count(peaks, pivot, below);
        // The last pivot with no more than `at` below it, the first with
        // more than `last`: the counts grow with the pivots.
        std::uint64_t nextFrom = from, nextTo = to;
        int nextUnder = under, nextUpTo = upTo;
        for (int i = 0; i < ROTD_PIVOTS; ++i) {
            const std::uint64_t bits = from + part * static_cast<std::uint64_t>(i + 1);
            const bool low = below[i] <= at;
            nextFrom = low ? bits : nextFrom;
            nextUnder = low ? below[i] : nextUnder;
            const int j = ROTD_PIVOTS - 1 - i;
            const std::uint64_t high = from + part * static_cast<std::uint64_t>(j + 1);
            const bool above = below[j] > last;
            nextTo = above ? high : nextTo;
            nextUpTo = above ? below[j] : nextUpTo;
        }
        from = nextFrom;
        to = nextTo;
        under = nextUnder;
        upTo = nextUpTo;
    }
    double part[ROTD_ANGLES];
    const int m = ops.pick(peaks, fromBits(from), fromBits(to - 1), part);
    std::nth_element(part, part + (at - under), part + m);
    out[0] = part[at - under];
    if (two) {
        out[1] = *std::min_element(part + (at - under) + 1, part + m);
    }
}

}  // namespace

void rotdPlaceOrderStatistics(const RotdOps& ops, double* peaks, const double* percentiles, int nq)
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
    double lo = 0.0, hi = 0.0;
    ops.range(peaks, &lo, &hi);
    double value[2 * FEW];
    for (int i = 0; i < m;) {
        if (at[i] == 0 || at[i] == ROTD_ANGLES - 1) {
            value[i] = at[i] == 0 ? lo : hi;
            ++i;
        } else {
            const bool two = i + 1 < m && at[i + 1] == at[i] + 1;
            orderValues(ops, peaks, lo, hi, at[i], two, value + i);
            i += two ? 2 : 1;
        }
    }
    for (int i = 0; i < m; ++i) {
        peaks[at[i]] = value[i];
    }
}
