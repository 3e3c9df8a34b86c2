// The 256-bit sweep kernels (four oscillators per vector). They use AVX
// instructions only, no AVX2 one: built with -mavx (core/sources.txt) and
// run only where the processor and the operating system have AVX; empty
// where the build has no AVX kernels (instruction_sets.h). Exports them as
// one table, SWEEP_AVX_KERNELS; the kernels have internal linkage.
#include "sweep_kernel.h"

#if defined(OSC_HAVE_AVX_KERNELS)
#include "vector_ops_avx.h"
#include "sweep_kernel_body.h"

const SweepKernels SWEEP_AVX_KERNELS = sweepKernels<ONE_COUNT_CHAINS, MIXED_COUNT_CHAINS>();
#endif
