// The rows of the arithmetic families with 256-bit vectors: Add and Sub
// Immediate (SelectRowSse2), Mul Immediate (MulImmediateRowSse2) and Mul Merge
// (MulMergeRowSse2), all in ArithRules.h, whose comments give the rules; here
// the same steps run eight pixels at a time, the stores of the Immediate rows
// kept within 32-byte blocks but for the rows' first and last steps
// (AlignedSteps). Two things differ from the SSE2
// rows: Mul Immediate gives a transparent source pixel its white colour by an
// unsigned maximum where SSE2 has none, and Mul Merge computes the union of
// its alphas (Avx2Lanes.h) where the SSE2 row looks it up.
#include "raster/blend/Avx2Rows.h"

#if defined(__AVX2__)

#include "raster/blend/Avx2Lanes.h"

namespace blend::avx2 {
namespace {

// Add and Sub: a transparent source pixel keeps its pixel. The stores stay
// within 32-byte blocks: with the row 16 bytes into a block, every other
// store would span two cache lines, which costs more than the byte arithmetic.
template <bool kSubtract>
int32_t SaturatingRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t keepAlways) noexcept {
    const __m256i alwaysKeep = Splat(keepAlways);
    return AlignedSteps(d, n, [&](int32_t i, auto put) {
        const __m256i vs = Load(s + i);
        const __m256i vd = Load(d + i);
        const __m256i keep = _mm256_or_si256(
            _mm256_cmpeq_epi32(_mm256_srli_epi32(vs, 24), _mm256_setzero_si256()), alwaysKeep);
        const __m256i result = kSubtract ? _mm256_subs_epu8(vd, vs) : _mm256_adds_epu8(vd, vs);
        put(d + i, _mm256_blendv_epi8(result, vd, keep));
    });
}

// The source pixel that the SSE2 row builds with a mask (the colour 0xFFFFFF
// where the alpha is 0) is the larger of the pixel and 0x00FFFFFF: one
// unsigned maximum, as any alpha above 0 puts the pixel above 0x00FFFFFF. The
// mask cost two more operations a step, a good part of a step that is
// otherwise a dozen. The C form keeps the destination alpha through the same
// multiplication: with the source alpha set to 255 the alpha lane's
// ((sA + 1) x (dA x 256 + dR)) >> 16 is dA, one operation where masking the
// alpha lane out and putting dA back took two.
template <bool kColourOnly>
inline __m256i MulEight(__m256i vs, __m256i vd) noexcept {
    const __m256i one = _mm256_set1_epi16(1);
    vs = _mm256_max_epu32(vs, Splat(kColourBits));
    if constexpr (kColourOnly) vs = _mm256_or_si256(vs, Splat(kAlphaBits));
    const __m256i even =
        _mm256_mulhi_epu16(_mm256_slli_epi16(vd, 8), _mm256_add_epi16(_mm256_and_si256(vs, Splat(0x00FF00FF)), one));
    const __m256i odd = _mm256_mulhi_epu16(_mm256_and_si256(vd, Splat(0xFFFFFF00u)),
                                           _mm256_add_epi16(_mm256_srli_epi16(vs, 8), one));
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// Sixteen pixels an iteration, both steps' loads ahead of both stores: the
// step is short enough that the loop's own work and a store waiting on its
// step's multiplications showed in single steps (0 to 15 % slower on
// 1920 x 1080 from run to run; four steps an iteration, or prefetching, were
// slower again). The row's first and last steps are AlignedSteps's.
template <bool kColourOnly>
int32_t MulImmediate(uint32_t* d, const uint32_t* s, int32_t n) noexcept {
    if (n < 8) return 0;
    const auto step = [d, s](int32_t i, auto put) { put(d + i, MulEight<kColourOnly>(Load(s + i), Load(d + i))); };
    Captured first;
    int32_t i = StartRow(d, step, first);
    for (; i + 24 <= n; i += 16) {
        const __m256i even = MulEight<kColourOnly>(Load(s + i), Load(d + i));
        const __m256i odd = MulEight<kColourOnly>(Load(s + i + 8), Load(d + i + 8));
        Store(d + i, even);
        Store(d + i + 8, odd);
    }
    if (i + 16 <= n) {
        step(i, WholeStore{});
        i += 8;
    }
    return FinishRow(d, n, i, first, step);
}

template <bool kColourOnly, bool kOpacity>
inline __m256i MulMergeEight(__m256i vs, __m256i vd, __m256i level) noexcept {
    const __m256i zero = _mm256_setzero_si256();
    __m256i a = _mm256_srli_epi32(vs, 24);
    if constexpr (kOpacity) a = _mm256_srli_epi32(_mm256_mullo_epi16(a, level), 8);
    const __m256i none = _mm256_cmpeq_epi32(a, zero);
    if (AllTransparent(vd)) {
        __m256i drawn = _mm256_and_si256(vs, Splat(kColourBits));
        if constexpr (!kColourOnly) drawn = _mm256_or_si256(drawn, _mm256_slli_epi32(a, 24));
        return _mm256_blendv_epi8(drawn, vd, none);
    }
    const __m256i evenMask = Splat(0x00FF00FF);
    const __m256i bias = _mm256_set1_epi16(256);
    const __m256i dA = _mm256_srli_epi32(vd, 24);
    __m256i m = _mm256_or_si256(dA, _mm256_slli_epi32(dA, 16));
    m = _mm256_sub_epi16(m, _mm256_cmpeq_epi16(m, _mm256_set1_epi16(255)));
    __m256i se = _mm256_and_si256(vs, evenMask);
    se = _mm256_add_epi16(se, _mm256_srli_epi16(se, 7));
    __m256i so = _mm256_srli_epi16(vs, 8);
    so = _mm256_add_epi16(so, _mm256_srli_epi16(so, 7));
    const __m256i pe =
        _mm256_mulhi_epu16(se, _mm256_mullo_epi16(m, _mm256_sub_epi16(_mm256_and_si256(vd, evenMask), bias)));
    const __m256i po =
        _mm256_mulhi_epu16(so, _mm256_mullo_epi16(m, _mm256_sub_epi16(_mm256_srli_epi16(vd, 8), bias)));
    const __m256i vb = _mm256_blendv_epi8(_mm256_or_si256(pe, _mm256_slli_epi16(po, 8)), vs,
                                          _mm256_cmpeq_epi32(dA, zero));
    __m256i w, alpha;
    if (AllOpaque(vd)) {
        w = _mm256_sub_epi32(a, _mm256_cmpeq_epi32(a, Splat(255)));
        alpha = Splat(kAlphaBits);
    } else {
        const UnionLanes t = Union(a, dA);
        w = _mm256_andnot_si256(none, t.weight);
        alpha = _mm256_slli_epi32(t.alpha, 24);
    }
    const __m256i colour = _mm256_and_si256(MixLanes(vd, vb, DoubledWeight(w)), Splat(kColourBits));
    return _mm256_or_si256(colour, kColourOnly ? _mm256_and_si256(vd, Splat(kAlphaBits)) : alpha);
}

template <bool kColourOnly, bool kOpacity>
int32_t MulMerge(uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity) noexcept {
    const __m256i level = _mm256_set1_epi16(static_cast<int16_t>(opacity));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i vs = Load(s + i);
        if (AllTransparent(vs)) continue;
        Store(d + i, MulMergeEight<kColourOnly, kOpacity>(vs, Load(d + i), level));
    }
    return i;
}

}  // namespace

int32_t AddSaturateRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t keepAlways) noexcept {
    return SaturatingRow<false>(d, s, n, keepAlways);
}

int32_t SubClampRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t keepAlways) noexcept {
    return SaturatingRow<true>(d, s, n, keepAlways);
}

int32_t MulImmediateRow(uint32_t* d, const uint32_t* s, int32_t n, bool colourOnly) noexcept {
    return colourOnly ? MulImmediate<true>(d, s, n) : MulImmediate<false>(d, s, n);
}

int32_t MulMergeRow(uint32_t* d, const uint32_t* s, int32_t n, bool colourOnly) noexcept {
    return colourOnly ? MulMerge<true, false>(d, s, n, 255) : MulMerge<false, false>(d, s, n, 255);
}

int32_t MulMergeOpacityRow(uint32_t* d, const uint32_t* s, int32_t n, bool colourOnly, uint32_t opacity) noexcept {
    return colourOnly ? MulMerge<true, true>(d, s, n, opacity) : MulMerge<false, true>(d, s, n, opacity);
}

}  // namespace blend::avx2

#endif
