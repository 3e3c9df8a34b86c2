// Exact step coefficients against closed forms and the exact linear-forcing solution.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "exact_oscillator.h"
#include "oscillators/step_coefficients.h"

namespace {

constexpr double EPS = std::numeric_limits<double>::epsilon();

TEST(StepCoefficients, UndampedClosedForms)
{
    // zeta = 0: s = 1 and E = 1; with theta = h w the coefficients reduce to
    // trigonometric closed forms, evaluated here in long double.
    struct Case {
        double w, h;
    };
    for (const Case c : {Case{6.283185308, 0.01}, Case{62.8, 0.001}, Case{1.3, 0.2},
                         Case{300.0, 0.0005}, Case{0.05, 0.01}}) {
        StepCoefficients k;
        computeStepCoefficients(0.0, c.w, c.h, &k);
        const long double w = c.w, h = c.h, th = h * w;
        const long double S = std::sin(th), C = std::cos(th);
        const long double want[8] = {C,
                                     S / w,
                                     -w * S,
                                     C,
                                     C / (w * w) - S / (w * w * w * h),
                                     S / (w * w * w * h) - 1 / (w * w),
                                     (1 - C) / (w * w * h) - S / w,
                                     -(1 - C) / (w * w * h)};
        const double got[8] = {k.A11, k.A12, k.A21, k.A22, k.B11, k.B12, k.B21, k.B22};
        // Each B is a difference of terms (h w)^-2 times larger than itself:
        // B11 and B12 are O(h^2) made of O(1/w^2) terms, B21 and B22 are O(h)
        // made of O(1/(w^2 h)) terms. The A coefficients are accurate to rounding.
        const long double hw = th;
        const long double b = 16 * EPS / (hw * hw);
        const long double tol[8] = {8 * EPS, 8 * EPS, 8 * EPS, 8 * EPS, b, b, b, b};
        for (int i = 0; i < 8; ++i) {
            EXPECT_LE(std::fabs(got[i] - want[i]), tol[i] * std::fabs(want[i]))
                << "coefficient " << i << " w " << c.w << " h " << c.h << " got " << std::hexfloat
                << got[i] << " want " << static_cast<double>(want[i]);
        }
    }
}

TEST(StepCoefficients, OneSubstepMatchesTheExactSolution)
{
    // From an arbitrary state under an arbitrary linear forcing, the recurrence
    // must agree with the exact solution, up to the conditioning of the B terms.
    struct Case {
        double zeta, w, h;
    };
    const Case cases[] = {
        {0.05, 6.283185308, 0.01},  {0.0, 6.283185308, 0.01},  {0.2, 62.83185308, 0.0005},
        {0.02, 0.6283185308, 0.02}, {0.5, 31.4, 0.02},         {0.9, 10.0, 0.05},
        {-0.1, 12.0, 0.01},         {0.05, 628.3185308, 1e-4}, {0.05, 6.283185308, 1e-5},
        {0.99, 3.0, 0.1},
    };
    const double states[][4] = {
        {0.3, -1.7, 0.9, -0.4}, {0.0, 0.0, 1.0, 1.0}, {-2e-3, 5.0, -3.0, 2.0}};
    for (const Case c : cases) {
        StepCoefficients k;
        computeStepCoefficients(c.zeta, c.w, c.h, &k);
        for (const auto& st : states) {
            const double x0 = st[0], v0 = st[1], as = st[2], ae = st[3];
            const double x = ((k.A11 * x0 + k.A12 * v0) - k.B11 * as) - k.B12 * ae;
            const double v = ((k.A21 * x0 + k.A22 * v0) - k.B21 * as) - k.B22 * ae;
            long double xe = x0, ve = v0;
            exactLinearStep(c.zeta, c.w, c.h, as, ae, &xe, &ve);
            // Scale of each line: its state terms, and the largest terms that the
            // B coefficients are formed from (1/w^2 and 2 zeta/(w^3 h) for B11 and
            // B12, (1 + 2 zeta)/(w^2 h) and 1/w for B21 and B22), whose rounding
            // does not cancel with the coefficients themselves.
            const long double w = c.w, h = c.h, z = std::fabs(c.zeta);
            const long double forcing = std::fabs(as) + std::fabs(ae);
            const long double xScale = std::fabs(x0) + std::fabs(v0) / w +
                                       forcing * (h * h + 1 / (w * w) + 2 * z / (w * w * w * h));
            const long double vScale = std::fabs(x0) * w + std::fabs(v0) +
                                       forcing * (h + 1 / w + (1 + 2 * z) / (w * w * h));
            EXPECT_LE(std::fabs(x - xe), 64 * EPS * xScale)
                << "zeta " << c.zeta << " w " << c.w << " h " << c.h << " x " << x << " exact "
                << static_cast<double>(xe);
            EXPECT_LE(std::fabs(v - ve), 64 * EPS * vScale)
                << "zeta " << c.zeta << " w " << c.w << " h " << c.h << " v " << v << " exact "
                << static_cast<double>(ve);
        }
    }
}

TEST(StepCoefficients, UnitForcingSettlesAtTheStaticDisplacement)
{
    for (const double zeta : {0.02, 0.05, 0.3, 0.7}) {
        const double w = 6.283185308 / 0.4, h = 0.004;
        StepCoefficients k;
        computeStepCoefficients(zeta, w, h, &k);
        double x = 0, v = 0;
        for (int m = 0; m < 400000; ++m) {
            const double xn = ((k.A11 * x + k.A12 * v) - k.B11 * 1.0) - k.B12 * 1.0;
            const double vn = ((k.A21 * x + k.A22 * v) - k.B21 * 1.0) - k.B22 * 1.0;
            x = xn;
            v = vn;
        }
        EXPECT_NEAR(x, 1 / (w * w), 1e-12 / (w * w)) << "zeta " << zeta;
        EXPECT_NEAR(v, 0.0, 1e-12 / w) << "zeta " << zeta;
    }
}

TEST(StepCoefficients, OverdampedAndNaNDampingGiveNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double zeta : {1.0, 1.5, -1.0, -3.0, nan}) {
        StepCoefficients k;
        computeStepCoefficients(zeta, 10.0, 0.01, &k);
        const double got[8] = {k.A11, k.A12, k.A21, k.A22, k.B11, k.B12, k.B21, k.B22};
        for (int i = 0; i < 8; ++i) {
            EXPECT_TRUE(std::isnan(got[i])) << "zeta " << zeta << " coefficient " << i;
        }
    }
}

}  // namespace
