// The vector operations the sweep's and RotD's kernel templates are written
// in, for eight-lane 512-bit AVX-512F vectors (the foundation alone: no DQ or VL
// instruction). Include only in a file built with -mavx512f: everything here
// has internal linkage, so no copy is shared with a file built for another
// instruction set.
#pragma once

#include <immintrin.h>

namespace {

typedef __m512d Vec;
typedef __mmask8 Mask;
constexpr int LANES = 8;
// Counts of substeps per interval below which the one-count kernels'
// excitation is formed LANES intervals at a time (sweep_kernel_body.h).
constexpr int SPREAD_COUNTS = 16;

inline Vec load(const double* p) { return _mm512_loadu_pd(p); }
inline void store(double* p, Vec a) { _mm512_storeu_pd(p, a); }
// p of any alignment.
inline Vec loadAnywhere(const double* p) { return _mm512_loadu_pd(p); }
inline void storeAnywhere(double* p, Vec a) { _mm512_storeu_pd(p, a); }
// Lane l holds l.
inline Vec laneNumbers() { return _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0); }
inline Vec broadcast(double a) { return _mm512_set1_pd(a); }
// Every lane p[0].
inline Vec broadcastFrom(const double* p) { return _mm512_set1_pd(*p); }
inline Vec add(Vec a, Vec b) { return _mm512_add_pd(a, b); }
inline Vec sub(Vec a, Vec b) { return _mm512_sub_pd(a, b); }
inline Vec mul(Vec a, Vec b) { return _mm512_mul_pd(a, b); }
inline Vec div(Vec a, Vec b) { return _mm512_div_pd(a, b); }
// The sign bit cleared with an integer AND (vpandq; vandnpd would need DQ).
inline Vec magnitude(Vec a) { return _mm512_abs_pd(a); }
// a where a > b, b otherwise (NaN in either included): vmaxpd's own rule.
// (Written with an all-ones mask: _mm512_max_pd starts from an undefined
// vector, which GCC 12 warns about once inlined.)
inline Vec larger(Vec a, Vec b) { return _mm512_mask_max_pd(b, static_cast<Mask>(0xff), a, b); }
inline Mask below(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
inline Vec select(Mask m, Vec a, Vec b) { return _mm512_mask_blend_pd(m, b, a); }
// Lane l holds lane at[l] of a (each at[l] in 0 .. 7): one vpermpd (with an
// all-ones mask, for the reason larger gives).
inline Vec lanesOf(Vec a, const long long* at)
{
    return _mm512_mask_permutexvar_pd(a, static_cast<Mask>(0xff), _mm512_loadu_si512(at), a);
}

// The operations RotD's kernels add (rotd_kernel_body.h).

// {p[0], p[1]} in every pair of lanes; p 16-byte aligned.
inline Vec broadcastPair(const double* p)
{
    return _mm512_castps_pd(_mm512_mask_broadcast_f32x4(
        _mm512_setzero_ps(), static_cast<__mmask16>(0xffff), _mm_castpd_ps(_mm_load_pd(p))));
}
// {a, b} in every pair of lanes.
inline Vec pairOf(double a, double b) { return _mm512_set_pd(b, a, b, a, b, a, b, a); }
// Lanes 2j, 2j+1 to p + j*stride; p and stride keep 16-byte alignment.
// (The extractions written with an all-ones mask, for the reason larger
// gives.)
inline void storePairs(double* p, int stride, Vec a)
{
    const __m512 f = _mm512_castpd_ps(a);
    const __m128 none = _mm_setzero_ps();
    const __mmask8 all = 0xf;
    _mm_store_pd(p, _mm_castps_pd(_mm512_mask_extractf32x4_ps(none, all, f, 0)));
    _mm_store_pd(p + stride, _mm_castps_pd(_mm512_mask_extractf32x4_ps(none, all, f, 1)));
    _mm_store_pd(p + 2 * stride, _mm_castps_pd(_mm512_mask_extractf32x4_ps(none, all, f, 2)));
    _mm_store_pd(p + 3 * stride, _mm_castps_pd(_mm512_mask_extractf32x4_ps(none, all, f, 3)));
}
// a where a < b, b otherwise: vminpd's own rule (all-ones mask, as larger).
inline Vec smaller(Vec a, Vec b) { return _mm512_mask_min_pd(b, static_cast<Mask>(0xff), a, b); }
// True where a >= b fails: a below b, or either NaN.
inline Mask notAtLeast(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_NGE_UQ); }
inline Mask equal(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
inline Mask either(Mask a, Mask b) { return static_cast<Mask>(a | b); }
inline Mask both(Mask a, Mask b) { return static_cast<Mask>(a & b); }
// Bit l set where lane l of m is true.
inline int laneBits(Mask m) { return m; }
// a with its sign flipped where b is negative (by b's sign bit), in integer
// operations (vxorpd and vandpd would need DQ).
inline Vec signedBy(Vec a, Vec b)
{
    const __m512i sign = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ULL));
    return _mm512_castsi512_pd(
        _mm512_xor_si512(_mm512_castpd_si512(a), _mm512_and_si512(_mm512_castpd_si512(b), sign)));
}
// The two lanes of each pair swapped.
inline Vec swapPairs(Vec a) { return _mm512_mask_permute_pd(a, static_cast<Mask>(0xff), a, 0x55); }
// From two vectors of four points (x1, x2) each, the x1 and the x2 of
// points 0, 4, 1, 5, 2, 6, 3, 7.
inline Vec evenLanes(Vec a, Vec b)
{
    return _mm512_mask_unpacklo_pd(a, static_cast<Mask>(0xff), a, b);
}
inline Vec oddLanes(Vec a, Vec b)
{
    return _mm512_mask_unpackhi_pd(a, static_cast<Mask>(0xff), a, b);
}
// out[l] = lane l of a truncated to an int (a in int range).
inline void truncateToInts(Vec a, int* out)
{
    const __m256i none = _mm256_setzero_si256();
    const __m256i ints = _mm512_mask_cvttpd_epi32(none, static_cast<Mask>(0xff), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), ints);
}
// The row of four at lo in lanes 0-3, the one at hi in lanes 4-7 (both
// 32-byte aligned).
inline Vec rowsOf(const double* lo, const double* hi)
{
    const Mask all = 0xff;
    const Vec zero = _mm512_setzero_pd();
    const Vec low = _mm512_mask_insertf64x4(zero, all, zero, _mm256_load_pd(lo), 0);
    return _mm512_mask_insertf64x4(low, all, low, _mm256_load_pd(hi), 1);
}
// Lane l of a, b, c, d = table[at[l]], table[at[l] + 1], [at[l] + 2] and
// [at[l] + 3]: eight rows of four, transposed (table 32-byte aligned, each
// at[l] a multiple of 4). Rows l and l + 2 share a vector, so that the
// pairs the unpacking makes lie in 128-bit lanes one shuffle puts in
// order. (These and the other operations above are written with an
// all-ones mask, for the reason larger gives.)
inline void gatherRows(const double* table, const int* at, Vec& a, Vec& b, Vec& c, Vec& d)
{
    const Mask all = 0xff;
    const Vec z0 = rowsOf(table + at[0], table + at[2]), z1 = rowsOf(table + at[1], table + at[3]);
    const Vec z2 = rowsOf(table + at[4], table + at[6]), z3 = rowsOf(table + at[5], table + at[7]);
    const Vec l01 = _mm512_mask_unpacklo_pd(z0, all, z0, z1);
    const Vec h01 = _mm512_mask_unpackhi_pd(z0, all, z0, z1);
    const Vec l23 = _mm512_mask_unpacklo_pd(z2, all, z2, z3);
    const Vec h23 = _mm512_mask_unpackhi_pd(z2, all, z2, z3);
    a = _mm512_mask_shuffle_f64x2(l01, all, l01, l23, 0x88);
    b = _mm512_mask_shuffle_f64x2(h01, all, h01, h23, 0x88);
    c = _mm512_mask_shuffle_f64x2(l01, all, l01, l23, 0xdd);
    d = _mm512_mask_shuffle_f64x2(h01, all, h01, h23, 0xdd);
}
// Four points (x1, x2): the one at p and each pitch doubles on; p and
// pitch keep 16-byte alignment.
inline Vec loadPoints(const double* p, int pitch)
{
    if (pitch == 2) {
        return _mm512_loadu_pd(p);
    }
    __m512 v = _mm512_castps128_ps512(_mm_castpd_ps(_mm_load_pd(p)));
    v = _mm512_insertf32x4(v, _mm_castpd_ps(_mm_load_pd(p + pitch)), 1);
    v = _mm512_insertf32x4(v, _mm_castpd_ps(_mm_load_pd(p + 2 * pitch)), 2);
    v = _mm512_insertf32x4(v, _mm_castpd_ps(_mm_load_pd(p + 3 * pitch)), 3);
    return _mm512_castps_pd(v);
}

