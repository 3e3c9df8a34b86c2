// The sweep's three jobs timed with the standard clock alone, for builds
// that have no Google Benchmark: the 32-bit Windows build, run under Wine
// (scripts/bench.sh). Each vector path the build and the processor have is
// timed against the plain loop, taking turns, and its table checked bit for
// bit against the plain loop's.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "peak_response_sweep.h"
#include "sweep_jobs.h"
#include "sweep_paths.h"

int main()
{
    const SweepPath paths[] = {SWEEP_SCALAR, SWEEP_SSE2, SWEEP_AVX, SWEEP_AVX2};
    const char* names[] = {"scalar", "sse2", "avx", "avx2"};
    const int reps = 5;
    int status = 0;
    std::printf("%-8s %-7s %10s %16s %8s\n", "job", "path", "ms", "ns/osc-substep", "ratio");
    for (const SweepJob& job : sweepJobs()) {
        const int nd = static_cast<int>(job.zetas.size()), np = static_cast<int>(job.periods.size());
        std::vector<std::vector<double>> tables(4, std::vector<double>(job.zetas.size() * job.periods.size()));
        double best[4] = {1e30, 1e30, 1e30, 1e30};
        for (int r = 0; r < reps; ++r) {
            for (int k = 0; k < 4; ++k) {
                if (!sweepPathAvailable(paths[k])) {
                    continue;
                }
                const auto start = std::chrono::steady_clock::now();
                peakResponseSweepOn(paths[k], job.dt, job.zetas.data(), nd, job.periods.data(), np,
                                    job.record.data(), static_cast<int>(job.record.size()),
                                    tables[static_cast<std::size_t>(k)].data());
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                best[k] = took.count() < best[k] ? took.count() : best[k];
            }
        }
        for (int k = 0; k < 4; ++k) {
            if (!sweepPathAvailable(paths[k])) {
                continue;
            }
            const bool same = std::memcmp(tables[0].data(), tables[static_cast<std::size_t>(k)].data(),
                                          tables[0].size() * sizeof(double)) == 0;
            status |= same ? 0 : 1;
            std::printf("%-8s %-7s %10.2f %16.3f %8.2f%s\n", job.name, names[k], best[k] * 1e3,
                        best[k] * 1e9 / job.oscillatorSubsteps, best[0] / best[k],
                        same ? "" : "  TABLE DIFFERS FROM THE PLAIN LOOP");
        }
    }
    return status;
}
