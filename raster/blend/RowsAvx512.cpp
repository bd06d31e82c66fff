// Compositing rows with 512-bit vectors (Avx512Rows.h): the source-over
// coverage span, source over (DrawAlpha, with or without an opacity) and Mul
// Immediate, sixteen pixels a step with the bytes of their AVX2 twins
// (SourceOverAvx2.cpp, ArithRowsAvx2.cpp).
//
// The span reads the union table where the AVX2 row computes it: the table's
// row of the span's alpha is split at the start into its 256 alpha bytes and
// 256 weight bytes, four registers each, and every pixel's alpha byte looks up
// both with two byte lookups of 128 entries and a select on the byte's top
// bit. That is a handful of single-cycle steps where the union costs a
// division and a 32-bit multiplication, and it is the rule's own table, so
// every alpha pair gives the rule's bytes.
//
// Like the AVX2 files this one includes only its header and the standard
// ones, and everything else here has internal linkage: no function compiled
// with these flags may stand in for one of another file.
#include "raster/blend/Avx512Rows.h"

#if defined(OC_BLEND_AVX512) && defined(__AVX512BW__) && defined(__AVX512VBMI__)

// GCC 12's AVX-512 headers start many intrinsics from a self-initialised
// "undefined" vector, which its uninitialised-use check reports once they are
// inlined into a loop: the check is silenced for the header's own lines only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>

namespace blend::avx512 {
namespace {

constexpr uint32_t kAlphaBits = 0xFF000000u;
constexpr uint32_t kColourBits = 0x00FFFFFFu;
constexpr __mmask64 kAlphaBytes = 0x8888888888888888ull;

inline __m512i Splat(uint32_t x) noexcept { return _mm512_set1_epi32(static_cast<int>(x)); }
inline __mmask16 Leading(int32_t count) noexcept { return static_cast<__mmask16>((1u << count) - 1u); }

// The loads and stores of one step: whole sixteen pixels, or the pixels of a
// mask (plain accesses are cheaper than masked ones with every bit set).
struct WholeStep {
    static constexpr bool kWhole = true;
    __m512i Load(const uint32_t* p) const noexcept { return _mm512_loadu_si512(p); }
    void Store(uint32_t* p, __m512i v) const noexcept { _mm512_storeu_si512(p, v); }
};
struct PartStep {
    static constexpr bool kWhole = false;
    __mmask16 k;
    __m512i Load(const uint32_t* p) const noexcept { return _mm512_maskz_loadu_epi32(k, p); }
    void Store(uint32_t* p, __m512i v) const noexcept { _mm512_mask_storeu_epi32(p, k, v); }
};

// Sixteen-pixel steps over the whole row with its stores kept within 64-byte
// blocks (a 512-bit access across a cache line costs two): the pixels before
// d's first boundary and the last 0..15 are steps of their own under a mask,
// whose loads and stores touch no pixel outside the row. step(i, at) does the
// pixels from i on through at's loads and stores; the whole steps (at.kWhole)
// may take shortcuts the masked ones cannot (their unloaded lanes read as 0).
template <class Step>
inline void MaskedSteps(uint32_t* d, int32_t n, Step&& step) noexcept {
    int32_t i = std::min(n, static_cast<int32_t>((0u - (reinterpret_cast<uintptr_t>(d) >> 2)) & 15u));
    if (i != 0) step(0, PartStep{Leading(i)});
    for (; i + 16 <= n; i += 16) step(i, WholeStep{});
    if (i < n) step(i, PartStep{Leading(n - i)});
}

// mix(lower, upper, w) of sixteen pixels as MixLanes (Avx2Lanes.h), the upper
// colour given by its even (blue, red) and odd (green, alpha) bytes in 16-bit
// lanes; w2 holds 2w in both 16-bit lanes of each pixel. L + floor((U - L) x
// w / 256) per channel: (U - L) x 128 fits a signed 16-bit lane and the high
// half of its product with 2w is that floor.
inline __m512i MixLanes(__m512i lower, __m512i upperEven, __m512i upperOdd, __m512i w2) noexcept {
    const __m512i le = _mm512_and_si512(lower, Splat(0x00FF00FF));
    const __m512i lo = _mm512_srli_epi16(lower, 8);
    const __m512i de = _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(upperEven, le), 7), w2);
    const __m512i dodd = _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(upperOdd, lo), 7), w2);
    return _mm512_or_si512(_mm512_add_epi16(le, de), _mm512_slli_epi16(_mm512_add_epi16(lo, dodd), 8));
}

