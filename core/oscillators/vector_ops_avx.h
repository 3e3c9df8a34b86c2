// The vector operations the sweep's and RotD's kernel templates are written
// in, for four-lane 256-bit AVX vectors (AVX alone: no AVX2 instruction).
// Include only in a file built with -mavx: everything here has internal
// linkage, so no copy is shared with a file built for another instruction
// set.
#pragma once

#include <immintrin.h>

namespace {

typedef __m256d Vec;
typedef __m256d Mask;
constexpr int LANES = 4;
// Counts of substeps per interval below which the one-count kernels'
// excitation is formed LANES intervals at a time (sweep_kernel_body.h).
constexpr int SPREAD_COUNTS = 8;

inline Vec load(const double* p) { return _mm256_loadu_pd(p); }
inline void store(double* p, Vec a) { _mm256_storeu_pd(p, a); }
// p of any alignment.
inline Vec loadAnywhere(const double* p) { return _mm256_loadu_pd(p); }
inline void storeAnywhere(double* p, Vec a) { _mm256_storeu_pd(p, a); }
// Lane l holds l.
inline Vec laneNumbers() { return _mm256_set_pd(3.0, 2.0, 1.0, 0.0); }
inline Vec broadcast(double a) { return _mm256_set1_pd(a); }
// Every lane p[0].
inline Vec broadcastFrom(const double* p) { return _mm256_broadcast_sd(p); }
// {p[0], p[1]} in every pair of lanes; p 16-byte aligned.
inline Vec broadcastPair(const double* p)
{
    return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p));
}
// {a, b} in every pair of lanes.
inline Vec pairOf(double a, double b) { return _mm256_set_pd(b, a, b, a); }
// Lanes 2j, 2j+1 to p + j*stride; p and stride keep 16-byte alignment.
inline void storePairs(double* p, int stride, Vec a)
{
    _mm_store_pd(p, _mm256_castpd256_pd128(a));
    _mm_store_pd(p + stride, _mm256_extractf128_pd(a, 1));
}
// Lane l holds lane at[l] of a (each at[l] in 0 .. 3), through memory (a
// cross-lane permutation by an index vector would need AVX2).
inline Vec lanesOf(Vec a, const long long* at)
{
    alignas(32) double t[4];
    _mm256_store_pd(t, a);
    return _mm256_set_pd(t[at[3]], t[at[2]], t[at[1]], t[at[0]]);
}
inline Vec add(Vec a, Vec b) { return _mm256_add_pd(a, b); }
inline Vec sub(Vec a, Vec b) { return _mm256_sub_pd(a, b); }
inline Vec mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
inline Vec div(Vec a, Vec b) { return _mm256_div_pd(a, b); }
inline Vec magnitude(Vec a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
// a where a > b, b otherwise (NaN in either included): vmaxpd's own rule.
inline Vec larger(Vec a, Vec b) { return _mm256_max_pd(a, b); }
inline Mask below(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
// a where a < b, b otherwise: vminpd's own rule.
inline Vec smaller(Vec a, Vec b) { return _mm256_min_pd(a, b); }
// True where a >= b fails: a below b, or either NaN.
inline Mask notAtLeast(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_NGE_UQ); }
inline Mask equal(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
inline Mask either(Mask a, Mask b) { return _mm256_or_pd(a, b); }
inline Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
// Bit l set where lane l of m is true.
inline int laneBits(Mask m) { return _mm256_movemask_pd(m); }
// a with its sign flipped where b is negative (by b's sign bit).
inline Vec signedBy(Vec a, Vec b)
{
    return _mm256_xor_pd(a, _mm256_and_pd(b, _mm256_set1_pd(-0.0)));
}
// The two lanes of each pair swapped.
inline Vec swapPairs(Vec a) { return _mm256_permute_pd(a, 5); }
// {a0, b0, a2, b2} and {a1, b1, a3, b3}: from two vectors of two points
// (x1, x2) each, the x1 and the x2 of points 0, 2, 1, 3.
inline Vec evenLanes(Vec a, Vec b) { return _mm256_unpacklo_pd(a, b); }
inline Vec oddLanes(Vec a, Vec b) { return _mm256_unpackhi_pd(a, b); }
// out[l] = lane l of a truncated to an int (a in int range).
inline void truncateToInts(Vec a, int* out)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(a));
}
// Lane l of a, b, c, d = table[at[l]], table[at[l] + 1], [at[l] + 2] and
// [at[l] + 3]: four rows of four, transposed (table 32-byte aligned, each
// at[l] a multiple of 4).
inline void gatherRows(const double* table, const int* at, Vec& a, Vec& b, Vec& c, Vec& d)
{
    const Vec r0 = _mm256_load_pd(table + at[0]), r1 = _mm256_load_pd(table + at[1]);
    const Vec r2 = _mm256_load_pd(table + at[2]), r3 = _mm256_load_pd(table + at[3]);
    const Vec l01 = _mm256_unpacklo_pd(r0, r1), h01 = _mm256_unpackhi_pd(r0, r1);
    const Vec l23 = _mm256_unpacklo_pd(r2, r3), h23 = _mm256_unpackhi_pd(r2, r3);
    a = _mm256_permute2f128_pd(l01, l23, 0x20);
    b = _mm256_permute2f128_pd(h01, h23, 0x20);
    c = _mm256_permute2f128_pd(l01, l23, 0x31);
    d = _mm256_permute2f128_pd(h01, h23, 0x31);
}
// Two points (x1, x2): the one at p and the one pitch doubles on; p and
// pitch keep 16-byte alignment.
inline Vec loadPoints(const double* p, int pitch)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(p)), _mm_load_pd(p + pitch), 1);
}
// m ? a : b per lane, by the sign bit of m, written as the instruction
// itself: GCC 12 turns _mm256_blendv_pd into a conditional on a 256-bit
// integer comparison, which AVX without AVX2 lacks, and then splits it into
// a branch per lane.
inline Vec select(Mask m, Vec a, Vec b)
{
    Vec r;
    __asm__("vblendvpd %3, %1, %2, %0" : "=x"(r) : "x"(a), "x"(b), "x"(m));
    return r;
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

// The points (pairs of lanes) j of a whose bit j of keep (0 .. 3) is set,
// stored at out in order: the first at out, the second after it where the
// first is kept, else over it; four doubles are written. Returns how many
// were kept.
inline int storeKeptPairs(Vec a, int keep, double* out)
{
    _mm_storeu_pd(out, _mm256_castpd256_pd128(a));
    _mm_storeu_pd(out + 2 * (keep & 1), _mm256_extractf128_pd(a, 1));
    return (keep & 1) + (keep >> 1);
}

}  // namespace
