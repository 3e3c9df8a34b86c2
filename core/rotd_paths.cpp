// Chooses the RotD spectrum's table of operations by the instruction sets
// the build and the processor have (instruction_sets.h), at every call.
#include "rotd_kernels.h"
#include "rotd_peaks.h"

// Ties each path to a name, an availability test and a table of operations, then runs the peaks
// through the table chosen. rotdPeaks takes its path from fastestRotdPath and goes through
// rotdPeaksOn, which tests availability itself and falls back to scalar, so a caller may name any
// path. No state is kept here between calls.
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

// A path whose kernels were not built has no case here, so it falls to the default and is refused
// without asking the processor.
bool rotdPathAvailable(RotdPath path)
{
    switch (path) {
    case ROTD_SCALAR:
        return true;
#if defined(OSC_HAVE_SSE2_KERNELS)
    case ROTD_SSE2:
        return processorHas(ISA_SSE2);
#endif
#if defined(OSC_HAVE_AVX_KERNELS)
    case ROTD_AVX:
        return processorHas(ISA_AVX);
#endif
#if defined(OSC_HAVE_AVX512_KERNELS)
    case ROTD_AVX512:
        return processorHas(ISA_AVX512);
#endif
    default:
        return false;
    }
}

namespace {

// The operations of an available path.
const RotdOps& opsOf(RotdPath path)
{
    // Asks nothing of the processor: call it only with a path that passed rotdPathAvailable, and
    // keep its #if guards matched to the ones there.
    switch (path) {
#if defined(OSC_HAVE_SSE2_KERNELS)
    case ROTD_SSE2:
        return ROTD_SSE2_OPS;
#endif
#if defined(OSC_HAVE_AVX_KERNELS)
    case ROTD_AVX:
        return ROTD_AVX_OPS;
#endif
#if defined(OSC_HAVE_AVX512_KERNELS)
    case ROTD_AVX512:
        return ROTD_AVX512_OPS;
#endif
    default:
        return ROTD_SCALAR_OPS;
    }
}

}  // namespace

void rotdPeaksOn(RotdPath path, double dt, const double* zetas, int nd, const double* periods,
                 int np, const double* p1, const double* p2, int nr, const double* percentiles,
                 int nq, double* table, double* scratch, StopCheck stop)
{
    rotdPeaksWith(opsOf(rotdPathAvailable(path) ? path : ROTD_SCALAR), dt, zetas, nd, periods, np,
                  p1, p2, nr, percentiles, nq, table, scratch, stop);
}

RotdPath fastestRotdPath()
{
    // Searches from the last entry down, so ROTD_PATHS must list faster paths later; entry 0 is
    // never tested.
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
