// Threshold blends against a per-pixel model written from the rules (the
// progress level, the eased curve tables, the weight from the map pixel's
// thresholds and the mixing cases), over random maps, sources, weight ranges,
// curves and progress pairs; the worked cases and the progress pairs without
// a positive divisor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/filter/Easing.h"
#include "tests/raster/RasterTestSupport.h"

namespace threshold_blend_test {

using raster_test::Filled;
using raster_test::Painted;
using raster_test::Pixels;
using raster_test::RandomPixel;

using Member = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t, int32_t,
                                 const CSprite&, int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t,
                                 int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

// level picks the Level members' weight rule; colourOnly marks the C members that keep the
// destination's alpha.
struct MemberRow {
    const char* name;
    Member member;
    bool level, colourOnly;
};

const MemberRow kMembers[] = {
    {"ThresholdBlend", &CSprite::ThresholdBlend, false, false},
    {"ThresholdBlendC", &CSprite::ThresholdBlendC, false, true},
    {"ThresholdBlendLevel", &CSprite::ThresholdBlendLevel, true, false},
    {"ThresholdBlendLevelC", &CSprite::ThresholdBlendLevelC, true, true},
};

// Recomputes one pixel's weight and mix from the arguments the member gets. o, the clamped weights
// and the curve tables depend only on those arguments, so they are built once per call.
struct Model {
    bool level, colourOnly;
    int32_t o, lo, hi;
    std::vector<int64_t> t1, t2;

    Model(const MemberRow& row, int32_t p1, int32_t p2, int32_t low, int32_t high, uint32_t c1, uint32_t c2)
        : level(row.level), colourOnly(row.colourOnly), t1(257), t2(257) {
        // The progress level o is 255 x p1 / max(p1, p2), with p1 clamped to 0..0x400000. p1 = 100
        // with p2 = 200 gives 127, p1 above p2 gives 255, and a divisor at or below 0 gives 0.
        const int64_t p = std::clamp<int64_t>(p1, 0, 0x400000);
        const int64_t divisor = std::max<int64_t>(p2, p);
        o = divisor <= 0 ? 0 : static_cast<int32_t>(255 * p / divisor);
        // Weights are clamped to 0..256; range = hi - lo is negative when high lies below low.
        lo = std::clamp(low, 0, 256), hi = std::clamp(high, 0, 256);
        const int32_t range = hi - lo;
        // 257 entries because Fraction returns 256 when its arguments are equal ((2^23 + b - 1) >>
        // 15 is 256 for b below 32768); entry 256 repeats the curve at 255.
        for (int32_t i = 0; i <= 256; ++i) {
            const int64_t e1 = EaseValue(c1, std::min(i, 255), 255, range);
            const int64_t e2 = EaseValue(c2, std::min(i, 255), 255, range);
            // The plain members give each curve half the range; the Level members give each the
            // whole range and scale it by a map channel instead.
            t1[i] = level ? e1 : e1 / 2;
            t2[i] = level ? range - e2 : (range - e2) / 2;
        }
    }

    // Roughly a * 256 / b, rounded up before the shift; 1 over 2 gives 128. Weight calls it only
    // with 0 <= a <= b and b > 0, so the result lies in 0..256.
    static int64_t Fraction(int64_t a, int64_t b) { return (a * ((int64_t{1} << 23) + b - 1) / b) >> 15; }

    int64_t Weight(uint32_t m) const {
        const int64_t a = m >> 24, red = (m >> 16) & 0xFF, green = (m >> 8) & 0xFF, blue = m & 0xFF;
        // Blue is the start threshold: until o passes it the pixel keeps the low weight.
        if (o <= blue) return lo;
        if (!level) {
            // In the plain rule red is the end threshold, past which the weight is high. Green
            // splits the way between the first curve, rising from lo, and the second, falling to
            // hi.
            if (red <= o) return hi;
            if (green < o) return hi - t2[Fraction(o - green, red - green)];
            return lo + t1[Fraction(o - blue, green - blue)];
        }
        // In the Level rule alpha is the end threshold and red the split; green scales the first
        // curve and 255 - green the second.
        if (a <= o) return hi;
        if (red < o) return hi - (255 - green) * t2[Fraction(o - red, a - red)] / 256;
        // green + (green >> 7) maps 255 to 256, so full green gives the whole curve value.
        return lo + (green + (green >> 7)) * t1[Fraction(o - blue, red - blue)] / 256;
    }

