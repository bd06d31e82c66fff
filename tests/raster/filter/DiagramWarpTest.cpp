// Path-guided warps and their replacement-map forms: the blended patch against
// the textbook Coons formula, rectangles warped onto themselves, the map
// output against the drawn output, degenerate paths, and paths far larger than
// the canvas.
#include "raster/filter/DiagramWarp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "raster/diagram/WarpPath.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "tests/raster/RasterTestSupport.h"

namespace {

using raster_test::Fill;
using raster_test::Make;
using raster_test::MakeRandom;
using raster_test::Pixels;

class DiagramWarpTest : public raster_test::ReadyLibraryTest {};

constexpr uint32_t kBackground = 0x12345678u;

struct P {
    double x, y;
};

// A rectangle path in whole pixels (corners on pixel corners), from the
// top-left corner down the left edge, along the bottom, up the right edge and
// back along the top; `transposed` walks it the other way round.
void RectanglePath(DiagramInfo& path, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   bool transposed = false) {
    const int32_t l = left * 16, t = top * 16, r = right * 16, b = bottom * 16;
    path.Reset();
    path.SetStartPoint(l, t);
    if (!transposed) {
        path.AddLine(l, b, 1);
        path.AddSeparator();
        path.AddLine(r, b, 1);
        path.AddSeparator();
        path.AddLine(r, t, 1);
        path.AddSeparator();
        path.AddLine(l, t, 1);
    } else {
        path.AddLine(r, t, 1);
        path.AddSeparator();
        path.AddLine(r, b, 1);
        path.AddSeparator();
        path.AddLine(l, b, 1);
        path.AddSeparator();
        path.AddLine(l, t, 1);
    }
}

// A path with curved and bent sides, shifted by (dx, dy) sixteenths:
// side 1 a half circle bulging outward, side 2 a Line, side 3 and side 4 two
// Lines each. Its sides as point lists for the reference below.
struct CurvedSides {
    P centre1;   // side 1: half circle of radius 800 about centre1, angle -pi/2 down to -3pi/2
    P side2[2];  // P1 -> P2
    P side3[3];  // P2 -> P3, in path order
    P side4[3];  // P3 -> P0, in path order
};

CurvedSides CurvedPath(DiagramInfo& path, int32_t dx, int32_t dy) {
    CurvedSides s{{dx + 0.0, dy + 800.0},
                  {{dx + 0.0, dy + 1600.0}, {dx + 2000.0, dy + 1800.0}},
                  {{dx + 2000.0, dy + 1800.0}, {dx + 2400.0, dy + 600.0}, {dx + 1900.0, dy - 100.0}},
                  {{dx + 1900.0, dy - 100.0}, {dx + 900.0, dy - 400.0}, {dx + 0.0, dy + 0.0}}};
    path.Reset();
    path.SetStartPoint(dx, dy);
    path.AddCircleCurve(dx, dy + 1600, dx, dy + 800, 0, 1);
    path.AddSeparator();
    path.AddLine(dx + 2000, dy + 1800, 1);
    path.AddSeparator();
    path.AddLine(dx + 2400, dy + 600, 1);
    path.AddLine(dx + 1900, dy - 100, 1);
    path.AddSeparator();
    path.AddLine(dx + 900, dy - 400, 1);
    path.AddLine(dx, dy, 1);
    return s;
}

// The point at arc length t along a polyline.
template <size_t N>
P Along(const P (&pts)[N], double t) {
    for (size_t k = 0; k + 1 < N; ++k) {
        const double len = std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y);
        if (t <= len || k + 2 == N) {
            const double f = t / len;
            return {pts[k].x + (pts[k + 1].x - pts[k].x) * f, pts[k].y + (pts[k + 1].y - pts[k].y) * f};
        }
        t -= len;
    }
    return pts[N - 1];
}

template <size_t N>
double LengthOf(const P (&pts)[N]) {
    double l = 0;
    for (size_t k = 0; k + 1 < N; ++k) l += std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y);
    return l;
}

