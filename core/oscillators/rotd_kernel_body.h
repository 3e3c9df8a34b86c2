// The RotD stepping kernels and point operations written once over the
// vector width, on the sweep's vector operations and its recurrence
// (sweep_kernel_body.h): included by rotd_kernel_sse2.cpp,
// rotd_kernel_avx.cpp and rotd_kernel_avx512.cpp after the vector
// operations of their instruction set (vector_ops_*.h), each file compiled
// with its own flags. Everything here has internal linkage, for the reason
// sweep_kernel_body.h gives.
#pragma once

#include "compiler_idioms.h"
#include "rotd_kernels.h"
#include "sweep_kernel_body.h"

#include <limits>

namespace {

// Lanes of a vector hold LANES/2 oscillators, two components each.
constexpr int ROTD_PAIRS = LANES / 2;

// The boxes of block `block` of N vectors' oscillators (RotdKernel) from
// their largest and smallest points.
template <int N>
inline void writeBoxes(const Vec* hi, const Vec* lo, double* boxes, double* reaches, int boxStride,
                       int block)
{
    const Vec flip = broadcast(-0.0);
#pragma GCC unroll 4
    for (int c = 0; c < N; ++c) {
        const int at = (ROTD_PAIRS * c) * boxStride;
        double* box = boxes + at + 4 * block;
        storePairs(box, boxStride, hi[c]);
        storePairs(box + 2, boxStride, lo[c]);
        // The furthest corner: the larger |x1| and |x2|, squared
        // (infinite for a block of NaN).
        const Vec m = larger(hi[c], signedBy(lo[c], flip));
        storePairs(reaches + at + 2 * block, boxStride, mul(m, m));
    }
}

// A block's boxes, empty.
template <int N>
inline void emptyBoxes(Vec* hi, Vec* lo)
{
    const Vec none = broadcast(-std::numeric_limits<double>::infinity());
    const Vec all = broadcast(std::numeric_limits<double>::infinity());
#pragma GCC unroll 4
    for (int c = 0; c < N; ++c) {
        hi[c] = none;
        lo[c] = all;
    }
}

// Substep s of N vectors with the excitation ends as and ae: the
// recurrence, its points written to states + c*stride + LANES*s, the boxes
// grown (larger and smaller drop a NaN: such a point raises nothing).
template <int N>
inline void stepChains(const Vec (&k)[N][8], Vec* xs, Vec* vs, Vec as, Vec ae, double* states,
                       int stride, int s, Vec* hi, Vec* lo)
{
#pragma GCC unroll 4
    for (int c = 0; c < N; ++c) {
        Vec xn, vn;
        recurrence(k[c], xs[c], vs[c], as, ae, xn, vn);
        store(states + c * stride + LANES * s, xn);
        hi[c] = larger(xn, hi[c]);
        lo[c] = smaller(xn, lo[c]);
        xs[c] = xn;
        vs[c] = vn;
    }
}

// Advances N vectors, lanes 0 .. N*LANES-1 of the arrays (oscillators
// 0 .. N*LANES/2-1), over the chunk; vector c's lanes after substep s go to
// states + c*stride + LANES*s, whole, the box of each block of oscillator
// o's points to boxes + o*boxStride (RotdKernel). The vectors are
// interleaved so that the multipliers stay busy while each substep waits
// for the one before; the loops over them are unrolled, which keeps their
// state in registers (GCC otherwise keeps a copy of each in memory, two
// more stores a vector every substep).
template <int N>
void advanceRotd(const double* coef, double* x, double* v, const double* excitation, int substeps,
                 double* states, int stride, double* boxes, double* reaches, int boxStride)
{
    Vec k[N][8], xs[N], vs[N];
    loadChains<N>(coef, ROTD_LANES, x, v, k, xs, vs);
    for (int from = 0; from < substeps; from += ROTD_BLOCK) {
        const int to = from + ROTD_BLOCK < substeps ? from + ROTD_BLOCK : substeps;
        Vec hi[N], lo[N];
        emptyBoxes<N>(hi, lo);
        for (int s = from; s < to; ++s) {
            // {as1, as2} and {ae1, ae2} in every pair of lanes: the two
            // components' excitation ends, one pair per oscillator.
            stepChains<N>(k, xs, vs, broadcastPair(excitation + 4 * s),
                          broadcastPair(excitation + 4 * s + 2), states, stride, s, hi, lo);
        }
        writeBoxes<N>(hi, lo, boxes, reaches, boxStride, from / ROTD_BLOCK);
    }
    storeChains<N>(x, v, xs, vs);
}

// The excitation of N vectors at substep m of interval k, formed from the
// record as RotdExcitation forms it but with each lane's own count (ns[c]:
// {n, n} for each oscillator of vector c): the start q = {p1[k], p2[k]} in
// every pair of lanes, each vector's quotient da[c] and the start of its
// substep, as[c] = m*da[c] + q.
template <int N>
inline void beginPairInterval(const double* p1, const double* p2, int k, int m, const Vec* ns,
                              Vec& q, Vec* da, Vec& mv, Vec* as)
{
    q = pairOf(p1[k], p2[k]);
    const Vec rise = sub(pairOf(p1[k + 1], p2[k + 1]), q);
    mv = broadcast(static_cast<double>(m));
#pragma GCC unroll 4
    for (int c = 0; c < N; ++c) {
        da[c] = div(rise, ns[c]);
        as[c] = add(mul(mv, da[c]), q);
    }
}

// Substeps s = from .. to-1 of N vectors, with the excitation formed as it
// goes (beginPairInterval; mv holds m, counted on); where `waiting`, each
// lane steps only while m is below its count and then keeps its state, its
// point written again. Where COUNTED, m + 1 at substep s is read from
// numbers[s - from] (whole numbers as doubles, rotdWholeNumbers) rather
// than added: the same value, and an addition a substep fewer on the
// adding pipes, by which the kernel is bound.
template <int N, bool WAITING, bool COUNTED>
inline void stepMixed(const Vec (&kc)[N][8], Vec* xs, Vec* vs, const Vec* ns, const Vec* da, Vec q,
                      Vec& mv, Vec* as, double* states, int stride, int from, int to, Vec* hi,
                      Vec* lo, const double* numbers)
{
    const Vec one = broadcast(1.0);
    for (int s = from; s < to; ++s) {
        const Vec next = COUNTED ? broadcastFrom(numbers + (s - from)) : add(mv, one);
#pragma GCC unroll 4
        for (int c = 0; c < N; ++c) {
            const Vec ae = add(mul(next, da[c]), q);
            Vec xn, vn;
            recurrence(kc[c], xs[c], vs[c], as[c], ae, xn, vn);
            if (WAITING) {
                const Mask live = below(mv, ns[c]);
                xn = select(live, xn, xs[c]);
                vn = select(live, vn, vs[c]);
            }
            store(states + c * stride + LANES * s, xn);
            hi[c] = larger(xn, hi[c]);
            lo[c] = smaller(xn, lo[c]);
            xs[c] = xn;
            vs[c] = vn;
            as[c] = ae;
        }
        mv = next;
    }
}

// N vectors from substep m of interval k (advanced) over at most limit
// substeps (a multiple of ROTD_BLOCK unless the record ends first), every
// interval taking `longest` substeps: a lane of a smaller count steps while
// m is below its count and then waits, its point written again, which
// raises nothing the first did not; up to the shortest count no lane
// waits. The excitation is formed as it goes, each vector's own
// (beginPairInterval), for chains that wait on their own latency and have
// the cycles to spare; within an interval the ae of substep m is the as of
// substep m+1 (the same operations on the same operands). Returns how many
// substeps it wrote.
template <int N>
int advanceRotdMixed(const double* coef, const double* counts, double* x, double* v,
                     const double* p1, const double* p2, int intervals, int shortest, int longest,
                     int* kp, int* mp, int limit, double* states, int stride, double* boxes,
                     double* reaches, int boxStride)
{
    int k = *kp, m = *mp;
    if (k >= intervals || limit <= 0) {
        return 0;
    }
    Vec kc[N][8], xs[N], vs[N], ns[N], da[N], as[N], q, mv;
    loadChains<N>(coef, ROTD_LANES, x, v, kc, xs, vs);
#pragma GCC unroll 4
    for (int c = 0; c < N; ++c) {
        ns[c] = load(counts + LANES * c);
    }
    beginPairInterval<N>(p1, p2, k, m, ns, q, da, mv, as);
    // The next interval's start, quotients and first excitation, formed an
    // interval ahead so that its divisions are not waited for.
    Vec qn, dan[N], asn[N], mn;
    if (k + 1 < intervals) {
        beginPairInterval<N>(p1, p2, k + 1, 0, ns, qn, dan, mn, asn);
    }
    const double* whole = rotdWholeNumbers();
    int s = 0;
    bool more = true;
    for (int from = 0; more && from < limit; from += ROTD_BLOCK) {
        const int to = from + ROTD_BLOCK < limit ? from + ROTD_BLOCK : limit;
        Vec hi[N], lo[N];
        emptyBoxes<N>(hi, lo);
        while (more && s < to) {
            // Up to the next change: the shortest count reached, or the
            // interval's end.
            const bool waiting = m >= shortest;
            const int until = waiting ? longest : shortest;
            const int end = to - s < until - m ? to : s + (until - m);
            // m + 1 .. m + (end - s) read where the whole numbers reach them.
            const double* numbers = m + (end - s) < ROTD_WHOLE_NUMBERS ? whole + m + 1 : nullptr;
            if (waiting) {
                if (numbers != nullptr) {
                    stepMixed<N, true, true>(kc, xs, vs, ns, da, q, mv, as, states, stride, s, end,
                                             hi, lo, numbers);
                } else {
                    stepMixed<N, true, false>(kc, xs, vs, ns, da, q, mv, as, states, stride, s, end,
                                              hi, lo, numbers);
                }
            } else if (numbers != nullptr) {
                stepMixed<N, false, true>(kc, xs, vs, ns, da, q, mv, as, states, stride, s, end, hi,
                                          lo, numbers);
            } else {
                stepMixed<N, false, false>(kc, xs, vs, ns, da, q, mv, as, states, stride, s, end,
                                           hi, lo, numbers);
            }
            m += end - s;
            s = end;
            if (m == longest) {
                m = 0;
                more = ++k < intervals;
                if (more) {
                    q = qn;
                    mv = mn;
#pragma GCC unroll 4
                    for (int c = 0; c < N; ++c) {
                        da[c] = dan[c];
                        as[c] = asn[c];
                    }
                    if (k + 1 < intervals) {
                        beginPairInterval<N>(p1, p2, k + 1, 0, ns, qn, dan, mn, asn);
                    }
                }
            }
        }
        writeBoxes<N>(hi, lo, boxes, reaches, boxStride, from / ROTD_BLOCK);
    }
    storeChains<N>(x, v, xs, vs);
    *kp = k;
    *mp = m;
    return s;
}

// RotdMixedKernel: every unit of up to CHAINS vectors from the same place
// in the record.
template <int CHAINS>
inline int rotdMixedKernel(const double* coef, const double* counts, double* x, double* v,
                           int lanes, const double* p1, const double* p2, int intervals,
                           int longest, int* k, int* m, int limit, double* states, int stride,
                           double* boxes, double* reaches, int boxStride)
{
    static_assert(CHAINS >= 1 && CHAINS <= 3, "units of one to three vectors");
    const int k0 = *k, m0 = *m;
    int done = 0;
    for (int l = 0; l < lanes;) {
        const int rest = (lanes - l) / LANES;
        const int chains = rest >= CHAINS ? CHAINS : rest;
        double least = counts[l];
        for (int i = l + 1; i < l + chains * LANES; ++i) {
            least = counts[i] < least ? counts[i] : least;
        }
        const int shortest = static_cast<int>(least);
        *k = k0;
        *m = m0;
        const double* c = coef + l;
        double* st = states + (l / LANES) * stride;
        double* bx = boxes + (l / 2) * boxStride;
        double* re = reaches + (l / 2) * boxStride;
        if (chains == 3) {
            done = advanceRotdMixed<3>(c, counts + l, x + l, v + l, p1, p2, intervals, shortest,
                                       longest, k, m, limit, st, stride, bx, re, boxStride);
        } else if (chains == 2) {
            done = advanceRotdMixed<2>(c, counts + l, x + l, v + l, p1, p2, intervals, shortest,
                                       longest, k, m, limit, st, stride, bx, re, boxStride);
        } else {
            done = advanceRotdMixed<1>(c, counts + l, x + l, v + l, p1, p2, intervals, shortest,
                                       longest, k, m, limit, st, stride, bx, re, boxStride);
        }
        l += chains * LANES;
    }
    return done;
}

template <int CHAINS>
inline void rotdKernel(const double* coef, double* x, double* v, int lanes,
                       const double* excitation, int substeps, double* states, int stride,
                       double* boxes, double* reaches, int boxStride)
{
    constexpr int UNIT = LANES * CHAINS;
    int l = 0;
    for (; l + UNIT <= lanes; l += UNIT) {
        advanceRotd<CHAINS>(coef + l, x + l, v + l, excitation, substeps,
                            states + (l / LANES) * stride, stride, boxes + (l / 2) * boxStride,
                            reaches + (l / 2) * boxStride, boxStride);
    }
    const int rest = (lanes - l) / LANES;
    if (rest == 2) {
        advanceRotd<2>(coef + l, x + l, v + l, excitation, substeps, states + (l / LANES) * stride,
                       stride, boxes + (l / 2) * boxStride, reaches + (l / 2) * boxStride,
                       boxStride);
    } else if (rest == 1) {
        advanceRotd<1>(coef + l, x + l, v + l, excitation, substeps, states + (l / LANES) * stride,
                       stride, boxes + (l / 2) * boxStride, reaches + (l / 2) * boxStride,
                       boxStride);
    }
}

// The filter's operations (RotdSift, RotdBoxes, RotdFurthest, RotdRaise,
// RotdBounds in rotd_kernels.h) in this instruction set.

// RotdSift's test of the LANES points (x1, x2) in the vectors a and b
// (LANES/2 points each): bit l of the result set where the point whose
// coordinates evenLanes and oddLanes put in lane l is harmless; those
// coordinates are given back too.
inline int harmlessLanes(Vec a, Vec b, const double* bounds, Vec& x1, Vec& x2)
{
    const Vec zero = broadcast(0.0), one = broadcast(1.0);
    const Vec half = broadcast(ROTD_SECTORS / 2), last = broadcast(ROTD_SECTORS - 1);
    x1 = evenLanes(a, b);
    x2 = oddLanes(a, b);
    const Vec r2 = add(mul(x1, x1), mul(x2, x2));
    const Vec den = add(magnitude(x1), magnitude(x2));
    const Vec y1 = signedBy(x1, x2);
    const Vec t = div(y1, den);
    // larger turns a NaN into 0.
    const Vec f = smaller(larger(mul(sub(one, t), half), zero), last);
    // The four bounds of each lane's sector (vector_ops_*.h), from the rows
    // or from the columns after them (RotdPeaks, rotd_bounds.h).
    static_assert(ROTD_BOUND == 4 && ROTD_SECTORS == 32, "rows of four; columns of 32");
    Vec rho2, n1, n2, c;
    sectorBounds(bounds, f, rho2, n1, n2, c);
    const Mask near = below(add(mul(n1, y1), mul(n2, magnitude(x2))), c);
    const Mask held = below(den, broadcast(ROTD_CHORD_REACH));
    return laneBits(either(either(notAtLeast(r2, rho2), equal(den, zero)), both(near, held)));
}

// RotdScan, LANES/2 blocks a vector: each lane keeps the largest of its own
// blocks and the first block that has it (a block's reach in both lanes of
// its pair, its two squares one in each); the lanes are then merged, the
// largest first and of equals the first block, and the blocks a vector
// leaves scanned by the plain rule.
// Where neither disc nor outer is above 0 (bounds at rest: no square is
// below them), every block is listed and reaches beyond, and the pass only
// finds the furthest.
template <bool AT_REST>
inline int scanBlocks(const double* reaches, int count, double disc, double outer, int* left,
                      int* beyond, int* top, double* furthest)
{
    constexpr int PER = LANES / 2;  // blocks a vector
    alignas(32) double pairs[LANES];
    for (int l = 0; l < LANES; ++l) {
        pairs[l] = l / 2;
    }
    const Vec inner = broadcast(disc), outside = broadcast(outer), step = broadcast(PER);
    Vec at = load(pairs);
    Vec far = broadcast(-1.0), farAt = broadcast(0.0), along = far, alongAt = farAt;
    int lefts = 0, more = 0;
    int k = 0;
    for (; k + PER <= count; k += PER) {
        const Vec sq = loadAnywhere(reaches + 2 * k);
        const Vec r2 = add(sq, swapPairs(sq));
        const Mask further = below(far, r2);
        far = select(further, r2, far);
        farAt = select(further, at, farAt);
        const Mask longer = below(along, sq);
        along = select(longer, sq, along);
        alongAt = select(longer, at, alongAt);
        if (AT_REST) {
            for (int i = 0; i < PER; ++i) {
                left[k + i] = k + i;
            }
        } else {
            const int in = laneBits(below(r2, inner));
            const int near = laneBits(below(r2, outside));
            for (int i = 0; i < PER; ++i) {
                left[lefts] = k + i;
                lefts += ((in >> (2 * i)) & 1) ^ 1;
                more += ((near >> (2 * i)) & 1) ^ 1;
            }
        }
        at = add(at, step);
    }
    if (AT_REST) {
        lefts = more = k;
    }
    alignas(32) double f[LANES], fa[LANES], g[LANES], ga[LANES];
    store(f, far);
    store(fa, farAt);
    store(g, along);
    store(ga, alongAt);
    double best[3] = {-1.0, -1.0, -1.0};
    top[0] = top[1] = top[2] = 0;
    for (int l = 0; l < LANES; ++l) {
        // Lane l's reach (its pair's, the same in both lanes), then its
        // square: x1's in an even lane, x2's in an odd one.
        const int b = static_cast<int>(fa[l]), c = static_cast<int>(ga[l]), w = 1 + l % 2;
        const bool first = f[l] > best[0] || (f[l] == best[0] && b < top[0]);
        top[0] = first ? b : top[0];
        best[0] = first ? f[l] : best[0];
        const bool before = g[l] > best[w] || (g[l] == best[w] && c < top[w]);
        top[w] = before ? c : top[w];
        best[w] = before ? g[l] : best[w];
    }
    *beyond = more;
    lefts = rotdScanRest(reaches, k, count, disc, outer, left, lefts, beyond, top, best);
    *furthest = best[0];
    return lefts;
}

inline int scanBody(const double* reaches, int count, double disc, double outer, int* left,
                    int* beyond, int* top, double* furthest)
{
    return disc <= 0.0 && outer <= 0.0
               ? scanBlocks<true>(reaches, count, disc, outer, left, beyond, top, furthest)
               : scanBlocks<false>(reaches, count, disc, outer, left, beyond, top, furthest);
}

// Bits 0, 2, 4 and 6 of x as bits 0 .. 3.
inline int evenBits(int x)
{
    x &= 0x55;
    x = (x | (x >> 1)) & 0x33;
    return (x | (x >> 2)) & 0x0f;
}

inline int siftBody(const double* pts, int pitch, int n, const double* bounds, double* out,
                    int kept)
{
    constexpr int PER = LANES / 2;  // points a vector
    int i = 0;
    for (; i + LANES <= n; i += LANES) {
        Vec x1, x2;
        const Vec a = loadPoints(pts + pitch * i, pitch);
        const Vec b = loadPoints(pts + pitch * (i + PER), pitch);
        const int bits = harmlessLanes(a, b, bounds, x1, x2);
        if (bits == (1 << LANES) - 1) {
            continue;
        }
        // Lane 2j of the test is point j of a, lane 2j + 1 point j of b
        // (evenLanes). Each vector's kept points are written in order where
        // the next kept one goes, whole vectors, without a branch on the
        // points, which follow no pattern: the slots written are at most
        // those of the points just read, so out may be pts.
        const int keep = ~bits & ((1 << LANES) - 1);
        kept += storeKeptPairs(a, evenBits(keep), out + 2 * kept);
        kept += storeKeptPairs(b, evenBits(keep >> 1), out + 2 * kept);
    }
    // The rest one at a time, by the same test.
    return rotdSiftScalar(pts + pitch * i, pitch, n - i, bounds, out, kept);
}

inline int furthestBody(const double* pts, int pitch, int from, int to)
{
    // The largest x1*x1 + x2*x2 (in both lanes of a point), then the first
    // point that has it; larger drops a NaN.
    constexpr int PER = LANES / 2;
    Vec m = broadcast(-1.0);
    int i = from;
    for (; i + PER <= to; i += PER) {
        const Vec a = loadPoints(pts + pitch * i, pitch);
        const Vec sq = mul(a, a);
        m = larger(add(sq, swapPairs(sq)), m);
    }
    alignas(32) double l[LANES];
    store(l, m);
    double best = l[0];
    for (int k = 1; k < LANES; ++k) {
        best = l[k] > best ? l[k] : best;
    }
    for (int j = i; j < to; ++j) {
        const double* q = pts + pitch * j;
        const double r2 = q[0] * q[0] + q[1] * q[1];
        best = r2 > best ? r2 : best;
    }
    const Vec target = broadcast(best);
    for (int j = from; j + PER <= to; j += PER) {
        const Vec a = loadPoints(pts + pitch * j, pitch);
        const Vec sq = mul(a, a);
        const int bits = laneBits(equal(add(sq, swapPairs(sq)), target));
        if (bits != 0) {
            return j + (countTrailingZeros(static_cast<unsigned>(bits)) >> 1);
        }
    }
    for (int j = i; j < to; ++j) {
        const double* q = pts + pitch * j;
        if (q[0] * q[0] + q[1] * q[1] == best) {
            return j;
        }
    }
    return from;  // all NaN
}

inline int boxesBody(const double* corners, int count, const double* bounds, unsigned char* inside)
{
    int in = 0;
    int b = 0;
    if (LANES == 8) {
        // Two boxes a test: the lanes of the first box's corners are the
        // even ones (evenLanes), of the second the odd ones.
        for (; b + 2 <= count; b += 2) {
            const double* q = corners + 8 * b;
            Vec x1, x2;
            const int bits = harmlessLanes(load(q), load(q + LANES), bounds, x1, x2);
            inside[b] = (bits & 0x55) == 0x55 ? 1 : 0;
            inside[b + 1] = (bits & 0xaa) == 0xaa ? 1 : 0;
            in += inside[b] + inside[b + 1];
        }
        return in + rotdBoxesScalar(corners + 8 * b, count - b, bounds, inside + b);
    }
    for (; b < count; ++b) {
        // The four corners, LANES at a time, by the test of siftBody.
        int bits = 0;
        for (int h = 0; h < 4; h += LANES) {
            const double* q = corners + 8 * b + 2 * h;
            Vec x1, x2;
            bits |= harmlessLanes(load(q), load(q + LANES), bounds, x1, x2) << h;
        }
        inside[b] = bits == 15 ? 1 : 0;
        in += inside[b];
    }
    return in;
}

// Four points at a time over the angles from k, one vector; the peaks
// raised point after point, in order (projectionMagnitude's operations; the
// greater of it and the peak, the peak where either is NaN).
inline void raiseFour(double* peak, const double* c, const double* s, const double* q, int k)
{
    const Vec a0 = broadcast(q[0]), b0 = broadcast(q[1]), a1 = broadcast(q[2]);
    const Vec b1 = broadcast(q[3]), a2 = broadcast(q[4]), b2 = broadcast(q[5]);
    const Vec a3 = broadcast(q[6]), b3 = broadcast(q[7]);
    const Vec ck = loadAnywhere(c + k), sk = loadAnywhere(s + k);
    Vec m = loadAnywhere(peak + k);
    m = larger(magnitude(add(mul(a0, ck), mul(b0, sk))), m);
    m = larger(magnitude(add(mul(a1, ck), mul(b1, sk))), m);
    m = larger(magnitude(add(mul(a2, ck), mul(b2, sk))), m);
    m = larger(magnitude(add(mul(a3, ck), mul(b3, sk))), m);
    storeAnywhere(peak + k, m);
}

inline void raiseOne(double* peak, const double* c, const double* s, const double* q, int k)
{
    const Vec a = broadcast(q[0]), b = broadcast(q[1]);
    const Vec p = magnitude(add(mul(a, loadAnywhere(c + k)), mul(b, loadAnywhere(s + k))));
    storeAnywhere(peak + k, larger(p, loadAnywhere(peak + k)));
}

inline void raiseBody(double* peak, const double* c, const double* s, const double* pts, int n)
{
    // Whole vectors of angles, then, where the width does not divide them,
    // one more vector ending at the last angle: it raises some angles a
    // second time by the same points, which changes nothing (the greater of
    // a value and a peak already at least that value is the peak).
    constexpr int WHOLE = ROTD_ANGLES - ROTD_ANGLES % LANES;
    // Four points a pass over the angles, then the rest one at a time.
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const double* q = pts + 2 * i;
        for (int k = 0; k < WHOLE; k += LANES) {
            raiseFour(peak, c, s, q, k);
        }
        if (WHOLE < ROTD_ANGLES) {
            raiseFour(peak, c, s, q, ROTD_ANGLES - LANES);
        }
    }
    for (; i < n; ++i) {
        const double* q = pts + 2 * i;
        for (int k = 0; k < WHOLE; k += LANES) {
            raiseOne(peak, c, s, q, k);
        }
        if (WHOLE < ROTD_ANGLES) {
            raiseOne(peak, c, s, q, ROTD_ANGLES - LANES);
        }
    }
}

