// Content scroll and the two sine-wave warps against straightforward
// per-pixel models computed from a copy of the sprite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/surface/fill/FillTestSupport.h"

namespace {

using namespace fill_test;

using WarpTest = FillTest;

// Phases are given in periods, and multiplying by kTwoPi turns them into radians for std::sin.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A picture whose every pixel is different (value = index + 1).
CSprite Numbered(int32_t w, int32_t h) {
    // Starting at 1 keeps 0 out of the picture, so any pixel the warps clear to 0 stands out.
    return raster_test::Painted(w, h, [w](int32_t x, int32_t y) { return uint32_t(y * w + x + 1); });
}

// Copies out what ClipRect leaves in the four values: the rectangle cut to the sprite's clip.
Rect Clipped(const CSprite& s, Rect r) {
    int32_t x = r.x, y = r.y, w = r.w, h = r.h;
    s.ClipRect(x, y, w, h);
    return {x, y, w, h};
}

// ---- Scroll ----

TEST_F(WarpTest, ScrollMovesRowsAndKeepsTheUncoveredStrip) {
    const int32_t w = 9, h = 7;
    struct Case {
        int32_t dx, dy;
    };
    // Shifts equal to or beyond the image size (9, -9, 100, 7, -7) bring nothing in, so the image
    // must stay unchanged.
    const Case cases[] = {{0, 0}, {9, 0}, {-9, 0}, {100, 2}, {0, 7}, {0, -7}, {3, 0}, {-3, 0}, {0, 2},
                          {0, -2}, {2, 3}, {-4, 1}, {5, -6}, {-1, -1}, {8, 6}};
    for (const Case& c : cases) {
        CSprite s = Numbered(w, h);
        s.SetClipRect(2, 2, 4, 4);  // ignored
        const std::vector<uint32_t> old = Pixels(s);
        s.Scroll(c.dx, c.dy);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Pixel (x, y) takes the old pixel (x - dx, y - dy) when that lies inside the
                // image; otherwise it keeps its own old value. With dx = 3, column 5 takes old
                // column 2 and columns 0 to 2 stay as they were.
                const int32_t ox = x - c.dx, oy = y - c.dy;
                const bool moved = ox >= 0 && ox < w && oy >= 0 && oy < h;
                const uint32_t expected = old[size_t(moved ? oy * w + ox : y * w + x)];
                ASSERT_EQ(*s.PixelAt(x, y), expected) << c.dx << "," << c.dy << " at " << x << "," << y;
            }
    }
}

TEST_F(WarpTest, ScrollByThreeLeavesTheThreeLeftmostColumns) {
    CSprite s = Numbered(6, 3);
    s.Scroll(3, 0);
    for (int32_t y = 0; y < 3; ++y) {
        // Columns 0 to 2 keep 1, 2, 3 on row 0, and columns 3 to 5 show those same values.
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(*s.PixelAt(x, y), uint32_t(y * 6 + x + 1));
        for (int32_t x = 3; x < 6; ++x) EXPECT_EQ(*s.PixelAt(x, y), uint32_t(y * 6 + x - 3 + 1));
    }
}

// ---- RasterScroll ----

struct WaveArgs {
    // The fields follow RasterScroll's parameters in order: rectangle, row wave, column wave, then
    // the keepInside switch.
    Rect rect;
    double rowPhase;
    int32_t rowAmplitude, rowPeriod;
    double columnPhase;
    int32_t columnAmplitude, columnPeriod;
    uint8_t keepInside;
};

int64_t Shift(double angle, int32_t amplitude) {
    // The shift is sin(angle) times the amplitude, truncated toward zero. A NaN angle, from a NaN
    // or huge phase, gives shift 0.
    const double v = std::sin(angle) * amplitude;
    return std::isnan(v) ? 0 : static_cast<int64_t>(v);
}