// The textbook Coons patch over the four sides, each parametrised by arc
// length: S1(v) from P0 to P1, S2(u) from P1 to P2, S3(v) from P3 to P2 and
// S4(u) from P0 to P3.
P Coons(const CurvedSides& s, double u, double v) {
    const double a = -std::numbers::pi / 2 - std::numbers::pi * v;
    const P s1 = {s.centre1.x + 800 * std::cos(a), s.centre1.y + 800 * std::sin(a)};
    const P s2 = Along(s.side2, u * LengthOf(s.side2));
    const P s3 = Along(s.side3, (1 - v) * LengthOf(s.side3));
    const P s4 = Along(s.side4, (1 - u) * LengthOf(s.side4));
    const P p0 = s.side4[2], p1 = s.side2[0], p2 = s.side2[1], p3 = s.side3[2];
    auto mix = [&](double P::*c) {
        return (1 - u) * (s1.*c) + u * (s3.*c) + (1 - v) * (s4.*c) + v * (s2.*c) -
               ((1 - u) * (1 - v) * (p0.*c) + (1 - u) * v * (p1.*c) + u * v * (p2.*c) + u * (1 - v) * (p3.*c));
    };
    return {mix(&P::x), mix(&P::y)};
}

// Distance from q to the outline of the quadrilateral c, negative inside.
double DistanceToQuad(P q, const P (&c)[4]) {
    bool inside = false;
    double best = 1e300;
    for (int k = 0; k < 4; ++k) {
        const P a = c[k], b = c[(k + 1) & 3];
        if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (b.x - a.x) * (q.y - a.y) / (b.y - a.y)) inside = !inside;
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        const double t = len2 > 0 ? std::clamp(((q.x - a.x) * ex + (q.y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(q.x - a.x - t * ex, q.y - a.y - t * ey));
    }
    return inside ? -best : best;
}

uint32_t MapPoint(uint32_t x, uint32_t y) { return kReplacementMapPoint | x << 17 | y << 2; }

// The sampled patch is the Coons patch: every mesh point of the blend that the
// warps walk equals the textbook formula over sides measured by arc length,
// with unequal cell counts across and along so that a swapped count shows.
TEST_F(DiagramWarpTest, MeshIsTheTextbookCoonsPatch) {
    DiagramInfo path;
    const CurvedSides sides = CurvedPath(path, 0, 0);
    WarpPathPatch patch;
    ASSERT_TRUE(BuildDiagramSegments(patch, path));
    for (const auto& [m, o] : {std::pair<uint32_t, uint32_t>{7, 5}, {3, 11}, {1, 1}}) {
        ResampleWarpPath(patch, path, m, o);
        for (uint32_t j = 0; j <= o; ++j)
            for (uint32_t i = 0; i <= m; ++i) {
                const double* col = *patch.columns.GetAt(i);
                const double* row = *patch.rows.GetAt(j);
                const P mesh = {col[0] + j * col[2] + row[0] + i * row[2], col[1] + j * col[3] + row[1] + i * row[3]};
                const P ref = Coons(sides, double(i) / m, double(j) / o);
                SCOPED_TRACE(testing::Message() << m << "x" << o << " point " << i << "," << j);
                EXPECT_NEAR(mesh.x, ref.x, 1e-6);
                EXPECT_NEAR(mesh.y, ref.y, 1e-6);
            }
    }
}

// The cells as drawn follow that patch: each pixel of a map written over the
// curved path names a cell whose textbook quadrilateral lies within 3/4 pixel
// of the pixel's centre, and every pixel whose centre lies that far inside a
// cell is written (no gaps between cells).
TEST_F(DiagramWarpTest, DrawnCellsFollowTheCoonsPatch) {
    DiagramInfo path;
    const int32_t dx = 1000, dy = 500;
    const CurvedSides sides = CurvedPath(path, dx, dy);
    CSprite map;
    Make(map, 220, 170);
    Fill(map, 0);
    const uint32_t m = 40, o = 30;
    ASSERT_TRUE(map.DiagramTransformToMap(0, 0, 220, 170, path, 0, 0, m, o, 0));
    auto cell = [&](uint32_t i, uint32_t j, P (&q)[4]) {
        q[0] = Coons(sides, double(i) / m, double(j) / o);
        q[1] = Coons(sides, double(i) / m, double(j + 1) / o);
        q[2] = Coons(sides, double(i + 1) / m, double(j + 1) / o);
        q[3] = Coons(sides, double(i + 1) / m, double(j) / o);
    };
    int written = 0;
    for (int32_t y = 0; y < map.GetHeight(); ++y)
        for (int32_t x = 0; x < map.GetWidth(); ++x) {
            const uint32_t v = *map.PixelAt(x, y);
            if (v == 0) continue;
            ++written;
            const uint32_t i = (v >> 17) & 0x1FFF, j = (v >> 2) & 0x1FFF;
            ASSERT_TRUE(i < m && j < o) << x << "," << y;
            P q[4];
            cell(i, j, q);
            EXPECT_LE(DistanceToQuad({16.0 * x + 8, 16.0 * y + 8}, q), 12.0) << "pixel " << x << "," << y;
        }
    EXPECT_GT(written, 10000);
    int inner = 0;
    for (uint32_t j = 0; j < o; ++j)
        for (uint32_t i = 0; i < m; ++i) {
            P q[4];
            cell(i, j, q);
            const int32_t x = int32_t((q[0].x + q[1].x + q[2].x + q[3].x) / 64);
            const int32_t y = int32_t((q[0].y + q[1].y + q[2].y + q[3].y) / 64);
            if (DistanceToQuad({16.0 * x + 8, 16.0 * y + 8}, q) > -12.0) continue;  // a sliver
            ++inner;
            EXPECT_NE(*map.PixelAt(x, y), 0u) << "cell " << i << "," << j;
        }
    EXPECT_GT(inner, int(m * o * 3 / 4));
}

// A rectangle path warps a same-sized source rectangle onto itself pixel for
// pixel, transparent pixels included, and leaves everything around it; walked
// the other way round it transposes the source. The two-path warp between two
// path records of equal rectangles copies likewise.
TEST_F(DiagramWarpTest, RectanglePathsCopyAndTranspose) {
    struct Case {
        const char* name;
        int32_t left, top, w, h;  // destination region in pixels
        int32_t sx, sy;           // source rectangle corner (size w x h)
    };
    const Case cases[] = {
        {"square at origin", 0, 0, 6, 6, 0, 0},
        {"wide, offset", 3, 2, 9, 4, 1, 5},
        {"tall, reaching the edges", 0, 1, 4, 11, 6, 0},
        {"one pixel", 5, 5, 1, 1, 2, 3},
    };
    std::mt19937 rng(26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSprite source, out;
        MakeRandom(source, 10, 12, rng);
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(mode == 0 ? "copy" : mode == 1 ? "transpose" : "two paths");
            const bool transposed = mode == 1;
            const int32_t w = transposed ? c.h : c.w, h = transposed ? c.w : c.h;  // region
            Make(out, 12, 12);
            Fill(out, kBackground);
            DiagramInfo path, sourcePath;
            RectanglePath(path, c.left, c.top, c.left + w, c.top + h, transposed);
            bool drawn;
            if (mode < 2) {
                drawn = out.DiagramTransform(0, 0, 12, 12, path, source, c.sx, c.sy, c.w, c.h);
            } else {
                RectanglePath(sourcePath, c.sx, c.sy, c.sx + c.w, c.sy + c.h);
                drawn = out.DiagramTransform2(0, 0, 12, 12, path, source, sourcePath);
            }
            ASSERT_TRUE(drawn);
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = 0; x < 12; ++x) {
                    const int32_t i = x - c.left, j = y - c.top;
                    uint32_t expected = kBackground;
                    if (i >= 0 && i < w && j >= 0 && j < h)
                        expected = transposed ? *source.PixelAt(c.sx + j, c.sy + i)
                                              : *source.PixelAt(c.sx + i, c.sy + j);
                    ASSERT_EQ(*out.PixelAt(x, y), expected) << x << "," << y;
                }
            EXPECT_EQ(out.GetClipLeft(), 0);
            EXPECT_EQ(out.GetClipRight(), 12);
            EXPECT_EQ(out.GetClipBottom(), 12);
        }
    }
}

