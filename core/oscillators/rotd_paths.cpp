// The RotD spectrum's paths: the table of operations of the one chosen, at
// every call, and the whole numbers the kernels of mixed counts read.
#include "rotd_kernels.h"
#include "rotd_peaks.h"

const RotdOps& rotdOpsFor(Path path)
{
    static const RotdOps* const TABLES[PATH_COUNT] = {
        &ROTD_SCALAR_OPS, OSC_SSE2_TABLE(ROTD_SSE2_OPS), OSC_AVX_TABLE(ROTD_AVX_OPS),
        OSC_AVX512_TABLE(ROTD_AVX512_OPS)};
    return *tableFor(path, TABLES);
}

const double* rotdWholeNumbers()
{
    // 256 KiB, filled once, in place (a static of a function is initialised
    // once even when several threads reach it).
    static const double* const numbers = [] {
        alignas(64) static double value[ROTD_WHOLE_NUMBERS];
        for (int i = 0; i < ROTD_WHOLE_NUMBERS; ++i) {
            value[i] = i;
        }
        return value;
    }();
    return numbers;
}

void rotdPeaksOn(Path path, double dt, const double* zetas, int nd, const double* periods, int np,
                 const double* p1, const double* p2, int nr, const double* percentiles, int nq,
                 double* table, double* scratch, StopCheck stop)
{
    rotdPeaksWith(rotdOpsFor(path), dt, zetas, nd, periods, np, p1, p2, nr, percentiles, nq, table,
                  scratch, stop);
}

void rotdPeaks(double dt, const double* zetas, int nd, const double* periods, int np,
               const double* p1, const double* p2, int nr, const double* percentiles, int nq,
               double* table, double* scratch, StopCheck stop)
{
    rotdPeaksOn(fastestPath(), dt, zetas, nd, periods, np, p1, p2, nr, percentiles, nq, table,
                scratch, stop);
}
