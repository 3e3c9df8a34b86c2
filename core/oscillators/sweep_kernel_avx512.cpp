// The 512-bit sweep kernels (eight oscillators per vector), AVX-512F alone.
// Built with -mavx512f (core/sources.txt), which also lets the compiler use
// fused multiply-adds: the library's -ffp-contract=off keeps every
// multiplication and addition apart, as in the other kernels. Run only where
// the processor and the operating system have AVX-512F; empty where the
// build has no AVX-512 kernels (instruction_sets.h). Exports them as one
// table, SWEEP_AVX512_KERNELS; the kernels have internal linkage.
#include "sweep_kernel.h"

#if defined(OSC_HAVE_AVX512_KERNELS)
#include "vector_ops_avx512.h"
#include "sweep_kernel_body.h"

const SweepKernels SWEEP_AVX512_KERNELS =
    sweepKernels<ONE_COUNT_CHAINS, AVX512_MIXED_COUNT_CHAINS>();
#endif