// The destination rectangle and the clip rectangle bound the cells; the clip
// rectangle is the caller's again afterwards. A source rectangle partly
// outside the source is clipped first and the rest stretched over the region.
TEST_F(DiagramWarpTest, ClippingOfBothRectangles) {
    std::mt19937 rng(7);
    CSprite source, out;
    MakeRandom(source, 4, 4, rng);
    Make(out, 10, 10);
    Fill(out, kBackground);
    out.SetClipRect(1, 0, 9, 10);
    DiagramInfo path;
    RectanglePath(path, 0, 0, 8, 4);
    // Source columns -2 .. 1 are cut to 0 .. 1, each laid over four pixels;
    // the destination rectangle leaves rows 3 and below, the clip column 0.
    ASSERT_TRUE(out.DiagramTransform(-5, 0, 20, 3, path, source, -2, 0, 4, 4));
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const bool inside = x >= 1 && x < 8 && y < 3;
            ASSERT_EQ(*out.PixelAt(x, y), inside ? *source.PixelAt(x / 4, y) : kBackground) << x << "," << y;
        }
    EXPECT_EQ(out.GetClipLeft(), 1);
    EXPECT_EQ(out.GetClipTop(), 0);
    EXPECT_EQ(out.GetClipRight(), 9);
    EXPECT_EQ(out.GetClipBottom(), 10);

    // Nothing of either rectangle left: false, nothing drawn.
    const std::vector<uint32_t> before = Pixels(out);
    EXPECT_FALSE(out.DiagramTransform(9, 0, 5, 5, path, source, 0, 0, 4, 4));
    EXPECT_FALSE(out.DiagramTransform(0, 0, 10, 10, path, source, 4, 0, 4, 4));
    EXPECT_FALSE(out.DiagramTransform2(20, 0, 5, 5, path, source, path));
    EXPECT_FALSE(out.DiagramTransformToMap(0, 10, 5, 5, path, 0, 0, 4, 4, 0));
    EXPECT_FALSE(out.DiagramTransform2ToMap(-5, 0, 5, 5, path, path, 0));
    EXPECT_EQ(Pixels(out), before);
}

