// The stepping kernels of the RotD spectrum: both components of several
// oscillators at once, one instruction set per translation unit.
#pragma once

#include "stop_check.h"

// The same kernels a build has as the spectrum sweep's (sweep_kernel.h),
// decided by the same tests: SSE2 wherever the compiler targets it (x86-64,
// and 32-bit x86 built with SSE2); the 256-bit AVX one on x86-64 with GCC or
// Clang outside Windows. A kernel file compiled elsewhere is empty.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define OSC_ROTD_SSE2_KERNEL 1
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define OSC_ROTD_AVX_KERNEL 1
#endif

// Oscillators a batch holds (all with one substep count), and their lanes:
// lane 2o is component 1 of oscillator o, lane 2o + 1 component 2: four
// rounds of the AVX kernel's three vectors of two oscillators each, so that
// the excitation formed for a substep serves many oscillators.
constexpr int ROTD_BATCH = 24;
constexpr int ROTD_LANES = 2 * ROTD_BATCH;

// Substeps of excitation formed at a time and read by the whole batch.
constexpr int ROTD_CHUNK = 128;

// A kernel advances lanes l = 0 .. lanes-1 over substeps s = 0 .. substeps-1
// by the recurrence of peakPseudoAcceleration,
//   x' = ((A11*x + A12*v) - B11*as) - B12*ae
//   v' = ((A21*x + A22*v) - B21*as) - B22*ae,   x = x', v = v',
// every lane with the same IEEE operations in the same order, and writes
// x' after substep s to states[(l/2)*stride + 2s + l%2]: each oscillator's
// points (x1, x2) one after another, oscillators stride doubles apart.
// Coefficient r (StepCoefficients
// order) of lane l is coef[r*ROTD_LANES + l]; the excitation of an even lane
// is as = excitation[4s], ae = excitation[4s+2], of an odd lane as =
// excitation[4s+1], ae = excitation[4s+3]. Reads and writes x and v
// [0..lanes-1]. lanes is a multiple of the kernel's vector width (2 or 4)
// and at most ROTD_LANES; every pointer is 16-byte aligned and stride even.
typedef void (*RotdKernel)(const double* coef, double* x, double* v, int lanes,
                           const double* excitation, int substeps, double* states, int stride);

// The plain loop, built everywhere; any even lanes.
void rotdKernelScalar(const double* coef, double* x, double* v, int lanes,
                      const double* excitation, int substeps, double* states, int stride);
// Two lanes (one oscillator) per vector, SSE2.
void rotdKernelSse2(const double* coef, double* x, double* v, int lanes,
                    const double* excitation, int substeps, double* states, int stride);
// Four lanes (two oscillators) per vector, 256-bit AVX; lanes a multiple of 4.
void rotdKernelAvx(const double* coef, double* x, double* v, int lanes,
                    const double* excitation, int substeps, double* states, int stride);

// rotdPeaks's table (same arguments and contract, stop included), with the
// oscillators stepped by kernel, whose vectors hold `width` lanes (1 for the
// plain loop, 2 or 4).
void rotdPeaksWith(RotdKernel kernel, int width, double dt, const double* zetas, int nd,
                      const double* periods, int np, const double* p1, const double* p2, int nr,
                      const double* percentiles, int nq, double* table, double* scratch,
                      StopCheck stop);
