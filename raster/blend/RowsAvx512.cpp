// Compositing rows with 512-bit vectors (Avx512Rows.h): the source-over
// coverage span and source over (DrawAlpha, with or without an opacity),
// sixteen pixels a step with the bytes of their AVX2 twins (SourceOverAvx2.cpp).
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

// The loads and stores of one step: whole sixteen pixels, sixteen pixels whose
// result is held to be stored later, or (a row shorter than sixteen) the
// pixels of a mask.
struct WholeStep {
    __m512i Load(const uint32_t* p) const noexcept { return _mm512_loadu_si512(p); }
    void Store(uint32_t* p, __m512i v) const noexcept { _mm512_storeu_si512(p, v); }
};
struct Captured {
    __m512i value;
    bool stored = false;
};
struct CaptureStep {
    Captured* into;
    __m512i Load(const uint32_t* p) const noexcept { return _mm512_loadu_si512(p); }
    void Store(uint32_t*, __m512i v) const noexcept { *into = {v, true}; }
};
struct PartStep {
    __mmask16 k;
    __m512i Load(const uint32_t* p) const noexcept { return _mm512_maskz_loadu_epi32(k, p); }
    void Store(uint32_t* p, __m512i v) const noexcept { _mm512_mask_storeu_epi32(p, k, v); }
};

