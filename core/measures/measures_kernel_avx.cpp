// The pair measures' 256-bit kernels: four directions per vector, in AVX
// alone. Built with -mavx (core/sources.txt); run only where the processor
// and the operating system have AVX; empty where the build has no AVX
// kernel (instruction_sets.h). The template is measures_kernel_body.h;
// everything but the table (MEASURES_AVX_OPS) has internal linkage.
#include "measures/measures_kernels.h"

#if defined(OSC_HAVE_AVX_KERNELS)
#include "oscillators/vector_ops_avx.h"
#include "measures/measures_kernel_body.h"

const MeasuresOps MEASURES_AVX_OPS = measuresOps<2>();
#endif
