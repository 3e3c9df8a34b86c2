// The words of progress lines and summaries (run_text.h).
#include "run_text.h"

#include <cmath>

#include "records/record_error.h"

// Formats a duration and counts as display text; the functions share no state and none calls
// another.
std::string clockText(double seconds)
{
    // NaN and negatives give 0; 3725.5 rounds up to 3726, printed 1:02:06.
    const long long s = seconds > 0 ? static_cast<long long>(std::floor(seconds + 0.5)) : 0;
    return format("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

std::string counted(long long count, const char* noun)
{
    return format("%lld %s%s", count, noun, count == 1 ? "" : "s");
}

std::string countedOf(long long count, long long total, const char* noun)
{
    return format("%lld of %lld %s%s", count, total, noun, total == 1 ? "" : "s");
}
