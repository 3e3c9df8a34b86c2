// The 512-bit sweep kernels (eight oscillators per vector), AVX-512F alone.
// Built with -mavx512f (core/sources.txt), which also lets the compiler use
// fused multiply-adds: the library's -ffp-contract=off keeps every
// multiplication and addition apart, as in the other kernels. Run only where
// the processor and the operating system have AVX-512F; empty where the
// build has no AVX kernels (sweep_kernel.h).
#include "sweep_kernel.h"

#if defined(OSC_SWEEP_AVX_KERNELS)
#include "vector_ops_avx512.h"
#include "sweep_kernel_body.h"

int sweepExcitationAvx512(const double* record, int intervals, int n, int* k, int* m,
                          double* excitation)
{
    return fillExcitation(record, intervals, n, k, m, excitation);
}

void sweepKernelAvx512(const double* coef, double* x, double* v, double* peak, int count,
                       const double* excitation, int substeps)
{
    oneCountKernel<ONE_COUNT_CHAINS>(coef, x, v, peak, count, excitation, substeps);
}

bool sweepKernelAvx512Mixed(const double* coef, double* x, double* v, double* peak, const double* n,
                            int count, const double* record, int intervals, MixedProgress* progress,
                            long long ticks)
{
    return mixedCountKernel<MIXED_COUNT_CHAINS>(coef, x, v, peak, n, count, record, intervals,
                                                progress, ticks);
}

void sweepKernelAvx512Spectra(const double* coef, double* x, double* v, double* peak, int count,
                              const double* excitation, int substeps)
{
    oneCountKernel<ONE_COUNT_CHAINS, true>(coef, x, v, peak, count, excitation, substeps);
}

bool sweepKernelAvx512MixedSpectra(const double* coef, double* x, double* v, double* peak,
                                   const double* n, int count, const double* record, int intervals,
                                   MixedProgress* progress, long long ticks)
{
    return mixedCountKernel<MIXED_COUNT_CHAINS, true>(coef, x, v, peak, n, count, record, intervals,
                                                      progress, ticks);
}
#endif
