// The fills of the diagram rasteriser: the crossing lists of the worked
// shapes, coverage values, the pixel rule of each target, what draws nothing
// and what refuses, and the relations between levels and targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "raster/blend/Avx2Rows.h"
#include "raster/diagram/ArcRootsAvx2.h"
#include "raster/diagram/DiagramBox.h"
#include "raster/diagram/DiagramScan.h"
#include "raster/diagram/RowCoverageAvx2.h"
#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/CoverageSpans.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/RasterTestSupport.h"
#include "tests/raster/diagram/DiagramTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace {

using diagram_test::Crossings;
using diagram_test::Polygon;
using diagram_test::Trace;
using diagram_test::Traced;

enum class Target { Plain, Colour, Mask, Alpha, Pixel };

const char* Name(Target t) {
    switch (t) {
    case Target::Plain: return "plain";
    case Target::Colour: return "colour";
    case Target::Mask: return "mask";
    case Target::Alpha: return "alpha";
    default: return "pixel";
    }
}

constexpr int32_t kLevels[] = {0, 1, 2, 4, 8, 16};
constexpr Target kTargets[] = {Target::Plain, Target::Colour, Target::Mask, Target::Alpha};

// The member of a target and level; `value` is the opacity, the mask value
// or (pixel target) the gate byte.
bool FillWith(CSprite& s, Target t, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, DiagramInfo& r,
              uint32_t colour, uint8_t value) {
    switch (t) {
    case Target::Plain:
        switch (level) {
        case 0: return s.FillDiagramAa0(x, y, w, h, r, colour, value);
        case 1: return s.FillDiagramAa1(x, y, w, h, r, colour, value);
        case 2: return s.FillDiagramAa2(x, y, w, h, r, colour, value);
        case 4: return s.FillDiagramAa4(x, y, w, h, r, colour, value);
        case 8: return s.FillDiagramAa8(x, y, w, h, r, colour, value);
        default: return s.FillDiagramAa16(x, y, w, h, r, colour, value);
        }
    case Target::Colour:
        switch (level) {
        case 0: return s.FillDiagramColorAa0(x, y, w, h, r, colour, value);
        case 1: return s.FillDiagramColorAa1(x, y, w, h, r, colour, value);
        case 2: return s.FillDiagramColorAa2(x, y, w, h, r, colour, value);
        case 4: return s.FillDiagramColorAa4(x, y, w, h, r, colour, value);
        case 8: return s.FillDiagramColorAa8(x, y, w, h, r, colour, value);
        default: return s.FillDiagramColorAa16(x, y, w, h, r, colour, value);
        }
    case Target::Mask:
        switch (level) {
        case 0: return s.FillDiagramMaskAa0(x, y, w, h, r, value);
        case 1: return s.FillDiagramMaskAa1(x, y, w, h, r, value);
        case 2: return s.FillDiagramMaskAa2(x, y, w, h, r, value);
        case 4: return s.FillDiagramMaskAa4(x, y, w, h, r, value);
        case 8: return s.FillDiagramMaskAa8(x, y, w, h, r, value);
        default: return s.FillDiagramMaskAa16(x, y, w, h, r, value);
        }
    case Target::Alpha:
        switch (level) {
        case 0: return s.FillDiagramAlphaAa0(x, y, w, h, r, value);
        case 1: return s.FillDiagramAlphaAa1(x, y, w, h, r, value);
        case 2: return s.FillDiagramAlphaAa2(x, y, w, h, r, value);
        case 4: return s.FillDiagramAlphaAa4(x, y, w, h, r, value);
        case 8: return s.FillDiagramAlphaAa8(x, y, w, h, r, value);
        default: return s.FillDiagramAlphaAa16(x, y, w, h, r, value);
        }
    default: return s.FillDiagramPixelAa0(x, y, w, h, r, colour, value);
    }
}

template <class Fn>
void ForLevel(int32_t level, Fn fn) {
    switch (level) {
    case 0: return fn(std::integral_constant<int, 0>());
    case 1: return fn(std::integral_constant<int, 1>());
    case 2: return fn(std::integral_constant<int, 2>());
    case 4: return fn(std::integral_constant<int, 4>());
    case 8: return fn(std::integral_constant<int, 8>());
    default: return fn(std::integral_constant<int, 16>());
    }
}

Traced TraceAt(int32_t level, CSprite& s, int32_t x, int32_t y, int32_t w, int32_t h, DiagramInfo& r) {
    Traced t;
    ForLevel(level, [&](auto l) { t = Trace<decltype(l)::value>(s, x, y, w, h, r); });
    return t;
}

// ---- shapes ----

using OutlineBuild = std::function<void(DiagramInfo&)>;

// The rectangle (16, 16) - (144, 144) drawn clockwise on the screen.
void Rectangle(DiagramInfo& r) { Polygon(r, {{16, 16}, {144, 16}, {144, 144}, {16, 144}}); }

// Pixel (1, 1) and parts of it.
void FullPixel(DiagramInfo& r) { Polygon(r, {{16, 16}, {32, 16}, {32, 32}, {16, 32}}); }
void HalfPixel(DiagramInfo& r) { Polygon(r, {{24, 16}, {32, 16}, {32, 32}, {24, 32}}); }
void OneSixteenthSquared(DiagramInfo& r) { Polygon(r, {{16, 16}, {17, 16}, {17, 17}, {16, 17}}); }
void OneColumn(DiagramInfo& r) { Polygon(r, {{16, 16}, {17, 16}, {17, 32}, {16, 32}}); }
void AllButOneSixteenthSquared(DiagramInfo& r) {
    Polygon(r, {{17, 16}, {32, 16}, {32, 32}, {16, 32}, {16, 17}, {17, 17}});
}

// ---- crossing lists ----