// The least lane of a, or (most) the largest (no NaN), halving the lanes
// each step so that no comparison waits on more than a few before it.
inline double extremeLane(Vec a, bool most)
{
    alignas(32) double l[LANES];
    store(l, a);
#pragma GCC unroll 4
    for (int half = LANES / 2; half > 0; half /= 2) {
        for (int i = 0; i < half; ++i) {
            const bool beyond = most ? l[i + half] > l[i] : l[i + half] < l[i];
            l[i] = beyond ? l[i + half] : l[i];
        }
    }
    return l[0];
}

inline double smallestLane(Vec a) { return extremeLane(a, false); }

// The smallest products of heights h and secants row over angles from ..
// to-1 (at least LANES of them), folded into m0, m1, m2: three chains, so
// that the multipliers need not wait for each minimum; where the width does
// not divide them, the last vector ends at to - 1, taking some products a
// second time, which leaves the least as it is.
inline void leastProducts(const double* h, const double* row, int from, int to, Vec& m0, Vec& m1,
                          Vec& m2)
{
    int i = from;
    for (; i + 3 * LANES <= to; i += 3 * LANES) {
        m0 = smaller(mul(loadAnywhere(h + i), loadAnywhere(row + i)), m0);
        m1 = smaller(mul(loadAnywhere(h + i + LANES), loadAnywhere(row + i + LANES)), m1);
        m2 = smaller(mul(loadAnywhere(h + i + 2 * LANES), loadAnywhere(row + i + 2 * LANES)), m2);
    }
    for (; i + LANES <= to; i += LANES) {
        m0 = smaller(mul(loadAnywhere(h + i), loadAnywhere(row + i)), m0);
    }
    if (i < to) {
        m1 = smaller(mul(loadAnywhere(h + to - LANES), loadAnywhere(row + to - LANES)), m1);
    }
}

