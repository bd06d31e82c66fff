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

// A value w of 0..256 per pixel, doubled into both 16-bit lanes of the pixel
// (the weight form MixLanes takes): one 32-bit multiplication by 0x00020002.
// The union rows' pace is their count of vector instructions, and on AMD's
// processors this is one of them, where a shift, an or and an addition (or a
// byte shuffle and an addition) were three and two: the lay-over onto mixed
// alphas ran about 6 % faster on this machine, DrawAlpha onto them about
// 10 %. (Where it costs two, as on Intel's, the count is no higher than it
// was.) A weight of 0x80000000, which UnionWeighed gives where a = 0, comes
// out 0.
inline __m256i DoubledWeight(__m256i w32) noexcept { return _mm256_mullo_epi32(w32, Splat(0x00020002)); }

// The channels of eight pixels in 16-bit lanes: blue and red in even, green
// and alpha in odd.
struct SplitPixels {
    __m256i even, odd;
};
inline SplitPixels Split(__m256i v) noexcept {
    return {_mm256_and_si256(v, Splat(0x00FF00FF)), _mm256_srli_epi16(v, 8)};
}
inline __m256i Join(const SplitPixels& p) noexcept { return _mm256_or_si256(p.even, _mm256_slli_epi16(p.odd, 8)); }

// mix(lower, upper, w) of eight pixels as MixLanesSse2 (KernelFrame.h): w2
// holds 2w in both 16-bit lanes of each pixel; L + floor((U - L) x w / 256)
// per channel.
inline SplitPixels MixSplit(const SplitPixels& lower, const SplitPixels& upper, __m256i w2) noexcept {
    const auto mix = [w2](__m256i l, __m256i u) {
        return _mm256_add_epi16(l, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(u, l), 7), w2));
    };
    return {mix(lower.even, upper.even), mix(lower.odd, upper.odd)};
}
inline __m256i MixLanes(__m256i lower, __m256i upper, __m256i w2) noexcept {
    return Join(MixSplit(Split(lower), Split(upper), w2));
}

// The colour mixed into eight pixels at one weight w (1..256) for them all,
// as MixLanes mixes them: L + floor((C - L) w / 256) per channel, which is
// floor((L (256 - w) + C w) / 256), at most 255 x 256, so that one 16-bit
// multiplication of L by 256 - w and one addition of C w, fixed for the run,
// leave each channel in the upper byte of its 16-bit lane: the odd channels
// are there already, the even ones shifted down. Nine instructions for the
// eight pixels where MixSplit's lanes take twelve: over a layer of one alpha
// the coverage span's lay-over was held back to pixman's pace by them.
class FixedMix {
public:
    FixedMix() noexcept = default;
    // colour's four channels (its alpha byte too, mixed as the others).
    FixedMix(uint32_t colour, __m256i w32) noexcept {
        const SplitPixels c = Split(Splat(colour));
        const __m256i w16 = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
        keep_ = _mm256_sub_epi16(_mm256_set1_epi16(256), w16);
        addEven_ = _mm256_mullo_epi16(c.even, w16);
        addOdd_ = _mm256_mullo_epi16(c.odd, w16);
    }
    __m256i operator()(__m256i vd) const noexcept {
        const __m256i lowBytes = _mm256_and_si256(vd, Splat(0x00FF00FF));
        const __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(lowBytes, keep_), addEven_);
        const __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(vd, 8), keep_), addOdd_);
        return _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_and_si256(odd, Splat(0xFF00FF00)));
    }

private:
    __m256i keep_, addEven_, addOdd_;
};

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
// a = 1..255, and for a = 0 a weight of 0 or 0x80000000 (0 / u = 0, and
// 0 / 0, not a number, converts to 0x80000000), both of which DoubledWeight
// makes 0: the pixel stays as the rows' zeroed weight leaves it.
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