// A row of n pixels in sixteen-pixel steps, its stores but those of its ends
// within 64-byte blocks (a 512-bit store across a cache line costs two).
// step(i, at) does the pixels from i on through at's loads and stores;
// wholeSteps(i, end) does whole steps from pixel i (on a 64-byte boundary)
// while they end by pixel end, through step or loops of its own, and returns
// the pixel after the last.
// The pixels before d's first boundary and after the last whole step are
// steps of their own, unaligned, that overlap the whole steps beside them, as
// the AVX2 rows' ends do (StartRow, FinishRow): each is done before the whole
// step it overlaps and stored after it (a pixel's result depends on its own
// pixels alone, so the overlap gets the same bytes twice). Masked loads and
// stores there cost far more: the processor does not tell a masked store from
// a later load that shares its 64 bytes but none of its pixels, and such a
// load waits until the store has reached the cache. The masked end of one
// row, or of one span, and the masked start of the next, which share a line,
// then held the row up for as long as fetching that line took: DrawAlpha of
// an opaque source onto a canvas larger than the caches ran 5 to 8 % slower
// than the AVX2 row, and lay-overs of 32 pixels side by side 1.4 to 2.7 times
// as long. A row shorter than sixteen pixels is one masked step.
template <class Step, class WholeSteps>
inline void RowSteps(uint32_t* d, int32_t n, const Step& step, WholeSteps&& wholeSteps) noexcept {
    if (n < 16) {
        if (n > 0) step(0, PartStep{Leading(n)});
        return;
    }
    const int32_t lead = static_cast<int32_t>((0u - (reinterpret_cast<uintptr_t>(d) >> 2)) & 15u);
    // Where the whole steps end by n, they do the row; otherwise they stop
    // before the last sixteen pixels, which are read then, and the whole step
    // those overlap follows. wholeSteps is called once, so that it is inlined
    // (called from two places it became a call, which read the lay-over's
    // table registers back from memory at every step: 1.2 times as long as
    // the AVX2 row onto mixed alphas, where it had run in 0.6 to 0.8).
    const bool lastApart = ((n - lead) & 15) != 0;
    Captured first, last;
    if (lead != 0) step(0, CaptureStep{&first});
    const int32_t i = wholeSteps(lead, lastApart ? n - 16 : n);
    if (lastApart) {
        step(n - 16, CaptureStep{&last});
        if (i < n - 16) step(i, WholeStep{});
        if (last.stored) _mm512_storeu_si512(d + n - 16, last.value);
    }
    if (first.stored) _mm512_storeu_si512(d, first.value);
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

// The steps from i on (up to pixel end) while holds(pixels) is true, each
// stored as over(pixels); vd, the step at i, holds already. Two steps an
// iteration, in a loop of its own whose constants stay in registers. Returns
// the pixel after the run.
template <class Holds, class Over>
inline int32_t RunOfOneKind(uint32_t* d, int32_t i, int32_t end, __m512i vd, const Holds& holds,
                            const Over& over) noexcept {
    for (;;) {
        _mm512_storeu_si512(d + i, over(vd));
        i += 16;
        if (i + 16 > end || !holds(vd = _mm512_loadu_si512(d + i))) return i;
        _mm512_storeu_si512(d + i, over(vd));
        i += 16;
        if (i + 16 > end || !holds(vd = _mm512_loadu_si512(d + i))) return i;
    }
}

// The colour laid over sixteen pixels at alpha a, the coverage span's rule.
// Sixteen pixels of one alpha b share one union entry: over them the colour
// mixes at one weight and the alpha is the entry's (over b = 0 the result is
// the colour with alpha a, stored without a mix), and so do the steps after
// them while their alpha stays b, in a loop of their own. Any other sixteen
// look their entries up. The one test, whether the sixteen alpha bytes are
// alike, takes the opaque and the transparent canvas too: with a test of each
// of those first and a lookup for every other alpha, the lay-over ran up to
// 1.3 times as long as the AVX2 row's onto a transparent canvas and 1.1 to
// 1.4 times onto one of alpha 128, where the AVX2 row has loops of their own
// for runs of one alpha.
void LayOver(uint32_t* d, int32_t n, uint32_t colour, uint32_t a, const uint16_t* unionRow) noexcept {
    const UnionTables tables(unionRow);
    const __m512i opaqueColour = Splat(colour | kAlphaBits);
    const __m512i upperEven = _mm512_and_si512(opaqueColour, Splat(0x00FF00FF));
    const __m512i upperOdd = _mm512_srli_epi16(opaqueColour, 8);
    const __m512i overTransparent = Splat(colour | (a << 24));
    const __m512i alphaBits = Splat(kAlphaBits);
    // The weight byte (at the alpha byte) into both 16-bit lanes of its pixel.
    // Bytes 3, -1, 3, -1, 7, -1, 7, -1, ... in each 128-bit lane.
    const __m512i spreadTop = _mm512_set4_epi32(static_cast<int>(0xFF0FFF0Fu), static_cast<int>(0xFF0BFF0Bu),
                                                static_cast<int>(0xFF07FF07u), static_cast<int>(0xFF03FF03u));
    const __m512i one = _mm512_set1_epi16(1);
    // Sixteen pixels of any alphas, through their entries.
    const auto overAny = [&](__m512i vd) {
        const __mmask64 top = _mm512_movepi8_mask(vd);
        const __m512i weight = _mm512_add_epi16(_mm512_shuffle_epi8(tables.weight(vd, top), spreadTop), one);
        const __m512i mixed = MixLanes(vd, upperEven, upperOdd, _mm512_add_epi16(weight, weight));
        return _mm512_mask_mov_epi8(mixed, kAlphaBytes, tables.alpha(vd, top));
    };
    const auto step = [&](int32_t i, auto at) { at.Store(d + i, overAny(at.Load(d + i))); };
    RowSteps(d, n, step, [&](int32_t i, int32_t end) {
        while (i + 16 <= end) {
            const __m512i vd = _mm512_loadu_si512(d + i);
            const __m512i alpha = _mm512_and_si512(_mm512_broadcastd_epi32(_mm512_castsi512_si128(vd)), alphaBits);
            const auto holds = [alpha, alphaBits](__m512i v) {
                return _mm512_cmpeq_epi32_mask(_mm512_and_si512(v, alphaBits), alpha) == 0xFFFF;
            };
            if (!holds(vd)) {
                _mm512_storeu_si512(d + i, overAny(vd));
                i += 16;
                continue;
            }
            const uint32_t b = static_cast<uint32_t>(_mm512_cvtsi512_si32(vd)) >> 24;
            if (b == 0) {
                i = RunOfOneKind(d, i, end, vd, holds, [overTransparent](__m512i) { return overTransparent; });
                continue;
            }
            const uint32_t entry = unionRow[b];
            const __m512i w2 = _mm512_set1_epi16(static_cast<int16_t>(2 * ((entry >> 8) + 1)));
            const __m512i top = Splat(entry << 24);
            i = RunOfOneKind(d, i, end, vd, holds, [=](__m512i v) {
                return _mm512_mask_mov_epi8(MixLanes(v, upperEven, upperOdd, w2), kAlphaBytes, top);
            });
        }
        return i;
    });
}

// ---- Source over (DrawAlpha) ----

// The source's sixteen pixels of a whole step are read in 32-byte halves
// (LoadHalf) and joined: the source row need not share the destination's place
// in a cache line, and a 64-byte load across two lines costs more than two
// halves.
inline __m512i Join(__m256i low, __m256i high) noexcept {
    // The zero-masked insert: the plain one passes an unset vector through,
    // which GCC's headers warn about.
    return _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(low), high, 1);
}
inline __m256i LoadHalf(const uint32_t* p) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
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
// not 0 (at full opacity, the source pixel itself).
template <bool kWithOpacity>
inline __m512i OverTransparent(__m512i vd, __m512i vs, __m512i level) noexcept {
    if constexpr (!kWithOpacity) return _mm512_mask_mov_epi32(vd, _mm512_test_epi32_mask(vs, Splat(kAlphaBits)), vs);
    const __m512i a = EffectiveAlpha<kWithOpacity>(vs, level);
    const __m512i drawn = _mm512_or_si512(_mm512_and_si512(vs, Splat(kColourBits)), _mm512_slli_epi32(a, 24));
    return _mm512_mask_mov_epi32(vd, _mm512_test_epi32_mask(a, a), drawn);
}

