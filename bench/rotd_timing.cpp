// rotdPeaks against one-component peakResponseSweep on a real PEER pair,
// timed in one run with the standard clock: the best of several turns each,
// and their ratio, the figure rotdpeaks is held to (at most 3). That the
// table equals the brute force (180 projections at every substep) bit for
// bit is the tests' business (tests/core/rotd_peaks_test.cpp).
//   rotd_timing [DATA_DIR]   (default $OSC_DATA_DIR; the PEER files under peer/)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peak_response_sweep.h"
#include "rotd_peaks.h"

namespace {

// The samples of a PEER .AT2 file: four header lines, then the values.
std::vector<double> readAt2(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    for (int i = 0; i < 4 && std::getline(in, line); ++i) {
    }
    std::vector<double> p;
    double x;
    while (in >> x) {
        p.push_back(x);
    }
    return p;
}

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
    const std::vector<double> p1 = readAt2(folder + "RSN8883_14383980_13849360.AT2");
    const std::vector<double> p2 = readAt2(folder + "RSN8883_14383980_13849090.AT2");
    if (p1.empty() || p1.size() != p2.size()) {
        std::fprintf(stderr, "rotd_timing: no PEER pair under %s\n", folder.c_str());
        return 77;
    }
    const double dt = 0.005;
    // The 111 periods of the NGA-West2 tables and the two damping ratios PEER publishes.
    const std::vector<double> periods = {
        0.010, 0.020, 0.022, 0.025, 0.029, 0.030, 0.032, 0.035, 0.036, 0.040, 0.042, 0.044,
        0.045, 0.046, 0.048, 0.050, 0.055, 0.060, 0.065, 0.067, 0.070, 0.075, 0.080, 0.085,
        0.090, 0.095, 0.100, 0.110, 0.120, 0.130, 0.133, 0.140, 0.150, 0.160, 0.170, 0.180,
        0.190, 0.200, 0.220, 0.240, 0.250, 0.260, 0.280, 0.290, 0.300, 0.320, 0.340, 0.350,
        0.360, 0.380, 0.400, 0.420, 0.440, 0.450, 0.460, 0.480, 0.500, 0.550, 0.600, 0.650,
        0.667, 0.700, 0.750, 0.800, 0.850, 0.900, 0.950, 1.000, 1.100, 1.200, 1.300, 1.400,
        1.500, 1.600, 1.700, 1.800, 1.900, 2.000, 2.200, 2.400, 2.500, 2.600, 2.800, 3.000,
        3.200, 3.400, 3.500, 3.600, 3.800, 4.000, 4.200, 4.400, 4.600, 4.800, 5.000, 5.500,
        6.000, 6.500, 7.000, 7.500, 8.000, 8.500, 9.000, 9.500, 10.000, 11.000, 12.000, 13.000,
        14.000, 15.000, 20.000};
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
