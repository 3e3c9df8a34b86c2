// Substep count of the spectrum sweep, without undefined conversions.
#include "substep_count.h"

#include <cmath>

namespace {

// 2^31: the first value whose truncation no longer fits a signed 32-bit int.
constexpr double COUNT_LIMIT = 2147483648.0;

double substepRatio(double dt, double T) { return ((dt / (T * 0.1)) + 1.0) - 0.00001; }

}  // namespace

bool substepCountFits(double dt, double T)
{
    const double r = substepRatio(dt, T);
    // An infinite ratio (a zero period) is in the design: it gives no substep.
    return !(r >= COUNT_LIMIT) || std::isinf(r);
}

int substepCount(double dt, double T)
{
    const double r = substepRatio(dt, T);
    // Only ratios in [1, 2^31) make substeps; everything else, NaN and the
    // infinities included, gives none, and is never converted.
    if (!(r >= 1.0) || !(r < COUNT_LIMIT)) {
        return 0;
    }
    return static_cast<int>(r);
}
