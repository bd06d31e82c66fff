// The diffusion blurs' output rows, four pixels a step (BlurAvx2.h).
#include "raster/filter/BlurAvx2.h"

#if defined(OC_BLEND_AVX2)
#include <immintrin.h>

namespace blur_support::avx2 {

namespace {

// 64-bit lanes below 2^52 as doubles: their bits under those of 2^52, less
// 2^52.
inline __m256d ToDouble(__m256i v) noexcept {
    const __m256d two52 = _mm256_set1_pd(4503599627370496.0);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(v, _mm256_castpd_si256(two52))), two52);
}

// floor(n / m) from n and RN(1 / m) (the header says why it is exact).
inline __m128i Quotient(__m256d n, __m256d reciprocal) noexcept {
    return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(n, _mm256_set1_pd(0.5)), reciprocal));
}

// All-ones in the 32-bit lanes whose word lies in [lo, hi].
inline __m128i InRange(__m128i p, __m128i lo, __m128i hi) noexcept {
    return _mm_and_si128(_mm_cmpeq_epi32(_mm_max_epu32(p, lo), p), _mm_cmpeq_epi32(_mm_min_epu32(p, hi), p));
}

// Four pixels' colour words (with the alpha over the weight total when
// kWithAlpha):
// the word, and all-ones where the window is transparent.
template <bool kWithAlpha>
inline void ColourWords(const uint64_t* sums, __m256d invNorm, __m128i& word, __m128i& transparent) noexcept {
    const __m256i low32 = _mm256_set1_epi64x(0xFFFFFFFF);
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums));      // ag0 br0 ag1 br1
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + 4));  // ag2 br2 ag3 br3
    const __m256i lo0 = _mm256_and_si256(v0, low32), lo1 = _mm256_and_si256(v1, low32);
    const __m256i hi0 = _mm256_srli_epi64(v0, 32), hi1 = _mm256_srli_epi64(v1, 32);
    // Lanes in pixel order 0, 2, 1, 3 (unpacking works within 128-bit halves).
    const __m256d a = ToDouble(_mm256_unpacklo_epi64(lo0, lo1));
    const __m256d b = ToDouble(_mm256_unpackhi_epi64(lo0, lo1));
    const __m256d g = ToDouble(_mm256_unpacklo_epi64(hi0, hi1));
    const __m256d r = ToDouble(_mm256_unpackhi_epi64(hi0, hi1));
    const __m256d reciprocal = _mm256_div_pd(_mm256_set1_pd(1.0), a);
    const __m128i qb = Quotient(b, reciprocal);
    __m128i w = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(Quotient(r, reciprocal), 16),
                                          _mm_slli_epi32(Quotient(g, reciprocal), 8)),
                             qb);
    if constexpr (kWithAlpha) w = _mm_or_si128(w, _mm_slli_epi32(Quotient(a, invNorm), 24));
    // A transparent window's quotients come from an infinite reciprocal and
    // truncate to 0x80000000.
    word = _mm_shuffle_epi32(w, _MM_SHUFFLE(3, 1, 2, 0));
    transparent = _mm_shuffle_epi32(_mm_srai_epi32(qb, 31), _MM_SHUFFLE(3, 1, 2, 0));
}

inline __m128i Load(const uint32_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m256i Load8(const uint32_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store8(uint32_t* p, __m256i v) noexcept { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Blur (kAll) or BlurC over four pixels a step.
template <bool kAll>
int32_t ColourKindRow(uint32_t* out, const uint32_t* centre, const uint64_t* sums, int32_t n, double invNorm,
                      uint32_t lo, uint32_t hi) noexcept {
    const __m256d inv = _mm256_set1_pd(invNorm);
    const __m128i low = _mm_set1_epi32(static_cast<int32_t>(lo)), high = _mm_set1_epi32(static_cast<int32_t>(hi));
    const __m128i colourBits = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i word, transparent;
        ColourWords<kAll>(sums + 2 * i, inv, word, transparent);
        const __m128i p = Load(centre + i), d = Load(out + i);
        const __m128i inRange = InRange(p, low, high);
        if constexpr (kAll) {
            const __m128i blurred = _mm_blendv_epi8(word, _mm_and_si128(d, colourBits), transparent);
            Store(out + i, _mm_blendv_epi8(p, blurred, inRange));
        } else {
            const __m128i colour = _mm_and_si128(_mm_blendv_epi8(p, word, inRange), colourBits);
            const __m128i blurred = _mm_or_si128(_mm_andnot_si128(colourBits, d), colour);
            Store(out + i, _mm_blendv_epi8(blurred, d, transparent));
        }
    }
    return i;
}

}  // namespace

int32_t AllRow(uint32_t* out, const uint32_t* centre, const uint64_t* sums, int32_t n, double invNorm, uint32_t lo,
               uint32_t hi) noexcept {
    return ColourKindRow<true>(out, centre, sums, n, invNorm, lo, hi);
}

int32_t ColourRow(uint32_t* out, const uint32_t* centre, const uint64_t* sums, int32_t n, uint32_t lo,
                  uint32_t hi) noexcept {
    return ColourKindRow<false>(out, centre, sums, n, 0.0, lo, hi);
}

int32_t AlphaRow(uint32_t* out, const uint32_t* centre, const uint32_t* sums, int32_t n, double invNorm, uint32_t lo,
                 uint32_t hi) noexcept {
    const __m256d inv = _mm256_set1_pd(invNorm);
    const __m128i low = _mm_set1_epi32(static_cast<int32_t>(lo)), high = _mm_set1_epi32(static_cast<int32_t>(hi));
    const __m128i colourBits = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // Alpha sums stay below 2^24, so the signed conversion is exact.
        const __m128i qa = Quotient(_mm256_cvtepi32_pd(Load(sums + i)), inv);
        const __m128i p = Load(centre + i), d = Load(out + i);
        const __m128i alpha = _mm_blendv_epi8(_mm_srli_epi32(p, 24), qa, InRange(p, low, high));
        Store(out + i, _mm_or_si128(_mm_and_si128(d, colourBits), _mm_slli_epi32(alpha, 24)));
    }
    return i;
}

