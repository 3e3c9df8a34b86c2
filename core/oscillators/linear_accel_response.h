// Newmark linear-acceleration stepping (gamma = 1/2, beta = 1/6) of a damped
// unit-mass oscillator, incremental form with an effective stiffness.
#pragma once

#include "stop_check.h"

// The constants of one call, formed once from (dt, zeta, T) with these exact
// groupings (they decide the rounding of every later step):
//   omega = TWO_PI / T,  c = omega*zeta + omega*zeta,  omega2 = omega*omega,
//   gammaC = c * 0.5,  betaDt = dt * 0.16666666666666666,  betaDt2 = betaDt * dt,
//   stiffness = omega2 + (gammaC / betaDt + 1 / betaDt2)   (= omega^2 + 3c/dt + 6/dt^2),
//   velocityFactor = gammaC * 6 + 6 / dt                   (= 6/dt + 3c),
//   accelFactor = gammaC * dt + 3                          (= 3 + c*dt/2).
struct LinearAccelConstants {
    double omega;
    double omega2;
    double c;
    double gammaC;
    double betaDt;
    double betaDt2;
    double stiffness;
    double velocityFactor;
    double accelFactor;
};

void linearAccelConstants(double dt, double zeta, double T, LinearAccelConstants* k);

// Response of u'' + c u' + omega^2 u = p(t), omega = TWO_PI / T, c = 2 zeta omega,
// from rest, to the excitation p[0..n-1] sampled at spacing dt. Writes
// u[0..n-1], v[0..n-1] and a[0..n-1] (displacement, velocity, acceleration at
// t = k dt), reads p[0..n-1] and nothing else. n >= 1 is required: index 0 is
// written before n is looked at. Nothing is range-checked; a zero period or a
// zero step gives NaN after index 0 by IEEE rules.
//
// stop, when not null, is asked every STOP_CHECK_SUBSTEPS samples
// (stop_check.h); once it answers true the routine returns at once, with the
// histories written only up to some sample. Asking it changes no value.
void linearAccelResponse(double dt, double zeta, double T, const double* p, int n, double* u,
                         double* v, double* a, StopCheck stop = nullptr);
