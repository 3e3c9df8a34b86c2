// The five response spectra by their definitions, from whole histories.
#include "response_peaks_brute_force.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "oscillators/step_coefficients.h"
#include "oscillators/substep_count.h"
#include "two_pi.h"

namespace {

// The largest of the values that are numbers, 0 for none: the peak rule.
double largestNumber(const std::vector<double>& values)
{
    // Starting from 0 suits the callers' lists, which hold absolute values; an infinity is not NaN
    // and so can become the peak.
    double largest = 0.0;
    for (const double a : values) {
        if (!std::isnan(a)) {
            largest = std::max(largest, a);
        }
    }
    return largest;
}

}  // namespace

void spectraBruteForce(double dt, double zeta, double T, const double* record, int nr, double* out)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Refused pairs leave here, before a count is taken or anything is divided by it.
    if (!substepCountFits(dt, T)) {
        std::fill(out, out + 5, nan);
        return;
    }
    const double w = TWO_PI / T;
    const int n = substepCount(dt, T);
    std::vector<double> xs, vs;
    // With n = 0 the histories stay empty, so both peaks below come out 0, and dt / n is never
    // formed.
    if (n > 0) {
        StepCoefficients k;
        computeStepCoefficients(zeta, w, dt / n, &k);
        // The excitation at both ends of every substep, as the sweep forms
        // it: afresh from the interval's first sample.
        std::vector<double> starts, ends;
        // Fewer than two samples make no interval, hence no substeps.
        for (int i = 0; i + 1 < nr; ++i) {
            const double da = (record[i + 1] - record[i]) / n;
            for (int m = 0; m < n; ++m) {
                // Samples 1 and 4 with n = 3 give da = 1, starts 1, 2, 3 and ends 2, 3, 4.
                starts.push_back(m * da + record[i]);
                ends.push_back((m + 1) * da + record[i]);
            }
        }
        double x = 0.0, v = 0.0;
        for (std::size_t s = 0; s < starts.size(); ++s) {
            // Both new values need the old x and v, so the state is replaced only after the two
            // are formed. The grouping fixes the rounding, which the bit-for-bit comparisons
            // depend on.
            const double xn = ((k.A11 * x + k.A12 * v) - k.B11 * starts[s]) - k.B12 * ends[s];
            const double vn = ((k.A21 * x + k.A22 * v) - k.B21 * starts[s]) - k.B22 * ends[s];
            xs.push_back(xn);
            vs.push_back(vn);
            x = xn;
            v = vn;
        }
    }
    std::vector<double> absX, absV, absA;
    for (std::size_t s = 0; s < xs.size(); ++s) {
        absX.push_back(std::fabs(xs[s]));
        absV.push_back(std::fabs(vs[s]));
        absA.push_back(std::fabs((xs[s] * w) * w + ((2.0 * zeta) * w) * vs[s]));
    }
    const double sd = largestNumber(absX);
    const double psa = (sd * w) * w;
    // A peak of 0 times an infinite w is NaN; filling with psa keeps SD and SV from reading 0
    // beside it.
    if (!std::isfinite(w)) {
        std::fill(out, out + 5, psa);
        return;
    }
    out[0] = sd;
    out[1] = sd * w;
    out[2] = psa;
    out[3] = largestNumber(absV);
    out[4] = largestNumber(absA);
}
