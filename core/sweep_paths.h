// The ways the spectrum sweep can run, for the dispatcher, the tests and the
// benchmarks: each vector path is compared bit for bit with the plain loop.
#pragma once

#include "stop_check.h"

enum SweepPath {
    SWEEP_SCALAR,  // peakResponseSweepScalar
    SWEEP_SSE2,    // 128-bit SSE2: every x86 build (32-bit Windows included)
    SWEEP_AVX,     // 128-bit VEX-encoded AVX, three interleaved vectors (x86-64)
    SWEEP_AVX2     // 256-bit AVX2 (x86-64)
};

// True when the path is built into this library and this processor (and its
// operating system) can run it. SWEEP_SCALAR is always available.
bool sweepPathAvailable(SweepPath path);

// The path peakResponseSweep takes on this processor.
SweepPath fastestSweepPath();

// peakResponseSweep through the given path, or through the plain loop when
// sweepPathAvailable(path) is false. Same arguments, same table.
void peakResponseSweepOn(SweepPath path, double dt, const double* zetas, int nd,
                         const double* periods, int np, const double* record, int nr,
                         double* table, StopCheck stop = nullptr);
