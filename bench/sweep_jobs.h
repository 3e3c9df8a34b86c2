// The jobs the spectrum sweep is timed on, shared by the benchmarks.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/read_record.h"
#include "oscillators/substep_count.h"
#include "tables/nga_west2_periods.h"

struct SweepJob {
    std::string name;
    double dt;
    std::vector<double> zetas, periods, record;
    double oscillatorSubsteps;  // the work: the sum over all pairs of (nr - 1) * n
};

// A broadband record: a decaying sum of harmonics plus a small reproducible
// jitter, so that every period of interest is excited.
inline std::vector<double> benchRecord(int n, double dt)
{
    std::vector<double> p(static_cast<std::size_t>(n));
    std::uint64_t state = 12345;
    for (int k = 0; k < n; ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double jitter = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
        const double t = k * dt;
        p[static_cast<std::size_t>(k)] =
            t * std::exp(-0.4 * t) *
                (std::sin(7.0 * t) + 0.6 * std::sin(19.0 * t + 1.0) + 0.3 * std::sin(53.0 * t)) +
            0.05 * jitter;
    }
    return p;
}

inline SweepJob makeSweepJob(std::string name, double dt, std::vector<double> zetas,
                             std::vector<double> periods, std::vector<double> record)
{
    SweepJob job{name, dt, zetas, periods, record, 0.0};
    for (const double T : periods) {
        job.oscillatorSubsteps += static_cast<double>(zetas.size()) *
                                  (static_cast<double>(record.size()) - 1) * substepCount(dt, T);
    }
    return job;
}

// np periods log-spaced from `from` to `to`.
inline std::vector<double> logSpaced(int np, double from, double to)
{
    std::vector<double> v;
    for (int j = 0; j < np; ++j) {
        v.push_back(np == 1 ? from : from * std::pow(to / from, j / (np - 1.0)));
    }
    return v;
}

// The samples of a record file and its step, read as readrecord reads
// them, or nothing when it cannot be read.
inline std::vector<double> readSamples(const std::string& path, double* dt)
{
    try {
        RecordRead r = readRecord(path, RecordOptions{});
        *dt = r.dt;
        return r.p;
    } catch (const RecordError&) {
        return {};
    }
}

// The 111 periods of PEER's NGA-West2 spectra (those of
// ../shared/data/peer/peer_nga_west2.json.gz), from their one definition.
inline std::vector<double> ngaWest2Periods()
{
    int n = 0;
    const double* T = ngaWest2Periods(&n);
    return std::vector<double>(T, T + n);
}

// typical: a record of a few tens of seconds; big: a long, finely sampled
// one over a wide band of periods; short: periods down to a tenth of the
// step, where nearly every period has its own substep count; peer: a real
// 16,396-sample record at 0.005 s with PEER's periods and damping ratios
// (left out when the record is absent); distinct: 20,000 periods of 20,000
// distinct counts on a 2-sample record; one-pair and short-record: small
// calls, which must not pay for the machinery.
inline std::vector<SweepJob> sweepJobs()
{
    const std::vector<double> five = {0.0, 0.02, 0.05, 0.1, 0.2};
    std::vector<SweepJob> jobs = {
        makeSweepJob("typical", 0.01, five, logSpaced(100, 0.01, 10.0), benchRecord(4000, 0.01)),
        makeSweepJob("big", 0.005, five, logSpaced(300, 0.01, 20.0), benchRecord(40000, 0.005)),
        makeSweepJob("short", 0.01, {0.02, 0.05}, logSpaced(60, 0.001, 0.1),
                     benchRecord(4000, 0.01)),
    };
#if defined(OSC_DATA_DIR)
    double dt = 0.0;
    const std::vector<double> peer =
        readSamples(std::string(OSC_DATA_DIR) + "/peer/RSN8883_14383980_13849360.AT2", &dt);
    if (!peer.empty()) {
        jobs.push_back(makeSweepJob(
            "peer", dt, {0.005, 0.01, 0.02, 0.03, 0.05, 0.07, 0.1, 0.15, 0.2, 0.25, 0.3},
            ngaWest2Periods(), peer));
    }
#endif
    std::vector<double> distinct;
    for (int n = 1; n <= 20000; ++n) {
        distinct.push_back(0.01 / (0.1 * (n - 0.5)));  // the count n
    }
    jobs.push_back(makeSweepJob("distinct", 0.01, {0.05}, distinct, {0.0, 1.0}));
    jobs.push_back(makeSweepJob("one-pair", 0.01, {0.05}, {1.0}, benchRecord(4000, 0.01)));
    jobs.push_back(
        makeSweepJob("short-record", 0.01, five, logSpaced(20, 0.05, 5.0), benchRecord(50, 0.01)));
    return jobs;
}
