// The 128-bit AVX sweep kernel: the SSE2 kernel's operations, VEX-encoded.
// Built with -mavx (x86-64 only) and run only where the processor has AVX.
#include <immintrin.h>

#include "sweep_kernels.h"

#define OSC_KERNEL_NAME sweepKernelAvx
#define OSC_KERNEL_CHAINS 3
#include "sweep_kernel_128.inc"
