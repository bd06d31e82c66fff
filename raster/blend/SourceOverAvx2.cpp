// The source-over rows of the Alpha kind with 256-bit vectors: the rule and the
// shortcuts of SourceOverRowSse2 (KernelFrame.h), eight pixels a step:
//   - eight opaque source pixels are stored at once (full opacity), eight
//     transparent ones skipped;
//   - over eight opaque destination pixels the weight is the effective alpha
//     a (256 for 255) and the alpha stays 255, over eight transparent ones the
//     result is the source colour with alpha a;
//   - otherwise the union of a over the destination alpha is computed
//     (as UnionWeighed in Avx2Lanes.h does) where the SSE2 row looks it up.
// An effective alpha of 0 gets weight 0 and the union alpha u = dA, which
// leaves the pixel as it was.
// Eight pixels whose source and destination alphas are both mixed (neither
// all 255 nor all 0), the usual case on a layer, are told apart with one test
// each and go straight to the union, and so do the steps after them while the
// source stays mixed (MixedRun). The rows' steps store within 32-byte blocks,
// as AlignedSteps's do, but for the row's first and last eight pixels (Row).
// The plain fill of a row (FillRow), which the coverage spans' stores and the
// diagram's rectangles take, lives here too.
#include "raster/blend/Avx2Rows.h"

#if defined(__AVX2__)

#include "raster/blend/Avx2Lanes.h"

