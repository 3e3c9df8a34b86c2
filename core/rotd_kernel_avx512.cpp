// The 512-bit RotD stepping kernels and point operations: four oscillators'
// two components per vector, in AVX-512F instructions alone (no DQ or VL).
// Built with -mavx512f (core/sources.txt), which also lets the compiler use
// fused multiply-adds: the library's -ffp-contract=off keeps every
// multiplication and addition apart, as in the other kernels. Run only
// where the processor and the operating system have AVX-512F; empty where
// the build has no AVX kernel (rotd_kernels.h). The template is
// rotd_kernel_body.h; everything but the entry points has internal linkage.
#include "rotd_kernels.h"

#if defined(OSC_ROTD_AVX_KERNEL)
#include "vector_ops_avx512.h"
#include "rotd_kernel_body.h"

void rotdKernelAvx512(const double* coef, double* x, double* v, int lanes, const double* excitation,
                      int substeps, double* states, int stride, double* boxes, double* reaches,
                      int boxStride)
{
    rotdKernel<ROTD_CHAINS>(coef, x, v, lanes, excitation, substeps, states, stride, boxes, reaches,
                            boxStride);
}

int rotdMixedKernelAvx512(const double* coef, const double* counts, double* x, double* v, int lanes,
                          const double* p1, const double* p2, int intervals, int longest, int* k,
                          int* m, int limit, double* states, int stride, double* boxes,
                          double* reaches, int boxStride)
{
    return rotdMixedKernel<ROTD_AVX512_MIXED_CHAINS>(coef, counts, x, v, lanes, p1, p2, intervals,
                                                     longest, k, m, limit, states, stride, boxes,
                                                     reaches, boxStride);
}

int rotdSiftAvx512(const double* pts, int pitch, int n, const double* bounds, double* out, int kept)
{
    return siftBody(pts, pitch, n, bounds, out, kept);
}

int rotdFurthestAvx512(const double* pts, int pitch, int from, int to)
{
    return furthestBody(pts, pitch, from, to);
}

int rotdBoxesAvx512(const double* corners, int count, const double* bounds, unsigned char* inside)
{
    return boxesBody(corners, count, bounds, inside);
}

void rotdRaiseAvx512(double* peak, const double* c, const double* s, const double* pts, int n)
{
    raiseBody(peak, c, s, pts, n);
}

void rotdBoundsAvx512(const double* heights, double least, const double* secants, const int* start,
                      int rows, double* rho)
{
    boundsBody(heights, least, secants, start, rows, rho);
}
#endif
