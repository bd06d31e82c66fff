/*
 * Tests CSprite, a 32-bit pixel image with a clip rectangle, an optional opacity mask and one
 * storage block, together with the free clipping helpers and the size rule. SpriteTest starts the
 * raster library before each test, because the guarded operations do nothing until it is started.
 * SpriteNotReadyTest resets the library and restarts it afterwards, so later tests still find it
 * ready. Table rows check the storage layout, resize growth, clipping at int32 extremes, 16.16
 * fixed-point stretch steps and mask bit pairs. Random loops with fixed seeds check invariants
 * rather than exact values, so any failure can be reproduced.
 */
#include "raster/surface/sprite/Sprite.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/Sanitizers.h"

namespace {

// Gives tests the fields that only the indexed conversion sets.
class TestSprite : public CSprite {
public:
    // Writes the raw flags word, which GetDepthCode then reports. ClipBlitIndexed reads it to
    // choose how many pixels a source word holds; the tests use codes 1 to 4.
    void SetDepthCode(uint32_t code) { m_flags = code; }
    // Start of the storage block, so a test can check that pixels begin at its first byte.
    const unsigned char* StorageStart() const { return m_storage.GetBuffer(); }
};

// Each test starts from a ready library; InitRasterLibrary(1) is the call that makes it ready (0
// does not, see the not-ready test).
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override { InitRasterLibrary(1); }
};

class SpriteNotReadyTest : public ::testing::Test {
protected:
    // Reset before each test so that the guarded operations see an unstarted library. TearDown
    // restarts it so that the following tests are unaffected.
    void SetUp() override { raster_test::ResetRasterLibrary(); }
    void TearDown() override { InitRasterLibrary(1); }
};

// Every field a default, released, moved-from or refused sprite must show. A stale pointer or clip
// value left behind by any of these paths fails here.
void ExpectEmpty(const CSprite& s) {
    EXPECT_FALSE(s.HasImage());
    EXPECT_EQ(s.GetPixels(), nullptr);
    EXPECT_EQ(s.GetPixelOrigin(), nullptr);
    EXPECT_EQ(s.GetWidth(), 0);
    EXPECT_EQ(s.GetHeight(), 0);
    EXPECT_EQ(s.GetStride(), 0);
    EXPECT_EQ(s.GetClipLeft(), 0);
    EXPECT_EQ(s.GetClipTop(), 0);
    EXPECT_EQ(s.GetClipRight(), 0);
    EXPECT_EQ(s.GetClipBottom(), 0);
    EXPECT_EQ(s.GetOpacityMask(), nullptr);
    EXPECT_EQ(s.GetFlags(), 0u);
    EXPECT_EQ(s.GetStorageSize(), 0u);
}

// ---- Construction and storage ----

TEST_F(SpriteTest, DefaultAndReleasedSpritesAreEmpty) {
    CSprite s;
    ExpectEmpty(s);
    ASSERT_TRUE(s.Create(3, 2, true));
    s.Release();
    ExpectEmpty(s);
    s.Release();  // nothing to release
    ExpectEmpty(s);
}

// Storage is the pixels, 4 spare bytes and one mask byte per 16 x 4 cell, reserved even before any
// mask is built. For 17 x 5 that is 340 + 4 + ceil(17/16) * ceil(5/4) = 340 + 4 + 2 * 2 = 348
// bytes. For 16 x 4 it is 256 + 4 + 1 = 261.
TEST_F(SpriteTest, CreateLaysOutPixelsMaskAreaAndSpare) {
    struct Case {
        int32_t w, h;
        bool opaque;
        uint32_t bytes;  // w*h*4 + 4 + ceil(w/16)*ceil(h/4)
    };
    // A zero side leaves no pixels and no mask cells, so 0 x 7 and 33 x 0 need only the 4 spare
    // bytes.
    const Case cases[] = {{17, 5, true, 17 * 5 * 4 + 4 + 2 * 2}, {16, 4, false, 256 + 4 + 1}, {1, 1, true, 4 + 4 + 1},
                          {0, 7, false, 4}, {33, 0, true, 4}};
    for (const Case& c : cases) {
        CSprite s;
        ASSERT_TRUE(s.Create(c.w, c.h, c.opaque)) << c.w << "x" << c.h;
        EXPECT_EQ(s.GetStorageSize(), c.bytes) << c.w << "x" << c.h;
        EXPECT_EQ(s.GetWidth(), c.w);
        EXPECT_EQ(s.GetHeight(), c.h);
        EXPECT_EQ(s.GetStride(), c.w);
        EXPECT_EQ(s.GetPixels(), s.GetPixelOrigin());
        EXPECT_EQ(s.GetClipRight(), c.w);
        EXPECT_EQ(s.GetClipBottom(), c.h);
        // A fresh image is all 0xFFFFFFFF when opaque is asked for and all zero otherwise.
        for (int32_t i = 0; i < c.w * c.h; ++i) ASSERT_EQ(s.GetPixels()[i], c.opaque ? 0xFFFFFFFFu : 0u);
    }
}

// Unlike 0 x 7, a 0 x 0 image allocates no block (size 0) yet reports an image and a non-null
// pixel pointer.
TEST_F(SpriteTest, CreateZeroByZeroHasADummyImageAndNoBlock) {
    CSprite s;
    ASSERT_TRUE(s.Create(0, 0, false));
    EXPECT_TRUE(s.HasImage());
    EXPECT_NE(s.GetPixels(), nullptr);
    EXPECT_EQ(s.GetStorageSize(), 0u);
    EXPECT_FALSE(s.Create(0, 0, false));  // it counts as having an image
    s.Release();
    ExpectEmpty(s);
}