TEST(DiagramFill, CrossingListsOfTheWorkedShapes) {
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(16, 16, false));
    const struct {
        const char* name;
        OutlineBuild shape;
        int32_t level, v;
        Crossings before, after;
    } cases[] = {
        // The closing crossing moves to the front of x 16; the pending flat
        // ends settle to 4 by the up vertex; the pass drops (16, 4).
        {"rectangle top", Rectangle, 0, 16, {{16, 1}, {16, 4}, {144, 4}, {144, 6}}, {{16, 1}, {144, 4}, {144, 6}}},
        {"rectangle inside", Rectangle, 0, 32, {{16, 0}, {144, 0}}, {{16, 0}, {144, 0}}},
        // The bottom edge is exclusive: what stays pairs to nothing.
        {"rectangle bottom", Rectangle, 0, 144, {{16, 3}, {16, 1}, {144, 6}, {144, 3}}, {{144, 6}, {144, 3}}},
        {"rectangle top, level 16", Rectangle, 16, 16, {{16, 1}, {16, 4}, {144, 4}, {144, 6}},
         {{16, 1}, {144, 4}, {144, 6}}},
        {"rectangle bottom, level 16", Rectangle, 16, 144, {{16, 3}, {16, 1}, {144, 6}, {144, 3}},
         {{144, 6}, {144, 3}}},
        // Top corner, right, bottom, left: the side corners on line 80.
        {"diamond", [](DiagramInfo& r) { Polygon(r, {{80, 16}, {144, 80}, {80, 144}, {16, 80}}); }, 0, 80,
         {{16, 1}, {16, 1}, {144, 6}, {144, 6}}, {{16, 1}, {144, 6}, {144, 6}}},
        // The apex on a sample line: the up and the down vertex stay a pair.
        {"triangle apex", [](DiagramInfo& r) { Polygon(r, {{80, 32}, {144, 160}, {16, 160}}); }, 0, 32,
         {{80, 1}, {80, 6}}, {{80, 1}, {80, 6}}},
        {"triangle apex, level 8", [](DiagramInfo& r) { Polygon(r, {{80, 32}, {144, 160}, {16, 160}}); }, 8, 32,
         {{80, 1}, {80, 6}}, {{80, 1}, {80, 6}}},
        // A flat Line after a Line going up: both ends rightward after an up
        // vertex.
        {"flat after up", [](DiagramInfo& r) { Polygon(r, {{0, 100}, {0, 40}, {160, 40}, {160, 100}}); }, 0, 32,
         {{0, 1}, {0, 4}, {160, 4}, {160, 6}}, {{0, 1}, {160, 4}, {160, 6}}},
        // An Arc that no ellipse about its centre passes through: only its
        // end markers, nothing between them.
        {"degenerate arc start",
         [](DiagramInfo& r) {
             r.Reset();
             r.SetStartPoint(130, 80);
             r.AddArc(110, 90, 100, 100, 1);
             r.AddLine(130, 80, 1);
         },
         16, 80, {{130, 1}, {130, 9}}, {{130, 1}, {130, 9}}},
        {"degenerate arc between",
         [](DiagramInfo& r) {
             r.Reset();
             r.SetStartPoint(130, 80);
             r.AddArc(110, 90, 100, 100, 1);
             r.AddLine(130, 80, 1);
         },
         16, 85, {{120, 0}}, {{120, 0}}},
        // A sub-path start on the line with no crossing at its x: its marker
        // goes to its sorted place, so that the list stays sorted (a further
        // start element moved the pen away without an edge).
        {"start marker alone at its x",
         [](DiagramInfo& r) {
             r.Reset();
             r.SetStartPoint(16, 32);
             DiagramInfoFactor* e = r.elements.AddNew();
             *e = DiagramInfoFactor{};
             e->X = 200;
             e->Y = 100;
             r.AddLine(300, 0, 1);
         },
         0, 32, {{16, 9}, {268, 0}}, {{16, 9}, {268, 0}}},
        // Open sub-paths: a marker at each end that is not closed on the line.
        {"open V",
         [](DiagramInfo& r) {
             r.Reset();
             r.SetStartPoint(16, 32);
             r.AddLine(64, 96, 1);
             r.AddLine(112, 32, 1);
         },
         0, 32, {{16, 9}, {16, 6}, {112, 1}, {112, 9}}, {{16, 9}, {112, 1}, {112, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramInfo record;
        c.shape(record);
        const Traced t = TraceAt(c.level, sprite, 0, 0, 16, 16, record);
        ASSERT_TRUE(t.result);
        const diagram_test::SampleLine* line = t.Line(c.v);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->before, c.before);
        EXPECT_EQ(line->after, c.after);
    }
}

// ---- coverage ----

TEST(DiagramFill, CoverageOfSmallShapes) {
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(4, 4, false));
    const struct {
        const char* name;
        OutlineBuild shape;
        int32_t level, expected;
    } cases[] = {
        {"full pixel", FullPixel, 16, 256},
        {"full pixel, level 2", FullPixel, 2, 256},
        {"full pixel, level 1", FullPixel, 1, 256},
        {"half pixel", HalfPixel, 16, 128},
        {"half pixel, level 4", HalfPixel, 4, 128},
        {"one sixteenth squared", OneSixteenthSquared, 16, 1},
        {"all but one sixteenth squared", AllButOneSixteenthSquared, 16, 255},
        // What lies between two sample lines is flat on the upper one: at
        // level 4 the notch leaves no trace, and the small square vanishes.
        {"notch, level 4", AllButOneSixteenthSquared, 4, 256},
        {"one sixteenth squared, level 4", OneSixteenthSquared, 4, 0},
        {"one sixteenth squared, level 0", OneSixteenthSquared, 0, 0},
        // Level 0 samples the top line only; one sixteenth there counts as full.
        {"one column, level 0", OneColumn, 0, 256},
        // Level 1 too, but weighted: 16 per covered sixteenth.
        {"one column, level 1", OneColumn, 1, 16},
        {"one column, level 16", OneColumn, 16, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramInfo record;
        c.shape(record);
        const Traced t = TraceAt(c.level, sprite, 0, 0, 4, 4, record);
        ASSERT_TRUE(t.result);
        EXPECT_EQ(t.At(sprite, 1, 1), c.expected);
        int others = 0;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) others += (x != 1 || y != 1) && t.At(sprite, x, y) != 0;
        EXPECT_EQ(others, 0);
    }
}

// A rectangle of any corners in sixteenths covers, on every sample line from
// the line at or above its top to the line before the one at or above its
// bottom, its x range; each sixteenth adds the grid step. Both orientations.
TEST(DiagramFill, RectangleCoverageIsItsExtentOnTheSampleGrid) {
    std::mt19937 rng(5);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(10, 10, false));
    for (const int32_t level : kLevels) {
        const int32_t step = diagram::GridStep(level);
        for (int i = 0; i < 300; ++i) {
            const int32_t x0 = int32_t(rng() % 180) - 10, x1 = x0 + 1 + int32_t(rng() % 60);
            const int32_t y0 = int32_t(rng() % 180) - 10, y1 = y0 + 1 + int32_t(rng() % 60);
            DiagramInfo record;
            if (rng() & 1)
                Polygon(record, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
            else
                Polygon(record, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
            const Traced t = TraceAt(level, sprite, 0, 0, 10, 10, record);
            ASSERT_TRUE(t.result);
            for (int32_t py = 0; py < 10; ++py) {
                for (int32_t px = 0; px < 10; ++px) {
                    int32_t expected = 0;
                    for (int32_t v = 16 * py; v < 16 * py + 16; v += step) {
                        if (v < diagram::SampleRow(y0, step) || v >= diagram::SampleRow(y1, step)) continue;
                        const int32_t a = std::max(x0, 16 * px), b = std::min(x1, 16 * px + 16);
                        if (a < b) expected += (b - a) * step;
                    }
                    if (level == 0 && expected != 0) expected = 256;
                    ASSERT_EQ(t.At(sprite, px, py), expected)
                        << "level " << level << " rectangle " << x0 << ", " << y0 << " - " << x1 << ", " << y1
                        << " pixel " << px << ", " << py;
                }
            }
        }
    }
}

// The Arc's half width by its shortcut against the definition, also where the
// width comes within rounding of a whole number.
TEST(DiagramFill, ArcHalfWidthIsTheDefinitionsValue) {
    auto definition = [](double u, double rx) {
        const int64_t t = diagram::TruncToInt64(std::cos(std::asin(u)) * rx);
        constexpr int64_t kFar = int64_t(1) << 40;
        return std::clamp<int64_t>(t, -kFar, kFar);
    };
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int64_t checked = 0;
    for (const double rx : {0.0, 0.5, 1.0, 7.0, 100.0, 1234.5, 3200.0, 65536.0, 1e6, 3e8, 5e11, 1e12, 1e15}) {
        for (int i = 0; i < 100000; ++i) {
            const double u = unit(rng);
            ASSERT_EQ(diagram::ArcHalfWidth(u, rx), definition(u, rx)) << u << " " << rx;
            ++checked;
        }
        // Heights where the width is a whole number k, and a few ulps around.
        const int64_t steps = std::min<int64_t>(int64_t(rx), 4000);
        for (int64_t j = 0; j <= steps; ++j) {
            const double k = rx * double(j) / double(std::max<int64_t>(steps, 1));
            const double whole = std::floor(k);
            double u = std::sqrt(1 - (whole / rx) * (whole / rx));
            if (!(u == u)) continue;
            for (int n = 0; n < 4; ++n) u = std::nextafter(u, 2.0);
            for (int n = 0; n < 9; ++n, u = std::nextafter(u, -2.0)) {
                for (const double sign : {1.0, -1.0}) {
                    ASSERT_EQ(diagram::ArcHalfWidth(sign * u, rx), definition(sign * u, rx)) << sign * u << " " << rx;
                    ++checked;
                }
            }
        }
    }
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const double u : {-1.0, 1.0, 0.0, -0.0, 1.0000001, -3.0, inf, -inf, nan})
        for (const double rx : {0.0, 1.0, 16.0, 1e9, 1e300, -5.0, inf, nan})
            EXPECT_EQ(diagram::ArcHalfWidth(u, rx), definition(u, rx)) << u << " " << rx;
    EXPECT_GT(checked, 1000000);
}

