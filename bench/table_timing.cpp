// The record-set engine (writeTable) on the NGA-West2 shape, timed with the
// standard clock in one run: a list of 2,000 PEER pairs (the data folder's
// two pairs, listed over and over, written into the build tree) at the 111
// NGA-West2 periods, RotD50 and RotD100, at 1 damping ratio (5 %) and at
// NGA-West2's 11 (0.5 % to 30 %). For each: the table on one thread over
// the first pairs of the list, rotdPeaks alone on the same pairs (read
// once), taking turns with it, and the table on every thread over the
// whole list. It prints the pairs per second, the table's cost over
// rotdPeaks alone on one thread (the share not spent in rotdPeaks, and the
// pair's measures' share, pairMotionMeasures timed alone too), how far
// the threads scale (beside rotdPeaks alone on as many threads), and the
// NGA-West2 set (21,540 pairs at 11 damping ratios) extrapolated to 15
// cores. The goals: one thread at most 1.5 times rotdPeaks alone; all
// threads at least half the cores; the NGA-West2 set under a minute on 15
// cores.
//   table_timing [DATA_DIR [ONE_THREAD_PAIRS]]
// DATA_DIR defaults to $OSC_DATA_DIR (the PEER files under peer/);
// ONE_THREAD_PAIRS (default 400 at 1 damping ratio, a tenth of it at 11)
// sets how many pairs the one-thread turns take.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "measures/ground_motion_measures.h"
#include "processor_name.h"
#include "records/read_record.h"
#include "oscillators/rotd_peaks.h"
#include "oscillators/rotd_tuning.h"
#include "tables/nga_west2_periods.h"
#include "tables/record_table.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* const PAIRS[2][2] = {
    {"RSN8883_14383980_13849360.AT2", "RSN8883_14383980_13849090.AT2"},
    {"RSN8884_14383980_13873360.AT2", "RSN8884_14383980_13873090.AT2"}};

// NGA-West2's damping ratios.
const std::vector<double> ELEVEN = {0.005, 0.01, 0.02, 0.03, 0.05, 0.07, 0.1, 0.15, 0.2, 0.25, 0.3};

// A list of count pairs, the data folder's two in turn.
std::string writeList(const std::string& data, int count, const std::string& name)
{
    const std::string file = std::string(OSC_BENCH_WORK) + "/" + name;
    std::ofstream out(file);
    for (int i = 0; i < count; ++i) {
        out << data << "/peer/" << PAIRS[i % 2][0] << " " << data << "/peer/" << PAIRS[i % 2][1]
            << "\n";
    }
    return file;
}

double tableSeconds(const std::string& list, TableOptions options, int workers)
{
    options.workers = workers;
    TableOutput quiet;
    const Clock::time_point start = Clock::now();
    const TableSummary s = writeTable(
        "table_timing", list, std::string(OSC_BENCH_WORK) + "/table_timing.csv", options, quiet);
    const double took = secondsSince(start);
    if (s.failed > 0) {
        std::fprintf(stderr, "table_timing: %d records failed\n", s.failed);
        std::exit(1);
    }
    return took;
}

struct Pair {
    double dt;
    std::vector<double> p1, p2;
};

// rotdPeaks on count pairs, the two in turn, as the table calls it.
double rotdSeconds(const std::vector<Pair>& pairs, const TableOptions& o, int count)
{
    const int np = static_cast<int>(o.periods.size());
    const int nd = static_cast<int>(o.zetas.size());
    const int nq = static_cast<int>(o.percentiles.size());
    std::vector<double> table(static_cast<std::size_t>(np * nd * nq));
    std::vector<double> scratch(static_cast<std::size_t>(ROTD_SCRATCH));
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const Pair& p = pairs[static_cast<std::size_t>(i % 2)];
        rotdPeaks(p.dt, o.zetas.data(), nd, o.periods.data(), np, p.p1.data(), p.p2.data(),
                  static_cast<int>(p.p1.size()), o.percentiles.data(), nq, table.data(),
                  scratch.data());
    }
    return secondsSince(start);
}

// rotdPeaks alone on count pairs shared out among threads threads, each
// with its own scratch: how far the spectra themselves scale here.
double rotdAllSeconds(const std::vector<Pair>& pairs, const TableOptions& o, int count, int threads)
{
    std::vector<std::thread> pool;
    const Clock::time_point start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        const int share = count / threads + (t < count % threads ? 1 : 0);
        pool.emplace_back([&pairs, &o, share] { rotdSeconds(pairs, o, share); });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    return secondsSince(start);
}