// Per-pixel model: every value is taken from a copy made before the pass.
std::vector<uint32_t> ReferenceRasterScroll(const CSprite& s, const WaveArgs& a) {
    const int32_t sw = s.GetWidth(), sh = s.GetHeight();
    std::vector<uint32_t> orig = Pixels(s);
    // Only the rectangle cut to the clip is warped. A clip that leaves no width returns the
    // picture unchanged.
    const Rect r = Clipped(s, a.rect);
    if (r.w <= 0) return orig;
    // A pass runs only with a nonzero amplitude and a positive period.
    const bool rowPass = a.rowAmplitude != 0 && a.rowPeriod > 0;
    const bool columnPass = a.columnAmplitude != 0 && a.columnPeriod > 0;
    double rowPhase = a.rowPhase, columnPhase = a.columnPhase;
    // When clipping cuts rows off the top, the phase advances by the skipped rows over the period,
    // so the wave stays anchored to the requested rectangle. For example, y = -4 clipped to 0 with
    // period 8 adds 0.5. The subtraction is done in int64_t because y may be INT32_MIN.
    if (a.rowPeriod > 0 && r.y > a.rect.y) rowPhase += double(int64_t{r.y} - a.rect.y) / a.rowPeriod;
    if (a.columnPeriod > 0 && r.x > a.rect.x) columnPhase += double(int64_t{r.x} - a.rect.x) / a.columnPeriod;
    const double rowStart = rowPhase * kTwoPi, columnStart = columnPhase * kTwoPi;
    const double rowStep = a.rowPeriod > 0 ? kTwoPi / a.rowPeriod : 0, columnStep = a.columnPeriod > 0 ? kTwoPi / a.columnPeriod : 0;
    // kx holds one horizontal shift per rectangle row; ky holds one vertical shift per rectangle
    // column.
    std::vector<int64_t> kx(size_t(r.h), 0), ky(size_t(r.w), 0);
    double angle = rowStart;
    for (int32_t i = 0; i < r.h; ++i, angle += rowStep) kx[size_t(i)] = rowPass ? Shift(angle, a.rowAmplitude) : 0;
    angle = columnStart;
    for (int32_t i = 0; i < r.w; ++i, angle += columnStep)
        ky[size_t(i)] = columnPass ? Shift(angle, a.columnAmplitude) : 0;
    const auto at = [&](const std::vector<uint32_t>& v, int64_t x, int64_t y) { return v[size_t(y * sw + x)]; };

    std::vector<uint32_t> rows = orig;
    for (int32_t j = 0; j < r.h; ++j)
        for (int32_t i = 0; i < r.w; ++i) {
            const int64_t k = kx[size_t(j)];
            uint32_t v;
            // With keepInside, source columns must lie inside the rectangle. Without it, any
            // column of the sprite row may be the source. Sources out of range give 0.
            if (a.keepInside)
                v = (i - k >= 0 && i - k < r.w) ? at(orig, r.x + i - k, r.y + j) : 0;
            else
                v = (r.x + i - k >= 0 && r.x + i - k < sw) ? at(orig, r.x + i - k, r.y + j) : 0;
            rows[size_t(r.y + j) * sw + r.x + i] = v;
        }
    // The column pass reads the row pass's result, so the two warps compose in that order.
    std::vector<uint32_t> out = rows;
    for (int32_t i = 0; i < r.w; ++i)
        for (int32_t j = 0; j < r.h; ++j) {
            const int64_t k = ky[size_t(i)];
            const int64_t x = r.x + i, sourceRow = int64_t{r.y} + j - k;
            uint32_t v;
            if (a.keepInside) {
                v = (j - k >= 0 && j - k < r.h) ? at(rows, x, sourceRow) : 0;
            } else if (sourceRow >= r.y && sourceRow < r.y + r.h) {
                v = at(rows, x, sourceRow);
            } else if (sourceRow < 0 || sourceRow >= sh) {
                v = 0;
            } else {
                const int64_t shift = rowPass ? Shift(rowStart + double(sourceRow - r.y) * rowStep, a.rowAmplitude) : 0;
                v = (x - shift >= 0 && x - shift < sw) ? at(orig, x - shift, sourceRow) : 0;
            }
            out[size_t(r.y + j) * sw + x] = v;
        }
    return out;
}

