// The spectrum sweep and the five response spectra through a path's vector
// kernels.
#pragma once

#include "stop_check.h"
#include "sweep_kernel.h"

// The table of peakResponseSweepScalar, bit for bit, computed with the
// kernels of one path: the (damping ratio, period) pairs sorted by substep
// count, a count shared by a unit's worth of pairs or more run through the
// one-count kernel in batches, the rest, in order of count, through the
// mixed-count kernel. Same arguments and contract as peakResponseSweep,
// stop included.
void groupedSweep(const SweepKernels* kernels, double dt, const double* zetas, int nd,
                  const double* periods, int np, const double* record, int nr, double* table,
                  StopCheck stop);

// The five tables of responseSpectraScalar (response_peaks_scalar.h), bit
// for bit, computed in the same way with the path's spectra kernels. Same
// arguments and contract as responseSpectra, stop included.
void groupedSpectra(const SweepKernels* kernels, double dt, const double* zetas, int nd,
                    const double* periods, int np, const double* record, int nr,
                    double* const* tables, StopCheck stop);