// The pair's measures (PGA to D5-95) on count pairs, as the table takes
// them beside the spectra.
double measuresSeconds(const std::vector<Pair>& pairs, const TableOptions& o, int count)
{
    std::vector<GroundMotionMeasures> m(o.percentiles.size());
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const Pair& p = pairs[static_cast<std::size_t>(i % 2)];
        pairMotionMeasures(p.dt, p.p1.data(), p.p2.data(), static_cast<int>(p.p1.size()), 1.0,
                           o.percentiles.data(), static_cast<int>(o.percentiles.size()), m.data());
    }
    return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* env = std::getenv("OSC_DATA_DIR");
    const std::string data = argc > 1 ? argv[1] : env ? env : OSC_DATA_DIR;
    const int asked = argc > 2 ? std::atoi(argv[2]) : 0;
    std::vector<Pair> pairs;
    for (const auto& names : PAIRS) {
        try {
            RecordRead a = readRecord(data + "/peer/" + names[0], RecordOptions());
            RecordRead b = readRecord(data + "/peer/" + names[1], RecordOptions());
            pairs.push_back(Pair{a.dt, a.p, b.p});
        } catch (const RecordError& e) {
            std::fprintf(stderr, "table_timing: %s\n", e.text().c_str());
            return 77;
        }
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int wholeList = 2000;
    const std::string whole = writeList(data, wholeList, "table_timing_list.txt");
    std::printf(
        "processor: %s, %d threads; %d PEER pairs (2 distinct, 16,396 and 16,596 "
        "samples), 111 periods, RotD50 and RotD100\n\n",
        processorName().c_str(), cores, wholeList);
    std::printf("%-9s %7s %10s %10s %7s %9s %9s %10s %9s %8s %10s %9s\n", "damping", "pairs1",
                "rotd 1/s", "table 1/s", "ratio", "not rotd", "measures", "table N/s", "scaling",
                "of cores", "rotd N/s", "scaling");
    double nga = 0;
    for (int nd : {1, 11}) {
        TableOptions o;
        int count = 0;
        const double* periods = ngaWest2Periods(&count);
        o.periods.assign(periods, periods + count);
        o.zetas = nd == 1 ? std::vector<double>{0.05} : ELEVEN;
        o.percentiles = {50, 100};
        const int one =
            asked > 0 ? (nd == 1 ? asked : std::max(2, asked / 10)) : (nd == 1 ? 400 : 40);
        const std::string shortList = writeList(data, one, "table_timing_one.txt");
        // Three turns each, taking turns; the fastest of each.
        double rotd = 1e30, table = 1e30, measures = 1e30;
        for (int turn = 0; turn < 3; ++turn) {
            rotd = std::min(rotd, rotdSeconds(pairs, o, one));
            table = std::min(table, tableSeconds(shortList, o, 1));
            measures = std::min(measures, measuresSeconds(pairs, o, one));
        }
        const double all = tableSeconds(whole, o, 0);
        const double rotdAll = rotdAllSeconds(pairs, o, wholeList, cores);
        const double rotdRate = one / rotd, oneRate = one / table, allRate = wholeList / all;
        const double scaling = allRate / oneRate;
        std::printf(
            "%-9s %7d %10.1f %10.1f %7.3f %8.1f%% %8.1f%% %10.1f %9.2f %7.0f%% %10.1f %9.2f\n",
            nd == 1 ? "5 %" : "11 ratios", one, rotdRate, oneRate, table / rotd,
            100 * (1 - rotd / table), 100 * measures / table, allRate, scaling,
            100 * scaling / cores, wholeList / rotdAll, wholeList / rotdAll / rotdRate);
        if (nd == 11) {
            nga = 21540 / allRate;
        }
    }
    std::printf(
        "\nratio: the table's time on one thread over rotdPeaks alone (goal <= 1.5); not rotd: "
        "its share not in rotdPeaks;\nmeasures: the share of the pair's measures (PGA to "
        "D5-95, pairMotionMeasures timed alone);\nscaling: all threads' pairs per second over "
        "one thread's (goal >= half the cores);\nrotd N/s: rotdPeaks alone on as many "
        "threads, and its scaling, for comparison.\n");
    std::printf(
        "NGA-West2 set, 21,540 pairs at 11 damping ratios: %.0f s here on %d threads, "
        "%.0f s on 15 cores at this pace per core (goal < 60 s).\n",
        nga, cores, nga * cores / 15.0);
    return 0;
}