// The eight pixels at d alone (full opacity), through the general path: the
// upper lanes take zeros, and only the lower half is stored. The runs of
// eight-pixel steps below end with it where they stop half way through 64
// bytes, so that the steps after them stay within 64-byte blocks.
inline void OverEight(uint32_t* d, __m256i vd, __m256i vs) noexcept {
    const __m512i over = OverAny<false>(Join(vd, _mm256_setzero_si256()), Join(vs, _mm256_setzero_si256()), Splat(0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm512_castsi512_si256(over));
}
inline bool HalfWay(const uint32_t* d) noexcept { return (reinterpret_cast<uintptr_t>(d) & 63) != 0; }

// A run of opaque source (full opacity), copied eight pixels a step, one
// 256-bit load and one store, as the AVX2 row copies, while the source stays
// opaque, after the sixteen opaque pixels before i. Returns the pixel after
// the run. In steps of sixteen (two 256-bit loads and one 512-bit store) the
// copy took 1.07 to 1.13 of the AVX2 row's time in runs where this one took
// 0.99 to 1.03.
[[gnu::always_inline]] inline int32_t OpaqueRun(uint32_t* d, const uint32_t* s, int32_t i, int32_t end) noexcept {
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(kAlphaBits));
    for (; i + 8 <= end; i += 8) {
        const __m256i vs = LoadHalf(s + i);
        if (!_mm256_testc_si256(vs, alphaBits)) {
            if (HalfWay(d + i)) {
                OverEight(d + i, LoadHalf(d + i), vs);
                i += 8;
            }
            break;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), vs);
    }
    return i;
}

// The steps from i on (up to pixel end) while the destination stays
// transparent (full opacity), eight pixels a step, after sixteen transparent
// destination pixels before i: each pixel becomes the source pixel where its
// alpha is not 0. There the row does no arithmetic and its time is that of
// its loads and stores: in the row's steps of sixteen it took 0.75 to 1.08 of
// the AVX2 row's time and lost in 7 of 32 timings of a case, in a loop of its
// own of 512-bit steps or of pairs of 256-bit steps no less, and in steps of
// eight, one 256-bit load of each row and one store a step, 0.88 to 1.02 and
// lost in none of 24. (At an opacity the row's steps of sixteen, which
// compute the alpha, kept their lead: 0.71-0.93 where steps of eight took
// 0.78-0.98.) Returns the pixel after the run.
[[gnu::always_inline]] inline int32_t OverTransparentRun(uint32_t* d, const uint32_t* s, int32_t i,
                                                         int32_t end) noexcept {
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(kAlphaBits));
    for (; i + 8 <= end; i += 8) {
        const __m256i vs = LoadHalf(s + i);
        const __m256i vd = LoadHalf(d + i);
        if (!_mm256_testz_si256(vd, alphaBits)) {
            if (HalfWay(d + i)) {
                OverEight(d + i, vd, vs);
                i += 8;
            }
            break;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_mask_mov_epi32(vd, _mm256_test_epi32_mask(vs, alphaBits), vs));
    }
    return i;
}

// Source over the whole row, the shortcuts of the AVX2 row: sixteen opaque
// source pixels are stored as they are (full opacity), sixteen transparent
// ones leave the destination alone, and over sixteen opaque or sixteen
// transparent destination pixels the union is known. The steps at the row's
// ends (RowSteps) store an opaque source as it is and otherwise take the
// general path, which holds for every alpha pair.
template <bool kWithOpacity>
void SourceOver(uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity) noexcept {
    const __m512i level = Splat(opacity);
    const __m512i alphaBits = Splat(kAlphaBits);
    const __m256i alphaHalf = _mm256_set1_epi32(static_cast<int>(kAlphaBits));
    // The row's ends: an opaque source as it is, otherwise the general path.
    const auto step = [&](int32_t i, auto at) {
        const __m512i vs = at.Load(s + i);
        if (!kWithOpacity && _mm512_cmpge_epu32_mask(vs, alphaBits) == 0xFFFF) {
            at.Store(d + i, vs);
            return;
        }
        at.Store(d + i, OverAny<kWithOpacity>(at.Load(d + i), vs, level));
    };
    RowSteps(d, n, step, [&](int32_t i, int32_t end) {
        while (i + 16 <= end) {
            const __m256i low = LoadHalf(s + i), high = LoadHalf(s + i + 8);
            if (!kWithOpacity && _mm256_testc_si256(_mm256_and_si256(low, high), alphaHalf)) {
                _mm512_storeu_si512(d + i, Join(low, high));
                i = OpaqueRun(d, s, i + 16, end);
                continue;
            }
            const __m512i vs = Join(low, high);
            if (_mm512_test_epi32_mask(vs, alphaBits) != 0) {
                const __m512i vd = _mm512_loadu_si512(d + i);
                if (_mm512_cmpge_epu32_mask(vd, alphaBits) == 0xFFFF) {
                    _mm512_storeu_si512(d + i, OverOpaque<kWithOpacity>(vd, vs, level));
                } else if (_mm512_test_epi32_mask(vd, alphaBits) == 0) {
                    _mm512_storeu_si512(d + i, OverTransparent<kWithOpacity>(vd, vs, level));
                    if constexpr (!kWithOpacity) {
                        i = OverTransparentRun(d, s, i + 16, end);
                        continue;
                    }
                } else {
                    _mm512_storeu_si512(d + i, OverAny<kWithOpacity>(vd, vs, level));
                }
            }
            i += 16;
        }
        return i;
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

}  // namespace blend::avx512

#endif
