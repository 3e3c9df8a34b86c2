// The ground-motion measures (core/measures/) against rotdPeaks on the
// PEER pair, timed with the standard clock in one run: one component's
// measures (groundMotionMeasures), the pair's at RotD50 and RotD100
// (pairMotionMeasures), and rotdPeaks on the same pair at the 111
// NGA-West2 periods, RotD50 and RotD100, with 1 damping ratio (5 %) and
// with NGA-West2's 11. They take turns, so that a change in the machine's
// pace touches them alike; each line gives the median and the fastest turn,
// and the pair's measures' cost as a share of each rotdPeaks call, the
// figure the record-set table's budget is about; then the pair's measures
// on each path the build and the processor have (pairMotionMeasuresOn), the
// plain loop among them, and each path's speed-up over it.
//   measures_timing [-r TURNS] [DATA_DIR]
//   measures_timing -l one|pair|rotd COUNT [DATA_DIR]
// TURNS defaults to 15. DATA_DIR defaults to $OSC_DATA_DIR (the PEER files
// under peer/); the program exits with 77 where they are absent. -l calls
// one of them COUNT times and prints nothing, for timing the whole process
// from outside.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "measures/ground_motion_measures.h"
#include "processor_name.h"
#include "records/read_record.h"
#include "oscillators/rotd_peaks.h"
#include "oscillators/rotd_tuning.h"
#include "tables/nga_west2_periods.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// NGA-West2's damping ratios.
const std::vector<double> ELEVEN = {0.005, 0.01, 0.02, 0.03, 0.05, 0.07, 0.1, 0.15, 0.2, 0.25, 0.3};
const std::vector<double> PERCENTILES = {50.0, 100.0};

struct Pair {
    double dt;
    std::vector<double> p1, p2;
};

// Sinks the results into, so that no call is left out as unused.
volatile double sink;

double oneSeconds(const Pair& p, int count)
{
    GroundMotionMeasures m{};
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        groundMotionMeasures(p.dt, p.p1.data(), static_cast<int>(p.p1.size()), 1.0, &m);
        sink = m.cav;
    }
    return secondsSince(start) / count;
}

double pairSeconds(const Pair& p, int count)
{
    GroundMotionMeasures m[2];
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        pairMotionMeasures(p.dt, p.p1.data(), p.p2.data(), static_cast<int>(p.p1.size()), 1.0,
                           PERCENTILES.data(), 2, m);
        sink = m[1].cav;
    }
    return secondsSince(start) / count;
}

// The pair's measures on one path (PATH_SCALAR: the plain loop).
double pathSeconds(const Pair& p, Path path, int count)
{
    GroundMotionMeasures m[2];
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        pairMotionMeasuresOn(path, p.dt, p.p1.data(), p.p2.data(), static_cast<int>(p.p1.size()),
                             1.0, PERCENTILES.data(), 2, m);
        sink = m[1].cav;
    }
    return secondsSince(start) / count;
}

double rotdSeconds(const Pair& p, const std::vector<double>& zetas, int count)
{
    int np = 0;
    const double* periods = ngaWest2Periods(&np);
    const int nd = static_cast<int>(zetas.size());
    std::vector<double> table(static_cast<std::size_t>(np * nd * 2));
    std::vector<double> scratch(static_cast<std::size_t>(ROTD_SCRATCH));
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        rotdPeaks(p.dt, zetas.data(), nd, periods, np, p.p1.data(), p.p2.data(),
                  static_cast<int>(p.p1.size()), PERCENTILES.data(), 2, table.data(),
                  scratch.data());
        sink = table[0];
    }
    return secondsSince(start) / count;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: measures_timing [-r TURNS] [DATA_DIR]\n"
                 "       measures_timing -l one|pair|rotd COUNT [DATA_DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int turns = 15, count = 0;
    std::string loop;
    const char* env = std::getenv("OSC_DATA_DIR");
    std::string data = env ? env : OSC_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
            turns = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "-l") == 0 && i + 2 < argc) {
            loop = argv[++i];
            count = std::atoi(argv[++i]);
            if ((loop != "one" && loop != "pair" && loop != "rotd") || count < 1) {
                return usage();
            }
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            data = argv[i];
        }
    }
    Pair pair;
    try {
        const RecordRead a =
            readRecord(data + "/peer/RSN8883_14383980_13849360.AT2", RecordOptions());
        const RecordRead b =
            readRecord(data + "/peer/RSN8883_14383980_13849090.AT2", RecordOptions());
        pair = Pair{a.dt, a.p, b.p};
    } catch (const RecordError& e) {
        std::fprintf(stderr, "measures_timing: %s\n", e.text().c_str());
        return 77;
    }
    if (!loop.empty()) {
        if (loop == "one") {
            oneSeconds(pair, count);
        } else if (loop == "pair") {
            pairSeconds(pair, count);
        } else {
            rotdSeconds(pair, {0.05}, count);
        }
        return 0;
    }

    // Each turn times every item once, over enough calls to last about 10 ms.
    std::vector<double> one, two, rotd1, rotd11, paths[PATH_COUNT];
    for (int turn = 0; turn < turns; ++turn) {
        one.push_back(oneSeconds(pair, 20));
        two.push_back(pairSeconds(pair, 10));
        rotd1.push_back(rotdSeconds(pair, {0.05}, 4));
        rotd11.push_back(rotdSeconds(pair, ELEVEN, 1));
        for (Path path : EVERY_PATH) {
            if (pathAvailable(path)) {
                paths[path].push_back(pathSeconds(pair, path, path == PATH_SCALAR ? 2 : 10));
            }
        }
    }
    std::printf("processor: %s; PEER pair of %zu samples at %g s, %d turns\n\n",
                processorName().c_str(), pair.p1.size(), pair.dt, turns);
    std::printf("%-44s %10s %10s\n", "", "median ms", "fastest ms");
    const struct {
        const char* what;
        const std::vector<double>& t;
    } rows[] = {
        {"one component's measures", one},
        {"the pair's measures, RotD50 and RotD100", two},
        {"rotdPeaks, 111 periods, 1 damping ratio", rotd1},
        {"rotdPeaks, 111 periods, 11 damping ratios", rotd11},
    };
    for (const auto& r : rows) {
        std::printf("%-44s %10.3f %10.3f\n", r.what, 1e3 * median(r.t),
                    1e3 * *std::min_element(r.t.begin(), r.t.end()));
    }
    for (Path path : EVERY_PATH) {
        if (pathAvailable(path)) {
            const std::vector<double>& t = paths[path];
            const std::string what = std::string("the pair's measures, ") + pathName(path) +
                                     (path == PATH_SCALAR ? " (the plain loop)" : " path");
            std::printf("%-44s %10.3f %10.3f %6.1f x\n", what.c_str(), 1e3 * median(t),
                        1e3 * *std::min_element(t.begin(), t.end()),
                        median(paths[PATH_SCALAR]) / median(t));
        }
    }
    std::printf("(x: the plain loop's median over the path's; pairMotionMeasures takes %s)\n",
                pathName(fastestPath()));
    std::printf(
        "\nthe pair's measures over rotdPeaks (medians): %.3f at 1 damping ratio, %.4f at 11\n",
        median(two) / median(rotd1), median(two) / median(rotd11));
    return 0;
}