    uint32_t Result(uint32_t d, uint32_t s1, uint32_t s2, uint32_t m) const {
        uint32_t v;
        // Map alpha 0 shows the first source whatever the weight.
        if ((m >> 24) == 0) {
            v = s1;
        } else {
            const int64_t k = Weight(m);
            const bool v1 = (s1 >> 24) != 0, v2 = (s2 >> 24) != 0;
            // Weights past either end (256, or below 0 from a curve over a negative range) take a
            // visible second source. Otherwise the whole members keep the first source without its
            // alpha, or write 0 when neither source is visible.
            if (k < 0 || k >= 256) {
                v = v2 ? s2 : !v1 ? 0 : colourOnly ? s1 : s1 & 0x00FFFFFFu;
            } else if (k == 0) {
                v = s1;
            } else if (!v1) {
                // Only the second source is visible: its colour, with alpha scaled by k / 256;
                // alpha 0xFF with k = 128 gives 0x7F.
                v = !v2 ? 0 : colourOnly ? s2 : (s2 & 0x00FFFFFFu) | ((((s2 >> 8) * uint32_t(k)) >> 24) << 24);
            } else if (!v2) {
                // Only the first source is visible: its alpha is scaled by (256 - k) / 256.
                v = colourOnly ? s1 : (s1 & 0x00FFFFFFu) | ((((s1 >> 8) * uint32_t(256 - k)) >> 24) << 24);
            } else {
                // Both sources are visible: every channel, alpha included, is mixed linearly and
                // truncated.
                v = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const uint32_t c1 = (s1 >> shift) & 0xFF, c2 = (s2 >> shift) & 0xFF;
                    v |= ((c1 * uint32_t(256 - k) + c2 * uint32_t(k)) >> 8) << shift;
                }
            }
        }
        // The C members keep the destination's alpha in every case.
        return colourOnly ? (d & 0xFF000000u) | (v & 0x00FFFFFFu) : v;
    }
};

class ThresholdBlendTest : public raster_test::ReadyLibraryTest {};

TEST_F(ThresholdBlendTest, MatchesTheModel) {
    std::mt19937 rng(244);
    const uint32_t curves[] = {0, 1, 2, 5, 6, 9, 10, 256, 257 | (3u << 16), 259, 18};
    for (int trial = 0; trial < 300; ++trial) {
        const CSprite src1 = Painted(14, 12, [&](int32_t, int32_t) { return RandomPixel(rng); });
        const CSprite src2 = Painted(13, 11, [&](int32_t, int32_t) { return RandomPixel(rng); });
        // Thresholds spread so that every case of the weight occurs; alpha 0
        // now and then.
        const CSprite map = Painted(5, 4, [&](int32_t, int32_t) {
            uint32_t p = rng();
            // Clearing the map alpha on about one pixel in six reaches the first-source case.
            if (rng() % 6 == 0) p &= 0x00FFFFFFu;
            return p;
        });
        // Every tenth trial sets both progress values at or below 0 to reach the zero divisor. The
        // rest run from -20 to 279, so p1 is sometimes clamped and sometimes above p2.
        const int32_t p1 = trial % 10 == 0 ? -int32_t(rng() % 5) : int32_t(rng() % 300) - 20;
        const int32_t p2 = trial % 10 == 0 ? -int32_t(rng() % 5) : int32_t(rng() % 300) - 20;
        // Weight bounds from -20 to 279 cross both clamps and come out in either order.
        const int32_t low = int32_t(rng() % 300) - 20, high = int32_t(rng() % 300) - 20;
        const uint32_t c1 = curves[rng() % std::size(curves)], c2 = curves[rng() % std::size(curves)];
        // A map window of mw x mh inside the 5 x 4 map, tiled over the destination: pixel (i, j)
        // reads map (mx + i % mw, my + j % mh).
        const int32_t mw = 1 + int32_t(rng() % 5), mh = 1 + int32_t(rng() % 4);
        const int32_t mx = int32_t(rng() % (6 - mw)), my = int32_t(rng() % (5 - mh));
        for (const MemberRow& row : kMembers) {
            CSprite d = Painted(12, 10, [&](int32_t, int32_t) { return RandomPixel(rng); });
            const std::vector<uint32_t> before = Pixels(d);
            (d.*row.member)(1, 2, 10, 7, src1, 3, 1, src2, 0, 4, map, mx, my, mw, mh, p1, p2, low, high,
                            int32_t(c1), int32_t(c2));
            const Model model(row, p1, p2, low, high, c1, c2);
            for (int32_t y = 0; y < 10; ++y)
                for (int32_t x = 0; x < 12; ++x) {
                    uint32_t want = before[size_t(y) * 12 + x];
                    // Inside the destination rectangle (1, 2, 10, 7), relative pixel (i, j) reads
                    // src1 at (3 + i, 1 + j) and src2 at (i, 4 + j). Both reads stay inside their
                    // sprites, reaching at most (12, 7) and (9, 10).
                    if (x >= 1 && x < 11 && y >= 2 && y < 9) {
                        const int32_t i = x - 1, j = y - 2;
                        want = model.Result(want, *src1.PixelAt(3 + i, 1 + j), *src2.PixelAt(i, 4 + j),
                                            *map.PixelAt(mx + i % mw, my + j % mh));
                    }
                    ASSERT_EQ(*d.PixelAt(x, y), want) << row.name << " trial " << trial << " at " << x << "," << y;
                }
        }
    }
}

