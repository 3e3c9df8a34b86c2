// The 256-bit RotD stepping kernel: two oscillators' two components per
// vector, in AVX instructions alone. Built with -mavx (core/sources.txt) and
// run only where the processor has AVX; empty where the build has no AVX kernel
// (instruction_sets.h). The template is rotd_kernel_body.h; everything but
// the table of the path's operations (ROTD_AVX_OPS) has internal linkage.
#include "rotd_kernels.h"

#if defined(OSC_HAVE_AVX_KERNELS)
#include "vector_ops_avx.h"
#include "rotd_kernel_body.h"

const RotdOps ROTD_AVX_OPS = rotdOps<ROTD_CHAINS, MIXED_COUNT_CHAINS>();
#endif