namespace blend::avx2 {
namespace {

// Each pixel's alpha byte in both of its 16-bit lanes.
inline __m256i SpreadAlpha(__m256i v) noexcept {
    const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,  //
                                            3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    return _mm256_shuffle_epi8(v, spread);
}

// The effective source alpha, one per 32-bit lane: sA, or (sA x opacity) >> 8
// (level holds the opacity in every 16-bit lane; the product fits the low 16
// bits of each 32-bit lane).
template <bool kWithOpacity>
inline __m256i EffectiveAlpha(__m256i vs, __m256i level) noexcept {
    const __m256i sa = _mm256_srli_epi32(vs, 24);
    if constexpr (kWithOpacity) return _mm256_srli_epi32(_mm256_mullo_epi16(sa, level), 8);
    return sa;
}

template <bool kWithOpacity>
inline __m256i OverOpaque(__m256i vd, __m256i vs, __m256i level) noexcept {
    __m256i a = SpreadAlpha(vs);
    if constexpr (kWithOpacity) {
        a = _mm256_srli_epi16(_mm256_mullo_epi16(a, level), 8);
    } else {
        a = _mm256_sub_epi16(a, _mm256_cmpeq_epi16(a, _mm256_set1_epi16(255)));
    }
    return _mm256_or_si256(MixLanes(vd, vs, _mm256_add_epi16(a, a)), Splat(kAlphaBits));
}

template <bool kWithOpacity>
inline __m256i OverTransparent(__m256i vd, __m256i vs, __m256i level) noexcept {
    const __m256i sa = EffectiveAlpha<kWithOpacity>(vs, level);
    const __m256i keep = _mm256_cmpeq_epi32(sa, _mm256_setzero_si256());
    const __m256i drawn = _mm256_or_si256(_mm256_and_si256(vs, Splat(kColourBits)), _mm256_slli_epi32(sa, 24));
    return _mm256_blendv_epi8(drawn, vd, keep);
}

// The union and the mix share the split lanes of both pixels. The source's
// alpha a is spread into both 16-bit halves of its pixel, where one unsigned
// high multiplication of the destination's alpha bits (b x 256 in the upper
// half) by 256 - a leaves ((256 - a) x b) >> 8: one addition gives
// u x 2^16 + a, whose upper half takes the alpha lane of the mixed odd lanes.
// The weight is floor(256 (2^16 a + a) / (2^16 u + a)) from one division:
// the added a moves the quotient 256 a / u up by less than
// a (u - a) / (256 u^2) <= 1/1024, while a quotient that is not whole lies at
// least 1/u >= 1/255 below the next whole number, and both operands are whole
// numbers below 2^24, exact in single precision, so truncation gives
// floor(256 a / u) as UnionWeighed does (UnionWeightFloorTest checks every
// pair). The multiplication by 256 is done on the numerator, beside the
// union, and the exceptional cell (a = 179, u = 235: one more) is told by an
// integer comparison of the union lane, which holds both: neither waits for
// the division, whose result then goes straight to the weights.
// OverAny is done in two halves: the weights (OverWeigh), and the mix by them
// (OverMix), which MixedRun runs as passes of their own.
struct OverWeights {
    __m256i weight2, union16;
};
template <bool kWithOpacity>
inline OverWeights OverWeigh(__m256i vd, __m256i vs, __m256i level) noexcept {
    __m256i aBoth = SpreadAlpha(vs);
    if constexpr (kWithOpacity) aBoth = _mm256_srli_epi16(_mm256_mullo_epi16(aBoth, level), 8);
    const __m256i kept = _mm256_mulhi_epu16(_mm256_and_si256(vd, Splat(kAlphaBits)),
                                            _mm256_sub_epi16(_mm256_set1_epi16(256), aBoth));
    const __m256i union16 = _mm256_add_epi32(aBoth, kept);
    const __m256 scaled = _mm256_mul_ps(_mm256_cvtepi32_ps(aBoth), _mm256_set1_ps(256.0f));
    const __m256i exceptional = _mm256_cmpeq_epi32(union16, Splat((235u << 16) | 179u));
    const __m256i w = _mm256_cvttps_epi32(_mm256_div_ps(scaled, _mm256_cvtepi32_ps(union16)));
    return {DoubledWeight(_mm256_sub_epi32(w, exceptional)), union16};
}
inline __m256i OverMix(__m256i vd, __m256i vs, const OverWeights& t) noexcept {
    const SplitPixels m = MixSplit(Split(vd), Split(vs), t.weight2);
    return Join({m.even, _mm256_blend_epi16(m.odd, t.union16, 0xAA)});
}
template <bool kWithOpacity>
inline __m256i OverAny(__m256i vd, __m256i vs, __m256i level) noexcept {
    return OverMix(vd, vs, OverWeigh<kWithOpacity>(vd, vs, level));
}

// Whether the eight alpha bytes are neither all 255 nor all 0: one test for
// the rows' usual case, ahead of the shortcuts.
inline bool MixedAlphas(__m256i v) noexcept { return _mm256_testnzc_si256(v, Splat(kAlphaBits)) != 0; }

// The steps from i on while the source's alphas stay mixed, after a step
// whose source and destination alphas were both mixed: in a loop of its own,
// whose constants stay in registers. Two steps at a time, with one test of the
// source for both (every other pixel of each: neither all 255 nor all 0) and
// one of the destination on the first step, so that the run leaves a stretch
// of opaque or transparent source, or of opaque or transparent canvas, within
// two steps. Each test costs about as much as a twelfth of a step; the steps
// that the tests let through take the union, which is right for any pixels.
// Up to eight steps are weighed first and then mixed: mixing each step as its
// division ended held the loop to about nine tenths of that pace (1.13-1.22
// of pixman's OVER onto a canvas of random alphas where blocks of eight run
// at 1.20-1.32). Blocks of four steps gained little, of twelve no more than
// eight, of 32 less. The steps weighed are read again to be mixed: nothing is
// stored before a block's mix.
template <bool kWithOpacity>
[[gnu::noinline]] int32_t MixedRun(uint32_t* d, const uint32_t* s, int32_t i, int32_t n, uint32_t opacity) noexcept {
    const __m256i level = _mm256_set1_epi16(static_cast<int16_t>(opacity));
    constexpr int32_t kPairs = 4;
    alignas(32) OverWeights weights[2 * kPairs];
    for (;;) {
        int32_t pairs = 0;
        for (; pairs < kPairs && i + 16 * pairs + 16 <= n; ++pairs) {
            const int32_t at = i + 16 * pairs;
            const __m256i vs0 = Load(s + at);
            const __m256i vs1 = Load(s + at + 8);
            if (!MixedAlphas(_mm256_blend_epi32(vs0, vs1, 0xAA))) break;
            const __m256i vd0 = Load(d + at);
            if (!MixedAlphas(vd0)) break;
            weights[2 * pairs] = OverWeigh<kWithOpacity>(vd0, vs0, level);
            weights[2 * pairs + 1] = OverWeigh<kWithOpacity>(Load(d + at + 8), vs1, level);
        }
        for (int32_t k = 0; k < 2 * pairs; ++k) {
            const int32_t at = i + 8 * k;
            Store(d + at, OverMix(Load(d + at), Load(s + at), weights[k]));
        }
        i += 16 * pairs;
        if (pairs < kPairs) return i;
    }
}

// The steps from i on while the source stays opaque (full opacity), each
// stored as it is: a loop of one test and one branch a step, which the row's
// loop through every shortcut is not (about a fifth slower on opaque rows).
[[gnu::noinline]] int32_t OpaqueRun(uint32_t* d, const uint32_t* s, int32_t i, int32_t n) noexcept {
    for (; i + 8 <= n; i += 8) {
        const __m256i vs = Load(s + i);
        if (!AllOpaque(vs)) break;
        Store(d + i, vs);
    }
    return i;
}

// The steps from i on while the destination stays opaque: one test of the
// destination a step, and one of the source to skip a transparent one, where
// the row's loop made up to four (OverOpaque is right for any source).
template <bool kWithOpacity>
[[gnu::noinline]] int32_t OverOpaqueRun(uint32_t* d, const uint32_t* s, int32_t i, int32_t n,
                                        uint32_t opacity) noexcept {
    const __m256i level = _mm256_set1_epi16(static_cast<int16_t>(opacity));
    for (; i + 8 <= n; i += 8) {
        const __m256i vd = Load(d + i);
        if (!AllOpaque(vd)) break;
        const __m256i vs = Load(s + i);
        if (AllTransparent(vs)) continue;
        Store(d + i, OverOpaque<kWithOpacity>(vd, vs, level));
    }
    return i;
}

// What a step of the row found: a source and a destination of mixed alphas
// (MixedRun may take the steps after it), an opaque source (OpaqueRun may),
// an opaque destination (OverOpaqueRun may), or anything else.
enum class Next { kAny, kMixed, kOpaque, kOverOpaque };

// The rows' steps one at a time through the shortcuts, handing the steps
// after a step of mixed source and destination alphas to MixedRun, those
// after an opaque source to OpaqueRun and those over an opaque destination to
// OverOpaqueRun; the row's first and last eight pixels
// are steps of their own (AlignedSteps, StartRow and FinishRow in
// Avx2Lanes.h).
template <bool kWithOpacity>
int32_t Row(uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity) noexcept {
    const __m256i level = _mm256_set1_epi16(static_cast<int16_t>(opacity));
    // Returns which run the steps after it may go to. Inlined at the row's
    // ends too: left to the compiler, those copies became calls.
    const auto step = [&](int32_t i, auto put) __attribute__((always_inline)) {
        const __m256i vs = Load(s + i);
        if (MixedAlphas(vs)) {
            const __m256i vd = Load(d + i);
            if (MixedAlphas(vd)) {
                put(d + i, OverAny<kWithOpacity>(vd, vs, level));
                return Next::kMixed;
            }
            if (AllOpaque(vd)) {
                put(d + i, OverOpaque<kWithOpacity>(vd, vs, level));
                return Next::kOverOpaque;
            }
            put(d + i, OverTransparent<kWithOpacity>(vd, vs, level));
            return Next::kAny;
        }
        if (!kWithOpacity && AllOpaque(vs)) {
            put(d + i, vs);
            return Next::kOpaque;
        }
        if (AllTransparent(vs)) return Next::kAny;
        const __m256i vd = Load(d + i);
        if (AllOpaque(vd)) {
            put(d + i, OverOpaque<kWithOpacity>(vd, vs, level));
            return Next::kOverOpaque;
        }
        if (AllTransparent(vd)) {
            put(d + i, OverTransparent<kWithOpacity>(vd, vs, level));
        } else {
            put(d + i, OverAny<kWithOpacity>(vd, vs, level));
        }
        return Next::kAny;
    };
    if (n < 8) return 0;
    Captured first;
    int32_t i = StartRow(d, step, first);
    while (i + 16 <= n) {
        const Next next = step(i, WholeStore{});
        i += 8;
        if (next == Next::kMixed) i = MixedRun<kWithOpacity>(d, s, i, n - 8, opacity);
        if (next == Next::kOpaque) i = OpaqueRun(d, s, i, n - 8);
        if (next == Next::kOverOpaque) i = OverOpaqueRun<kWithOpacity>(d, s, i, n - 8, opacity);
    }
    return FinishRow(d, n, i, first, step);
}

// The colour laid over eight pixels at one alpha a (1..255), the coverage
// span's rule: the union of a over each pixel's alpha. Over eight opaque
// pixels one fixed weight (a, 256 for 255) keeps the alpha at 255, over eight
// transparent ones the result is the colour with alpha a; eight pixels of any
// other one alpha (each alpha against the first pixel's) share one union and
// its mix (OneAlphaRun), computed once for the run of such steps. The rest
// compute their own unions, with a fixed for the whole row: each alpha b
// stays in its byte, where a 16-bit multiplication by 256 - a leaves
// ((256 - a) x b) >> 8 in the pixel's upper half, so that u x 2^16 is one
// addition away, and the weight floor(256 a / u) is one division of a x 2^24
// by it (the quotient is that of 256 a / u: both are scaled by powers of
// two; see UnionWeighed).
// kExceptional: a = 179, whose union at u = 235 has one more than the floor.
// Steps of mixed alphas go in blocks (BlockedSteps).
template <bool kExceptional>
class LayOverUnions {
public:
    LayOverUnions(uint32_t colour, uint32_t a) noexcept
        : colour_(Split(Splat(colour | kAlphaBits))),
          alphaHigh_(Splat(a << 16)),
          keepHigh_(Splat((256 - a) << 16)),
          scaledAlpha_(_mm256_set1_ps(static_cast<float>(a << 24))) {}

