// The 256-bit sweep kernel (four oscillators per vector). Built with -mavx2
// (core/sources.txt) and run only where the processor has AVX2; empty where
// the build has no AVX kernels (sweep_kernels.h). Nothing here is shared with
// the other kernels' translation units (see sweep_kernel_128.inc).
#include "sweep_kernels.h"

#if defined(OSC_SWEEP_AVX_KERNELS)
#include <immintrin.h>

namespace {

constexpr int CHAINS = 3;

template <int N>
void advance(const double* coef, double* x, double* v, double* peak, const double* excitation,
             int substeps)
{
    __m256d a11[N], a12[N], a21[N], a22[N];
    __m256d b11[N], b12[N], b21[N], b22[N];
    __m256d xs[N], vs[N], ps[N];
    for (int c = 0; c < N; ++c) {
        a11[c] = _mm256_loadu_pd(coef + 0 * BATCH_CAPACITY + 4 * c);
        a12[c] = _mm256_loadu_pd(coef + 1 * BATCH_CAPACITY + 4 * c);
        a21[c] = _mm256_loadu_pd(coef + 2 * BATCH_CAPACITY + 4 * c);
        a22[c] = _mm256_loadu_pd(coef + 3 * BATCH_CAPACITY + 4 * c);
        b11[c] = _mm256_loadu_pd(coef + 4 * BATCH_CAPACITY + 4 * c);
        b12[c] = _mm256_loadu_pd(coef + 5 * BATCH_CAPACITY + 4 * c);
        b21[c] = _mm256_loadu_pd(coef + 6 * BATCH_CAPACITY + 4 * c);
        b22[c] = _mm256_loadu_pd(coef + 7 * BATCH_CAPACITY + 4 * c);
        xs[c] = _mm256_loadu_pd(x + 4 * c);
        vs[c] = _mm256_loadu_pd(v + 4 * c);
        ps[c] = _mm256_loadu_pd(peak + 4 * c);
    }
    const __m256d sign = _mm256_set1_pd(-0.0);
    for (int s = 0; s < substeps; ++s) {
        // Each pair {as, as} and {ae, ae} fills both halves.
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
            // |x'| first: maxpd keeps the old peak unless |x'| is greater,
            // so a NaN never replaces it.
            ps[c] = _mm256_max_pd(_mm256_andnot_pd(sign, xn), ps[c]);
            xs[c] = xn;
            vs[c] = vn;
        }
    }
    for (int c = 0; c < N; ++c) {
        _mm256_storeu_pd(x + 4 * c, xs[c]);
        _mm256_storeu_pd(v + 4 * c, vs[c]);
        _mm256_storeu_pd(peak + 4 * c, ps[c]);
    }
}

}  // namespace

void sweepKernelAvx2(const double* coef, double* x, double* v, double* peak, int count,
                     const double* excitation, int substeps)
{
    constexpr int UNIT = 4 * CHAINS;
    int o = 0;
    for (; o + UNIT <= count; o += UNIT) {
        advance<CHAINS>(coef + o, x + o, v + o, peak + o, excitation, substeps);
    }
    const int rest = (count - o) / 4;
    if (rest == 2) {
        advance<2>(coef + o, x + o, v + o, peak + o, excitation, substeps);
    } else if (rest == 1) {
        advance<1>(coef + o, x + o, v + o, peak + o, excitation, substeps);
    }
}
#endif
