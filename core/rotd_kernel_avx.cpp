// The 256-bit RotD stepping kernel: two oscillators' two components per
// vector, in AVX instructions alone. Built with -mavx (core/sources.txt) and
// run only where the processor has AVX; empty where the build has no AVX kernel
// (rotd_kernels.h). Everything but the entry point has internal linkage.
#include "rotd_kernels.h"

#if defined(OSC_ROTD_AVX_KERNEL)
#include <immintrin.h>

namespace {

constexpr int CHAINS = 3;

// Advances N vectors, lanes 0 .. 4N-1 (oscillators 0 .. 2N-1), over the
// chunk; oscillator o's points go to states + o*stride.
template <int N>
void advance(const double* coef, double* x, double* v, const double* excitation, int substeps,
             double* states, int stride)
{
    __m256d a11[N], a12[N], a21[N], a22[N];
    __m256d b11[N], b12[N], b21[N], b22[N];
    __m256d xs[N], vs[N];
    for (int c = 0; c < N; ++c) {
        a11[c] = _mm256_loadu_pd(coef + 0 * ROTD_LANES + 4 * c);
        a12[c] = _mm256_loadu_pd(coef + 1 * ROTD_LANES + 4 * c);
        a21[c] = _mm256_loadu_pd(coef + 2 * ROTD_LANES + 4 * c);
        a22[c] = _mm256_loadu_pd(coef + 3 * ROTD_LANES + 4 * c);
        b11[c] = _mm256_loadu_pd(coef + 4 * ROTD_LANES + 4 * c);
        b12[c] = _mm256_loadu_pd(coef + 5 * ROTD_LANES + 4 * c);
        b21[c] = _mm256_loadu_pd(coef + 6 * ROTD_LANES + 4 * c);
        b22[c] = _mm256_loadu_pd(coef + 7 * ROTD_LANES + 4 * c);
        xs[c] = _mm256_loadu_pd(x + 4 * c);
        vs[c] = _mm256_loadu_pd(v + 4 * c);
    }
    for (int s = 0; s < substeps; ++s) {
        // {as1, as2} and {ae1, ae2} fill both halves: one pair per oscillator.
        const __m256d as = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(excitation + 4 * s));
        const __m256d ae =
            _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(excitation + 4 * s + 2));
        for (int c = 0; c < N; ++c) {
            const __m256d xn = _mm256_sub_pd(
                _mm256_sub_pd(
                    _mm256_add_pd(_mm256_mul_pd(a11[c], xs[c]), _mm256_mul_pd(a12[c], vs[c])),
                    _mm256_mul_pd(b11[c], as)),
                _mm256_mul_pd(b12[c], ae));
            const __m256d vn = _mm256_sub_pd(
                _mm256_sub_pd(
                    _mm256_add_pd(_mm256_mul_pd(a21[c], xs[c]), _mm256_mul_pd(a22[c], vs[c])),
                    _mm256_mul_pd(b21[c], as)),
                _mm256_mul_pd(b22[c], ae));
            _mm_store_pd(states + (2 * c) * stride + 2 * s, _mm256_castpd256_pd128(xn));
            _mm_store_pd(states + (2 * c + 1) * stride + 2 * s, _mm256_extractf128_pd(xn, 1));
            xs[c] = xn;
            vs[c] = vn;
        }
    }
    for (int c = 0; c < N; ++c) {
        _mm256_storeu_pd(x + 4 * c, xs[c]);
        _mm256_storeu_pd(v + 4 * c, vs[c]);
    }
}

}  // namespace

void rotdKernelAvx(const double* coef, double* x, double* v, int lanes,
                    const double* excitation, int substeps, double* states, int stride)
{
    constexpr int UNIT = 4 * CHAINS;
    int l = 0;
    for (; l + UNIT <= lanes; l += UNIT) {
        advance<CHAINS>(coef + l, x + l, v + l, excitation, substeps, states + (l / 2) * stride,
                        stride);
    }
    const int rest = (lanes - l) / 4;
    if (rest == 2) {
        advance<2>(coef + l, x + l, v + l, excitation, substeps, states + (l / 2) * stride, stride);
    } else if (rest == 1) {
        advance<1>(coef + l, x + l, v + l, excitation, substeps, states + (l / 2) * stride, stride);
    }
}
#endif
