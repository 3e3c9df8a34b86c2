// Chooses the RotD spectrum's stepping kernel from the processor's feature
// bits, at every call.
#include "rotd_kernels.h"
#include "rotd_peaks.h"

const char* rotdPathName(RotdPath path)
{
    switch (path) {
    case ROTD_SSE2:
        return "sse2";
    case ROTD_AVX:
        return "avx";
    case ROTD_AVX512:
        return "avx512";
    default:
        return "scalar";
    }
}

bool rotdPathAvailable(RotdPath path)
{
    switch (path) {
    case ROTD_SCALAR:
        return true;
#if defined(OSC_ROTD_SSE2_KERNEL)
    case ROTD_SSE2:
        return true;
#endif
#if defined(OSC_ROTD_AVX_KERNEL)
    case ROTD_AVX:
        // The runtime's own reading of the feature bits, made at start-up,
        // which counts AVX and AVX-512F only where the operating system
        // saves their registers (sweep_paths.cpp says why CPUID is not asked
        // at every call).
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    case ROTD_AVX512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
#endif
    default:
        return false;
    }
}

void rotdPeaksOn(RotdPath path, double dt, const double* zetas, int nd, const double* periods,
                 int np, const double* p1, const double* p2, int nr, const double* percentiles,
                 int nq, double* table, double* scratch, StopCheck stop)
{
    if (!rotdPathAvailable(path)) {
        path = ROTD_SCALAR;
    }
    switch (path) {
#if defined(OSC_ROTD_SSE2_KERNEL)
    case ROTD_SSE2:
        rotdPeaksWith(
            {rotdKernelSse2, 2, 2, rotdSiftSse2, rotdBoxesSse2, rotdFurthestSse2, rotdRaiseSse2,
             rotdBoundsSse2, rotdExcitationSse2, rotdMixedKernelSse2, ROTD_MIXED_CHAINS},
            dt, zetas, nd, periods, np, p1, p2, nr, percentiles, nq, table, scratch, stop);
        return;
#endif
#if defined(OSC_ROTD_AVX_KERNEL)
    case ROTD_AVX:
        rotdPeaksWith(
            {rotdKernelAvx, 4, 4, rotdSiftAvx, rotdBoxesAvx, rotdFurthestAvx, rotdRaiseAvx,
             rotdBoundsAvx, rotdExcitationSse2, rotdMixedKernelAvx, 2 * ROTD_MIXED_CHAINS},
            dt, zetas, nd, periods, np, p1, p2, nr, percentiles, nq, table, scratch, stop);
        return;
    case ROTD_AVX512:
        rotdPeaksWith({rotdKernelAvx512, 8, 8, rotdSiftAvx512, rotdBoxesAvx512, rotdFurthestAvx512,
                       rotdRaiseAvx512, rotdBoundsAvx512, rotdExcitationSse2, rotdMixedKernelAvx512,
                       4 * ROTD_AVX512_MIXED_CHAINS},
                      dt, zetas, nd, periods, np, p1, p2, nr, percentiles, nq, table, scratch,
                      stop);
        return;
#endif
    default:
        rotdPeaksWith({rotdKernelScalar, 2, 2, rotdSiftScalar, rotdBoxesScalar, rotdFurthestScalar,
                       rotdRaiseScalar, rotdBoundsScalar, rotdExcitationScalar, nullptr, 0},
                      dt, zetas, nd, periods, np, p1, p2, nr, percentiles, nq, table, scratch,
                      stop);
        return;
    }
}

RotdPath fastestRotdPath()
{
    for (int p = sizeof ROTD_PATHS / sizeof ROTD_PATHS[0] - 1; p > 0; --p) {
        if (rotdPathAvailable(ROTD_PATHS[p])) {
            return ROTD_PATHS[p];
        }
    }
    return ROTD_SCALAR;
}

void rotdPeaks(double dt, const double* zetas, int nd, const double* periods, int np,
               const double* p1, const double* p2, int nr, const double* percentiles, int nq,
               double* table, double* scratch, StopCheck stop)
{
    rotdPeaksOn(fastestRotdPath(), dt, zetas, nd, periods, np, p1, p2, nr, percentiles, nq, table,
                scratch, stop);
}