// Create only works on an empty sprite; on one that has an image it fails and leaves the pointer
// and the old contents as they were.
TEST_F(SpriteTest, CreateRefusesAnImageOrANegativeSizeOrMoreThan32BitBytes) {
    CSprite s;
    ASSERT_TRUE(s.Create(10, 10, false));
    s.GetPixels()[5] = 0x12345678;
    uint32_t* before = s.GetPixels();
    EXPECT_FALSE(s.Create(10, 10, true));
    EXPECT_EQ(s.GetPixels(), before);
    EXPECT_EQ(s.GetPixels()[5], 0x12345678u);
    EXPECT_EQ(s.GetPixels()[6], 0u);

    // 65536 x 16384 and 32768 x 32768 are both 2^30 pixels, which is 2^32 bytes and no longer fits
    // in 32 bits. INT32_MAX squared is far past that.
    const int32_t refused[][2] = {{-1, 5}, {5, -1}, {-1, -1}, {65536, 16384}, {INT32_MAX, INT32_MAX}, {32768, 32768}};
    for (const auto& r : refused) {
        CSprite e;
        EXPECT_FALSE(e.Create(r[0], r[1], false)) << r[0] << "x" << r[1];
        ExpectEmpty(e);
    }
}

// Plain TEST: the size rule is a free function and needs no started library. As the rows show,
// sides below 16384 pass; wider strips pass only up to 500000 wide and 256 high; any height of
// 16384 fails. Negative sides pass here and are refused by creation instead.
TEST(SpriteSizeRule, AcceptsSmallSidesAndShortStrips) {
    struct Case {
        int32_t w, h;
        bool allowed;
    };
    const Case cases[] = {
        {16383, 16383, true}, {16384, 256, true},  {16384, 257, false},  {500000, 256, true}, {500001, 1, false},
        {256, 16384, false},  {1, 16384, false},   {100, 100, true},     {0, 0, true},        {-1, 10, true},
        {10, -1, true},       {16384, 0, true},    {500000, 257, false}, {-1, -1, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSpriteSizeAllowed(c.w, c.h), c.allowed) << c.w << "x" << c.h;
}

// The -3 x 4 row fails although IsSpriteSizeAllowed accepts negative sides. Each refused sprite
// must stay fully empty.
TEST_F(SpriteTest, CreateWithinLimitsAppliesTheSizeRule) {
    CSprite a, b, c, d;
    EXPECT_TRUE(a.CreateWithinLimits(16384, 256, false));
    EXPECT_FALSE(b.CreateWithinLimits(16384, 257, false));
    EXPECT_FALSE(c.CreateWithinLimits(500001, 1, false));
    EXPECT_FALSE(d.CreateWithinLimits(-3, 4, false));
    ExpectEmpty(b);
    ExpectEmpty(c);
    ExpectEmpty(d);
}

// The block is sized in multiples of 262144 and must be larger than needed + 4, where needed is
// the pixel bytes plus the mask cells. For 100 x 100 that is 40000 + 7 * 25 = 40175; for 256 x 256
// it is 262144 + 16 * 64 = 263168, which needs two steps.
TEST_F(SpriteTest, ResizeGrowsInQuarterMebibyteStepsAndNeverShrinks) {
    struct Step {
        int32_t w, h;
        uint32_t blockBytes;  // expected block size after the resize
    };
    const Step steps[] = {
        {100, 100, 262144},  // needed 40175
        {200, 200, 262144},  // needed 160650 keeps the block
        {256, 256, 524288},  // needed 263168
        {10, 10, 524288},    // smaller: the block stays
        {0, 0, 524288},
    };
    // TestSprite only so that StorageStart is reachable.
    TestSprite s;
    for (const Step& st : steps) {
        ASSERT_TRUE(s.ResizeUncleared(st.w, st.h)) << st.w;
        EXPECT_EQ(s.GetStorageSize(), st.blockBytes) << st.w << "x" << st.h;
        EXPECT_EQ(s.GetWidth(), st.w);
        EXPECT_EQ(s.GetStride(), st.w);
        // Whatever the block size, the pixels sit at its first byte.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(s.GetPixels()), s.StorageStart());
    }
    // needed + 4 exactly 262144 (160 x 408: 261120 + 10 x 102) is not enough.
    CSprite exact;
    // 160 x 408 needs 261120 + 1020 = 262140 bytes; with the 4 spare bytes that is exactly 262144,
    // and that is not enough for a single step.
    ASSERT_TRUE(exact.ResizeUncleared(160, 408));
    EXPECT_EQ(exact.GetStorageSize(), 524288u);
}

// A resize resets the clip to the full new image and drops the mask and the depth code.
// RecreateIfReady, unlike ResizeUncleared, zeroes the pixels.
TEST_F(SpriteTest, ResizeResetsClipMaskAndDepthAndRecreateClears) {
    TestSprite s;
    ASSERT_TRUE(s.Create(32, 8, true));
    s.SetClipRect(2, 2, 5, 5);
    s.BuildOpacityMask();
    s.SetDepthCode(3);
    ASSERT_NE(s.GetOpacityMask(), nullptr);
    ASSERT_TRUE(s.ResizeUncleared(16, 4));
    EXPECT_EQ(s.GetOpacityMask(), nullptr);
    EXPECT_EQ(s.GetDepthCode(), 0u);
    EXPECT_EQ(s.GetClipLeft(), 0);
    EXPECT_EQ(s.GetClipTop(), 0);
    EXPECT_EQ(s.GetClipRight(), 16);
    EXPECT_EQ(s.GetClipBottom(), 4);

    // Set all 64 pixels so that any pixel not cleared by the recreate shows up.
    for (int32_t i = 0; i < 64; ++i) s.GetPixels()[i] = 0xFFFFFFFF;
    ASSERT_TRUE(s.RecreateIfReady(8, 8));
    for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(s.GetPixels()[i], 0u);
}

// Negative sizes and sizes the rule forbids fail for both resize paths, and the 4 x 4 image and
// its first pixel survive.
TEST_F(SpriteTest, ResizeRefusesNegativeAndRuledOutSizesAndKeepsTheImage) {
    CSprite s;
    ASSERT_TRUE(s.ResizeUncleared(4, 4));
    s.GetPixels()[0] = 0xAABBCCDD;
    const int32_t refused[][2] = {{-1, 4}, {4, -1}, {16384, 257}, {500001, 1}};
    for (const auto& r : refused) {
        EXPECT_FALSE(s.ResizeUncleared(r[0], r[1]));
        EXPECT_FALSE(s.RecreateIfReady(r[0], r[1]));
    }
    EXPECT_EQ(s.GetWidth(), 4);
    EXPECT_EQ(s.GetPixels()[0], 0xAABBCCDDu);
}

// A resize that cannot get its new block must leave the old image usable.
// Runs in a child process whose address space is limited so that the big
// allocation fails; returns 0 when the old image survived. The address
// sanitizer aborts on a failed allocation instead of throwing, so its build
// skips the test.
#if !defined(OC_TEST_ADDRESS_SANITIZER)
int ResizeUnderMemoryLimit() {
    // The return codes tell which step failed: 2 the first resize, 3 the address-space limit, 4 no
    // bad_alloc, 5 geometry or block changed, 6 pixel contents changed. The 64 x 64 image needs
    // 16384 + 64 bytes, so its block is 262144.
    CSprite s;
    if (!s.ResizeUncleared(64, 64)) return 2;
    // Values differ from pixel to pixel, so a moved or overwritten pixel is detected.
    for (int32_t i = 0; i < 64 * 64; ++i) s.GetPixels()[i] = static_cast<uint32_t>(i) * 2654435761u;
    const uint32_t* before = s.GetPixels();
    // Room for what the process has plus 64 MiB, far less than the 1 GiB asked for.
    if (!testsupport::LimitAddressSpaceToCurrentPlus(uint64_t{64} << 20)) return 3;
    bool threw = false;
    try {
        // 16000 x 16000 x 4 is 1,024,000,000 bytes, which is far past the 64 MiB allowed.
        s.ResizeUncleared(16000, 16000);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    if (!threw) return 4;
    if (s.GetPixels() != before || s.GetWidth() != 64 || s.GetHeight() != 64 || s.GetStorageSize() != 262144)
        return 5;
    for (int32_t i = 0; i < 64 * 64; ++i)
        if (s.GetPixels()[i] != static_cast<uint32_t>(i) * 2654435761u) return 6;
    return 0;
}
#endif

TEST_F(SpriteTest, FailedResizeAllocationKeepsTheOldImage) {
#if defined(OC_TEST_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer aborts on a failed allocation instead of throwing";
#else
    // Runs in a death-test child so that the address-space limit never reaches the test runner.
    // std::_Exit passes the code out without running destructors or atexit handlers.
    EXPECT_EXIT(std::_Exit(ResizeUnderMemoryLimit()), ::testing::ExitedWithCode(0), "");
#endif
}

// Moving hands over the same pixel pointer and clip and leaves the source empty. Move assignment
// also replaces the target's own 1 x 1 image.
TEST_F(SpriteTest, MoveHandsTheBlockOver) {
    CSprite a;
    ASSERT_TRUE(a.Create(5, 3, true));
    uint32_t* pixels = a.GetPixels();
    CSprite b(std::move(a));
    ExpectEmpty(a);
    EXPECT_EQ(b.GetPixels(), pixels);
    EXPECT_EQ(b.GetWidth(), 5);
    CSprite c;
    ASSERT_TRUE(c.Create(1, 1, false));
    c = std::move(b);
    ExpectEmpty(b);
    EXPECT_EQ(c.GetPixels(), pixels);
    EXPECT_EQ(c.GetClipRight(), 5);
}

// ---- Ready guard ----

TEST_F(SpriteNotReadyTest, GuardedOperationsDoNothingBeforeStartUp) {
    CSprite s;
    EXPECT_FALSE(s.CreateWithinLimits(4, 4, true));
    EXPECT_FALSE(s.ResizeUncleared(4, 4));
    EXPECT_FALSE(s.RecreateIfReady(4, 4));
    ExpectEmpty(s);

    // The image is opaque, so a working GetPixelRGB would give 0xFFFFFF inside it. The all-zero
    // results show that the query, the mask and the transparency check are guarded.
    ASSERT_TRUE(s.Create(4, 4, true));  // Create itself is not guarded
    s.BuildOpacityMask();
    EXPECT_EQ(s.GetOpacityMask(), nullptr);
    EXPECT_FALSE(s.IsTransparentIfReady());
    for (int32_t y = -1; y <= 4; ++y)
        for (int32_t x = -1; x <= 4; ++x) EXPECT_EQ(s.GetPixelRGB(x, y), 0u);

    // Level 0 is not enough; the recreate stays refused until InitRasterLibrary(1) succeeds.
    InitRasterLibrary(0);  // still not ready
    EXPECT_FALSE(s.RecreateIfReady(4, 4));
    EXPECT_TRUE(InitRasterLibrary(1));
    EXPECT_TRUE(s.RecreateIfReady(4, 4));
    // RecreateIfReady zeroed the opaque pixels, so every alpha is 0 and the image is transparent.
    EXPECT_TRUE(s.IsTransparentIfReady());
}

// ---- Clipping ----

TEST_F(SpriteTest, SetClipRectClampsToTheImage) {
    struct Case {
        int32_t l, t, r, b;
        int32_t el, et, er, eb;
    };
    // Each coordinate is clamped to 0..width or 0..height. The rows show how a right or bottom
    // edge below its left or top ends up.
    const Case cases[] = {
        {-5, -5, 1000, 1000, 0, 0, 100, 50},  // clamped to the image
        {60, 10, 40, 20, 60, 10, 60, 20},     // right before left: empty
        {10, 5, -1, -1, 10, 5, 0, 0},         // negative right/bottom: 0
        {200, 70, 300, 300, 100, 50, 100, 50},
        {1, 2, 3, 4, 1, 2, 3, 4},
    };
    CSprite s;
    ASSERT_TRUE(s.Create(100, 50, false));
    for (const Case& c : cases) {
        s.SetClipRect(c.l, c.t, c.r, c.b);
        EXPECT_EQ(s.GetClipLeft(), c.el) << c.l;
        EXPECT_EQ(s.GetClipTop(), c.et) << c.t;
        EXPECT_EQ(s.GetClipRight(), c.er) << c.r;
        EXPECT_EQ(s.GetClipBottom(), c.eb) << c.b;
    }
}

// ClipRect intersects x, y, w, h with the clip and returns the new width. For the top-left
// overhang, x -10 moves to 0 and w 30 drops to 20. In the huge row INT32_MIN + INT32_MAX is -1, so
// the rectangle ends before the clip and the result must be empty without overflowing.
// ClipRectToBounds takes the same clip as arguments and must agree.
TEST_F(SpriteTest, ClipRectTable) {
    struct Case {
        const char* name;
        int32_t clip[4];
        int32_t x, y, w, h;
        int32_t ex, ey, ew, eh;
    };
    const Case cases[] = {
        {"top-left overhang", {0, 0, 100, 100}, -10, -10, 30, 30, 0, 0, 20, 20},
        {"right of the clip", {0, 0, 100, 100}, 150, 0, 10, 10, 150, 0, 0, 0},
        {"inside", {10, 10, 50, 50}, 20, 20, 5, 6, 20, 20, 5, 6},
        {"cut at both sides", {10, 10, 50, 50}, 0, 0, 100, 100, 10, 10, 40, 40},
        {"ends before the clip", {10, 10, 50, 50}, 0, 0, 10, 100, 10, 10, 0, 0},
        {"negative width", {0, 0, 100, 100}, 20, 20, -5, 10, 20, 20, 0, 0},
        {"huge values do not overflow", {0, 0, 100, 100}, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, 0},
        {"huge extent", {0, 0, 100, 100}, 5, 5, INT32_MAX, INT32_MAX, 5, 5, 95, 95},
    };
    CSprite s;
    ASSERT_TRUE(s.Create(100, 100, false));
    for (const Case& c : cases) {
        s.SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        int32_t x = c.x, y = c.y, w = c.w, h = c.h;
        const int32_t result = s.ClipRect(x, y, w, h);
        EXPECT_EQ(result, c.ew) << c.name;
        EXPECT_EQ(w, c.ew) << c.name;
        EXPECT_EQ(h, c.eh) << c.name;
        // When the result is empty, x and y are not specified, so they are not checked.
        if (c.ew != 0) {
            EXPECT_EQ(x, c.ex) << c.name;
            EXPECT_EQ(y, c.ey) << c.name;
        }
        int32_t bx = c.x, by = c.y, bw = c.w, bh = c.h;
        EXPECT_EQ(ClipRectToBounds(c.clip[0], c.clip[1], c.clip[2], c.clip[3], bx, by, bw, bh), c.ew) << c.name;
        EXPECT_EQ(bw, c.ew) << c.name;
        EXPECT_EQ(bh, c.eh) << c.name;
    }
}

// ClipBlit clips against the destination clip and the source image and moves both origins
// together. For "destination left and top cut", dx 5 against clip left 10 cuts 5 columns, so sx
// goes from 0 to 5 and w from 20 to 15; dy 0 against top 10 gives sy 10 and h 10.
TEST_F(SpriteTest, ClipBlitTable) {
    struct Case {
        const char* name;
        int32_t dx, dy, sx, sy, w, h;
        int32_t edx, edy, esx, esy, ew, eh;
    };
    // Destination 100 x 80 with clip 10, 10, 90, 70; source 40 x 30.
    const Case cases[] = {
        {"inside", 20, 20, 0, 0, 40, 30, 20, 20, 0, 0, 40, 30},
        {"source left overhang moves the destination", 20, 20, -3, 0, 10, 5, 23, 20, 0, 0, 7, 5},
        {"source top overhang", 20, 20, 0, -4, 10, 10, 20, 24, 0, 0, 10, 6},
        {"source right and bottom cut", 20, 20, 35, 25, 10, 10, 20, 20, 35, 25, 5, 5},
        {"destination left and top cut move the source", 5, 0, 0, 0, 20, 20, 10, 10, 5, 10, 15, 10},
        {"destination right and bottom cut", 85, 65, 0, 0, 20, 20, 85, 65, 0, 0, 5, 5},
        {"source wholly outside", 20, 20, 50, 0, 10, 10, 0, 0, 0, 0, 0, 0},
        {"overhang larger than the width", 20, 20, -20, 0, 10, 10, 0, 0, 0, 0, 0, 0},
        {"destination wholly outside", 95, 20, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0},
        {"extreme values", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, 0, 0, 0},
    };
    CSprite dst, src;
    ASSERT_TRUE(dst.Create(100, 80, false));
    ASSERT_TRUE(src.Create(40, 30, false));
    dst.SetClipRect(10, 10, 90, 70);
    for (const Case& c : cases) {
        int32_t dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
        dst.ClipBlit(dx, dy, src, sx, sy, w, h);
        EXPECT_EQ(w, c.ew) << c.name;
        EXPECT_EQ(h, c.eh) << c.name;
        // Positions after an empty result are not specified.
        if (c.ew == 0) continue;
        EXPECT_EQ(dx, c.edx) << c.name;
        EXPECT_EQ(dy, c.edy) << c.name;
        EXPECT_EQ(sx, c.esx) << c.name;
        EXPECT_EQ(sy, c.esy) << c.name;
    }
}

// Whatever goes in, a non-empty result lies inside the clip rectangle and the
// source image.
TEST_F(SpriteTest, ClipBlitResultsStayInBoundsOnRandomInput) {
    // Fixed seed, so every run sees the same 20000 cases. The ranges include negative and inverted
    // clips and negative sizes.
    std::mt19937 rng(1234);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    CSprite dst, src;
    ASSERT_TRUE(dst.Create(64, 48, false));
    ASSERT_TRUE(src.Create(37, 21, false));
    for (int n = 0; n < 20000; ++n) {
        dst.SetClipRect(pick(-5, 70), pick(-5, 50), pick(-5, 70), pick(-5, 50));
        int32_t dx = pick(-80, 80), dy = pick(-80, 80), sx = pick(-60, 60), sy = pick(-60, 60);
        int32_t w = pick(-10, 90), h = pick(-10, 90);
        const int32_t odx = dx, osx = sx, ody = dy, osy = sy;
        dst.ClipBlit(dx, dy, src, sx, sy, w, h);
        // Empty is all or nothing: if either extent is 0, both are.
        if (w == 0 || h == 0) {
            ASSERT_EQ(w, 0);
            ASSERT_EQ(h, 0);
            continue;
        }
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        ASSERT_GE(dx, dst.GetClipLeft());
        ASSERT_LE(dx + w, dst.GetClipRight());
        ASSERT_GE(dy, dst.GetClipTop());
        ASSERT_LE(dy + h, dst.GetClipBottom());
        ASSERT_GE(sx, 0);
        ASSERT_LE(sx + w, 37);
        ASSERT_GE(sy, 0);
        ASSERT_LE(sy + h, 21);
        // dx - sx and dy - sy keep their input values, so every clip cut moved both origins by the
        // same amount.
        ASSERT_EQ(dx - sx, odx - osx);  // the copy is not shifted
        ASSERT_EQ(dy - sy, ody - osy);
    }
}

// ClipBlitToBounds clips only the destination against the given bounds and returns the new dx, not
// the width. In the first call dx -5 becomes 0, sx 100 becomes 105, w 20 - 5 = 15 is cut to 10 at
// the right bound, and h is cut to 10 - 3 = 7. The source is checked against no image, so sx may
// lie far outside.
TEST_F(SpriteTest, ClipBlitToBoundsClipsTheDestinationOnly) {
    int32_t dx = -5, dy = 3, sx = 100, sy = 200, w = 20, h = 10;
    EXPECT_EQ(ClipBlitToBounds(0, 0, 10, 10, dx, dy, sx, sy, w, h), 0);  // new dx is 0 here, and not empty
    EXPECT_EQ(sx, 105);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 7);
    dx = 4, dy = 3, sx = 0, sy = 0, w = 20, h = 10;
    // The left bound 2 lies before dx 4, so dx stays 4 and is returned.
    EXPECT_EQ(ClipBlitToBounds(2, 0, 10, 10, dx, dy, sx, sy, w, h), 4);
    dx = 40, dy = 3, sx = 0, sy = 0, w = 20, h = 10;
    EXPECT_EQ(ClipBlitToBounds(0, 0, 10, 10, dx, dy, sx, sy, w, h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// The source width counts words, and the depth code sets the pixels per word: 32, 16, 8 or 4 for
// codes 1 to 4. The first source row is a header, so the height left is one less. For 1 bit, 6
// words make 192 pixels, so sx 180 leaves 12 columns, and 4 rows leave 3. A width one word smaller
// than each working row, or a code outside 1 to 4, gives nothing.
TEST_F(SpriteTest, ClipBlitIndexedUsesPixelsPerWordAndSkipsTheHeader) {
    struct Case {
        const char* name;
        uint32_t depth;
        int32_t widthWords, height;
        int32_t sx, sy, w, h;
        int32_t ew, eh;
    };
    const Case cases[] = {
        {"1 bit: 6 words are 192 pixels", 1, 6, 4, 180, 0, 50, 50, 12, 3},
        {"2 bits: 8 words are 128 pixels", 2, 8, 10, 120, 5, 50, 50, 8, 4},
        {"4 bits: 20 words are 160 pixels", 3, 20, 3, 0, 0, 200, 200, 160, 2},
        {"8 bits: 260 words are 1040 pixels", 4, 260, 2, 1000, 0, 2000, 5, 40, 1},
        {"8 bits but 259 words: header does not fit", 4, 259, 10, 0, 0, 5, 5, 0, 0},
        {"1 bit but 5 words", 1, 5, 10, 0, 0, 5, 5, 0, 0},
        {"depth code 0 is not indexed", 0, 300, 10, 0, 0, 5, 5, 0, 0},
        {"depth code 5 is unknown", 5, 300, 10, 0, 0, 5, 5, 0, 0},
        {"header row only", 2, 8, 1, 0, 0, 5, 5, 0, 0},
    };
    CSprite dst;
    // The destination is large enough that only the source limits the result.
    ASSERT_TRUE(dst.Create(4000, 100, false));
    for (const Case& c : cases) {
        TestSprite src;
        ASSERT_TRUE(src.Create(c.widthWords, c.height, false));
        src.SetDepthCode(c.depth);
        int32_t dx = 0, dy = 0, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
        dst.ClipBlitIndexed(dx, dy, src, sx, sy, w, h);
        EXPECT_EQ(w, c.ew) << c.name;
        EXPECT_EQ(h, c.eh) << c.name;
    }
}

// Inputs and outputs of ClipBlitStretched. The steps and starts are 16.16 fixed-point positions in
// source pixels, held as int64.
struct StretchResult {
    int32_t dx, dy, dw, dh;
    int64_t stepX, stepY, startX, startY;
    int32_t sx, sy, sw, sh;
};

StretchResult Stretch(const CSprite& dst, const CSprite& src, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                      int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    // Steps and starts are preset to -1, so a test can see whether the call wrote them.
    StretchResult r{dx, dy, dw, dh, -1, -1, -1, -1, sx, sy, sw, sh};
    dst.ClipBlitStretched(r.dx, r.dy, r.dw, r.dh, r.stepX, r.stepY, r.startX, r.startY, src, r.sx, r.sy, r.sw, r.sh);
    return r;
}

// In the first call, 10 source columns into 100 give a step of 10 * 65536 / 100 = 6553
// (truncated). The start is half a step, 3276, plus one step for each of the 50 columns clipped
// off at dx -50. Vertically 10 into 10 gives a step of 65536 and a start of 32768.
TEST_F(SpriteTest, ClipBlitStretchedWorkedExamples) {
    CSprite dst, src;
    ASSERT_TRUE(dst.Create(200, 100, false));
    ASSERT_TRUE(src.Create(10, 10, false));

    // Ten source pixels into 100 at dx = -50: the left half is clipped away.
    StretchResult r = Stretch(dst, src, -50, 0, 100, 10, 0, 0, 10, 10);
    EXPECT_EQ(r.stepX, 6553);
    EXPECT_EQ(r.startX, 3276 + 50 * 6553);
    EXPECT_EQ(r.dx, 0);
    EXPECT_EQ(r.dw, 50);
    EXPECT_EQ(r.stepY, 65536);
    EXPECT_EQ(r.startY, 32768);

    // Source overhang on the left: 2 of 10 source columns gone, so 20 of 100
    // destination columns.
    r = Stretch(dst, src, 0, 0, 100, 10, -2, 0, 10, 10);
    EXPECT_EQ(r.sx, 0);
    EXPECT_EQ(r.sw, 8);
    EXPECT_EQ(r.dx, 20);
    EXPECT_EQ(r.dw, 80);
    EXPECT_EQ(r.stepX, 8 * 65536 / 80);

    // Source overhang at the bottom: rows 5..14 of a 10-row source.
    r = Stretch(dst, src, 0, 0, 10, 40, 0, 5, 10, 10);
    EXPECT_EQ(r.sh, 5);
    EXPECT_EQ(r.dh, 20);
    EXPECT_EQ(r.stepY, 65536 / 4);

    // Destination cut at the bottom and the clip's top.
    dst.SetClipRect(0, 30, 200, 50);
    // The clip top 30 cuts 10 rows off dy 20, so the start is half a step (8192) plus 10 steps.
    // The clip bottom 50 leaves dh 20.
    r = Stretch(dst, src, 0, 20, 10, 40, 0, 0, 10, 10);
    EXPECT_EQ(r.dy, 30);
    EXPECT_EQ(r.dh, 20);
    EXPECT_EQ(r.startY, 65536 / 4 / 2 + 10 * (65536 / 4));
    dst.SetClipRect(0, 0, 200, 100);

    // Empty source: outputs untouched apart from dw = dh = 0.
    r = Stretch(dst, src, 0, 0, 10, 10, 0, 0, 0, 10);
    EXPECT_EQ(r.dw, 0);
    EXPECT_EQ(r.dh, 0);
    EXPECT_EQ(r.stepX, -1);
    EXPECT_EQ(r.startX, -1);

    // A source rectangle wholly right of the image.
    r = Stretch(dst, src, 0, 0, 100, 10, 12, 0, 3, 10);
    EXPECT_EQ(r.dw, 0);
    EXPECT_EQ(r.dh, 0);
}

// Every sample a kernel takes for the clipped rectangle lies inside the clipped
// source rectangle and the source image; wide sources (beyond the 32767 that
// 32-bit steps allow) and extreme ratios included.
TEST_F(SpriteTest, ClipBlitStretchedNeverSamplesOutsideTheSource) {
    struct Source {
        int32_t w, h;
    };
    // The wide sources (40000, 65536, 500000) pass the size rule as short strips. The 3 x 70000
    // source is refused by IsSpriteSizeAllowed, yet plain Create accepts it.
    const Source sources[] = {{1, 1}, {10, 7}, {40000, 1}, {65536, 2}, {500000, 1}, {3, 70000}};
    std::mt19937 rng(99);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    auto anyOf = [&](std::initializer_list<int32_t> v) { return *(v.begin() + pick(0, int32_t(v.size()) - 1)); };
    CSprite dst;
    ASSERT_TRUE(dst.Create(300, 200, false));
    for (const Source& s : sources) {
        CSprite src;
        ASSERT_TRUE(src.Create(s.w, s.h, false));
        for (int n = 0; n < 5000; ++n) {
            dst.SetClipRect(pick(-10, 300), pick(-10, 200), pick(0, 310), pick(0, 210));
            auto extent = [&](int32_t size) {
                // Extents near 65536 and INT32_MAX are chosen to reach the edges of the 16.16
                // arithmetic.
                return anyOf({pick(-5, 5), pick(1, size + 5), size, 65535, 65536, 70000, INT32_MAX, 1, 2});
            };
            auto origin = [&](int32_t size) {
                return anyOf({pick(-size - 5, size + 5), 0, -70000, 70000, INT32_MIN, pick(-3, 3)});
            };
            const int32_t dx = anyOf({pick(-400, 400), -65537, 65537, 0}), dy = anyOf({pick(-400, 400), 0});
            const int32_t dw = extent(400), dh = extent(300);
            const int32_t sx = origin(s.w), sy = origin(s.h), sw = extent(s.w), sh = extent(s.h);
            const StretchResult r = Stretch(dst, src, dx, dy, dw, dh, sx, sy, sw, sh);
            if (r.dw <= 0 || r.dh <= 0) {
                ASSERT_EQ(r.dw, 0);
                ASSERT_EQ(r.dh, 0);
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "src " << s.w << "x" << s.h << " d " << dx << "," << dy << ","
                                              << dw << "," << dh << " s " << sx << "," << sy << "," << sw << ","
                                              << sh);
            ASSERT_GE(r.dx, dst.GetClipLeft());
            ASSERT_LE(r.dx + r.dw, dst.GetClipRight());
            ASSERT_GE(r.dy, dst.GetClipTop());
            ASSERT_LE(r.dy + r.dh, dst.GetClipBottom());
            ASSERT_GT(r.sw, 0);
            ASSERT_GT(r.sh, 0);
            ASSERT_GE(r.sx, 0);
            ASSERT_GE(r.sy, 0);
            // int64 so that sx + sw cannot overflow before the comparison.
            ASSERT_LE(int64_t(r.sx) + r.sw, s.w);
            ASSERT_LE(int64_t(r.sy) + r.sh, s.h);
            // Samples grow with i, so the first and the last bound them all.
            const int64_t firstX = r.startX >> 16, lastX = (r.startX + int64_t(r.dw - 1) * r.stepX) >> 16;
            const int64_t firstY = r.startY >> 16, lastY = (r.startY + int64_t(r.dh - 1) * r.stepY) >> 16;
            ASSERT_GE(r.stepX, 0);
            ASSERT_GE(r.stepY, 0);
            ASSERT_GE(firstX, 0);
            ASSERT_LT(lastX, r.sw);
            ASSERT_GE(firstY, 0);
            ASSERT_LT(lastY, r.sh);
        }
    }
}

TEST_F(SpriteTest, ClipBlitStretchedWideSourceScalesWithoutOverflow) {
    // 40000 source columns into 100: 40000 x 65536 is past 32 bits; the step
    // is 400 pixels.
    CSprite dst, src;
    ASSERT_TRUE(dst.Create(100, 1, false));
    ASSERT_TRUE(src.Create(40000, 1, false));
    const StretchResult r = Stretch(dst, src, 0, 0, 100, 1, 0, 0, 40000, 1);
    EXPECT_EQ(r.dw, 100);
    EXPECT_EQ(r.stepX, int64_t(40000) * 65536 / 100);
    EXPECT_EQ(r.startX, r.stepX / 2);
    // The step is 40000 * 65536 / 100 = 26214400, exactly 400 columns. The last sample is at 99.5
    // steps, which is column 39800.
    EXPECT_EQ((r.startX + 99 * r.stepX) >> 16, 39800);
}

// ---- Mask and queries ----

TEST_F(SpriteTest, OpacityMaskOfSeventeenByFiveHasOneInformativeByte) {
    // The mask lies right after the pixels and holds one byte per 16 x 4 cell, two bits per 4 x 4
    // block, so a 17-wide image has a mask stride of 2. Cell 0 covers four whole opaque blocks,
    // which gives 10 10 10 10 = 0xAA. The partial column and the partial row group count as mixed
    // (00).
    CSprite s;
    ASSERT_TRUE(s.Create(17, 5, true));
    s.BuildOpacityMask();
    const uint8_t* mask = s.GetOpacityMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(s.GetMaskStride(), 2);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.GetPixels() + 17 * 5), mask);
    EXPECT_EQ(mask[0], 0xAA);  // four opaque blocks
    EXPECT_EQ(mask[1], 0x00);  // column 16 is not a whole block
    EXPECT_EQ(mask[2], 0x00);  // row 4 is not a whole group
    EXPECT_EQ(mask[3], 0x00);
}

// The bit pairs are 10 for opaque, 01 for transparent and 00 for mixed, with the first block in
// the top bits. Only the alpha byte counts, so 0x00FFFFFF is transparent. Row group 0 gives
// opaque, transparent, mixed (alpha 0x80) and mixed (one 0xFE pixel) = 10 01 00 00 = 0x90. The
// second cell has blocks 4 and 5 and two absent blocks that read as 00.
TEST_F(SpriteTest, OpacityMaskBitPairs) {
    // 24 x 8: one whole cell and a partial cell of two blocks per row group.
    CSprite s;
    ASSERT_TRUE(s.Create(24, 8, false));
    auto fillBlock = [&](int32_t bx, int32_t by, uint32_t v) {
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) *s.PixelAt(bx * 4 + x, by * 4 + y) = v;
    };
    // Row group 0: opaque, transparent, mixed, opaque-but-one | opaque, transparent with colour.
    fillBlock(0, 0, 0xFF000000);
    fillBlock(1, 0, 0x00000000);
    fillBlock(2, 0, 0x80FFFFFF);
    fillBlock(3, 0, 0xFF123456);
    *s.PixelAt(15, 3) = 0xFE123456;
    fillBlock(4, 0, 0xFFFFFFFF);
    fillBlock(5, 0, 0x00FFFFFF);
    // Row group 1: all opaque but the last block has one transparent pixel.
    for (int32_t b = 0; b < 6; ++b) fillBlock(b, 1, 0xFF000000);
    *s.PixelAt(23, 7) = 0x00000000;
    s.BuildOpacityMask();
    const uint8_t* m = s.GetOpacityMask();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[0], 0x90);  // 10 01 00 00
    EXPECT_EQ(m[1], 0x90);  // 10 01 | two absent blocks
    EXPECT_EQ(m[2], 0xAA);
    EXPECT_EQ(m[3], 0x80);  // 10 00 (mixed)

    // The mask is a snapshot: pixels changed later do not change it; a resize drops it.
    fillBlock(0, 0, 0);
    EXPECT_EQ(m[0], 0x90);
    ASSERT_TRUE(s.ResizeUncleared(24, 8));
    EXPECT_EQ(s.GetOpacityMask(), nullptr);
}

