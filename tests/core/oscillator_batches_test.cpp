// The oscillator layer both engines stand on (oscillator_batches.h): the
// sort by substep count against the counts themselves, a batch's columns
// against the plain loop's coefficients, and the padding of the last vector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "oscillators/oscillator_batches.h"
#include "oscillators/step_coefficients.h"
#include "oscillators/substep_count.h"
#include "double_bits.h"

namespace {

}  // namespace

// Unpacks every key the sort returns and recomputes its count from dt and the period, so order,
// counts and the split between stepped and other periods are judged against substepCount itself.
// The batch test then adds three oscillators to two batch shapes and compares their lanes with
// separately formed coefficients. Its calls run in a fixed order: emptyBatch, addOscillator for
// each oscillator, then padToWidth, whose padding copies the last oscillator added.
TEST(SortBySubstepCount, StepsInOrderOfCountThenIndexAndSetsTheRestApart)
{
    // A block of the largest size: counts 1 .. 1000 unordered, repeated
    // counts, and between them periods that need no stepping (zero, negative,
    // NaN, infinite, too short for 32 bits).
    const double dt = 0.01;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> periods;
    for (int j = 0; periods.size() < static_cast<std::size_t>(SORT_BLOCK); ++j) {
        const double odd[] = {0.0, -1.0, nan, inf, 1e-12};
        if (j % 97 == 3) {
            periods.push_back(odd[(j / 97) % 5]);
        } else {
            // 7919 leaves 919 modulo 1000, which shares no factor with 1000, so any 1000
            // consecutive j would give each count once, in scrambled order.
            const int n = 1 + (j * 7919) % 1000;
            // Puts the ratio 10 dt / T at n - 0.5, midway between whole numbers, so rounding
            // cannot tip the count. For n = 3, T is 0.04 and the ratio 2.5, which rounds up to 3.
            periods.push_back(dt / (0.1 * (n - 0.5)));
        }
    }
    for (const int nr : {0, 1, 2, 500}) {
        // The range from 100 to 700 shows that keys carry indices into the whole period list, not
        // offsets from the start of the range.
        const int from = nr == 500 ? 100 : 0, to = nr == 500 ? 700 : SORT_BLOCK;
        static unsigned long long keys[SORT_BLOCK];
        const int stepped = sortBySubstepCount(dt, periods.data(), from, to, nr, keys);
        int seen[SORT_BLOCK] = {};
        int prevCount = 0, prevIndex = -1;
        for (int u = 0; u < to - from; ++u) {
            const int j = keyPeriod(keys[u]), n = keyCount(keys[u]);
            ASSERT_GE(j, from);
            ASSERT_LT(j, to);
            ++seen[j];
            const double T = periods.data()[j];
            const bool fits = substepCountFits(dt, T);
            const int count = fits ? substepCount(dt, T) : 0;
            if (u < stepped) {
                EXPECT_TRUE(fits && count > 0 && nr >= 2) << "T = " << T << ", nr = " << nr;
                EXPECT_EQ(n, count);
                EXPECT_TRUE(n > prevCount || (n == prevCount && j > prevIndex)) << "out of order";
                prevCount = n;
            } else {
                EXPECT_FALSE(fits && count > 0 && nr >= 2) << "T = " << T << ", nr = " << nr;
                // Outside the stepped part the key holds a flag rather than the real count: 0 only
                // where the count does not fit, as for 1e-12, otherwise 1. With nr below 2 even a
                // period of 500 substeps carries 1.
                EXPECT_EQ(n, fits ? 1 : 0) << "T = " << T;
                // The index order starts afresh at the first unstepped key, since prevIndex still
                // belongs to the last stepped one.
                EXPECT_TRUE(u == stepped || j > prevIndex) << "the rest in order of index";
            }
            prevIndex = j;
        }
        for (int j = from; j < to; ++j) {
            EXPECT_EQ(seen[j], 1) << "period " << j << " once";
        }
        int odd = 0;
        for (int j = from; j < to; ++j) {
            odd += j % 97 == 3 ? 1 : 0;
        }
        // For 100 to 700 the odd periods sit at 100, 197 and so on to 682, seven in all, leaving
        // 593 stepped.
        EXPECT_EQ(stepped, nr >= 2 ? to - from - odd : 0) << "nr = " << nr;
    }
}