// The peaks held (rotdHeld) into heights[k] and heights[k + ROTD_ANGLES],
// and the least of them (no NaN): two chains; where the width does not
// divide the angles, the last vector ends at the last one, writing and
// taking some a second time, which leaves them and the least as they are.
// smaller(h, cap) is h < cap ? h : cap, the same as rotdHeld's h <= cap ?
// h : cap at h = cap.
inline Vec heldLanes(const double* peak, double* heights, int k)
{
    const Vec h = loadAnywhere(peak + k);
    const Vec held = select(below(h, broadcast(ROTD_HELD_LOW)), broadcast(0.0),
                            smaller(h, broadcast(ROTD_HELD_HIGH)));
    storeAnywhere(heights + k, held);
    storeAnywhere(heights + k + ROTD_ANGLES, held);
    return held;
}

inline double heldHeights(const double* peak, double* heights)
{
    static_assert(ROTD_ANGLES >= 2 * LANES, "two vectors at least");
    Vec m0 = heldLanes(peak, heights, 0), m1 = heldLanes(peak, heights, ROTD_ANGLES - LANES);
    int k = LANES;
    for (; k + 2 * LANES <= ROTD_ANGLES; k += 2 * LANES) {
        m0 = smaller(heldLanes(peak, heights, k), m0);
        m1 = smaller(heldLanes(peak, heights, k + LANES), m1);
    }
    for (; k + LANES <= ROTD_ANGLES; k += LANES) {
        m0 = smaller(heldLanes(peak, heights, k), m0);
    }
    return smallestLane(smaller(m0, m1));
}