// A 256-entry byte table in four registers, entries 64k..64k+63 in part k.
struct ByteTable {
    __m512i part[4];

    // The byte of each lane's entry: two 128-entry lookups by the low seven
    // bits, the upper half chosen where top (the index bytes' top bits) says.
    __m512i operator()(__m512i index, __mmask64 top) const noexcept {
        return _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(part[0], index, part[1]),
                                      _mm512_permutex2var_epi8(part[2], index, part[3]));
    }
};

// The union table row split into its alpha bytes (low) and weight bytes
// (high, the weight less one): every pair of registers of 32 entries gives 64
// bytes of each.
struct UnionTables {
    ByteTable alpha;
    ByteTable weight;

    explicit UnionTables(const uint16_t* row) noexcept {
        static constexpr auto kLowThenHigh = [] {
            std::array<uint8_t, 128> t{};
            for (int i = 0; i < 64; ++i) {
                t[i] = static_cast<uint8_t>(2 * i);
                t[64 + i] = static_cast<uint8_t>(2 * i + 1);
            }
            return t;
        }();
        const __m512i low = _mm512_loadu_si512(kLowThenHigh.data());
        const __m512i high = _mm512_loadu_si512(kLowThenHigh.data() + 64);
        for (int k = 0; k < 4; ++k) {
            const __m512i first = _mm512_loadu_si512(row + 64 * k);
            const __m512i second = _mm512_loadu_si512(row + 64 * k + 32);
            alpha.part[k] = _mm512_permutex2var_epi8(first, low, second);
            weight.part[k] = _mm512_permutex2var_epi8(first, high, second);
        }
    }
};

// The colour laid over sixteen pixels at alpha a, the coverage span's rule:
// over sixteen opaque pixels one fixed weight (a, 256 for 255) keeps the
// alpha at 255, over sixteen transparent ones the result is the colour with
// alpha a, and any other sixteen look their union entries up.
void LayOver(uint32_t* d, int32_t n, uint32_t colour, uint32_t a, const uint16_t* unionRow) noexcept {
    const UnionTables tables(unionRow);
    const __m512i opaqueColour = Splat(colour | kAlphaBits);
    const __m512i upperEven = _mm512_and_si512(opaqueColour, Splat(0x00FF00FF));
    const __m512i upperOdd = _mm512_srli_epi16(opaqueColour, 8);
    const __m512i opaqueWeight = _mm512_set1_epi16(static_cast<int16_t>(2 * (a == 255 ? 256 : a)));
    const __m512i overTransparent = Splat(colour | (a << 24));
    const __m512i alphaBits = Splat(kAlphaBits);
    // The weight byte (at the alpha byte) into both 16-bit lanes of its pixel.
    // Bytes 3, -1, 3, -1, 7, -1, 7, -1, ... in each 128-bit lane.
    const __m512i spreadTop = _mm512_set4_epi32(static_cast<int>(0xFF0FFF0Fu), static_cast<int>(0xFF0BFF0Bu),
                                                static_cast<int>(0xFF07FF07u), static_cast<int>(0xFF03FF03u));
    const __m512i one = _mm512_set1_epi16(1);
    MaskedSteps(d, n, [&](int32_t i, auto at) {
        const __m512i vd = at.Load(d + i);
        if constexpr (decltype(at)::kWhole) {
            if (_mm512_cmpge_epu32_mask(vd, alphaBits) == 0xFFFF) {
                at.Store(d + i, MixLanes(vd, upperEven, upperOdd, opaqueWeight));
                return;
            }
            if (_mm512_test_epi32_mask(vd, alphaBits) == 0) {
                at.Store(d + i, overTransparent);
                return;
            }
        }
        const __mmask64 top = _mm512_movepi8_mask(vd);
        const __m512i weight = _mm512_add_epi16(_mm512_shuffle_epi8(tables.weight(vd, top), spreadTop), one);
        const __m512i mixed = MixLanes(vd, upperEven, upperOdd, _mm512_add_epi16(weight, weight));
        at.Store(d + i, _mm512_mask_mov_epi8(mixed, kAlphaBytes, tables.alpha(vd, top)));
    });
}

// ---- Source over (DrawAlpha) ----

