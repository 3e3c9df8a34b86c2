// The sweep's jobs and the roof timed with the standard clock alone, for
// builds that have no Google Benchmark: the 32-bit Windows build, run under
// Wine (scripts/bench.sh). Each path the build and the processor have is
// timed against the plain loop, taking turns, and its table checked bit for
// bit against the plain loop's. Prints the same table as sweep_bench.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sweep_summary.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The fastest of the runs so far in *best (NaN before the first).
void keepFastest(double* best, double took)
{
    if (std::isnan(*best) || took < *best) {
        *best = took;
    }
}

}  // namespace

int main()
{
    // Every repetition times the roof and every job on every path, so that
    // a change in the machine's pace touches them alike; the fastest run of
    // each is kept.
    const int reps = 7;
    int status = 0;
    const std::vector<SweepJob> jobs = sweepJobs();
    SweepTimes t;
    t.roof.fill(NAN);
    t.roofChains.fill(0);
    std::array<double, PATH_COUNT> none;
    none.fill(NAN);
    t.seconds.assign(jobs.size(), none);
    alignas(64) static double excitation[2 * EXCITATION_CHUNK];
    for (int s = 0; s < 2 * EXCITATION_CHUNK; ++s) {
        excitation[s] = 1.0 + (s % EXCITATION_CHUNK) / 1024.0;
    }
    std::vector<std::vector<std::vector<double>>> tables(jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        tables[j].assign(PATH_COUNT,
                         std::vector<double>(jobs[j].zetas.size() * jobs[j].periods.size()));
    }
    for (int r = 0; r < reps; ++r) {
        for (int p = 1; p < PATH_COUNT; ++p) {
            const RoofRun run = roofOf(EVERY_PATH[p]);
            if (run == nullptr || !pathAvailable(EVERY_PATH[p])) {
                continue;
            }
            const long long chunks = 2000;
            for (const int chains : ROOF_CHAINS) {
                const auto start = std::chrono::steady_clock::now();
                volatile double sink = run(chains, chunks, excitation);
                (void)sink;
                const double ns = seconds(start) * 1e9 /
                                  (static_cast<double>(chunks) * EXCITATION_CHUNK * chains *
                                   lanesOf(EVERY_PATH[p]));
                if (std::isnan(t.roof[p]) || ns < t.roof[p]) {
                    t.roof[p] = ns;
                    t.roofChains[p] = chains;
                }
            }
        }
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            const SweepJob& job = jobs[j];
            for (int p = 0; p < PATH_COUNT; ++p) {
                if (!pathAvailable(EVERY_PATH[p])) {
                    continue;
                }
                const auto start = std::chrono::steady_clock::now();
                peakResponseSweepOn(EVERY_PATH[p], job.dt, job.zetas.data(),
                                    static_cast<int>(job.zetas.size()), job.periods.data(),
                                    static_cast<int>(job.periods.size()), job.record.data(),
                                    static_cast<int>(job.record.size()), tables[j][p].data());
                keepFastest(&t.seconds[j][p], seconds(start));
            }
        }
    }
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        for (int p = 1; p < PATH_COUNT; ++p) {
            if (!std::isnan(t.seconds[j][p]) &&
                std::memcmp(tables[j][0].data(), tables[j][p].data(),
                            tables[j][0].size() * sizeof(double)) != 0) {
                std::printf("%s: the %s table differs from the plain loop's\n",
                            jobs[j].name.c_str(), pathName(EVERY_PATH[p]));
                status = 1;
            }
        }
    }
    printSweepTable(jobs, t);
    return status;
}