inline void boundsBody(const double* peak, double* heights, const double* secants, const int* start,
                       int rows, double* rho)
{
    // The heights, and the least, which no product can be below but by its
    // secant.
    const double least = heldHeights(peak, heights);
    // The middle angles (ROTD_MIDDLE_ANGLES), without a branch; the rest
    // only when the secant just beyond them on either side, times least, is
    // below the smallest so far (the rows grow away from the middle).
    constexpr int FIRST = (ROTD_ANGLES - ROTD_MIDDLE_ANGLES) / 2, LAST = ROTD_ANGLES - FIRST;
    static_assert(FIRST >= LANES, "each run at least a vector");
    const Vec none = broadcast(std::numeric_limits<double>::infinity());
    for (int j = 0; j < rows; ++j) {
        const double* row = secants + j * ROTD_ANGLES;
        const double* h = heights + start[j];
        Vec m0 = none, m1 = none, m2 = none;
        leastProducts(h, row, FIRST, LAST, m0, m1, m2);
        const Vec middle = smaller(smaller(m0, m1), m2);
        const double next = row[FIRST - 1] < row[LAST] ? row[FIRST - 1] : row[LAST];
        // next * least below the smallest so far is next * least below
        // every lane (there is no NaN): the lanes are folded once a row.
        if (laneBits(below(broadcast(next * least), middle)) == (1 << LANES) - 1) {
            leastProducts(h, row, 0, FIRST, m0, m1, m2);
            leastProducts(h, row, LAST, ROTD_ANGLES, m0, m1, m2);
            rho[j] = smallestLane(smaller(smaller(m0, m1), m2));
        } else {
            rho[j] = smallestLane(middle);
        }
    }
}