// Only the alpha byte decides, so alpha 1 at (7, 8) already counts as ink. The rectangle is first
// cut to the clip, and an empty cut counts as transparent. IsTransparentIfReady tests the whole
// image.
TEST_F(SpriteTest, IsRectTransparent) {
    CSprite s;
    ASSERT_TRUE(s.Create(10, 10, false));
    for (int32_t i = 0; i < 100; ++i) s.GetPixels()[i] = 0x00FFFFFF;  // colour without alpha
    EXPECT_TRUE(s.IsRectTransparent(0, 0, 10, 10));
    EXPECT_TRUE(s.IsTransparentIfReady());
    *s.PixelAt(7, 8) = 0x01000000;
    EXPECT_FALSE(s.IsRectTransparent(0, 0, 10, 10));
    EXPECT_FALSE(s.IsTransparentIfReady());
    EXPECT_TRUE(s.IsRectTransparent(0, 0, 7, 10));
    EXPECT_FALSE(s.IsRectTransparent(7, 8, 1, 1));
    s.SetClipRect(0, 0, 5, 5);
    EXPECT_TRUE(s.IsRectTransparent(6, 6, 4, 4));  // wholly outside the clip
    EXPECT_TRUE(s.IsRectTransparent(-100, -100, 50, 50));
}

