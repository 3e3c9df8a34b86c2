// The SSE2 RotD stepping kernel: one oscillator's two components per vector,
// on every x86 build, the 32-bit one included. Compiled with the library's
// own flags; empty where the target has no SSE2. The template is
// rotd_kernel_body.h; everything but the table of the path's operations
// (ROTD_SSE2_OPS) and the excitation the AVX paths share has internal
// linkage.
#include "rotd_kernels.h"

#if defined(OSC_HAVE_SSE2_KERNELS)
#include "vector_ops_sse2.h"
#include "rotd_kernel_body.h"

namespace {

// {a[k], b[k]}.
inline Vec pairAt(const double* a, const double* b, int k) { return _mm_set_pd(b[k], a[k]); }

}  // namespace

// RotdExcitation with both components in one vector, lane 0 of p1 and lane
// 1 of p2: each lane does the plain loop's operations, an interval's rise
// divided once and the counts held exactly as doubles; the end of a substep
// is the start of the next within an interval.
int rotdExcitationSse2(const double* p1, const double* p2, int intervals, int n, int* k, int* m,
                       int limit, double* out)
{
    int s = 0;
    int kk = *k;
    if (n == 1) {
        // x / 1 and 1 * x are x; 0 * x is kept (it is -0 for a negative x).
        const Vec zero = broadcast(0.0);
        const int end = intervals - kk < limit ? intervals : kk + limit;
        if (kk < end) {
            Vec q = pairAt(p1, p2, kk);
            for (; kk < end; ++kk, ++s) {
                const Vec next = pairAt(p1, p2, kk + 1);
                const Vec da = sub(next, q);
                store(out + 4 * s, add(mul(zero, da), q));
                store(out + 4 * s + 2, add(da, q));
                q = next;
            }
        }
        *k = kk;
        return s;
    }
    const Vec count = broadcast(static_cast<double>(n));
    const Vec one = broadcast(1.0);
    int mm = *m;
    while (s < limit && kk < intervals) {
        const Vec q = pairAt(p1, p2, kk);
        const Vec da = div(sub(pairAt(p1, p2, kk + 1), q), count);
        Vec at = broadcast(static_cast<double>(mm));
        Vec as = add(mul(at, da), q);
        for (; mm < n && s < limit; ++mm, ++s) {
            at = add(at, one);
            const Vec ae = add(mul(at, da), q);
            store(out + 4 * s, as);
            store(out + 4 * s + 2, ae);
            as = ae;
        }
        if (mm == n) {
            ++kk;
            mm = 0;
        }
    }
    *k = kk;
    *m = mm;
    return s;
}

const RotdOps ROTD_SSE2_OPS = rotdOps<SSE2_CHAINS, MIXED_COUNT_CHAINS>();
#endif
