// The layer of oscillator batches both engines stand on, the spectrum
// sweep's (grouped_sweep.cpp) and the RotD spectrum's (rotd_peaks.cpp): the
// periods sorted once by substep count, the entries that need no stepping
// set apart, each run of one count shared between batches of that count
// and a batch of neighbouring counts, and the batches' layout, filled with
// the coefficients of the plain loop and padded to whole vectors. The sweep
// applies the peak rule to what its kernels step; RotD hands the points out.
#pragma once

#include "step_coefficients.h"

// Periods sorted at a time: their sort keys stay on the stack (8 KiB), and
// the engines allocate nothing. Real lists are far shorter; a longer one is
// taken a block at a time.
constexpr int SORT_BLOCK = 1024;

// A period's sort key: a count above its index in the list.
inline int keyCount(unsigned long long key) { return static_cast<int>(key >> 32); }
inline int keyPeriod(unsigned long long key) { return static_cast<int>(key & 0xffffffffULL); }

// For periods[from..to-1] (to - from at most SORT_BLOCK): writes to
// keys[0..stepped-1] those to be stepped through the record (the count fits
// 32 bits, substepCount(dt, T) > 0, and nr >= 2 gives an interval), with
// their substep counts, in order of count and then index; and to
// keys[stepped .. to-from-1] the others, in order of index, with the count
// 1 where substepCountFits(dt, T) (no substep is stepped: every peak 0) and
// 0 where it does not (the entry is NaN). Returns stepped.
int sortBySubstepCount(double dt, const double* periods, int from, int to, int nr,
                       unsigned long long* keys);

// Up to OSCILLATORS oscillators laid out as the kernels read them, in rows
// of LANES lanes, LANES / OSCILLATORS lanes an oscillator (one for the
// sweep, two for RotD's components): rows 0 .. 7 the step coefficients
// (StepCoefficients order) and rows 8 .. COEFFICIENTS-1 the engine's own,
// row COEFFICIENTS the substep count (a whole number, as a double), and the
// STATES rows after it the state, zero at rest (x, v, then any peaks the
// kernels take). Each oscillator's damping ratio and period by their index
// in the lists; the largest substep count in the batch.
template <int COEFFICIENTS, int STATES, int LANES, int OSCILLATORS>
struct OscillatorBatch {
    static constexpr int STRIDE = LANES;
    static constexpr int COUNT_ROW = COEFFICIENTS;
    static constexpr int STATE_ROW = COEFFICIENTS + 1;
    static constexpr int ROWS = COEFFICIENTS + 1 + STATES;
    static constexpr int LANES_EACH = LANES / OSCILLATORS;
    static constexpr int CAPACITY = OSCILLATORS;
    alignas(64) double row[ROWS * LANES];
    int zetaAt[OSCILLATORS];
    int periodAt[OSCILLATORS];
    int count;
    int longest;
};

// Row r of a batch.
template <class B>
inline double* batchRow(B* b, int r)
{
    return b->row + r * B::STRIDE;
}

// Its substep counts, and state row r (0 for x, 1 for v, ...).
template <class B>
inline double* countRow(B* b)
{
    return b->row + B::COUNT_ROW * B::STRIDE;
}
template <class B>
inline double* stateRow(B* b, int r)
{
    return b->row + (B::STATE_ROW + r) * B::STRIDE;
}

// Empties a batch.
template <class B>
inline void emptyBatch(B* b)
{
    b->count = 0;
    b->longest = 0;
}