// Eight-pixel steps over a row whose stores stay within 32-byte blocks: with
// d only 4-byte aligned (large images start 16 bytes into a page) every other
// 256-bit access would span two cache lines. The steps run from d's first
// 32-byte boundary on; the row's first and last eight pixels are steps of
// their own, which overlap the aligned steps beside them and give the same
// values there. Each is read before the aligned step beside it stores
// anything, and stored after the aligned steps: a load that overlaps an
// earlier store only in part waits until the store is written.
// Every pixel of a row of 8 or more is done so: a masked store for the
// leading part held up the aligned step after it that way, and leaving the
// last few pixels to the SSE2 and scalar rows cost a row some steps' time.
// step(i, put) computes the eight pixels from i on and hands them to
// put(p, v), which stores them or keeps them for later; a step may also leave
// its pixels alone. Returns the pixels done: n (none when n < 8).
struct WholeStore {
    void operator()(uint32_t* p, __m256i v) const noexcept { Store(p, v); }
};
struct PartStore {
    __m256i mask;
    void operator()(uint32_t* p, __m256i v) const noexcept {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, v);
    }
};
// The first step's store when d is i (1..7) pixels short of a 32-byte
// boundary: its first i pixels.
inline PartStore LeadingPart(int32_t i) noexcept {
    return PartStore{_mm256_cmpgt_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))};
}
// The last step's store when the row ends r (1..7) pixels past the last whole
// step: the step ending with the row writes only its last r pixels. Its
// other lanes read pixels the row has already written, and are dropped.
inline PartStore TrailingPart(int32_t r) noexcept {
    return PartStore{_mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(7 - r))};
}
// The pixels before d's next 32-byte boundary (0..7).
inline int32_t LeadingPixels(const uint32_t* d) noexcept {
    return static_cast<int32_t>((0u - (reinterpret_cast<uintptr_t>(d) >> 2)) & 7u);
}
// A step's pixels kept rather than stored: the row's first or last step,
// stored after the aligned steps (stored stays false where the step leaves
// its pixels alone).
struct Captured {
    __m256i value;
    bool stored = false;
};
struct CaptureStore {
    Captured* into;
    void operator()(uint32_t*, __m256i v) const noexcept {
        into->value = v;
        into->stored = true;
    }
};
// The start of a row: returns where the aligned steps start, d's first
// 32-byte boundary, and keeps the step at 0 in first where d is not on one,
// for FinishRow to store. (first's vector is left as it is until then: made
// zero as a returned value, it was cleared on the stack at every row.)
template <class Step>
inline int32_t StartRow(uint32_t* d, const Step& step, Captured& first) noexcept {
    const int32_t i = LeadingPixels(d);
    if (i != 0) step(0, CaptureStore{&first});
    return i;
}
// The end of a row of n >= 8 pixels whose aligned steps have run up to pixel
// i, where i <= n - 8 unless none has run, and i + 8 > n - 8: the last eight
// pixels read, the aligned step at i if the last step does not cover it, and
// then the last step and the first (if StartRow kept it) stored.
template <class Step>
inline int32_t FinishRow(uint32_t* d, int32_t n, int32_t i, const Captured& first, const Step& step) noexcept {
    const int32_t end = n - 8;
    Captured last;
    step(end, CaptureStore{&last});
    if (i < end) step(i, WholeStore{});
    if (last.stored) Store(d + end, last.value);
    if (first.stored) Store(d, first.value);
    return n;
}
template <class Step>
inline int32_t AlignedSteps(uint32_t* d, int32_t n, Step&& step) noexcept {
    if (n < 8) return 0;
    Captured first;
    int32_t i = StartRow(d, step, first);
    for (; i + 16 <= n; i += 8) step(i, WholeStore{});
    return FinishRow(d, n, i, first, step);
}

// AlignedSteps for rows that do their steps of mixed alphas in blocks, where
// each step's weights come from a division. A block computes each step's
// weights some steps before it mixes it (WeighAhead).
// shortcut(i, put) does the step at i through the row's shortcuts or, where
// it has none, stores nothing and returns false; runs(i, n) does the whole
// steps from i on (up to pixel n) through them while they last and returns
// the pixel after them (i where the step at i has none). A step neither
// takes, and up to kBlockSteps - 1 after it, go to block(steps)
// (BlockSteps), which takes each of them as mixed; the shortcuts resume
// after it. A row that does not start on a 32-byte boundary has a part step
// there (LeadingPart): through its shortcut, or as the first step of a block. A block that reaches the row's
// end takes its last 1..7 pixels too, as a part step (TrailingPart); after
// shortcut steps they are left to the caller, as AlignedSteps leaves them (a
// part step there would read pixels the step before it has just stored, which
// the processor cannot forward to a load that only partly overlaps them).
// Returns the pixels done.
// The runs of shortcut steps go through ShortcutRun, a loop of its own: in a
// loop that also reaches the blocks, the shortcuts' vectors would not stay in
// registers. runs should hold its constants by value.
constexpr int32_t kBlockSteps = 128;

// The steps of a block: the row's leading part step first where it has one
// (at pixel 0, writing pixels 0..lead-1), `whole` whole steps from pixel
// start, and the row's trailing part step last where the block reaches the
// row's end (ending the row, writing its last `trail` pixels).
struct BlockSteps {
    int32_t lead, start, whole, trail;
};

