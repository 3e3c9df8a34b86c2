// The roof at the width of the avx512 kernels (bench/roof.h).
#include "roof.h"

#if defined(OSC_HAVE_AVX512_KERNELS)
#include "oscillators/vector_ops_avx512.h"
#include "roof_body.h"

double roofAvx512(int chains, long long chunks, const double* excitation)
{
    return roofRun(chains, chunks, excitation);
}
#endif
