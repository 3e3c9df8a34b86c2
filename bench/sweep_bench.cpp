// Benchmarks of the spectrum sweep on each of its paths, against the plain
// loop in the same run, and of the time-history routine against the bound
// set by its two serial divisions per step. Prints Google Benchmark's table,
// then a summary of the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "linear_accel_reference.h"
#include "linear_accel_response.h"
#include "peak_response_sweep.h"
#include "sweep_jobs.h"
#include "sweep_paths.h"
#include "test_records.h"

namespace {

const std::vector<SweepJob>& jobs()
{
    static const std::vector<SweepJob> all = sweepJobs();
    return all;
}

struct PathName {
    SweepPath path;
    const char* name;
};
const PathName PATHS[] = {
    {SWEEP_SCALAR, "scalar"}, {SWEEP_SSE2, "sse2"}, {SWEEP_AVX, "avx"}, {SWEEP_AVX2, "avx2"}};

void sweep(benchmark::State& state, const SweepJob* job, SweepPath path)
{
    if (!sweepPathAvailable(path)) {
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
    state.counters["per_osc_substep"] = benchmark::Counter(
        job->oscillatorSubsteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr int HISTORY_SAMPLES = 2000000;

// The routine, or the same recurrence reading its state back from the
// output arrays as it is written (the plain loop it replaced).
void timeHistory(benchmark::State& state, bool readBack)
{
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(HISTORY_SAMPLES, dt);
    std::vector<double> u(p.size()), v(p.size()), a(p.size());
    for (auto _ : state) {
        if (readBack) {
            linearAccelResponseReadBack(dt, 0.05, 1.0, p.data(), HISTORY_SAMPLES, u.data(), v.data(),
                                        a.data());
        } else {
            linearAccelResponse(dt, 0.05, 1.0, p.data(), HISTORY_SAMPLES, u.data(), v.data(), a.data());
        }
        benchmark::DoNotOptimize(u.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_step"] = benchmark::Counter(
        HISTORY_SAMPLES - 1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Latency of one double operation: a chain of a million, each waiting for
// the one before. The operand comes through DoNotOptimize so that nothing is
// folded; the chain keeps its value bounded (c / x alternates, x * 1 and
// x + 0 stay put).
constexpr int CHAIN = 1000000;

// The chain x = step(c, x), c = operand hidden from the optimiser.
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
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) {
                continue;
            }
            std::string name = run.run_name.function_name;
            const double perIteration = run.real_accumulated_time / static_cast<double>(run.iterations);
            const auto it = best.find(name);
            if (it == best.end() || perIteration < it->second) {
                best[name] = perIteration;
            }
        }
    }
};

void printSummary(const SummaryReporter& r)
{
    const auto get = [&](const std::string& name) {
        const auto it = r.best.find(name);
        return it == r.best.end() ? NAN : it->second;
    };
    std::printf("\nSpectrum sweep (fastest repetition; ratio = plain loop time / path time)\n");
    std::printf("%-8s %14s %-7s %10s %16s %8s\n", "job", "osc-substeps", "path", "ms", "ns/osc-substep",
                "ratio");
    for (const SweepJob& job : jobs()) {
        const double scalar = get(std::string("sweep/") + job.name + "/scalar");
        for (const PathName& p : PATHS) {
            const double t = get(std::string("sweep/") + job.name + "/" + p.name);
            if (std::isnan(t)) {
                continue;
            }
            std::printf("%-8s %14.0f %-7s %10.2f %16.3f %8.2f\n", job.name, job.oscillatorSubsteps, p.name,
                        t * 1e3, t * 1e9 / job.oscillatorSubsteps, scalar / t);
        }
    }
    std::printf("peakResponseSweep takes the %s path here.\n",
                PATHS[fastestSweepPath()].name);

    // The time-history recurrence: v[i+1] waits for du, which is divided by
    // the stiffness, and then for 3*du divided by dt: two divisions in series
    // each step. Every cycle of the recurrence (through v, through a, or
    // alternating) also holds six multiplications or additions.
    const double div = get("latency/division") / CHAIN, mul = get("latency/multiplication") / CHAIN,
                 add = get("latency/addition") / CHAIN;
    const double step = get("linearAccelResponse/2M") / (HISTORY_SAMPLES - 1.0);
    const double readBack = get("linearAccelResponse/2M/read-back") / (HISTORY_SAMPLES - 1.0);
    const double divisionBound = 2 * div;
    const double pathBound = std::fmax(2 * div + 2 * mul + 4 * add, 2 * div + mul + 5 * add);
    std::printf("\nTime history, %d samples: %.3f ns per step (state read back from the outputs: "
                "%.3f ns, %.2f times as long)\n",
                HISTORY_SAMPLES, step * 1e9, readBack * 1e9, readBack / step);
    std::printf("  latency: division %.3f ns, multiplication %.3f ns, addition %.3f ns\n", div * 1e9,
                mul * 1e9, add * 1e9);
    std::printf("  bound from the two serial divisions: %.3f ns per step, achieved/bound %.2f\n",
                divisionBound * 1e9, step / divisionBound);
    std::printf("  bound from the whole critical path (2 div + 6 mul/add): %.3f ns, achieved/bound %.2f\n",
                pathBound * 1e9, step / pathBound);
}

}  // namespace

int main(int argc, char** argv)
{
    for (const SweepJob& job : jobs()) {
        for (const PathName& p : PATHS) {
            benchmark::RegisterBenchmark((std::string("sweep/") + job.name + "/" + p.name).c_str(), sweep,
                                         &job, p.path)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("linearAccelResponse/2M", timeHistory, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("linearAccelResponse/2M/read-back", timeHistory, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("latency/division", divisionLatency)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("latency/multiplication", multiplicationLatency)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("latency/addition", additionLatency)->Unit(benchmark::kMillisecond);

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
