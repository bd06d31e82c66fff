// The quadrilateral transform. Its geometry is checked against a model that
// places every source pixel at the exact bilinear blend of the corners and
// writes them in the walk order the flags choose; only destination pixels
// that some source pixel reaches within the stepping's rounding of a pixel
// edge are left out of the comparison. Beside it: the worked cases (the
// source's own rectangle, enlargements and reductions against the nearest
// stretch, mirrors and the flags), the wrap of corner coordinates, the
// refused sizes and each member's pixel rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/RasterTestSupport.h"

namespace {

constexpr uint32_t kUntouched = 0x5A5A5A5Au;

class QuadTransformTest : public raster_test::ReadyLibraryTest {};

struct Quad {
    int32_t x[4], y[4];  // top-left, top-right, bottom-left, bottom-right
};

void Draw(CSprite& target, const CSprite& source, const Quad& q, uint32_t flags) {
    target.TransformToQuadCopy(source, q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], flags);
}

// A source pixel that names its own position (never kUntouched, never transparent).
uint32_t Tag(int32_t x, int32_t y) { return 0xFF000000u | (uint32_t(y) << 12) | uint32_t(x); }

::testing::AssertionResult SamePixels(const CSprite& a, const CSprite& b) {
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (*a.PixelAt(x, y) != *b.PixelAt(x, y))
                return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << std::hex << *a.PixelAt(x, y)
                                                     << " vs " << *b.PixelAt(x, y);
    return ::testing::AssertionSuccess();
}

// ---- Geometry against the bilinear model ----

TEST_F(QuadTransformTest, PixelsLandOnTheBilinearBlendInWalkOrder) {
    const Quad quads[] = {
        {{4, 40, 4, 40}, {3, 3, 30, 30}},      // axis-aligned enlargement
        {{5, 17, 5, 17}, {2, 2, 9, 9}},        // reduction
        {{10, 50, 2, 44}, {4, 12, 40, 46}},    // general quad
        {{30, 6, 36, 2}, {5, 8, 44, 40}},      // mirrored left for right
        {{20, 40, 4, 56}, {2, 2, 44, 44}},     // keystone
        {{24, 48, 2, 26}, {2, 24, 26, 50}},    // turned by 45 degrees
        {{-20, 30, -10, 70}, {-15, -5, 40, 60}},  // partly beyond every edge
        {{40, 2, 8, 30}, {40, 8, 6, 44}},      // twisted (a bow tie)
    };
    std::mt19937 rng(234);
    for (const Quad& q : quads) {
        for (uint32_t flags = 0; flags < 4; ++flags) {
            // Prime sizes keep most landing points off pixel edges.
            const int32_t primes[] = {11, 13, 17, 19, 23};
            const int32_t W = primes[rng() % 5], H = primes[rng() % 5];
            SCOPED_TRACE("quad (" + std::to_string(q.x[0]) + "," + std::to_string(q.y[0]) + ") flags " +
                         std::to_string(flags) + " source " + std::to_string(W) + "x" + std::to_string(H));
            const CSprite source = raster_test::Painted(W, H, Tag);
            CSprite target = raster_test::Filled(52, 48, kUntouched);
            Draw(target, source, q, flags);

            // The model: exact landing points, written in walk order. The
            // stepping truncates each step to 1/65536 pixel, so a point within
            // (i + j) / 65536 of a pixel edge may land on either side: every
            // pixel it may reach becomes unknown.

            std::vector<uint32_t> model(52 * 48, kUntouched);
            std::vector<bool> unknown(52 * 48, false);
            for (int32_t jj = 0; jj < H; ++jj) {
                const int32_t j = (flags & 1) != 0 ? H - 1 - jj : jj;
                for (int32_t ii = 0; ii < W; ++ii) {
                    const int32_t i = (flags & 2) != 0 ? W - 1 - ii : ii;
                    const double s = double(i) / W, t = double(j) / H, eps = (i + j) / 65536.0 + 1e-9;
                    const double px = q.x[0] + (q.x[1] - q.x[0]) * s + (q.x[2] - q.x[0]) * t +
                                      (q.x[0] - q.x[1] - q.x[2] + q.x[3]) * s * t;
                    const double py = q.y[0] + (q.y[1] - q.y[0]) * s + (q.y[2] - q.y[0]) * t +
                                      (q.y[0] - q.y[1] - q.y[2] + q.y[3]) * s * t;
                    const int32_t x0 = int32_t(std::floor(px - eps)), x1 = int32_t(std::floor(px + eps));
                    const int32_t y0 = int32_t(std::floor(py - eps)), y1 = int32_t(std::floor(py + eps));
                    for (int32_t y = y0; y <= y1; ++y)
                        for (int32_t x = x0; x <= x1; ++x) {
                            if (x < 0 || y < 0 || x >= 52 || y >= 48) continue;
                            const size_t k = size_t(y * 52 + x);
                            if (x0 == x1 && y0 == y1) {
                                model[k] = Tag(i, j);
                            } else {
                                unknown[k] = true;
                            }
                        }
                }
            }
            int32_t compared = 0;
            for (int32_t y = 0; y < 48; ++y)
                for (int32_t x = 0; x < 52; ++x) {
                    const size_t k = size_t(y * 52 + x);
                    if (unknown[k]) continue;
                    ASSERT_EQ(*target.PixelAt(x, y), model[k]) << x << "," << y;
                    compared += model[k] != kUntouched;
                }
            EXPECT_GT(compared, 20);
        }
    }
}

