// The 512-bit RotD stepping kernels and point operations: four oscillators'
// two components per vector, in AVX-512F instructions alone (no DQ or VL).
// Built with -mavx512f (core/sources.txt), which also lets the compiler use
// fused multiply-adds: the library's -ffp-contract=off keeps every
// multiplication and addition apart, as in the other kernels. Run only
// where the processor and the operating system have AVX-512F; empty where
// the build has no AVX-512 kernel (instruction_sets.h). The template is
// rotd_kernel_body.h; everything but the table of the path's operations
// (ROTD_AVX512_OPS) has internal linkage.
#include "rotd_kernels.h"

#if defined(OSC_HAVE_AVX512_KERNELS)
#include "vector_ops_avx512.h"
#include "rotd_kernel_body.h"

const RotdOps ROTD_AVX512_OPS = rotdOps<ROTD_CHAINS, AVX512_MIXED_COUNT_CHAINS>();
#endif
