// The roof at the width of the avx kernels (bench/roof.h).
#include "roof.h"

#if defined(OSC_HAVE_AVX_KERNELS)
#include "oscillators/vector_ops_avx.h"
#include "roof_body.h"

double roofAvx(int chains, long long chunks, const double* excitation)
{
    return roofRun(chains, chunks, excitation);
}
#endif
