// T = ngaperiods(): the 111 periods of the NGA-West2 response-spectrum
// tables, from their one definition in the core (core/tables/).
#include <cstring>

#include "host_api.h"
#include "tables/nga_west2_periods.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)prhs;
    if (nrhs > 0) {
        mexErrMsgTxt("Invalid call to ngaperiods: it takes no arguments.");
    }
    if (nlhs > 1) {
        mexErrMsgTxt("function called with too many outputs");
    }
    int count = 0;
    const double* periods = ngaWest2Periods(&count);
    plhs[0] = mxCreateDoubleMatrix(1, count, mxREAL);
    std::memcpy(mxGetPr(plhs[0]), periods, static_cast<std::size_t>(count) * sizeof(double));
}
