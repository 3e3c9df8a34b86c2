// The RotD engine's tuning constants, in one place, and the layout of the
// scratch space they size. None of them changes a result, only the time it
// takes; where alternatives were measured, the comments say so.
#pragma once

// --- How the oscillators are stepped ---------------------------------------
//
// ROTD_BATCH: oscillators a batch holds, all of one substep count, or (a
// mixed batch) of neighbouring counts: two rounds of the AVX kernel's three
// vectors of two oscillators, one round of the AVX-512 kernel's of four.
// More would share the excitation more widely but spread the points written
// over more memory than the taking of them gains by.
constexpr int ROTD_BATCH = 12;
//
// Vectors the kernels keep in flight, interleaved so that the multipliers
// stay busy while each substep waits for the one before: three of one count
// (ROTD_CHAINS), but with SSE2 SSE2_CHAINS (instruction_sets.h: two on
// 32-bit x86); of mixed counts, whose excitation takes more registers, as
// many as the sweep's (MIXED_COUNT_CHAINS, AVX512_MIXED_COUNT_CHAINS:
// instruction_sets.h). A mixed batch holds one unit of these.
constexpr int ROTD_CHAINS = 3;
//
// ROTD_SEGMENT: substeps of the record stepped before their points are
// taken. The first bounds of a segment serve more of it the longer it is,
// and each segment of a batch costs the taking of its points some fixed
// work: on the PEER pair 4096 and 8192 were slower than 16384, 24576 and
// 32768 no faster; on lists of short periods over records of up to 24576
// substeps (the distinct job) 24576, one segment, is 1.2 to 1.3 times as
// fast as 16384.
constexpr int ROTD_SEGMENT = 24576;
//
// ROTD_CHUNK: substeps of excitation formed at a time and read by a whole
// batch; ROTD_EXCITATION_KEPT: substeps of excitation formed once for all
// the batches of a count, where the record's fit.
constexpr int ROTD_CHUNK = 128;
constexpr int ROTD_EXCITATION_KEPT = 2 * ROTD_SEGMENT;

// --- How the points are taken ----------------------------------------------
//
// ROTD_BLOCK: points over which the kernels record one box (the first test).
constexpr int ROTD_BLOCK = 64;
//
// ROTD_SECTORS: the angular sectors the polygon of the peaks is bounded in
// (a power of two, so that S/2 and the sectors' edges are exact).
constexpr int ROTD_SECTORS = 32;
//
// ROTD_LEAD_POINTS: points taken first, on either side of the furthest one,
// from a segment that reaches beyond every bound: a sixteenth of a period
// apart over a period, round the orbit it is on. Where a period has fewer
// than 2 ROTD_LEAD_POINTS substeps and an interval of the record more, those
// points are consecutive substeps of one interval, a turn and more of the
// one loop the furthest point lies on, and the furthest point is taken
// alone: on the distinct job (counts 1 to 20000 in one interval) the points
// sifted and kept are then the same, 27 points an oscillator fewer
// projected; the PEER pair, whose periods of fewer than 16 substeps have at
// most 5 an interval, is not touched, and on lists of short periods (up to
// 100 substeps an interval) 41 % fewer lead points are projected for 0.5 %
// more points kept.
constexpr int ROTD_LEAD_POINTS = 8;
//
// ROTD_DIRECT_POINTS: points of a segment at most which, while the bounds
// prove nothing yet (an oscillator's first segment, so a record of so few
// substeps), are all projected at once: cheaper than the lead points, a
// rebuild of the bounds and the sifting they would take, which on Zen 5
// (AVX-512) cost about as much as projecting 128 to 160 points.
constexpr int ROTD_DIRECT_POINTS = 128;
//
// ROTD_SAMPLE_FROM: blocks left, counted in points, beyond which the
// furthest point of each is settled before the blocks are sifted: those few
// points bring the bounds near their end for the whole set, cheaply.
constexpr int ROTD_SAMPLE_FROM = 1024;
//
// ROTD_ROUNDS_FROM: points kept beyond which they are taken in rounds (each
// sector's furthest, then the bounds rebuilt and the rest sifted again):
// below it, raising them all costs less than the rebuilding.
constexpr int ROTD_ROUNDS_FROM = 16 * ROTD_SECTORS;

//
// ROTD_MIDDLE_ANGLES: the angles around each ray's own whose peaks a
// sector's bound is first taken from; the others only where they could
// give less.
constexpr int ROTD_MIDDLE_ANGLES = 60;

// --- How the percentiles are read ------------------------------------------
//
// ROTD_PIVOTS: the pivots each pass of the order statistics counts the
// peaks below, in a vector compare each, cutting the span of bits the wanted
// positions lie in into ROTD_PIVOTS + 1 parts; ROTD_PICKED: peaks left in
// that span at most before they are picked out and ordered; ROTD_PASSES:
// passes at most before that, whatever is left (ties). ROTD_FEW_PERCENTILES:
// percentiles beyond which the 180 peaks are sorted whole instead.
constexpr int ROTD_PIVOTS = 7;
constexpr int ROTD_PICKED = 16;
constexpr int ROTD_PASSES = 4;
constexpr int ROTD_FEW_PERCENTILES = 8;

static_assert(ROTD_SEGMENT % ROTD_CHUNK == 0 && ROTD_CHUNK % ROTD_BLOCK == 0,
              "chunks start on a block");
static_assert((ROTD_SECTORS & (ROTD_SECTORS - 1)) == 0, "S/2 and the sector edges exact");

// --- The scratch space, in doubles -----------------------------------------
//
// Lanes of a batch: lane 2o is component 1 of oscillator o, lane 2o + 1
// component 2.
constexpr int ROTD_LANES = 2 * ROTD_BATCH;
// Blocks of a segment.
constexpr int ROTD_BLOCKS = ROTD_SEGMENT / ROTD_BLOCK;
// Every point (x1, x2) of a segment of a batch, from the start.
constexpr long ROTD_POINTS_SIZE = 2L * ROTD_BATCH * ROTD_SEGMENT;
// Then, for each oscillator of the batch (ROTD_BOX_STRIDE apart), the four
// ends of each block's box, and after them (at ROTD_REACHES_AT) each box's
// furthest corner's squared distance, twice.
constexpr long ROTD_BOXES_AT = ROTD_POINTS_SIZE;
constexpr int ROTD_REACHES_AT = 4 * ROTD_BLOCKS;
constexpr int ROTD_BOX_STRIDE = 6 * ROTD_BLOCKS;
// Then the points one oscillator keeps of a segment, at most all of them.
constexpr long ROTD_KEPT_AT = ROTD_BOXES_AT + static_cast<long>(ROTD_BATCH) * ROTD_BOX_STRIDE;
// Then the excitation kept for the batches of a count, four doubles a
// substep (as and ae of both components).
constexpr long ROTD_EXCITATION_AT = ROTD_KEPT_AT + 2L * ROTD_SEGMENT;
// All of it: 6.6 MiB with the constants above.
constexpr long ROTD_SCRATCH = ROTD_EXCITATION_AT + 4L * ROTD_EXCITATION_KEPT;