// Appends the oscillator (zetas[i], periods[j]) at rest with n substeps per
// interval (of dt) to a batch that has room: its coefficients exactly as
// the plain loop forms them (oscillatorStepCoefficients), in each of its
// lanes. Returns its circular frequency; it is oscillator b->count - 1.
template <class B>
double addOscillator(B* b, double dt, const double* zetas, int i, const double* periods, int j,
                     int n)
{
    const int o = b->count++;
    StepCoefficients k;
    const double omega = oscillatorStepCoefficients(dt, zetas[i], periods[j], n, &k);
    const double column[8] = {k.A11, k.A12, k.A21, k.A22, k.B11, k.B12, k.B21, k.B22};
    for (int l = o * B::LANES_EACH; l < (o + 1) * B::LANES_EACH; ++l) {
        for (int r = 0; r < 8; ++r) {
            b->row[r * B::STRIDE + l] = column[r];
        }
        b->row[B::COUNT_ROW * B::STRIDE + l] = n;
        for (int r = B::STATE_ROW; r < B::ROWS; ++r) {
            b->row[r * B::STRIDE + l] = 0.0;
        }
    }
    b->zetaAt[o] = i;
    b->periodAt[o] = j;
    b->longest = n > b->longest ? n : b->longest;
    return omega;
}

// Fills the last vector of `width` lanes up with copies of the last
// oscillator (its coefficients and count, at rest), so that the spare lanes
// do ordinary arithmetic; their results are dropped. Returns the lanes the
// kernels run, a multiple of width.
template <class B>
int padToWidth(B* b, int width)
{
    int lanes = b->count * B::LANES_EACH;
    for (; lanes % width != 0; ++lanes) {
        for (int r = 0; r < B::STATE_ROW; ++r) {
            b->row[r * B::STRIDE + lanes] = b->row[r * B::STRIDE + lanes - B::LANES_EACH];
        }
        for (int r = B::STATE_ROW; r < B::ROWS; ++r) {
            b->row[r * B::STRIDE + lanes] = 0.0;
        }
    }
    return lanes;
}

// Steps every pair (damping ratio i < nd, period j < np) through an engine,
// a block of SORT_BLOCK periods at a time: first the entries that need no
// stepping, then each run of one substep count, the smallest first, or the
// largest with largestFirst. The engine is a type whose functions, found
// by argument-dependent lookup, do the work:
//   writeUnstepped(engine, j, fits)    the entries of period j, none stepped
//                                      (sortBySubstepCount's counts 1 and 0);
//   oneCountPairs(engine, pairs, n)    how many of a run's pairs of count n
//                                      go into batches of that count alone;
//   addPair(engine, oneCount, i, j, n) the pair into such a batch, or (not
//                                      oneCount) into the batch of
//                                      neighbouring counts, each run's pairs
//                                      in order of period, then ratio;
//   endCount(engine, n)                after each run; endBlock(engine)
//                                      after each block.
// The last three return false when the stop check asked to stop; the walk
// then returns false at once.
template <class Engine>
bool stepInGroups(Engine* engine, double dt, const double* periods, int np, int nd, int nr,
                  bool largestFirst)
{
    unsigned long long keys[SORT_BLOCK];
    for (int from = 0; from < np; from += SORT_BLOCK) {
        const int to = np - from < SORT_BLOCK ? np : from + SORT_BLOCK;
        const int stepped = sortBySubstepCount(dt, periods, from, to, nr, keys);
        for (int u = stepped; u < to - from; ++u) {
            writeUnstepped(engine, keyPeriod(keys[u]), keyCount(keys[u]) != 0);
        }
        for (int done = 0; done < stepped;) {
            // The run [a, e) of one count.
            int a = largestFirst ? stepped - done - 1 : done;
            int e = a + 1;
            const int n = keyCount(keys[a]);
            while (a > 0 && keyCount(keys[a - 1]) == n) {
                --a;
            }
            while (e < stepped && keyCount(keys[e]) == n) {
                ++e;
            }
            const long long pairs = static_cast<long long>(e - a) * nd;
            const long long shared = oneCountPairs(engine, pairs, n);
            for (long long q = 0; q < pairs; ++q) {
                if (!addPair(engine, q < shared, static_cast<int>(q % nd),
                             keyPeriod(keys[a + q / nd]), n)) {
                    return false;
                }
            }
            if (!endCount(engine, n)) {
                return false;
            }
            done += e - a;
        }
        if (!endBlock(engine)) {
            return false;
        }
    }
    return true;
}