// Coordinates outside the image, including the int32 extremes, and an empty sprite all give 0
// rather than reading memory.
TEST_F(SpriteTest, GetPixelRGBClearsAlphaAndIsZeroOutside) {
    CSprite s;
    ASSERT_TRUE(s.Create(3, 2, false));
    *s.PixelAt(2, 1) = 0x12345678;
    EXPECT_EQ(s.GetPixelRGB(2, 1), 0x345678u);
    const int32_t outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT32_MAX, 0}, {0, INT32_MIN}};
    for (const auto& p : outside) EXPECT_EQ(s.GetPixelRGB(p[0], p[1]), 0u) << p[0] << "," << p[1];
    CSprite empty;
    EXPECT_EQ(empty.GetPixelRGB(0, 0), 0u);
}

// AndPixels changes only the pixels inside the clip (1..3 on both axes); the rest keep 0xFFFFFFFF.
// CountMatchingPixels compares a and b under the mask and also stays inside a's clip. Outside it,
// 0xFFFFFFFF and 0x0000FF00 agree under 0x0000FF00, yet only the 4 clip pixels count. At offset 2,
// 2 just pixel (2, 2) is both in the clip and in the rectangle.
TEST_F(SpriteTest, AndPixelsAndCountMatchingPixels) {
    CSprite a, b;
    ASSERT_TRUE(a.Create(4, 4, true));
    ASSERT_TRUE(b.Create(4, 4, false));
    a.SetClipRect(1, 1, 3, 3);
    a.AndPixels(0, 0, 4, 4, 0xFF00FF00);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(*a.PixelAt(x, y), inside ? 0xFF00FF00u : 0xFFFFFFFFu) << x << "," << y;
        }
    for (int32_t i = 0; i < 16; ++i) b.GetPixels()[i] = 0x0000FF00;
    // Within the clip the green bytes match, alpha differs.
    EXPECT_EQ(a.CountMatchingPixels(0, 0, b, 0, 0, 4, 4, 0x0000FF00), 4);
    EXPECT_EQ(a.CountMatchingPixels(0, 0, b, 0, 0, 4, 4, 0xFF00FF00), 0);
    EXPECT_EQ(a.CountMatchingPixels(2, 2, b, 0, 0, 4, 4, 0x0000FF00), 1);
    EXPECT_EQ(a.CountMatchingPixels(0, 0, b, 5, 0, 4, 4, 0), 0);  // nothing left
}

}  // namespace
