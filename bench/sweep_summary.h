// The table both sweep benchmarks print: for every job and path the time
// per oscillator-substep, its ratio to the plain loop and its fraction of
// the roof (bench/roof.h).
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "roof.h"
#include "sweep_jobs.h"
#include "oscillators/sweep_paths.h"

// The roof of a vector path this build has, or null.
inline RoofRun roofOf(Path path)
{
    switch (path) {
#if defined(OSC_HAVE_SSE2_KERNELS)
    case PATH_SSE2:
        return roofSse2;
#endif
#if defined(OSC_HAVE_AVX_KERNELS)
    case PATH_AVX:
        return roofAvx;
#endif
#if defined(OSC_HAVE_AVX512_KERNELS)
    case PATH_AVX512:
        return roofAvx512;
#endif
    default:
        return nullptr;
    }
}

// Lanes of a path's vectors (1 for the plain loop).
inline int lanesOf(Path path)
{
    return path == PATH_AVX512 ? 8 : path == PATH_AVX ? 4 : path == PATH_SSE2 ? 2 : 1;
}

// Seconds per call of every job on every path (NaN where not run), and
// nanoseconds per oscillator-substep of each path's roof (NaN where none),
// with the chain count that reached it.
struct SweepTimes {
    std::vector<std::array<double, PATH_COUNT>> seconds;
    std::array<double, PATH_COUNT> roof;
    std::array<int, PATH_COUNT> roofChains;
};

inline void printSweepTable(const std::vector<SweepJob>& jobs, const SweepTimes& t)
{
    double widest = NAN;
    const char* widestName = "none";
    std::printf("Roof: the substep's op mix in independent chains, ns per oscillator-substep\n");
    for (int p = 1; p < PATH_COUNT; ++p) {
        if (std::isnan(t.roof[p])) {
            continue;
        }
        std::printf("  %-7s %7.3f  (%d lanes, fastest with %d chains)\n", pathName(EVERY_PATH[p]),
                    t.roof[p], lanesOf(EVERY_PATH[p]), t.roofChains[p]);
        widest = t.roof[p];
        widestName = pathName(EVERY_PATH[p]);
    }
    std::printf(
        "\nSpectrum sweep, fastest run; ratio = plain loop time / path time; roof = the %s roof\n",
        widestName);
    std::printf("%-13s %13s %-7s %11s %15s %8s %8s %8s\n", "job", "osc-substeps", "path", "ms",
                "ns/osc-substep", "ratio", "own roof", "roof");
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const double plain = t.seconds[j][PATH_SCALAR];
        for (int p = 0; p < PATH_COUNT; ++p) {
            const double s = t.seconds[j][p];
            if (std::isnan(s)) {
                continue;
            }
            const double ns = s * 1e9 / jobs[j].oscillatorSubsteps;
            std::printf("%-13s %13.0f %-7s %11.3f %15.3f %8.2f", jobs[j].name.c_str(),
                        jobs[j].oscillatorSubsteps, pathName(EVERY_PATH[p]), s * 1e3, ns,
                        plain / s);
            if (p > 0) {
                std::printf(" %7.0f%% %7.0f%%", 100 * t.roof[p] / ns, 100 * widest / ns);
            }
            std::printf("\n");
        }
    }
    std::printf("peakResponseSweep takes the %s path here.\n", pathName(fastestPath()));
}