// An Arc's half widths as the rows of plain crossings form them, two and
// (where the processor has it) four lines at a time, against one line at a
// time, on runs of every length a row has: ordinary heights and radii,
// heights at and beyond the ends, widths within rounding of a whole number,
// and degenerate and absurd axes. The two-line roots are compared bit for bit
// as well, the AVX2 ones with the half widths they decide.
TEST(DiagramFill, ArcHalfWidthsOfARowAreThoseOfOneLineAtATime) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937_64 rng(47);
    const std::vector<double> odd{0.0, -0.0, -3200.0, 1e-300, inf, -inf, nan, 1e300, 6e11};
    int64_t compared = 0;
    [[maybe_unused]] int64_t nearWhole = 0;  // counted by the AVX2 rows alone
    for (int trial = 0; trial < 30000; ++trial) {
        const bool absurd = trial % 10 == 9;
        const double b = absurd ? odd[rng() % odd.size()] : double(1 + int64_t(rng() % 40000));
        // Every third row an axis pair whose widths land on whole numbers
        // (a = b: the circle of the fill benchmark, whose rows meet them).
        double a = absurd && rng() % 2 ? odd[rng() % odd.size()] : double(rng() % 40000) + 0.5 * double(rng() % 2);
        if (trial % 3 == 1) a = b;
        const int32_t n = int32_t(trial % 17);
        const int64_t axis = b == b && std::fabs(b) < 1e9 ? int64_t(b) : 0;
        const int64_t start = trial % 3 == 0 ? axis - 8 : int64_t(rng() % 80000) - 40000;
        double dy[16];
        for (int32_t l = 0; l < n; ++l) dy[l] = double(start + l);

        double u[16], y[16];
        diagram::ArcRootsSse2(dy, n, a, b, u, y);
        for (int32_t l = 0; l < n; ++l) {
            const double wantU = dy[l] / b;
            ASSERT_EQ(std::bit_cast<uint64_t>(u[l]), std::bit_cast<uint64_t>(wantU)) << dy[l] << " / " << b;
            if (wantU >= -1 && wantU <= 1) {
                ASSERT_EQ(std::bit_cast<uint64_t>(y[l]),
                          std::bit_cast<uint64_t>(std::sqrt((1 - wantU) * (1 + wantU)) * a))
                    << dy[l] << " / " << b << " x " << a;
            }
        }
        int64_t half[16];
        diagram::ArcHalfWidths(dy, n, a, b, half);
        for (int32_t l = 0; l < n; ++l) {
            const int64_t want = diagram::ArcHalfWidth(dy[l] / b, a);
            ASSERT_EQ(half[l], want) << "line " << l << " of " << n << ": " << dy[l] << " / " << b << " x " << a;
            ++compared;
        }
#if defined(OC_BLEND_AVX2)
        if (blend::avx2::Available()) {
            double whole[16];
            uint32_t undecided = ~0u;
            const int32_t done = diagram::avx2::ArcWidths(dy, n, a, b, u, y, whole, &undecided);
            ASSERT_EQ(done, n & ~3);
            for (int32_t l = 0; l < done; ++l) {
                const double wantU = dy[l] / b;
                ASSERT_EQ(std::bit_cast<uint64_t>(u[l]), std::bit_cast<uint64_t>(wantU)) << dy[l] << " / " << b;
                if (wantU >= -1 && wantU <= 1) {
                    ASSERT_EQ(std::bit_cast<uint64_t>(y[l]),
                              std::bit_cast<uint64_t>(std::sqrt((1 - wantU) * (1 + wantU)) * a));
                }
                if (((undecided >> l) & 1) == 0) {
                    ASSERT_EQ(int64_t(whole[l]), diagram::ArcHalfWidth(wantU, a)) << dy[l] << " / " << b << " x " << a;
                } else {
                    ++nearWhole;
                }
            }
        }
#endif
    }
    EXPECT_GT(compared, 200000);
#if defined(OC_BLEND_AVX2)
    if (blend::avx2::Available()) {
        EXPECT_GT(nearWhole, 100) << "some widths are left to the definition";
    }
#endif
}

// ---- pixel rules ----

class DiagramFillPixels : public raster_test::ReadyLibraryTest {};

// The rectangle (16, 16) - (144, 144) at level 0 covers pixels 1 to 8 of rows 1
// to 8 exactly, for every target.
TEST_F(DiagramFillPixels, LevelZeroRectangleCoversPixelsOneToEight) {
    constexpr uint32_t kBackground = 0x11223344, kColour = 0x80A0B0C0;
    const struct {
        Target target;
        uint8_t value;
        uint32_t inside;
    } cases[] = {
        {Target::Plain, 255, 0xFFA0B0C0},
        {Target::Colour, 255, 0x11A0B0C0},
        {Target::Mask, 77, 0x4D223344},
        {Target::Alpha, 255, 0xFF223344},
        {Target::Pixel, 1, kColour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.target));
        CSprite s = raster_test::Filled(12, 12, kBackground);
        DiagramInfo record;
        Rectangle(record);
        EXPECT_TRUE(FillWith(s, c.target, 0, 0, 0, 12, 12, record, kColour, c.value));
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 12; ++x) {
                const bool inside = x >= 1 && x <= 8 && y >= 1 && y <= 8;
                ASSERT_EQ(*s.PixelAt(x, y), inside ? c.inside : kBackground) << x << ", " << y;
            }
        }
    }
}

struct PixelCase {
    const char* name;
    Target target;
    int32_t level;
    OutlineBuild shape;  // covers pixel (1, 1)
    uint32_t colour;
    uint8_t value;
    uint32_t before;
    uint32_t after;
};

void RunPixelCases(const std::vector<PixelCase>& cases) {
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSprite s = raster_test::Filled(3, 3, c.before);
        DiagramInfo record;
        c.shape(record);
        EXPECT_TRUE(FillWith(s, c.target, c.level, 0, 0, 3, 3, record, c.colour, c.value));
        EXPECT_EQ(*s.PixelAt(1, 1), c.after) << std::hex << *s.PixelAt(1, 1);
        EXPECT_EQ(*s.PixelAt(0, 0), c.before) << "an uncovered pixel stays";
    }
}

TEST_F(DiagramFillPixels, PlainSourceOver) {
    RunPixelCases({
        {"full cover at 255 stores", Target::Plain, 16, FullPixel, 0x12345678, 255, 0x80FFFFFF, 0xFF345678},
        {"level 0 full cover at 255", Target::Plain, 0, OneColumn, 0x00345678, 255, 0x00000000,
         0xFF345678},
        // a = 128 over a transparent pixel: alpha 128, the colour exactly.
        {"a 128 over transparent", Target::Plain, 16, HalfPixel, 0x336699, 255, 0x00FFFFFF, 0x80336699},
        // a = 128 over an opaque pixel: alpha 255, half and half (I = 128).
        {"a 128 over opaque", Target::Plain, 16, HalfPixel, 0x000000, 255, 0xFFFFFFFF, 0xFF7F7F7F},
        // Opacity 128 weighs 129, 127 weighs 127.
        {"opacity 128", Target::Plain, 0, FullPixel, 0x336699, 128, 0x00000000, 0x81336699},
        {"opacity 127", Target::Plain, 0, FullPixel, 0x336699, 127, 0x00000000, 0x7F336699},
        {"opacity 128 over opaque", Target::Plain, 1, FullPixel, 0xFFFFFF, 128, 0xFF000000, 0xFF808080},
        // Small coverage at low opacity gives weight 0: the pixel stays.
        {"weight 0", Target::Plain, 16, OneSixteenthSquared, 0xFFFFFF, 200, 0x20406080, 0x20406080},
    });
}

