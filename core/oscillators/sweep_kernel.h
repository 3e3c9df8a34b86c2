// The vector kernels of the spectrum sweep: the layout they read, their
// contracts, and the table of them each instruction set's file exports.
#pragma once

#include "instruction_sets.h"

// Vectors in flight: the one-count kernels keep four with AVX and AVX-512,
// SSE2_CHAINS with SSE2 (three, two on 32-bit x86: instruction_sets.h),
// enough to cover the wait of each substep on the one before; the
// mixed-count kernels MIXED_COUNT_CHAINS or, with AVX-512,
// AVX512_MIXED_COUNT_CHAINS (instruction_sets.h).
constexpr int ONE_COUNT_CHAINS = 4;

// Oscillators a batch holds: a multiple of every kernel's unit (vectors in
// flight times lanes, at most 4 x 8). 192 make a mixed-count batch long
// enough that its last vectors, which run with fewer in flight, cost
// little.
constexpr int BATCH_CAPACITY = 192;

// Substeps of excitation formed at a time for a batch that shares one
// substep count, then read by every oscillator of it: 256 substeps of 2
// doubles, 4 KiB, stay in the first-level cache while the batch goes through.
constexpr int EXCITATION_CHUNK = 256;

// Both kernels advance oscillators o = 0 .. count-1 by the recurrence of
// peakPseudoAcceleration,
//   x' = ((A11*x + A12*v) - B11*as) - B12*ae
//   v' = ((A21*x + A22*v) - B21*as) - B22*ae
//   peak = (|x'| > peak) ? |x'| : peak,   x = x', v = v',
// every lane with the same IEEE operations in the same order. Coefficient r
// (in StepCoefficients order) of oscillator o is coef[r*BATCH_CAPACITY + o];
// they read and write x, v and peak [0..count-1]. count is a multiple of the
// kernel's lanes and at most BATCH_CAPACITY; every pointer is 64-byte aligned.
//
// The one-count kernel: all oscillators share the substep count, and so the
// excitation of substep s = 0 .. substeps-1, as = excitation[s] and
// ae = excitation[EXCITATION_CHUNK + s].
typedef void (*OneCountKernel)(const double* coef, double* x, double* v, double* peak, int count,
                               const double* excitation, int substeps);

// The one-count kernel's excitation: from substep *m of interval *k on
// (both counted from 0), with n substeps per interval, writes
// excitation[s] = as and excitation[EXCITATION_CHUNK + s] = ae of the next
// substeps, formed as the plain loop forms them (afresh from record[k],
// never accumulated), several substeps at a time in vectors. Stops at
// EXCITATION_CHUNK substeps or at the end of intervals 0 .. intervals-1;
// advances (*k, *m) and returns how many substeps it wrote.
typedef int (*ExcitationFill)(const double* record, int intervals, int n, int* k, int* m,
                              double* excitation);

// The mixed-count kernel: oscillator o has its own count n[o] >= 1 (a whole
// number, as a double) and forms its own excitation from the record as the
// plain loop does: da = (record[k+1] - record[k]) / n[o],
// as = m*da + record[k], ae = (m+1)*da + record[k] for substep m of interval
// k = 0 .. intervals-1. The lanes of a vector go through the intervals
// together, those with fewer substeps waiting at the end of each for the
// others, so a vector should hold counts close together; its vectors in
// flight each go at their own pace, and each takes the next vector of the
// batch (from the last one down) when it is done with its own. The kernel
// returns after about `ticks` substeps of its vectors in flight, true once
// every vector of the batch is done; *progress, zeroed but for fresh = 1
// before the first call, says where it stopped.
constexpr int MIXED_CHAINS_MAX = AVX512_MIXED_COUNT_CHAINS;
struct MixedProgress {
    int fresh;
    int next;                      // the next vector to take, counting down; -1 when none is left
    int vector[MIXED_CHAINS_MAX];  // the vector each one in flight holds, -1 for none
    int k[MIXED_CHAINS_MAX];       // and its interval
    int m[MIXED_CHAINS_MAX];       // and its substep in that interval
};
typedef bool (*MixedCountKernel)(const double* coef, double* x, double* v, double* peak,
                                 const double* n, int count, const double* record, int intervals,
                                 MixedProgress* progress, long long ticks);

// The spectra kernels (responseSpectra, response_peaks.h) are the same
// two kernels, of the same types, with the peaks of the velocity and of the
// total acceleration besides: coef holds two more rows, the circular
// frequency w (row SPECTRA_OMEGA) and c = 2*zeta*w (row SPECTRA_DAMPING),
// and peak three, the peaks of |x'| (row 0), of |v'| (row 1) and of
// |(x'*w)*w + c*v'| (row 2), each row BATCH_CAPACITY long.
constexpr int SPECTRA_OMEGA = 8;
constexpr int SPECTRA_DAMPING = 9;
constexpr int SPECTRA_COEFFICIENTS = 10;
constexpr int SPECTRA_PEAKS = 3;

// A path's kernels, their lanes, and each one's unit: its vectors in
// flight times its lanes.
struct SweepKernels {
    ExcitationFill fill;
    OneCountKernel oneCount;
    MixedCountKernel mixedCount;
    int lanes;
    int oneCountUnit;
    int mixedCountUnit;
    OneCountKernel oneCountSpectra;
    MixedCountKernel mixedCountSpectra;
};

// Each instruction set's table, defined in its kernel file
// (sweep_kernel_sse2.cpp, _avx.cpp, _avx512.cpp) where the build has it
// (instruction_sets.h): two lanes, SSE2; four, 256-bit AVX (no AVX2
// instruction); eight, 512-bit AVX-512F. The kernels themselves have
// internal linkage.
extern const SweepKernels SWEEP_SSE2_KERNELS;
extern const SweepKernels SWEEP_AVX_KERNELS;
extern const SweepKernels SWEEP_AVX512_KERNELS;
