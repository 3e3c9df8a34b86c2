// The RotD stepping kernel written once over the vector width, on the
// sweep's vector operations and its recurrence (sweep_kernel_body.h):
// included by rotd_kernel_sse2.cpp and rotd_kernel_avx.cpp after the vector
// operations of their instruction set (vector_ops_*.h), each file compiled
// with its own flags. Everything here has internal linkage, for the reason
// sweep_kernel_body.h gives.
#pragma once

#include "rotd_kernels.h"
#include "sweep_kernel_body.h"

namespace {

// Lanes of a vector hold LANES/2 oscillators, two components each.
constexpr int ROTD_PAIRS = LANES / 2;

// Advances N vectors, lanes 0 .. N*LANES-1 of the arrays (oscillators
// 0 .. N*LANES/2-1), over the chunk; oscillator o's points go to
// states + o*stride. The vectors are interleaved so that the multipliers
// stay busy while each substep waits for the one before.
template <int N>
void advanceRotd(const double* coef, double* x, double* v, const double* excitation, int substeps,
                 double* states, int stride)
{
    Vec k[N][8], xs[N], vs[N];
    for (int c = 0; c < N; ++c) {
        for (int r = 0; r < 8; ++r) {
            k[c][r] = load(coef + r * ROTD_LANES + LANES * c);
        }
        xs[c] = load(x + LANES * c);
        vs[c] = load(v + LANES * c);
    }
    for (int s = 0; s < substeps; ++s) {
        // {as1, as2} and {ae1, ae2} in every pair of lanes: the two
        // components' excitation ends, one pair per oscillator.
        const Vec as = broadcastPair(excitation + 4 * s);
        const Vec ae = broadcastPair(excitation + 4 * s + 2);
        for (int c = 0; c < N; ++c) {
            Vec xn, vn;
            recurrence(k[c], xs[c], vs[c], as, ae, xn, vn);
            storePairs(states + (ROTD_PAIRS * c) * stride + 2 * s, stride, xn);
            xs[c] = xn;
            vs[c] = vn;
        }
    }
    for (int c = 0; c < N; ++c) {
        store(x + LANES * c, xs[c]);
        store(v + LANES * c, vs[c]);
    }
}

// The RotdKernel contract (rotd_kernels.h), CHAINS vectors at a time (at
// most 3), then the rest.
template <int CHAINS>
inline void rotdKernel(const double* coef, double* x, double* v, int lanes,
                       const double* excitation, int substeps, double* states, int stride)
{
    constexpr int UNIT = LANES * CHAINS;
    int l = 0;
    for (; l + UNIT <= lanes; l += UNIT) {
        advanceRotd<CHAINS>(coef + l, x + l, v + l, excitation, substeps,
                            states + (l / 2) * stride, stride);
    }
    const int rest = (lanes - l) / LANES;
    if (rest == 2) {
        advanceRotd<2>(coef + l, x + l, v + l, excitation, substeps, states + (l / 2) * stride,
                       stride);
    } else if (rest == 1) {
        advanceRotd<1>(coef + l, x + l, v + l, excitation, substeps, states + (l / 2) * stride,
                       stride);
    }
}

}  // namespace