// Drawing a source through the written map gives the direct warp: the single-
// path forms for any path, the two-path forms when the source path lies within
// the source (outside it the direct warp skips cells that the map still
// writes).
TEST_F(DiagramWarpTest, DrawingThroughTheMapEqualsTheDirectWarp) {
    std::mt19937 rng(11);
    CSprite source;
    MakeRandom(source, 220, 170, rng);
    DiagramInfo path, sourcePath;
    CurvedPath(path, 1000, 500);
    CurvedPath(sourcePath, 900, 450);  // within the source
    for (bool twoPaths : {false, true}) {
        SCOPED_TRACE(twoPaths ? "two paths" : "one path");
        CSprite direct, map, drawn;
        for (CSprite* s : {&direct, &map, &drawn}) {
            Make(*s, 220, 170);
            Fill(*s, 0);
        }
        if (twoPaths) {
            ASSERT_TRUE(direct.DiagramTransform2(0, 0, 220, 170, path, source, sourcePath));
            ASSERT_TRUE(map.DiagramTransform2ToMap(0, 0, 220, 170, path, sourcePath, 0));
        } else {
            ASSERT_TRUE(direct.DiagramTransform(0, 0, 220, 170, path, source, 0, 0, 40, 30));
            ASSERT_TRUE(map.DiagramTransformToMap(0, 0, 220, 170, path, 0, 0, 40, 30, 0));
        }
        drawn.ReplacementMap(0, 0, 220, 170, source, 0, 0, 220, 170, map, 0, 0);
        EXPECT_EQ(Pixels(drawn), Pixels(direct));
        int written = 0;
        for (uint32_t v : Pixels(map)) {
            if (v == 0) continue;
            ++written;
            ASSERT_GE(v, 0x40000000u);
            ASSERT_LT(v, 0x80000000u);
        }
        EXPECT_GT(written, 15000);
    }
}

