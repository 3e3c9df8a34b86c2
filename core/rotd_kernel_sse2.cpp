// The SSE2 RotD stepping kernel: one oscillator's two components per vector,
// on every x86 build, the 32-bit one included. Compiled with the library's
// own flags; empty where the target has no SSE2. The template is
// rotd_kernel_body.h; everything but the entry point has internal linkage.
#include "rotd_kernels.h"

#if defined(OSC_ROTD_SSE2_KERNEL)
#include "vector_ops_sse2.h"
#include "rotd_kernel_body.h"

namespace {

// Three vectors in flight need more than the eight vector registers of
// 32-bit x86; there two fit without spilling the state.
#if defined(__x86_64__) || defined(_M_X64)
constexpr int ROTD_SSE2_CHAINS = 3;
#else
constexpr int ROTD_SSE2_CHAINS = 2;
#endif

}  // namespace

void rotdKernelSse2(const double* coef, double* x, double* v, int lanes,
                    const double* excitation, int substeps, double* states, int stride,
                    double* boxes, double* reaches, int boxStride)
{
    rotdKernel<ROTD_SSE2_CHAINS>(coef, x, v, lanes, excitation, substeps, states, stride, boxes,
                                 reaches, boxStride);
}

int rotdSiftSse2(const double* pts, int pitch, int n, const double* rho2, double* out, int kept)
{
    return siftBody(pts, pitch, n, rho2, out, kept);
}

int rotdFurthestSse2(const double* pts, int pitch, int from, int to)
{
    return furthestBody(pts, pitch, from, to);
}

int rotdBoxesSse2(const double* corners, int count, const double* rho2, unsigned char* inside)
{
    return boxesBody(corners, count, rho2, inside);
}

void rotdRaiseSse2(double* peak, const double* c, const double* s, const double* pts, int n)
{
    raiseBody(peak, c, s, pts, n);
}

void rotdBoundsSse2(const double* heights, double least, const double* secants,
                    const int* start, double* rho)
{
    boundsBody(heights, least, secants, start, rho);
}
#endif