// A progress pair without a positive divisor (p1 and p2 at or below 0) has
// not started: every pixel gets the low weight instead of a division by zero.
TEST_F(ThresholdBlendTest, ProgressPairWithoutDivisorIsTheStart) {
    // Map 0xFF806040 has blue 0x40, above o = 0, so the weight stays low: low 0 gives the first
    // source, and low 256 with high 0 gives the second.
    const CSprite src1 = Filled(4, 4, 0xFF112233u), src2 = Filled(4, 4, 0xFF445566u);
    const CSprite map = Filled(1, 1, 0xFF806040u);
    for (const MemberRow& row : kMembers) {
        // For the INT32_MIN pair, p clamps to 0 and max(INT32_MIN, 0) is 0.
        for (auto [p1, p2] : {std::pair{0, 0}, std::pair{-5, 0}, std::pair{0, -7}, std::pair{INT32_MIN, INT32_MIN}}) {
            CSprite d = Filled(4, 4, 0x80000000u);
            (d.*row.member)(0, 0, 4, 4, src1, 0, 0, src2, 0, 0, map, 0, 0, 1, 1, p1, p2, 0, 256, 0, 0);
            // The C members keep d's alpha 0x80 over the first source's colour; the second call
            // then runs on that written d.
            EXPECT_EQ(*d.PixelAt(2, 2), row.colourOnly ? 0x80112233u : 0xFF112233u) << row.name << " " << p1;
            (d.*row.member)(0, 0, 4, 4, src1, 0, 0, src2, 0, 0, map, 0, 0, 1, 1, p1, p2, 256, 0, 0, 0);
            EXPECT_EQ(*d.PixelAt(2, 2), row.colourOnly ? 0x80445566u : 0xFF445566u) << row.name << " " << p1;
        }
    }
}

// The worked cases of the plain halfway member.
TEST_F(ThresholdBlendTest, WorkedCases) {
    struct Case {
        const char* name;
        uint32_t s1, s2, map;
        int32_t p1, p2, low, high;
        uint32_t want;
    };
    // Row 1: o = 255 passes blue 0 and red 0, so k = 128 with only the second source visible,
    // giving 0x7F204060. Row 2: blue 255 is not below o, so the weight is 0. Row 3: blue 0xFE lies
    // below o and red 0xFF does not exceed it, so the weight is 256.
    const Case cases[] = {
        // Fixed weight 128 (low = high): transparent first, opaque second.
        {"K 128 over a transparent first source", 0x00A0B0C0u, 0xFF204060u, 0xFF000000u, 10, 10, 128, 128,
         0x7F204060u},
        {"progress at the end, start threshold 255", 0xFF010203u, 0xFF204060u, 0xFFFFFFFFu, 9, 9, 0, 256,
         0xFF010203u},
        {"progress at the end", 0xFF010203u, 0xFF204060u, 0xFFFFFFFEu, 9, 9, 0, 256, 0xFF204060u},
        {"before the start threshold", 0xFF010203u, 0xFF204060u, 0xFFC08040u, 0, 9, 0, 256, 0xFF010203u},
        {"map alpha 0 shows the first source", 0xFF010203u, 0xFF204060u, 0x00FFFFFEu, 9, 9, 0, 256, 0xFF010203u},
    };
    for (const Case& c : cases) {
        const CSprite s1 = Filled(1, 1, c.s1), s2 = Filled(1, 1, c.s2), map = Filled(1, 1, c.map);
        // A destination value unlike any result, so a pixel left unwritten fails.
        CSprite d = Filled(1, 1, 0x11111111u);
        d.ThresholdBlend(0, 0, 1, 1, s1, 0, 0, s2, 0, 0, map, 0, 0, 1, 1, c.p1, c.p2, c.low, c.high, 0, 0);
        EXPECT_EQ(*d.PixelAt(0, 0), c.want) << c.name;
    }
}

}  // namespace threshold_blend_test
