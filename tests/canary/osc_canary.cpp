// A deliberately faulty plug-in, built only for the tests: it proves that the
// memory and undefined-behaviour checks really see a fault inside a plug-in
// running in Octave, so that their clean reports on oscstep and oscpeaks mean
// something. Never installed beside the real plug-ins.
//   s = osc_canary ("overread", p)   sums p and the double just past its end
//   n = osc_canary ("cast", x)       converts x to int without a range check
#include <cstring>

#include "host_api.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs != 2 || nlhs > 1 || !mxIsChar(prhs[0]) || !mxIsDouble(prhs[1])) {
        mexErrMsgTxt("usage: osc_canary (\"overread\" | \"cast\", x)");
    }
    char mode[16] = {};
    mxGetString(prhs[0], mode, sizeof mode);
    const double* x = mxGetPr(prhs[1]);
    const auto n = mxGetNumberOfElements(prhs[1]);
    double result = 0.0;
    if (std::strcmp(mode, "overread") == 0) {
        for (std::size_t i = 0; i <= n; ++i) {  // one past the end, on purpose
            result += x[i];
        }
    } else if (std::strcmp(mode, "cast") == 0 && n > 0) {
        volatile double v = x[0];
        result = static_cast<int>(v);  // undefined for |v| >= 2^31, on purpose
    }
    plhs[0] = mxCreateDoubleScalar(result);
}
