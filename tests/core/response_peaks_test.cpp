// The five response spectra: against closed forms of the step response and
// of a damped harmonic steady state, against their definitions computed from
// whole histories (response_peaks_brute_force.h) and the pseudo-acceleration sweep
// bit for bit, and every vector path against the plain loop bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "oscillators/peak_response_sweep_scalar.h"
#include "oscillators/response_peaks.h"
#include "oscillators/response_peaks_scalar.h"
#include "response_peaks_brute_force.h"
#include "oscillators/substep_count.h"
#include "oscillators/sweep_kernel.h"
#include "oscillators/sweep_paths.h"
#include "test_records.h"
#include "two_pi.h"
#include "double_bits.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const char* const NAMES[SPECTRA_COUNT] = {"SD", "PSV", "PSA", "SV", "SA"};

std::string hex(double d)
{
    char s[64];
    std::snprintf(s, sizeof s, "%a (0x%016llx)", d, static_cast<unsigned long long>(bitsOf(d)));
    return s;
}

struct Job {
    double dt;
    std::vector<double> zetas, periods, record;
};

// The five tables of a job, each with one guard element past its end.
struct Tables {
    std::vector<double> t[SPECTRA_COUNT];
    double* p[SPECTRA_COUNT];
    explicit Tables(std::size_t size)
    {
        for (int s = 0; s < SPECTRA_COUNT; ++s) {
            t[s].assign(size + 1, -7.0);
            p[s] = t[s].data();
        }
    }
};

enum Way { PLAIN_LOOP, BRUTE_FORCE };

Tables spectraOf(const Job& job, Way way)
{
    const int nd = static_cast<int>(job.zetas.size());
    const int np = static_cast<int>(job.periods.size());
    const int nr = static_cast<int>(job.record.size());
    Tables r(job.zetas.size() * job.periods.size());
    if (way == PLAIN_LOOP) {
        responseSpectraScalar(job.dt, job.zetas.data(), nd, job.periods.data(), np,
                              job.record.data(), nr, r.p);
        return r;
    }
    for (std::size_t i = 0; i < job.zetas.size(); ++i) {
        for (std::size_t j = 0; j < job.periods.size(); ++j) {
            double out[SPECTRA_COUNT];
            spectraBruteForce(job.dt, job.zetas[i], job.periods[j], job.record.data(), nr, out);
            for (int s = 0; s < SPECTRA_COUNT; ++s) {
                r.t[s][i * job.periods.size() + j] = out[s];
            }
        }
    }
    return r;
}

Tables spectraOn(Path path, const Job& job)
{
    Tables r(job.zetas.size() * job.periods.size());
    responseSpectraOn(path, job.dt, job.zetas.data(), static_cast<int>(job.zetas.size()),
                      job.periods.data(), static_cast<int>(job.periods.size()), job.record.data(),
                      static_cast<int>(job.record.size()), r.p);
    return r;
}

// Every entry of every table bit for bit, the guards included.
void expectSameBits(const Job& job, const Tables& got, const Tables& want, const std::string& what)
{
    int reported = 0;
    const std::size_t np = job.periods.size();
    for (int s = 0; s < SPECTRA_COUNT; ++s) {
        for (std::size_t e = 0; e < got.t[s].size(); ++e) {
            if (bitsOf(got.t[s][e]) != bitsOf(want.t[s][e]) && reported++ < 5) {
                ADD_FAILURE() << what << ": " << NAMES[s] << " entry " << e << " (zeta "
                              << (np ? job.zetas[e / np] : 0) << ", T "
                              << (np ? job.periods[e % np] : 0) << "): got " << hex(got.t[s][e])
                              << ", want " << hex(want.t[s][e]);
            }
        }
    }
    EXPECT_EQ(reported, 0) << what << ": " << reported << " entries differ";
}

std::vector<double> logSpaced(int n, double from, double to)
{
    std::vector<double> v;
    for (int j = 0; j < n; ++j) {
        v.push_back(n == 1 ? from : from * std::pow(to / from, j / (n - 1.0)));
    }
    return v;
}

