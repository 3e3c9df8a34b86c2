// The SSE2 sweep kernel: every x86 build, the 32-bit one included. Compiled
// with the library's own flags; empty where the target has no SSE2.
#include "sweep_kernels.h"

#if defined(OSC_SWEEP_SSE2_KERNEL)
#include <emmintrin.h>

#define OSC_KERNEL_NAME sweepKernelSse2
// Three vectors in flight need more than the eight vector registers of
// 32-bit x86; there two fit without spilling the state.
#if defined(__x86_64__) || defined(_M_X64)
#define OSC_KERNEL_CHAINS 3
#else
#define OSC_KERNEL_CHAINS 2
#endif
#include "sweep_kernel_128.inc"
#endif