void RunWave(CSprite& s, const WaveArgs& a) {
    s.RasterScroll(a.rect.x, a.rect.y, a.rect.w, a.rect.h, a.rowPhase, a.rowAmplitude, a.rowPeriod, a.columnPhase,
                   a.columnAmplitude, a.columnPeriod, a.keepInside);
}

TEST_F(WarpTest, RasterScrollWithoutAWaveChangesNothing) {
    // The first four cases each turn off both passes, with zero amplitude or a period of 0 or
    // below.
    const WaveArgs cases[] = {
        {{0, 0, 12, 10}, 0.3, 0, 5, 0.1, 0, 7, 0},   {{0, 0, 12, 10}, 0.3, 0, 5, 0.1, 0, 7, 1},
        {{0, 0, 12, 10}, 0.3, 4, 0, 0.1, 3, -2, 0},  {{0, 0, 12, 10}, 0.3, 4, -5, 0.1, 3, 0, 1},
        // Every angle a multiple of pi: the sines are 0 or tiny, the shifts trunc to 0.
        {{0, 0, 12, 10}, 0.0, 4, 2, 0.0, 3, 2, 0},
    };
    for (const WaveArgs& a : cases) {
        CSprite s = Numbered(12, 10);
        const std::vector<uint32_t> before = Pixels(s);
        RunWave(s, a);
        EXPECT_EQ(Pixels(s), before) << a.rowAmplitude << " " << a.rowPeriod << " " << a.columnPeriod;
    }
}

TEST_F(WarpTest, RasterScrollKeepInsideWithAHugeAmplitudeClearsRows) {
    // Period 4 from a quarter phase: rows 0 and 2 shift by +-1000 (cleared),
    // rows 1 and 3 by trunc(~1e-13) = 0 (kept).
    CSprite s = Numbered(16, 6);
    const std::vector<uint32_t> before = Pixels(s);
    // The rectangle covers columns 2 to 11 and rows 1 to 4. Row j's angle is (0.25 + j/4) * 2pi,
    // so rectangle row 0 has sin = 1 and a shift of 1000, far past the 10-pixel width.
    s.RasterScroll(2, 1, 10, 4, 0.25, 1000, 4, 0.0, 0, 0, 1);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 12 && y >= 1 && y < 5;
            // Rectangle rows 0 and 2 are sprite rows 1 and 3.
            const bool cleared = inside && (y == 1 || y == 3);
            EXPECT_EQ(*s.PixelAt(x, y), cleared ? 0u : before[size_t(y * 16 + x)]) << x << "," << y;
        }
}

TEST_F(WarpTest, RasterScrollMatchesThePerPixelModel) {
    int32_t changed = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int32_t sw = RandomIn(1, 24), sh = RandomIn(1, 20);
        CSprite s = RandomSprite(sw, sh);
        RandomClip(s);
        WaveArgs a{};
        a.rect = {RandomIn(-4, sw), RandomIn(-4, sh), RandomIn(0, sw + 6), RandomIn(0, sh + 6)};
        a.rowPhase = std::uniform_real_distribution<double>(-2.0, 2.0)(rng);
        a.columnPhase = std::uniform_real_distribution<double>(-2.0, 2.0)(rng);
        // Amplitude is zeroed on every third trial for rows and every fifth for columns, so
        // single-pass and no-pass warps occur too.
        a.rowAmplitude = RandomIn(-30, 30) * (trial % 3 != 0);
        a.columnAmplitude = RandomIn(-30, 30) * (trial % 5 != 0);
        // Periods from -3 to 40 include 0 and negatives, which disable a pass.
        a.rowPeriod = RandomIn(-3, 40);
        a.columnPeriod = RandomIn(-3, 40);
        // Odd trials pass keepInside values from 1 to 255, so any nonzero value must count as set.
        a.keepInside = uint8_t(trial % 2 == 0 ? 0 : RandomIn(1, 255));
        const std::vector<uint32_t> expected = ReferenceRasterScroll(s, a);
        const std::vector<uint32_t> before = Pixels(s);
        RunWave(s, a);
        ASSERT_EQ(Pixels(s), expected) << "trial " << trial;
        if (expected != before) ++changed;
    }
    // At least 150 trials must change the image, so the model comparison is not met mostly by
    // untouched pictures.
    EXPECT_GT(changed, 150);
}

