// rotdPeaks against one-component peakResponseSweep on a real PEER pair,
// timed in one run with the standard clock: the best of several turns each,
// and their ratio, the figure rotdpeaks is held to (at most 3). That the
// table equals the brute force (180 projections at every substep) bit for
// bit is the tests' business (tests/core/rotd_peaks_test.cpp).
//   rotd_timing [DATA_DIR]   (default $OSC_DATA_DIR; the PEER files under peer/)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "peak_response_sweep.h"
#include "rotd_peaks.h"
#include "sweep_jobs.h"

namespace {

template <class F>
double bestOf(int reps, F f)
{
    double best = 1e30;
    for (int r = 0; r < reps; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = took.count() < best ? took.count() : best;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* env = std::getenv("OSC_DATA_DIR");
    const std::string data = argc > 1 ? argv[1] : (env ? env : "");
    const std::string folder = data + "/peer/";
    double dt = 0.0, dt2 = 0.0;
    const std::vector<double> p1 = readAt2(folder + "RSN8883_14383980_13849360.AT2", &dt);
    const std::vector<double> p2 = readAt2(folder + "RSN8883_14383980_13849090.AT2", &dt2);
    if (p1.empty() || p1.size() != p2.size() || dt != dt2) {
        std::fprintf(stderr, "rotd_timing: no PEER pair under %s\n", folder.c_str());
        return 77;
    }
    // The 111 periods of the NGA-West2 tables and the two damping ratios PEER publishes.
    const std::vector<double> periods = ngaWest2Periods();
    const std::vector<double> zetas = {0.02, 0.05};
    const std::vector<double> nn = {50.0, 100.0};
    const int nd = static_cast<int>(zetas.size()), np = static_cast<int>(periods.size());
    const int nr = static_cast<int>(p1.size()), nq = static_cast<int>(nn.size());
    std::vector<double> psa(zetas.size() * periods.size());
    std::vector<double> rotd(psa.size() * nn.size());
    std::vector<double> scratch(ROTD_SCRATCH);

    const int reps = 15;
    double oscpeaks = 1e30, rotdpeaks = 1e30;
    // Taking turns, so that a change in the machine's load touches both.
    for (int r = 0; r < reps; ++r) {
        const double a = bestOf(1, [&] {
            peakResponseSweep(dt, zetas.data(), nd, periods.data(), np, p1.data(), nr, psa.data());
        });
        const double b = bestOf(1, [&] {
            rotdPeaks(dt, zetas.data(), nd, periods.data(), np, p1.data(), p2.data(), nr,
                         nn.data(), nq, rotd.data(), scratch.data());
        });
        oscpeaks = a < oscpeaks ? a : oscpeaks;
        rotdpeaks = b < rotdpeaks ? b : rotdpeaks;
    }
    std::printf("PEER RSN 8883 pair, %d samples, %d periods x %d damping ratios, RotD50 and RotD100\n",
                nr, np, nd);
    std::printf("%-34s %10s %8s\n", "", "ms", "ratio");
    std::printf("%-34s %10.2f %8.2f\n", "oscpeaks, one component", oscpeaks * 1e3, 1.0);
    std::printf("%-34s %10.2f %8.2f\n", "rotdpeaks, the pair", rotdpeaks * 1e3, rotdpeaks / oscpeaks);
    return 0;
}
