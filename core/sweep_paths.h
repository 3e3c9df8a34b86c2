// The ways the spectrum sweep and the five response spectra can run, for the
// dispatchers, the tests and the benchmarks: each vector path is compared bit
// for bit with the plain loop.
#pragma once

#include "stop_check.h"

enum SweepPath {
    SWEEP_SCALAR,  // peakResponseSweepScalar, the plain loop
    SWEEP_SSE2,    // 128-bit SSE2, 2 lanes: every x86 build (32-bit Windows included)
    SWEEP_AVX,     // 256-bit AVX, 4 lanes (x86-64 outside Windows)
    SWEEP_AVX512   // 512-bit AVX-512F, 8 lanes (x86-64 outside Windows)
};

// Every path, narrowest first.
constexpr SweepPath SWEEP_PATHS[] = {SWEEP_SCALAR, SWEEP_SSE2, SWEEP_AVX, SWEEP_AVX512};

// "scalar", "sse2", "avx", "avx512".
const char* sweepPathName(SweepPath path);

// True when the path is built into this library and this processor and its
// operating system can run it. SWEEP_SCALAR is always available.
bool sweepPathAvailable(SweepPath path);

// The path peakResponseSweep takes on this processor: the widest available.
SweepPath fastestSweepPath();

// peakResponseSweep through the given path, or through the plain loop when
// sweepPathAvailable(path) is false. Same arguments, same table.
void peakResponseSweepOn(SweepPath path, double dt, const double* zetas, int nd,
                         const double* periods, int np, const double* record, int nr, double* table,
                         StopCheck stop = nullptr);

// responseSpectra (response_peaks.h) through the given path, or through the
// plain loop responseSpectraScalar when sweepPathAvailable(path) is false.
// Same arguments, same tables.
void responseSpectraOn(SweepPath path, double dt, const double* zetas, int nd,
                       const double* periods, int np, const double* record, int nr,
                       double* const* tables, StopCheck stop = nullptr);