// Extreme amplitudes, periods and phases: no access outside the sprite (the
// sanitizer build checks) and still the model's result.
TEST_F(WarpTest, RasterScrollExtremeArguments) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The cases push every argument to its limits: INT32_MAX and INT32_MIN amplitudes and periods,
    // phases of plus or minus 1e300 and NaN, and rectangles reaching INT32_MAX in size from
    // negative or INT32_MIN origins.
    const WaveArgs cases[] = {
        {{0, 0, 20, 15}, 0.25, kMax, 1, 0.25, kMax, 1, 0},   {{0, 0, 20, 15}, 0.75, kMin, 3, 0.75, kMin, 5, 0},
        {{0, 0, 20, 15}, 0.25, kMin, 4, 0.75, kMin, 4, 1},   {{3, 2, 10, 9}, 0.1, 7, kMax, 0.2, 7, kMax, 0},
        {{3, 2, 10, 9}, 1e300, 7, 5, -1e300, 9, 5, 0},       {{3, 2, 10, 9}, kNaN, 7, 5, kNaN, 9, 5, 0},
        {{-5, -5, kMax, kMax}, 0.3, 11, 7, 0.6, kMax, 3, 0}, {{kMin, kMin, kMax, kMax}, 0.3, kMax, 7, 0.6, 13, 3, 0},
    };
    for (const WaveArgs& a : cases) {
        CSprite s = Numbered(20, 15);
        // The clip is narrower than the image, so every case is clipped before warping.
        s.SetClipRect(1, 1, 19, 14);
        const std::vector<uint32_t> expected = ReferenceRasterScroll(s, a);
        RunWave(s, a);
        EXPECT_EQ(Pixels(s), expected) << a.rowAmplitude << " " << a.rowPeriod << " " << a.columnAmplitude;
    }
}

// ---- RasterScroll2 ----

// The position map of one axis, evaluated as the operation describes it.
std::vector<int32_t> Map(int32_t p, bool first, bool second) {
    // theta steps pi/p, covering half a turn over one period. The first quarter uses (1 - |cos|)
    // or |sin| times p/2, chosen by first. The second uses 0.5 * |cos| + 0.5 or 1.5 - 0.5 * |sin|
    // times p, chosen by second. Each value is truncated and capped at p - 1. For p = 8 with both
    // switches clear this gives 0, 1, 2, 3, 4, 4, 5, 6.
    std::vector<int32_t> m(static_cast<size_t>(p));
    double theta = 0;
    for (int32_t i = 0; i < p; ++i, theta += std::numbers::pi / p) {
        double v;
        if (int64_t(std::trunc(theta / (std::numbers::pi / 2))) % 2 == 0) {
            v = first ? (1 - std::fabs(std::cos(theta))) * 0.5 * p : std::fabs(std::sin(theta)) * 0.5 * p;
        } else {
            const double d = second ? std::fabs(std::cos(theta)) : 1 - std::fabs(std::sin(theta));
            v = (0.5 * d + 0.5) * p;
        }
        m[size_t(i)] = std::min(int32_t(v), p - 1);
    }
    return m;
}

