// S = oscpeaks(dt, zetas, periods, p): peak pseudo-acceleration spectrum table.
#include "host_arrays.h"
#include "peak_response_sweep.h"
#include "substep_count.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs != 4) {
        mexErrMsgTxt("Four inputs required.");
    }
    if (nlhs != 1) {
        mexErrMsgTxt("One output required.");
    }
    if (!isRealScalar(prhs[0])) {
        mexErrMsgTxt(NOT_A_SCALAR);
    }
    const double dt = mxGetScalar(prhs[0]);
    const int nd = checkedListLength(prhs[1], 1);
    const int np = checkedListLength(prhs[2], 2);
    const int nr = checkedListLength(prhs[3], 3);
    const double* zetas = mxGetPr(prhs[1]);
    const double* periods = mxGetPr(prhs[2]);
    const double* record = mxGetPr(prhs[3]);

    // The table's element count and size in bytes, on the 32-bit build a
    // product that could wrap, must fit before anything is created or written.
    if (!outputFits(np, nd)) {
        mexErrMsgTxt("Table of periods by damping ratios too large for this build to address.");
    }

    // A period so short that one record interval would need 2^31 substeps or
    // more has no representable count; refuse the call before any work. With
    // no damping ratio nothing is computed, and the empty table is answered.
    for (int j = 0; nd > 0 && j < np; ++j) {
        if (!substepCountFits(dt, periods[j])) {
            mexErrMsgTxt("Period too short for the sampling step: over 2147483647 substeps.");
        }
    }

    for (int position = 1; position <= 3; ++position) {
        warnIfNotRow(prhs[position], position);
    }

    plhs[0] = mxCreateDoubleMatrix(np, nd, mxREAL);
    // One period's oscillator alone may run for hours: the host's interrupt
    // ends the call.
    do {
        peakResponseSweep(dt, zetas, nd, periods, np, record, nr, mxGetPr(plhs[0]),
                          hostStopCheck());
    } while (rerunAfterHostStop());
}
