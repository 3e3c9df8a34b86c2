// Coefficients of the exact one-step recurrence for a damped oscillator under
// an excitation linear within the step (Nigam and Jennings, 1969).
#pragma once

#include "two_pi.h"

// Over a substep of length h, with a_s and a_e the excitation at its ends,
//   x' = ((A11 x + A12 v) - B11 a_s) - B12 a_e
//   v' = ((A21 x + A22 v) - B21 a_s) - B22 a_e
// is the exact solution of x'' + 2 zeta omega x' + omega^2 x = a(t). The B
// coefficients carry the sign of the opposite forcing, hence the minus signs.
struct StepCoefficients {
    double A11;
    double A12;
    double A21;
    double A22;
    double B11;
    double B12;
    double B21;
    double B22;
};

// Fills *k for damping ratio zeta (-1 < zeta < 1), circular frequency omega
// and substep h. Validates nothing: outside that range of zeta, or for a zero,
// infinite or NaN h, the coefficients are NaN or infinite by IEEE rules.
void computeStepCoefficients(double zeta, double omega, double h, StepCoefficients* k);

// The coefficients of the oscillator (zeta, T) with n substeps per record
// interval of dt, as every path of every engine forms them: omega = TWO_PI
// / T, h = dt / n, then computeStepCoefficients(zeta, omega, h, k). Returns
// omega. Validates nothing (for n <= 0, h is unusable and so are the
// coefficients; they are never applied).
inline double oscillatorStepCoefficients(double dt, double zeta, double T, int n,
                                         StepCoefficients* k)
{
    const double omega = TWO_PI / T;
    const double h = dt / n;
    computeStepCoefficients(zeta, omega, h, k);
    return omega;
}
