// Chooses the spectrum sweep's path from the processor's feature bits, at
// every call (reading them costs far less than one oscillator's sweep).
#include <initializer_list>

#include "peak_response_sweep.h"
#include "sweep_kernels.h"
#include "sweep_paths.h"

#if defined(OSC_SWEEP_AVX_KERNELS)
#include <cpuid.h>
#endif

namespace {

#if defined(OSC_SWEEP_AVX_KERNELS)
// AVX instructions run only where the processor has them and the operating
// system saves the 256-bit registers across context switches (XCR0 bits 1
// and 2, readable once CPUID reports OSXSAVE).
bool avxUsable()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) {
        return false;
    }
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6u) == 6u;
}

bool avx2Usable()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return avxUsable() && __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
}
#endif

}  // namespace

bool sweepPathAvailable(SweepPath path)
{
    switch (path) {
    case SWEEP_SCALAR:
        return true;
#if defined(OSC_SWEEP_SSE2_KERNEL)
    case SWEEP_SSE2:
        return true;
#endif
#if defined(OSC_SWEEP_AVX_KERNELS)
    case SWEEP_AVX:
        return avxUsable();
    case SWEEP_AVX2:
        return avx2Usable();
#endif
    default:
        return false;
    }
}

SweepPath fastestSweepPath()
{
    // Measured on an AMD EPYC (Zen 3; the README's section on speed): three
    // 256-bit vectors in flight run nearly twice as fast as three 128-bit
    // ones, and the VEX encoding gains a little over SSE2.
    for (const SweepPath path : {SWEEP_AVX2, SWEEP_AVX, SWEEP_SSE2}) {
        if (sweepPathAvailable(path)) {
            return path;
        }
    }
    return SWEEP_SCALAR;
}

void peakResponseSweepOn(SweepPath path, double dt, const double* zetas, int nd,
                         const double* periods, int np, const double* record, int nr,
                         double* table)
{
    if (sweepPathAvailable(path)) {
        switch (path) {
#if defined(OSC_SWEEP_SSE2_KERNEL)
        case SWEEP_SSE2:
            groupedSweep(sweepKernelSse2, 2, dt, zetas, nd, periods, np, record, nr, table);
            return;
#endif
#if defined(OSC_SWEEP_AVX_KERNELS)
        case SWEEP_AVX:
            groupedSweep(sweepKernelAvx, 2, dt, zetas, nd, periods, np, record, nr, table);
            return;
        case SWEEP_AVX2:
            groupedSweep(sweepKernelAvx2, 4, dt, zetas, nd, periods, np, record, nr, table);
            return;
#endif
        default:
            break;
        }
    }
    peakResponseSweepScalar(dt, zetas, nd, periods, np, record, nr, table);
}

void peakResponseSweep(double dt, const double* zetas, int nd, const double* periods, int np,
                       const double* record, int nr, double* table)
{
    peakResponseSweepOn(fastestSweepPath(), dt, zetas, nd, periods, np, record, nr, table);
}
