// The periods sorted by substep count, for both engines' batches.
#include "oscillator_batches.h"

#include <algorithm>

#include "substep_count.h"

// Fills keys from both ends in one pass, stepped periods at the front and the rest at the back, so
// the two parts meet without a second buffer.
int sortBySubstepCount(double dt, const double* periods, int from, int to, int nr,
                       unsigned long long* keys)
{
    int stepped = 0;
    int unstepped = to - from;
    // Running j downward while the back part also fills downward leaves the unstepped keys in
    // index order, unsorted.
    for (int j = to - 1; j >= from; --j) {
        const double T = periods[j];
        const bool fits = substepCountFits(dt, T);
        const int n = fits ? substepCount(dt, T) : 0;
        const unsigned long long index = static_cast<unsigned long long>(j);
        if (fits && n > 0 && nr >= 2) {
            keys[stepped++] = (static_cast<unsigned long long>(n) << 32) | index;
        } else {
            keys[--unstepped] = (static_cast<unsigned long long>(fits ? 1 : 0) << 32) | index;
        }
    }
    // The index in the low half breaks ties in count.
    std::sort(keys, keys + stepped);
    return stepped;
}