// ---- Worked cases ----

TEST_F(QuadTransformTest, SourceRectangleCopiesPixelForPixel) {
    std::mt19937 rng(1);
    CSprite source;
    raster_test::MakeRandom(source, 13, 9, rng);
    for (uint32_t flags = 0; flags < 4; ++flags) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        CSprite target = raster_test::Filled(20, 16, kUntouched);
        target.TransformToQuad(source, 3, 2, 16, 2, 3, 11, 16, 11, flags);
        CSprite all = raster_test::Filled(20, 16, kUntouched);
        all.TransformToQuadCopy(source, 3, 2, 16, 2, 3, 11, 16, 11, flags);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const bool inside = x >= 3 && x < 16 && y >= 2 && y < 11;
                const uint32_t s = inside ? *source.PixelAt(x - 3, y - 2) : kUntouched;
                // TransformToQuad leaves the destination where the source is transparent.
                ASSERT_EQ(*target.PixelAt(x, y), inside && (s >> 24) == 0 ? kUntouched : s) << x << "," << y;
                ASSERT_EQ(*all.PixelAt(x, y), s) << x << "," << y;
            }
    }
}

TEST_F(QuadTransformTest, AxisAlignedQuadsAreNearestStretches) {
    const CSprite source = raster_test::Painted(16, 12, Tag);
    // Enlarged k times: source pixel (i, j) at (k i, k j), the rest untouched.
    for (int32_t k : {2, 3}) {
        SCOPED_TRACE("enlarged " + std::to_string(k));
        CSprite target = raster_test::Filled(16 * k + 2, 12 * k + 2, kUntouched);
        Draw(target, source, Quad{{1, 1 + 16 * k, 1, 1 + 16 * k}, {1, 1, 1 + 12 * k, 1 + 12 * k}}, 0);
        for (int32_t y = 0; y < target.GetHeight(); ++y)
            for (int32_t x = 0; x < target.GetWidth(); ++x) {
                const bool hit = x >= 1 && y >= 1 && (x - 1) % k == 0 && (y - 1) % k == 0 && x < 1 + 16 * k &&
                                 y < 1 + 12 * k;
                ASSERT_EQ(*target.PixelAt(x, y), hit ? Tag((x - 1) / k, (y - 1) / k) : kUntouched) << x << "," << y;
            }
    }
    // Halved: two source pixels meet on every destination pixel and the one
    // written last stays, the second of each pair in the forward walk: the
    // sample of the nearest stretch, which takes pixel centres.
    {
        const Quad q{{2, 10, 2, 10}, {1, 1, 7, 7}};
        CSprite stretched = raster_test::Filled(12, 8, kUntouched);
        stretched.DrawCopyStretched(2, 1, 8, 6, source, 0, 0, 16, 12);
        CSprite target = raster_test::Filled(12, 8, kUntouched);
        Draw(target, source, q, 0);
        EXPECT_TRUE(SamePixels(target, stretched));
    }
    // Reduced by 2 and 4 under every flag: the last pixel of each run along
    // the walk's direction (the first of the run where the walk runs back).
    for (int32_t k : {2, 4}) {
        SCOPED_TRACE("reduced " + std::to_string(k));
        const Quad q{{2, 2 + 16 / k, 2, 2 + 16 / k}, {1, 1, 1 + 12 / k, 1 + 12 / k}};
        CSprite target = raster_test::Filled(12, 8, kUntouched);
        for (uint32_t flags = 0; flags < 4; ++flags) {
            SCOPED_TRACE("flags " + std::to_string(flags));
            Draw(target, source, q, flags);
            for (int32_t y = 0; y < 12 / k; ++y)
                for (int32_t x = 0; x < 16 / k; ++x) {
                    const int32_t i = (flags & 2) != 0 ? k * x : k * x + k - 1;
                    const int32_t j = (flags & 1) != 0 ? k * y : k * y + k - 1;
                    ASSERT_EQ(*target.PixelAt(2 + x, 1 + y), Tag(i, j)) << x << "," << y;
                }
        }
    }
}

