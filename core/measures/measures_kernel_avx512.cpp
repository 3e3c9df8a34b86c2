// The pair measures' 512-bit kernels: eight directions per vector, in
// AVX-512F alone. Built with -mavx512f (core/sources.txt), which also lets
// the compiler fuse multiplications and additions: the library's
// -ffp-contract=off keeps them apart. Run only where the processor and the
// operating system have AVX-512F; empty where the build has no AVX-512
// kernel (instruction_sets.h). The template is measures_kernel_body.h;
// everything but the table (MEASURES_AVX512_OPS) has internal linkage.
#include "measures/measures_kernels.h"

#if defined(OSC_HAVE_AVX512_KERNELS)
#include "oscillators/vector_ops_avx512.h"
#include "measures/measures_kernel_body.h"

// Four vectors of state at a time: 28 of the 32 registers.
const MeasuresOps MEASURES_AVX512_OPS = measuresOps<4>();
#endif
