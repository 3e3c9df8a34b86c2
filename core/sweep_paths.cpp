// The spectrum sweep's paths, chosen from the processor's feature bits at
// every call.
#include "sweep_paths.h"

#include "grouped_sweep.h"
#include "peak_response_sweep_scalar.h"
#include "response_spectra_scalar.h"
#include "sweep_kernel.h"

namespace {

#if defined(OSC_SWEEP_AVX_KERNELS)
// The compiler runtime reads the processor's feature bits once, in its own
// start-up, and counts AVX and AVX-512F as present only where the operating
// system also saves the registers they use (XGETBV: the 256-bit halves for
// AVX; the mask registers and all 32 512-bit registers for AVX-512F), so
// asking it is a memory read. (Executing CPUID at every call would cost
// microseconds under a hypervisor, which traps it.) __builtin_cpu_init
// returns at once when that start-up has run.
bool hasFeature(SweepPath path)
{
    __builtin_cpu_init();
    return path == SWEEP_AVX ? __builtin_cpu_supports("avx") != 0
                             : __builtin_cpu_supports("avx512f") != 0;
}

const SweepKernels AVX_KERNELS = {sweepExcitationAvx,    sweepKernelAvx,
                                  sweepKernelAvxMixed,   4,
                                  4 * ONE_COUNT_CHAINS,  4 * MIXED_COUNT_CHAINS,
                                  sweepKernelAvxSpectra, sweepKernelAvxMixedSpectra};
const SweepKernels AVX512_KERNELS = {sweepExcitationAvx512,    sweepKernelAvx512,
                                     sweepKernelAvx512Mixed,   8,
                                     8 * ONE_COUNT_CHAINS,     8 * MIXED_COUNT_CHAINS,
                                     sweepKernelAvx512Spectra, sweepKernelAvx512MixedSpectra};
#endif

#if defined(OSC_SWEEP_SSE2_KERNEL)
const SweepKernels SSE2_KERNELS = {sweepExcitationSse2,       sweepKernelSse2,
                                   sweepKernelSse2Mixed,      2,
                                   2 * SSE2_ONE_COUNT_CHAINS, 2 * MIXED_COUNT_CHAINS,
                                   sweepKernelSse2Spectra,    sweepKernelSse2MixedSpectra};
#endif

// The kernels of an available vector path; null for the plain loop.
const SweepKernels* kernelsOf(SweepPath path)
{
    switch (path) {
#if defined(OSC_SWEEP_SSE2_KERNEL)
    case SWEEP_SSE2:
        return &SSE2_KERNELS;
#endif
#if defined(OSC_SWEEP_AVX_KERNELS)
    case SWEEP_AVX:
        return &AVX_KERNELS;
    case SWEEP_AVX512:
        return &AVX512_KERNELS;
#endif
    default:
        return nullptr;
    }
}

}  // namespace

const char* sweepPathName(SweepPath path)
{
    switch (path) {
    case SWEEP_SSE2:
        return "sse2";
    case SWEEP_AVX:
        return "avx";
    case SWEEP_AVX512:
        return "avx512";
    default:
        return "scalar";
    }
}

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
    case SWEEP_AVX512:
        return hasFeature(path);
#endif
    default:
        return false;
    }
}

SweepPath fastestSweepPath()
{
    // The 128-bit AVX encoding gains nothing over SSE2 where 256-bit AVX runs
    // (every processor with AVX), so there is no such path: each wider path
    // here does the same work in vectors twice as wide.
    for (int p = sizeof SWEEP_PATHS / sizeof SWEEP_PATHS[0] - 1; p > 0; --p) {
        if (sweepPathAvailable(SWEEP_PATHS[p])) {
            return SWEEP_PATHS[p];
        }
    }
    return SWEEP_SCALAR;
}

void peakResponseSweepOn(SweepPath path, double dt, const double* zetas, int nd,
                         const double* periods, int np, const double* record, int nr, double* table,
                         StopCheck stop)
{
    const SweepKernels* kernels = sweepPathAvailable(path) ? kernelsOf(path) : nullptr;
    if (kernels == nullptr) {
        peakResponseSweepScalar(dt, zetas, nd, periods, np, record, nr, table, stop);
        return;
    }
    groupedSweep(kernels, dt, zetas, nd, periods, np, record, nr, table, stop);
}

void responseSpectraOn(SweepPath path, double dt, const double* zetas, int nd,
                       const double* periods, int np, const double* record, int nr,
                       double* const* tables, StopCheck stop)
{
    const SweepKernels* kernels = sweepPathAvailable(path) ? kernelsOf(path) : nullptr;
    if (kernels == nullptr) {
        responseSpectraScalar(dt, zetas, nd, periods, np, record, nr, tables, stop);
        return;
    }
    groupedSpectra(kernels, dt, zetas, nd, periods, np, record, nr, tables, stop);
}
