// libFuzzer target for the core routines. Each input runs one routine on
// fuzzed doubles and counts, in buffers of exactly the size the routine is
// promised (so the sanitizers see any access past them), with the work of the
// sweep bounded here so that no input can make a run hang, and checks what
// the mathematics says holds for every input.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_values.h"
#include "oscillators/linear_accel_response.h"
#include "oscillators/peak_response_sweep.h"
#include "oscillators/peak_response_sweep_scalar.h"
#include "oscillators/rotd_peaks.h"
#include "oscillators/step_coefficients.h"
#include "oscillators/substep_count.h"
#include "oscillators/sweep_paths.h"
#include "two_pi.h"

namespace {

// Substeps one sweep may run at most (it runs once per path): a millisecond or so.
constexpr double WORK_LIMIT = 1e5;
constexpr int MAX_SAMPLES = 256;

// A failed invariant is a finding: abort, so that libFuzzer keeps the input.
void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant failed: %s\n", what);
        std::abort();
    }
}

bool sameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

std::unique_ptr<double[]> fuzzedList(FuzzedDataProvider& in, int n)
{
    std::unique_ptr<double[]> x(new double[static_cast<std::size_t>(n)]);
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = fuzzedDouble(in);
    }
    return x;
}

void stepping(FuzzedDataProvider& in)
{
    const double dt = fuzzedDouble(in), zeta = fuzzedDouble(in), T = fuzzedDouble(in);
    const int n = in.ConsumeIntegralInRange<int>(1, MAX_SAMPLES);
    const auto p = fuzzedList(in, n);
    const auto size = static_cast<std::size_t>(n);
    std::unique_ptr<double[]> u(new double[size]), v(new double[size]), a(new double[size]);
    linearAccelResponse(dt, zeta, T, p.get(), n, u.get(), v.get(), a.get());
    // From rest: +0 displacement and velocity; the initial acceleration is the
    // first sample exactly while omega^2 * 0 is a zero, NaN once it is not.
    require(sameBits(u[0], 0.0) && sameBits(v[0], 0.0), "rest");
    const double omega = TWO_PI / T;
    if (std::isfinite(omega * omega)) {
        require(sameBits(a[0], p[0]) || (std::isnan(a[0]) && std::isnan(p[0])), "a[0] = p[0]");
    } else {
        require(std::isnan(a[0]), "a[0] NaN");
    }
}

void coefficients(FuzzedDataProvider& in)
{
    const double zeta = fuzzedDouble(in), omega = fuzzedDouble(in), h = fuzzedDouble(in);
    StepCoefficients k;
    computeStepCoefficients(zeta, omega, h, &k);
    // Outside -1 < zeta < 1 the damped frequency is zero or not real, and all
    // eight coefficients are NaN whatever omega and h are.
    if (!(std::fabs(zeta) < 1.0)) {
        const double all[] = {k.A11, k.A12, k.A21, k.A22, k.B11, k.B12, k.B21, k.B22};
        for (const double c : all) {
            require(std::isnan(c), "NaN coefficients");
        }
    }
}

void substeps(FuzzedDataProvider& in)
{
    const double dt = fuzzedDouble(in), T = fuzzedDouble(in);
    const double r = ((dt / (T * 0.1)) + 1.0) - 0.00001;
    const bool fits = substepCountFits(dt, T);
    const int n = substepCount(dt, T);
    // Refused exactly when the truncated ratio is a finite 2^31 or more.
    require(fits == !(std::isfinite(r) && r >= 2147483648.0), "fits");
    if (fits && r >= 1.0 && std::isfinite(r)) {
        require(n >= 1 && n <= r && r < static_cast<double>(n) + 1.0, "truncation");
    } else {
        require(n == 0, "no substep");
    }
}

bool sameTable(const double* x, const double* y, std::size_t n)
{
    return n == 0 || std::memcmp(x, y, n * sizeof(double)) == 0;
}

void sweep(FuzzedDataProvider& in)
{
    const double dt = fuzzedDouble(in);
    // Up to 240 oscillators: past the vector paths' batches of 96.
    const int nd = in.ConsumeIntegralInRange<int>(0, 6);
    const int np = in.ConsumeIntegralInRange<int>(0, 40);
    int nr = in.ConsumeIntegralInRange<int>(0, 64);
    const auto zetas = fuzzedList(in, nd);
    const auto periods = fuzzedList(in, np);
    const auto record = fuzzedList(in, nr);
    // The sweep runs nd * np * (nr - 1) * n substeps, here once per path;
    // past the limit, keep the lists and run no interval.
    double work = 0.0;
    for (int j = 0; j < np; ++j) {
        work += substepCount(dt, periods[static_cast<std::size_t>(j)]);
    }
    if (work * nd * (nr - 1) > WORK_LIMIT) {
        nr = nr > 0 ? 1 : 0;
    }
    const auto cells = static_cast<std::size_t>(nd) * static_cast<std::size_t>(np);
    std::unique_ptr<double[]> table(new double[cells]);
    peakResponseSweepScalar(dt, zetas.get(), nd, periods.get(), np, record.get(), nr, table.get());
    for (int i = 0; i < nd; ++i) {
        for (int j = 0; j < np; ++j) {
            const double zeta = zetas[static_cast<std::size_t>(i)];
            const double T = periods[static_cast<std::size_t>(j)];
            const double e = table[static_cast<std::size_t>(i) * static_cast<std::size_t>(np) +
                                   static_cast<std::size_t>(j)];
            // (peak * omega) * omega with peak >= 0 is never negative.
            require(!(e < 0.0), "negative entry");
            require(sameBits(e, peakPseudoAcceleration(dt, zeta, T, record.get(), nr)),
                    "entry = its own oscillator");
            if (T == 0.0) {
                require(std::isnan(e), "zero period NaN");
            }
            // No interval, or coefficients that are all NaN: the peak stays 0.
            if (nr <= 1 || !(std::fabs(zeta) < 1.0)) {
                require(e == 0.0 || std::isnan(e), "no peak");
            }
        }
    }
    // Every vector path this processor has, and the dispatched sweep, give
    // the plain loop's table bit for bit, in buffers of exactly its size.
    std::unique_ptr<double[]> fast(new double[cells]);
    for (const Path path : EVERY_PATH) {
        if (pathAvailable(path)) {
            peakResponseSweepOn(path, dt, zetas.get(), nd, periods.get(), np, record.get(), nr,
                                fast.get());
            require(sameTable(fast.get(), table.get(), cells), "vector path = plain loop");
        }
    }
    peakResponseSweep(dt, zetas.get(), nd, periods.get(), np, record.get(), nr, fast.get());
    require(sameTable(fast.get(), table.get(), cells), "dispatched sweep = plain loop");
}

