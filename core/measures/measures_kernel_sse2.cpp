// The pair measures' SSE2 kernels: two directions per vector, on every x86
// build, the 32-bit one included. Compiled with the library's own flags;
// empty where the target has no SSE2. The template is
// measures_kernel_body.h; everything but the table (MEASURES_SSE2_OPS) has
// internal linkage.
#include "measures/measures_kernels.h"

#if defined(OSC_HAVE_SSE2_KERNELS)
#include "oscillators/vector_ops_sse2.h"
#include "measures/measures_kernel_body.h"

// Two vectors of state at a time on x86-64 (16 registers), one on 32-bit
// x86 (8).
#if defined(__x86_64__) || defined(_M_X64)
const MeasuresOps MEASURES_SSE2_OPS = measuresOps<2>();
#else
const MeasuresOps MEASURES_SSE2_OPS = measuresOps<1>();
#endif
#endif
