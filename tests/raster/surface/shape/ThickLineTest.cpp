// Thick-line fills: the worked rows, the axis-parallel rectangles, clipping
// at the sprite's and the clip rectangle's edges, and on random segments the
// band's geometry: no pixel is written farther than a pixel and a half outside
// the band, and every pixel well inside it is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/raster/RasterTestSupport.h"

namespace thick_line_test {

using raster_test::Filled;
using raster_test::Pixels;

constexpr uint32_t kBack = 0x01020304u, kInk = 0xFF80FF40u;

// Columns written in row y, as [first, last] runs.
std::vector<std::pair<int32_t, int32_t>> Runs(const CSprite& s, int32_t y) {
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t x = 0; x < s.GetWidth(); ++x) {
        if (*s.PixelAt(x, y) != kInk) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

std::vector<int32_t> InkedRows(const CSprite& s) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < s.GetHeight(); ++y)
        if (!Runs(s, y).empty()) rows.push_back(y);
    return rows;
}

std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; ++i) v.push_back(i);
    return v;
}

using Member = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);

class ThickLineTest : public raster_test::ReadyLibraryTest {};

TEST_F(ThickLineTest, AxisParallelSegmentsFillOneRectangle) {
    for (Member member : {&CSprite::FillThickLine, &CSprite::FillThickLineInner}) {
        CSprite s = Filled(12, 12, kBack);
        (s.*member)(80, 32, 80, 96, 48, kInk);  // vertical: 3 x 4 at (3, 2)
        EXPECT_EQ(InkedRows(s), Range(2, 5));
        for (int32_t y = 2; y <= 5; ++y) EXPECT_EQ(Runs(s, y), (std::vector<std::pair<int32_t, int32_t>>{{3, 5}}));
        CSprite t = Filled(12, 12, kBack);
        (t.*member)(150, 70, 40, 70, 40, kInk);  // horizontal: 6 columns from 2, 2 rows from 3
        EXPECT_EQ(InkedRows(t), Range(3, 4));
        EXPECT_EQ(Runs(t, 3), (std::vector<std::pair<int32_t, int32_t>>{{2, 7}}));
    }
}

TEST_F(ThickLineTest, WorkedDiagonal) {
    CSprite s = Filled(40, 30, kBack);
    s.FillThickLine(80, 96, 480, 320, 96, kInk);
    EXPECT_EQ(InkedRows(s), Range(4, 22));
    EXPECT_EQ(Runs(s, 4), (std::vector<std::pair<int32_t, int32_t>>{{5, 7}}));
    ASSERT_FALSE(Runs(s, 9).empty());
    EXPECT_EQ(Runs(s, 9).front().first, 3);

    CSprite inner = Filled(40, 30, kBack);
    inner.FillThickLineInner(80, 96, 480, 320, 96, kInk);
    EXPECT_EQ(InkedRows(inner), Range(4, 20));
    EXPECT_EQ(Runs(inner, 4), (std::vector<std::pair<int32_t, int32_t>>{{6, 7}}));
}

// A first row whose centre lies above the top corner: the next row's edges
// start from the corners, so a steep left edge ends at the left corner's
// column (2) and does not run on past it to column 0.
TEST_F(ThickLineTest, FirstRowAboveTheTopCorner) {
    CSprite s = Filled(40, 40, kBack);
    s.FillThickLine(47, 394, 205, 366, 98, kInk);
    ASSERT_FALSE(Runs(s, 21).empty());
    EXPECT_EQ(Runs(s, 21).front().first, 2);
    for (int32_t y = 0; y < 40; ++y) EXPECT_NE(*s.PixelAt(0, y), kInk) << y;
}

