// The three jobs the spectrum sweep is timed on, shared by the benchmarks.
#pragma once

#include <cmath>
#include <vector>

#include "substep_count.h"
#include "test_records.h"

struct SweepJob {
    const char* name;
    double dt;
    std::vector<double> zetas, periods, record;
    double oscillatorSubsteps;  // the work: the sum over all pairs of (nr - 1) * n
};

// np periods log-spaced from `from` to `to`, every damping ratio of zetas,
// a broadband record of nr samples at spacing dt.
inline SweepJob makeSweepJob(const char* name, int nr, double dt, std::vector<double> zetas, int np,
                             double from, double to)
{
    SweepJob job{name, dt, zetas, {}, syntheticRecord(nr, dt), 0.0};
    for (int j = 0; j < np; ++j) {
        const double T = from * std::pow(to / from, j / (np - 1.0));
        job.periods.push_back(T);
        job.oscillatorSubsteps += static_cast<double>(zetas.size()) * (nr - 1) * substepCount(dt, T);
    }
    return job;
}

// typical: a record of a few tens of seconds; big: a long, finely sampled one
// over a wide band of periods; short: periods down to a tenth of the step,
// where nearly every period has its own substep count.
inline std::vector<SweepJob> sweepJobs()
{
    const std::vector<double> five = {0.0, 0.02, 0.05, 0.1, 0.2};
    return {
        makeSweepJob("typical", 4000, 0.01, five, 100, 0.01, 10.0),
        makeSweepJob("big", 40000, 0.005, five, 300, 0.01, 20.0),
        makeSweepJob("short", 4000, 0.01, {0.02, 0.05}, 60, 0.001, 0.1),
    };
}