// Map values: each pixel holds the source position of the last cell drawn
// over it. Here the region is twice as wide as the source rectangle and as
// tall: at precision 0 pixel (p, q) holds source pixel (p / 2, q); finer
// cells are 1 / 2^k pixel apart, and the fill rule leaves each pixel to the
// last cell whose corner lies at or left of its centre (positions in quarter
// pixels below). Out-of-range precisions are 2.
TEST_F(DiagramWarpTest, MapOverARectangleByPrecision) {
    struct Case {
        int32_t precision;
        uint32_t (*x)(uint32_t p);  // quarter pixels from the rectangle's left
        uint32_t (*y)(uint32_t q);
    };
    auto whole = [](uint32_t q) { return 4 * q; };
    auto half = [](uint32_t q) { return 4 * q + 2; };
    auto fine = [](uint32_t p) { return 2 * p + 1; };
    const Case cases[] = {
        {0, [](uint32_t p) { return 4 * (p / 2); }, whole},
        {1, [](uint32_t p) { return 2 * p; }, half},
        {2, fine, half},
        {5, fine, half},
        {-1, fine, half},
        {INT32_MIN, fine, half},
    };
    const uint32_t sx = 2051, sy = 7;  // beyond 2048: still exact at precision 2
    for (const Case& c : cases) {
        SCOPED_TRACE(c.precision);
        CSprite map;
        Make(map, 9, 8);
        Fill(map, kBackground);
        DiagramInfo path;
        RectanglePath(path, 1, 2, 7, 6);
        ASSERT_TRUE(map.DiagramTransformToMap(0, 0, 9, 8, path, sx, sy, 3, 4, c.precision));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                const int32_t i = x - 1, j = y - 2;
                const uint32_t expected =
                    (i >= 0 && i < 6 && j >= 0 && j < 4)
                        ? kReplacementMapPoint | (4 * sx + c.x(uint32_t(i))) << 15 | (4 * sy + c.y(uint32_t(j)))
                        : kBackground;
                ASSERT_EQ(*map.PixelAt(x, y), expected) << x << "," << y;
            }
    }
}

// The source rectangle of the map form is cut at 0: columns -10 .. 19 become
// 0 .. 19, stretched over the whole region (two pixels per column here). Rows
// are not cut on the bottom.
TEST_F(DiagramWarpTest, MapSourceRectangleIsCutAtZero) {
    CSprite map;
    Make(map, 40, 3);
    Fill(map, 0);
    DiagramInfo path;
    RectanglePath(path, 0, 0, 40, 3);
    ASSERT_TRUE(map.DiagramTransformToMap(0, 0, 40, 3, path, -10, 100000, 30, 3, 0));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(*map.PixelAt(x, y), MapPoint(x / 2, (100000 + y) % 8192)) << x << "," << y;
    // Nothing of the source rectangle left after the cut.
    Fill(map, 0);
    EXPECT_FALSE(map.DiagramTransformToMap(0, 0, 40, 3, path, -30, 0, 30, 3, 0));
    EXPECT_FALSE(map.DiagramTransformToMap(0, 0, 40, 3, path, 0, -5, 30, 5, 2));
    EXPECT_FALSE(map.DiagramTransformToMap(0, 0, 40, 3, path, 0, 0, -4, 3, 2));
    EXPECT_EQ(Pixels(map), std::vector<uint32_t>(120, 0u));
}

// Positions past 8191 pixels wrap within their own field: a source rectangle
// that runs over the end keeps the flag bit and the other coordinate intact
// (adding the cell offset to the packed start would carry x into the flag bits
// and y into x).
TEST_F(DiagramWarpTest, MapCoordinatesWrapWithinTheirField) {
    struct Case {
        int32_t sx, sy, precision;
    };
    const Case cases[] = {{8190, 8190, 0}, {8191, 5, 2}, {3, 8191, 1}, {16383, 8192 * 3 - 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " k " << c.precision);
        CSprite map;
        Make(map, 4, 4);
        Fill(map, 0);
        DiagramInfo path;
        RectanglePath(path, 0, 0, 4, 4);
        ASSERT_TRUE(map.DiagramTransformToMap(0, 0, 4, 4, path, c.sx, c.sy, 4, 4, c.precision));
        const uint32_t frac = c.precision == 0 ? 0 : (2u << 15 | 2u);  // cells at and after the pixel centre
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                ASSERT_EQ(*map.PixelAt(x, y), MapPoint((c.sx + x) % 8192, (c.sy + y) % 8192) | frac)
                    << x << "," << y;
    }
}