// Steps 0..steps-1 (at most kBlockSteps): weigh(k) gives step k's weights,
// mix(k, t) mixes it with them. Each step is weighed kWeighAhead steps before
// it is mixed, in the same loop: the mixing, paced by its instructions, fills
// the time the divisions take, and only the few instructions after each
// division wait on it. Weighed all before any was mixed, the block left the
// vector units half idle through its divisions: in 84 rounds timed in turns
// the lay-over onto random alphas ran at a median 1.22 of pixman's OVER that
// way and 1.26 this way, and the two were level (1.04-1.05) while the
// machine ran slow. The weights stay in the first level cache: two vectors a
// step, 8 KB for a whole block.
// weigh and mix are copied first: through references, the values they hold
// would be read again after every store, which could alias them.
constexpr int32_t kWeighAhead = 16;
template <class Weigh, class Mix>
inline void WeighAhead(int32_t steps, const Weigh& weighed, const Mix& mixed) noexcept {
    const Weigh weigh = weighed;
    const Mix mix = mixed;
    using Weights = decltype(weigh(0));
    alignas(32) Weights weights[kBlockSteps];
    const int32_t ahead = steps < kWeighAhead ? steps : kWeighAhead;
    for (int32_t k = 0; k < ahead; ++k) weights[k] = weigh(k);
    int32_t k = 0;
    for (; k + kWeighAhead < steps; ++k) {
        weights[k + kWeighAhead] = weigh(k + kWeighAhead);
        mix(k, weights[k]);
    }
    for (; k < steps; ++k) mix(k, weights[k]);
}

// A block's steps: weigh(i, vd) gives the weights of the step at pixel i
// whose destination pixels are vd, mix(i, vd, t, put) mixes it with them and
// stores through put. The part steps' weights come first, before the whole
// steps', and leave the whole steps loops of their own. The trailing
// step's pixels are read then too: read after the last whole step, they
// would overlap its store, which the processor cannot forward; the lanes
// that step writes are the ones the trailing step does not store.
template <class Weigh, class Mix>
inline void BlockOfSteps(uint32_t* d, const BlockSteps b, const Weigh& weighed, const Mix& mixed) noexcept {
    const Weigh weigh = weighed;
    const Mix mix = mixed;
    using Weights = decltype(weigh(0, __m256i{}));
    const int32_t start = b.start, end = b.start + 8 * b.whole + b.trail;
    Weights leadWeights{}, trailWeights{};
    __m256i leadPixels{}, trailPixels{};
    if (b.lead != 0) {
        leadPixels = Load(d);
        leadWeights = weigh(0, leadPixels);
    }
    if (b.trail != 0) {
        trailPixels = Load(d + end - 8);
        trailWeights = weigh(end - 8, trailPixels);
    }
    if (b.lead != 0) mix(0, leadPixels, leadWeights, LeadingPart(b.lead));
    WeighAhead(
        b.whole, [=](int32_t k) { return weigh(start + 8 * k, Load(d + start + 8 * k)); },
        [=](int32_t k, const Weights& t) { mix(start + 8 * k, Load(d + start + 8 * k), t, WholeStore{}); });
    if (b.trail != 0) mix(end - 8, trailPixels, trailWeights, TrailingPart(b.trail));
}

template <class Runs>
[[gnu::noinline]] int32_t ShortcutRun(const Runs& runs, int32_t i, int32_t n) noexcept {
    // A copy of its own, which the row's stores cannot alias.
    const Runs run = runs;
    while (i + 8 <= n) {
        const int32_t next = run(i, n);
        if (next == i) break;
        i = next;
    }
    return i;
}

template <class Shortcut, class Runs, class Block>
inline int32_t BlockedSteps(uint32_t* d, int32_t n, const Shortcut& shortcut, const Runs& runs,
                            Block&& block) noexcept {
    if (n < 8) return 0;
    // A block from pixel i on (after the leading part step, if lead is not
    // 0); returns the pixel after it.
    const auto blockFrom = [n, &block](int32_t lead, int32_t i) {
        const int32_t whole = (n - i) / 8 < kBlockSteps ? (n - i) / 8 : kBlockSteps;
        const int32_t end = i + 8 * whole;
        const int32_t trail = whole < kBlockSteps ? n - end : 0;
        block(BlockSteps{lead, i, whole, trail});
        return end + trail;
    };
    const int32_t lead = LeadingPixels(d);
    int32_t i = lead;
    if (lead != 0 && !shortcut(0, LeadingPart(lead))) i = blockFrom(lead, lead);
    for (;;) {
        i = ShortcutRun(runs, i, n);
        if (i + 8 > n) break;
        i = blockFrom(0, i);
    }
    return i;
}

}  // namespace
}  // namespace blend::avx2
