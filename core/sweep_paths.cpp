// The spectrum sweep's paths, chosen by the instruction sets the build and
// the processor have (instruction_sets.h) at every call.
#include "sweep_paths.h"

#include "grouped_sweep.h"
#include "peak_response_sweep_scalar.h"
#include "response_peaks_scalar.h"
#include "instruction_sets.h"
#include "sweep_kernel.h"

namespace {

// The kernels of an available vector path; null for the plain loop.
const SweepKernels* kernelsOf(SweepPath path)
{
    switch (path) {
#if defined(OSC_HAVE_SSE2_KERNELS)
    case SWEEP_SSE2:
        return &SWEEP_SSE2_KERNELS;
#endif
#if defined(OSC_HAVE_AVX_KERNELS)
    case SWEEP_AVX:
        return &SWEEP_AVX_KERNELS;
#endif
#if defined(OSC_HAVE_AVX512_KERNELS)
    case SWEEP_AVX512:
        return &SWEEP_AVX512_KERNELS;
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
#if defined(OSC_HAVE_SSE2_KERNELS)
    case SWEEP_SSE2:
        return processorHas(ISA_SSE2);
#endif
#if defined(OSC_HAVE_AVX_KERNELS)
    case SWEEP_AVX:
        return processorHas(ISA_AVX);
#endif
#if defined(OSC_HAVE_AVX512_KERNELS)
    case SWEEP_AVX512:
        return processorHas(ISA_AVX512);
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
