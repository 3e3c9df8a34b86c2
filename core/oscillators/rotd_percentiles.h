// The order statistics of an oscillator's 180 rotated peaks that its
// percentiles read (rotdPercentile, rotd_peaks.h), found without a whole
// sort.
#pragma once

#include "rotd_kernels.h"

// Puts in peaks[p], for every position p of the sorted order that
// rotdPercentile reads for the nq percentiles, the value the sorted order
// has there (the other entries left or overwritten, in no order): the
// smallest and the largest by a pass, others by orderValues, two
// neighbours at once; or, for many, a whole sort. The passes over the peaks
// are the path's (RotdRange, RotdCount, RotdPick in rotd_kernels.h); the
// values placed are the same on every path.
void rotdPlaceOrderStatistics(const RotdOps& ops, double* peaks, const double* percentiles, int nq);