// Source points outside the source. The two-path warp leaves those cells
// undrawn, on either side. The two-path map has no source bounds: cells of a
// source path reaching left of 0 name x positions near 8191, and a reader
// bounded by its source yields nothing there.
TEST_F(DiagramWarpTest, SourcePointsOutsideTheSource) {
    std::mt19937 rng(3);
    CSprite source, out;
    MakeRandom(source, 5, 4, rng);
    for (int32_t shift : {-3, 2}) {
        SCOPED_TRACE(shift);
        DiagramInfo path, sourcePath;
        RectanglePath(path, 0, 0, 8, 4);
        RectanglePath(sourcePath, shift, 0, shift + 8, 4);
        Make(out, 8, 4);
        Fill(out, kBackground);
        ASSERT_TRUE(out.DiagramTransform2(0, 0, 8, 4, path, source, sourcePath));
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const int32_t column = x + shift;
                ASSERT_EQ(*out.PixelAt(x, y), column >= 0 && column < 5 ? *source.PixelAt(column, y) : kBackground)
                    << x << "," << y;
            }
    }

    CSprite map;
    Make(map, 8, 4);
    Fill(map, 0);
    DiagramInfo path, sourcePath;
    RectanglePath(path, 0, 0, 8, 4);
    RectanglePath(sourcePath, -3, 0, 5, 4);
    ASSERT_TRUE(map.DiagramTransform2ToMap(0, 0, 8, 4, path, sourcePath, 0));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(*map.PixelAt(x, y), MapPoint((x - 3 + 8192) % 8192, y)) << x << "," << y;
    Make(out, 8, 4);
    out.ReplacementMap(0, 0, 8, 4, source, 0, 0, 5, 4, map, 0, 0);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(*out.PixelAt(x, 1), x < 3 ? 0u : *source.PixelAt(x - 3, 1));
}