uint32_t FirstSpan(double phase, int32_t p) {
    // f is the signed fractional part. The result is how many tile positions the first, partial
    // tile shows: phase 0.6 with p = 8 gives trunc(0.4 * 8) = 3, phase 0 gives 8 % 8 = 0 (whole
    // tiles), and phase -0.25 gives 10 % 8 = 2.
    const double f = phase - std::trunc(phase);
    return uint32_t(int64_t(std::trunc((1 - f) * p))) % uint32_t(p);
}

// Per pixel: locate the pixel's tile and tile position, look the map up, and
// read the old picture there when it lies in the same tile's visible part.
std::vector<uint32_t> ReferenceRasterScroll2(const CSprite& s, Rect arg, double phaseX, int32_t px, double phaseY,
                                             int32_t py, uint32_t flags) {
    std::vector<uint32_t> out = Pixels(s);
    const Rect r = Clipped(s, arg);
    px = std::max(px, 1);
    py = std::max(py, 1);
    // Periods below 1 count as 1. Periods above 4096 leave the picture unchanged.
    if (r.w <= 0 || px > 4096 || py > 4096) return out;
    if (r.x > arg.x) phaseX += double(r.x - arg.x) / px;
    if (r.y > arg.y) phaseY += double(r.y - arg.y) / py;
    // Bits 0x1000 and 0x100 pick the X map's variants; bits 0x10 and 0x1 pick the Y map's
    // variants.
    const std::vector<int32_t> mx = Map(px, flags & 0x1000, flags & 0x100), my = Map(py, flags & 0x10, flags & 0x1);
    const uint32_t wx = FirstSpan(phaseX, px), wy = FirstSpan(phaseY, py);
    const int32_t sw = s.GetWidth();
    for (int32_t j = 0; j < r.h; ++j)
        for (int32_t i = 0; i < r.w; ++i) {
            // u is column i's position in its tile, and i - u is where that tile starts. With wx =
            // 3 and px = 8, column 0 has u = 5.
            const int32_t u = int32_t((uint32_t(i) + px - wx) % uint32_t(px));
            const int32_t v = int32_t((uint32_t(j) + py - wy) % uint32_t(py));
            const int32_t si = i - u + mx[size_t(u)], sj = j - v + my[size_t(v)];
            // The mapped source must fall in the same tile and inside the clipped rectangle;
            // otherwise the pixel becomes 0.
            const bool visible = si >= std::max(0, i - u) && si < std::min(r.w, i - u + px) &&
                                 sj >= std::max(0, j - v) && sj < std::min(r.h, j - v + py);
            out[size_t(r.y + j) * sw + r.x + i] = visible ? *s.PixelAt(r.x + si, r.y + sj) : 0;
        }
    return out;
}

