// [u, v, a] = oscstep(dt, zeta, T, p): time history of one damped oscillator.
#include "host_arrays.h"
#include "linear_accel_response.h"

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

    plhs[0] = mxCreateDoubleMatrix(1, n, mxREAL);
    plhs[1] = mxCreateDoubleMatrix(1, n, mxREAL);
    plhs[2] = mxCreateDoubleMatrix(1, n, mxREAL);
    // An empty record has no initial state to set: three 1-by-0 histories.
    if (n > 0) {
        linearAccelResponse(dt, zeta, T, p, n, mxGetPr(plhs[0]), mxGetPr(plhs[1]),
                            mxGetPr(plhs[2]));
    }
}