    // u x 2^16 per pixel of vd.
    __m256i Unions(__m256i vd) const noexcept {
        return _mm256_add_epi32(alphaHigh_, _mm256_mulhi_epu16(_mm256_and_si256(vd, Splat(kAlphaBits)), keepHigh_));
    }
    // The doubled weights of those unions.
    __m256i Weights(__m256i uHigh) const noexcept {
        __m256i w = _mm256_cvttps_epi32(_mm256_div_ps(scaledAlpha_, _mm256_cvtepi32_ps(uHigh)));
        if constexpr (kExceptional) w = _mm256_sub_epi32(w, _mm256_cmpeq_epi32(uHigh, Splat(235u << 16)));
        return DoubledWeight(w);
    }
    // vd mixed at its doubled weights w2; the alpha goes in as a
    // 16-bit lane, where u x 2^16 holds u in the odd lane of the alpha byte.
    __m256i Mixed(__m256i vd, __m256i w2, __m256i uHigh) const noexcept {
        const SplitPixels m = MixSplit(Split(vd), colour_, w2);
        return Join({m.even, _mm256_blend_epi16(m.odd, uHigh, 0xAA)});
    }

private:
    SplitPixels colour_;
    __m256i alphaHigh_, keepHigh_;
    __m256 scaledAlpha_;
};

// The steps from d on, each through its union (BlockedSteps). Built here
// from the plain values, the row's vectors stay out of the shortcut loop,
// which keeps its own in registers.
struct LayOverWeights {
    __m256i weight2, uHigh;
};
template <bool kExceptional>
[[gnu::noinline]] void LayOverBlock(uint32_t* d, const BlockSteps b, uint32_t colour, uint32_t a) noexcept {
    const LayOverUnions<kExceptional> row(colour, a);
    BlockOfSteps(
        d, b,
        [&row](int32_t, __m256i vd) {
            const __m256i uHigh = row.Unions(vd);
            return LayOverWeights{row.Weights(uHigh), uHigh};
        },
        [&row, d](int32_t i, __m256i vd, const LayOverWeights& t, auto put) {
            put(d + i, row.Mixed(vd, t.weight2, t.uHigh));
        });
}

// A run of pixels of one alpha b under the lay-over: their alpha bytes, the
// mix at their union's weight and the union's alpha byte.
struct OneAlphaRun {
    __m256i alpha = Splat(kAlphaBits);
    FixedMix mix;
    __m256i top = Splat(kAlphaBits);

