// readrecord's readers (core/records/) timed in one run with the standard
// clock, the best of several turns each: on the PEER record, the bytes read
// with fread, the record read, and one oscpeaks sweep (the 111 NGA-West2
// periods, 5 %) on it; on a two-column text file of 1e6 lines (about
// 24 MB, written here to a temporary file), fread and the record read. The
// goals: the PEER read costs no more than the sweep, and the text file
// reads in at most 10 times its fread; per sample (the last column), the
// PEER read at most about 10 ns.
//   record_timing [DATA_DIR]   (default $OSC_DATA_DIR; the PEER file under peer/)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "oscillators/peak_response_sweep.h"
#include "records/read_record.h"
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

std::size_t freadAll(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        return 0;
    }
    static std::vector<char> buffer(64 << 20);
    std::size_t total = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
        total += got;
        if (got < buffer.size()) {
            break;
        }
    }
    std::fclose(f);
    return total;
}

RecordRead readOrSay(const std::string& file)
{
    try {
        return readRecord(file, RecordOptions());
    } catch (const RecordError& e) {
        std::fprintf(stderr, "%s\n", e.text().c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* env = std::getenv("OSC_DATA_DIR");
    const std::string data = argc > 1 ? argv[1] : (env ? env : "");
    const std::string peer = data + "/peer/RSN8883_14383980_13849360.AT2";
    std::printf("%-44s %10s %8s %10s\n", "", "ms", "ratio", "ns/sample");
    std::FILE* probe = std::fopen(peer.c_str(), "rb");
    if (probe) {
        std::fclose(probe);
        const RecordRead r = readOrSay(peer);
        const std::vector<double> periods = ngaWest2Periods();
        std::vector<double> table(periods.size());
        const double zeta = 0.05;
        const double tf = bestOf(30, [&] { freadAll(peer); });
        const double tr = bestOf(30, [&] { readOrSay(peer); });
        const double ts = bestOf(30, [&] {
            peakResponseSweep(r.dt, &zeta, 1, periods.data(), static_cast<int>(periods.size()),
                              r.p.data(), static_cast<int>(r.p.size()), table.data());
        });
        std::printf("PEER record, %zu samples (RSN8883 ...360.AT2)\n", r.p.size());
        std::printf("  %-42s %10.3f %8.2f\n", "fread of its bytes", 1e3 * tf, tf / ts);
        std::printf("  %-42s %10.3f %8.2f %10.1f\n", "readrecord", 1e3 * tr, tr / ts,
                    1e9 * tr / static_cast<double>(r.p.size()));
        std::printf("  %-42s %10.3f %8.2f\n", "oscpeaks, 111 periods, 5 % (the unit)", 1e3 * ts,
                    1.0);
    } else {
        std::printf("(no PEER record at %s: skipped)\n", peer.c_str());
    }
    const std::string text = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/record_timing_two_columns.txt";
    std::FILE* out = std::fopen(text.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", text.c_str());
        return 1;
    }
    for (int k = 0; k < 1000000; ++k) {
        const double t = k * 0.005;
        std::fprintf(out, "%.3f %.12f\n", t, 0.01 * std::sin(0.37 * (k + 1)) * std::exp(-t / 2000));
    }
    std::fclose(out);
    const double bytes = static_cast<double>(freadAll(text));
    const double tf = bestOf(5, [&] { freadAll(text); });
    const double tr = bestOf(5, [&] { readOrSay(text); });
    std::printf("two-column text, 1e6 lines, %.1f MB\n", bytes / 1e6);
    std::printf("  %-42s %10.3f %8.2f\n", "fread of its bytes (the unit)", 1e3 * tf, 1.0);
    // A sample a line (with its time).
    std::printf("  %-42s %10.3f %8.2f %10.1f\n", "readrecord", 1e3 * tr, tr / tf, 1e9 * tr / 1e6);
    std::remove(text.c_str());
    return 0;
}
