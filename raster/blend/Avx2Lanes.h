#pragma once
// Lane helpers of the AVX2 rows, for the *Avx2.cpp files alone (they are
// compiled with -mavx2; see Avx2Rows.h). Everything here has internal linkage,
// so no copy compiled for AVX2 can stand in for a function of another file.
#if !defined(__AVX2__)
#error "Avx2Lanes.h is for the files compiled with -mavx2"
#endif

#include <immintrin.h>

#include <cstdint>

namespace blend::avx2 {
namespace {

constexpr uint32_t kAlphaBits = 0xFF000000u;
constexpr uint32_t kColourBits = 0x00FFFFFFu;

inline __m256i Load(const uint32_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint32_t* p, __m256i v) noexcept { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline __m256i Splat(uint32_t x) noexcept { return _mm256_set1_epi32(static_cast<int>(x)); }

// Whether all eight alpha bytes are 255 / 0.
inline bool AllOpaque(__m256i v) noexcept { return _mm256_testc_si256(v, Splat(kAlphaBits)) != 0; }
inline bool AllTransparent(__m256i v) noexcept { return _mm256_testz_si256(v, Splat(kAlphaBits)) != 0; }

// A value of 0..256 per pixel, doubled into both 16-bit lanes of the pixel
// (the weight form MixLanes takes).
inline __m256i DoubledWeight(__m256i w32) noexcept {
    const __m256i both = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
    return _mm256_add_epi16(both, both);
}

// mix(lower, upper, w) of eight pixels as MixLanesSse2 (KernelFrame.h): w2
// holds 2w in both 16-bit lanes of each pixel; L + floor((U - L) x w / 256)
// per channel.
inline __m256i MixLanes(__m256i lower, __m256i upper, __m256i w2) noexcept {
    const __m256i evenMask = Splat(0x00FF00FF);
    const __m256i le = _mm256_and_si256(lower, evenMask);
    const __m256i lo = _mm256_srli_epi16(lower, 8);
    const __m256i de =
        _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(_mm256_and_si256(upper, evenMask), le), 7), w2);
    const __m256i dodd =
        _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(_mm256_srli_epi16(upper, 8), lo), 7), w2);
    return _mm256_or_si256(_mm256_add_epi16(le, de), _mm256_slli_epi16(_mm256_add_epi16(lo, dodd), 8));
}

// The union of an upper alpha a over a lower alpha b (one per 32-bit lane),
// computed rather than looked up in AlphaUnionTable (eight lookups cost more
// than the arithmetic):
//   alpha  u = a + (((256 - a) x b) >> 8),
//   weight w = (a x ceil(2^23 / u)) >> 15, as InitRasterLibrary fills the
//          table, stored there as (w - 1) & 0xFF.
// For every pair of a = 1..255 and u = a..255 that weight is floor(256 a / u),
// but for one cell: a = 179, u = 235, where the rounded-up reciprocal gives
// 195 where the floor is 194 (UnionWeightFloorTest checks every pair). The
// floor comes from one single-precision division: a / u is correctly rounded,
// scaling it by 256 is exact, and a quotient 256 a / u that is not whole lies
// at least 1/u >= 1/255 below the next whole number, far more than the
// rounding (under 2^-16) can cross, so truncation gives the floor on any
// processor. The one cell is told by its quotient: a / u of any other pair
// differs from 179 / 235 by at least 1 / (255 x 254), far more than one unit
// in the last place, so no other pair rounds to the same float. This needs no
// rounded-up reciprocal and no 32-bit multiplication.
struct UnionLanes {
    __m256i weight;  // 1..256 (a = 0: see UnionWeighed and Union)
    __m256i alpha;   // u
};

inline __m256i UnionAlpha(__m256i a, __m256i b) noexcept {
    return _mm256_add_epi32(a, _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_sub_epi32(Splat(256), a), b), 8));
}

// The weight from the rounded quotient q = a / u: floor(256 a / u), one more
// at the exceptional cell.
inline __m256i WeightOfQuotient(__m256 q) noexcept {
    const __m256i w = _mm256_cvttps_epi32(_mm256_mul_ps(q, _mm256_set1_ps(256.0f)));
    const __m256 exceptional = _mm256_cmp_ps(q, _mm256_set1_ps(179.0f / 235.0f), _CMP_EQ_OQ);
    return _mm256_sub_epi32(w, _mm256_castps_si256(exceptional));
}

// For the rows that mix by the weight directly: the weight 1..256 for
// a = 1..255, and for a = 0 a weight whose low 16 bits are 0 (0 / u = 0, and
// 0 / 0, not a number, converts to 0x80000000), which leaves the pixel as the
// rows' zeroed weight does through DoubledWeightShuffled.
inline UnionLanes UnionWeighed(__m256i a, __m256i b) noexcept {
    const __m256i u = UnionAlpha(a, b);
    const __m256 q = _mm256_div_ps(_mm256_cvtepi32_ps(a), _mm256_cvtepi32_ps(u));
    return {WeightOfQuotient(q), u};
}

// The table's entry decoded: ((w - 1) & 0xFF) + 1, which is w for a = 1..255
// and 256 for a = 0 (the rows give such pixels weight 0 themselves; u = b is
// the table's alpha there too).
inline UnionLanes Union(__m256i a, __m256i b) noexcept {
    const UnionLanes t = UnionWeighed(a, b);
    return {_mm256_add_epi32(_mm256_and_si256(_mm256_sub_epi32(t.weight, Splat(1)), Splat(0xFF)), Splat(1)), t.alpha};
}

// DoubledWeight for a weight of 0..256 by a byte shuffle: its two low bytes
// copied into the upper half of the pixel, then doubled.
inline __m256i DoubledWeightShuffled(__m256i w32) noexcept {
    const __m256i low = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13,  //
                                         0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
    const __m256i both = _mm256_shuffle_epi8(w32, low);
    return _mm256_add_epi16(both, both);
}

// Eight-pixel steps over a row whose stores stay within 32-byte blocks: with
// d only 4-byte aligned (large images start 16 bytes into a page) every other
// 256-bit access would span two cache lines. When d is not on a 32-byte
// boundary the first step works on pixels 0..7 as usual but writes back only
// those before the boundary, and the steps go on from there. step(i, put)
// computes the eight pixels from i on and hands them to put(p, v), which
// stores them (or the leading part of them); a step may also leave its pixels
// alone. Returns the pixels done: all but the last 0..7 (none when n < 8).
struct WholeStore {
    void operator()(uint32_t* p, __m256i v) const noexcept { Store(p, v); }
};
struct LeadingStore {
    __m256i mask;
    void operator()(uint32_t* p, __m256i v) const noexcept {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, v);
    }
};
template <class Step>
inline int32_t AlignedSteps(uint32_t* d, int32_t n, Step&& step) noexcept {
    if (n < 8) return 0;
    int32_t i = static_cast<int32_t>((0u - (reinterpret_cast<uintptr_t>(d) >> 2)) & 7u);
    if (i != 0) {
        step(0, LeadingStore{_mm256_cmpgt_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))});
    }
    for (; i + 8 <= n; i += 8) step(i, WholeStore{});
    return i;
}

}  // namespace
}  // namespace blend::avx2