    // Whether eight pixels' alphas are the run's.
    bool Holds(__m256i vd) const noexcept {
        return _mm256_testz_si256(_mm256_xor_si256(vd, alpha), Splat(kAlphaBits)) != 0;
    }
    __m256i Over(__m256i vd) const noexcept { return _mm256_blendv_epi8(mix(vd), top, Splat(kAlphaBits)); }
};

// The steps from i on (up to pixel end) while holds(pixels) is true, each
// stored as over(pixels); vd, the step at i, holds already. Two steps an
// iteration (see LayOver). Returns the pixel after the run.
template <class Holds, class Over>
inline int32_t RunOfOneKind(uint32_t* d, int32_t i, int32_t end, __m256i vd, const Holds& holds,
                            const Over& over) noexcept {
    for (;;) {
        Store(d + i, over(vd));
        i += 8;
        if (i + 8 > end || !holds(vd = Load(d + i))) return i;
        Store(d + i, over(vd));
        i += 8;
        if (i + 8 > end || !holds(vd = Load(d + i))) return i;
    }
}

template <bool kExceptional>
int32_t LayOver(uint32_t* d, int32_t n, uint32_t colour, uint32_t a) noexcept {
    // Over opaque pixels the alpha stays 255: the colour's alpha byte 255
    // mixed with 255.
    const FixedMix overOpaque(colour | kAlphaBits, Splat(a == 255 ? 256 : a));
    const __m256i overTransparent = Splat(colour | (a << 24));
    // The last run of one alpha b (other than 255 and 0), so that the run's
    // further steps take one test and no union. None yet: the alpha bytes of
    // opaque pixels, which the first test takes.
    OneAlphaRun last;
    // Whether eight pixels' alphas are all one: then `last` becomes their run.
    const auto startRun = [colour, a, &last](__m256i vd) {
        const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(vd));
        if (!_mm256_testz_si256(_mm256_xor_si256(vd, first), Splat(kAlphaBits))) return false;
        const uint32_t b = static_cast<uint32_t>(_mm256_cvtsi256_si32(vd)) >> 24;
        const UnionLanes t = UnionWeighed(Splat(a), Splat(b));
        last = OneAlphaRun{first, FixedMix(colour, t.weight), _mm256_slli_epi32(t.alpha, 24)};
        return true;
    };
    // The kind of eight pixels vd: kind(holds, over) is called with the test
    // that tells the kind's pixels and the mix that lays the colour over
    // them; false where vd is of no kind (mixed alphas), which then go to
    // the blocks.
    const auto ofKind = [=, &last](__m256i vd, const auto& kind) {
        if (AllOpaque(vd)) {
            kind(AllOpaque, overOpaque);
        } else if (AllTransparent(vd)) {
            kind(AllTransparent, [overTransparent](__m256i) { return overTransparent; });
        } else if (last.Holds(vd) || startRun(vd)) {
            const OneAlphaRun run = last;  // in registers: the stores cannot alias it
            kind([&run](__m256i v) { return run.Holds(v); }, [&run](__m256i v) { return run.Over(v); });
        } else {
            return false;
        }
        return true;
    };
    // One step (the row's leading part).
    const auto shortcut = [=](int32_t i, auto put) {
        const __m256i vd = Load(d + i);
        return ofKind(vd, [&](const auto&, const auto& over) { put(d + i, over(vd)); });
    };
    // The steps from i on while they are of one kind: each kind in a loop of
    // its own, two steps an iteration. One loop that tested the kinds in
    // turn at every step ran over a layer of one alpha at 1.6-1.7 of
    // pixman's solid OVER, and at pixman's pace (0.98-1.00) in the machine's
    // slow spells; loops of their own run at 2.2 there and kept 1.65-1.71 in
    // those spells. With one step an iteration, how fast a loop ran moved
    // with where its branches fell in the code, by up to a third over an
    // opaque canvas for the same instructions; two steps an iteration ran at
    // 2.8-3.0 of pixman there at every alignment tried.
    const auto runs = [=](int32_t i, int32_t end) {
        const __m256i vd = Load(d + i);
        int32_t next = i;
        ofKind(vd, [&](const auto& holds, const auto& over) { next = RunOfOneKind(d, i, end, vd, holds, over); });
        return next;
    };
    const auto block = [=](const BlockSteps& b) { LayOverBlock<kExceptional>(d, b, colour, a); };
    return BlockedSteps(d, n, shortcut, runs, block);
}

// FillRow with the value's vector formed by the caller (n at least 8). The
// stores may overlap: they write the same value. A row of whole boundaries is
// stored once, without a second store of its last eight.
[[gnu::always_inline]] inline void FillRow8(uint32_t* d, int32_t n, __m256i v) noexcept {
    uint32_t* const end = d + n;
    uint32_t* const last = reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(end) & ~uintptr_t(31));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
    uint32_t* p = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(d) + 32) & ~uintptr_t(31));
    for (; p + 16 <= last; p += 16) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + 8), v);
    }
    if (p + 8 <= last) _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
    if (last != end) _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), v);
}

}  // namespace

void FillRow(uint32_t* d, int32_t n, uint32_t value) noexcept {
    if (n < 8) {
        for (int32_t i = 0; i < n; ++i) d[i] = value;
        return;
    }
    FillRow8(d, n, _mm256_set1_epi32(int(value)));
}

void FillRows(uint32_t* d, int32_t n, int32_t rows, ptrdiff_t stride, uint32_t value) noexcept {
    if (n < 8) {
        for (int32_t r = 0; r < rows; ++r) FillRow(d + r * stride, n, value);
        return;
    }
    const __m256i v = _mm256_set1_epi32(int(value));
    for (int32_t r = 0; r < rows; ++r) FillRow8(d + r * stride, n, v);
}

int32_t LayOverRow(uint32_t* d, int32_t n, uint32_t colour, uint32_t a) noexcept {
    if (a == 179) return LayOver<true>(d, n, colour & kColourBits, a);
    return LayOver<false>(d, n, colour & kColourBits, a);
}

int32_t SourceOverRow(uint32_t* d, const uint32_t* s, int32_t n) noexcept { return Row<false>(d, s, n, 0); }

int32_t SourceOverOpacityRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity) noexcept {
    return Row<true>(d, s, n, opacity);
}

}  // namespace blend::avx2

#endif
