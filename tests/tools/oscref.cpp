// Runs the core routines without any host, for comparisons with the plug-ins.
//   oscref step  IN OUT   IN: dt zeta T p[0..n-1]            OUT: u v a
//   oscref peaks IN OUT   IN: dt nd np nr zetas periods record  OUT: table
//   oscref peaks-scalar IN OUT   the same table from the plain loop
//   oscref spectra IN OUT   IN as for peaks; OUT: the SD, PSV, PSA, SV and SA
//                           tables, one after another
//   oscref spectra-scalar IN OUT   the same tables from the plain loop
//   oscref rotd  IN OUT   IN: dt nd np nr nq zetas periods p1 p2 percentiles
//                         OUT: the np-by-nd-by-nq RotD table
//   oscref measures IN OUT   IN: dt g p[0..n-1]   OUT: PGA PGV PGD CAV AI D5-75 D5-95
//   oscref pair-measures IN OUT   IN: dt g nr nq p1 p2 percentiles
//                         OUT: those seven for each percentile, one after another
// Files hold raw native doubles.
#include <cstdio>
#include <cstring>
#include <vector>

#include "oscillators/linear_accel_response.h"
#include "measures/ground_motion_measures.h"
#include "oscillators/peak_response_sweep.h"
#include "oscillators/peak_response_sweep_scalar.h"
#include "oscillators/response_peaks.h"
#include "oscillators/response_peaks_scalar.h"
#include "oscillators/rotd_peaks.h"

namespace {

std::vector<double> readDoubles(const char* path)
{
    std::vector<double> values;
    if (FILE* f = std::fopen(path, "rb")) {
        double d;
        while (std::fread(&d, sizeof d, 1, f) == 1) {
            values.push_back(d);
        }
        std::fclose(f);
    }
    return values;
}

bool writeDoubles(const char* path, const std::vector<double>& values)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        return false;
    }
    const bool ok = std::fwrite(values.data(), sizeof(double), values.size(), f) == values.size();
    return std::fclose(f) == 0 && ok;
}

int fail(const char* why)
{
    std::fprintf(stderr, "oscref: %s\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        return fail(
            "usage: oscref step|peaks|peaks-scalar|spectra|spectra-scalar|rotd|measures|"
            "pair-measures IN OUT");
    }
    const std::vector<double> in = readDoubles(argv[2]);
    std::vector<double> out;
    if (std::strcmp(argv[1], "step") == 0) {
        if (in.size() < 4) {
            return fail("step needs dt, zeta, T and at least one sample");
        }
        const std::size_t n = in.size() - 3;
        out.resize(3 * n);
        linearAccelResponse(in[0], in[1], in[2], in.data() + 3, static_cast<int>(n), out.data(),
                            out.data() + n, out.data() + 2 * n);
    } else if (std::strcmp(argv[1], "peaks") == 0 || std::strcmp(argv[1], "peaks-scalar") == 0) {
        if (in.size() < 4) {
            return fail("peaks needs dt and three counts");
        }
        const auto nd = static_cast<std::size_t>(in[1]), np = static_cast<std::size_t>(in[2]),
                   nr = static_cast<std::size_t>(in[3]);
        if (in.size() != 4 + nd + np + nr) {
            return fail("peaks: counts do not match the file");
        }
        out.resize(nd * np);
        const double* zetas = in.data() + 4;
        const bool scalar = std::strcmp(argv[1], "peaks-scalar") == 0;
        const auto sweep = scalar ? peakResponseSweepScalar : peakResponseSweep;
        sweep(in[0], zetas, static_cast<int>(nd), zetas + nd, static_cast<int>(np), zetas + nd + np,
              static_cast<int>(nr), out.data(), nullptr);
    } else if (std::strcmp(argv[1], "spectra") == 0 ||
               std::strcmp(argv[1], "spectra-scalar") == 0) {
        if (in.size() < 4) {
            return fail("spectra needs dt and three counts");
        }
        const auto nd = static_cast<std::size_t>(in[1]), np = static_cast<std::size_t>(in[2]),
                   nr = static_cast<std::size_t>(in[3]);
        if (in.size() != 4 + nd + np + nr) {
            return fail("spectra: counts do not match the file");
        }
        out.resize(SPECTRA_COUNT * nd * np);
        double* tables[SPECTRA_COUNT];
        for (int k = 0; k < SPECTRA_COUNT; ++k) {
            tables[k] = out.data() + static_cast<std::size_t>(k) * nd * np;
        }
        const double* zetas = in.data() + 4;
        const bool scalar = std::strcmp(argv[1], "spectra-scalar") == 0;
        const auto spectra = scalar ? responseSpectraScalar : responseSpectra;
        spectra(in[0], zetas, static_cast<int>(nd), zetas + nd, static_cast<int>(np),
                zetas + nd + np, static_cast<int>(nr), tables, nullptr);
    } else if (std::strcmp(argv[1], "rotd") == 0) {
        if (in.size() < 5) {
            return fail("rotd needs dt and four counts");
        }
        const auto nd = static_cast<std::size_t>(in[1]), np = static_cast<std::size_t>(in[2]),
                   nr = static_cast<std::size_t>(in[3]), nq = static_cast<std::size_t>(in[4]);
        if (in.size() != 5 + nd + np + 2 * nr + nq) {
            return fail("rotd: counts do not match the file");
        }
        out.resize(nd * np * nq);
        std::vector<double> scratch(ROTD_SCRATCH);
        const double* zetas = in.data() + 5;
        const double* periods = zetas + nd;
        const double* p1 = periods + np;
        rotdPeaks(in[0], zetas, static_cast<int>(nd), periods, static_cast<int>(np), p1, p1 + nr,
                  static_cast<int>(nr), p1 + 2 * nr, static_cast<int>(nq), out.data(),
                  scratch.data());
    } else if (std::strcmp(argv[1], "measures") == 0) {
        if (in.size() < 2) {
            return fail("measures needs dt and g");
        }
        GroundMotionMeasures m;
        groundMotionMeasures(in[0], in.data() + 2, static_cast<int>(in.size() - 2), in[1], &m);
        out = {m.pga, m.pgv, m.pgd, m.cav, m.arias, m.d5_75, m.d5_95};
    } else if (std::strcmp(argv[1], "pair-measures") == 0) {
        if (in.size() < 4) {
            return fail("pair-measures needs dt, g and two counts");
        }
        const auto nr = static_cast<std::size_t>(in[2]), nq = static_cast<std::size_t>(in[3]);
        if (in.size() != 4 + 2 * nr + nq) {
            return fail("pair-measures: counts do not match the file");
        }
        std::vector<GroundMotionMeasures> m(nq);
        const double* p1 = in.data() + 4;
        pairMotionMeasures(in[0], p1, p1 + nr, static_cast<int>(nr), in[1], p1 + 2 * nr,
                           static_cast<int>(nq), m.data());
        for (const GroundMotionMeasures& x : m) {
            out.insert(out.end(), {x.pga, x.pgv, x.pgd, x.cav, x.arias, x.d5_75, x.d5_95});
        }
    } else {
        return fail("unknown routine");
    }
    return writeDoubles(argv[3], out) ? 0 : fail("cannot write the output");
}