TEST_F(WarpTest, RasterScroll2PositionMapsOfPeriodEight) {
    struct Case {
        const char* name;
        bool alongX;
        uint32_t flags;
        std::vector<uint32_t> expected;  // the map + 1 (pixel values are index + 1)
    };
    const Case cases[] = {
        {"X, switches clear", true, 0x0000, {1, 2, 3, 4, 5, 5, 6, 7}},
        {"X, switches set", true, 0x1100, {1, 1, 2, 3, 5, 6, 7, 8}},
        {"Y, switches clear", false, 0x0000, {1, 2, 3, 4, 5, 5, 6, 7}},
        {"Y, switches set", false, 0x0011, {1, 1, 2, 3, 5, 6, 7, 8}},
        {"Y bits do not move X", true, 0x0011, {1, 2, 3, 4, 5, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        CSprite s = Numbered(c.alongX ? 8 : 1, c.alongX ? 1 : 8);
        if (c.alongX)
            s.RasterScroll2(0, 0, 8, 1, 0.0, 8, 0.0, 1, c.flags);
        else
            s.RasterScroll2(0, 0, 1, 8, 0.0, 1, 0.0, 8, c.flags);
        EXPECT_EQ(Pixels(s), c.expected) << c.name;
    }
}

TEST_F(WarpTest, RasterScroll2TileGridAndPartialTiles) {
    // Phase 0.6 with period 8: the first tile shows tile columns 5..7 only.
    // Column 0 (tile position 5) maps to 4, outside the visible part: 0.
    // Columns 1, 2 map to 5, 6 (rectangle columns 0, 1). Then whole tiles.
    CSprite s = Numbered(14, 1);
    s.RasterScroll2(0, 0, 14, 1, 0.6, 8, 0.0, 1, 0);
    const std::vector<uint32_t> expected = {0, 1, 2, 4, 5, 6, 7, 8, 8, 9, 10, 12, 13, 14};
    EXPECT_EQ(Pixels(s), expected);
}

TEST_F(WarpTest, RasterScroll2IdentityAndRefusal) {
    CSprite s = RandomSprite(13, 11);
    const std::vector<uint32_t> before = Pixels(s);
    // Period 1 makes each map {0} and each pixel its own tile, so the picture is unchanged
    // whatever the phases and flags.
    s.RasterScroll2(0, 0, 13, 11, 0.37, 1, 0.81, 1, 0x1111);
    EXPECT_EQ(Pixels(s), before) << "periods 1";
    s.RasterScroll2(0, 0, 13, 11, 0.37, -5, 0.81, 0, 0);
    EXPECT_EQ(Pixels(s), before) << "periods below 1 count as 1";
    s.RasterScroll2(0, 0, 13, 11, 0.0, 4097, 0.0, 8, 0);
    EXPECT_EQ(Pixels(s), before) << "period 4097";
    s.RasterScroll2(0, 0, 13, 11, 0.0, 8, 0.0, std::numeric_limits<int32_t>::max(), 0);
    EXPECT_EQ(Pixels(s), before) << "huge period";
}

TEST_F(WarpTest, RasterScroll2MatchesThePerPixelModel) {
    for (int trial = 0; trial < 300; ++trial) {
        const int32_t sw = RandomIn(1, 30), sh = RandomIn(1, 24);
        CSprite s = RandomSprite(sw, sh);
        RandomClip(s);
        const Rect arg{RandomIn(-4, sw), RandomIn(-4, sh), RandomIn(0, sw + 6), RandomIn(0, sh + 6)};
        const double phaseX = std::uniform_real_distribution<double>(-3.0, 3.0)(rng);
        const double phaseY = std::uniform_real_distribution<double>(-3.0, 3.0)(rng);
        const int32_t px = RandomIn(-1, 12), py = RandomIn(-1, 12);
        // Flags are fully random, so bits outside the four switches are also set and must have no
        // effect.
        const uint32_t flags = Random32();
        const std::vector<uint32_t> expected = ReferenceRasterScroll2(s, arg, phaseX, px, phaseY, py, flags);
        s.RasterScroll2(arg.x, arg.y, arg.w, arg.h, phaseX, px, phaseY, py, flags);
        ASSERT_EQ(Pixels(s), expected) << "trial " << trial;
    }
}

// The largest period: a 16M-entry table (128 MiB of scratch with the tile copy).
TEST_F(WarpTest, RasterScroll2LargestPeriod) {
    CSprite s = RandomSprite(40, 30);
    const Rect arg{0, 0, 40, 30};
    const std::vector<uint32_t> expected = ReferenceRasterScroll2(s, arg, 0.3, 4096, 0.7, 4096, 0x1010);
    s.RasterScroll2(0, 0, 40, 30, 0.3, 4096, 0.7, 4096, 0x1010);
    EXPECT_EQ(Pixels(s), expected);
    // The scratch must have grown to at least 4096 * 4096 * 8 bytes' worth of count for the
    // largest periods.
    EXPECT_GE(CurrentRasterWorkspace().ScratchBlock().GetCount(), uint64_t{4096} * 4096 * 8);
    // The scratch is reset after the check, so later tests do not start with this workspace.
    raster_test::ResetRasterScratch();
}

}  // namespace