// Random jobs (magnitudes from subnormal to overflowing) and every edge of
// the sweep: refused and unstepped periods, damping ratios at and past plus
// and minus one, NaN and infinite samples, steps that give no substep.
std::vector<Job> edgeJobs()
{
    std::vector<Job> jobs;
    std::mt19937_64 rng(20261225);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 10; ++trial) {
        Job job;
        job.dt = 0.005 + 0.02 * unit(rng);
        job.record = syntheticRecord(40 + static_cast<int>(300 * unit(rng)), job.dt,
                                     500 + static_cast<std::uint64_t>(trial));
        const double scale = (trial == 3) ? 1e-310 : (trial == 7) ? 1e305 : 1.0 + 9 * unit(rng);
        for (double& s : job.record) {
            s *= scale;
        }
        for (int i = 1 + static_cast<int>(6 * unit(rng)); i > 0; --i) {
            job.zetas.push_back(0.3 * unit(rng));
        }
        for (int j = 1 + static_cast<int>(30 * unit(rng)); j > 0; --j) {
            job.periods.push_back(job.dt * 0.2 * std::pow(500.0, unit(rng)));
        }
        jobs.push_back(job);
    }
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(200, dt);
    const std::vector<double> periods = {0.0,   -0.0,  -0.5,  1e-310, NaN,    Inf,  -Inf,
                                         1e300, 2e4,   1e-12, 0.1,    0.0999, 0.05, 1e-3,
                                         3e-4,  0.777, 2.5,   1e-4,   3e-308};
    const std::vector<double> zetas = {0.05, 1.0, -1.0, 1.5, NaN, Inf, -0.3, 0.0, 0.999999};
    std::vector<std::vector<double>> records = {p, {}, {2.5}, {2.5, -1.0}, {0.0, 0.0, 0.0}};
    for (const double bad : {NaN, Inf, -Inf}) {
        for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{199}}) {
            std::vector<double> q = p;
            q[at] = bad;
            records.push_back(q);
        }
    }
    std::vector<double> huge = p;
    for (double& s : huge) {
        s *= 1e300;
    }
    records.push_back(huge);
    for (const auto& r : records) {
        jobs.push_back({dt, zetas, periods, r});
    }
    for (const double step : {0.0, -0.01, NaN, Inf}) {
        jobs.push_back({step, zetas, periods, p});
    }
    jobs.push_back({-dt, {0.05, 0.2}, {-0.5, 0.5, -2.0}, p});
    return jobs;
}

}  // namespace

TEST(ResponseSpectra, PlainLoopIsTheDefinitionBitForBit)
{
    const std::vector<Job> jobs = edgeJobs();
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        expectSameBits(jobs[k], spectraOf(jobs[k], PLAIN_LOOP), spectraOf(jobs[k], BRUTE_FORCE),
                       "job " + std::to_string(k));
    }
}

TEST(ResponseSpectra, PseudoAccelerationIsTheSweepsTableBitForBit)
{
    for (const Job& job : edgeJobs()) {
        const std::size_t size = job.zetas.size() * job.periods.size();
        std::vector<double> sweep(size + 1, -7.0);
        peakResponseSweepScalar(job.dt, job.zetas.data(), static_cast<int>(job.zetas.size()),
                                job.periods.data(), static_cast<int>(job.periods.size()),
                                job.record.data(), static_cast<int>(job.record.size()),
                                sweep.data());
        const Tables t = spectraOf(job, PLAIN_LOOP);
        for (std::size_t e = 0; e < size; ++e) {
            ASSERT_EQ(bitsOf(t.t[SPECTRUM_PSA][e]), bitsOf(sweep[e]))
                << "entry " << e << ": " << hex(t.t[SPECTRUM_PSA][e]) << " vs " << hex(sweep[e]);
            // Undamped, the total acceleration is w^2 x: SA is PSA exactly.
            const double zeta = job.zetas[e / job.periods.size()];
            if (zeta == 0.0 && std::isfinite(job.dt) && job.dt > 0) {
                EXPECT_EQ(bitsOf(t.t[SPECTRUM_SA][e]), bitsOf(sweep[e])) << "entry " << e;
            }
        }
    }
}

