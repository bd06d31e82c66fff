/*
 * Checks CSprite's rectangle fills, reference-driven fills and FillOutsideRect against plain
 * per-pixel models built from the fill_test helpers (Mix, UnionAlpha, UnionWeight, WithColour,
 * WithAlpha, ModelRect, ModelBlit). Each randomized test takes the expected image from the model
 * before calling the fill, because the fill overwrites the pixels the model reads. The fill_detail
 * packed mixes are compared value by value against Mix over every pair of channel bytes. The last
 * tests show that FillOutsideRect and FillAllIfReady do nothing until InitRasterLibrary has run,
 * and that every fill on an imageless sprite does nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster/surface/fill/FillPixels.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/surface/fill/FillTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace {

using namespace fill_test;

using RectFillTest = FillTest;

// One pixel before and after one call, for the cases the fills are known by.
TEST_F(RectFillTest, WorkedExamples) {
    // One 1x1 image per case: the pixel is set to before, fill runs once, and the pixel must then
    // equal after.
    struct Case {
        const char* name;
        uint32_t before;
        std::function<void(CSprite&)> fill;
        uint32_t after;
    };
    // The expected values show that weighted channels truncate: 255 at weight 128 over 0 gives 127
    // (0x7F), at 64 gives 63 (0x3F). In the half-over-half back fill, red 255 at weight 170 gives
    // 169 (0xA9) and blue 255 at weight 86 gives 85 (0x55). FillRectAOpacity takes the opacity
    // before the alpha value.
    const Case cases[] = {
        {"opacity 255 makes the colour opaque whatever its alpha", 0x80102030,
         [](CSprite& s) { s.FillRectOpacity(0, 0, 1, 1, 0x00123456, 255); }, 0xFF123456},
        {"opacity o over a transparent pixel gives the colour at alpha o", 0x00000000,
         [](CSprite& s) { s.FillRectOpacity(0, 0, 1, 1, 0x00ABCDEF, 100); }, 0x64ABCDEF},
        {"opacity 128 over an opaque pixel: weight 128, alpha stays 255", 0xFF000000,
         [](CSprite& s) { s.FillRectOpacity(0, 0, 1, 1, 0xFFFFFFFF, 128); }, 0xFF7F7F7F},
        {"colour at 128: 255 over 0 is 127, not 128", 0x40000000,
         [](CSprite& s) { s.FillRectCOpacity(0, 0, 1, 1, 0xFFFFFF, 128); }, 0x407F7F7F},
        {"colour at 64", 0x40000000, [](CSprite& s) { s.FillRectCOpacity(0, 0, 1, 1, 0xFFFFFF, 64); }, 0x403F3F3F},
        {"alpha at 128 toward 255 from 0", 0x00123456,
         [](CSprite& s) { s.FillRectAOpacity(0, 0, 1, 1, 128, 255); }, 0x7F123456},
        {"alpha at opacity 0 changes nothing", 0x9A123456,
         [](CSprite& s) { s.FillRectAOpacity(0, 0, 1, 1, 0, 255); }, 0x9A123456},
        {"back fill leaves an opaque pixel", 0xFF010203, [](CSprite& s) { s.FillRectBack(0, 0, 1, 1, 0x80FFFFFF); },
         0xFF010203},
        {"back fill replaces a transparent pixel, alpha included", 0x00112233,
         [](CSprite& s) { s.FillRectBack(0, 0, 1, 1, 0x80ABCDEF); }, 0x80ABCDEF},
        // U[128][128] = 0xA9C0: alpha 0xC0, the existing pixel weighs 170.
        {"back fill of half over half", 0x80FF0000, [](CSprite& s) { s.FillRectBack(0, 0, 1, 1, 0x800000FF); },
         0xC0A90055},
        {"back colour fill leaves a transparent pixel", 0x00112233,
         [](CSprite& s) { s.FillRectBackC(0, 0, 1, 1, 0xFFFFFF); }, 0x00112233},
        {"colour by alpha leaves a transparent pixel", 0x00112233,
         [](CSprite& s) { s.FillRectCByAlpha(0, 0, 1, 1, 0xFFFFFF); }, 0x00112233},
        {"colour by alpha replaces an opaque pixel's colour", 0xFF112233,
         [](CSprite& s) { s.FillRectCByAlpha(0, 0, 1, 1, 0xABCDEF); }, 0xFFABCDEF},
        {"visible colour fill skips alpha 0", 0x00112233,
         [](CSprite& s) { s.FillRectCVisible(0, 0, 1, 1, 0xABCDEF); }, 0x00112233},
        {"visible colour fill keeps alpha 1", 0x01112233,
         [](CSprite& s) { s.FillRectCVisible(0, 0, 1, 1, 0xFFABCDEF); }, 0x01ABCDEF},
        {"alpha fill uses the low byte", 0x00112233, [](CSprite& s) { s.FillRectA(0, 0, 1, 1, 0x1234567F); },
         0x7F112233},
    };
    // Each case gets a fresh sprite, so no case sees pixels left by an earlier one.
    for (const Case& c : cases) {
        CSprite s;
        ASSERT_TRUE(s.Create(1, 1, false));
        *s.PixelAt(0, 0) = c.before;
        c.fill(s);
        // The case name is streamed into the message so a failure names the case and the loop goes
        // on to the rest.
        EXPECT_EQ(*s.PixelAt(0, 0), c.after) << c.name;
    }
}

// Every single-sprite fill against the plain per-channel rule, on random
// images, clip rectangles, rectangles (overhanging, negative, empty), colours
// and opacities. Widths not a multiple of four exercise the one-pixel tails.
TEST_F(RectFillTest, EveryFillMatchesThePerChannelRule) {
    using Call = std::function<void(CSprite&, Rect, uint32_t, uint8_t)>;
    using Rule = std::function<uint32_t(uint32_t, uint32_t, uint32_t)>;  // (p, colour, opacity)
    // Model for FillRectOpacity. Opacity 0 leaves the pixel, and 255 writes the colour with its
    // alpha forced to 0xFF. Any other opacity combines the alphas with UnionAlpha and mixes the
    // colour over the pixel with the weight UnionWeight gives; for example, opacity 100 over
    // 0x00000000 yields 0x64ABCDEF in the worked cases.
    auto over = [](uint32_t p, uint32_t c, uint32_t o) -> uint32_t {  // FillRectOpacity
        if (o == 0) return p;
        if (o == 255) return c | 0xFF000000u;
        return (UnionAlpha(o, Alpha(p)) << 24) | Mix(c, p, UnionWeight(o, Alpha(p)));
    };
    // Changes only the colour bytes; WithColour keeps the pixel's alpha. When visibleOnly is set,
    // pixels with alpha 0 are skipped, which gives the FillRectCVisibleOpacity model.
    auto colourAt = [](uint32_t p, uint32_t c, uint32_t o, bool visibleOnly) -> uint32_t {
        if (o == 0 || (visibleOnly && Alpha(p) == 0)) return p;
        if (o == 255) return WithColour(p, c);
        return WithColour(p, Mix(c, p, o));
    };
    // Draws v behind p. A transparent pixel is replaced outright, alpha included. An opaque pixel
    // is kept. Otherwise p is the front colour of the Mix, weighted by UnionWeight of the two
    // alphas.
    auto back = [](uint32_t p, uint32_t v) -> uint32_t {
        const uint32_t pa = Alpha(p);
        if (pa == 0) return v;
        if (pa == 255) return p;
        return (UnionAlpha(pa, Alpha(v)) << 24) | Mix(p, v, UnionWeight(pa, Alpha(v)));
    };
    // Puts a colour behind a pixel's colour. Transparent pixels and opacity 0 leave the pixel
    // alone, and the existing colour is mixed over c with weight UnionWeight(pixel alpha,
    // opacity).
    auto backColour = [](uint32_t p, uint32_t c, uint32_t o) -> uint32_t {
        if (o == 0 || Alpha(p) == 0) return p;
        return WithColour(p, Mix(p, c, UnionWeight(Alpha(p), o)));
    };
    // The colour weight follows the pixel's own alpha: a + (a >> 7) maps 255 to 256 and leaves 0
    // at 0, so transparent pixels never change. For example, o = 128 and a = 128 give (128 * 129)
    // >> 8 = 64. At opacity 255 an opaque pixel takes c exactly.
    auto byAlpha = [](uint32_t p, uint32_t c, uint32_t o) -> uint32_t {
        const uint32_t a = Alpha(p);
        if (o == 0) return p;
        if (o == 255) return a == 255 ? WithColour(p, c) : WithColour(p, Mix(c, p, a));
        return WithColour(p, Mix(c, p, (o * (a + (a >> 7))) >> 8));
    };
    // call adapts a fill's own argument order to (sprite, rect, colour, opacity). rule maps (old
    // pixel, colour, opacity) to the new pixel.
    struct Op {
        const char* name;
        Call call;
        Rule rule;
    };
    // Fills that take no opacity ignore the uint8_t. FillRectAOpacity gets the opacity before the
    // value. FillRectBackOpacity gets 0x300 | o while its model uses only o as the colour's alpha,
    // so the bits above the low byte must not change the result.
    const Op ops[] = {
        {"FillRect", [](CSprite& s, Rect r, uint32_t c, uint8_t) { s.FillRect(r.x, r.y, r.w, r.h, c); },
         [](uint32_t, uint32_t c, uint32_t) { return c; }},
        {"FillRectA", [](CSprite& s, Rect r, uint32_t c, uint8_t) { s.FillRectA(r.x, r.y, r.w, r.h, c); },
         [](uint32_t p, uint32_t c, uint32_t) { return WithAlpha(p, c & 0xFF); }},
        {"FillRectC", [](CSprite& s, Rect r, uint32_t c, uint8_t) { s.FillRectC(r.x, r.y, r.w, r.h, c); },
         [](uint32_t p, uint32_t c, uint32_t) { return WithColour(p, c); }},
        {"FillRectOpacity",
         [](CSprite& s, Rect r, uint32_t c, uint8_t o) { s.FillRectOpacity(r.x, r.y, r.w, r.h, c, o); }, over},
        {"FillRectCOpacity",
         [](CSprite& s, Rect r, uint32_t c, uint8_t o) { s.FillRectCOpacity(r.x, r.y, r.w, r.h, c, o); },
         [colourAt](uint32_t p, uint32_t c, uint32_t o) { return colourAt(p, c, o, false); }},
        {"FillRectAOpacity",
         [](CSprite& s, Rect r, uint32_t c, uint8_t o) { s.FillRectAOpacity(r.x, r.y, r.w, r.h, o, c); },
         [](uint32_t p, uint32_t c, uint32_t o) {
             // Only the low byte of the colour is the target alpha. Each term truncates on its
             // own: a = 255, o = 128 over alpha 0 gives 127 + 0 = 127.
             const uint32_t a = c & 0xFF;
             if (o == 255) return WithAlpha(p, a);
             return WithAlpha(p, (a * o) / 256 + (Alpha(p) * (256 - o)) / 256);
         }},
        {"FillRectCVisible", [](CSprite& s, Rect r, uint32_t c, uint8_t) { s.FillRectCVisible(r.x, r.y, r.w, r.h, c); },
         [](uint32_t p, uint32_t c, uint32_t) { return Alpha(p) != 0 ? WithColour(p, c) : p; }},
        {"FillRectCVisibleOpacity",
         [](CSprite& s, Rect r, uint32_t c, uint8_t o) { s.FillRectCVisibleOpacity(r.x, r.y, r.w, r.h, c, o); },
         [colourAt](uint32_t p, uint32_t c, uint32_t o) { return colourAt(p, c, o, true); }},
        {"FillRectBack", [](CSprite& s, Rect r, uint32_t c, uint8_t) { s.FillRectBack(r.x, r.y, r.w, r.h, c); },
         [back](uint32_t p, uint32_t c, uint32_t) { return back(p, c); }},
        {"FillRectBackOpacity",
         [](CSprite& s, Rect r, uint32_t c, uint8_t o) { s.FillRectBackOpacity(r.x, r.y, r.w, r.h, c, 0x300u | o); },
         [back](uint32_t p, uint32_t c, uint32_t o) { return back(p, (c & 0xFFFFFF) | (o << 24)); }},
        {"FillRectBackCOpacity",
         [](CSprite& s, Rect r, uint32_t c, uint8_t o) { s.FillRectBackCOpacity(r.x, r.y, r.w, r.h, c, o); },
         backColour},
        {"FillRectBackC", [](CSprite& s, Rect r, uint32_t c, uint8_t) { s.FillRectBackC(r.x, r.y, r.w, r.h, c); },
         [backColour](uint32_t p, uint32_t c, uint32_t) { return backColour(p, c, 255); }},
        {"FillRectCByAlpha", [](CSprite& s, Rect r, uint32_t c, uint8_t) { s.FillRectCByAlpha(r.x, r.y, r.w, r.h, c); },
         [byAlpha](uint32_t p, uint32_t c, uint32_t) { return byAlpha(p, c, 255); }},
        {"FillRectCByAlphaOpacity",
         [](CSprite& s, Rect r, uint32_t c, uint8_t o) { s.FillRectCByAlphaOpacity(r.x, r.y, r.w, r.h, c, o); },
         byAlpha},
    };
    // There are 150 random trials per fill. Widths of 1 to 23 give rows whose lengths are not
    // multiples of four. Rectangles may start off the image or have zero or negative size.
    for (const Op& op : ops) {
        for (int trial = 0; trial < 150; ++trial) {
            CSprite s = RandomSprite(RandomIn(1, 23), RandomIn(1, 9));
            RandomClip(s);
            const Rect r{RandomIn(-6, s.GetWidth() + 2), RandomIn(-4, s.GetHeight() + 2), RandomIn(-2, 30),
                         RandomIn(-2, 14)};
            const uint32_t colour = RandomPixel();
            const uint8_t o = RandomOpacity();
            // The expected image is built from a copy of the pixels before op.call changes them.
            const std::vector<uint32_t> expected =
                ModelRect(s, Pixels(s), r, [&](uint32_t p) { return op.rule(p, colour, o); });
            op.call(s, r, colour, o);
            // ASSERT ends the test at the first mismatching trial. The opacity is widened with
            // int{o} so it prints as a number rather than as a character.
            ASSERT_EQ(Pixels(s), expected) << op.name << " trial " << trial << " rect " << r.x << "," << r.y << ","
                                           << r.w << "," << r.h << " colour " << std::hex << colour << " opacity "
                                           << std::dec << int{o};
        }
    }
}

// FillRect's memset and contiguous-area paths against the plain rule: a
// rectangle as wide as the image is one run, byte-uniform values go to memset.
TEST_F(RectFillTest, FillRectWholeWidthAndUniformValues) {
    // The first three values repeat one byte in all four positions, and the other two do not, so
    // both the memset route and the general route run.
    const uint32_t values[] = {0x00000000, 0xFFFFFFFF, 0x7F7F7F7F, 0xFF336699, 0x00000001};
    for (uint32_t v : values) {
        CSprite s = RandomSprite(13, 7);
        // The model gets the rectangle already cut to the 13-pixel width. The call's 100-pixel
        // rectangle starting at -5 must therefore be clipped on both sides, leaving rows 2 to 5 as
        // full-width runs.
        const std::vector<uint32_t> expected = ModelRect(s, Pixels(s), {0, 2, 13, 4}, [v](uint32_t) { return v; });
        s.FillRect(-5, 2, 100, 4, v);
        EXPECT_EQ(Pixels(s), expected) << std::hex << v;
    }
}

// The shortcuts for the weights 64, 128 and 192 equal mix(c, p, w) for every
// pair of channel values, one pixel and four at a time.
TEST_F(RectFillTest, QuarterWeightShortcutsEqualTheMultiplicationForAllBytePairs) {
    using namespace fill_detail;
    // Red pairs a with b + k directly, and green and blue pair bijections of them (255 - a, a ^
    // 0x5A, bk ^ 0xA5, 255 - bk). Across the loops, each channel therefore meets all 65536 byte
    // pairs.
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t b = 0; b < 256; b += 4) {
            // Different pairs in the three channels, so that a carry between
            // bytes would show.
            Pixels4 c, p;
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t bk = b + k;
                c[k] = (a << 16) | ((255 - a) << 8) | (a ^ 0x5A);
                p[k] = (bk << 16) | ((bk ^ 0xA5) << 8) | (255 - bk);
            }
            // Each group of four pixels is mixed at once. The single-pixel MixHalf and MixQuarter
            // below must agree with the same lanes.
            const Pixels4 q = MixQuarter(c, p), h = MixHalf(c, p), t = MixThreeQuarters(c, p);
            for (uint32_t k = 0; k < 4; ++k) {
                ASSERT_EQ(q[k], Mix(c[k], p[k], 64)) << a << " " << b + k;
                ASSERT_EQ(h[k], Mix(c[k], p[k], 128)) << a << " " << b + k;
                ASSERT_EQ(t[k], Mix(c[k], p[k], 192)) << a << " " << b + k;
                ASSERT_EQ(MixHalf(c[k], p[k]), h[k]);
                ASSERT_EQ(MixQuarter(c[k], p[k]), q[k]);
            }
        }
    }
}

// The packed mixes (R and B in one 32-bit multiplication, or all channels in
// 16-bit lanes four pixels at a time) equal the per-channel rule for every
// weight and every pair of channel values (under the sanitizers, every weight
// with the swept colours, different ones for each weight).
TEST_F(RectFillTest, PackedMixEqualsPerChannelMixForAllWeights) {
    using namespace fill_detail;
    // The weights run 0 to 256 inclusive, 257 values in all. SweptByte decides which colour bytes
    // a are tried for each weight.
    for (uint32_t w = 0; w <= 256; ++w) {
        for (uint32_t a = 0; a < 256; ++a) {
            if (!testsupport::SweptByte(a, w)) continue;
            // The colour is always opaque. The pixels below carry alpha bk, so the alpha lane
            // varies too.
            const uint32_t c = (a << 16) | ((255 - a) << 8) | (a ^ 0x3C) | 0xFF000000u;
            // fixed is built once per colour and weight, then applied both to single pixels and to
            // four-pixel groups.
            const FixedColourMix fixed(c, w);
            for (uint32_t b = 0; b < 256; b += 4) {
                Pixels4 p, weights;
                for (uint32_t k = 0; k < 4; ++k) {
                    const uint32_t bk = b + k;
                    p[k] = (bk << 16) | (((bk * 7) & 255) << 8) | (255 - bk) | (bk << 24);
                    // Each lane gets a different weight in 0..256. For w = 200 the lanes get 200,
                    // 10, 77 and 144.
                    weights[k] = (w + 67 * k) % 257;
                }
                const Pixels4 fixed4 = fixed(p), each4 = MixColour(c, p, weights), same4 = MixColour(c, p, w);
                for (uint32_t k = 0; k < 4; ++k) {
                    const uint32_t expected = Mix(c, p[k], w);
                    // A plain comparison with FAIL() on mismatch ends the test at the first wrong
                    // value and names which of the five forms failed.
                    if (MixColour(c, p[k], w) != expected) FAIL() << "packed " << w << " " << a << " " << b + k;
                    if (fixed(p[k]) != expected) FAIL() << "fixed " << w << " " << a << " " << b + k;
                    if (fixed4[k] != expected) FAIL() << "fixed lanes " << w << " " << a << " " << b + k;
                    if (same4[k] != expected) FAIL() << "lanes " << w << " " << a << " " << b + k;
                    if (each4[k] != Mix(c, p[k], weights[k])) FAIL() << "lanes, own weight " << a << " " << b + k;
                }
            }
        }
    }
}

// Opacity 0 returns before anything, and 255 is the full-opacity form,
// whatever the rectangle.
TEST_F(RectFillTest, OpacityZeroAndFullOpacityForms) {
    // The rectangle (-1, -1, 20, 20) covers the whole 11x5 image and overhangs it. With opacity 0,
    // none of the six opacity forms may change any pixel, whatever the clip.
    for (int trial = 0; trial < 50; ++trial) {
        CSprite a = RandomSprite(11, 5);
        RandomClip(a);
        const std::vector<uint32_t> before = Pixels(a);
        const uint32_t c = RandomPixel();
        a.FillRectOpacity(-1, -1, 20, 20, c, 0);
        a.FillRectCOpacity(-1, -1, 20, 20, c, 0);
        // The argument order here is opacity, then value, so the 0 is the opacity.
        a.FillRectAOpacity(-1, -1, 20, 20, 0, c);
        a.FillRectCVisibleOpacity(-1, -1, 20, 20, c, 0);
        a.FillRectBackCOpacity(-1, -1, 20, 20, c, 0);
        a.FillRectCByAlphaOpacity(-1, -1, 20, 20, c, 0);
        ASSERT_EQ(Pixels(a), before);
    }
    // opacityForm calls a fill at opacity 255, and fullForm calls the fill it must equal.
    struct Pair {
        const char* name;
        std::function<void(CSprite&, uint32_t)> opacityForm, fullForm;
    };
    // At 255, FillRectOpacity must equal FillRect of the colour with its alpha forced to 0xFF,
    // matching the over model above.
    const Pair pairs[] = {
        {"FillRectOpacity", [](CSprite& s, uint32_t c) { s.FillRectOpacity(1, 1, 7, 3, c, 255); },
         [](CSprite& s, uint32_t c) { s.FillRect(1, 1, 7, 3, c | 0xFF000000u); }},
        {"FillRectCOpacity", [](CSprite& s, uint32_t c) { s.FillRectCOpacity(1, 1, 7, 3, c, 255); },
         [](CSprite& s, uint32_t c) { s.FillRectC(1, 1, 7, 3, c); }},
        {"FillRectAOpacity", [](CSprite& s, uint32_t c) { s.FillRectAOpacity(1, 1, 7, 3, 255, c); },
         [](CSprite& s, uint32_t c) { s.FillRectA(1, 1, 7, 3, c); }},
        {"FillRectCVisibleOpacity", [](CSprite& s, uint32_t c) { s.FillRectCVisibleOpacity(1, 1, 7, 3, c, 255); },
         [](CSprite& s, uint32_t c) { s.FillRectCVisible(1, 1, 7, 3, c); }},
        {"FillRectBackCOpacity", [](CSprite& s, uint32_t c) { s.FillRectBackCOpacity(1, 1, 7, 3, c, 255); },
         [](CSprite& s, uint32_t c) { s.FillRectBackC(1, 1, 7, 3, c); }},
        {"FillRectCByAlphaOpacity", [](CSprite& s, uint32_t c) { s.FillRectCByAlphaOpacity(1, 1, 7, 3, c, 255); },
         [](CSprite& s, uint32_t c) { s.FillRectCByAlpha(1, 1, 7, 3, c); }},
    };
    for (const Pair& pair : pairs) {
        // b is filled pixel by pixel from a, so both start from the same image before the two
        // forms run.
        CSprite a = RandomSprite(9, 5), b;
        ASSERT_TRUE(b.Create(9, 5, false));
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 9; ++x) *b.PixelAt(x, y) = *a.PixelAt(x, y);
        const uint32_t c = RandomPixel();
        pair.opacityForm(a, c);
        pair.fullForm(b, c);
        EXPECT_EQ(Pixels(a), Pixels(b)) << pair.name;
    }
}

// The reference fills compare pixel (x + i, y + j) with reference pixel
// (rx + i, ry + j) over the ClipBlit-clipped rectangle. Small palettes make
// equal pixels common.
TEST_F(RectFillTest, ReferenceFillsMatchTheRule) {
    using Call = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t, uint32_t);
    // call is a pointer to the CSprite member under test. whereEqual chooses whether matching or
    // differing pixels are written. bits is both the comparison mask and the mask of bits
    // replaced, so the C forms ignore alpha and keep it.
    struct Op {
        const char* name;
        Call call;
        bool whereEqual;
        uint32_t bits;
    };
    const Op ops[] = {
        {"FillWhereDiffers", &CSprite::FillWhereDiffers, false, 0xFFFFFFFFu},
        {"FillCWhereDiffers", &CSprite::FillCWhereDiffers, false, 0x00FFFFFFu},
        {"FillWhereEqual", &CSprite::FillWhereEqual, true, 0xFFFFFFFFu},
        {"FillCWhereEqual", &CSprite::FillCWhereEqual, true, 0x00FFFFFFu},
    };
    // Three palette entries share the colour 0x102030 and differ only in alpha. Comparing alpha or
    // not therefore decides the outcome often.
    const uint32_t palette[] = {0x00000000, 0xFF000000, 0x80102030, 0xFF102030, 0x00102030};
    for (const Op& op : ops) {
        for (int trial = 0; trial < 150; ++trial) {
            CSprite s, ref;
            // The reference gets its own random size, so the fill rectangle and reference offset
            // often run past one image or the other.
            ASSERT_TRUE(s.Create(RandomIn(1, 17), RandomIn(1, 7), false));
            ASSERT_TRUE(ref.Create(RandomIn(1, 17), RandomIn(1, 7), false));
            for (int32_t y = 0; y < s.GetHeight(); ++y)
                for (int32_t x = 0; x < s.GetWidth(); ++x) *s.PixelAt(x, y) = palette[rng() % 5];
            for (int32_t y = 0; y < ref.GetHeight(); ++y)
                for (int32_t x = 0; x < ref.GetWidth(); ++x) *ref.PixelAt(x, y) = palette[rng() % 5];
            RandomClip(s);
            const Rect r{RandomIn(-5, 18), RandomIn(-3, 8), RandomIn(-1, 20), RandomIn(-1, 9)};
            const int32_t rx = RandomIn(-5, 18), ry = RandomIn(-3, 8);
            const uint32_t value = RandomPixel();
            const std::vector<uint32_t> expected =
                ModelBlit(s, Pixels(s), r, ref, rx, ry, [&](uint32_t p, uint32_t q) {
                    // A pixel is written only when its equality with the reference under bits
                    // matches whereEqual. Only the masked bits take value.
                    const bool same = ((p ^ q) & op.bits) == 0;
                    if (same != op.whereEqual) return p;
                    return (p & ~op.bits) | (value & op.bits);
                });
            (s.*op.call)(r.x, r.y, ref, rx, ry, r.w, r.h, value);
            ASSERT_EQ(Pixels(s), expected) << op.name << " trial " << trial;
        }
    }
}

// Draws the sprite as rows of '#' (the fill value) and '.' for reading.
std::vector<std::string> Picture(const CSprite& s, uint32_t value) {
    // Each image row becomes one string, '#' where the pixel equals value exactly. Comparing
    // pictures shows the wrong region at a glance.
    std::vector<std::string> rows;
    for (int32_t y = 0; y < s.GetHeight(); ++y) {
        std::string row;
        for (int32_t x = 0; x < s.GetWidth(); ++x) row += *s.PixelAt(x, y) == value ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST_F(RectFillTest, FillOutsideRectStrips) {
    struct Case {
        const char* name;
        Rect outer, inner;
        std::vector<std::string> picture;
    };
    // In the last case, the left strip runs from the outer left edge to the inner left edge
    // (columns 0 to 5) over outer rows 0 to 2. The top strip covers inner columns 6 and 7 from the
    // outer top to the inner top (rows 0 to 3). Nothing lies right of the inner rectangle or below
    // it.
    const Case cases[] = {
        {"frame around an inner rectangle",
         {1, 1, 7, 5},
         {3, 2, 3, 2},
         {"..........", ".#######..", ".##...##..", ".##...##..", ".#######..", ".#######..", ".........."}},
        {"inner equal to outer writes nothing",
         {1, 1, 7, 5},
         {1, 1, 7, 5},
         {"..........", "..........", "..........", "..........", "..........", "..........", ".........."}},
        // Left and right take the outer height; top and bottom only the inner
        // columns, which here lie partly outside the outer rectangle.
        {"inner overhanging to the right and below",
         {1, 1, 4, 3},
         {3, 2, 5, 4},
         {"..........", ".#######..", ".##.......", ".##.......", "..........", "..........", ".........."}},
        {"inner entirely right of the outer",
         {0, 0, 3, 3},
         {6, 4, 2, 2},
         {"########..", "########..", "########..", "......##..", "..........", "..........", ".........."}},
    };
    for (const Case& c : cases) {
        CSprite s;
        // Each case starts from a new 10x7 sprite, and only pixels equal to the fill value count
        // as '#'.
        ASSERT_TRUE(s.Create(10, 7, false));
        s.FillOutsideRect(c.outer.x, c.outer.y, c.outer.w, c.outer.h, c.inner.x, c.inner.y, c.inner.w, c.inner.h,
                          0xFF00FF00);
        EXPECT_EQ(Picture(s, 0xFF00FF00), c.picture) << c.name;
    }
}

TEST_F(RectFillTest, FillOutsideRectAndFillAllIfReadyWaitForTheLibrary) {
    CSprite s;
    ASSERT_TRUE(s.Create(6, 4, false));
    // The later picture shows the clip as columns 1 to 4 and rows 1 to 2, so the last two
    // arguments act as exclusive right and bottom edges.
    s.SetClipRect(1, 1, 5, 3);
    // With the library reset, both calls below must leave the image untouched.
    raster_test::ResetRasterLibrary();
    s.FillOutsideRect(0, 0, 6, 4, 2, 2, 1, 1, 0xFFFFFFFF);
    s.FillAllIfReady(0xFFFFFFFF);
    InitRasterLibrary(1);
    // The picture after InitRasterLibrary shows the calls made before it did nothing and were not
    // deferred.
    EXPECT_EQ(Picture(s, 0xFFFFFFFF), std::vector<std::string>({"......", "......", "......", "......"}));
    s.FillAllIfReady(0xFFFFFFFF);  // only the clip rectangle
    EXPECT_EQ(Picture(s, 0xFFFFFFFF), std::vector<std::string>({"......", ".####.", ".####.", "......"}));
}

TEST_F(RectFillTest, FillsOnASpriteWithoutAnImageDoNothing) {
    // A default-constructed sprite has no image. The fills below must return without creating one.
    CSprite s;
    s.FillRect(0, 0, 10, 10, 0xFFFFFFFF);
    s.FillRectOpacity(0, 0, 10, 10, 0xFFFFFFFF, 100);
    s.FillAllIfReady(0xFFFFFFFF);
    s.FillOutsideRect(-5, -5, 20, 20, 0, 0, 1, 1, 0xFFFFFFFF);
    EXPECT_FALSE(s.HasImage());
}

}  // namespace
