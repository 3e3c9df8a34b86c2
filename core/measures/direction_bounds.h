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

// The weights of the bounds for one set of known directions (known[j] not
// 0), which every measure over that set shares: for each direction j not
// known, the known directions h, i below it and k, l above it (nearest
// first, on the circle taken twice), and the weights of
//   w_j = alpha w_i + beta w_k          (upperI = alpha, upperK = beta)
//   w_i = alpha w_h + beta w_j          (belowI = 1 / beta, belowH = alpha / beta)
//   w_k = alpha w_j + beta w_l          (aboveK = 1 / alpha, aboveL = beta / alpha)
// where the directions concerned span less than half a turn (has: 1, 2, 4).
struct DirectionWeights {
    unsigned char known[ROTD_ANGLES], has[ROTD_ANGLES];
    int h[ROTD_ANGLES], i[ROTD_ANGLES], k[ROTD_ANGLES], l[ROTD_ANGLES];
    double upperI[ROTD_ANGLES], upperK[ROTD_ANGLES];
    double belowI[ROTD_ANGLES], belowH[ROTD_ANGLES];
    double aboveK[ROTD_ANGLES], aboveL[ROTD_ANGLES];
};

// The weights for the directions c[j], s[j] (rotationDirections) of which
// those with known[j] not 0 are known: at least 4, spread so that any 5
// consecutive known ones (the circle taken twice, w and -w) span less than
// half a turn.
void directionWeights(const double* c, const double* s, const unsigned char* known,
                      DirectionWeights* w);

// lo[j] <= value[j] <= hi[j] for every direction j: value[j] given where
// known (lo[j] = hi[j] = value[j] there) and otherwise the measure's value
// computed to within error of its exact F, by the bounds above from the two
// known directions on each side, widened for the error and for their own
// rounding; lo[j] at least 0, hi[j] perhaps infinite.
void directionBounds(const DirectionWeights& w, const double* value, double error, double* lo,
                     double* hi);

// Sets need[j] = 1 for each direction not known whose bounds meet the range
// of a marked rank's order statistic, and returns their count; need[j] is
// left as it is elsewhere, and a direction already needed is not counted.
int directionsNeeded(const DirectionWeights& w, const double* value, double error,
                     const unsigned char* rank, unsigned char* need);

// Once directionsNeeded finds none: value[j], for each direction not known,
// set to its lower bound. Each unknown value lies wholly below or wholly
// above every marked rank's range, and so does that bound, so the sorted
// values keep the order statistics at the marked ranks, all of them known
// values, and every percentile that reads only those is the one of all
// ROTD_ANGLES directions measured.
void settleUnknown(const DirectionWeights& w, double* value, double error);
