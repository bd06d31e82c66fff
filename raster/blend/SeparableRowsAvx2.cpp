// The rows of the separable blend modes with 256-bit vectors: SeparableRule's
// SSE2 row (SeparableFormulas.h, whose comments give the rules) eight pixels
// a step. The blend colour comes two ways:
//   - the formulas of comparisons and products run in 16-bit lanes, each byte
//     of the eight pixels in its own lane, as their Blend16 twins;
//   - the burn, dodge and soft-light formulas run one channel at a time in
//     32-bit lanes: the quotient in single precision as Quotient16, the
//     soft-light curve gathered from its table where SSE2 looks it up lane by
//     lane.
// The union of the alphas is computed (Avx2Lanes.h) where the SSE2 row looks
// it up.
#include "raster/blend/SeparableRowsAvx2.h"

#if defined(__AVX2__)

#include <array>
#include <utility>

#include "raster/blend/Avx2Lanes.h"

namespace blend::avx2 {
namespace {

inline __m256i Spread16(uint16_t x) noexcept { return _mm256_set1_epi16(static_cast<int16_t>(x)); }

// The screen half as ScreenHalf16: 2 (d + s) - 256 - ceil(d s / 128).
inline __m256i ScreenHalf(__m256i d, __m256i s) noexcept {
    const __m256i ceilTerm = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d, s), Spread16(127)), 7);
    const __m256i sum = _mm256_add_epi16(d, s);
    return _mm256_sub_epi16(_mm256_sub_epi16(_mm256_add_epi16(sum, sum), Spread16(256)), ceilTerm);
}

// Sixteen lanes of bytes (0..255) of destination d and source s.
template <SeparableMode M>
inline __m256i Lanes16(__m256i d, __m256i s) noexcept {
    if constexpr (M == SeparableMode::Darken) {
        return _mm256_min_epi16(d, s);
    } else if constexpr (M == SeparableMode::Lighten) {
        return _mm256_max_epi16(d, s);
    } else if constexpr (M == SeparableMode::Difference) {
        return _mm256_sub_epi16(_mm256_max_epi16(d, s), _mm256_min_epi16(d, s));
    } else if constexpr (M == SeparableMode::Exclusion) {
        const __m256i p = _mm256_mullo_epi16(d, s);
        const __m256i t = _mm256_srli_epi16(_mm256_add_epi16(p, _mm256_srli_epi16(p, 8)), 7);
        return _mm256_sub_epi16(_mm256_add_epi16(d, s), t);
    } else if constexpr (M == SeparableMode::Screen) {
        return _mm256_add_epi16(d, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(Spread16(256), d), s), 8));
    } else if constexpr (M == SeparableMode::Overlay) {
        const __m256i scaled = _mm256_add_epi16(s, _mm256_srli_epi16(s, 7));
        const __m256i low = _mm256_srli_epi16(_mm256_mullo_epi16(d, scaled), 7);
        return _mm256_blendv_epi8(low, ScreenHalf(d, s), _mm256_cmpgt_epi16(d, Spread16(127)));
    } else if constexpr (M == SeparableMode::HardLight) {
        const __m256i low = _mm256_srli_epi16(_mm256_mullo_epi16(s, d), 7);
        return _mm256_blendv_epi8(low, ScreenHalf(d, s), _mm256_cmpgt_epi16(s, Spread16(127)));
    } else if constexpr (M == SeparableMode::LinearBurn) {
        return _mm256_max_epi16(_mm256_sub_epi16(_mm256_add_epi16(d, s), Spread16(256)), _mm256_setzero_si256());
    } else {
        static_assert(M == SeparableMode::LinearLight);
        const __m256i v = _mm256_sub_epi16(_mm256_add_epi16(d, _mm256_add_epi16(s, s)), Spread16(256));
        return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), Spread16(255));
    }
}

