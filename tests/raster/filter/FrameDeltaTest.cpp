// Frame-delta marking against a model of the runs (forced values compared,
// markers, copies into both sprites), over pictures that mostly repeat their
// reference; the forcing masks of every colour depth, the rejected depths,
// widths short of a run and the ready flag.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/raster/RasterTestSupport.h"

namespace frame_delta_test {

using raster_test::CopyPixels;
using raster_test::Filled;
using raster_test::Painted;
using raster_test::Pixels;

// Alpha forced, and the low 8 - bits / 3 bits of every colour channel below 24 bits.
uint32_t Mask(uint32_t bits) {
    if (bits >= 24) return 0xFF000000u;
    const uint32_t n = bits / 3, low = (1u << (8 - n)) - 1;
    return 0xFF000000u | low << 16 | low << 8 | low;
}

// The model on whole sprites: runs of eight from column x0 in rows y0..y0+h-1
// (reference and picture at the same coordinates).
void Model(std::vector<uint32_t>& ref, std::vector<uint32_t>& pic, int32_t stride, int32_t x0, int32_t y0, int32_t w,
           int32_t h, uint32_t mask, bool fullColour) {
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x + 8 <= x0 + w; x += 8) {
            bool same = true;
            for (int32_t k = 0; k < 8; ++k) same &= (pic[y * stride + x + k] | mask) == ref[y * stride + x + k];
            for (int32_t k = 0; k < 8; ++k) {
                uint32_t& p = pic[y * stride + x + k];
                if (same) {
                    p = fullColour ? 0x00FFFFFFu : 0u;
                } else {
                    const uint32_t v = p | mask;
                    ref[y * stride + x + k] = v;
                    p = fullColour && v == 0xFFFFFFFFu ? 0xFFFFFFFEu : v;
                }
            }
        }
}

class FrameDeltaTest : public raster_test::ReadyLibraryTest {};

TEST_F(FrameDeltaTest, MatchesTheRunModel) {
    std::mt19937 rng(245);
    const uint32_t depths[] = {0, 3, 6, 9, 12, 15, 18, 21, 24, 32};  // 0: the full-colour form
    for (int trial = 0; trial < 200; ++trial) {
        const uint32_t bits = depths[trial % std::size(depths)];
        const uint32_t mask = bits == 0 ? 0xFF000000u : Mask(bits);
        const int32_t sw = 20 + int32_t(rng() % 10), sh = 3 + int32_t(rng() % 5);
        // The reference mostly holds forced values (opaque white included);
        // the picture repeats it with a few changes, alpha-only ones among them.
        CSprite ref = Painted(sw, sh, [&](int32_t, int32_t) {
            const uint32_t r = rng();
            if (r % 11 == 0) return 0xFFFFFFFFu;
            return r % 13 == 0 ? r & 0x7FFFFFFFu : r | mask;
        });
        CSprite pic = Painted(sw, sh, [&](int32_t x, int32_t y) {
            const uint32_t p = *ref.PixelAt(x, y);
            switch (rng() % 40) {
                case 0: return static_cast<uint32_t>(rng());
                case 1: return p & 0x00FFFFFFu;
                case 2: return p ^ 0x00010000u;
                default: return p;
            }
        });
        std::vector<uint32_t> wantRef = Pixels(ref), wantPic = Pixels(pic);
        const int32_t x = int32_t(rng() % 5), y = int32_t(rng() % 2);
        const int32_t w = int32_t(rng() % 26), h = 1 + int32_t(rng() % 6);
        if (bits == 0)
            ref.MarkFrameDelta(x, y, pic, x, y, w, h);
        else
            ref.MarkFrameDeltaQuantized(x, y, pic, x, y, w, h, uint16_t(bits));
        const int32_t cw = std::min(w, sw - x), ch = std::min(h, sh - y);
        Model(wantRef, wantPic, sw, x, y, cw - cw % 8, ch, mask, bits == 0);
        ASSERT_EQ(Pixels(ref), wantRef) << "trial " << trial << " bits " << bits;
        ASSERT_EQ(Pixels(pic), wantPic) << "trial " << trial << " bits " << bits;
    }
}

TEST_F(FrameDeltaTest, WorkedCases) {
    // Quantized with 15 bits: the forced value is stored and left in the picture.
    {
        CSprite ref = Filled(8, 1, 0u), pic = Filled(8, 1, 0x12345678u);
        ref.MarkFrameDeltaQuantized(0, 0, pic, 0, 0, 8, 1, 15);
        EXPECT_EQ(Pixels(ref), Pixels(Filled(8, 1, 0xFF37577Fu)));
        EXPECT_EQ(Pixels(pic), Pixels(Filled(8, 1, 0xFF37577Fu)));
        // The same picture again now matches: marker 0.
        CSprite again = Filled(8, 1, 0x12345678u);
        ref.MarkFrameDeltaQuantized(0, 0, again, 0, 0, 8, 1, 15);
        EXPECT_EQ(Pixels(again), Pixels(Filled(8, 1, 0u)));
    }
    // Opaque white in a changed run, full colour: nudged in the picture only.
    {
        CSprite ref = Filled(8, 1, 0xFF000000u), pic = Filled(8, 1, 0xFFFFFFFFu);
        ref.MarkFrameDelta(0, 0, pic, 0, 0, 8, 1);
        EXPECT_EQ(Pixels(ref), Pixels(Filled(8, 1, 0xFFFFFFFFu)));
        EXPECT_EQ(Pixels(pic), Pixels(Filled(8, 1, 0xFFFFFFFEu)));
    }
    // A reference pixel below full alpha never matches, and becomes opaque.
    {
        CSprite ref = Filled(8, 1, 0x80102030u), pic = Filled(8, 1, 0x80102030u);
        ref.MarkFrameDelta(0, 0, pic, 0, 0, 8, 1);
        EXPECT_EQ(Pixels(ref), Pixels(Filled(8, 1, 0xFF102030u)));
        EXPECT_EQ(Pixels(pic), Pixels(Filled(8, 1, 0xFF102030u)));
    }
}

// Nothing changes: rejected depths, widths short of a run, the library not
// ready.
TEST_F(FrameDeltaTest, CallsThatChangeNothing) {
    std::mt19937 rng(8);
    const CSprite ref0 = Painted(16, 2, [&](int32_t, int32_t) { return static_cast<uint32_t>(rng()); });
    const CSprite pic0 = Painted(16, 2, [&](int32_t, int32_t) { return static_cast<uint32_t>(rng()); });
    auto check = [&](const char* name, auto call) {
        CSprite ref, pic;
        CopyPixels(ref0, ref);
        CopyPixels(pic0, pic);
        call(ref, pic);
        EXPECT_EQ(Pixels(ref), Pixels(ref0)) << name;
        EXPECT_EQ(Pixels(pic), Pixels(pic0)) << name;
    };
    for (uint16_t bits : {0, 1, 2, 4, 25, 27, 33, 48}) {
        check("bits", [&](CSprite& r, CSprite& p) { r.MarkFrameDeltaQuantized(0, 0, p, 0, 0, 16, 2, bits); });
    }
    check("width 7", [](CSprite& r, CSprite& p) { r.MarkFrameDelta(0, 0, p, 0, 0, 7, 2); });
    check("width 7 after clipping", [](CSprite& r, CSprite& p) { r.MarkFrameDelta(9, 0, p, 9, 0, 20, 2); });
    raster_test::ResetRasterLibrary();
    check("not ready", [](CSprite& r, CSprite& p) { r.MarkFrameDelta(0, 0, p, 0, 0, 16, 2); });
}

}  // namespace frame_delta_test
