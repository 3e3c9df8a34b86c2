// The measures of a ground-motion record that flat files and ground-motion
// models use beside its spectra: peaks of acceleration, velocity and
// displacement, cumulative absolute velocity, Arias intensity and the
// significant durations, each exact for the record taken, as the spectra
// take it, as linear between its samples.
#pragma once

#include "instruction_sets.h"

// The measures of one record, in its own units (U its unit of
// acceleration, s the unit of its step).
struct GroundMotionMeasures {
    double pga;    // max |a[k]|, U
    double pgv;    // max |v[k]|, U s
    double pgd;    // max |d[k]|, U s^2
    double cav;    // the integral of |a|, U s
    double arias;  // pi / (2 g) times the integral of a^2, U s
    double d5_75;  // t75 - t5, s
    double d5_95;  // t95 - t5, s
};

// The measures of a[0..n-1], sample k at time k*dt, g the standard gravity
// in the record's unit (1 for g, 980.665 for cm/s^2, 9.80665 for m/s^2).
// With a0 = a[k], a1 = a[k+1] and every operation rounded on its own, in
// the order written:
//   velocity      v[0] = 0, v[k+1] = v[k] + ((a0 + a1) * dt) / 2
//   displacement  d[0] = 0, d[k+1] = (d[k] + v[k] * dt) + ((2 * a0 + a1) * (dt * dt)) / 6
// both exact for the linear acceleration between the samples (the
// trapezoid rule, and the cubic the velocity's integral is); the peaks are
// over the sample instants. Over each interval, the integrals of the
// linear acceleration:
//   |a|   (dt * (|a0| + |a1|)) / 2                   where a0 * a1 >= 0,
//         (dt * (a0 * a0 + a1 * a1)) / (2 * (|a0| + |a1|))   where the signs differ
//   a^2   (dt * ((a0 * a0 + a0 * a1) + a1 * a1)) / 3
// summed in order into cav and the cumulative E of a^2; arias is
// (pi / (2 * g)) * E. tq, for q = 5, 75, 95 %, is the first instant at
// which the cumulative of a^2, a cubic in time inside each interval,
// reaches (q / 100) * E, found to the last place of the time inside its
// interval (t = k * dt + tau). A record of one sample has its |a[0]| and
// zeros; an empty one, or one with a NaN or infinite sample, or a step
// that is not a positive finite number, gives NaN for every measure (and
// so does, for its CAV, a sample beyond 1e154 in magnitude, whose square
// overflows, and for its durations a record whose cumulative of a^2
// overflows).
void groundMotionMeasures(double dt, const double* a, int n, double g, GroundMotionMeasures* out);

// The measures of a pair of horizontal components a1, a2 (n samples each),
// for each of the nq percentiles: out[q].pga, .pgv, .pgd and .cav are the
// percentiles(q)-th RotD percentile (rotdPercentile, the rule of the RotD
// spectra) over the 180 rotation directions of RotD (rotationDirections,
// c and s) of that measure of the rotated motion. The rotated acceleration
// is a1[k] * c + a2[k] * s (two products rounded, then their sum, as the
// spectra project), whose peak and CAV by the rules above give .pga and
// .cav; its velocity and displacement are the components' v and d above
// projected the same way, as the spectra project the responses, which is
// the rotated record's own up to rounding. .arias
// is the mean of the two components' Arias intensities, (I1 + I2) / 2,
// their average over angles; .d5_75 and .d5_95 are the durations of the
// cumulative of a1^2 + a2^2 (each interval's integral the sum of the two
// components', the cubic inside it the sum of theirs). The same outcomes
// as above for short, empty or non-finite records.
void pairMotionMeasures(double dt, const double* a1, const double* a2, int n, double g,
                        const double* percentiles, int nq, GroundMotionMeasures* out);

// pairMotionMeasures through the given path (instruction_sets.h), or the
// plain loop where it is not available; PATH_SCALAR is the plain loop:
// every direction's projections at every sample. The vector paths measure
// each of PGA, PGV, PGD and CAV only in the directions its percentiles need
// (measures/direction_bounds.h: the others are bounded by convexity), the
// rotated acceleration direction by direction over the whole record, the
// velocity and displacement stepped in chunks and projected on the
// directions their points can raise; a record with a sample of magnitude
// beyond 2^200 or below 2^-200 (zero aside), or a step outside [2^-100,
// 2^100], takes the plain loop (the vector paths' CAV sums twice each term,
// exactly only within such a range). Same arguments, same measures, bit for
// bit.
void pairMotionMeasuresOn(Path path, double dt, const double* a1, const double* a2, int n, double g,
                          const double* percentiles, int nq, GroundMotionMeasures* out);
