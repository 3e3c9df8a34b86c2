// The sweep's two kernels written once over the vector width: included by
// sweep_kernel_sse2.cpp, sweep_kernel_avx.cpp and sweep_kernel_avx512.cpp
// (and, for its recurrence, by rotd_kernel_body.h)
// after the vector operations of their instruction set (vector_ops_*.h:
// Vec, Mask, LANES and the operations on them), each file compiled with its own
// flags. Everything here has internal linkage, so each of them keeps its
// own copy: a function with external linkage defined in two of them (an
// inline one, a template) would be merged by the linker into one copy,
// perhaps the one built for the wider instruction set, and a processor
// without it would fault on it (tests/kernel_symbols.cmake checks this).
#pragma once

#include "compiler_idioms.h"
#include "sweep_kernel.h"

namespace {

// The eight coefficients of one vector of oscillators, StepCoefficients order.
enum { A11, A12, A21, A22, B11, B12, B21, B22 };

// The recurrence itself, in the plain loop's order: (x, v) to (xn, vn).
// The RotD kernels (rotd_kernel_body.h) step with it too.
inline void recurrence(const Vec* k, Vec x, Vec v, Vec as, Vec ae, Vec& xn, Vec& vn)
{
    xn = sub(sub(add(mul(k[A11], x), mul(k[A12], v)), mul(k[B11], as)), mul(k[B12], ae));
    vn = sub(sub(add(mul(k[A21], x), mul(k[A22], v)), mul(k[B21], as)), mul(k[B22], ae));
}

// One substep of one vector of oscillators, in the plain loop's order.
inline void substep(const Vec* k, Vec& x, Vec& v, Vec& peak, Vec as, Vec ae)
{
    Vec xn, vn;
    recurrence(k, x, v, as, ae, xn, vn);
    // |x'| first: the old peak stays unless |x'| is greater, so a NaN never
    // replaces it, as in the plain loop.
    peak = larger(magnitude(xn), peak);
    x = xn;
    v = vn;
}

// The ordinate the acceleration spectrum takes the peak of, in the plain
// loop's order: (x*w)*w + c*v, with w the circular frequency and c = 2*zeta*w
// (oscillatorSpectra in response_peaks_scalar.cpp).
inline Vec totalAcceleration(Vec x, Vec v, Vec w, Vec c)
{
    return add(mul(mul(x, w), w), mul(c, v));
}

// One substep of one vector of oscillators with the peaks of all three
// spectra, |x'|, |v'| and |(x'*w)*w + c*v'|, in the plain loop's order; the
// rule of each is that of the displacement's.
inline void spectraSubstep(const Vec* k, Vec w, Vec c, Vec& x, Vec& v, Vec& px, Vec& pv, Vec& pa,
                           Vec as, Vec ae)
{
    Vec xn, vn;
    recurrence(k, x, v, as, ae, xn, vn);
    px = larger(magnitude(xn), px);
    pv = larger(magnitude(vn), pv);
    pa = larger(magnitude(totalAcceleration(xn, vn, w, c)), pa);
    x = xn;
    v = vn;
}

// The same substep where live, nothing elsewhere (lanes whose interval has
// fewer substeps, waiting for the others).
inline void substepWhere(Mask live, const Vec* k, Vec& x, Vec& v, Vec& peak, Vec as, Vec ae)
{
    Vec xn, vn;
    recurrence(k, x, v, as, ae, xn, vn);
    // A waiting lane keeps x, whose magnitude is already in its peak (or is
    // NaN), so the peak rule applied to it changes nothing.
    x = select(live, xn, x);
    v = select(live, vn, v);
    peak = larger(magnitude(x), peak);
}

// spectraSubstep where live, nothing elsewhere: a waiting lane keeps x and
// v, whose three ordinates are already in its peaks (or are NaN).
inline void spectraSubstepWhere(Mask live, const Vec* k, Vec w, Vec c, Vec& x, Vec& v, Vec& px,
                                Vec& pv, Vec& pa, Vec as, Vec ae)
{
    Vec xn, vn;
    recurrence(k, x, v, as, ae, xn, vn);
    x = select(live, xn, x);
    v = select(live, vn, v);
    px = larger(magnitude(x), px);
    pv = larger(magnitude(v), pv);
    pa = larger(magnitude(totalAcceleration(x, v, w, c)), pa);
}

// Every loop over the vectors in flight is unrolled, so that their arrays
// stay in registers (or in the stack frame at fixed places) rather than
// being indexed in memory at run time.

// Tells the compiler that memory may have changed, so that values kept in
// memory on purpose are not moved into registers.
inline void keepInMemory() { compilerBarrier(); }

// The coefficients and state of N vectors, lanes 0 .. N*LANES-1 of the
// arrays (coefficient r of lane l at coef[r*stride + l]), and back. The RotD
// kernels (rotd_kernel_body.h) keep their chains with them too.
template <int N>
inline void loadChains(const double* coef, int stride, const double* x, const double* v,
                       Vec (&k)[N][8], Vec* xs, Vec* vs)
{
#pragma GCC unroll 8
    for (int c = 0; c < N; ++c) {
        for (int r = 0; r < 8; ++r) {
            k[c][r] = load(coef + r * stride + LANES * c);
        }
        xs[c] = load(x + LANES * c);
        vs[c] = load(v + LANES * c);
    }
}

template <int N>
inline void storeChains(double* x, double* v, const Vec* xs, const Vec* vs)
{
#pragma GCC unroll 8
    for (int c = 0; c < N; ++c) {
        store(x + LANES * c, xs[c]);
        store(v + LANES * c, vs[c]);
    }
}

// The sweep's chains: coefficients and state as above, and the peaks.
template <int CHAINS>
inline void loadState(const double* coef, const double* x, const double* v, const double* peak,
                      Vec (&k)[CHAINS][8], Vec* xs, Vec* vs, Vec* ps)
{
    loadChains<CHAINS>(coef, BATCH_CAPACITY, x, v, k, xs, vs);
#pragma GCC unroll 8
    for (int c = 0; c < CHAINS; ++c) {
        ps[c] = load(peak + LANES * c);
    }
}

template <int CHAINS>
inline void storeState(double* x, double* v, double* peak, const Vec* xs, const Vec* vs,
                       const Vec* ps)
{
    storeChains<CHAINS>(x, v, xs, vs);
#pragma GCC unroll 8
    for (int c = 0; c < CHAINS; ++c) {
        store(peak + LANES * c, ps[c]);
    }
}

// CHAINS vectors of oscillators sharing one substep count over a chunk of
// excitation. Every substep waits for the one before it (a multiplication
// and three additions), so independent vectors are interleaved to keep the
// arithmetic units busy while each waits.
//
// With SPECTRA, the layout of the spectra kernels (sweep_kernel.h): rows
// SPECTRA_OMEGA and SPECTRA_DAMPING of coef, and the peaks of |v| and of the
// total acceleration in rows 1 and 2 of peak.
template <int CHAINS, bool SPECTRA>
void advanceOneCount(const double* coef, double* x, double* v, double* peak,
                     const double* excitation, int substeps)
{
    Vec k[CHAINS][8], xs[CHAINS], vs[CHAINS], ps[CHAINS];
    loadState<CHAINS>(coef, x, v, peak, k, xs, vs, ps);
    if constexpr (SPECTRA) {
        Vec ws[CHAINS], cs[CHAINS], pvs[CHAINS], pas[CHAINS];
#pragma GCC unroll 8
        for (int c = 0; c < CHAINS; ++c) {
            ws[c] = load(coef + SPECTRA_OMEGA * BATCH_CAPACITY + LANES * c);
            cs[c] = load(coef + SPECTRA_DAMPING * BATCH_CAPACITY + LANES * c);
            pvs[c] = load(peak + BATCH_CAPACITY + LANES * c);
            pas[c] = load(peak + 2 * BATCH_CAPACITY + LANES * c);
        }
        for (int s = 0; s < substeps; ++s) {
            const Vec as = broadcastFrom(excitation + s);
            const Vec ae = broadcastFrom(excitation + EXCITATION_CHUNK + s);
#pragma GCC unroll 8
            for (int c = 0; c < CHAINS; ++c) {
                spectraSubstep(k[c], ws[c], cs[c], xs[c], vs[c], ps[c], pvs[c], pas[c], as, ae);
            }
        }
#pragma GCC unroll 8
        for (int c = 0; c < CHAINS; ++c) {
            store(peak + BATCH_CAPACITY + LANES * c, pvs[c]);
            store(peak + 2 * BATCH_CAPACITY + LANES * c, pas[c]);
        }
    } else {
        for (int s = 0; s < substeps; ++s) {
            const Vec as = broadcastFrom(excitation + s);
            const Vec ae = broadcastFrom(excitation + EXCITATION_CHUNK + s);
#pragma GCC unroll 8
            for (int c = 0; c < CHAINS; ++c) {
                substep(k[c], xs[c], vs[c], ps[c], as, ae);
            }
        }
    }
    storeState<CHAINS>(x, v, peak, xs, vs, ps);
}

// Vector `vector` of the batch into one of the vectors in flight, with its
// shortest and longest counts.
// With SPECTRA also its frequencies, damping terms and the peaks of the
// other two spectra, into e[0 .. EXTRAS-1]; without, e is untouched.
enum { EXTRA_OMEGA, EXTRA_DAMPING, EXTRA_PEAK_V, EXTRA_PEAK_A, EXTRAS };
template <bool SPECTRA>
inline void takeVector(const double* coef, const double* x, const double* v, const double* peak,
                       const double* n, int vector, Vec* k, Vec& xs, Vec& vs, Vec& ps, Vec& ns,
                       Vec* e, int* shortest, int* longest)
{
    const int o = LANES * vector;
    for (int r = 0; r < 8; ++r) {
        k[r] = load(coef + r * BATCH_CAPACITY + o);
    }
    xs = load(x + o);
    vs = load(v + o);
    ps = load(peak + o);
    ns = load(n + o);
    if constexpr (SPECTRA) {
        e[EXTRA_OMEGA] = load(coef + SPECTRA_OMEGA * BATCH_CAPACITY + o);
        e[EXTRA_DAMPING] = load(coef + SPECTRA_DAMPING * BATCH_CAPACITY + o);
        e[EXTRA_PEAK_V] = load(peak + BATCH_CAPACITY + o);
        e[EXTRA_PEAK_A] = load(peak + 2 * BATCH_CAPACITY + o);
    } else {
        (void)e;
    }
    double lo = n[o];
    double hi = n[o];
    for (int l = 1; l < LANES; ++l) {
        lo = n[o + l] < lo ? n[o + l] : lo;
        hi = n[o + l] > hi ? n[o + l] : hi;
    }
    *shortest = static_cast<int>(lo);
    *longest = static_cast<int>(hi);
}

// A vector in flight with nothing to do: zero coefficients, state and
// excitation, so that it goes on computing zeros (never subnormal numbers,
// which are slow) and waits for nothing.
template <bool SPECTRA>
inline void idleVector(Vec* k, Vec& xs, Vec& vs, Vec& ps, Vec& ns, Vec& da, Vec& base, Vec& as,
                       Vec& mv, Vec* e)
{
    for (int r = 0; r < 8; ++r) {
        k[r] = broadcast(0.0);
    }
    xs = vs = ps = ns = da = base = as = mv = broadcast(0.0);
    if constexpr (SPECTRA) {
        for (int r = 0; r < EXTRAS; ++r) {
            e[r] = broadcast(0.0);
        }
    } else {
        (void)e;
    }
}

template <bool SPECTRA>
inline void putVector(double* x, double* v, double* peak, int vector, Vec xs, Vec vs, Vec ps,
                      const Vec* e)
{
    const int o = LANES * vector;
    store(x + o, xs);
    store(v + o, vs);
    store(peak + o, ps);
    if constexpr (SPECTRA) {
        store(peak + BATCH_CAPACITY + o, e[EXTRA_PEAK_V]);
        store(peak + 2 * BATCH_CAPACITY + o, e[EXTRA_PEAK_A]);
    } else {
        (void)e;
    }
}

// Substep mm of interval kk: the quotient and the start of the excitation,
// as the plain loop forms them (mm is a whole number, exact in a double).
// The quotient of interval kk is daNext when `ahead` (formed on entering
// interval kk-1), and that of interval kk+1 is formed here, so that no
// division waits at the start of an interval.
inline void enterInterval(const double* record, int intervals, int kk, int mm, bool ahead, Vec ns,
                          Vec& da, Vec& daNext, Vec& base, Vec& as, Vec& mv)
{
    const double pk = record[kk];
    base = broadcast(pk);
    da = ahead ? daNext : div(broadcast(record[kk + 1] - pk), ns);
    mv = broadcast(static_cast<double>(mm));
    as = add(mul(mv, da), base);
    // (After the last interval there is none: any value will do.)
    daNext = (kk + 1 < intervals) ? div(broadcast(record[kk + 2] - record[kk + 1]), ns) : da;
}

// The mixed-count kernel (sweep_kernel.h) with CHAINS vectors in flight.
// Each goes through the intervals at its own pace: the loop runs the
// substeps up to the next point where one of them changes, then that one
// enters its next interval, or takes the next vector of the batch, or
// (with none left) idles. Up to its shortest count every lane of a vector
// is live and no lane need wait; past it, up to its longest, lanes with
// fewer substeps wait, so that stretch runs with the waiting masked. Within
// an interval the ae of substep m is the as of substep m+1 (the same
// operations on the same operands), so it is carried over rather than
// formed again. With SPECTRA, the layout of the spectra kernels, as in
// advanceOneCount.
template <int CHAINS, bool SPECTRA>
bool advanceMixedCounts(const double* coef, double* x, double* v, double* peak, const double* n,
                        int count, const double* record, int intervals, MixedProgress* p,
                        long long ticks)
{
    if (p->fresh != 0) {
        p->fresh = 0;
        p->next = count / LANES - 1;
#pragma GCC unroll 8
        for (int c = 0; c < CHAINS; ++c) {
            p->vector[c] = p->next--;
            p->k[c] = 0;
            p->m[c] = 0;
        }
    }
    Vec kc[CHAINS][8], xs[CHAINS], vs[CHAINS], ps[CHAINS], ns[CHAINS];
    Vec da[CHAINS], daNext[CHAINS], base[CHAINS], as[CHAINS], mv[CHAINS];
    // The spectra's frequencies, damping terms and other peaks. Without
    // SPECTRA none: the helpers get a null pointer in their place (ex[c] is
    // then never evaluated), which leaves the sweep's kernels the code they
    // had before the spectra kernels were written beside them.
    Vec ex[SPECTRA ? CHAINS : 1][EXTRAS];
    int held[CHAINS], kk[CHAINS], mm[CHAINS], shortest[CHAINS], longest[CHAINS];
#pragma GCC unroll 8
    for (int c = 0; c < CHAINS; ++c) {
        held[c] = p->vector[c];
        kk[c] = p->k[c];
        mm[c] = p->m[c];
        shortest[c] = longest[c] = 0;
        if (held[c] >= 0) {
            takeVector<SPECTRA>(coef, x, v, peak, n, held[c], kc[c], xs[c], vs[c], ps[c], ns[c],
                                (SPECTRA ? ex[c] : nullptr), &shortest[c], &longest[c]);
            enterInterval(record, intervals, kk[c], mm[c], false, ns[c], da[c], daNext[c], base[c],
                          as[c], mv[c]);
        } else {
            daNext[c] = broadcast(0.0);
            idleVector<SPECTRA>(kc[c], xs[c], vs[c], ps[c], ns[c], da[c], base[c], as[c], mv[c],
                                (SPECTRA ? ex[c] : nullptr));
        }
    }
    const Vec one = broadcast(1.0);
    bool done = false;
    // Where the kept values of each vector in flight sit in memory: the
    // peak, m, da and the interval's start; with SPECTRA the extras after.
    constexpr int KEPT = SPECTRA ? 4 + EXTRAS : 4;
    while (ticks > 0) {
        long long run = ticks;
        bool any = false;
        bool waiting = false;
#pragma GCC unroll 8
        for (int c = 0; c < CHAINS; ++c) {
            if (held[c] >= 0) {
                any = true;
                waiting = waiting || mm[c] >= shortest[c];
                const int until = (mm[c] < shortest[c]) ? shortest[c] : longest[c];
                run = (until - mm[c] < run) ? until - mm[c] : run;
            }
        }
        if (!any) {
            done = true;
            break;
        }
        // The peak, m, da and the interval's start of each vector in flight
        // wait in memory (they are read once a substep, off the chain from
        // one substep to the next), so that the registers hold the state
        // of more vectors; so do the spectra's extras.
        alignas(64) double kept[CHAINS][KEPT][LANES];
#pragma GCC unroll 8
        for (int c = 0; c < CHAINS; ++c) {
            store(kept[c][0], ps[c]);
            store(kept[c][1], mv[c]);
            store(kept[c][2], da[c]);
            store(kept[c][3], base[c]);
            if constexpr (SPECTRA) {
                for (int r = 0; r < EXTRAS; ++r) {
                    store(kept[c][4 + r], ex[c][r]);
                }
            }
        }
        if (waiting) {
            for (long long t = 0; t < run; ++t) {
#pragma GCC unroll 8
                for (int c = 0; c < CHAINS; ++c) {
                    const Vec m0 = load(kept[c][1]);
                    const Vec next = add(m0, one);
                    store(kept[c][1], next);
                    const Vec ae = add(mul(next, load(kept[c][2])), load(kept[c][3]));
                    Vec pc = load(kept[c][0]);
                    if constexpr (SPECTRA) {
                        Vec pv = load(kept[c][4 + EXTRA_PEAK_V]);
                        Vec pa = load(kept[c][4 + EXTRA_PEAK_A]);
                        spectraSubstepWhere(below(m0, ns[c]), kc[c], load(kept[c][4 + EXTRA_OMEGA]),
                                            load(kept[c][4 + EXTRA_DAMPING]), xs[c], vs[c], pc, pv,
                                            pa, as[c], ae);
                        store(kept[c][4 + EXTRA_PEAK_V], pv);
                        store(kept[c][4 + EXTRA_PEAK_A], pa);
                    } else {
                        substepWhere(below(m0, ns[c]), kc[c], xs[c], vs[c], pc, as[c], ae);
                    }
                    store(kept[c][0], pc);
                    as[c] = ae;
                }
                keepInMemory();
            }
        } else {
            for (long long t = 0; t < run; ++t) {
#pragma GCC unroll 8
                for (int c = 0; c < CHAINS; ++c) {
                    const Vec next = add(load(kept[c][1]), one);
                    store(kept[c][1], next);
                    const Vec ae = add(mul(next, load(kept[c][2])), load(kept[c][3]));
                    Vec pc = load(kept[c][0]);
                    if constexpr (SPECTRA) {
                        Vec pv = load(kept[c][4 + EXTRA_PEAK_V]);
                        Vec pa = load(kept[c][4 + EXTRA_PEAK_A]);
                        spectraSubstep(kc[c], load(kept[c][4 + EXTRA_OMEGA]),
                                       load(kept[c][4 + EXTRA_DAMPING]), xs[c], vs[c], pc, pv, pa,
                                       as[c], ae);
                        store(kept[c][4 + EXTRA_PEAK_V], pv);
                        store(kept[c][4 + EXTRA_PEAK_A], pa);
                    } else {
                        substep(kc[c], xs[c], vs[c], pc, as[c], ae);
                    }
                    store(kept[c][0], pc);
                    as[c] = ae;
                }
                keepInMemory();
            }
        }
#pragma GCC unroll 8
        for (int c = 0; c < CHAINS; ++c) {
            ps[c] = load(kept[c][0]);
            mv[c] = load(kept[c][1]);
            if constexpr (SPECTRA) {
                ex[c][EXTRA_PEAK_V] = load(kept[c][4 + EXTRA_PEAK_V]);
                ex[c][EXTRA_PEAK_A] = load(kept[c][4 + EXTRA_PEAK_A]);
            }
        }
        ticks -= run;
#pragma GCC unroll 8
        for (int c = 0; c < CHAINS; ++c) {
            if (held[c] < 0) {
                continue;
            }
            mm[c] += static_cast<int>(run);
            if (mm[c] < longest[c]) {
                continue;
            }
            mm[c] = 0;
            bool ahead = true;
            if (++kk[c] == intervals) {
                ahead = false;
                putVector<SPECTRA>(x, v, peak, held[c], xs[c], vs[c], ps[c],
                                   (SPECTRA ? ex[c] : nullptr));
                kk[c] = 0;
                held[c] = p->next;
                if (held[c] < 0) {
                    idleVector<SPECTRA>(kc[c], xs[c], vs[c], ps[c], ns[c], da[c], base[c], as[c],
                                        mv[c], (SPECTRA ? ex[c] : nullptr));
                    continue;
                }
                --p->next;
                takeVector<SPECTRA>(coef, x, v, peak, n, held[c], kc[c], xs[c], vs[c], ps[c], ns[c],
                                    (SPECTRA ? ex[c] : nullptr), &shortest[c], &longest[c]);
            }
            enterInterval(record, intervals, kk[c], mm[c], ahead, ns[c], da[c], daNext[c], base[c],
                          as[c], mv[c]);
        }
    }
#pragma GCC unroll 8
    for (int c = 0; c < CHAINS; ++c) {
        if (held[c] >= 0) {
            putVector<SPECTRA>(x, v, peak, held[c], xs[c], vs[c], ps[c],
                               (SPECTRA ? ex[c] : nullptr));
        }
        p->vector[c] = held[c];
        p->k[c] = kk[c];
        p->m[c] = mm[c];
    }
    return done;
}

// For counts n of 2 .. SPREAD_COUNTS-1 (vector_ops_*.h): LANES intervals
// from the start of one are n vectors of substeps, and lane l of vector j is
// substep q = j*LANES + l of them, substep q % n of interval q / n.
// at[n][q] = q / n, m[n][q] = q % n.
struct LaneSpread {
    long long at[SPREAD_COUNTS][SPREAD_COUNTS * LANES];
    double m[SPREAD_COUNTS][SPREAD_COUNTS * LANES];
};

constexpr LaneSpread laneSpread()
{
    LaneSpread t{};
    for (int n = 2; n < SPREAD_COUNTS; ++n) {
        for (int q = 0; q < n * LANES; ++q) {
            t.at[n][q] = q / n;
            t.m[n][q] = q % n;
        }
    }
    return t;
}

constexpr LaneSpread LANE_SPREAD = laneSpread();

// The excitation of the one-count kernel (sweep_kernel.h), LANES substeps
// at a time: within an interval lane l of a vector holds substep mm + l;
// with one substep per interval, lane l holds interval k + l (da is then
// the rise itself: a quotient by 1 is its dividend exactly); with 2 to
// SPREAD_COUNTS-1 substeps per interval, LANES whole intervals at a time,
// each lane taking its interval's start and quotient from the vectors of
// the LANES intervals' (LANE_SPREAD). Either way each lane does the plain
// loop's operations, m and m + 1 being whole numbers held exactly in
// doubles.
inline int fillExcitation(const double* record, int intervals, int n, int* k, int* m,
                          double* excitation)
{
    double* as = excitation;
    double* ae = excitation + EXCITATION_CHUNK;
    int s = 0;
    if (n == 1) {
        const Vec zero = broadcast(0.0);
        const Vec one = broadcast(1.0);
        int kk = *k;
        for (; s + LANES <= EXCITATION_CHUNK && kk + LANES <= intervals; s += LANES, kk += LANES) {
            const Vec pk = loadAnywhere(record + kk);
            const Vec da = sub(loadAnywhere(record + kk + 1), pk);
            storeAnywhere(as + s, add(mul(zero, da), pk));
            storeAnywhere(ae + s, add(mul(one, da), pk));
        }
        for (; s < EXCITATION_CHUNK && kk < intervals; ++s, ++kk) {
            const double pk = record[kk];
            const double da = record[kk + 1] - pk;
            as[s] = 0.0 * da + pk;
            ae[s] = 1.0 * da + pk;
        }
        *k = kk;
        return s;
    }
    const Vec step = broadcast(static_cast<double>(LANES));
    const Vec one = broadcast(1.0);
    while (s < EXCITATION_CHUNK && *k < intervals) {
        if (n < SPREAD_COUNTS && *m == 0 && s + n * LANES <= EXCITATION_CHUNK &&
            *k + LANES <= intervals) {
            const Vec pk = loadAnywhere(record + *k);
            const Vec da = div(sub(loadAnywhere(record + *k + 1), pk), broadcast(n));
            const long long* at = LANE_SPREAD.at[n];
            const double* ms = LANE_SPREAD.m[n];
            for (int j = 0; j < n * LANES; j += LANES, s += LANES) {
                const Vec pkj = lanesOf(pk, at + j);
                const Vec daj = lanesOf(da, at + j);
                const Vec mv = loadAnywhere(ms + j);
                storeAnywhere(as + s, add(mul(mv, daj), pkj));
                storeAnywhere(ae + s, add(mul(add(mv, one), daj), pkj));
            }
            *k += LANES;
            continue;
        }
        const double pk = record[*k];
        // The same quotient every time an interval is resumed.
        const double da = (record[*k + 1] - pk) / n;
        const int room = EXCITATION_CHUNK - s;
        const int end = (n - *m < room) ? n : *m + room;
        int mm = *m;
        const Vec base = broadcast(pk);
        const Vec dav = broadcast(da);
        Vec mv = add(broadcast(static_cast<double>(mm)), laneNumbers());
        for (; mm + LANES <= end; mm += LANES, s += LANES) {
            storeAnywhere(as + s, add(mul(mv, dav), base));
            storeAnywhere(ae + s, add(mul(add(mv, one), dav), base));
            mv = add(mv, step);
        }
        for (; mm < end; ++mm, ++s) {
            const double md = mm;
            as[s] = md * da + pk;
            ae[s] = (md + 1.0) * da + pk;
        }
        if (mm == n) {
            ++*k;
            *m = 0;
        } else {
            *m = mm;
        }
    }
    return s;
}

// The one-count kernel's entry: units of CHAINS vectors, then what is left.
template <int CHAINS, bool SPECTRA = false>
void oneCountKernel(const double* coef, double* x, double* v, double* peak, int count,
                    const double* excitation, int substeps)
{
    static_assert(CHAINS >= 2 && CHAINS <= 4, "the rest below is one to three vectors");
    constexpr int UNIT = LANES * CHAINS;
    int o = 0;
    for (; o + UNIT <= count; o += UNIT) {
        advanceOneCount<CHAINS, SPECTRA>(coef + o, x + o, v + o, peak + o, excitation, substeps);
    }
    const int rest = (count - o) / LANES;
    if (rest == 3) {
        advanceOneCount<(CHAINS > 3 ? 3 : 1), SPECTRA>(coef + o, x + o, v + o, peak + o, excitation,
                                                       substeps);
    } else if (rest == 2) {
        advanceOneCount<2, SPECTRA>(coef + o, x + o, v + o, peak + o, excitation, substeps);
    } else if (rest == 1) {
        advanceOneCount<1, SPECTRA>(coef + o, x + o, v + o, peak + o, excitation, substeps);
    }
}

// The mixed-count kernel's entry: CHAINS vectors in flight, or two or one
// when the batch has fewer.
template <int CHAINS, bool SPECTRA = false>
bool mixedCountKernel(const double* coef, double* x, double* v, double* peak, const double* n,
                      int count, const double* record, int intervals, MixedProgress* progress,
                      long long ticks)
{
    static_assert(CHAINS >= 1 && CHAINS <= MIXED_CHAINS_MAX, "vectors in flight");
    if (count / LANES >= CHAINS) {
        return advanceMixedCounts<CHAINS, SPECTRA>(coef, x, v, peak, n, count, record, intervals,
                                                   progress, ticks);
    }
    if (CHAINS > 2 && count / LANES >= 2) {
        return advanceMixedCounts<2, SPECTRA>(coef, x, v, peak, n, count, record, intervals,
                                              progress, ticks);
    }
    return advanceMixedCounts<1, SPECTRA>(coef, x, v, peak, n, count, record, intervals, progress,
                                          ticks);
}

// The table of this instruction set's kernels (sweep_kernel.h), with
// ONE_CHAINS vectors in flight in the one-count kernels and MIXED_CHAINS in
// the mixed-count ones: each kernel file defines its SWEEP_*_KERNELS by it.
template <int ONE_CHAINS, int MIXED_CHAINS>
constexpr SweepKernels sweepKernels()
{
    return {fillExcitation,
            oneCountKernel<ONE_CHAINS>,
            mixedCountKernel<MIXED_CHAINS>,
            LANES,
            LANES * ONE_CHAINS,
            LANES * MIXED_CHAINS,
            oneCountKernel<ONE_CHAINS, true>,
            mixedCountKernel<MIXED_CHAINS, true>};
}

}  // namespace
