// The pair measures' kernels, written once over the vector operations of
// core/vector_ops_*.h, included by each instruction set's file after its
// operations. Each lane does the plain loop's operations for one direction,
// in the same order; the CAV's two forms are both formed in every lane and
// the rule picks one, as the plain loop's weights do.
#pragma once

#include <cmath>

#include "measures/measures_kernels.h"

namespace {

// BLOCK vectors of directions from c + first, s + first over the whole
// record, their state in registers (MeasuresRotated).
template <int BLOCK>
void rotatedBlock(const double* c, const double* s, const double* a1, const double* a2, int n,
                  double dt, double* pga, double* cav2, int first)
{
    Vec cv[BLOCK], sv[BLOCK], previous[BLOCK], magnitude0[BLOCK], square0[BLOCK], peak[BLOCK],
        sum2[BLOCK];
    const Vec x1 = broadcast(a1[0]), x2 = broadcast(a2[0]);
    const Vec step = broadcast(dt), zero = broadcast(0.0);
    for (int b = 0; b < BLOCK; ++b) {
        cv[b] = load(c + first + b * LANES);
        sv[b] = load(s + first + b * LANES);
        previous[b] = add(mul(x1, cv[b]), mul(x2, sv[b]));
        magnitude0[b] = magnitude(previous[b]);
        square0[b] = mul(previous[b], previous[b]);
        peak[b] = magnitude0[b];
        sum2[b] = zero;
    }
    for (int k = 1; k < n; ++k) {
        const Vec y1 = broadcast(a1[k]), y2 = broadcast(a2[k]);
        for (int b = 0; b < BLOCK; ++b) {
            const Vec r = add(mul(y1, cv[b]), mul(y2, sv[b]));
            const Vec m = magnitude(r);
            const Vec q = mul(r, r);
            const Vec sum = add(magnitude0[b], m);
            const Mask differ = below(mul(previous[b], r), zero);
            const Vec same = mul(step, sum);
            const Vec across = div(mul(step, add(square0[b], q)), sum);
            sum2[b] = add(sum2[b], select(differ, across, same));
            peak[b] = larger(m, peak[b]);
            previous[b] = r;
            magnitude0[b] = m;
            square0[b] = q;
        }
    }
    for (int b = 0; b < BLOCK; ++b) {
        store(pga + first + b * LANES, peak[b]);
        store(cav2 + first + b * LANES, sum2[b]);
    }
}

template <int BLOCK>
void rotatedAll(const double* c, const double* s, int count, const double* a1, const double* a2,
                int n, double dt, double* pga, double* cav2)
{
    int first = 0;
    for (; first + BLOCK * LANES <= count; first += BLOCK * LANES) {
        rotatedBlock<BLOCK>(c, s, a1, a2, n, dt, pga, cav2, first);
    }
    for (; first < count; first += LANES) {
        rotatedBlock<1>(c, s, a1, a2, n, dt, pga, cav2, first);
    }
}

void raiseGroups(const MeasuresGroups& groups, const double* c, const double* s, double x1,
                 double x2, double* peak, double* least)
{
    const Vec y1 = broadcast(x1), y2 = broadcast(x2), zero = broadcast(0.0);
    const double* cUp = x1 >= 0.0 ? groups.cHigh : groups.cLow;
    const double* cDown = x1 >= 0.0 ? groups.cLow : groups.cHigh;
    const double* sUp = x2 >= 0.0 ? groups.sHigh : groups.sLow;
    const double* sDown = x2 >= 0.0 ? groups.sLow : groups.sHigh;
    for (int g0 = 0; g0 < MEASURES_GROUPS; g0 += LANES) {
        const Vec high = add(mul(y1, load(cUp + g0)), mul(y2, load(sUp + g0)));
        const Vec low = add(mul(y1, load(cDown + g0)), mul(y2, load(sDown + g0)));
        int bits = laneBits(below(load(least + g0), larger(high, sub(zero, low))));
        while (bits != 0) {
            const int g = g0 + __builtin_ctz(static_cast<unsigned>(bits));
            bits &= bits - 1;
            Vec fewest = broadcast(INFINITY);
            for (int j = g * MEASURES_GROUP; j < (g + 1) * MEASURES_GROUP; j += LANES) {
                const Vec p = magnitude(add(mul(y1, load(c + j)), mul(y2, load(s + j))));
                const Vec raised = larger(p, load(peak + j));
                store(peak + j, raised);
                fewest = smaller(raised, fewest);
            }
            alignas(64) double lanes[LANES];
            store(lanes, fewest);
            double m = lanes[0];
            for (int l = 1; l < LANES; ++l) {
                m = lanes[l] < m ? lanes[l] : m;
            }
            least[g] = m;
        }
    }
}

template <int BLOCK>
constexpr MeasuresOps measuresOps()
{
    return MeasuresOps{rotatedAll<BLOCK>, raiseGroups};
}

}  // namespace
