// Exact step coefficients for piecewise-linear excitation.
#include "step_coefficients.h"

#include <cmath>

// Each B coefficient is a small difference of much larger terms (B11 and B12
// shrink as h^2, B21 and B22 as h, while their parts grow as 1/h), so the
// groupings below are kept exactly: they fix the rounding of every spectrum.
void computeStepCoefficients(double zeta, double omega, double h, StepCoefficients* k)
{
    const double s = std::sqrt(1.0 - zeta * zeta);
    const double theta = (s * h) * omega;
    const double E = std::exp(-(zeta * (h * omega)));
    const double S = std::sin(theta);
    const double C = std::cos(theta);
    const double Cm = C - (zeta * S) / s;
    const double P = ((zeta * zeta + zeta * zeta) - 1.0) / (omega * (h * omega));
    const double Q = (zeta + zeta) / (omega * (omega * (h * omega)));
    const double R = zeta / omega + P;
    const double U = Q - (-1.0 / omega) / omega;
    const double W = ((s * S) + (zeta * C)) * omega;

    k->A11 = (C + (zeta * S) / s) * E;
    k->A12 = ((S / omega) / s) * E;
    k->A21 = -(((S / s) * E) * omega);
    k->A22 = E * Cm;
    k->B11 = (((R * S) / (s * omega)) + U * C) * E - Q;
    k->B12 = (Q - ((((P * S) / omega) / s) + Q * C) * E) - (1.0 / omega) / omega;
    k->B21 = ((R * Cm) - (W * U)) * E - ((-1.0 / omega) / omega) / h;
    k->B22 = -(((P * Cm) - (Q * W)) * E) - ((1.0 / omega) / omega) / h;
}
