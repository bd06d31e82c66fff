// The frame rectangle against an exact reference: the area of each pixel that
// the band of the frame covers, worked out in double precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/panels/FrameRect.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

class FrameRectTest : public ::testing::Test {
protected:
    void SetUp() override { InitRasterLibrary(1); }
    void TearDown() override { InitRasterLibrary(1); }

    // A black w x h sprite with alpha 0x80 (the frame keeps alpha).
    static void Blank(CSprite& s, int32_t w, int32_t h) {
        ASSERT_TRUE(s.Create(w, h, false));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) *s.PixelAt(x, y) = 0x80000000u;
    }
};

double Overlap(double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); }

// The covered share of pixel (px, py): the outer rectangle minus the inner
// one, both in pixels.
double Coverage(int32_t px, int32_t py, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t t) {
    const int32_t v = t >> 1;
    const double ol = (left - v) / 16.0, ot = (top - v) / 16.0;
    const double orr = (right + t - v) / 16.0, ob = (bottom + t - v) / 16.0;
    const double il = (left + t - v) / 16.0, it = (top + t - v) / 16.0;
    const double ir = (right - v) / 16.0, ib = (bottom - v) / 16.0;
    const double outer = Overlap(px, px + 1, ol, orr) * Overlap(py, py + 1, ot, ob);
    const double inner = ir > il && ib > it ? Overlap(px, px + 1, il, ir) * Overlap(py, py + 1, it, ib) : 0;
    return outer - inner;
}

TEST_F(FrameRectTest, CoverageMatchesTheExactBandAtEveryLevel) {
    struct Frame {
        int32_t left, top, right, bottom, thickness;
    };
    // Whole pixels, half pixels (the one-pixel frame around (0, 0)-(10, 10)
    // covers -0.5 .. 0.5 around each edge) and odd sixteenths.
    const Frame frames[] = {{32, 32, 192, 160, 32}, {0, 0, 160, 160, 16}, {37, 45, 202, 182, 20},
                            {21, 19, 250, 77, 7}};
    const int32_t levels[] = {0, 1, 2, 4, 8, 16};
    for (const Frame& f : frames) {
        for (const int32_t level : levels) {
            SCOPED_TRACE(testing::Message() << "frame " << f.left << "," << f.top << " t " << f.thickness
                                            << " level " << level);
            CSprite s;
            Blank(s, 20, 16);
            EXPECT_TRUE(DrawFrameRectOnSprite(s, f.left, f.top, f.right, f.bottom, f.thickness, 0xFFFFFF, level,
                                              nullptr, 255));
            double drawn = 0, exact = 0;
            for (int32_t y = 0; y < s.GetHeight(); ++y) {
                for (int32_t x = 0; x < s.GetWidth(); ++x) {
                    const uint32_t p = *s.PixelAt(x, y);
                    ASSERT_EQ(p >> 24, 0x80u) << "alpha kept at " << x << "," << y;
                    const double c = Coverage(x, y, f.left, f.top, f.right, f.bottom, f.thickness);
                    const int32_t value = int32_t((p >> 8) & 0xFF);
                    EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
                    if (level == 0) {
                        // Any coverage counts in full; a pixel the band
                        // misses stays untouched.
                        if (c >= 1.0) {
                            EXPECT_EQ(value, 255) << x << "," << y;
                        }
                        if (c == 0.0) {
                            EXPECT_EQ(value, 0) << x << "," << y;
                        }
                        continue;
                    }
                    // One sub-scanline misses at most 1/level of a row.
                    const double tolerance = 255.0 / level + 3;
                    EXPECT_NEAR(value, 255 * c, tolerance) << x << "," << y;
                    drawn += value / 255.0;
                    exact += c;
                }
            }
            // With sixteen sub-scanlines the whole frame's ink is within a
            // few percent of the exact area.
            if (level == 16) {
                EXPECT_NEAR(drawn, exact, exact * 0.02 + 0.5);
            }
        }
    }
}

TEST_F(FrameRectTest, RefusalsClipAndOutlines) {
    CSprite s;
    Blank(s, 16, 16);
    EXPECT_FALSE(DrawFrameRectOnSprite(s, 16, 16, 160, 160, 0, 0xFFFFFF, 4, nullptr, 255));
    EXPECT_FALSE(DrawFrameRectOnSprite(s, 16, 16, 160, 160, -16, 0xFFFFFF, 4, nullptr, 255));
    EXPECT_FALSE(DrawFrameRectOnSprite(s, 16, 16, 160, 160, 16, 0xFFFFFF, 3, nullptr, 255));
    EXPECT_FALSE(DrawFrameRectOnSprite(s, INT32_MAX - 8, 0, INT32_MAX - 4, 16, 16, 0xFFFFFF, 4, nullptr, 255))
        << "a frame beyond the coordinate range";
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(*s.PixelAt(x, y), 0x80000000u);

    // Clipped: only the clip rectangle changes.
    EXPECT_TRUE(DrawFrameRect(s, 4, 4, 6, 6, 16 * 5, 16 * 5, 16 * 12, 16 * 12, 16 * 8, 0xFFFFFF, 16, nullptr, 255));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 10 && y >= 4 && y < 10;
            if (!inside) {
                ASSERT_EQ(*s.PixelAt(x, y), 0x80000000u) << x << "," << y;
            }
        }
    EXPECT_NE(*s.PixelAt(4, 4), 0x80000000u);

    // A given outline is built into; none: the bound workspace's shape record.
    DiagramInfo outline;
    EXPECT_TRUE(DrawFrameRectOnSprite(s, 16, 16, 160, 160, 16, 0x102030, 8, &outline, 128));
    EXPECT_EQ(outline.GetCount(), 11u);
    CRasterWorkspace workspace;
    {
        RasterWorkspaceScope scope(workspace);
        EXPECT_TRUE(DrawFrameRectOnSprite(s, 16, 16, 160, 160, 16, 0x102030, 8, nullptr, 128));
    }
    EXPECT_EQ(workspace.ShapeOutline().GetCount(), 11u);

    // Not ready: nothing.
    CSprite untouched;
    Blank(untouched, 16, 16);
    raster_test::ResetRasterLibrary();
    EXPECT_FALSE(DrawFrameRectOnSprite(untouched, 16, 16, 160, 160, 16, 0xFFFFFF, 4, nullptr, 255));
    EXPECT_EQ(*untouched.PixelAt(1, 5), 0x80000000u);
}

}  // namespace