TEST(OscillatorBatch, ColumnsHoldThePlainLoopsCoefficientsAndPadWithTheLast)
{
    // Two lanes an oscillator, as RotD lays them out, and one, as the sweep
    // does; three oscillators padded to vectors of 8 lanes.
    using Pairs = OscillatorBatch<8, 2, 16, 8>;
    using Singles = OscillatorBatch<10, 3, 8, 8>;
    static Pairs pairs;
    static Singles singles;
    const double dt = 0.005;
    const double zetas[] = {0.0, 0.05, 0.3};
    const double periods[] = {0.02, 1.5, 7.0};
    for (double& d : pairs.row) {
        d = -7.0;
    }
    for (double& d : singles.row) {
        d = -7.0;
    }
    emptyBatch(&pairs);
    emptyBatch(&singles);
    for (int o = 0; o < 3; ++o) {
        const int n = substepCount(dt, periods[2 - o]);
        const double w1 = addOscillator(&pairs, dt, zetas, o, periods, 2 - o, n);
        const double w2 = addOscillator(&singles, dt, zetas, o, periods, 2 - o, n);
        StepCoefficients k;
        const double omega = oscillatorStepCoefficients(dt, zetas[o], periods[2 - o], n, &k);
        EXPECT_EQ(bitsOf(w1), bitsOf(omega));
        EXPECT_EQ(bitsOf(w2), bitsOf(omega));
        EXPECT_EQ(pairs.zetaAt[o], o);
        EXPECT_EQ(pairs.periodAt[o], 2 - o);
        const double want[8] = {k.A11, k.A12, k.A21, k.A22, k.B11, k.B12, k.B21, k.B22};
        for (int r = 0; r < 8; ++r) {
            // Comparing bits also tells 0.0 from -0.0, which a plain comparison would accept as
            // equal.
            EXPECT_EQ(bitsOf(batchRow(&pairs, r)[2 * o]), bitsOf(want[r])) << r;
            EXPECT_EQ(bitsOf(batchRow(&pairs, r)[2 * o + 1]), bitsOf(want[r])) << r;
            EXPECT_EQ(bitsOf(batchRow(&singles, r)[o]), bitsOf(want[r])) << r;
        }
        EXPECT_EQ(countRow(&pairs)[2 * o], n);
        EXPECT_EQ(countRow(&pairs)[2 * o + 1], n);
        EXPECT_EQ(countRow(&singles)[o], n);
        EXPECT_EQ(stateRow(&pairs, 0)[2 * o + 1], 0.0);
        EXPECT_EQ(stateRow(&singles, 2)[o], 0.0);
        // The engine's own coefficient rows are its to write.
        EXPECT_EQ(batchRow(&singles, 9)[o], -7.0);
    }
    // Periods go in longest first, so the largest count comes last: 10 * 0.005 / 0.02 = 2.5 gives
    // 3 substeps, against 1 for the other two.
    EXPECT_EQ(pairs.longest, substepCount(dt, periods[0]));
    EXPECT_EQ(padToWidth(&pairs, 8), 8);
    EXPECT_EQ(padToWidth(&singles, 8), 8);
    EXPECT_EQ(padToWidth(&singles, 1), 3);
    for (int l = 6; l < 8; ++l) {
        for (int r = 0; r <= Pairs::COUNT_ROW; ++r) {
            // Lane 6 must repeat lane 4 and lane 7 lane 5, the two lanes of the last oscillator,
            // in the count row as well.
            EXPECT_EQ(bitsOf(batchRow(&pairs, r)[l]), bitsOf(batchRow(&pairs, r)[4 + l % 2]));
        }
        EXPECT_EQ(stateRow(&pairs, 0)[l], 0.0);
        EXPECT_EQ(stateRow(&pairs, 1)[l], 0.0);
    }
    for (int l = 3; l < 8; ++l) {
        for (int r = 0; r <= Singles::COUNT_ROW; ++r) {
            EXPECT_EQ(bitsOf(batchRow(&singles, r)[l]), bitsOf(batchRow(&singles, r)[2]));
        }
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(stateRow(&singles, s)[l], 0.0);
        }
    }
    // Past the padding, nothing written.
    EXPECT_EQ(batchRow(&pairs, 0)[8], -7.0);
}