TEST_F(DiagramFillPixels, MaskAndAlphaTargets) {
    RunPixelCases({
        {"mask 200 level 0", Target::Mask, 0, FullPixel, 0, 200, 0x10203040, 0xC8203040},
        {"mask 200 level 16", Target::Mask, 16, FullPixel, 0, 200, 0x10203040, 0xC9203040},
        {"mask 200 coverage 128", Target::Mask, 16, HalfPixel, 0, 200, 0xFF203040, 0x64203040},
        {"mask 77 level 0 over opaque", Target::Mask, 0, OneColumn, 0, 77, 0xFF203040, 0x4D203040},
        {"mask 255 coverage 1", Target::Mask, 16, OneSixteenthSquared, 0, 255, 0xFF203040, 0x01203040},
        {"mask 255 coverage 255", Target::Mask, 16, AllButOneSixteenthSquared, 0, 255, 0x00203040, 0xFF203040},
        {"mask 255 coverage 256", Target::Mask, 16, FullPixel, 0, 255, 0x00203040, 0xFF203040},
        {"mask 1 coverage 256", Target::Mask, 16, FullPixel, 0, 1, 0xFF203040, 0x01203040},
        {"mask 1 coverage 255 weighs 0", Target::Mask, 16, AllButOneSixteenthSquared, 0, 1, 0xFF203040,
         0xFF203040},
        {"alpha 128 level 0 on 0", Target::Alpha, 0, FullPixel, 0, 128, 0x00203040, 0x81203040},
        {"alpha 128 level 0 on 100", Target::Alpha, 0, FullPixel, 0, 128, 0x64203040, 0xB2203040},
        {"alpha 128 level 0 on 255", Target::Alpha, 0, FullPixel, 0, 128, 0xFF203040, 0xFF203040},
        {"alpha 255 coverage 128 on 0", Target::Alpha, 16, HalfPixel, 0, 255, 0x00203040, 0x80203040},
        {"alpha 255 coverage 128 on 128", Target::Alpha, 16, HalfPixel, 0, 255, 0x80203040, 0xC0203040},
        {"alpha 255 full", Target::Alpha, 4, FullPixel, 0, 255, 0x12203040, 0xFF203040},
    });

    // Twice onto alpha 0 at opacity 128: 129, then 192.
    CSprite s = raster_test::Filled(3, 3, 0x00ABCDEF);
    DiagramInfo record;
    FullPixel(record);
    EXPECT_TRUE(s.FillDiagramAlphaAa0(0, 0, 3, 3, record, 128));
    EXPECT_EQ(*s.PixelAt(1, 1), 0x81ABCDEFu);
    EXPECT_TRUE(s.FillDiagramAlphaAa0(0, 0, 3, 3, record, 128));
    EXPECT_EQ(*s.PixelAt(1, 1), 0xC0ABCDEFu);
}

TEST_F(DiagramFillPixels, ColourOnlyTarget) {
    RunPixelCases({
        {"full at 255 keeps alpha", Target::Colour, 16, FullPixel, 0x123456, 255, 0x80FFFFFF, 0x80123456},
        {"transparent stays transparent", Target::Colour, 16, FullPixel, 0x123456, 255, 0x00FFFFFF, 0x00123456},
        {"colour alpha byte ignored", Target::Colour, 16, FullPixel, 0xFFFF0000, 255, 0x40000000, 0x40FF0000},
        {"colour alpha byte ignored too", Target::Colour, 16, FullPixel, 0x00FF0000, 255, 0x40000000, 0x40FF0000},
        {"opacity 128 weighs 129", Target::Colour, 0, FullPixel, 0xFFFFFF, 128, 0x7F000000, 0x7F808080},
        {"opacity 127 weighs 127", Target::Colour, 0, FullPixel, 0xFFFFFF, 127, 0x7F000000, 0x7F7E7E7E},
        // Level 0: one covered sixteenth mixes at the full weight 100.
        {"level 0 one sixteenth", Target::Colour, 0, OneColumn, 0xFFFFFF, 100, 0xFF000000, 0xFF636363},
        {"level 0 full at 100", Target::Colour, 0, FullPixel, 0xFFFFFF, 100, 0xFF000000, 0xFF636363},
        // Coverage 1 at 255: 200 toward 0 becomes 199.
        {"coverage 1 truncates", Target::Colour, 16, OneSixteenthSquared, 0x000000, 255, 0x33C8C8C8, 0x33C7C7C7},
        {"weight 0 stays", Target::Colour, 16, OneSixteenthSquared, 0x000000, 200, 0x33C8C8C8, 0x33C8C8C8},
    });
}

TEST_F(DiagramFillPixels, PixelValueTarget) {
    RunPixelCases({
        {"covered pixel takes the value", Target::Pixel, 0, OneColumn, 0x00ABCDEF, 1, 0xFF000000,
         0x00ABCDEF},
        {"gate 0 draws nothing", Target::Pixel, 0, FullPixel, 0x00ABCDEF, 0, 0xFF000000, 0xFF000000},
    });
}

// ---- results ----

TEST_F(DiagramFillPixels, RefusalsAndNothingToDraw) {
    const struct {
        const char* name;
        OutlineBuild shape;
        int32_t x, y, w, h;
        uint8_t value;
        bool result;
        bool refused = false;  // told apart from nothing to draw by the outline
    } cases[] = {
        {"value 0", Rectangle, 0, 0, 12, 12, 0, true},
        {"rectangle left of the sprite", Rectangle, -20, 0, 20, 12, 255, false},
        {"rectangle below the sprite", Rectangle, 0, 12, 12, 5, 255, false},
        {"empty rectangle", Rectangle, 3, 3, 0, 5, 255, false},
        {"outline above the rectangle", Rectangle, 0, 10, 12, 2, 255, true},
        {"outline right of the rectangle", Rectangle, 10, 0, 2, 12, 255, true},
        {"start element only", [](DiagramInfo& r) { r.Reset(); }, 0, 0, 12, 12, 255, false},
        {"start element only, elsewhere", [](DiagramInfo& r) { r.SetStartPoint(40, 40); }, 0, 0, 12, 12, 255, false},
        {"start and a Jump", [](DiagramInfo& r) { r.Reset(); r.AddJump(100, 100); }, 0, 0, 12, 12, 255, true},
        {"Arc across quadrants",
         [](DiagramInfo& r) {
             Rectangle(r);
             r.AddArc(50, 60, 40, 40, 1);
         },
         0, 0, 12, 12, 255, false, true},
    };
    std::mt19937 rng(3);
    for (const auto& c : cases) {
        for (const Target target : {Target::Plain, Target::Colour, Target::Mask, Target::Alpha, Target::Pixel}) {
            for (const int32_t level : kLevels) {
                if (target == Target::Pixel && level != 0) continue;
                SCOPED_TRACE(testing::Message() << c.name << ", " << Name(target) << ", level " << level);
                CSprite s;
                raster_test::MakeRandom(s, 12, 12, rng);
                const std::vector<uint32_t> before = raster_test::Pixels(s);
                DiagramInfo record;
                c.shape(record);
                EXPECT_EQ(FillWith(s, target, level, c.x, c.y, c.w, c.h, record, 0x123456, c.value), c.result);
                EXPECT_EQ(raster_test::Pixels(s), before);
                const uint32_t refused = record.RefusedElement();
                EXPECT_EQ(refused != DiagramInfo::kNoRefusal, c.refused);
                if (c.refused) {
                    EXPECT_EQ(refused, record.GetCount() - 1);
                    // The next fill prepares again and forgets the refusal.
                    record.Reset();
                    Rectangle(record);
                    FillWith(s, target, level, c.x, c.y, c.w, c.h, record, 0x123456, c.value);
                    EXPECT_EQ(record.RefusedElement(), DiagramInfo::kNoRefusal);
                }
            }
        }
    }
}

