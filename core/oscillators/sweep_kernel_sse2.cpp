// The SSE2 sweep kernels: every x86 build, the 32-bit one included. Compiled
// with the library's own flags; empty where the target has no SSE2. Exports
// them as one table, SWEEP_SSE2_KERNELS; the kernels have internal linkage.
#include "sweep_kernel.h"

#if defined(OSC_HAVE_SSE2_KERNELS)
#include "vector_ops_sse2.h"
#include "sweep_kernel_body.h"

const SweepKernels SWEEP_SSE2_KERNELS = sweepKernels<SSE2_CHAINS, MIXED_COUNT_CHAINS>();
#endif