bool sameOrBothNaN(const double* x, const double* y, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (!(sameBits(x[i], y[i]) || (std::isnan(x[i]) && std::isnan(y[i])))) {
            return false;
        }
    }
    return true;
}

// The RotD spectrum on every path against its definition written out here:
// 180 projections at every substep of both components, as
// peakPseudoAcceleration steps one.
void rotd(FuzzedDataProvider& in)
{
    const double dt = fuzzedDouble(in);
    const int nd = in.ConsumeIntegralInRange<int>(0, 4);
    const int np = in.ConsumeIntegralInRange<int>(0, 12);
    const int nq = in.ConsumeIntegralInRange<int>(0, 4);
    int nr = in.ConsumeIntegralInRange<int>(0, 64);
    const auto zetas = fuzzedList(in, nd);
    const auto periods = fuzzedList(in, np);
    const auto nn = fuzzedList(in, nq);
    const auto p1 = fuzzedList(in, nr);
    const auto p2 = fuzzedList(in, nr);
    double work = 0.0;
    for (int j = 0; j < np; ++j) {
        work += substepCount(dt, periods[static_cast<std::size_t>(j)]);
    }
    // The definition costs 180 projections a substep.
    if (180.0 * work * nd * (nr - 1) > 20 * WORK_LIMIT) {
        nr = nr > 0 ? 1 : 0;
    }
    const std::size_t cells =
        static_cast<std::size_t>(nd) * static_cast<std::size_t>(np) * static_cast<std::size_t>(nq);
    std::unique_ptr<double[]> want(new double[cells]);
    double c[ROTD_ANGLES], sn[ROTD_ANGLES];
    rotationDirections(c, sn);
    for (int q = 0; q < nq; ++q) {
        for (int i = 0; i < nd; ++i) {
            for (int j = 0; j < np; ++j) {
                const double T = periods[static_cast<std::size_t>(j)];
                double value = std::nan("");
                if (substepCountFits(dt, T)) {
                    const int n = substepCount(dt, T);
                    const double omega = TWO_PI / T;
                    StepCoefficients k;
                    computeStepCoefficients(zetas[static_cast<std::size_t>(i)], omega, dt / n, &k);
                    double peaks[ROTD_ANGLES] = {};
                    double x[2] = {0.0, 0.0}, v[2] = {0.0, 0.0};
                    const double* p[2] = {p1.get(), p2.get()};
                    for (int r = 0; r + 1 < nr; ++r) {
                        for (int m = 0; m < n; ++m) {
                            for (int e = 0; e < 2; ++e) {
                                const double da = (p[e][r + 1] - p[e][r]) / n;
                                const double as = m * da + p[e][r], ae = (m + 1) * da + p[e][r];
                                const double xn =
                                    ((k.A11 * x[e] + k.A12 * v[e]) - k.B11 * as) - k.B12 * ae;
                                const double vn =
                                    ((k.A21 * x[e] + k.A22 * v[e]) - k.B21 * as) - k.B22 * ae;
                                x[e] = xn;
                                v[e] = vn;
                            }
                            for (int a = 0; a < ROTD_ANGLES; ++a) {
                                const double y = projectionMagnitude(x[0], x[1], c[a], sn[a]);
                                peaks[a] = y > peaks[a] ? y : peaks[a];
                            }
                        }
                    }
                    std::sort(peaks, peaks + ROTD_ANGLES);
                    value =
                        (rotdPercentile(peaks, nn[static_cast<std::size_t>(q)]) * omega) * omega;
                }
                want[(static_cast<std::size_t>(q) * static_cast<std::size_t>(nd) +
                      static_cast<std::size_t>(i)) *
                         static_cast<std::size_t>(np) +
                     static_cast<std::size_t>(j)] = value;
            }
        }
    }
    // Buffers of exactly the promised sizes, the scratch included.
    std::unique_ptr<double[]> got(new double[cells]);
    std::unique_ptr<double[]> scratch(new double[static_cast<std::size_t>(ROTD_SCRATCH)]);
    for (const Path path : EVERY_PATH) {
        rotdPeaksOn(path, dt, zetas.get(), nd, periods.get(), np, p1.get(), p2.get(), nr, nn.get(),
                    nq, got.get(), scratch.get());
        require(sameOrBothNaN(got.get(), want.get(), cells), "RotD table = its definition");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        stepping(in);
        break;
    case 1:
        coefficients(in);
        break;
    case 2:
        substeps(in);
        break;
    case 3:
        rotd(in);
        break;
    default:
        sweep(in);
        break;
    }
    return 0;
}
