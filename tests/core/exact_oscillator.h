// Exact solutions of the damped oscillator, in long double, for the tests.
// They are derived here from the differential equation alone, independently
// of the recurrences under test.
#pragma once

#include <cmath>

// Advances (x, v) of x'' + 2 zeta w x' + w^2 x = a(t) over a time h, with a(t)
// linear from as to ae, underdamped (|zeta| < 1). Particular solution
// alpha + beta t, plus the free decaying oscillation that meets the start state.
inline void exactLinearStep(long double zeta, long double w, long double h, long double as,
                            long double ae, long double* x, long double* v)
{
    const long double beta = (ae - as) / (h * w * w);
    const long double alpha = (as - 2 * zeta * w * beta) / (w * w);
    const long double wd = w * std::sqrt(1 - zeta * zeta);
    const long double c1 = *x - alpha;
    const long double c2 = (*v - beta + zeta * w * c1) / wd;
    const long double e = std::exp(-zeta * w * h);
    const long double cs = std::cos(wd * h);
    const long double sn = std::sin(wd * h);
    *x = alpha + beta * h + e * (c1 * cs + c2 * sn);
    *v = beta + e * ((wd * c2 - zeta * w * c1) * cs - (zeta * w * c2 + wd * c1) * sn);
}

// u(t) of u'' + c u' + w^2 u = sin(W t) from rest (c = 2 zeta w, |zeta| < 1):
// the steady harmonic X sin + Y cos, and the free oscillation that cancels it at t = 0.
inline long double exactHarmonicResponse(long double zeta, long double w, long double W,
                                         long double t)
{
    const long double c = 2 * zeta * w;
    const long double k = w * w - W * W;
    const long double det = k * k + c * c * W * W;
    const long double X = k / det;
    const long double Y = -c * W / det;
    const long double wd = w * std::sqrt(1 - zeta * zeta);
    // Free part e^{-zeta w t} (F cos wd t + G sin wd t) with u(0) = 0, u'(0) = 0.
    const long double F = -Y;
    const long double G = (-X * W + zeta * w * F) / wd;
    return X * std::sin(W * t) + Y * std::cos(W * t) +
           std::exp(-zeta * w * t) * (F * std::cos(wd * t) + G * std::sin(wd * t));
}
