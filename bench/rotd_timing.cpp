// rotdPeaks against one-component peakResponseSweep, timed in one run with
// the standard clock, on three jobs: a real PEER pair (the NGA-West2
// periods, RotD50 and RotD100), 20,000 distinct substep counts on a
// 2-sample pair, and short periods. Each vector path the build and the
// processor have runs both, the two taking turns so that a change in the
// machine's pace touches them alike; each line gives the median and the
// fastest turn of each and their ratio, the figure rotdpeaks is held to.
// The path rotdPeaks itself takes is the one marked "*". That the table
// equals the brute force (180 projections at every substep) bit for bit is
// the tests' business (tests/core/rotd_peaks_test.cpp).
//   rotd_timing [-p PATH]... [-j JOB]... [-r TURNS] [DATA_DIR]
// PATH one of sse2, avx, avx512 (default: every available one); JOB one of
// peer, distinct, short (default: all three); TURNS overrides the turns each
// job takes (15, and 5 for distinct); DATA_DIR
// defaults to $OSC_DATA_DIR, the PEER files under peer/ (the PEER job is
// left out where they are absent).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "oscillators/rotd_peaks.h"
#include "sweep_jobs.h"
#include "oscillators/sweep_paths.h"

namespace {

struct RotdJob {
    std::string name;
    double dt;
    std::vector<double> zetas, periods, p1, p2, percentiles;
    int turns;  // turns taken, at least
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A second component for a synthetic record: the first one 0.8 times as
// large and 25 samples later, so that the orbits are not a line.
std::vector<double> delayed(const std::vector<double>& p)
{
    std::vector<double> q(p.size(), 0.0);
    for (std::size_t k = 25; k < p.size(); ++k) {
        q[k] = 0.8 * p[k - 25];
    }
    return q;
}

std::vector<RotdJob> rotdJobs(const std::string& data)
{
    std::vector<RotdJob> jobs;
    const std::string folder = data + "/peer/";
    double dt = 0.0, dt2 = 0.0;
    const std::vector<double> p1 = readSamples(folder + "RSN8883_14383980_13849360.AT2", &dt);
    const std::vector<double> p2 = readSamples(folder + "RSN8883_14383980_13849090.AT2", &dt2);
    if (!p1.empty() && p1.size() == p2.size() && dt == dt2) {
        // The 111 periods of the NGA-West2 tables and the two damping ratios PEER publishes.
        jobs.push_back({"peer", dt, {0.02, 0.05}, ngaWest2Periods(), p1, p2, {50.0, 100.0}, 15});
    } else {
        std::printf("(no PEER pair under %s: its job is left out)\n", folder.c_str());
    }
    // The sweep's jobs of the same names (bench/sweep_jobs.h), with a second
    // component: distinct counts 1 .. 20000 on a 2-sample pair, whose
    // second component falls where the first rises; and 60 periods
    // 0.001-0.1 s, up to 100 substeps an interval.
    for (const SweepJob& s : sweepJobs()) {
        if (s.name == "distinct") {
            jobs.push_back(
                {s.name, s.dt, s.zetas, s.periods, s.record, {1.0, 0.0}, {50.0, 100.0}, 5});
        } else if (s.name == "short") {
            jobs.push_back(
                {s.name, s.dt, s.zetas, s.periods, s.record, delayed(s.record), {50.0, 100.0}, 15});
        }
    }
    return jobs;
}

// A vector width, as each engine names its path of that width.
struct Width {
    const char* name;
    Path sweep;
    Path rotd;
};

const Width WIDTHS[] = {{"sse2", PATH_SSE2, PATH_SSE2},
                        {"avx", PATH_AVX, PATH_AVX},
                        {"avx512", PATH_AVX512, PATH_AVX512}};

}  // namespace

int main(int argc, char** argv)
{
    const char* env = std::getenv("OSC_DATA_DIR");
    std::string data = env ? env : "";
    std::vector<const Width*> widths;
    std::vector<std::string> only;
    int turns = 0;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "-p") == 0 && a + 1 < argc) {
            const char* name = argv[++a];
            const Width* w = nullptr;
            for (const Width& c : WIDTHS) {
                w = std::strcmp(c.name, name) == 0 ? &c : w;
            }
            if (w == nullptr) {
                std::fprintf(stderr, "rotd_timing: no path %s\n", name);
                return 2;
            }
            widths.push_back(w);
        } else if (std::strcmp(argv[a], "-j") == 0 && a + 1 < argc) {
            only.push_back(argv[++a]);
        } else if (std::strcmp(argv[a], "-r") == 0 && a + 1 < argc) {
            turns = std::atoi(argv[++a]);
        } else {
            data = argv[a];
        }
    }
    if (widths.empty()) {
        for (const Width& c : WIDTHS) {
            widths.push_back(&c);
        }
    }
    // Only the paths this build and processor have.
    widths.erase(std::remove_if(widths.begin(), widths.end(),
                                [](const Width* w) {
                                    return !pathAvailable(w->sweep) || !pathAvailable(w->rotd);
                                }),
                 widths.end());
    if (widths.empty()) {
        std::fprintf(stderr, "rotd_timing: none of the paths asked for runs here\n");
        return 77;
    }

    std::printf("rotdPeaks takes the %s path, peakResponseSweep the %s path\n",
                pathName(fastestPath()), pathName(fastestPath()));
    std::printf("%-9s %-7s %12s %12s %7s %7s\n", "job", "path", "oscpeaks ms", "rotdpeaks ms",
                "ratio", "best");
    for (const RotdJob& job : rotdJobs(data)) {
        if (!only.empty() && std::find(only.begin(), only.end(), job.name) == only.end()) {
            continue;
        }
        const int nd = static_cast<int>(job.zetas.size());
        const int np = static_cast<int>(job.periods.size());
        const int nr = static_cast<int>(job.p1.size());
        const int nq = static_cast<int>(job.percentiles.size());
        std::vector<double> psa(static_cast<std::size_t>(nd) * np);
        std::vector<double> rotd(psa.size() * nq);
        std::vector<double> scratch(ROTD_SCRATCH);
        const int reps = turns > 0 ? turns : job.turns;
        std::vector<std::vector<double>> sweepTimes(widths.size()), rotdTimes(widths.size());
        for (int r = 0; r < reps; ++r) {
            for (std::size_t w = 0; w < widths.size(); ++w) {
                auto start = std::chrono::steady_clock::now();
                peakResponseSweepOn(widths[w]->sweep, job.dt, job.zetas.data(), nd,
                                    job.periods.data(), np, job.p1.data(), nr, psa.data());
                sweepTimes[w].push_back(seconds(start));
                start = std::chrono::steady_clock::now();
                rotdPeaksOn(widths[w]->rotd, job.dt, job.zetas.data(), nd, job.periods.data(), np,
                            job.p1.data(), job.p2.data(), nr, job.percentiles.data(), nq,
                            rotd.data(), scratch.data());
                rotdTimes[w].push_back(seconds(start));
            }
        }
        for (std::size_t w = 0; w < widths.size(); ++w) {
            const double a = median(sweepTimes[w]), b = median(rotdTimes[w]);
            const double bestA = *std::min_element(sweepTimes[w].begin(), sweepTimes[w].end());
            const double bestB = *std::min_element(rotdTimes[w].begin(), rotdTimes[w].end());
            std::printf("%-9s %-5s%-2s %12.3f %12.3f %7.2f %7.2f\n", job.name.c_str(),
                        widths[w]->name, widths[w]->rotd == fastestPath() ? " *" : "", a * 1e3,
                        b * 1e3, b / a, bestB / bestA);
        }
    }
    std::printf("(medians of the turns; best: the ratio of the fastest turns)\n");
    return 0;
}