TEST_F(QuadTransformTest, SwappedCornersMirrorAndTheFlagsPickTheSurvivor) {
    const CSprite source = raster_test::Painted(6, 4, Tag);
    struct Case {
        const char* what;
        Quad q;
        bool mirrorX, mirrorY;
    };
    // A corner 6 pixels left of its partner: column i lands on 7 - i, the
    // column step being -1 from the corner at 7.
    const Case cases[] = {
        {"left for right", {{7, 1, 7, 1}, {0, 0, 4, 4}}, true, false},
        {"top for bottom", {{1, 7, 1, 7}, {4, 4, 0, 0}}, false, true},
        {"both: a half turn", {{7, 1, 7, 1}, {4, 4, 0, 0}}, true, true},
    };
    for (const Case& c : cases) {
        for (uint32_t flags = 0; flags < 4; ++flags) {
            SCOPED_TRACE(std::string(c.what) + " flags " + std::to_string(flags));
            CSprite target = raster_test::Filled(8, 5, kUntouched);
            Draw(target, source, c.q, flags);
            // Every source pixel lands on its own destination pixel here, so
            // the flags change nothing: the mirror of the source.
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 8; ++x) {
                    const int32_t i = c.mirrorX ? 7 - x : x - 1;
                    const int32_t j = c.mirrorY ? 4 - y : y;
                    const bool in = i >= 0 && i < 6 && j >= 0 && j < 4;
                    ASSERT_EQ(*target.PixelAt(x, y), in ? Tag(i, j) : kUntouched) << x << "," << y;
                }
        }
    }
    // All four corners on one pixel: every source pixel lands there and the
    // last one written stays, which the flags decide.
    for (uint32_t flags = 0; flags < 4; ++flags) {
        SCOPED_TRACE("point quad, flags " + std::to_string(flags));
        CSprite target = raster_test::Filled(4, 4, kUntouched);
        Draw(target, source, Quad{{2, 2, 2, 2}, {1, 1, 1, 1}}, flags);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const uint32_t last = Tag((flags & 2) != 0 ? 0 : 5, (flags & 1) != 0 ? 0 : 3);
                ASSERT_EQ(*target.PixelAt(x, y), x == 2 && y == 1 ? last : kUntouched) << x << "," << y;
            }
    }
}

