// The replacement factor: worked histograms (modes, ties, independent
// channels, the gap rule between key values), the opacity mix with the hue's
// short way round, the selector and mask refusals, the scratch block's use,
// and random rectangles against a brute-force model.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/RasterTestSupport.h"

namespace replace_factor_test {

using raster_test::CopyPixels;
using raster_test::Filled;
using raster_test::Painted;
using raster_test::Pixels;

class ReplaceFactorTest : public raster_test::ReadyLibraryTest {};

// Scratch-block count that the refusal and scratch tests expect once a call gets past the opacity
// and empty-rectangle checks. ResetRasterScratch must run first so that the count reflects only
// that call.
constexpr uint32_t kHistogramBytes = 1048576;

// Packs alpha, red, green and blue from the top byte down. Nothing is masked, so each argument
// must be 0..255; for example Argb(9, 2, 7, 0) is 0x09020700.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Source pixels (key on blue, values in red and green) in one row.
CSprite Row(const std::vector<uint32_t>& pixels) {
    // The width is the vector's length and the height is 1; the painter reads the vector by
    // reference while Painted runs.
    return Painted(static_cast<int32_t>(pixels.size()), 1,
                   [&](int32_t x, int32_t) { return pixels[static_cast<size_t>(x)]; });
}

// Mixing one channel: a one-pixel source giving M, a one-pixel destination d.
TEST_F(ReplaceFactorTest, OpacityMixesAndTheRedByteTakesTheShortWayRound) {
    // option holds the selector in its high byte and the channel mask in its low byte: 0x0104 is
    // selector 1, keying on blue, with mask 0x04, which is red.
    struct Case {
        const char* name;
        int32_t option;
        uint32_t source, pixel;
        uint8_t opacity;
        uint32_t expected;
    };
    // In the first case d is 250 and M is 10, so M - d = -240 < -128 and M counts as 266: (266*128
    // + 250*128) >> 8 = 258, masked to 2. When the two are exactly 128 apart nothing wraps, so 0
    // toward 128 gives (128*128) >> 8 = 64. Green and alpha mix only linearly.
    const Case cases[] = {
        {"red 250 toward 10 wraps past 0", 0x0104, Argb(1, 10, 0, 0), Argb(9, 250, 7, 0), 128, Argb(9, 2, 7, 0)},
        {"red 10 toward 250 wraps past 0", 0x0104, Argb(1, 250, 0, 0), Argb(9, 10, 7, 0), 128, Argb(9, 2, 7, 0)},
        {"red 0 toward 128: exactly half a circle, no wrap", 0x0104, Argb(1, 128, 0, 0), Argb(9, 0, 7, 0), 128,
         Argb(9, 64, 7, 0)},
        {"red 128 toward 0: no wrap either", 0x0104, Argb(1, 0, 0, 0), Argb(9, 128, 7, 0), 128, Argb(9, 64, 7, 0)},
        {"red 200 toward 70 (130 apart) wraps", 0x0104, Argb(1, 70, 0, 0), Argb(9, 200, 7, 0), 64,
         Argb(9, (((70 + 256) * 64 + 200 * 192) >> 8) & 0xFF, 7, 0)},
        {"green 0 toward 255: linear, truncated", 0x0102, Argb(1, 0, 255, 0), Argb(9, 3, 0, 0), 128,
         Argb(9, 3, 127, 0)},
        {"alpha 250 toward 10: linear, no wrap", 0x0108, Argb(10, 0, 0, 0), Argb(250, 3, 4, 0), 128,
         Argb(130, 3, 4, 0)},
        {"opacity 255 writes the mode exactly", 0x010E, Argb(1, 2, 3, 0), Argb(200, 100, 50, 0), 255,
         Argb(1, 2, 3, 0)},
        {"opacity 1: a 1/256 step", 0x0102, Argb(1, 0, 255, 0), Argb(9, 3, 0, 0), 1, Argb(9, 3, 0, 0)},
    };
    for (const Case& c : cases) {
        const CSprite src = Filled(1, 1, c.source);
        CSprite s = Filled(1, 1, c.pixel);
        // Source and destination both have blue 0, so the single source pixel supplies every mode.
        // The destination alpha 9 survives wherever mask bit 3 is clear.
        s.ReplaceFactor(0, 0, 1, 1, src, 0, 0, 1, 1, c.option >> 8, c.option & 0xFF, c.opacity);
        EXPECT_EQ(*s.PixelAt(0, 0), c.expected) << c.name << std::hex << " got 0x" << *s.PixelAt(0, 0);
    }
}

// Destination pixels of every blue value 0..255 (red 0), replaced in red from
// a source with the given (blue, red) pixels: the red each blue value gets.
std::vector<uint32_t> RedByBlue(const std::vector<std::pair<uint32_t, uint32_t>>& source) {
    std::vector<uint32_t> pixels;
    for (const auto& [b, r] : source) pixels.push_back(Argb(255, r, 0, b));
    const CSprite src = Row(pixels);
    // The pixel at x has blue x, so each of the 256 key values occurs exactly once and one call
    // reads the whole key-to-red table.
    CSprite s = Painted(256, 1, [](int32_t x, int32_t) { return Argb(255, 0, 0, static_cast<uint32_t>(x)); });
    // Selector 1 keys on blue, mask 4 writes only red, and opacity 255 writes the donor's mode
    // unmixed.
    s.ReplaceFactor(0, 0, 256, 1, src, 0, 0, src.GetWidth(), 1, 1, 4, 255);
    std::vector<uint32_t> red;
    for (const uint32_t p : Pixels(s)) red.push_back((p >> 16) & 0xFF);
    return red;
}

TEST_F(ReplaceFactorTest, KeyValuesWithoutSourcePixelsBorrowFromANeighbour) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> source;
        std::vector<std::pair<int32_t, uint32_t>> firstKeyAndRed;  // from this key value on, this red
    };
    // A key value with no source pixels goes to the one below when k < (below + above) / 2 in
    // integer division, and otherwise to the one above. For 10 and 14 the midpoint is 12, so 11
    // takes 10's red; for 10 and 13 it is 11, so 11 already takes 13's. Keys below the lowest or
    // above the highest present value take that value's.
    const Case cases[] = {
        {"one key value gives every key value its modes", {{77, 5}}, {{0, 5}}},
        {"10 and 13: 11 and 12 take 13's", {{10, 100}, {13, 200}}, {{0, 100}, {11, 200}}},
        {"10 and 14: 11 takes 10's, 12 and 13 take 14's", {{10, 100}, {14, 200}}, {{0, 100}, {12, 200}}},
        {"neighbours 10 and 11: no gap", {{10, 100}, {11, 200}}, {{0, 100}, {11, 200}}},
        {"0 and 255: the gap splits at 127", {{255, 9}, {0, 1}}, {{0, 1}, {127, 9}}},
        {"three key values", {{20, 1}, {40, 2}, {41, 3}}, {{0, 1}, {30, 2}, {41, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> red = RedByBlue(c.source);
        for (size_t n = 0; n < c.firstKeyAndRed.size(); ++n) {
            // Each run ends where the next one starts, and the last ends at 256.
            const int32_t end = n + 1 < c.firstKeyAndRed.size() ? c.firstKeyAndRed[n + 1].first : 256;
            for (int32_t k = c.firstKeyAndRed[n].first; k < end; ++k)
                ASSERT_EQ(red[static_cast<size_t>(k)], c.firstKeyAndRed[n].second) << "key value " << k;
        }
    }
}

TEST_F(ReplaceFactorTest, ModesPerChannelWithTheSmallestValueOnTies) {
    // Key value 5 (blue): red 7, 3, 7, 3 (a tie: 3); green 9, 8, 8, 1 (8).
    // The two modes come from different source pixels.
    const CSprite src = Row({Argb(0, 7, 9, 5), Argb(0, 3, 8, 5), Argb(0, 7, 8, 5), Argb(0, 3, 1, 5)});
    CSprite s = Filled(3, 2, Argb(0x44, 0x55, 0x66, 5));
    // Mask 0x06 writes red and green, so alpha 0x44 and the blue key 5 stay as they were.
    s.ReplaceFactor(0, 0, 3, 2, src, 0, 0, 4, 1, 1, 0x06, 255);
    for (const uint32_t p : Pixels(s)) EXPECT_EQ(p, Argb(0x44, 3, 8, 5));
}

TEST_F(ReplaceFactorTest, RefusalsLeaveTheDestination) {
    struct Case {
        const char* name;
        int32_t selector, mask;
        uint8_t opacity;
        bool grows;  // the scratch block is still taken
    };
    // With opacity 0 the call is expected to return before it takes the scratch block. The other
    // refusals still take it: selectors other than 1, 2, 4 or 8, and masks naming no non-key
    // channel among bits 0-3.
    const Case cases[] = {
        {"opacity 0", 1, 0x06, 0, false},       {"selector 3", 3, 0x06, 255, true},
        {"selector 0", 0, 0x06, 255, true},     {"selector 16", 16, 0x06, 255, true},
        {"mask of the key alone", 8, 0x08, 255, true}, {"mask bits 4-7 only", 1, 0xF0, 255, true},
    };
    std::mt19937 rng(51);
    const CSprite src = raster_test::RandomWords(9, 7, rng);
    const CSprite base = raster_test::RandomWords(6, 5, rng);
    for (const Case& c : cases) {
        // Emptying the scratch block for each case makes GetCount show whether this call alone
        // took it.
        raster_test::ResetRasterScratch();
        CSprite s;
        CopyPixels(base, s);
        s.ReplaceFactor(0, 0, 6, 5, src, 0, 0, 9, 7, c.selector, c.mask, c.opacity);
        EXPECT_EQ(Pixels(s), Pixels(base)) << c.name;
        EXPECT_EQ(CurrentRasterWorkspace().ScratchBlock().GetCount(), c.grows ? kHistogramBytes : 0u) << c.name;
    }
    // Empty rectangles take nothing either.
    raster_test::ResetRasterScratch();
    CSprite s;
    CopyPixels(base, s);
    // The destination x of 6 on a sprite 6 wide, and then the source x of 9 on a source 9 wide,
    // each clip the rectangle to nothing.
    s.ReplaceFactor(6, 0, 4, 4, src, 0, 0, 9, 7, 1, 6, 255);
    s.ReplaceFactor(0, 0, 6, 5, src, 9, 0, 4, 4, 1, 6, 255);
    EXPECT_EQ(Pixels(s), Pixels(base));
    EXPECT_EQ(CurrentRasterWorkspace().ScratchBlock().GetCount(), 0u);
}

TEST_F(ReplaceFactorTest, ALargerScratchBlockIsUsedAsItIs) {
    raster_test::ResetRasterScratch();
    // A block three times the needed size is taken beforehand. The call must reuse it, keeping
    // both its buffer and its count rather than shrinking or reallocating.
    unsigned char* big = CurrentRasterWorkspace().ScratchBytes(3 * kHistogramBytes, 3 * kHistogramBytes);
    std::mt19937 rng(52);
    const CSprite src = raster_test::RandomWords(9, 7, rng);
    CSprite s = raster_test::RandomWords(6, 5, rng);
    s.ReplaceFactor(0, 0, 6, 5, src, 0, 0, 9, 7, 1, 6, 255);
    EXPECT_EQ(CurrentRasterWorkspace().ScratchBlock().GetBuffer(), big);
    EXPECT_EQ(CurrentRasterWorkspace().ScratchBlock().GetCount(), 3 * kHistogramBytes);
}

// ---- brute-force model ----

uint32_t ByteOf(uint32_t p, int32_t c) { return (p >> (8 * c)) & 0xFF; }

// Opacity 255 returns the mode exactly; otherwise (m*op + d*(256-op)) >> 8 truncates. For example,
// opacity 1 moving green 0 toward 255 gives 255 >> 8 = 0, so the pixel is unchanged.
uint32_t ModelMix(int32_t c, uint32_t d, uint32_t m, uint32_t op) {
    if (op == 255) return m;
    // Only red wraps: the smaller value is lifted by 256 when the two differ by more than 128, and
    // & 0xFF brings the result back into range.
    if (c == 2) {  // red: go round the shorter way
        const int32_t diff = static_cast<int32_t>(m) - static_cast<int32_t>(d);
        if (diff > 128) d += 256;
        if (diff < -128) m += 256;
    }
    return ((m * op + d * (256 - op)) >> 8) & 0xFF;
}

// The destination's (x, y, w, h) and the source's (sx, sy, sw, sh) lie inside
// both sprites' clip rectangles.
void Model(CSprite& s, int32_t x, int32_t y, int32_t w, int32_t h, const CSprite& src, int32_t sx, int32_t sy,
           int32_t sw, int32_t sh, int32_t key, uint32_t mask, uint32_t op) {
    // Source pixels are bucketed by their key byte, and only those inside the given source
    // rectangle count.
    std::vector<uint32_t> samples[256];
    for (int32_t j = sy; j < sy + sh; ++j)
        for (int32_t i = sx; i < sx + sw; ++i) samples[ByteOf(*src.PixelAt(i, j), key)].push_back(*src.PixelAt(i, j));
    auto donor = [&](int32_t k) {
        if (!samples[k].empty()) return k;
        int32_t below = k - 1, above = k + 1;
        while (below >= 0 && samples[below].empty()) --below;
        while (above < 256 && samples[above].empty()) ++above;
        if (below < 0) return above;
        if (above > 255) return below;
        // With samples only at 0 and 255 the midpoint is (0 + 255) / 2 = 127, so keys 1-126 take
        // 0's pixels and keys 127-254 take 255's.
        return k < (below + above) / 2 ? below : above;
    };
    auto mode = [&](int32_t k, int32_t c) {
        std::map<uint32_t, int32_t> counts;
        for (const uint32_t p : samples[k]) ++counts[ByteOf(p, c)];
        uint32_t best = 0;
        int32_t bestCount = -1;
        for (const auto& [v, n] : counts)
            if (n > bestCount) best = v, bestCount = n;  // ascending values: ties keep the smaller
        return best;
    };
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i) {
            uint32_t& p = *s.PixelAt(i, j);
            // The destination pixel's own key byte picks the donor bucket, even when that bucket
            // is empty and a neighbour must stand in.
            const int32_t k = donor(static_cast<int32_t>(ByteOf(p, key)));
            uint32_t out = p;
            for (int32_t c = 0; c < 4; ++c) {
                // The key channel is skipped even when its mask bit is set, and mask bits 4-7 are
                // never looked at.
                if (c == key || ((mask >> c) & 1) == 0) continue;
                out = (out & ~(0xFFu << (8 * c))) | ModelMix(c, ByteOf(p, c), mode(k, c), op) << (8 * c);
            }
            p = out;
        }
}

TEST_F(ReplaceFactorTest, RandomRectanglesEqualTheModel) {
    struct Case {
        int32_t selector, mask;
        uint8_t opacity;
    };
    const Case cases[] = {{1, 0x06, 255}, {1, 0x0F, 200}, {2, 0x0D, 128}, {4, 0x0B, 77},
                          {8, 0x07, 255}, {8, 0x04, 3},   {4, 0xF4 | 1, 254}};
    std::mt19937 rng(53);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "selector " << c.selector << " mask " << c.mask << " opacity "
                                          << int(c.opacity));
        // Selectors 1, 2, 4 and 8 key on byte 0 (blue), byte 1, byte 2 and byte 3 (alpha)
        // respectively.
        const int32_t keyChannel = c.selector == 8 ? 3 : c.selector == 4 ? 2 : c.selector == 2 ? 1 : 0;
        // Source key values in a few clusters (gaps between them); other
        // channels from small sets, so that modes and ties are common.
        CSprite src = Painted(40, 30, [&](int32_t, int32_t) {
            uint32_t p = 0;
            for (int32_t ch = 0; ch < 4; ++ch) {
                // Key values cluster at 0-2, 50-52, 100-102, 150-152 and 200-202, leaving gaps for
                // the donor rule. Every other byte is one of six multiples of 51, so modes and
                // ties are frequent.
                const uint32_t v = ch == keyChannel ? (rng() % 5) * 50 + rng() % 3 : (rng() % 6) * 51;
                p |= v << (8 * ch);
            }
            return p;
        });
        // The model reads source columns 3-36 and rows 2-24, a rectangle 34 by 23, so the right
        // and bottom bounds here are exclusive.
        src.SetClipRect(3, 2, 37, 25);  // pixels outside do not count
        const CSprite base = raster_test::RandomWords(30, 20, rng);
        CSprite got, expected;
        CopyPixels(base, got);
        CopyPixels(base, expected);
        // Destination x -4 with width 30 clips to columns 0-25, a width of 26, which is what the
        // model is given. The source rectangle clips to the clip rectangle set above.
        got.ReplaceFactor(-4, 2, 30, 15, src, 0, 0, 40, 30, c.selector, c.mask, c.opacity);
        Model(expected, 0, 2, 26, 15, src, 3, 2, 34, 23, keyChannel, static_cast<uint32_t>(c.mask), c.opacity);
        ASSERT_EQ(Pixels(got), Pixels(expected));
        // This guards against a case that writes nothing and so passes trivially. With mask 0xF5
        // and red as the key, only blue is written.
        EXPECT_NE(Pixels(got), Pixels(base));
    }
}

}  // namespace replace_factor_test
