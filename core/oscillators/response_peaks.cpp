// The five response spectra on the fastest path this processor has.
#include "response_peaks.h"

#include "sweep_paths.h"

void responseSpectra(double dt, const double* zetas, int nd, const double* periods, int np,
                     const double* record, int nr, double* const* tables, StopCheck stop)
{
    responseSpectraOn(fastestPath(), dt, zetas, nd, periods, np, record, nr, tables, stop);
}