// RotdSectors: rotdSectorsScalar's operations (rotd_bounds.cpp), a vector of
// sectors at a time, each comparison and choice the one it makes (smaller
// and larger give the second operand where the first is not below or above
// it, as `a < b ? a : b` does); the rows are then copied from the columns.
inline void sectorsBody(const double* rho, const double* through, const double* e1,
                        const double* e2, double* bounds, double* disc, double* outer)
{
    static_assert(ROTD_SECTORS % LANES == 0, "whole vectors of sectors");
    const Vec short40 = broadcast(1.0 - 0x1p-40), long40 = broadcast(1.0 + 0x1p-40);
    const Vec short42 = broadcast(1.0 - 0x1p-42), one = broadcast(1.0);
    const Vec zero = broadcast(0.0), wide = broadcast(64.0);
    const Vec none = broadcast(-std::numeric_limits<double>::infinity());
    Vec least = broadcast(std::numeric_limits<double>::infinity()), most = zero;
    double* columns = bounds + ROTD_BOUND * ROTD_SECTORS;
    for (int j = 0; j < ROTD_SECTORS; j += LANES) {
        const Vec ra = loadAnywhere(rho + j), rb = loadAnywhere(rho + j + 1);
        const Vec r = smaller(loadAnywhere(through + j), smaller(ra, rb));
        const Vec q = mul(r, short40);
        const Vec r2 = mul(mul(q, q), short40);
        least = smaller(r2, least);
        most = larger(r2, most);

        const Vec qa = mul(ra, short40), qb = mul(rb, short40);
        const Vec a1 = mul(qa, loadAnywhere(e1 + j)), a2 = mul(qa, loadAnywhere(e2 + j));
        const Vec b1 = mul(qb, loadAnywhere(e1 + j + 1)), b2 = mul(qb, loadAnywhere(e2 + j + 1));
        const Vec R = mul(larger(qa, qb), long40);
        const Vec scale = div(one, R);
        const Vec n1 = mul(sub(b2, a2), scale), n2 = mul(sub(a1, b1), scale);
        const Vec ca = add(mul(n1, a1), mul(n2, a2)), cb = add(mul(n1, b1), mul(n2, b2));
        const Vec c = mul(smaller(ca, cb), short42);
        const Vec spread = mul(add(magnitude(n1), magnitude(n2)), R), room = mul(wide, c);
        // c > 0 and spread <= room, neither true for a NaN.
        const Mask sound = both(below(zero, c), either(below(spread, room), equal(spread, room)));
        storeAnywhere(columns + j, r2);
        storeAnywhere(columns + ROTD_SECTORS + j, select(sound, n1, zero));
        storeAnywhere(columns + 2 * ROTD_SECTORS + j, select(sound, n2, zero));
        storeAnywhere(columns + 3 * ROTD_SECTORS + j, select(sound, c, none));
    }
    for (int j = 0; j < ROTD_SECTORS; ++j) {
        for (int f = 0; f < ROTD_BOUND; ++f) {
            bounds[ROTD_BOUND * j + f] = columns[ROTD_SECTORS * f + j];
        }
    }
    *disc = smallestLane(least);
    *outer = extremeLane(most, true);
}

