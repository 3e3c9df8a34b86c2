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

// MeasuresRange: the range check, the sum and the largest, LANES samples
// at a time, the rest one by one.
bool rangeOver(const double* a1, const double* a2, int n, double* sum, double* most)
{
    const double lowest = 0x1p-200, highest = 0x1p200;
    const Vec low = broadcast(lowest), high = broadcast(highest), zero = broadcast(0.0);
    Vec total = zero, largest = zero;
    Mask outside = below(zero, zero);
    int k = 0;
    for (; k + LANES <= n; k += LANES) {
        const Vec m1 = magnitude(loadAnywhere(a1 + k)), m2 = magnitude(loadAnywhere(a2 + k));
        // A zero is in range: taken as the least magnitude that is. A NaN
        // is at least nothing, an infinity above high.
        const Vec t1 = select(equal(m1, zero), low, m1), t2 = select(equal(m2, zero), low, m2);
        outside = either(outside, either(notAtLeast(t1, low), below(high, t1)));
        outside = either(outside, either(notAtLeast(t2, low), below(high, t2)));
        const Vec both = add(m1, m2);
        total = add(total, both);
        largest = larger(both, largest);
    }
    alignas(64) double sums[LANES], tops[LANES];
    store(sums, total);
    store(tops, largest);
    bool inside = laneBits(outside) == 0;
    double s = 0.0, top = 0.0;
    for (int l = 0; l < LANES; ++l) {
        s += sums[l];
        top = tops[l] > top ? tops[l] : top;
    }
    for (; k < n; ++k) {
        const double m1 = std::fabs(a1[k]), m2 = std::fabs(a2[k]);
        inside = inside & (m1 == 0.0 || (m1 >= lowest && m1 <= highest)) &
                 (m2 == 0.0 || (m2 >= lowest && m2 <= highest));
        const double both = m1 + m2;
        s += both;
        top = both > top ? both : top;
    }
    *sum = s;
    *most = top;
    return inside;
}

// MeasuresPeaks: each vector of directions over the points, two running
// peaks taking alternate points (the largest is the same in any order).
void peaksOver(const double* c, const double* s, int count, const double* x1, const double* x2,
               int m, double pointsBound, double* peak)
{
    const Vec bound = broadcast(pointsBound);
    for (int j = 0; j < count; j += LANES) {
        Vec even = load(peak + j);
        if (laneBits(below(even, bound)) == 0) {
            continue;
        }
        const Vec cv = load(c + j), sv = load(s + j);
        Vec odd = even;
        for (int i = 0; i < m; i += 2) {
            const Vec p0 = add(mul(broadcast(x1[i]), cv), mul(broadcast(x2[i]), sv));
            const Vec p1 = add(mul(broadcast(x1[i + 1]), cv), mul(broadcast(x2[i + 1]), sv));
            even = larger(magnitude(p0), even);
            odd = larger(magnitude(p1), odd);
        }
        store(peak + j, larger(odd, even));
    }
}

// The increments of MeasuresMotion for one component, LANES intervals at a
// time, the rest one by one.
void incrementsOver(const double* a, int m, double dt, double dt2, double* dv, double* dd,
                    double* sq)
{
    const Vec step = broadcast(dt), step2 = broadcast(dt2);
    const Vec two = broadcast(2.0), three = broadcast(3.0), six = broadcast(6.0);
    int i = 0;
    for (; i + LANES <= m; i += LANES) {
        const Vec a0 = loadAnywhere(a + i), a1 = loadAnywhere(a + i + 1);
        store(dv + i, div(mul(add(a0, a1), step), two));
        store(dd + i, div(mul(add(mul(two, a0), a1), step2), six));
        if (sq != nullptr) {
            const Vec inner = add(add(mul(a0, a0), mul(a0, a1)), mul(a1, a1));
            store(sq + i, div(mul(step, inner), three));
        }
    }
    for (; i < m; ++i) {
        const double a0 = a[i], a1 = a[i + 1];
        dv[i] = ((a0 + a1) * dt) / 2.0;
        dd[i] = ((2.0 * a0 + a1) * dt2) / 6.0;
        if (sq != nullptr) {
            sq[i] = (dt * ((a0 * a0 + a0 * a1) + a1 * a1)) / 3.0;
        }
    }
}

// The steps of MeasuresMotion over the increments, the state in registers,
// with the points' bounds and, where SUMS, the squares' sums in order.
template <bool SUMS>
void stepsOver(const double* dv1, const double* dv2, const double* dd1, const double* dd2,
               const double* sq1, const double* sq2, int m, double dt, double* state, double* v1s,
               double* v2s, double* d1s, double* d2s, double* bounds, double* sums)
{
    double v1 = state[0], v2 = state[1], d1 = state[2], d2 = state[3];
    double velocityBound = 0.0, displacementBound = 0.0;
    double one = 0.0, two = 0.0, total = 0.0;
    if (SUMS) {
        one = sums[0];
        two = sums[1];
        total = sums[2];
    }
    for (int i = 0; i < m; ++i) {
        d1 = (d1 + v1 * dt) + dd1[i];
        d2 = (d2 + v2 * dt) + dd2[i];
        v1 = v1 + dv1[i];
        v2 = v2 + dv2[i];
        v1s[i] = v1;
        v2s[i] = v2;
        d1s[i] = d1;
        d2s[i] = d2;
        const double vb = std::fabs(v1) + std::fabs(v2), db = std::fabs(d1) + std::fabs(d2);
        velocityBound = vb > velocityBound ? vb : velocityBound;
        displacementBound = db > displacementBound ? db : displacementBound;
        if (SUMS) {
            one += sq1[i];
            two += sq2[i];
            // The pair's interval, summed as the plain loop's intervalSquares.
            total += (0.0 + sq1[i]) + sq2[i];
        }
    }
    state[0] = v1;
    state[1] = v2;
    state[2] = d1;
    state[3] = d2;
    bounds[0] = velocityBound;
    bounds[1] = displacementBound;
    if (SUMS) {
        sums[0] = one;
        sums[1] = two;
        sums[2] = total;
    }
}

// MeasuresMotion: the increments, then the steps.
void motionOver(const double* a1, const double* a2, int m, double dt, double dt2, double* state,
                double* v1s, double* v2s, double* d1s, double* d2s, double* bounds, double* sums)
{
    alignas(64) double dv1[MEASURES_CHUNK], dv2[MEASURES_CHUNK];
    alignas(64) double dd1[MEASURES_CHUNK], dd2[MEASURES_CHUNK];
    alignas(64) double sq1[MEASURES_CHUNK], sq2[MEASURES_CHUNK];
    const bool squares = sums != nullptr;
    incrementsOver(a1, m, dt, dt2, dv1, dd1, squares ? sq1 : nullptr);
    incrementsOver(a2, m, dt, dt2, dv2, dd2, squares ? sq2 : nullptr);
    if (squares) {
        stepsOver<true>(dv1, dv2, dd1, dd2, sq1, sq2, m, dt, state, v1s, v2s, d1s, d2s, bounds,
                        sums);
    } else {
        stepsOver<false>(dv1, dv2, dd1, dd2, sq1, sq2, m, dt, state, v1s, v2s, d1s, d2s, bounds,
                         sums);
    }
}

template <int BLOCK>
constexpr MeasuresOps measuresOps()
{
    return MeasuresOps{rotatedAll<BLOCK>, peaksOver, motionOver, rangeOver};
}

}  // namespace
