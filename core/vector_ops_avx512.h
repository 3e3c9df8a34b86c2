// The vector operations the sweep's kernel template is written in, for
// eight-lane 512-bit AVX-512F vectors (the foundation alone: no DQ or VL
// instruction). Include only in a file built with -mavx512f: everything here
// has internal linkage, so no copy is shared with a file built for another
// instruction set.
#pragma once

#include <immintrin.h>

namespace {

typedef __m512d Vec;
typedef __mmask8 Mask;
constexpr int LANES = 8;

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

}  // namespace