// The order statistics' passes (RotdRange, RotdCount, RotdPick): whole
// vectors of peaks, then, where the width does not divide them, the rest
// one at a time.
constexpr int WHOLE_ANGLES = ROTD_ANGLES - ROTD_ANGLES % LANES;

inline void rangeBody(const double* peak, double* least, double* most)
{
    // Two chains each, so that no comparison waits on the one before; the
    // last vector may end at the last angle and take some peaks again,
    // which changes no least or largest.
    Vec lo0 = loadAnywhere(peak), hi0 = lo0;
    Vec lo1 = loadAnywhere(peak + ROTD_ANGLES - LANES), hi1 = lo1;
    int k = LANES;
    for (; k + 2 * LANES <= ROTD_ANGLES; k += 2 * LANES) {
        const Vec a = loadAnywhere(peak + k), b = loadAnywhere(peak + k + LANES);
        lo0 = smaller(a, lo0);
        hi0 = larger(a, hi0);
        lo1 = smaller(b, lo1);
        hi1 = larger(b, hi1);
    }
    for (; k + LANES <= ROTD_ANGLES; k += LANES) {
        const Vec a = loadAnywhere(peak + k);
        lo0 = smaller(a, lo0);
        hi0 = larger(a, hi0);
    }
    *least = smallestLane(smaller(lo0, lo1));
    *most = extremeLane(larger(hi0, hi1), true);
}

