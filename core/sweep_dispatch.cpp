// Chooses the spectrum sweep's path from the processor's feature bits, at
// every call.
#include <initializer_list>

#include "peak_response_sweep.h"
#include "sweep_kernels.h"
#include "sweep_paths.h"

namespace {

#if defined(OSC_SWEEP_AVX_KERNELS)
// The compiler runtime reads the processor's feature bits once, in its own
// start-up, and counts AVX as present only where the operating system also
// saves the 256-bit registers; asking it is a memory read. (Executing CPUID
// at every call would cost microseconds under a hypervisor, which traps it.)
// __builtin_cpu_init returns at once when that start-up has run.
bool avxUsable()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

bool avx2Usable()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2");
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

namespace {

// Runs an available path.
void runPath(SweepPath path, double dt, const double* zetas, int nd, const double* periods, int np,
             const double* record, int nr, double* table, StopCheck stop)
{
    switch (path) {
#if defined(OSC_SWEEP_SSE2_KERNEL)
    case SWEEP_SSE2:
        groupedSweep(sweepKernelSse2, 2, dt, zetas, nd, periods, np, record, nr, table, stop);
        return;
#endif
#if defined(OSC_SWEEP_AVX_KERNELS)
    case SWEEP_AVX:
        groupedSweep(sweepKernelAvx, 2, dt, zetas, nd, periods, np, record, nr, table, stop);
        return;
    case SWEEP_AVX2:
        groupedSweep(sweepKernelAvx2, 4, dt, zetas, nd, periods, np, record, nr, table, stop);
        return;
#endif
    default:
        peakResponseSweepScalar(dt, zetas, nd, periods, np, record, nr, table, stop);
        return;
    }
}

}  // namespace

void peakResponseSweepOn(SweepPath path, double dt, const double* zetas, int nd,
                         const double* periods, int np, const double* record, int nr,
                         double* table, StopCheck stop)
{
    runPath(sweepPathAvailable(path) ? path : SWEEP_SCALAR, dt, zetas, nd, periods, np, record, nr,
            table, stop);
}

void peakResponseSweep(double dt, const double* zetas, int nd, const double* periods, int np,
                       const double* record, int nr, double* table, StopCheck stop)
{
    runPath(fastestSweepPath(), dt, zetas, nd, periods, np, record, nr, table, stop);
}
