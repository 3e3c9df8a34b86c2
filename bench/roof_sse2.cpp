// The roof at the width of the sse2 kernels (bench/roof.h).
#include "roof.h"

#if defined(OSC_HAVE_SSE2_KERNELS)
#include "oscillators/vector_ops_sse2.h"
#include "roof_body.h"

double roofSse2(int chains, long long chunks, const double* excitation)
{
    return roofRun(chains, chunks, excitation);
}
#endif
