// Benchmarks of the spectrum sweep on each of its paths against the plain
// loop and the roof in the same run, and of the time-history routine
// against the bound set by its two serial divisions per step. Prints Google
// Benchmark's table, then the summary (bench/sweep_summary.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "oscillators/linear_accel_response.h"
#include "sweep_summary.h"

namespace {

const std::vector<SweepJob>& jobs()
{
    static const std::vector<SweepJob> all = sweepJobs();
    return all;
}

void sweep(benchmark::State& state, const SweepJob* job, Path path)
{
    if (!pathAvailable(path)) {
        state.SkipWithError("path not available on this processor");
        return;
    }
    const int nd = static_cast<int>(job->zetas.size()), np = static_cast<int>(job->periods.size());
    std::vector<double> table(job->zetas.size() * job->periods.size());
    for (auto _ : state) {
        peakResponseSweepOn(path, job->dt, job->zetas.data(), nd, job->periods.data(), np,
                            job->record.data(), static_cast<int>(job->record.size()), table.data());
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_osc_substep"] =
        benchmark::Counter(job->oscillatorSubsteps, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

constexpr long long ROOF_CHUNKS = 1000;

void roof(benchmark::State& state, Path path, int chains)
{
    const RoofRun run = roofOf(path);
    if (run == nullptr || !pathAvailable(path)) {
        state.SkipWithError("path not available on this processor");
        return;
    }
    alignas(64) static double excitation[2 * EXCITATION_CHUNK];
    for (int s = 0; s < 2 * EXCITATION_CHUNK; ++s) {
        excitation[s] = 1.0 + (s % EXCITATION_CHUNK) / 1024.0;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(chains, ROOF_CHUNKS, excitation));
    }
    state.counters["per_osc_substep"] = benchmark::Counter(
        static_cast<double>(ROOF_CHUNKS) * EXCITATION_CHUNK * chains * lanesOf(path),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr int HISTORY_SAMPLES = 2000000;

void timeHistory(benchmark::State& state)
{
    const double dt = 0.01;
    const std::vector<double> p = benchRecord(HISTORY_SAMPLES, dt);
    std::vector<double> u(p.size()), v(p.size()), a(p.size());
    for (auto _ : state) {
        linearAccelResponse(dt, 0.05, 1.0, p.data(), HISTORY_SAMPLES, u.data(), v.data(), a.data());
        benchmark::DoNotOptimize(u.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_step"] =
        benchmark::Counter(HISTORY_SAMPLES - 1.0, benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// Latency of one double operation: a chain of a million, each waiting for
// the one before. The operand comes through DoNotOptimize so that nothing is
// folded; the chain keeps its value bounded (c / x alternates, x * 1 and
// x + 0 stay put).
constexpr int CHAIN = 1000000;

template <typename Step>
void operationLatency(benchmark::State& state, double c, Step step)
{
    double x = 1.2;
    benchmark::DoNotOptimize(c);
    for (auto _ : state) {
        for (int i = 0; i < CHAIN; ++i) {
            x = step(c, x);
        }
        benchmark::DoNotOptimize(x);
    }
    state.counters["latency"] = benchmark::Counter(
        CHAIN, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void divisionLatency(benchmark::State& state)
{
    operationLatency(state, 1.5, [](double c, double x) { return c / x; });
}

void multiplicationLatency(benchmark::State& state)
{
    operationLatency(state, 1.0, [](double c, double x) { return x * c; });
}

void additionLatency(benchmark::State& state)
{
    operationLatency(state, 0.0, [](double c, double x) { return x + c; });
}

// Google Benchmark's console table, while keeping for every benchmark the
// fastest repetition's time per iteration (the least disturbed by the rest
// of the machine), for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;  // seconds per iteration

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Each repetition, or the "min" statistic where only the
            // aggregates are reported (--benchmark_report_aggregates_only).
            const bool repetition = run.run_type == Run::RT_Iteration;
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (!(repetition || fastest) || run.error_occurred || run.iterations == 0) {
                continue;
            }
            const std::string name = run.run_name.function_name;
            const double perIteration =
                run.real_accumulated_time / static_cast<double>(run.iterations);
            const auto it = best.find(name);
            if (it == best.end() || perIteration < it->second) {
                best[name] = perIteration;
            }
        }
    }

    double get(const std::string& name) const
    {
        const auto it = best.find(name);
        return it == best.end() ? NAN : it->second;
    }
};

std::string sweepName(const SweepJob& job, Path path)
{
    return "sweep/" + job.name + "/" + pathName(path);
}

std::string roofName(Path path, int chains)
{
    return std::string("roof/") + pathName(path) + "/" + std::to_string(chains);
}

void printSummary(const SummaryReporter& r)
{
    SweepTimes t;
    t.roof.fill(NAN);
    t.roofChains.fill(0);
    for (int p = 1; p < PATH_COUNT; ++p) {
        for (const int chains : ROOF_CHAINS) {
            const double s = r.get(roofName(EVERY_PATH[p], chains));
            const double ns = s * 1e9 /
                              (static_cast<double>(ROOF_CHUNKS) * EXCITATION_CHUNK * chains *
                               lanesOf(EVERY_PATH[p]));
            if (ns < t.roof[p] || (std::isnan(t.roof[p]) && !std::isnan(ns))) {
                t.roof[p] = ns;
                t.roofChains[p] = chains;
            }
        }
    }
    for (const SweepJob& job : jobs()) {
        std::array<double, PATH_COUNT> s;
        for (int p = 0; p < PATH_COUNT; ++p) {
            s[p] = r.get(sweepName(job, EVERY_PATH[p]));
        }
        t.seconds.push_back(s);
    }
    std::printf("\n");
    printSweepTable(jobs(), t);

    // The time-history recurrence: v[i+1] waits for du, which is divided by
    // the stiffness, and then for 3*du divided by dt: two divisions in series
    // each step. Every cycle of the recurrence (through v, through a, or
    // alternating) also holds six multiplications or additions.
    const double div = r.get("latency/division") / CHAIN,
                 mul = r.get("latency/multiplication") / CHAIN,
                 add = r.get("latency/addition") / CHAIN;
    const double step = r.get("linearAccelResponse/2M") / (HISTORY_SAMPLES - 1.0);
    const double divisionBound = 2 * div;
    const double pathBound = std::fmax(2 * div + 2 * mul + 4 * add, 2 * div + mul + 5 * add);
    std::printf("\nTime history, %d samples: %.3f ns per step\n", HISTORY_SAMPLES, step * 1e9);
    std::printf("  latency: division %.3f ns, multiplication %.3f ns, addition %.3f ns\n",
                div * 1e9, mul * 1e9, add * 1e9);
    std::printf("  bound from the two serial divisions: %.3f ns per step, achieved/bound %.2f\n",
                divisionBound * 1e9, step / divisionBound);
    std::printf(
        "  bound from the whole critical path (2 div + 6 mul/add): %.3f ns, achieved/bound %.2f\n",
        pathBound * 1e9, step / pathBound);
}

}  // namespace

// The fastest repetition, beside Google Benchmark's mean, median and spread.
double fastestOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

int main(int argc, char** argv)
{
    for (const SweepJob& job : jobs()) {
        for (const Path path : EVERY_PATH) {
            benchmark::RegisterBenchmark(sweepName(job, path).c_str(), sweep, &job, path)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->ComputeStatistics("min", fastestOf);
        }
    }
    for (int p = 1; p < PATH_COUNT; ++p) {
        for (const int chains : ROOF_CHAINS) {
            benchmark::RegisterBenchmark(roofName(EVERY_PATH[p], chains).c_str(), roof,
                                         EVERY_PATH[p], chains)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->ComputeStatistics("min", fastestOf);
        }
    }
    benchmark::RegisterBenchmark("linearAccelResponse/2M", timeHistory)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ComputeStatistics("min", fastestOf);
    benchmark::RegisterBenchmark("latency/division", divisionLatency)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastestOf);
    benchmark::RegisterBenchmark("latency/multiplication", multiplicationLatency)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastestOf);
    benchmark::RegisterBenchmark("latency/addition", additionLatency)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastestOf);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