inline void countBody(const double* peak, const double* pivot, int* counts)
{
    // Each pivot's count kept in a vector, as doubles (exact), one added
    // in each lane whose peak is below it.
    const Vec one = broadcast(1.0), zero = broadcast(0.0);
    Vec p[ROTD_PIVOTS], n[ROTD_PIVOTS];
#pragma GCC unroll 8
    for (int i = 0; i < ROTD_PIVOTS; ++i) {
        p[i] = broadcast(pivot[i]);
        n[i] = zero;
    }
    for (int k = 0; k < WHOLE_ANGLES; k += LANES) {
        const Vec v = loadAnywhere(peak + k);
#pragma GCC unroll 8
        for (int i = 0; i < ROTD_PIVOTS; ++i) {
            n[i] = add(n[i], select(below(v, p[i]), one, zero));
        }
    }
    for (int i = 0; i < ROTD_PIVOTS; ++i) {
        alignas(64) double l[LANES];
        store(l, n[i]);
        double sum = 0.0;
        for (int j = 0; j < LANES; ++j) {
            sum += l[j];
        }
        int count = static_cast<int>(sum);
        for (int k = WHOLE_ANGLES; k < ROTD_ANGLES; ++k) {
            count += peak[k] < pivot[i] ? 1 : 0;
        }
        counts[i] = count;
    }
}

