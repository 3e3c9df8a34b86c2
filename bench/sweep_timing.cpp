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

}  // namespace

int main()
{
    const int reps = 5;
    int status = 0;
    const std::vector<SweepJob> jobs = sweepJobs();
    SweepTimes t;
    t.roof.fill(NAN);
    t.roofChains.fill(0);
    alignas(64) double excitation[4 * EXCITATION_CHUNK];
    for (int s = 0; s < 4 * EXCITATION_CHUNK; ++s) {
        excitation[s] = 1.0 + (s / 4) / 1024.0;
    }
    for (int p = 1; p < PATH_COUNT; ++p) {
        const RoofRun run = roofOf(SWEEP_PATHS[p]);
        if (run == nullptr || !sweepPathAvailable(SWEEP_PATHS[p])) {
            continue;
        }
        const long long chunks = 4000;
        for (const int chains : ROOF_CHAINS) {
            for (int r = 0; r < reps; ++r) {
                const auto start = std::chrono::steady_clock::now();
                volatile double sink = run(chains, chunks, excitation);
                (void)sink;
                const double ns = seconds(start) * 1e9 /
                                  (static_cast<double>(chunks) * EXCITATION_CHUNK * chains *
                                   lanesOf(SWEEP_PATHS[p]));
                if (!(ns >= t.roof[p])) {
                    t.roof[p] = ns;
                    t.roofChains[p] = chains;
                }
            }
        }
    }
    for (const SweepJob& job : jobs) {
        const int nd = static_cast<int>(job.zetas.size()), np = static_cast<int>(job.periods.size());
        std::vector<std::vector<double>> tables(PATH_COUNT, std::vector<double>(job.zetas.size() * job.periods.size()));
        std::array<double, PATH_COUNT> best;
        best.fill(NAN);
        for (int r = 0; r < reps; ++r) {
            for (int p = 0; p < PATH_COUNT; ++p) {
                if (!sweepPathAvailable(SWEEP_PATHS[p])) {
                    continue;
                }
                const auto start = std::chrono::steady_clock::now();
                peakResponseSweepOn(SWEEP_PATHS[p], job.dt, job.zetas.data(), nd, job.periods.data(),
                                    np, job.record.data(), static_cast<int>(job.record.size()),
                                    tables[static_cast<std::size_t>(p)].data());
                const double took = seconds(start);
                best[p] = (took < best[p] || std::isnan(best[p])) ? took : best[p];
            }
        }
        for (int p = 1; p < PATH_COUNT; ++p) {
            if (!std::isnan(best[p]) &&
                std::memcmp(tables[0].data(), tables[static_cast<std::size_t>(p)].data(),
                            tables[0].size() * sizeof(double)) != 0) {
                std::printf("%s: the %s table differs from the plain loop's\n", job.name.c_str(),
                            sweepPathName(SWEEP_PATHS[p]));
                status = 1;
            }
        }
        t.seconds.push_back(best);
    }
    printSweepTable(jobs, t);
    return status;
}