TEST_F(QuadTransformTest, CornersCountModulo65536) {
    const CSprite source = raster_test::Painted(10, 8, Tag);
    const Quad base{{3, 15, 1, 19}, {2, 4, 12, 14}};
    CSprite expected = raster_test::Filled(24, 18, kUntouched);
    Draw(expected, source, base, 0);
    struct Case {
        const char* what;
        Quad q;
    };
    const Case cases[] = {
        {"all corners 65536 further", {{3 + 65536, 15 + 65536, 1 + 65536, 19 + 65536}, {2 - 65536, 4 - 65536, 12, 14}}},
        {"one corner 65536 further", {{3, 15 + 65536, 1, 19}, {2, 4, 12 - 131072, 14}}},
        {"high bits set", {{3 | 0x7FFF0000, 15, 1, 19 | int32_t(0x80000000u)}, {2, 4, 12, 14}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSprite target = raster_test::Filled(24, 18, kUntouched);
        Draw(target, source, c.q, 0);
        EXPECT_TRUE(SamePixels(target, expected));
    }
    // A difference of 32768 or more wraps to a negative one: a quad reaching
    // 65536 - 20 pixels to the right reaches 20 to the left.
    CSprite left = raster_test::Filled(40, 10, kUntouched);
    Draw(left, raster_test::Painted(20, 1, Tag), Quad{{30, 30 + 65516, 30, 30 + 65516}, {2, 2, 3, 3}}, 0);
    CSprite mirrored = raster_test::Filled(40, 10, kUntouched);
    Draw(mirrored, raster_test::Painted(20, 1, Tag), Quad{{30, 10, 30, 10}, {2, 2, 3, 3}}, 0);
    EXPECT_TRUE(SamePixels(left, mirrored));
    EXPECT_EQ(*left.PixelAt(30, 2), Tag(0, 0));
}

TEST_F(QuadTransformTest, RefusedSourcesDrawNothing) {
    CSprite target = raster_test::Filled(8, 4, kUntouched);
    CSprite wide = raster_test::Filled(16384, 1, 0xFF123456u);
    target.TransformToQuadCopy(wide, 0, 0, 8, 0, 0, 1, 8, 1, 0);
    CSprite empty = raster_test::Filled(4, 0, 0xFF123456u);
    target.TransformToQuadCopy(empty, 0, 0, 8, 0, 0, 1, 8, 1, 0);
    CSprite none;
    target.TransformToQuadCopy(none, 0, 0, 8, 0, 0, 1, 8, 1, 0);
    EXPECT_EQ(raster_test::Pixels(target), raster_test::Pixels(raster_test::Filled(8, 4, kUntouched)));
    // One column less is drawn: 16383 columns squeezed into 8.
    CSprite widest = raster_test::Filled(16383, 1, 0xFF123456u);
    target.TransformToQuadCopy(widest, 0, 0, 8, 0, 0, 1, 8, 1, 0);
    EXPECT_EQ(*target.PixelAt(7, 0), 0xFF123456u);
    // An empty destination takes nothing (and reads nothing).
    CSprite nothing;
    nothing.TransformToQuadCopy(widest, 0, 0, 8, 0, 0, 1, 8, 1, 0);
}

// ---- The members' pixel rules ----

TEST_F(QuadTransformTest, EveryMemberAppliesItsRule) {
    using Member = void (CSprite::*)(const CSprite&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     int32_t, uint32_t);
    struct Row {
        const char* name;
        Member member;
        uint32_t (*rule)(uint32_t s, uint32_t d);
    };
    const Row rows[] = {
        {"TransformToQuad", &CSprite::TransformToQuad, [](uint32_t s, uint32_t d) { return (s >> 24) != 0 ? s : d; }},
        {"TransformToQuadCopy", &CSprite::TransformToQuadCopy, [](uint32_t s, uint32_t) { return s; }},
        {"TransformToQuadAlpha", &CSprite::TransformToQuadAlpha,
         [](uint32_t s, uint32_t d) {
             const uint32_t a = s >> 24;
             return a == 0 ? d : a == 255 ? s : raster_test::LayOver(d, s, a);
         }},
        {"TransformToQuadMaxAlpha", &CSprite::TransformToQuadMaxAlpha,
         [](uint32_t s, uint32_t d) { return (s >> 24) > (d >> 24) ? s : d; }},
    };
    std::mt19937 rng(1234);
    CSprite source, canvas;
    raster_test::MakeRandom(source, 24, 20, rng);
    raster_test::MakeRandom(canvas, 30, 24, rng);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSprite target;
        raster_test::CopyPixels(canvas, target);
        (target.*row.member)(source, 4, 2, 28, 2, 4, 22, 28, 22, 0);
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                const uint32_t d = *canvas.PixelAt(x, y);
                const bool inside = x >= 4 && x < 28 && y >= 2 && y < 22;
                ASSERT_EQ(*target.PixelAt(x, y), inside ? row.rule(*source.PixelAt(x - 4, y - 2), d) : d)
                    << x << "," << y;
            }
    }
}

}  // namespace
