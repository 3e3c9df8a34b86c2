// The 128-bit AVX sweep kernel: the SSE2 kernel's operations, VEX-encoded.
// Built with -mavx (core/sources.txt) and run only where the processor has
// AVX; empty where the build has no AVX kernels (sweep_kernels.h).
#include "sweep_kernels.h"

#if defined(OSC_SWEEP_AVX_KERNELS)
#include <immintrin.h>

#define OSC_KERNEL_NAME sweepKernelAvx
#define OSC_KERNEL_CHAINS 3
#include "sweep_kernel_128.inc"
#endif