// min(255, floor(255 p / n)), n = 0 counting as 1/2, as Quotient16.
inline __m256i Quotient(__m256i p, __m256i n) noexcept {
    const __m256 q = _mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(p), _mm256_set1_ps(255.0f)),
                                   _mm256_max_ps(_mm256_cvtepi32_ps(n), _mm256_set1_ps(0.5f)));
    return _mm256_min_epi32(_mm256_cvttps_epi32(q), Splat(255));
}

// One channel (0..255 in each 32-bit lane) of destination d and source s.
template <SeparableMode M>
inline __m256i Lanes32(__m256i d, __m256i s, const uint32_t* curve) noexcept {
    const __m256i full = Splat(255);
    if constexpr (M == SeparableMode::ColorBurn) {
        return _mm256_sub_epi32(full, Quotient(_mm256_sub_epi32(full, d), s));
    } else if constexpr (M == SeparableMode::ColorDodge) {
        return Quotient(d, _mm256_sub_epi32(full, s));
    } else if constexpr (M == SeparableMode::VividLight) {
        const __m256i burn = _mm256_cmpgt_epi32(Splat(128), s);
        const __m256i twiceS = _mm256_add_epi32(s, s);
        const __m256i p = _mm256_blendv_epi8(d, _mm256_sub_epi32(full, d), burn);
        const __m256i n = _mm256_blendv_epi8(_mm256_sub_epi32(Splat(511), twiceS), twiceS, burn);
        const __m256i q = Quotient(p, n);
        return _mm256_blendv_epi8(q, _mm256_sub_epi32(full, q), burn);
    } else {
        static_assert(M == SeparableMode::SoftLight);
        // The products stay below 2^16 and so fit the low 16-bit half of
        // each lane, whose high half is 0 in every lane the source picks.
        const __m256i twiceS = _mm256_add_epi32(s, s);
        const __m256i spread = _mm256_mullo_epi16(_mm256_sub_epi32(full, d), d);
        const __m256i dark = _mm256_sub_epi32(d, _mm256_mulhi_epu16(_mm256_sub_epi32(Splat(256), twiceS), spread));
        const __m256i c = _mm256_i32gather_epi32(reinterpret_cast<const int*>(curve), d, 4);
        const __m256i light = _mm256_add_epi32(d, _mm256_mulhi_epu16(_mm256_sub_epi32(twiceS, Splat(256)), c));
        return _mm256_blendv_epi8(dark, light, _mm256_cmpgt_epi32(s, Splat(128)));
    }
}

template <SeparableMode M>
constexpr bool kPerChannel = M == SeparableMode::ColorBurn || M == SeparableMode::ColorDodge ||
                             M == SeparableMode::VividLight || M == SeparableMode::SoftLight;

// The blend colour of eight pixels (the alpha byte is not used).
template <SeparableMode M>
inline __m256i BlendEight(__m256i vs, __m256i vd, const uint32_t* curve) noexcept {
    if constexpr (kPerChannel<M>) {
        const __m256i byte = Splat(0xFF);
        __m256i out = _mm256_setzero_si256();
        for (int shift = 0; shift <= 16; shift += 8) {
            const __m256i dc = _mm256_and_si256(_mm256_srl_epi32(vd, _mm_cvtsi32_si128(shift)), byte);
            const __m256i sc = _mm256_and_si256(_mm256_srl_epi32(vs, _mm_cvtsi32_si128(shift)), byte);
            out = _mm256_or_si256(out, _mm256_sll_epi32(Lanes32<M>(dc, sc, curve), _mm_cvtsi32_si128(shift)));
        }
        return out;
    } else {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i lo = Lanes16<M>(_mm256_unpacklo_epi8(vd, zero), _mm256_unpacklo_epi8(vs, zero));
        const __m256i hi = Lanes16<M>(_mm256_unpackhi_epi8(vd, zero), _mm256_unpackhi_epi8(vs, zero));
        return _mm256_packus_epi16(lo, hi);
    }
}

template <SeparableMode M, uint32_t kMethod>
struct Rows {
    static constexpr bool kMerge = (kMethod & kSeparableMerge) != 0;
    static constexpr bool kColourOnly = (kMethod & kSeparableColourOnly) != 0;
    static constexpr bool kOpacity = (kMethod & kSeparableOpacity) != 0;