// Paths without four sides are refused by every form, nothing drawn and the
// clip rectangle untouched; paths whose sides have no length draw nothing.
TEST_F(DiagramWarpTest, DegeneratePaths) {
    using Build = void (*)(DiagramInfo&);
    struct Case {
        const char* name;
        Build build;
        bool result;  // for every form
    };
    const Case cases[] = {
        {"empty", [](DiagramInfo& d) { d.elements.RemoveAll(); }, false},
        {"one point", [](DiagramInfo& d) { d.SetStartPoint(32, 32); }, false},
        {"two Separators",
         [](DiagramInfo& d) {
             d.AddLine(0, 64, 1);
             d.AddSeparator();
             d.AddLine(64, 64, 1);
             d.AddSeparator();
             d.AddLine(64, 0, 1);
         },
         false},
        {"ends after the second Separator",
         [](DiagramInfo& d) {
             d.AddLine(0, 64, 1);
             d.AddSeparator();
             d.AddLine(64, 64, 1);
             d.AddSeparator();
         },
         false},
        {"all corners one point",
         [](DiagramInfo& d) {
             d.SetStartPoint(40, 40);
             for (int k = 0; k < 3; ++k) {
                 d.AddLine(40, 40, 1);
                 d.AddSeparator();
             }
             d.AddLine(40, 40, 1);
         },
         true},
        {"only Separators",
         [](DiagramInfo& d) {
             d.AddSeparator();
             d.AddSeparator();
             d.AddSeparator();
         },
         true},
    };
    std::mt19937 rng(5);
    CSprite source, out;
    MakeRandom(source, 6, 6, rng);
    Make(out, 8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramInfo path, good;
        c.build(path);
        RectanglePath(good, 0, 0, 4, 4);
        Fill(out, kBackground);
        out.SetClipRect(1, 1, 7, 7);
        EXPECT_EQ(out.DiagramTransform(0, 0, 8, 8, path, source, 0, 0, 6, 6), c.result);
        EXPECT_EQ(out.DiagramTransform2(0, 0, 8, 8, path, source, good), c.result);
        EXPECT_EQ(out.DiagramTransform2(0, 0, 8, 8, good, source, path), c.result);
        EXPECT_EQ(out.DiagramTransformToMap(0, 0, 8, 8, path, 0, 0, 6, 6, 2), c.result);
        EXPECT_EQ(out.DiagramTransform2ToMap(0, 0, 8, 8, path, good, 2), c.result);
        EXPECT_EQ(out.DiagramTransform2ToMap(0, 0, 8, 8, good, path, 2), c.result);
        if (!c.result) {
            EXPECT_EQ(Pixels(out), std::vector<uint32_t>(64, kBackground));
        }
        EXPECT_EQ(out.GetClipLeft(), 1);
        EXPECT_EQ(out.GetClipRight(), 7);
    }
    // Sides with no length: the two-path forms have no cells, the single-path
    // forms draw cells of no area, which cover no pixel centre.
    DiagramInfo point;
    cases[4].build(point);
    Fill(out, kBackground);
    EXPECT_TRUE(out.DiagramTransform(0, 0, 8, 8, point, source, 0, 0, 6, 6));
    EXPECT_TRUE(out.DiagramTransformToMap(0, 0, 8, 8, point, 0, 0, 6, 6, 2));
    EXPECT_TRUE(out.DiagramTransform2(0, 0, 8, 8, point, source, point));
    EXPECT_EQ(Pixels(out), std::vector<uint32_t>(64, kBackground));

    // A path that ends right after its third Separator has side 4 collapsed
    // to corner 3: the region is the triangle of corners 1, 2 and 3.
    DiagramInfo triangle;
    triangle.SetStartPoint(0, 0);
    triangle.AddLine(0, 128, 1);
    triangle.AddSeparator();
    triangle.AddLine(128, 128, 1);
    triangle.AddSeparator();
    triangle.AddLine(128, 0, 1);
    triangle.AddSeparator();
    Fill(out, 0);
    out.SetClipRect(0, 0, 8, 8);
    ASSERT_TRUE(out.DiagramTransform(0, 0, 8, 8, triangle, source, 0, 0, 6, 6));
    EXPECT_NE(*out.PixelAt(2, 6), 0u);
    EXPECT_NE(*out.PixelAt(6, 6), 0u);
    EXPECT_NE(*out.PixelAt(6, 2), 0u);
    EXPECT_EQ(*out.PixelAt(1, 1), 0u);
    EXPECT_EQ(*out.PixelAt(3, 3), 0u);
}