// The source's sixteen pixels of a whole step, read in 32-byte halves: the
// source row need not share the destination's place in a cache line.
inline __m512i LoadSource(const uint32_t* s) noexcept {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 8));
    // The zero-masked insert: the plain one passes an unset vector through,
    // which GCC's headers warn about.
    return _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(low), high, 1);
}

// The effective source alpha, one per 32-bit lane: sA, or (sA x opacity) >> 8.
template <bool kWithOpacity>
inline __m512i EffectiveAlpha(__m512i vs, __m512i level) noexcept {
    const __m512i sa = _mm512_srli_epi32(vs, 24);
    if constexpr (kWithOpacity) return _mm512_srli_epi32(_mm512_mullo_epi32(sa, level), 8);
    return sa;
}

// A weight of 0..256 per 32-bit lane into both of its 16-bit lanes, doubled
// (MixLanes takes 2w).
inline __m512i DoubledWeight(__m512i w) noexcept {
    const __m512i both = _mm512_or_si512(w, _mm512_slli_epi32(w, 16));
    return _mm512_add_epi16(both, both);
}

// The source colour of effective alpha a over any sixteen pixels: the union
// of a over each destination alpha b, u = a + ((256 - a) x b >> 8), and the
// colour's weight (a x ceil(2^23 / u)) >> 15, the union table's entries as
// InitRasterLibrary fills them. a = 0 gives weight 0 and u = b,
// the pixel as it was (u = 0 divides by zero, but its weight is a x q = 0).
template <bool kWithOpacity>
inline __m512i OverAny(__m512i vd, __m512i vs, __m512i level) noexcept {
    const __m512i a = EffectiveAlpha<kWithOpacity>(vs, level);
    const __m512i b = _mm512_srli_epi32(vd, 24);
    const __m512i u = _mm512_add_epi32(
        a, _mm512_srli_epi32(_mm512_mullo_epi16(_mm512_sub_epi32(Splat(256), a), b), 8));
    const __m512 quotient = _mm512_div_ps(_mm512_set1_ps(8388608.0f), _mm512_cvtepi32_ps(u));
    const __m512i q = _mm512_cvttps_epi32(_mm512_roundscale_ps(quotient, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
    const __m512i w = _mm512_srli_epi32(_mm512_mullo_epi32(a, q), 15);
    const __m512i mixed = MixLanes(vd, _mm512_and_si512(vs, Splat(0x00FF00FF)), _mm512_srli_epi16(vs, 8),
                                   DoubledWeight(w));
    return _mm512_mask_mov_epi8(mixed, kAlphaBytes, _mm512_slli_epi32(u, 24));
}

// Over sixteen opaque pixels: the weight is a (256 for 255) and the alpha
// stays 255.
template <bool kWithOpacity>
inline __m512i OverOpaque(__m512i vd, __m512i vs, __m512i level) noexcept {
    __m512i a = EffectiveAlpha<kWithOpacity>(vs, level);
    if constexpr (!kWithOpacity) a = _mm512_mask_mov_epi32(a, _mm512_cmpeq_epi32_mask(a, Splat(255)), Splat(256));
    const __m512i mixed = MixLanes(vd, _mm512_and_si512(vs, Splat(0x00FF00FF)), _mm512_srli_epi16(vs, 8),
                                   DoubledWeight(a));
    return _mm512_or_si512(mixed, Splat(kAlphaBits));
}

// Over sixteen transparent pixels: the source colour with alpha a, where a is
// not 0.
template <bool kWithOpacity>
inline __m512i OverTransparent(__m512i vd, __m512i vs, __m512i level) noexcept {
    const __m512i a = EffectiveAlpha<kWithOpacity>(vs, level);
    const __m512i drawn = _mm512_or_si512(_mm512_and_si512(vs, Splat(kColourBits)), _mm512_slli_epi32(a, 24));
    return _mm512_mask_mov_epi32(vd, _mm512_test_epi32_mask(a, a), drawn);
}

// Source over the whole row, the shortcuts of the AVX2 row: sixteen opaque
// source pixels are stored as they are (full opacity), sixteen transparent
// ones leave the destination alone, and over sixteen opaque or sixteen
// transparent destination pixels the union is known. The masked steps at the
// ends store an opaque source as it is and otherwise take the general path,
// which holds for every alpha pair.
template <bool kWithOpacity>
void SourceOver(uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity) noexcept {
    const __m512i level = Splat(opacity);
    const __m512i alphaBits = Splat(kAlphaBits);
    MaskedSteps(d, n, [&](int32_t i, auto at) {
        if constexpr (decltype(at)::kWhole) {
            const __m512i vs = LoadSource(s + i);
            const __mmask16 sourceOpaque = _mm512_cmpge_epu32_mask(vs, alphaBits);
            const __mmask16 sourceShown = _mm512_test_epi32_mask(vs, alphaBits);
            if (sourceShown == 0) return;
            if (!kWithOpacity && sourceOpaque == 0xFFFF) {
                at.Store(d + i, vs);
                return;
            }
            const __m512i vd = at.Load(d + i);
            if (_mm512_cmpge_epu32_mask(vd, alphaBits) == 0xFFFF) {
                at.Store(d + i, OverOpaque<kWithOpacity>(vd, vs, level));
            } else if (_mm512_test_epi32_mask(vd, alphaBits) == 0) {
                at.Store(d + i, OverTransparent<kWithOpacity>(vd, vs, level));
            } else {
                at.Store(d + i, OverAny<kWithOpacity>(vd, vs, level));
            }
        } else {
            // A row's end of opaque source is stored as it is, as a whole
            // step would be: on rows a few steps long, the general path at
            // both ends cost as much as all the steps between.
            const __m512i vs = _mm512_maskz_loadu_epi32(at.k, s + i);
            if (!kWithOpacity && (_mm512_cmpge_epu32_mask(vs, alphaBits) & at.k) == at.k) {
                at.Store(d + i, vs);
                return;
            }
            at.Store(d + i, OverAny<kWithOpacity>(at.Load(d + i), vs, level));
        }
    });
}

// ---- Mul Immediate ----

// Mul Immediate as MulImmediate of ArithRowsAvx2.cpp: under a transparent
// source pixel the colour bytes multiply by 255 (kept), every byte
// d x (s + 1) >> 8; the colour-only form keeps the alpha. The source is read
// in 32-byte halves: its rows need not share the destination's place in a
// cache line, and a 64-byte load across two lines costs more than two halves
// (LoadSource).
template <bool kColourOnly>
void MulImmediate(uint32_t* d, const uint32_t* s, int32_t n) noexcept {
    const __m512i evenMask = Splat(0x00FF00FF);
    const __m512i oddKeep = Splat(kColourOnly ? 0x0000FF00u : 0xFFFFFF00u);
    const __m512i one = _mm512_set1_epi16(1);
    const __m512i alphaBits = Splat(kAlphaBits);
    const __m512i colourBits = Splat(kColourBits);
    MaskedSteps(d, n, [&](int32_t i, auto at) {
        __m512i vs;
        if constexpr (decltype(at)::kWhole) {
            vs = LoadSource(s + i);
        } else {
            vs = at.Load(s + i);
        }
        const __m512i vd = at.Load(d + i);
        vs = _mm512_mask_or_epi32(vs, _mm512_testn_epi32_mask(vs, alphaBits), vs, colourBits);
        const __m512i even =
            _mm512_mulhi_epu16(_mm512_slli_epi16(vd, 8), _mm512_add_epi16(_mm512_and_si512(vs, evenMask), one));
        const __m512i odd =
            _mm512_mulhi_epu16(_mm512_and_si512(vd, oddKeep), _mm512_add_epi16(_mm512_srli_epi16(vs, 8), one));
        __m512i out = _mm512_or_si512(even, _mm512_slli_epi16(odd, 8));
        if constexpr (kColourOnly) out = _mm512_mask_mov_epi8(out, kAlphaBytes, vd);
        at.Store(d + i, out);
    });
}

}  // namespace

void LayOverRow(uint32_t* d, int32_t n, uint32_t colour, uint32_t a, const uint16_t* unionRow) noexcept {
    LayOver(d, n, colour & kColourBits, a, unionRow);
}

void SourceOverRow(uint32_t* d, const uint32_t* s, int32_t n) noexcept { SourceOver<false>(d, s, n, 0); }

void SourceOverOpacityRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity) noexcept {
    SourceOver<true>(d, s, n, opacity);
}

void MulImmediateRow(uint32_t* d, const uint32_t* s, int32_t n, bool colourOnly) noexcept {
    if (colourOnly) {
        MulImmediate<true>(d, s, n);
    } else {
        MulImmediate<false>(d, s, n);
    }
}

}  // namespace blend::avx512

#endif