// The runs below store 32 bytes a step; a run whose output starts 16 bytes
// into a 32-byte block would split every other store across two cache lines,
// so its first words up to the block's end are done one by one. The number of
// those words (at most n).
inline int64_t WordsBeforeBlock(const uint32_t* out, int64_t n) noexcept {
    const int64_t head = int64_t((32 - (reinterpret_cast<uintptr_t>(out) & 31)) & 31) / 4;
    return head < n ? head : n;
}

void AddSubWords(uint32_t* dst, const uint32_t* plus, const uint32_t* minus, int64_t n) noexcept {
    const auto one = [&](int64_t i) { dst[i] += plus[i] - minus[i]; };
    int64_t i = 0;
    for (const int64_t head = WordsBeforeBlock(dst, n); i < head; ++i) one(i);
    for (; i + 8 <= n; i += 8)
        Store8(dst + i, _mm256_sub_epi32(_mm256_add_epi32(Load8(dst + i), Load8(plus + i)), Load8(minus + i)));
    for (; i < n; ++i) one(i);
}

void SecondDifferenceWords(uint32_t* out, const SecondDifferences& t, int64_t n) noexcept {
    const auto one = [&](int64_t i) {
        out[i] = t.a[i] + t.b[i] + t.c[i] + t.d[i] - 2 * t.twice[i] - t.e[i] - t.f[i];
    };
    int64_t i = 0;
    for (const int64_t head = WordsBeforeBlock(out, n); i < head; ++i) one(i);
    for (; i + 8 <= n; i += 8) {
        const __m256i added = _mm256_add_epi32(_mm256_add_epi32(Load8(t.a + i), Load8(t.b + i)),
                                               _mm256_add_epi32(Load8(t.c + i), Load8(t.d + i)));
        const __m256i twice = Load8(t.twice + i);
        const __m256i taken = _mm256_add_epi32(_mm256_add_epi32(twice, twice), _mm256_add_epi32(Load8(t.e + i), Load8(t.f + i)));
        Store8(out + i, _mm256_sub_epi32(added, taken));
    }
    for (; i < n; ++i) one(i);
}

void PixelSums(uint32_t* out, const uint32_t* pixels, int64_t n) noexcept {
    const auto one = [&](int64_t i) {
        const uint32_t p = pixels[i], a = p >> 24;
        out[4 * i] = a;
        out[4 * i + 1] = a * ((p >> 8) & 0xFFu);
        out[4 * i + 2] = a * (p & 0xFFu);
        out[4 * i + 3] = a * ((p >> 16) & 0xFFu);
    };
    // A pixel's bytes B, G, R, A widened to four lanes, ordered A, G, B, R and
    // multiplied by 1, A, A, A. Each product is below 2^16 and the lanes' upper
    // halves are 0, so 16-bit multiplications give them exactly.
    const __m256i ones = _mm256_set1_epi32(1);
    int64_t i = 0;
    for (const int64_t head = WordsBeforeBlock(out, 4 * n) / 4; i < head; ++i) one(i);
    for (; i + 2 <= n; i += 2) {
        const __m256i bytes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + i)));
        const __m256i channels = _mm256_shuffle_epi32(bytes, _MM_SHUFFLE(2, 0, 1, 3));
        const __m256i alpha = _mm256_blend_epi32(_mm256_shuffle_epi32(bytes, _MM_SHUFFLE(3, 3, 3, 3)), ones, 0x11);
        Store8(out + 4 * i, _mm256_mullo_epi16(channels, alpha));
    }
    for (; i < n; ++i) one(i);
}

}  // namespace blur_support::avx2

#endif
