// The grouped spectrum sweep and the vector kernels it runs, one kernel per
// instruction set, each in its own translation unit with its own flags.
#pragma once

#include "stop_check.h"

// The kernels a build has, decided here alone so that every file agrees:
// SSE2 wherever the compiler targets it (x86-64, and 32-bit x86 built with
// SSE2); AVX and AVX2 on x86-64 with GCC or Clang outside Windows, whose
// 64-bit ABI gives GCC no way to align the stack for 256-bit spills. A kernel
// file compiled elsewhere is empty.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define OSC_SWEEP_SSE2_KERNEL 1
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define OSC_SWEEP_AVX_KERNELS 1
#endif

// Oscillators a batch holds: all share one substep count and advance through
// the record together. A multiple of every kernel's vectors in flight times
// its lanes (3 x 2, 2 x 2, 3 x 4, 2 x 4).
constexpr int BATCH_CAPACITY = 96;

// Substeps of excitation produced at a time and then read by every
// oscillator of the batch: 256 substeps of 4 doubles, 8 KiB, stay in the
// first-level cache while the whole batch goes through them.
constexpr int EXCITATION_CHUNK = 256;

// A kernel advances oscillators o = 0 .. count-1 over substeps s = 0 ..
// substeps-1 by the recurrence of peakPseudoAcceleration,
//   x' = ((A11*x + A12*v) - B11*as) - B12*ae
//   v' = ((A21*x + A22*v) - B21*as) - B22*ae
//   peak = (|x'| > peak) ? |x'| : peak,   x = x', v = v',
// every lane with the same IEEE operations in the same order. Coefficient r
// (in StepCoefficients order) of oscillator o is coef[r*BATCH_CAPACITY + o];
// as = excitation[4s] = excitation[4s+1], ae = excitation[4s+2] =
// excitation[4s+3]. Reads and writes x, v and peak [0..count-1]. count is a
// multiple of the kernel's lanes and at most BATCH_CAPACITY; every pointer is
// 16-byte aligned.
typedef void (*SweepKernel)(const double* coef, double* x, double* v, double* peak, int count,
                            const double* excitation, int substeps);

// Two lanes, SSE2: three vectors in flight on x86-64, two on 32-bit x86
// (which has eight vector registers).
void sweepKernelSse2(const double* coef, double* x, double* v, double* peak, int count,
                     const double* excitation, int substeps);
// Two lanes, VEX-encoded 128-bit AVX, three vectors in flight.
void sweepKernelAvx(const double* coef, double* x, double* v, double* peak, int count,
                    const double* excitation, int substeps);
// Four lanes, 256-bit AVX2, three vectors in flight.
void sweepKernelAvx2(const double* coef, double* x, double* v, double* peak, int count,
                     const double* excitation, int substeps);

// The table of peakResponseSweepScalar, bit for bit, computed by grouping the
// (damping ratio, period) pairs by substep count and running each group
// through kernel, whose vectors hold lanes oscillators. Same arguments and
// contract as peakResponseSweep, stop included.
void groupedSweep(SweepKernel kernel, int lanes, double dt, const double* zetas, int nd,
                  const double* periods, int np, const double* record, int nr, double* table,
                  StopCheck stop);
