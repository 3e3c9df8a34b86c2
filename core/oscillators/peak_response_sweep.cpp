// The response-spectrum sweep on the fastest path this processor has.
#include "peak_response_sweep.h"

#include "sweep_paths.h"

void peakResponseSweep(double dt, const double* zetas, int nd, const double* periods, int np,
                       const double* record, int nr, double* table, StopCheck stop)
{
    peakResponseSweepOn(fastestPath(), dt, zetas, nd, periods, np, record, nr, table, stop);
}
