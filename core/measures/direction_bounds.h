// Which rotation directions a pair's percentiles need measured: the others
// are bounded by those measured, through the convexity of the measures in
// the direction.
//
// Each measure of the rotated motion (PGA, PGV, PGD, CAV) is, as a function
// of the direction's vector w = (c, s), F(w) = max_k |x_k . w| or the
// integral of |a(t) . w|: convex and positively homogeneous, so sublinear,
// F(alpha u + beta v) <= alpha F(u) + beta F(v) for alpha, beta >= 0, and
// even, F(-w) = F(w). A direction w_j between two measured ones, w_j =
// alpha w_i + beta w_k, has F(w_j) <= alpha F(w_i) + beta F(w_k); a
// measured w_i between w_h and w_j, w_i = alpha w_h + beta w_j, gives
// F(w_j) >= (F(w_i) - alpha F(w_h)) / beta. With the computed values within
// error of F, these bound every direction not measured; a percentile needs
// only the order statistics at its ranks, which the bounds settle once every
// direction whose bounds meet a rank's range is measured. The bounds decide
// only which directions are computed: every value a percentile takes is one
// computed by the measures' own rule, so the result is bit for bit the one
// from all 180 directions.
#pragma once

#include "oscillators/rotd_peaks.h"

// rank[r] = 1 for each rank r (from 0) of the ascending order of the
// ROTD_ANGLES values that rotdPercentile reads for one of percentiles[0 ..
// nq-1] (a NaN reads none), 0 elsewhere; a rank may be marked that it does
// not read.
void percentileRanks(const double* percentiles, int nq, unsigned char* rank);

// lo[j] <= value[j] <= hi[j] for every direction j, value[j] given where
// known[j] is not 0 (lo[j] = hi[j] = value[j] there) and otherwise the
// measure's value computed to within error of its exact F: the bounds above
// from the two known directions on each side, widened for the error and for
// their own rounding, lo[j] at least 0 and hi[j] perhaps infinite. Known
// directions as directionsNeeded asks.
void directionBounds(const double* c, const double* s, const unsigned char* known,
                     const double* value, double error, double* lo, double* hi);

// For the directions c[j], s[j] (rotationDirections) with value[j] known
// where known[j] is not 0 (within error of the measure's exact F), sets
// need[j] = 1 for each direction not known whose bounds meet the range of a
// marked rank's order statistic, and returns their count; need[j] is left as
// it is elsewhere. At least 4 directions known, spread so that any 5
// consecutive known ones (the circle taken twice, w and -w) span less than
// half a turn.
int directionsNeeded(const double* c, const double* s, const unsigned char* known,
                     const double* value, double error, const unsigned char* rank,
                     unsigned char* need);

// Once directionsNeeded finds none: value[j], for each direction not known,
// set to its lower bound. Each unknown value lies wholly below or wholly
// above every marked rank's range, and so does that bound, so the sorted
// values keep the order statistics at the marked ranks, all of them known
// values, and every percentile that reads only those is the one of all
// ROTD_ANGLES directions measured.
void settleUnknown(const double* c, const double* s, const unsigned char* known, double* value,
                   double error);