// The bounds of the sectors trunc(f) of the lanes (f from 0 to 31 after
// truncation, rotd_kernels.h), from the copy by column after the 32 rows of
// four (the 32 of each bound, one after another; RotdPeaks in
// rotd_bounds.h): each picked from its two halves of sixteen by a
// permutation, the half by the sector's bit 4.
inline void sectorBounds(const double* bounds, Vec f, Vec& a, Vec& b, Vec& c, Vec& d)
{
    const double* col = bounds + 4 * 32;
    // The sector in the low bits of each lane: trunc(f) + 2^52, exact.
    // (The truncation written with an all-ones mask, for the reason larger
    // gives.)
    const Vec whole = _mm512_mask_roundscale_pd(f, static_cast<Mask>(0xff), f,
                                                _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512i at = _mm512_castpd_si512(_mm512_add_pd(whole, _mm512_set1_pd(0x1p52)));
    const Mask upper = _mm512_test_epi64_mask(at, _mm512_set1_epi64(16));
    Vec* out[4] = {&a, &b, &c, &d};
    for (int r = 0; r < 4; ++r) {
        const double* q = col + 32 * r;
        const Vec lo = _mm512_permutex2var_pd(_mm512_loadu_pd(q), at, _mm512_loadu_pd(q + 8));
        const Vec hi = _mm512_permutex2var_pd(_mm512_loadu_pd(q + 16), at, _mm512_loadu_pd(q + 24));
        *out[r] = _mm512_mask_blend_pd(upper, lo, hi);
    }
}

// The points (pairs of lanes) j of a whose bit j of keep (0 .. 15) is set,
// stored at out in order, by one permutation; the whole vector is written.
// Returns how many were kept.
inline int storeKeptPairs(Vec a, int keep, double* out)
{
    // For each keep, the lanes of its points first (the rest filled with
    // lane 0), and how many they are.
    struct Picks {
        alignas(64) long long lanes[16][8];
        int count[16];
    };
    static constexpr Picks PICKS = [] {
        Picks p{};
        for (int m = 0; m < 16; ++m) {
            int t = 0;
            for (int j = 0; j < 4; ++j) {
                if ((m >> j) & 1) {
                    p.lanes[m][2 * t] = 2 * j;
                    p.lanes[m][2 * t + 1] = 2 * j + 1;
                    ++t;
                }
            }
            p.count[m] = t;
        }
        return p;
    }();
    _mm512_storeu_pd(out, lanesOf(a, PICKS.lanes[keep]));
    return PICKS.count[keep];
}

}  // namespace
