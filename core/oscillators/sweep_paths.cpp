// The spectrum sweep's paths: the kernels of the one chosen, at every call.
#include "sweep_paths.h"

#include "grouped_sweep.h"
#include "peak_response_sweep_scalar.h"
#include "response_peaks_scalar.h"
#include "sweep_kernel.h"

namespace {

// The kernels of an available vector path; null for the plain loop.
const SweepKernels* kernelsOf(Path path)
{
    // One entry per Path, the plain loop's null first, so the order has to follow the Path values.
    // The SSE2 table is defined only where OSC_HAVE_SSE2_KERNELS is, so its name goes through a
    // macro instead of standing here bare.
    static const SweepKernels* const TABLES[PATH_COUNT] = {
        nullptr, OSC_SSE2_TABLE(SWEEP_SSE2_KERNELS), OSC_AVX_TABLE(SWEEP_AVX_KERNELS),
        OSC_AVX512_TABLE(SWEEP_AVX512_KERNELS)};
    return tableFor(path, TABLES);
}

}  // namespace

void peakResponseSweepOn(Path path, double dt, const double* zetas, int nd, const double* periods,
                         int np, const double* record, int nr, double* table, StopCheck stop)
{
    const SweepKernels* kernels = kernelsOf(path);
    // Null stands both for the plain loop itself and for a path that is not available, so this one
    // test gives the fallback the header promises.
    if (kernels == nullptr) {
        peakResponseSweepScalar(dt, zetas, nd, periods, np, record, nr, table, stop);
        return;
    }
    groupedSweep(kernels, dt, zetas, nd, periods, np, record, nr, table, stop);
}

void responseSpectraOn(Path path, double dt, const double* zetas, int nd, const double* periods,
                       int np, const double* record, int nr, double* const* tables, StopCheck stop)
{
    const SweepKernels* kernels = kernelsOf(path);
    // Same rule as in peakResponseSweepOn; the return below keeps null kernels from reaching
    // groupedSpectra.
    if (kernels == nullptr) {
        responseSpectraScalar(dt, zetas, nd, periods, np, record, nr, tables, stop);
        return;
    }
    groupedSpectra(kernels, dt, zetas, nd, periods, np, record, nr, tables, stop);
}
