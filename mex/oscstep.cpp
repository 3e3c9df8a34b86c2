// [u, v, a] = oscstep(dt, zeta, T, p): time history of one damped oscillator.
#include <cmath>
#include <cstdio>

#include "host_arrays.h"
#include "oscillators/linear_accel_response.h"
#include "two_pi.h"

namespace {

// Linear acceleration is stable for omega*dt <= 2*sqrt(3), that is dt/T <=
// sqrt(3)/pi = 0.5513 (whatever the damping, with gamma = 1/2); past it the
// history grows without bound. omega is formed as the stepping forms it.
#if defined(OSC_OWN_HOST_DECLARATIONS)
void warnIfUnstable(double, double) {}
#else
void warnIfUnstable(double dt, double T)
{
    const double omegaDt = TWO_PI / T * dt;
    if (std::fabs(omegaDt) > 3.4641016151377544) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "dt/T = %.4g exceeds sqrt(3)/pi = 0.5513, the stability limit of linear "
                      "acceleration: the history grows without bound and is wrong.",
                      dt / T);
        hostWarning("oscspectra:unstableStep", message);
    }
}
#endif

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs != 4) {
        mexErrMsgTxt("Four inputs required.");
    }
    if (nlhs != 3) {
        mexErrMsgTxt("Three output required.");
    }
    for (int i = 0; i < 3; ++i) {
        if (!isRealScalar(prhs[i])) {
            mexErrMsgTxt(NOT_A_SCALAR);
        }
    }
    const double dt = mxGetScalar(prhs[0]);
    const double zeta = mxGetScalar(prhs[1]);
    const double T = mxGetScalar(prhs[2]);
    const int n = checkedListLength(prhs[3], 3);
    const double* p = mxGetPr(prhs[3]);
    if (!outputFits(1, n)) {
        mexErrMsgTxt("Fourth input argument too long for this build to address its histories.");
    }

    warnIfNotRow(prhs[3], 3);
    warnIfUnstable(dt, T);

    plhs[0] = mxCreateDoubleMatrix(1, n, mxREAL);
    plhs[1] = mxCreateDoubleMatrix(1, n, mxREAL);
    plhs[2] = mxCreateDoubleMatrix(1, n, mxREAL);
    // An empty record has no initial state to set: three 1-by-0 histories.
    // A record of 10^8 samples takes over a second: the host's interrupt
    // ends the call.
    if (n > 0) {
        do {
            linearAccelResponse(dt, zeta, T, p, n, mxGetPr(plhs[0]), mxGetPr(plhs[1]),
                                mxGetPr(plhs[2]), hostStopCheck());
        } while (rerunAfterHostStop());
    }
}