// Step response: a load of 1 from t = 0 on (a record of ones), for which the
// recurrence is exact. From rest, with wd = w*sqrt(1 - z^2),
//   x = (1 - exp(-z*w*t)*(cos(wd*t) + (z*w/wd)*sin(wd*t))) / w^2,
//   v = exp(-z*w*t)*sin(wd*t) / wd,
//   w^2*x + 2*z*w*v = 1 - x'' = 1 - exp(-z*w*t)*cos(wd*t + asin(z)) / sqrt(1 - z^2),
// with their first peaks, the largest, at wd*t = pi, acos(z) and pi - 2*asin(z):
//   SD = (1 + exp(-z*pi/s)) / w^2,  SV = exp(-z*acos(z)/s) / w,
//   SA = 1 + exp(-z*(pi - 2*asin(z))/s),  s = sqrt(1 - z^2);
// undamped 2/w^2, 1/w and 2. The peaks over the substep ends lie below these
// by at most the drop of a peak of curvature about w^2 over half a substep,
// (w*h)^2/8 relative, and never above them but for rounding.
TEST(ResponseSpectra, StepResponseAgainstItsClosedForm)
{
    const double T = 0.8;
    const double w = TWO_PI / T;
    const double pi = 3.14159265358979323846;
    for (const double dt : {T / 400.0, T / 1600.0}) {
        const std::vector<double> ones(static_cast<std::size_t>(3 * T / dt), 1.0);
        for (const double z : {0.0, 0.02, 0.05, 0.2, 0.5}) {
            const double s = std::sqrt(1.0 - z * z);
            const double want[SPECTRA_COUNT] = {(1.0 + std::exp(-z * pi / s)) / (w * w), 0.0, 0.0,
                                                std::exp(-z * std::acos(z) / s) / w,
                                                1.0 + std::exp(-z * (pi - 2.0 * std::asin(z)) / s)};
            const double h = dt / substepCount(dt, T);
            const double below = (w * h) * (w * h) / 8.0;
            for (const Path path : EVERY_PATH) {
                // Two periods, so that the vector paths group them.
                Job job{dt, {z}, {T, T}, ones};
                const Tables got = spectraOn(path, job);
                for (const int sp : {SPECTRUM_SD, SPECTRUM_SV, SPECTRUM_SA}) {
                    const double g = got.t[sp][0];
                    const double rel = (want[sp] - g) / want[sp];
                    EXPECT_TRUE(rel > -1e-12 && rel <= below)
                        << pathName(path) << " dt " << dt << " zeta " << z << " " << NAMES[sp]
                        << ": got " << g << ", want " << want[sp] << ", " << rel
                        << " below it (at most " << below << ")";
                }
                EXPECT_EQ(got.t[SPECTRUM_PSV][0], got.t[SPECTRUM_SD][0] * w);
                EXPECT_EQ(got.t[SPECTRUM_PSA][0], (got.t[SPECTRUM_SD][0] * w) * w);
            }
        }
    }
}

// Damped harmonic steady state: under p = sin(W t) the oscillator settles to
// x = X*sin(W t - phi), X = 1 / sqrt((w^2 - W^2)^2 + (2 z w W)^2), so
//   SD = X,  SV = W*X,  SA = X*sqrt(w^4 + (2 z w W)^2) = w^2*SD*sqrt(1 + (2 z W / w)^2).
// The forcing is switched on over 60 of its periods by the quintic
// 6u^5 - 15u^4 + 10u^3 (its first two derivatives continuous at both ends,
// so that what it leaves of the free vibration is of the order of
// 60/(w*ramp)^3, millionths of X), and the record goes on for 30 more
// periods. What is left: the grid, each peak lower by up to (W*dt)^2/8
// relative, and the record's linear interpolation of the sine, which
// changes the forcing's amplitude by about (W*dt)^2/12; held to
// (W*dt)^2/4 + 1e-5 relative. (A raised cosine over 40 periods, whose
// second derivative jumps, leaves up to 5e-4: this test sees it.)
TEST(ResponseSpectra, DampedHarmonicSteadyState)
{
    const double pi = 3.14159265358979323846;
    const double T = 0.5;
    const double w = TWO_PI / T;
    for (const double ratio : {0.5, 1.0, 1.7}) {
        const double W = ratio * w;
        const double dt = (2.0 * pi / W) / 500.0;
        const double ramp = 60 * (2.0 * pi / W);
        const int nr = static_cast<int>((ramp + 30 * (2.0 * pi / W)) / dt);
        std::vector<double> p(static_cast<std::size_t>(nr));
        for (int k = 0; k < nr; ++k) {
            const double t = k * dt;
            const double u = t < ramp ? t / ramp : 1.0;
            const double on = ((6.0 * u - 15.0) * u + 10.0) * u * u * u;
            p[static_cast<std::size_t>(k)] = on * std::sin(W * t);
        }
        const double tolerance = (W * dt) * (W * dt) / 4.0 + 1e-5;
        for (const double z : {0.05, 0.2, 0.5}) {
            const double X = 1.0 / std::sqrt((w * w - W * W) * (w * w - W * W) +
                                             (2 * z * w * W) * (2 * z * w * W));
            // SA's factor over w^2 * SD.
            const double factor = std::sqrt(1.0 + (2 * z * W / w) * (2 * z * W / w));
            const double want[SPECTRA_COUNT] = {X, 0.0, 0.0, W * X, w * w * X * factor};
            Job job{dt, {z, z}, {T}, p};
            const Tables got = spectraOn(fastestPath(), job);
            for (const int sp : {SPECTRUM_SD, SPECTRUM_SV, SPECTRUM_SA}) {
                const double rel = std::fabs(got.t[sp][0] - want[sp]) / want[sp];
                EXPECT_LE(rel, tolerance) << "W/w " << ratio << " zeta " << z << " " << NAMES[sp]
                                          << ": got " << got.t[sp][0] << ", want " << want[sp];
            }
            const double sd = got.t[SPECTRUM_SD][0];
            const double relation = got.t[SPECTRUM_SA][0] / (w * w * sd * factor);
            EXPECT_NEAR(relation, 1.0, tolerance) << "W/w " << ratio << " zeta " << z;
        }
    }
}

class SpectraPathTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        if (!pathAvailable(GetParam())) {
            GTEST_SKIP() << "this processor or build lacks the path";
        }
    }
    void expectPlainLoop(const Job& job, const std::string& what)
    {
        expectSameBits(job, spectraOn(GetParam(), job), spectraOf(job, PLAIN_LOOP), what);
    }
};

TEST_P(SpectraPathTest, RandomJobsAndEdges)
{
    const std::vector<Job> jobs = edgeJobs();
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        expectPlainLoop(jobs[k], "job " + std::to_string(k));
    }
}

TEST_P(SpectraPathTest, ListLengthsAroundTheVectorWidthsAndBatches)
{
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(90, dt, 77);
    const std::vector<double> zetaPool = logSpaced(13, 0.001, 0.4);
    for (int nd = 0; nd <= 13; nd += (nd < 4 ? 1 : 3)) {
        for (const int np : {0, 1, 2, 3, 5, 7, 8, 9, 13, 17}) {
            Job job{dt, std::vector<double>(zetaPool.begin(), zetaPool.begin() + nd),
                    logSpaced(np, 0.11, 3.0), p};
            expectPlainLoop(job, "n = 1, nd " + std::to_string(nd) + " np " + std::to_string(np));
            job.periods = logSpaced(np, 0.051, 0.099);
            expectPlainLoop(job, "n = 2, nd " + std::to_string(nd) + " np " + std::to_string(np));
        }
    }
    for (const int pairs :
         {BATCH_CAPACITY - 1, BATCH_CAPACITY, BATCH_CAPACITY + 1, 2 * BATCH_CAPACITY + 5}) {
        expectPlainLoop({0.02, {0.03}, logSpaced(pairs, 0.3, 5.0), syntheticRecord(40, 0.02, 5)},
                        std::to_string(pairs) + " pairs of one count");
    }
}

TEST_P(SpectraPathTest, SubstepCountsAcrossChunksAndLanes)
{
    const double dt = 0.01;
    std::vector<double> periods;
    for (const int n : {EXCITATION_CHUNK - 1, EXCITATION_CHUNK, EXCITATION_CHUNK + 1,
                        2 * EXCITATION_CHUNK + 7, 97}) {
        periods.push_back(dt / (0.1 * (n - 0.5)));
        ASSERT_EQ(substepCount(dt, periods.back()), n);
    }
    expectPlainLoop({dt, {0.0, 0.05, 0.7}, periods, syntheticRecord(7, dt, 9)}, "chunk boundaries");
    // Every period its own count, the lanes of a vector waiting for each
    // other at the ends of the intervals (the mixed-count kernel).
    for (const int nd : {1, 2, 3}) {
        expectPlainLoop(
            {dt, logSpaced(nd, 0.02, 0.2), logSpaced(61, 0.0011, 0.1), syntheticRecord(60, dt, 3)},
            "mixed counts, nd " + std::to_string(nd));
    }
}

std::string spectraPathName(const ::testing::TestParamInfo<Path>& param)
{
    return pathName(param.param);
}

INSTANTIATE_TEST_SUITE_P(VectorPaths, SpectraPathTest,
                         ::testing::Values(PATH_SSE2, PATH_AVX, PATH_AVX512), spectraPathName);

namespace {
int checks = 0;
bool stopAtTheThirdCheck() { return ++checks == 3; }
}  // namespace

TEST(ResponseSpectra, StopEndsTheCallOnEveryPath)
{
    const double dt = 0.01;
    const std::vector<double> p = syntheticRecord(3000, dt);
    const std::vector<double> zetas = {0.0, 0.05, 0.2};
    const std::vector<double> periods = logSpaced(40, 0.001, 5.0);
    for (const Path path : EVERY_PATH) {
        if (!pathAvailable(path)) {
            continue;
        }
        checks = 0;
        Tables t(zetas.size() * periods.size());
        responseSpectraOn(path, dt, zetas.data(), 3, periods.data(), 40, p.data(), 3000, t.p,
                          stopAtTheThirdCheck);
        EXPECT_EQ(checks, 3) << pathName(path) << ": asked again after it answered true";
    }
}
