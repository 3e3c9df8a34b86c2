// S = responsepeaks(dt, zetas, periods, p): the displacement, pseudo-velocity,
// pseudo-acceleration, relative-velocity and total-acceleration spectra.
#include "host_arrays.h"
#include "oscillators/response_peaks.h"

namespace {

// The output's fields, in the order of Spectrum (response_peaks.h).
const char* const FIELDS[SPECTRA_COUNT] = {"SD", "PSV", "PSA", "SV", "SA"};

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // Each table is the size of oscpeaks's, and is checked as that one is.
    const SpectrumArguments a = checkedSpectrumArguments(nlhs, nrhs, prhs);

    // A 1-by-1 struct whose fields are the np-by-nd tables, each written
    // in place once the struct holds it.
    plhs[0] = mxCreateStructMatrix(1, 1, SPECTRA_COUNT, const_cast<const char**>(FIELDS));
    double* tables[SPECTRA_COUNT];
    for (int s = 0; s < SPECTRA_COUNT; ++s) {
        mxArray* table = mxCreateDoubleMatrix(a.np, a.nd, mxREAL);
        tables[s] = mxGetPr(table);
        mxSetField(plhs[0], 0, FIELDS[s], table);
    }
    do {
        responseSpectra(a.dt, a.zetas, a.nd, a.periods, a.np, a.record, a.nr, tables,
                        hostStopCheck());
    } while (rerunAfterHostStop());
}
