// S = oscpeaks(dt, zetas, periods, p): peak pseudo-acceleration spectrum table.
#include "host_arrays.h"
#include "oscillators/peak_response_sweep.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    const SpectrumArguments a = checkedSpectrumArguments(nlhs, nrhs, prhs);
    plhs[0] = mxCreateDoubleMatrix(a.np, a.nd, mxREAL);
    // One period's oscillator alone may run for hours: the host's interrupt
    // ends the call.
    do {
        peakResponseSweep(a.dt, a.zetas, a.nd, a.periods, a.np, a.record, a.nr, mxGetPr(plhs[0]),
                          hostStopCheck());
    } while (rerunAfterHostStop());
}