// On random segments in every direction the written pixels follow the band:
// its points are P + s u + t n with 0 <= s <= length along the segment and
// -m <= t <= f across it (n the normal the half f lies along).
TEST_F(ThickLineTest, RandomSegmentsFollowTheBand) {
    std::mt19937 rng(246);
    for (int trial = 0; trial < 300; ++trial) {
        const int32_t a = int32_t(rng() % 640), b = int32_t(rng() % 640);
        const int32_t c = int32_t(rng() % 640), d = int32_t(rng() % 640);
        if (a == c || b == d) continue;
        const int32_t e = 1 + int32_t(rng() % 200);
        const double f = e / 2, m = e - e / 2 - 1;
        const double len = std::hypot(double(c - a), double(d - b));
        const double ux = (c - a) / len, uy = (d - b) / len, nx = (d - b) / len, ny = -(c - a) / len;
        for (const bool inner : {false, true}) {
            CSprite s = Filled(40, 40, kBack);
            if (inner)
                s.FillThickLineInner(a, b, c, d, e, kInk);
            else
                s.FillThickLine(a, b, c, d, e, kInk);
            const double out = 24, in = inner ? 32 : 24;  // 1/16 pixel
            for (int32_t y = 0; y < 40; ++y)
                for (int32_t x = 0; x < 40; ++x) {
                    const double px = 16.0 * x + 8 - a, py = 16.0 * y + 8 - b;
                    const double along = px * ux + py * uy, across = px * nx + py * ny;
                    const uint32_t p = *s.PixelAt(x, y);
                    ASSERT_TRUE(p == kBack || p == kInk);
                    if (p == kInk) {
                        ASSERT_TRUE(along > -out && along < len + out && across > -m - out && across < f + out)
                            << "trial " << trial << (inner ? " inner" : "") << " stray pixel " << x << "," << y;
                    } else {
                        ASSERT_FALSE(along > in && along < len - in && across > -m + in && across < f - in)
                            << "trial " << trial << (inner ? " inner" : "") << " hole at " << x << "," << y;
                    }
                }
        }
    }
}

// Swapping the end points moves the half of width f to the other side.
TEST_F(ThickLineTest, SwappedEndsMirrorTheBand) {
    CSprite s = Filled(40, 30, kBack), t = Filled(40, 30, kBack);
    s.FillThickLine(80, 96, 480, 320, 33, kInk);
    t.FillThickLine(480, 320, 80, 96, 33, kInk);
    // A band of 16 / 32 sixteenths either side: the start's side gains one
    // sixteenth; the two fills differ in a few edge pixels only.
    int32_t differ = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) differ += *s.PixelAt(x, y) != *t.PixelAt(x, y);
    EXPECT_LT(differ, 12);
}

// Spans are cut at the sprite's edges (both fills reach column 0 when the
// band goes past the left edge) and stay within the clip rectangle's rows
// and columns.
TEST_F(ThickLineTest, ClippingAtEdges) {
    for (Member member : {&CSprite::FillThickLine, &CSprite::FillThickLineInner}) {
        const bool inner = member == &CSprite::FillThickLineInner;
        CSprite s = Filled(20, 20, kBack);
        (s.*member)(-200, 0, 100, 300, 160, kInk);  // reaches past the left edge
        bool leftReached = false;
        for (int32_t y = 0; y < 20; ++y) {
            const auto runs = Runs(s, y);
            if (runs.empty()) continue;
            leftReached |= runs.front().first == 0;
        }
        EXPECT_TRUE(leftReached);

        CSprite r = Filled(20, 20, kBack);
        (r.*member)(200, 0, 500, 300, 160, kInk);  // past the right edge
        bool rightReached = false;
        for (int32_t y = 0; y < 20; ++y)
            if (!Runs(r, y).empty()) rightReached |= Runs(r, y).back().second == 19;
        EXPECT_TRUE(rightReached);

        // With a clip rectangle the pixels outside it keep their values, and
        // inside it the fill equals the unclipped one.
        CSprite full = Filled(30, 30, kBack), clipped = Filled(30, 30, kBack);
        (full.*member)(40, 20, 420, 400, 200, kInk);
        clipped.SetClipRect(7, 9, 19, 21);
        (clipped.*member)(40, 20, 420, 400, 200, kInk);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                const bool inside = x >= 7 && x < 19 && y >= 9 && y < 21;
                ASSERT_EQ(*clipped.PixelAt(x, y), inside ? *full.PixelAt(x, y) : kBack)
                    << (inner ? "inner " : "") << x << "," << y;
            }
    }
}

}  // namespace thick_line_test
