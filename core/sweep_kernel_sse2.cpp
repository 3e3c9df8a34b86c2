// The SSE2 sweep kernels: every x86 build, the 32-bit one included. Compiled
// with the library's own flags; empty where the target has no SSE2.
#include "sweep_kernel.h"

#if defined(OSC_SWEEP_SSE2_KERNEL)
#include "vector_ops_sse2.h"
#include "sweep_kernel_body.h"

// Binds the kernel templates of sweep_kernel_body.h to two-lane SSE2 vectors and exposes them as
// plain functions. The vector operations are included before the body, as in the AVX and AVX-512
// files, so that the templates can build on them. Each function passes its arguments on unchanged
// and keeps no state. The one-count kernels read an excitation array of the kind
// sweepExcitationSse2 fills, while the mixed ones take the record itself.
int sweepExcitationSse2(const double* record, int intervals, int n, int* k, int* m,
                        double* excitation)
{
    return fillExcitation(record, intervals, n, k, m, excitation);
}

void sweepKernelSse2(const double* coef, double* x, double* v, double* peak, int count,
                     const double* excitation, int substeps)
{
    // The chain count is SSE2's own here, where the AVX and AVX-512 files use ONE_COUNT_CHAINS.
    oneCountKernel<SSE2_ONE_COUNT_CHAINS>(coef, x, v, peak, count, excitation, substeps);
}

bool sweepKernelSse2Mixed(const double* coef, double* x, double* v, double* peak, const double* n,
                          int count, const double* record, int intervals, MixedProgress* progress,
                          long long ticks)
{
    return mixedCountKernel<MIXED_COUNT_CHAINS>(coef, x, v, peak, n, count, record, intervals,
                                                progress, ticks);
}

void sweepKernelSse2Spectra(const double* coef, double* x, double* v, double* peak, int count,
                            const double* excitation, int substeps)
{
    oneCountKernel<SSE2_ONE_COUNT_CHAINS, true>(coef, x, v, peak, count, excitation, substeps);
}

bool sweepKernelSse2MixedSpectra(const double* coef, double* x, double* v, double* peak,
                                 const double* n, int count, const double* record, int intervals,
                                 MixedProgress* progress, long long ticks)
{
    return mixedCountKernel<MIXED_COUNT_CHAINS, true>(coef, x, v, peak, n, count, record, intervals,
                                                      progress, ticks);
}
#endif
