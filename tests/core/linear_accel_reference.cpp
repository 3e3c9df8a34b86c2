// The time-history recurrence read back from its outputs, for the tests and
// the benchmark.
#include "linear_accel_reference.h"

#include "oscillators/linear_accel_response.h"

// Steps the recurrence from rest, each pass reading the state at i back from u, v and a and
// storing that state plus its increments at i + 1.
void linearAccelResponseReadBack(double dt, double zeta, double T, const double* p, int n,
                                 double* u, double* v, double* a, StopCheck)
{
    LinearAccelConstants k;
    linearAccelConstants(dt, zeta, T, &k);
    // Sample 0 is read and written before n is tested, so n must be at least 1.
    u[0] = 0.0;
    v[0] = 0.0;
    a[0] = p[0] - k.omega2 * u[0];
    for (int i = 0; i + 1 < n; ++i) {
        const double dp = p[i + 1] - p[i];
        const double du = ((dp + k.accelFactor * a[i]) + k.velocityFactor * v[i]) / k.stiffness;
        const double dv = (3.0 * du / dt - 3.0 * v[i]) - dt * a[i] * 0.5;
        const double da = (du / k.betaDt2 - 6.0 * v[i] / dt) - 3.0 * a[i];
        u[i + 1] = du + u[i];
        v[i + 1] = dv + v[i];
        a[i + 1] = da + a[i];
    }
}
