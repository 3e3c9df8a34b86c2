// The SSE2 RotD stepping kernel: one oscillator's two components per vector,
// on every x86 build, the 32-bit one included. Compiled with the library's
// own flags; empty where the target has no SSE2. Everything but the entry
// point has internal linkage, so that no copy of an inline function built
// for one instruction set can stand in for another's.
#include "rotd_kernels.h"

#if defined(OSC_ROTD_SSE2_KERNEL)
#include <emmintrin.h>

namespace {

// Three vectors in flight need more than the eight vector registers of
// 32-bit x86; there two fit without spilling the state.
#if defined(__x86_64__) || defined(_M_X64)
constexpr int CHAINS = 3;
#else
constexpr int CHAINS = 2;
#endif

// Advances N vectors, lanes 0 .. 2N-1 of the arrays (oscillators 0 .. N-1),
// over the chunk; oscillator c's points go to states + c*stride. The vectors
// are interleaved so that the multipliers stay busy while each substep waits
// for the one before.
template <int N>
void advance(const double* coef, double* x, double* v, const double* excitation, int substeps,
             double* states, int stride)
{
    __m128d a11[N], a12[N], a21[N], a22[N];
    __m128d b11[N], b12[N], b21[N], b22[N];
    __m128d xs[N], vs[N];
    for (int c = 0; c < N; ++c) {
        a11[c] = _mm_load_pd(coef + 0 * ROTD_LANES + 2 * c);
        a12[c] = _mm_load_pd(coef + 1 * ROTD_LANES + 2 * c);
        a21[c] = _mm_load_pd(coef + 2 * ROTD_LANES + 2 * c);
        a22[c] = _mm_load_pd(coef + 3 * ROTD_LANES + 2 * c);
        b11[c] = _mm_load_pd(coef + 4 * ROTD_LANES + 2 * c);
        b12[c] = _mm_load_pd(coef + 5 * ROTD_LANES + 2 * c);
        b21[c] = _mm_load_pd(coef + 6 * ROTD_LANES + 2 * c);
        b22[c] = _mm_load_pd(coef + 7 * ROTD_LANES + 2 * c);
        xs[c] = _mm_load_pd(x + 2 * c);
        vs[c] = _mm_load_pd(v + 2 * c);
    }
    for (int s = 0; s < substeps; ++s) {
        // {as1, as2} and {ae1, ae2}: the two components' excitation ends.
        const __m128d as = _mm_load_pd(excitation + 4 * s);
        const __m128d ae = _mm_load_pd(excitation + 4 * s + 2);
        for (int c = 0; c < N; ++c) {
            const __m128d xn = _mm_sub_pd(
                _mm_sub_pd(_mm_add_pd(_mm_mul_pd(a11[c], xs[c]), _mm_mul_pd(a12[c], vs[c])),
                           _mm_mul_pd(b11[c], as)),
                _mm_mul_pd(b12[c], ae));
            const __m128d vn = _mm_sub_pd(
                _mm_sub_pd(_mm_add_pd(_mm_mul_pd(a21[c], xs[c]), _mm_mul_pd(a22[c], vs[c])),
                           _mm_mul_pd(b21[c], as)),
                _mm_mul_pd(b22[c], ae));
            _mm_store_pd(states + c * stride + 2 * s, xn);
            xs[c] = xn;
            vs[c] = vn;
        }
    }
    for (int c = 0; c < N; ++c) {
        _mm_store_pd(x + 2 * c, xs[c]);
        _mm_store_pd(v + 2 * c, vs[c]);
    }
}

}  // namespace

void rotdKernelSse2(const double* coef, double* x, double* v, int lanes,
                    const double* excitation, int substeps, double* states, int stride)
{
    constexpr int UNIT = 2 * CHAINS;
    int l = 0;
    for (; l + UNIT <= lanes; l += UNIT) {
        advance<CHAINS>(coef + l, x + l, v + l, excitation, substeps, states + (l / 2) * stride,
                        stride);
    }
    const int rest = (lanes - l) / 2;
    if (rest == 2) {
        advance<2>(coef + l, x + l, v + l, excitation, substeps, states + (l / 2) * stride, stride);
    } else if (rest == 1) {
        advance<1>(coef + l, x + l, v + l, excitation, substeps, states + (l / 2) * stride, stride);
    }
}
#endif
