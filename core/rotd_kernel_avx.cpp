// The 256-bit RotD stepping kernel: two oscillators' two components per
// vector, in AVX instructions alone. Built with -mavx (core/sources.txt) and
// run only where the processor has AVX; empty where the build has no AVX kernel
// (rotd_kernels.h). The template is rotd_kernel_body.h; everything but the
// entry point has internal linkage.
#include "rotd_kernels.h"

#if defined(OSC_ROTD_AVX_KERNEL)
#include "vector_ops_avx.h"
#include "rotd_kernel_body.h"

void rotdKernelAvx(const double* coef, double* x, double* v, int lanes, const double* excitation,
                   int substeps, double* states, int stride, double* boxes, double* reaches,
                   int boxStride)
{
    rotdKernel<ROTD_CHAINS>(coef, x, v, lanes, excitation, substeps, states, stride, boxes, reaches,
                            boxStride);
}

int rotdMixedKernelAvx(const double* coef, const double* counts, double* x, double* v, int lanes,
                       const double* p1, const double* p2, int intervals, int longest, int* k,
                       int* m, int limit, double* states, int stride, double* boxes,
                       double* reaches, int boxStride)
{
    return rotdMixedKernel<ROTD_MIXED_CHAINS>(coef, counts, x, v, lanes, p1, p2, intervals, longest,
                                              k, m, limit, states, stride, boxes, reaches,
                                              boxStride);
}

int rotdSiftAvx(const double* pts, int pitch, int n, const double* bounds, double* out, int kept)
{
    return siftBody(pts, pitch, n, bounds, out, kept);
}

int rotdFurthestAvx(const double* pts, int pitch, int from, int to)
{
    return furthestBody(pts, pitch, from, to);
}

int rotdBoxesAvx(const double* corners, int count, const double* bounds, unsigned char* inside)
{
    return boxesBody(corners, count, bounds, inside);
}

void rotdRaiseAvx(double* peak, const double* c, const double* s, const double* pts, int n)
{
    raiseBody(peak, c, s, pts, n);
}

void rotdBoundsAvx(const double* heights, double least, const double* secants, const int* start,
                   int rows, double* rho)
{
    boundsBody(heights, least, secants, start, rows, rho);
}
#endif
