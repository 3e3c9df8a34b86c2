// The plain RotD stepping kernel: one lane after another, on every processor.
#include "rotd_kernels.h"

// Carries each lane's state through all the substeps before starting the next lane. The state is
// loaded from x and v and written back at the end, so a following call can continue from it. Only
// the new x of each substep is recorded in states.
void rotdKernelScalar(const double* coef, double* x, double* v, int lanes,
                      const double* excitation, int substeps, double* states, int stride)
{
    for (int l = 0; l < lanes; ++l) {
        const double* k = coef + l;
        const double a11 = k[0 * ROTD_LANES], a12 = k[1 * ROTD_LANES];
        const double a21 = k[2 * ROTD_LANES], a22 = k[3 * ROTD_LANES];
        const double b11 = k[4 * ROTD_LANES], b12 = k[5 * ROTD_LANES];
        const double b21 = k[6 * ROTD_LANES], b22 = k[7 * ROTD_LANES];
        // The odd lanes read the second component's excitation.
        const int component = l & 1;
        // Lanes 4 and 5 share the row at 2 * stride: lane 4 fills its even slots, lane 5 its odd
        // ones.
        double* out = states + (l >> 1) * stride + component;
        double xs = x[l];
        double vs = v[l];
        for (int s = 0; s < substeps; ++s) {
            const double as = excitation[4 * s + component];
            const double ae = excitation[4 * s + 2 + component];
            const double xn = ((a11 * xs + a12 * vs) - b11 * as) - b12 * ae;
            const double vn = ((a21 * xs + a22 * vs) - b21 * as) - b22 * ae;
            out[2 * s] = xn;
            // Replaced only now, since vn also needs the old xs.
            xs = xn;
            vs = vn;
        }
        x[l] = xs;
        v[l] = vs;
    }
}
