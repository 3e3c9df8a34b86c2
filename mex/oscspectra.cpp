// S = oscspectra(dt, zetas, periods, p): the displacement, pseudo-velocity,
// pseudo-acceleration, relative-velocity and total-acceleration spectra.
#include "host_arrays.h"
#include "response_spectra.h"
#include "substep_count.h"

namespace {

// The output's fields, in the order of Spectrum (response_spectra.h).
const char* const FIELDS[SPECTRA_COUNT] = {"SD", "PSV", "PSA", "SV", "SA"};

}  // namespace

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

    // Each table is the size of oscpeaks's, and must fit as that one must.
    if (!outputFits(np, nd)) {
        mexErrMsgTxt("Table of periods by damping ratios too large for this build to address.");
    }
    for (int j = 0; nd > 0 && j < np; ++j) {
        if (!substepCountFits(dt, periods[j])) {
            mexErrMsgTxt("Period too short for the sampling step: over 2147483647 substeps.");
        }
    }

    for (int position = 1; position <= 3; ++position) {
        warnIfNotRow(prhs[position], position);
    }

    // A 1-by-1 struct whose fields are the np-by-nd tables, each written
    // in place once the struct holds it.
    plhs[0] = mxCreateStructMatrix(1, 1, SPECTRA_COUNT, const_cast<const char**>(FIELDS));
    double* tables[SPECTRA_COUNT];
    for (int s = 0; s < SPECTRA_COUNT; ++s) {
        mxArray* table = mxCreateDoubleMatrix(np, nd, mxREAL);
        tables[s] = mxGetPr(table);
        mxSetField(plhs[0], 0, FIELDS[s], table);
    }
    do {
        responseSpectra(dt, zetas, nd, periods, np, record, nr, tables, hostStopCheck());
    } while (rerunAfterHostStop());
}