inline int pickBody(const double* peak, double a, double b, double* out)
{
    const Vec lo = broadcast(a), hi = broadcast(b);
    int m = 0;
    for (int k = 0; k < WHOLE_ANGLES; k += LANES) {
        // Outside where below a or above b (there is no NaN).
        const int outside =
            laneBits(either(below(loadAnywhere(peak + k), lo), below(hi, loadAnywhere(peak + k))));
        if (outside != (1 << LANES) - 1) {
            // The few vectors with some inside, without a branch on their
            // lanes: each peak written where the next picked one goes.
            for (int l = 0; l < LANES; ++l) {
                out[m] = peak[k + l];
                m += ((outside >> l) & 1) ^ 1;
            }
        }
    }
    for (int k = WHOLE_ANGLES; k < ROTD_ANGLES; ++k) {
        out[m] = peak[k];
        m += peak[k] < a || b < peak[k] ? 0 : 1;
    }
    return m;
}

// The table of this instruction set's operations (rotd_kernels.h), with
// CHAINS vectors in flight in the kernel of one count and MIXED_CHAINS in
// that of mixed counts; the excitation is the SSE2 one on every vector path
// (both components fill a 128-bit vector). Each kernel file defines its
// ROTD_*_OPS by it.
template <int CHAINS, int MIXED_CHAINS>
constexpr RotdOps rotdOps()
{
    return {rotdKernel<CHAINS>,
            LANES,
            scanBody,
            siftBody,
            boxesBody,
            furthestBody,
            raiseBody,
            boundsBody,
            sectorsBody,
            rangeBody,
            countBody,
            pickBody,
            rotdExcitationSse2,
            rotdMixedKernel<MIXED_CHAINS>,
            LANES / 2 * MIXED_CHAINS};
}

}  // namespace
