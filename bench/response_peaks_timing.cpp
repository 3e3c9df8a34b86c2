// responseSpectra (responsepeaks's five spectra) against peakResponseSweep
// (oscpeaks) on the sweep's jobs, on every path this processor has, timed in
// one run with the standard clock: the best of several turns each, and their
// ratio, the figure responsepeaks is held to (at most 2 on the typical and PEER
// jobs). Also checks that each PSA table is the sweep's bit for bit.
//   response_peaks_timing [REPS]   (default 9)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "oscillators/response_peaks.h"
#include "sweep_jobs.h"
#include "oscillators/sweep_paths.h"

namespace {

template <class F>
double timed(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::atoi(argv[1]) : 9;
    int status = 0;
    std::printf("%-13s %-7s %12s %12s %7s\n", "job", "path", "oscpeaks ms", "responsepeaks ms",
                "ratio");
    for (const SweepJob& job : sweepJobs()) {
        const int nd = static_cast<int>(job.zetas.size());
        const int np = static_cast<int>(job.periods.size());
        const int nr = static_cast<int>(job.record.size());
        const std::size_t size = job.zetas.size() * job.periods.size();
        std::vector<double> psa(size), all(SPECTRA_COUNT * size);
        double* tables[SPECTRA_COUNT];
        for (int s = 0; s < SPECTRA_COUNT; ++s) {
            tables[s] = all.data() + s * size;
        }
        for (const Path path : EVERY_PATH) {
            if (!pathAvailable(path)) {
                continue;
            }
            double peaks = 1e30, spectra = 1e30;
            // Taking turns, so that a change in the machine's pace touches both.
            for (int r = 0; r < reps; ++r) {
                const double a = timed([&] {
                    peakResponseSweepOn(path, job.dt, job.zetas.data(), nd, job.periods.data(), np,
                                        job.record.data(), nr, psa.data());
                });
                const double b = timed([&] {
                    responseSpectraOn(path, job.dt, job.zetas.data(), nd, job.periods.data(), np,
                                      job.record.data(), nr, tables);
                });
                peaks = a < peaks ? a : peaks;
                spectra = b < spectra ? b : spectra;
            }
            if (size > 0 &&
                std::memcmp(psa.data(), tables[SPECTRUM_PSA], size * sizeof(double)) != 0) {
                std::fprintf(stderr,
                             "response_peaks_timing: %s on %s: PSA differs from the sweep's\n",
                             job.name.c_str(), pathName(path));
                status = 1;
            }
            std::printf("%-13s %-7s %12.3f %12.3f %7.2f\n", job.name.c_str(), pathName(path),
                        peaks * 1e3, spectra * 1e3, spectra / peaks);
        }
    }
    return status;
}
