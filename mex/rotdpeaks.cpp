// S = rotdpeaks(dt, zetas, periods, p1, p2, percentiles): RotDnn spectra of a
// pair of horizontal components.
#include "host_arrays.h"
#include "oscillators/rotd_peaks.h"
#include "oscillators/substep_count.h"

namespace {

// The percentile taken when the sixth input is omitted: RotD50.
const double MEDIAN = 50.0;

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs != 5 && nrhs != 6) {
        mexErrMsgTxt("Five or six inputs required.");
    }
    if (nlhs != 1) {
        mexErrMsgTxt("One output required.");
    }
    if (!isRealScalar(prhs[0])) {
        mexErrMsgTxt(NOT_A_SCALAR);
    }
    const double dt = mxGetScalar(prhs[0]);
    const int nd = checkedVectorLength(prhs[1], 1);
    const int np = checkedVectorLength(prhs[2], 2);
    const int nr = checkedVectorLength(prhs[3], 3);
    const int nr2 = checkedVectorLength(prhs[4], 4);
    const int nq = nrhs == 6 ? checkedVectorLength(prhs[5], 5) : 1;
    if (nr2 != nr) {
        mexErrMsgTxt("Fourth and fifth input arguments must have the same length.");
    }
    const double* percentiles = &MEDIAN;
    if (nrhs == 6) {
        percentiles = mxGetPr(prhs[5]);
        for (int q = 0; q < nq; ++q) {
            // False for NaN.
            if (!(percentiles[q] >= 0.0 && percentiles[q] <= 100.0)) {
                mexErrMsgTxt("Sixth input argument must hold percentiles from 0 to 100.");
            }
        }
    }
    // Each count fits an int; their product is checked before the host is
    // asked for the array (in doubles, exact up to 2^53 and never wrapping).
    if (static_cast<double>(np) * nd * nq > 2147483647.0) {
        mexErrMsgTxt("Result would have more than 2147483647 elements.");
    }
    const double* zetas = mxGetPr(prhs[1]);
    const double* periods = mxGetPr(prhs[2]);

    // As in oscpeaks: a period with no representable substep count is
    // refused before any work, unless nothing is computed at all.
    for (int j = 0; nd > 0 && nq > 0 && j < np; ++j) {
        if (!substepCountFits(dt, periods[j])) {
            mexErrMsgTxt("Period too short for the sampling step: over 2147483647 substeps.");
        }
    }

    const mwSize dims[3] = {static_cast<mwSize>(np), static_cast<mwSize>(nd),
                            static_cast<mwSize>(nq)};
    plhs[0] = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
    // The routine's working space, a temporary the host frees when the call
    // returns (it is never placed in an output slot).
    const mxArray* scratch = mxCreateDoubleMatrix(static_cast<int>(ROTD_SCRATCH), 1, mxREAL);
    // A long call ends at the host's interrupt, as oscpeaks does.
    do {
        rotdPeaks(dt, zetas, nd, periods, np, mxGetPr(prhs[3]), mxGetPr(prhs[4]), nr, percentiles,
                  nq, mxGetPr(plhs[0]), mxGetPr(scratch), hostStopCheck());
    } while (rerunAfterHostStop());
}
