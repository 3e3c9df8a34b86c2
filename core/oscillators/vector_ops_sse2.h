// The vector operations the sweep's and RotD's kernel templates are written
// in, for two-lane SSE2 vectors. Include only in a file built for that
// instruction set: everything here has internal linkage, so no copy is
// shared with a file built for another (see sweep_kernel_body.h).
#pragma once

#include <emmintrin.h>

namespace {

typedef __m128d Vec;
typedef __m128d Mask;
constexpr int LANES = 2;
// Counts of substeps per interval below which the one-count kernels'
// excitation is formed LANES intervals at a time (sweep_kernel_body.h):
// none, two lanes being filled from within one interval.
constexpr int SPREAD_COUNTS = 2;

// p is 16-byte aligned.
inline Vec load(const double* p) { return _mm_load_pd(p); }
inline void store(double* p, Vec a) { _mm_store_pd(p, a); }
// p of any alignment.
inline Vec loadAnywhere(const double* p) { return _mm_loadu_pd(p); }
inline void storeAnywhere(double* p, Vec a) { _mm_storeu_pd(p, a); }
// Lane l holds l.
inline Vec laneNumbers() { return _mm_set_pd(1.0, 0.0); }
inline Vec broadcast(double a) { return _mm_set1_pd(a); }
// Every lane p[0].
inline Vec broadcastFrom(const double* p) { return _mm_load1_pd(p); }
// {p[0], p[1]} in every pair of lanes (here the one pair); p 16-byte aligned.
inline Vec broadcastPair(const double* p) { return _mm_load_pd(p); }
// {a, b} in every pair of lanes (here the one pair).
inline Vec pairOf(double a, double b) { return _mm_set_pd(b, a); }
// Lanes 2j, 2j+1 to p + j*stride (here j = 0 alone); p 16-byte aligned.
inline void storePairs(double* p, int, Vec a) { _mm_store_pd(p, a); }
// Lane l holds lane at[l] of a (each at[l] 0 or 1).
inline Vec lanesOf(Vec a, const long long* at)
{
    alignas(16) double t[2];
    _mm_store_pd(t, a);
    return _mm_set_pd(t[at[1]], t[at[0]]);
}
inline Vec add(Vec a, Vec b) { return _mm_add_pd(a, b); }
inline Vec sub(Vec a, Vec b) { return _mm_sub_pd(a, b); }
inline Vec mul(Vec a, Vec b) { return _mm_mul_pd(a, b); }
inline Vec div(Vec a, Vec b) { return _mm_div_pd(a, b); }
inline Vec magnitude(Vec a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
// a where a > b, b otherwise (NaN in either included): maxpd's own rule.
inline Vec larger(Vec a, Vec b) { return _mm_max_pd(a, b); }
inline Mask below(Vec a, Vec b) { return _mm_cmplt_pd(a, b); }
// a where a < b, b otherwise: minpd's own rule.
inline Vec smaller(Vec a, Vec b) { return _mm_min_pd(a, b); }
// True where a >= b fails: a below b, or either NaN.
inline Mask notAtLeast(Vec a, Vec b) { return _mm_cmpnge_pd(a, b); }
inline Mask equal(Vec a, Vec b) { return _mm_cmpeq_pd(a, b); }
inline Mask either(Mask a, Mask b) { return _mm_or_pd(a, b); }
inline Mask both(Mask a, Mask b) { return _mm_and_pd(a, b); }
// Bit l set where lane l of m is true.
inline int laneBits(Mask m) { return _mm_movemask_pd(m); }
// a with its sign flipped where b is negative (by b's sign bit).
inline Vec signedBy(Vec a, Vec b) { return _mm_xor_pd(a, _mm_and_pd(b, _mm_set1_pd(-0.0))); }
// The two lanes swapped.
inline Vec swapPairs(Vec a) { return _mm_shuffle_pd(a, a, 1); }
// {a0, b0} and {a1, b1}: from two points (x1, x2), their x1 and their x2.
inline Vec evenLanes(Vec a, Vec b) { return _mm_unpacklo_pd(a, b); }
inline Vec oddLanes(Vec a, Vec b) { return _mm_unpackhi_pd(a, b); }
// out[l] = lane l of a truncated to an int (a in int range).
inline void truncateToInts(Vec a, int* out)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(a));
}
// Lane l of a, b, c, d = table[at[l]], table[at[l] + 1], [at[l] + 2] and
// [at[l] + 3] (table 16-byte aligned, each at[l] a multiple of 4).
inline void gatherRows(const double* table, const int* at, Vec& a, Vec& b, Vec& c, Vec& d)
{
    const Vec p0 = _mm_load_pd(table + at[0]), q0 = _mm_load_pd(table + at[0] + 2);
    const Vec p1 = _mm_load_pd(table + at[1]), q1 = _mm_load_pd(table + at[1] + 2);
    a = _mm_unpacklo_pd(p0, p1);
    b = _mm_unpackhi_pd(p0, p1);
    c = _mm_unpacklo_pd(q0, q1);
    d = _mm_unpackhi_pd(q0, q1);
}
// One point (x1, x2), at p (16-byte aligned; pitch, the distance to the
// next, is not needed).
inline Vec loadPoints(const double* p, int) { return _mm_load_pd(p); }
// m ? a : b per lane, m all ones or all zeros in each. The empty asm hides
// that m is a comparison's result: GCC 12 otherwise turns this into a
// conditional on a 64-bit integer comparison, which SSE2 lacks, and then
// splits it into a branch per lane.
inline Vec select(Mask m, Vec a, Vec b)
{
#if defined(__GNUC__)
    __asm__("" : "+x"(m));
#endif
    return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b));
}

// The bounds of the sectors trunc(f) of the lanes (rotd_kernels.h): the
// rows of four at bounds + ROTD_BOUND * sector, transposed.
inline void sectorBounds(const double* bounds, Vec f, Vec& a, Vec& b, Vec& c, Vec& d)
{
    alignas(32) int sector[LANES];
    truncateToInts(f, sector);
    for (int l = 0; l < LANES; ++l) {
        sector[l] *= 4;
    }
    gatherRows(bounds, sector, a, b, c, d);
}

// The point a (one pair of lanes) stored at out; returns 1 where keep (0 or
// 1) keeps it, else 0.
inline int storeKeptPairs(Vec a, int keep, double* out)
{
    _mm_storeu_pd(out, a);
    return keep;
}

}  // namespace
