// The spectrum sweep and the five response spectra on a chosen path
// (instruction_sets.h), for the dispatchers, the tests and the benchmarks:
// each vector path is compared bit for bit with the plain loop.
#pragma once

#include "instruction_sets.h"
#include "stop_check.h"

// peakResponseSweep through the given path, or through the plain loop when
// pathAvailable(path) is false. Same arguments, same table.
void peakResponseSweepOn(Path path, double dt, const double* zetas, int nd, const double* periods,
                         int np, const double* record, int nr, double* table,
                         StopCheck stop = nullptr);

// responseSpectra (response_peaks.h) through the given path, or through the
// plain loop responseSpectraScalar when pathAvailable(path) is false. Same
// arguments, same tables.
void responseSpectraOn(Path path, double dt, const double* zetas, int nd, const double* periods,
                       int np, const double* record, int nr, double* const* tables,
                       StopCheck stop = nullptr);