// The two-path warps take their cell counts from the paths' lengths, which a
// path can make as large as its coordinates allow; the counts are held to
// twice the longest sprite side (the map: of the destination, 2^k cells per
// pixel). A destination path hundreds of millions of sixteenths across then
// makes a mesh of 16 x 16 cells over this 8 x 8 canvas, so the canvas lies in
// cell (0, 0), which takes source position (0, 0).
TEST_F(DiagramWarpTest, MeshSizesAreHeldToTheCanvas) {
    EXPECT_EQ(WarpMeshLimit(CSprite(), CSprite()), 2u);
    CSprite source, out;
    Make(source, 4, 3);
    Make(out, 8, 8);
    EXPECT_EQ(WarpMeshLimit(out, source), 16u);
    EXPECT_EQ(WarpMapMeshLimit(out, 0), 16u);
    EXPECT_EQ(WarpMapMeshLimit(out, 2), 64u);
    EXPECT_EQ(WarpMapSourceLimit(out), 8192u);
    CSprite wide;
    Make(wide, 5000, 1);
    EXPECT_EQ(WarpMeshLimit(out, wide), 10000u);
    EXPECT_EQ(WarpMapMeshLimit(wide, 1), 20000u);
    EXPECT_EQ(WarpMapSourceLimit(wide), 10000u);

    std::mt19937 rng(9);
    MakeRandom(source, 4, 3, rng);
    DiagramInfo huge, small;
    const int32_t far = 1 << 30;
    RectanglePath(small, 0, 0, 4, 3);
    huge.SetStartPoint(0, 0);
    huge.AddLine(0, far, 1);
    huge.AddSeparator();
    huge.AddLine(far, far, 1);
    huge.AddSeparator();
    huge.AddLine(far, 0, 1);
    huge.AddSeparator();
    huge.AddLine(0, 0, 1);
    for (int32_t k : {0, 2}) {
        SCOPED_TRACE(k);
        Fill(out, 0);
        ASSERT_TRUE(out.DiagramTransform2(0, 0, 8, 8, huge, source, small));
        EXPECT_EQ(Pixels(out), std::vector<uint32_t>(64, *source.PixelAt(0, 0)));
        Fill(out, 0);
        ASSERT_TRUE(out.DiagramTransform2ToMap(0, 0, 8, 8, huge, small, k));
        EXPECT_EQ(Pixels(out), std::vector<uint32_t>(64, MapPoint(0, 0)));
    }
    // The single-path map refuses source rectangles wider or taller than a
    // map can name (its right and bottom edges are otherwise free).
    Fill(out, 0);
    EXPECT_FALSE(out.DiagramTransformToMap(0, 0, 8, 8, small, 0, 0, 8193, 1, 0));
    EXPECT_FALSE(out.DiagramTransformToMap(0, 0, 8, 8, small, -5, 0, 8198, 1, 0));
    EXPECT_FALSE(out.DiagramTransformToMap(0, 0, 8, 8, small, 0, 0, 1, 1 << 30, 2));
    EXPECT_FALSE(out.DiagramTransformToMap(0, 0, 8, 8, small, 0, 0, INT32_MAX, INT32_MAX, 2));
    EXPECT_EQ(Pixels(out), std::vector<uint32_t>(64, 0u));
    EXPECT_TRUE(out.DiagramTransformToMap(0, 0, 8, 8, small, 0, 0, 8192, 1, 2));
    EXPECT_TRUE(out.DiagramTransformToMap(0, 0, 8, 8, small, -5, 0, 8197, 1, 0));
}

// Sides that run out to the edge of the coordinate range and back make the
// blend leave the 32-bit range (two bulges toward one far point add up).
// Such corners are held to the range, not wrapped round to the far negative
// side: here the whole region lies right of x = 8 pixels (most of it far
// beyond the canvas), and nothing left of that may be drawn.
TEST_F(DiagramWarpTest, FarMeshPointsSaturate) {
    const int32_t far = INT32_MAX - 8;
    DiagramInfo path;
    path.SetStartPoint(128, 0);
    path.AddLine(far, 64, 1);  // side 1 out to the right, its middle there, and back
    path.AddLine(far, 192, 1);
    path.AddLine(128, 256, 1);
    path.AddSeparator();
    path.AddLine(256, 256, 1);
    path.AddSeparator();
    path.AddLine(256, 0, 1);
    path.AddSeparator();
    path.AddLine(far, 0, 1);  // side 4 likewise
    path.AddLine(far, -256, 1);
    path.AddLine(128, 0, 1);
    WarpPathPatch patch;
    ASSERT_TRUE(BuildDiagramSegments(patch, path));
    ResampleWarpPath(patch, path, 4, 4);
    EXPECT_GT((*patch.columns.GetAt(2))[0] + 2 * (*patch.columns.GetAt(2))[2] + (*patch.rows.GetAt(2))[0] +
                  2 * (*patch.rows.GetAt(2))[2],
              double(INT32_MAX))
        << "mesh point (2, 2) beyond the range";
    std::mt19937 rng(13);
    CSprite source, out;
    MakeRandom(source, 4, 4, rng);
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form);
        Make(out, 16, 16);
        Fill(out, kBackground);
        if (form == 0)
            ASSERT_TRUE(out.DiagramTransform(0, 0, 16, 16, path, source, 0, 0, 4, 4));
        else
            ASSERT_TRUE(out.DiagramTransformToMap(0, 0, 16, 16, path, 0, 0, 4, 4, 0));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(*out.PixelAt(x, y), kBackground) << x << "," << y;
    }
}

}  // namespace
