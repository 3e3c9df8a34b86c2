// The 256-bit sweep kernels (four oscillators per vector). They use AVX
// instructions only, no AVX2 one: built with -mavx (core/sources.txt) and
// run only where the processor and the operating system have AVX; empty
// where the build has no AVX kernels (sweep_kernel.h).
#include "sweep_kernel.h"

#if defined(OSC_SWEEP_AVX_KERNELS)
#include "vector_ops_avx.h"
#include "sweep_kernel_body.h"

int sweepExcitationAvx(const double* record, int intervals, int n, int* k, int* m,
                       double* excitation)
{
    return fillExcitation(record, intervals, n, k, m, excitation);
}

void sweepKernelAvx(const double* coef, double* x, double* v, double* peak, int count,
                    const double* excitation, int substeps)
{
    oneCountKernel<ONE_COUNT_CHAINS>(coef, x, v, peak, count, excitation, substeps);
}

bool sweepKernelAvxMixed(const double* coef, double* x, double* v, double* peak, const double* n,
                         int count, const double* record, int intervals, MixedProgress* progress,
                         long long ticks)
{
    return mixedCountKernel<MIXED_COUNT_CHAINS>(coef, x, v, peak, n, count, record, intervals,
                                                progress, ticks);
}

void sweepKernelAvxSpectra(const double* coef, double* x, double* v, double* peak, int count,
                           const double* excitation, int substeps)
{
    oneCountKernel<ONE_COUNT_CHAINS, true>(coef, x, v, peak, count, excitation, substeps);
}

bool sweepKernelAvxMixedSpectra(const double* coef, double* x, double* v, double* peak,
                                const double* n, int count, const double* record, int intervals,
                                MixedProgress* progress, long long ticks)
{
    return mixedCountKernel<MIXED_COUNT_CHAINS, true>(coef, x, v, peak, n, count, record, intervals,
                                                      progress, ticks);
}
#endif