// ---- relations ----

// A random polygon in sixteenths around a w x h pixel sprite.
void RandomPolygon(DiagramInfo& r, std::mt19937& rng, int32_t w, int32_t h) {
    r.Reset();
    const int n = 3 + int(rng() % 6);
    auto coord = [&](int32_t size) { return int32_t(rng() % uint32_t(16 * size + 64)) - 32; };
    r.SetStartPoint(coord(w), coord(h));
    for (int i = 1; i < n; ++i) r.AddLine(coord(w), coord(h), 1);
    if (rng() & 1) r.AddJump(coord(w), coord(h));
    r.AddLine(coord(w), coord(h), 1);
    r.AddLine(r[0].X, r[0].Y, 1);
}

TEST_F(DiagramFillPixels, LevelOneEqualsLevelZeroWhereCoverageIsFull) {
    std::mt19937 rng(11);
    int full = 0, edge = 0;
    for (int i = 0; i < 60; ++i) {
        DiagramInfo record;
        RandomPolygon(record, rng, 20, 16);
        CSprite probe;
        ASSERT_TRUE(probe.Create(20, 16, false));
        const Traced one = Trace<1>(probe, 0, 0, 20, 16, record);
        const Traced zero = Trace<0>(probe, 0, 0, 20, 16, record);
        for (const Target target : kTargets) {
            const uint8_t value = uint8_t(1 + rng() % 255);
            CSprite s0, s1;
            raster_test::MakeRandom(s0, 20, 16, rng);
            raster_test::CopyPixels(s0, s1);
            const std::vector<uint32_t> before = raster_test::Pixels(s0);
            EXPECT_TRUE(FillWith(s0, target, 0, 0, 0, 20, 16, record, 0x5A6B7C, value));
            EXPECT_TRUE(FillWith(s1, target, 1, 0, 0, 20, 16, record, 0x5A6B7C, value));
            for (int32_t y = 0; y < 16; ++y) {
                for (int32_t x = 0; x < 20; ++x) {
                    const int32_t c = one.At(probe, x, y);
                    // The same sample lines: covered at level 1 exactly where at level 0.
                    ASSERT_EQ(c != 0, zero.At(probe, x, y) != 0);
                    if (c == 256 && target == Target::Mask) {
                        // Except the mask's value: level 0 writes v itself,
                        // the weighted levels v + (v >> 7) (255 at most).
                        ASSERT_EQ(*s0.PixelAt(x, y) >> 24, value);
                        ASSERT_EQ(*s1.PixelAt(x, y) >> 24, std::min(value + (value >> 7), 255));
                        ASSERT_EQ(*s1.PixelAt(x, y) & 0xFFFFFF, *s0.PixelAt(x, y) & 0xFFFFFF);
                    } else if (c == 256) {
                        ++full;
                        ASSERT_EQ(*s1.PixelAt(x, y), *s0.PixelAt(x, y)) << Name(target) << " " << x << ", " << y;
                    } else if (c == 0) {
                        ASSERT_EQ(*s1.PixelAt(x, y), before[size_t(y) * 20 + x]);
                    } else {
                        ++edge;
                    }
                }
            }
        }
    }
    EXPECT_GT(full, 1000);
    EXPECT_GT(edge, 500);
}

TEST_F(DiagramFillPixels, MaskAndAlphaKeepColourAndAlphaNeverFalls) {
    std::mt19937 rng(12);
    for (int i = 0; i < 80; ++i) {
        DiagramInfo record;
        RandomPolygon(record, rng, 16, 12);
        const int32_t level = kLevels[rng() % 6];
        const uint8_t value = uint8_t(rng() % 256);
        for (const Target target : {Target::Mask, Target::Alpha, Target::Colour}) {
            CSprite s;
            raster_test::MakeRandom(s, 16, 12, rng);
            const std::vector<uint32_t> before = raster_test::Pixels(s);
            EXPECT_TRUE(FillWith(s, target, level, 0, 0, 16, 12, record, 0x808080, value));
            const std::vector<uint32_t> after = raster_test::Pixels(s);
            for (size_t k = 0; k < after.size(); ++k) {
                if (target == Target::Colour) {
                    ASSERT_EQ(after[k] >> 24, before[k] >> 24) << "colour only keeps alpha";
                    continue;
                }
                ASSERT_EQ(after[k] & 0xFFFFFF, before[k] & 0xFFFFFF) << Name(target) << " keeps the colour";
                if (target != Target::Alpha) continue;
                ASSERT_GE(after[k] >> 24, before[k] >> 24) << "alpha never falls";
            }
        }
    }
}

// Only the rectangle's pixels change, and they change as in a fill of the
// whole sprite: crossings outside the rectangle still shape its spans.
TEST_F(DiagramFillPixels, TheRectangleLimitsWritesNotShapes) {
    std::mt19937 rng(13);
    for (int i = 0; i < 120; ++i) {
        DiagramInfo record;
        RandomPolygon(record, rng, 16, 12);
        const int32_t level = kLevels[rng() % 6];
        const Target target = kTargets[rng() % 4];
        const int32_t x = int32_t(rng() % 10), y = int32_t(rng() % 8);
        const int32_t w = 1 + int32_t(rng() % 8), h = 1 + int32_t(rng() % 6);
        CSprite whole, part;
        raster_test::MakeRandom(whole, 16, 12, rng);
        raster_test::CopyPixels(whole, part);
        const std::vector<uint32_t> before = raster_test::Pixels(whole);
        EXPECT_TRUE(FillWith(whole, target, level, 0, 0, 16, 12, record, 0x335577, 180));
        EXPECT_TRUE(FillWith(part, target, level, x, y, w, h, record, 0x335577, 180));
        for (int32_t py = 0; py < 12; ++py) {
            for (int32_t px = 0; px < 16; ++px) {
                const bool inside = px >= x && px < x + w && py >= y && py < y + h;
                ASSERT_EQ(*part.PixelAt(px, py), inside ? *whole.PixelAt(px, py) : before[size_t(py) * 16 + px])
                    << Name(target) << " level " << level << " at " << px << ", " << py;
            }
        }
    }
}

// The sprite's clip rectangle limits every write too.
TEST_F(DiagramFillPixels, TheClipRectangleLimitsWrites) {
    CSprite s = raster_test::Filled(12, 12, 0);
    s.SetClipRect(3, 4, 7, 6);
    DiagramInfo record;
    Rectangle(record);
    EXPECT_TRUE(s.FillDiagramAa16(0, 0, 12, 12, record, 0xFFFFFF, 255));
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            EXPECT_EQ(*s.PixelAt(x, y), (x >= 3 && x < 7 && y >= 4 && y < 6) ? 0xFFFFFFFFu : 0u) << x << ", " << y;
}

// ---- rectangles on whole pixels ----

// An outline of a start point and a Line to each further point, as given (no
// closing Line added).
void Path(DiagramInfo& r, std::initializer_list<std::pair<int32_t, int32_t>> points) {
    r.Reset();
    r.SetStartPoint(points.begin()->first, points.begin()->second);
    for (auto p = points.begin() + 1; p != points.end(); ++p) r.AddLine(p->first, p->second, 1);
}