    static __m256i Eight(__m256i vs, __m256i vd, __m256i level, const uint32_t* curve) noexcept {
        const __m256i alphaBits = Splat(kAlphaBits);
        const __m256i colourBits = Splat(kColourBits);
        __m256i a = _mm256_srli_epi32(vs, 24);
        if constexpr (kOpacity) a = _mm256_srli_epi32(_mm256_mullo_epi16(a, level), 8);
        __m256i vb = BlendEight<M>(vs, vd, curve);
        if constexpr (kMerge) {
            const __m256i dA = _mm256_srli_epi32(vd, 24);
            vb = MixLanes(vs, vb, DoubledWeight(_mm256_add_epi32(dA, _mm256_srli_epi32(dA, 7))));
        }
        const __m256i full = _mm256_cmpeq_epi32(a, Splat(255));
        if constexpr (kColourOnly && !kMerge) {
            const __m256i colour = MixLanes(vd, vb, DoubledWeight(_mm256_sub_epi32(a, full)));
            return _mm256_or_si256(_mm256_and_si256(colour, colourBits), _mm256_and_si256(vd, alphaBits));
        } else {
            __m256i w, alpha;
            if (AllOpaque(vd)) {
                w = _mm256_sub_epi32(a, full);
                alpha = alphaBits;
            } else if (AllTransparent(vd)) {
                w = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, _mm256_setzero_si256()), Splat(256));
                alpha = _mm256_slli_epi32(a, 24);
            } else {
                const UnionLanes u = Union(a, _mm256_srli_epi32(vd, 24));
                w = u.weight;
                alpha = _mm256_slli_epi32(u.alpha, 24);
            }
            const __m256i colour = _mm256_and_si256(MixLanes(vd, vb, DoubledWeight(w)), colourBits);
            const __m256i keptAlpha = kColourOnly ? _mm256_and_si256(vd, alphaBits) : alpha;
            __m256i out = _mm256_or_si256(colour, keptAlpha);
            if constexpr (!kOpacity) {
                const __m256i writtenAlpha = kColourOnly ? _mm256_and_si256(vd, alphaBits) : alphaBits;
                out = _mm256_blendv_epi8(out, _mm256_or_si256(_mm256_and_si256(vb, colourBits), writtenAlpha), full);
            }
            return _mm256_blendv_epi8(out, vd, _mm256_cmpeq_epi32(a, _mm256_setzero_si256()));
        }
    }

    static int32_t Row(uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity, const uint32_t* curve) noexcept {
        const __m256i level = Spread16(static_cast<uint16_t>(opacity));
        int32_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256i vs = Load(s + i);
            if (AllTransparent(vs)) continue;
            Store(d + i, Eight(vs, Load(d + i), level, curve));
        }
        return i;
    }
};

using RowFn = int32_t (*)(uint32_t*, const uint32_t*, int32_t, uint32_t, const uint32_t*) noexcept;

// kRowTable[mode][method]: every mode with every method.
template <SeparableMode M, size_t... kMethod>
constexpr std::array<RowFn, 8> MethodsOf(std::index_sequence<kMethod...>) {
    return {&Rows<M, static_cast<uint32_t>(kMethod)>::Row...};
}
template <size_t... kMode>
constexpr std::array<std::array<RowFn, 8>, sizeof...(kMode)> MakeRowTable(std::index_sequence<kMode...>) {
    return {MethodsOf<static_cast<SeparableMode>(kMode)>(std::make_index_sequence<8>{})...};
}
constexpr auto kRowTable = MakeRowTable(std::make_index_sequence<kSeparableModeCount>{});

}  // namespace

int32_t SeparableRow(SeparableMode mode, uint32_t method, uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity,
                     const uint32_t* softLightCurve) noexcept {
    return kRowTable[static_cast<size_t>(mode)][method & 7](d, s, n, opacity, softLightCurve);
}

}  // namespace blend::avx2

#endif
