// Newmark linear-acceleration stepping of one oscillator.
#include "linear_accel_response.h"

#include "two_pi.h"

void linearAccelConstants(double dt, double zeta, double T, LinearAccelConstants* k)
{
    k->omega = TWO_PI / T;
    const double omegaZeta = k->omega * zeta;
    k->c = omegaZeta + omegaZeta;
    k->omega2 = k->omega * k->omega;
    k->gammaC = k->c * 0.5;
    // beta*dt as a product with the double nearest 1/6; dt is never divided by 6.
    k->betaDt = dt * 0.16666666666666666;
    k->betaDt2 = k->betaDt * dt;
    k->stiffness = k->omega2 + (k->gammaC / k->betaDt + 1.0 / k->betaDt2);
    k->velocityFactor = k->gammaC * 6.0 + 6.0 / dt;
    k->accelFactor = k->gammaC * dt + 3.0;
}

void linearAccelResponse(double dt, double zeta, double T, const double* p, int n, double* u,
                         double* v, double* a, StopCheck stop)
{
    LinearAccelConstants k;
    linearAccelConstants(dt, zeta, T, &k);

    // The initial acceleration has no damping term; omega2 * 0 makes it NaN
    // for an infinite omega (a zero period), as the rest of the history is.
    // The state is carried in locals and only written out: read back from
    // the outputs, each step would also wait for its own stores.
    double ui = 0.0;
    double vi = 0.0;
    double ai = p[0] - k.omega2 * ui;
    u[0] = ui;
    v[0] = vi;
    a[0] = ai;

    // The samples run in pieces of STOP_CHECK_SUBSTEPS steps, the check asked
    // between two pieces; without a check, in one piece. The inner loop is
    // the same either way, so the check costs nothing per sample.
    int i = 0;
    while (i + 1 < n) {
        const int last = (stop == nullptr || n - 1 - i <= STOP_CHECK_SUBSTEPS)
                             ? n - 1
                             : i + static_cast<int>(STOP_CHECK_SUBSTEPS);
        for (; i < last; ++i) {
            const double dp = p[i + 1] - p[i];
            const double du = ((dp + k.accelFactor * ai) + k.velocityFactor * vi) / k.stiffness;
            const double dv = (3.0 * du / dt - 3.0 * vi) - dt * ai * 0.5;
            // The acceleration is carried forward by its increment, never
            // recomputed from the equation of motion, so its rounding drift is
            // part of the result.
            const double da = (du / k.betaDt2 - 6.0 * vi / dt) - 3.0 * ai;
            ui = du + ui;
            vi = dv + vi;
            ai = da + ai;
            u[i + 1] = ui;
            v[i + 1] = vi;
            a[i + 1] = ai;
        }
        if (i + 1 < n && stop()) {
            return;
        }
    }
}