// Only a start point and four Lines round one rectangle on whole pixels,
// back to the start, count as one; anything near it does not.
TEST(DiagramFill, WholePixelBoxIsOnlyOneRectangleOnWholePixels) {
    static constexpr int32_t lo = INT32_MIN, hi = INT32_MAX & ~15;
    const struct {
        const char* name;
        OutlineBuild shape;
        bool box;
        diagram::PixelBox expected;
    } cases[] = {
        {"clockwise from the top left", [](DiagramInfo& r) { Polygon(r, {{32, 48}, {160, 48}, {160, 96}, {32, 96}}); },
         true, {2, 3, 10, 6}},
        {"anticlockwise from the top left",
         [](DiagramInfo& r) { Polygon(r, {{32, 48}, {32, 96}, {160, 96}, {160, 48}}); }, true, {2, 3, 10, 6}},
        {"from the bottom right, up first",
         [](DiagramInfo& r) { Polygon(r, {{160, 96}, {160, 48}, {32, 48}, {32, 96}}); }, true, {2, 3, 10, 6}},
        {"below and left of the origin", [](DiagramInfo& r) { Polygon(r, {{-48, -16}, {-16, -16}, {-16, 0}, {-48, 0}}); },
         true, {-3, -1, -1, 0}},
        {"the ends of the range", [](DiagramInfo& r) { Polygon(r, {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}); }, true,
         {lo / 16, lo / 16, hi / 16, hi / 16}},
        {"a corner a sixteenth off", [](DiagramInfo& r) { Polygon(r, {{33, 48}, {160, 48}, {160, 96}, {33, 96}}); },
         false, {}},
        {"a side half a pixel off", [](DiagramInfo& r) { Polygon(r, {{32, 48}, {160, 48}, {160, 104}, {32, 104}}); },
         false, {}},
        {"the range's top end", [](DiagramInfo& r) { Polygon(r, {{0, 0}, {INT32_MAX, 0}, {INT32_MAX, 16}, {0, 16}}); },
         false, {}},
        {"no width", [](DiagramInfo& r) { Polygon(r, {{32, 48}, {32, 48}, {32, 96}, {32, 96}}); }, false, {}},
        {"no height", [](DiagramInfo& r) { Polygon(r, {{32, 48}, {160, 48}, {160, 48}, {32, 48}}); }, false, {}},
        {"there and back twice", [](DiagramInfo& r) { Path(r, {{0, 0}, {32, 0}, {0, 0}, {0, 32}, {0, 0}}); }, false,
         {}},
        {"a diagonal side", [](DiagramInfo& r) { Polygon(r, {{32, 48}, {160, 48}, {160, 96}, {48, 96}}); }, false, {}},
        {"not closed", [](DiagramInfo& r) { Path(r, {{32, 48}, {160, 48}, {160, 96}, {32, 96}, {32, 64}}); }, false,
         {}},
        {"three sides", [](DiagramInfo& r) { Path(r, {{32, 48}, {160, 48}, {160, 96}, {32, 96}}); }, false, {}},
        {"a side in two", [](DiagramInfo& r) { Polygon(r, {{32, 48}, {96, 48}, {160, 48}, {160, 96}, {32, 96}}); },
         false, {}},
        {"a Jump for a side",
         [](DiagramInfo& r) {
             Path(r, {{32, 48}, {160, 48}, {160, 96}});
             r.AddJump(32, 96);
             r.AddLine(32, 48, 1);
         },
         false, {}},
        {"an Arc for a side",
         [](DiagramInfo& r) {
             Path(r, {{32, 48}, {160, 48}, {160, 96}, {32, 96}});
             r.AddArc(32, 48, 32, 48, 1);
         },
         false, {}},
        {"a Tip after it",
         [](DiagramInfo& r) {
             Polygon(r, {{32, 48}, {160, 48}, {160, 96}, {32, 96}});
             r.AddTip();
         },
         false, {}},
        {"the start point alone", [](DiagramInfo& r) { r.Reset(); }, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramInfo record;
        c.shape(record);
        diagram::PixelBox box{};
        ASSERT_EQ(diagram::WholePixelBox(record, box), c.box);
        if (!c.box) continue;
        EXPECT_EQ(box.left, c.expected.left);
        EXPECT_EQ(box.top, c.expected.top);
        EXPECT_EQ(box.right, c.expected.right);
        EXPECT_EQ(box.bottom, c.expected.bottom);
    }
}

// An observer that looks at nothing: with it the fills take the general path,
// every sample line walked.
struct EveryLine {
    void Before(int32_t, const DiagramBuffer<DiagramCrossing>&) const noexcept {}
    void After(int32_t, const DiagramBuffer<DiagramCrossing>&) const noexcept {}
};

// The fill member's span operation at the level, handed to fn.
template <int Level, class Fn>
void WithSpanOf(Target t, uint32_t colour, uint8_t value, Fn fn) {
    switch (t) {
    case Target::Plain: return fn(coverage::ColourOverSpan(colour, value));
    case Target::Colour: return fn(coverage::ColourOnlySpan(colour, value));
    case Target::Mask:
        return Level == 0 ? fn(coverage::MaskValueSpan::Whole(value)) : fn(coverage::MaskValueSpan(value));
    case Target::Alpha: return fn(coverage::AlphaUnionSpan(value));
    default: return fn(coverage::PixelValueSpan(colour, value));
    }
}

// Rectangles whose corners are whole pixels, from any corner either way
// round, on the canvas, across its edges, at the ends of the coordinate range,
// under a fill rectangle and a clip rectangle, fill at every level, for every
// target and value, exactly as the general path fills them; so do the
// rectangles it declines, a sixteenth or a few off whole pixels or of no
// width or height. (Under the sanitizers every rectangle is told box or not,
// and a seventh of them are filled.)
TEST_F(DiagramFillPixels, RectanglesOnWholePixelsFillAsTheGeneralPath) {
    constexpr int32_t kW = 40, kH = 24;
    std::mt19937 rng(2026);
    auto pixel = [&](int32_t size) { return 16 * (int32_t(rng() % uint32_t(size + 12)) - 6); };
    auto far = [&](bool low) {
        const int32_t step = 16 * int32_t(rng() % 4);
        return low ? INT32_MIN + step : (INT32_MAX & ~15) - step;
    };
    int boxes = 0, declined = 0;
    for (int i = 0; i < 500; ++i) {
        const int kind = int(rng() % 8);  // 0..3 whole, 4 far, 5..6 off whole, 7 empty
        int32_t x0 = pixel(kW), x1 = pixel(kW), y0 = pixel(kH), y1 = pixel(kH);
        if (kind == 4) {
            if (rng() & 1) x0 = far(true);
            if (rng() & 1) x1 = far(false);
            if (rng() & 1) y0 = far(true);
            if (rng() & 1) y1 = far(false);
        } else if (kind == 5 || kind == 6) {
            int32_t* corner[] = {&x0, &x1, &y0, &y1};
            *corner[rng() % 4] += kind == 5 ? 1 : int32_t(rng() % 31) - 15;
        } else if (kind == 7) {
            if (rng() & 1) x1 = x0; else y1 = y0;
        }
        // The corners clockwise from (x0, y0), from one of them, either way.
        const std::pair<int32_t, int32_t> corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const int first = int(rng() % 4), turn = (rng() & 1) ? 1 : 3;
        DiagramInfo record;
        Polygon(record, {corners[first], corners[(first + turn) % 4], corners[(first + 2 * turn) % 4],
                         corners[(first + 3 * turn) % 4]});
        diagram::PixelBox box;
        const bool isBox = diagram::WholePixelBox(record, box);
        (isBox ? boxes : declined)++;
        ASSERT_EQ(isBox, x0 != x1 && y0 != y1 && ((x0 | x1 | y0 | y1) & 15) == 0);
        if (!testsupport::Swept(uint32_t(i), 500, 1)) continue;

        int32_t fx = 0, fy = 0, fw = kW, fh = kH;
        if (rng() % 3 == 0) {
            fx = int32_t(rng() % 12) - 2;
            fy = int32_t(rng() % 8) - 2;
            fw = int32_t(rng() % 40);
            fh = int32_t(rng() % 24);
        }
        const bool clipped = rng() % 4 == 0;
        const int32_t clip[4] = {int32_t(rng() % 10), int32_t(rng() % 6), 20 + int32_t(rng() % 20),
                                 12 + int32_t(rng() % 12)};
        for (const int32_t level : kLevels) {
            for (const Target target : {Target::Plain, Target::Colour, Target::Mask, Target::Alpha, Target::Pixel}) {
                if (target == Target::Pixel && level != 0) continue;
                const uint8_t values[] = {255, 128, 0, uint8_t(rng())};
                const uint8_t value = values[rng() % 4];
                const uint32_t colour = uint32_t(rng());
                CSprite shortcut, general;
                raster_test::MakeRandom(shortcut, kW, kH, rng);
                raster_test::CopyPixels(shortcut, general);
                if (clipped) {
                    shortcut.SetClipRect(clip[0], clip[1], clip[2], clip[3]);
                    general.SetClipRect(clip[0], clip[1], clip[2], clip[3]);
                }
                // A refusal left from an earlier fill goes either way.
                record.SetRefusedElement(3);
                const bool drew = FillWith(shortcut, target, level, fx, fy, fw, fh, record, colour, value);
                const uint32_t refused = record.RefusedElement();
                record.SetRefusedElement(3);
                bool walked = false;
                ForLevel(level, [&](auto l) {
                    constexpr int L = decltype(l)::value;
                    WithSpanOf<L>(target, colour, value, [&](const auto& op) {
                        walked = diagram::ScanConverter<L>(record).Fill(general, fx, fy, fw, fh, op, EveryLine{});
                    });
                });
                ASSERT_EQ(drew, walked);
                ASSERT_EQ(refused, record.RefusedElement());
                ASSERT_EQ(raster_test::Pixels(shortcut), raster_test::Pixels(general))
                    << "rectangle " << x0 << ", " << y0 << " - " << x1 << ", " << y1 << " from corner " << first
                    << (turn == 1 ? " clockwise" : " anticlockwise") << ", level " << level << ", "
                    << Name(target) << " " << int(value) << ", fill " << fx << ", " << fy << " " << fw << " x "
                    << fh << (clipped ? ", clipped" : "");
            }
        }
    }
    EXPECT_GT(boxes, 250);
    EXPECT_GT(declined, 150);
}

// Coordinates at the ends of the 32-bit range (a document can hold any):
// every level and target runs to the end without overflow (the sanitizer
// build checks the arithmetic) and a shape that covers the sprite fills it.
TEST_F(DiagramFillPixels, CoordinatesAtTheEndsOfTheRange) {
    static constexpr int32_t lo = INT32_MIN, hi = INT32_MAX;
    const OutlineBuild shapes[] = {
        [](DiagramInfo& r) { Polygon(r, {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}); },
        [](DiagramInfo& r) { Polygon(r, {{lo, 7}, {hi, 100}, {lo, 250}}); },
        [](DiagramInfo& r) { Polygon(r, {{0, lo}, {hi, 40}, {5, hi}, {lo, 60}}); },
        [](DiagramInfo& r) {
            r.Reset();
            r.SetStartPoint(hi, 80);
            r.AddArc(80, hi, 80, 80, 1);
            r.AddArc(lo, 80, 80, 80, 1);
            r.AddCircleCurve(hi - 5, 90, 80, 80, 1, 1);
            r.AddLine(hi, 80, 1);
        },
    };
    for (const OutlineBuild& shape : shapes) {
        for (const int32_t level : kLevels) {
            for (const Target target : kTargets) {
                CSprite s = raster_test::Filled(16, 16, 0x00102030);
                DiagramInfo record;
                shape(record);
                FillWith(s, target, level, 0, 0, 16, 16, record, 0xFFFFFF, 255);
            }
        }
    }
    CSprite s = raster_test::Filled(16, 16, 0);
    DiagramInfo record;
    shapes[0](record);
    EXPECT_TRUE(s.FillDiagramAa16(0, 0, 16, 16, record, 0x123456, 255));
    EXPECT_EQ(raster_test::Pixels(s), std::vector<uint32_t>(256, 0xFF123456u));
}

// Once a record has been filled, filling it again takes no new memory.
TEST_F(DiagramFillPixels, TheWorkAreaIsKept) {
    CSprite s = raster_test::Filled(40, 40, 0);
    DiagramInfo record;
    Polygon(record, {{10, 10}, {600, 40}, {300, 620}, {20, 500}, {300, 300}});
    EXPECT_TRUE(s.FillDiagramAa16(0, 0, 40, 40, record, 0xFFFFFF, 255));
    const DiagramScanWork& work = record.ScanWork();
    const void* crossings = work.crossings.data();
    const void* events = work.events.data();
    const void* delta = work.delta.data();
    const void* active = work.active.data();
    EXPECT_TRUE(s.FillDiagramAa16(0, 0, 40, 40, record, 0xFFFFFF, 255));
    EXPECT_TRUE(s.FillDiagramAlphaAa8(0, 0, 40, 40, record, 255));
    EXPECT_EQ(work.crossings.data(), crossings);
    EXPECT_EQ(work.events.data(), events);
    EXPECT_EQ(work.delta.data(), delta);
    EXPECT_EQ(work.active.data(), active);
}

// The source-over pixels of shapes filled at level 16 are the span rule
// applied to each pixel's coverage: a row of two edges blends its edge
// pixels together where they are all opaque and one by one where some are
// not, and long runs at full coverage are stored whole. Ellipses (rows of two
// edges, crossing the canvas's edges too), a rectangle wider than the canvas
// (repeated rows) and a crossed polygon (rows of four crossings), on opaque
// noise with translucent and transparent pixels sprinkled over it (every
// tenth, or none).
TEST_F(DiagramFillPixels, SourceOverOfShapesIsTheRuleOnEachPixelsCoverage) {
    constexpr int32_t kW = 90, kH = 70;
    struct Ellipse {
        int32_t cx, cy, rx, ry;  // sixteenths
    };
    static constexpr Ellipse kEllipses[] = {
        {720, 560, 400, 400}, {723, 551, 560, 300}, {700, 560, 96, 500}, {16, 560, 640, 480},
        {1430, 1100, 320, 320}, {720, 560, 2000, 1500}, {360, 300, 40, 40},
    };
    std::vector<std::pair<std::string, OutlineBuild>> shapes;
    for (const Ellipse& e : kEllipses) {
        shapes.push_back({"ellipse " + std::to_string(e.cx) + ", " + std::to_string(e.cy) + " / " +
                              std::to_string(e.rx) + ", " + std::to_string(e.ry),
                          [e](DiagramInfo& record) {
                              record.Reset();
                              record.SetStartPoint(e.cx + e.rx, e.cy);
                              record.AddArc(e.cx, e.cy + e.ry, e.cx, e.cy, 1);
                              record.AddArc(e.cx - e.rx, e.cy, e.cx, e.cy, 1);
                              record.AddArc(e.cx, e.cy - e.ry, e.cx, e.cy, 1);
                              record.AddArc(e.cx + e.rx, e.cy, e.cx, e.cy, 1);
                          }});
    }
    shapes.push_back({"rectangle", [](DiagramInfo& r) { Polygon(r, {{-40, 37}, {1500, 37}, {1500, 1003}, {-40, 1003}}); }});
    shapes.push_back({"crossed polygon", [](DiagramInfo& r) {
                          Polygon(r, {{20, 20}, {1400, 300}, {100, 1100}, {1300, 1000}, {700, 10}});
                      }});
    std::mt19937 rng(4242);
    for (const uint8_t opacity : {255, 200, 128, 1}) {
        for (const bool sprinkled : {false, true}) {
            for (const auto& [name, build] : shapes) {
                SCOPED_TRACE(testing::Message() << "opacity " << int(opacity) << (sprinkled ? ", sprinkled, " : ", ")
                                                << name);
                CSprite s = raster_test::Painted(kW, kH, [&](int32_t, int32_t) {
                    const uint32_t rgb = uint32_t(rng()) & 0xFFFFFF;
                    if (sprinkled && rng() % 10 == 0) return (rng() % 2 == 0 ? 0u : (uint32_t(rng()) & 0xFF) << 24) | rgb;
                    return 0xFF000000u | rgb;
                });
                CSprite expected = raster_test::Painted(kW, kH, [&](int32_t x, int32_t y) { return *s.PixelAt(x, y); });
                DiagramInfo record;
                build(record);
                const std::vector<int32_t> coverage =
                    diagram_test::UnobservedCoverage<16>(expected, 0, 0, kW, kH, record);
                const coverage::ColourOverSpan rule(0x3366CC, opacity);
                for (int32_t y = 0; y < kH; ++y) {
                    for (int32_t x = 0; x < kW; ++x) {
                        uint32_t* p = expected.PixelAt(x, y);
                        const int32_t c = coverage[size_t(p - expected.GetPixels())];
                        if (c != 0) rule.Run(p, 1, uint32_t(c));
                    }
                }
                s.FillDiagramAa16(0, 0, kW, kH, record, 0x3366CC, opacity);
                for (int32_t y = 0; y < kH; ++y) {
                    for (int32_t x = 0; x < kW; ++x)
                        ASSERT_EQ(*s.PixelAt(x, y), *expected.PixelAt(x, y)) << x << ", " << y;
                }
            }
        }
    }
}

#if defined(OC_BLEND_AVX2)
// The edge blend against the span rule pixel by pixel, for every coverage and
// opacity, over opaque pixels of random colours: the first n pixels change
// as the rule says and the rest stay; one pixel in the first n that is not
// opaque (translucent or transparent) leaves all of them to the rule.
TEST_F(DiagramFillPixels, EdgeBlendOverOpaquePixelsIsTheSpanRule) {
    if (!blend::avx2::Available()) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(8);
    for (uint32_t opacity = 0; opacity < 256; ++opacity) {
        const uint32_t colour = uint32_t(rng()) & 0xFFFFFF;
        const coverage::ColourOverSpan rule(colour, static_cast<uint8_t>(opacity));
        for (int32_t c0 = 0; c0 <= 256; c0 += 8) {
            const int32_t n = 1 + int32_t(rng() % 8);
            int32_t cover[8];
            uint32_t pixels[9], want[9];
            for (int32_t i = 0; i < 8; ++i) {
                cover[i] = std::min(256, c0 + i);
                pixels[i] = 0xFF000000u | (uint32_t(rng()) & 0xFFFFFF);
                want[i] = pixels[i];
                if (i < n) rule.Run(&want[i], 1, uint32_t(cover[i]));
            }
            pixels[8] = want[8] = 0x12345678;  // beyond the window
            if (n < 8) pixels[n] = want[n] = uint32_t(rng()) & 0xFFFFFF;  // not opaque, past the n pixels
            uint32_t got[9];
            std::copy(pixels, pixels + 9, got);
            ASSERT_TRUE(diagram::avx2::LayOverOpaque8(got, cover, n, rule.colour, rule.weight));
            for (int32_t i = 0; i < 9; ++i)
                ASSERT_EQ(got[i], want[i]) << "opacity " << opacity << ", cover " << cover[std::min(i, 7)] << ", n "
                                           << n << ", pixel " << i;
            const int32_t odd = int32_t(rng() % uint32_t(n));
            pixels[odd] = (rng() % 2 == 0 ? 0u : 0xFE000000u) | (uint32_t(rng()) & 0xFFFFFF);
            std::copy(pixels, pixels + 9, got);
            ASSERT_FALSE(diagram::avx2::LayOverOpaque8(got, cover, n, rule.colour, rule.weight));
            ASSERT_TRUE(std::equal(got, got + 9, pixels)) << "nothing written";
        }
    }
}

// The two edges of an ellipse's row against the crossings ArcCrossings gives
// and the coverage AddCrossings16 adds for them, summed from the row's
// start: half widths from 0 to beyond the 32-bit range (saturated
// crossings), rows cutting the crossings off on either side, edges a few
// pixels wide, wider than `few` and touching. Where the kernel declines, the
// reference finds an edge too wide or no whole pixel between them.
TEST(DiagramFill, EllipseEdgesAreTheCoverageOfTheirCrossings) {
    if (!blend::avx2::Available()) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(16);
    int drawn = 0, declined = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const int32_t centre = int32_t(rng() % 4000) - 500;
        const int32_t base = 16 * (int32_t(rng() % 200) - 100), limit = base + 16 * int32_t(rng() % 300);
        const double spans[] = {2, 40, 200, 3000, 4e9};
        const double spread = spans[rng() % 5];
        const double start = double(rng() % 2000) * (rng() % 8 == 0 ? 3e6 : 1.0);
        double half[16];
        for (double& h : half) h = std::floor(start + spread * double(rng() % 1000) / 1000.0);
        const uint32_t few = rng() % 4 == 0 ? uint32_t(rng() % 7) : 6;
        int64_t left[16], right[16];
        ASSERT_EQ(diagram::avx2::ArcCrossings(half, 16, centre, true, left), 16);
        ASSERT_EQ(diagram::avx2::ArcCrossings(half, 16, centre, false, right), 16);
        std::vector<int32_t> delta(size_t(limit - base) / 16 + 2, 0);
        const diagram::avx2::CrossingSpread l = diagram::avx2::AddCrossings16(left, base, limit, 1, few, delta.data());
        const diagram::avx2::CrossingSpread r = diagram::avx2::AddCrossings16(right, base, limit, -1, few, delta.data());
        const bool expected = l.last - l.first <= few && r.last - r.first <= few && l.last + 1 < r.first;
        diagram::avx2::EllipseEdges edges;
        const bool got = diagram::avx2::EllipseEdges16(half, centre, base, limit, few, &edges);
        ASSERT_EQ(got, expected) << "trial " << trial;
        if (!got) {
            ++declined;
            continue;
        }
        ++drawn;
        ASSERT_EQ(edges.leftFirst, l.first);
        ASSERT_EQ(edges.leftCount, l.last - l.first + 1);
        ASSERT_EQ(edges.rightFirst, r.first);
        ASSERT_EQ(edges.rightCount, r.last - r.first + 1);
        int32_t coverage = 0;
        for (uint32_t column = 0; column < delta.size(); ++column) {
            coverage += delta[column];
            if (column >= l.first && column <= l.last)
                ASSERT_EQ(edges.left[column - l.first], coverage) << "trial " << trial << ", column " << column;
            else if (column >= r.first && column <= r.last)
                ASSERT_EQ(edges.right[column - r.first], coverage) << "trial " << trial << ", column " << column;
            else
                ASSERT_EQ(coverage, column > l.last && column < r.first ? 256 : 0) << "trial " << trial;
        }
    }
    EXPECT_GT(drawn, 2000);
    EXPECT_GT(declined, 2000);
}

#endif

}  // namespace
