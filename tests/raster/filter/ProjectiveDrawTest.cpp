// Projective draws. The division members are checked against two models of
// the same fixed-point matrix: a double-precision evaluation of X / W (equal
// except where the quotient lies within 2^-16 of a whole pixel) and, for the
// pixel rules, the exact quotient by a plain 128-bit division. The affine
// shortcut is checked against the rotated draw where both are exact, the
// product members against their formula in 128 bits, and the matrices that
// push 64-bit arithmetic over the edge (a vanishing divisor, huge entries,
// huge origins) against the true position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "raster/filter/Homography.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/RasterTestSupport.h"

namespace {

__extension__ typedef __int128 Int128;

constexpr int64_t kOne = int64_t{1} << 24;
constexpr uint32_t kUntouched = 0x5A5A5A5Au;

class ProjectiveDrawTest : public raster_test::ReadyLibraryTest {};

struct Matrix {
    int64_t m[9];
};

// A source pixel that names its own position (and is never 0 or kUntouched).
uint32_t Tag(int32_t x, int32_t y) { return 0xFF000000u | (uint32_t(y) << 12) | uint32_t(x); }

CSprite TaggedSource(int32_t w, int32_t h) { return raster_test::Painted(w, h, Tag); }

// Equal pixels; on failure the first difference.
::testing::AssertionResult SamePixels(const CSprite& a, const CSprite& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return ::testing::AssertionFailure() << "sizes";
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (*a.PixelAt(x, y) != *b.PixelAt(x, y))
                return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << std::hex << *a.PixelAt(x, y)
                                                     << " vs " << *b.PixelAt(x, y);
    return ::testing::AssertionSuccess();
}

struct Call {
    int32_t x, y, w, h, originX, originY;
    int32_t sx, sy, sw, sh, sourceOriginX, sourceOriginY;
};

Int128 FloorDiv(Int128 n, Int128 d) {
    Int128 q = n / d;
    if (q * d != n && ((n < 0) != (d < 0))) --q;
    return q;
}

// The exact source position of destination pixel (px, py); false where W = 0.
bool ExactPosition(const Matrix& a, const Call& c, int32_t px, int32_t py, Int128& u, Int128& v) {
    const Int128 dx = Int128{px} - c.originX, dy = Int128{py} - c.originY;
    const Int128 X = a.m[0] * dx + a.m[1] * dy + a.m[2];
    const Int128 Y = a.m[3] * dx + a.m[4] * dy + a.m[5];
    const Int128 W = a.m[6] * dx + a.m[7] * dy + a.m[8];
    if (W == 0) return false;
    u = FloorDiv(X, W) + c.sourceOriginX;
    v = FloorDiv(Y, W) + c.sourceOriginY;
    return true;
}

// The position inside the clipped source rectangle, or false.
bool InsideSource(const CSprite& source, const Call& c, Int128 u, Int128 v) {
    int32_t sx = c.sx, sy = c.sy, sw = c.sw, sh = c.sh;
    source.ClipRect(sx, sy, sw, sh);
    return u >= sx && v >= sy && u < Int128{sx} + sw && v < Int128{sy} + sh;
}

// ---- The division against a double-precision evaluation ----

TEST_F(ProjectiveDrawTest, HomographyMatchesDoublePrecisionQuotients) {
    struct Quad {
        const char* what;
        double x[4], y[4];  // destination corners: top-left, top-right, bottom-left, bottom-right
    };
    const Quad quads[] = {
        {"mild keystone", {10, 70, 4, 80}, {6, 8, 60, 66}},
        {"strong perspective", {30, 46, 2, 90}, {4, 4, 70, 70}},
        {"turned and tilted", {50, 88, 8, 60}, {2, 30, 40, 76}},
        {"mirrored", {80, 10, 84, 6}, {10, 12, 64, 60}},
        {"tiny in the corner", {1, 9, 2, 7}, {1, 2, 8, 6}},
        {"larger than the canvas", {-60, 170, -40, 150}, {-50, -40, 140, 160}},
    };
    std::mt19937 rng(233);
    const CSprite source = TaggedSource(64, 48);
    int64_t compared = 0, nearEdge = 0;
    for (const Quad& q : quads) {
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(std::string(q.what) + " variant " + std::to_string(variant));
            Matrix a{};
            const double s0 = 3, s1 = 61, t0 = 2, t1 = 45;
            ASSERT_TRUE(ComputeHomography(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], s0, t0, s1,
                                          t0, s0, t1, s1, t1, a.m));
            // Variants move the destination origin, the source origin and the
            // source rectangle, and clip the destination.
            const Call c{int32_t(rng() % 7) - 3, int32_t(rng() % 7) - 3, 96, 80, variant, -variant,
                         1 + variant, 2, 58 - variant, 40, variant == 3 ? 5 : 0, variant == 3 ? -4 : 0};
            CSprite target = raster_test::Filled(92, 78, kUntouched);
            if (variant == 2) target.SetClipRect(4, 3, 80, 70);
            target.DrawHomography(c.x, c.y, c.w, c.h, c.originX, c.originY, source, c.sx, c.sy, c.sw, c.sh,
                                  c.sourceOriginX, c.sourceOriginY, a.m);
            int32_t cx = c.x, cy = c.y, cw = c.w, ch = c.h;
            target.ClipRect(cx, cy, cw, ch);
            for (int32_t py = 0; py < target.GetHeight(); ++py)
                for (int32_t px = 0; px < target.GetWidth(); ++px) {
                    const uint32_t got = *target.PixelAt(px, py);
                    if (px < cx || py < cy || px >= cx + cw || py >= cy + ch) {
                        ASSERT_EQ(got, kUntouched) << px << "," << py;
                        continue;
                    }
                    const double dx = px - c.originX, dy = py - c.originY;
                    const double X = double(a.m[0]) * dx + double(a.m[1]) * dy + double(a.m[2]);
                    const double Y = double(a.m[3]) * dx + double(a.m[4]) * dy + double(a.m[5]);
                    const double W = double(a.m[6]) * dx + double(a.m[7]) * dy + double(a.m[8]);
                    const double u = X / W, v = Y / W;
                    auto nearWhole = [](double t) { return std::abs(t - std::round(t)) < 1.0 / 65536; };
                    if (nearWhole(u) || nearWhole(v)) {
                        ++nearEdge;
                        continue;
                    }
                    const double su = std::floor(u) + c.sourceOriginX, sv = std::floor(v) + c.sourceOriginY;
                    const bool inside = su >= c.sx && sv >= c.sy && su < c.sx + c.sw && sv < c.sy + c.sh;
                    ASSERT_EQ(got, inside ? Tag(int32_t(su), int32_t(sv)) : 0u)
                        << px << "," << py << " maps to " << u << "," << v;
                    ++compared;
                }
        }
    }
    EXPECT_LT(nearEdge * 100, compared);  // the comparison is not vacuous
}

// ---- Worked matrices ----

TEST_F(ProjectiveDrawTest, WorkedMatrices) {
    const CSprite source = TaggedSource(12, 10);
    using Expect = std::function<uint32_t(int32_t px, int32_t py)>;
    struct Case {
        const char* what;
        Matrix a;
        Call c;
        Expect expect;
    };
    const Case cases[] = {
        {"identity copies the source rectangle, 0 elsewhere",
         {{kOne, 0, 0, 0, kOne, 0, 0, 0, kOne}},
         {0, 0, 12, 10, 0, 0, 2, 1, 6, 5, 0, 0},
         [](int32_t px, int32_t py) { return px >= 2 && px < 8 && py >= 1 && py < 6 ? Tag(px, py) : 0u; }},
        {"the smallest perspective term: just below whole pixels",
         {{kOne, 0, 0, 0, kOne, 0, 1, 0, kOne}},
         {0, 0, 12, 10, 0, 0, 0, 0, 12, 10, 0, 0},
         [](int32_t px, int32_t py) { return px == 0 ? Tag(0, py) : Tag(px - 1, py == 0 ? 0 : py - 1); }},
        {"W = 0 on column 4 writes 0 there",
         // W = (4 - dx) 2^24, X = 8 dx 2^24, Y = 2^23: (u, v) = (8 dx, 0.5) / (4 - dx);
         // from column 3 on u lies beyond the source, past column 4 v lies below 0.
         {{8 * kOne, 0, 0, 0, 0, kOne / 2, -kOne, 0, 4 * kOne}},
         {0, 0, 12, 1, 0, 0, 0, 0, 12, 10, 0, 0},
         [](int32_t px, int32_t) -> uint32_t {
             const uint32_t first[] = {Tag(0, 0), Tag(2, 0), Tag(8, 0)};
             return px < 3 ? first[px] : 0u;
         }},
        {"W = 0 on column 5 (the second of a pair) writes 0 there",
         {{8 * kOne, 0, 0, 0, 0, kOne / 2, -kOne, 0, 5 * kOne}},
         {0, 0, 12, 1, 0, 0, 0, 0, 12, 10, 0, 0},
         [](int32_t px, int32_t) -> uint32_t {
             const uint32_t first[] = {Tag(0, 0), Tag(2, 0), Tag(5, 0)};
             return px < 3 ? first[px] : 0u;
         }},
        {"positions are floored: -0.5 lies outside",
         {{kOne, 0, -kOne / 2, 0, kOne, 0, 0, 1, kOne}},
         {0, 0, 3, 1, 0, 0, 0, 0, 12, 10, 0, 0},
         [](int32_t px, int32_t) { return px == 0 ? 0u : Tag(px - 1, 0); }},
        {"a vanishing divisor: positions 2^24 pixels away stay outside",
         // W = dx + 1 (in 2^-24 units): X / W = 2^24 dx / (dx + 1).
         {{kOne, 0, 0, 0, kOne, 0, 1, 0, 1}},
         {0, 0, 12, 10, 0, 0, 0, 0, 12, 10, 0, 0},
         [](int32_t px, int32_t py) { return px == 0 && py == 0 ? Tag(0, 0) : 0u; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CSprite target = raster_test::Filled(k.c.w + 2, k.c.h + 1, kUntouched);
        target.DrawHomography(k.c.x, k.c.y, k.c.w, k.c.h, k.c.originX, k.c.originY, source, k.c.sx, k.c.sy, k.c.sw,
                              k.c.sh, k.c.sourceOriginX, k.c.sourceOriginY, k.a.m);
        for (int32_t py = 0; py < target.GetHeight(); ++py)
            for (int32_t px = 0; px < target.GetWidth(); ++px) {
                const bool inRect = px < k.c.w && py < k.c.h;
                ASSERT_EQ(*target.PixelAt(px, py), inRect ? k.expect(px, py) : kUntouched) << px << "," << py;
            }
    }
}

// Multiplying every entry by the same factor leaves every quotient as it was:
// the output must not change when the entries grow past what 64-bit products
// hold, nor when the origins move far out by amounts that cancel.
TEST_F(ProjectiveDrawTest, LargeEntriesAndOriginsKeepTheTruePosition) {
    const CSprite source = TaggedSource(40, 30);
    Matrix base{};
    ASSERT_TRUE(ComputeHomography(4, 3, 50, 8, 0, 44, 58, 40, 0, 0, 40, 0, 0, 30, 40, 30, base.m));
    CSprite reference = raster_test::Filled(64, 48, kUntouched);
    reference.DrawHomography(0, 0, 64, 48, 0, 0, source, 0, 0, 40, 30, 0, 0, base.m);
    for (int shift : {1, 8, 20, 26, 30, 34}) {
        SCOPED_TRACE("entries times 2^" + std::to_string(shift));
        Matrix big{};
        for (int k = 0; k < 9; ++k) big.m[k] = base.m[k] * (int64_t{1} << shift);
        CSprite target = raster_test::Filled(64, 48, kUntouched);
        target.DrawHomography(0, 0, 64, 48, 0, 0, source, 0, 0, 40, 30, 0, 0, big.m);
        ASSERT_TRUE(SamePixels(target, reference));
    }
    // A destination origin 2^30 pixels away, folded back into the constants.
    const int64_t far = int64_t{1} << 30;
    Matrix moved = base;
    for (int r = 0; r < 3; ++r) moved.m[r * 3 + 2] = base.m[r * 3 + 2] - base.m[r * 3] * far;
    CSprite target = raster_test::Filled(64, 48, kUntouched);
    target.DrawHomography(0, 0, 64, 48, int32_t(-far), 0, source, 0, 0, 40, 30, 0, 0, moved.m);
    EXPECT_TRUE(SamePixels(target, reference));
}

// ---- The family's pixel rules, against the exact quotient ----

using Member = std::function<void(CSprite&, const Call&, const CSprite&, const Matrix&)>;

#define OC_MEMBER(Name)                                                                                          \
    [](CSprite& t, const Call& c, const CSprite& s, const Matrix& a) {                                           \
        t.Name(c.x, c.y, c.w, c.h, c.originX, c.originY, s, c.sx, c.sy, c.sw, c.sh, c.sourceOriginX,           \
               c.sourceOriginY, a.m);                                                                            \
    }
#define OC_MEMBER_OPACITY(Name, o)                                                                               \
    [](CSprite& t, const Call& c, const CSprite& s, const Matrix& a) {                                           \
        t.Name(c.x, c.y, c.w, c.h, c.originX, c.originY, s, c.sx, c.sy, c.sw, c.sh, c.sourceOriginX,           \
               c.sourceOriginY, a.m, o);                                                                         \
    }

// The rules written out: (source pixel or none, destination) -> new destination.
enum class Rule { kClear, kCopy, kVisible, kAlpha };

uint32_t ApplyRule(Rule rule, uint32_t opacity, bool inside, uint32_t s, uint32_t d) {
    if (!inside) return rule == Rule::kClear ? 0u : d;
    switch (rule) {
        case Rule::kClear:
        case Rule::kCopy: return s;
        case Rule::kVisible: return (s >> 24) != 0 ? s : d;
        case Rule::kAlpha: {
            const uint32_t a = opacity == 255 ? (s >> 24) : ((s >> 24) * opacity) >> 8;
            if (a == 0) return d;
            if (a == 255) return s;
            return raster_test::LayOver(d, s, a);
        }
    }
    return d;
}

// The product position: floor((W' (m0 dx + m1 dy) + m2 2^24) / 2^48), or
// false where the product leaves 128 bits.
bool ProductPosition(const Matrix& a, const Call& c, int32_t px, int32_t py, Int128& u, Int128& v) {
    const Int128 dx = Int128{px} - c.originX, dy = Int128{py} - c.originY;
    const Int128 scale = a.m[6] * dx + a.m[7] * dy + a.m[8];
    Int128 pu, pv;
    if (__builtin_mul_overflow(scale, a.m[0] * dx + a.m[1] * dy, &pu)) return false;
    if (__builtin_mul_overflow(scale, a.m[3] * dx + a.m[4] * dy, &pv)) return false;
    u = ((pu + Int128{a.m[2]} * kOne) >> 48) + c.sourceOriginX;
    v = ((pv + Int128{a.m[5]} * kOne) >> 48) + c.sourceOriginY;
    return true;
}

TEST_F(ProjectiveDrawTest, EveryMemberAppliesItsRuleAtTheTruePosition) {
    struct Row {
        const char* name;
        Member member;
        bool product;
        Rule rule;
        uint32_t opacity;
    };
    const Row rows[] = {
        {"DrawHomography", OC_MEMBER(DrawHomography), false, Rule::kClear, 255},
        {"DrawHomographyCopy", OC_MEMBER(DrawHomographyCopy), false, Rule::kCopy, 255},
        {"DrawHomographyCopyVisible", OC_MEMBER(DrawHomographyCopyVisible), false, Rule::kVisible, 255},
        {"DrawHomographyAlpha", OC_MEMBER(DrawHomographyAlpha), false, Rule::kAlpha, 255},
        {"DrawHomographyAlphaOpacity 255", OC_MEMBER_OPACITY(DrawHomographyAlphaOpacity, 255), false, Rule::kAlpha,
         255},
        {"DrawHomographyAlphaOpacity 100", OC_MEMBER_OPACITY(DrawHomographyAlphaOpacity, 100), false, Rule::kAlpha,
         100},
        {"DrawHomographyAlphaOpacity 1", OC_MEMBER_OPACITY(DrawHomographyAlphaOpacity, 1), false, Rule::kAlpha, 1},
        {"DrawDepthScaled", OC_MEMBER(DrawDepthScaled), true, Rule::kClear, 255},
        {"DrawDepthScaledCopy", OC_MEMBER(DrawDepthScaledCopy), true, Rule::kCopy, 255},
        {"DrawDepthScaledCopyVisible", OC_MEMBER(DrawDepthScaledCopyVisible), true, Rule::kVisible, 255},
        {"DrawDepthScaledAlpha", OC_MEMBER(DrawDepthScaledAlpha), true, Rule::kAlpha, 255},
        {"DrawDepthScaledAlphaOpacity 255", OC_MEMBER_OPACITY(DrawDepthScaledAlphaOpacity, 255), true, Rule::kAlpha,
         255},
        {"DrawDepthScaledAlphaOpacity 200", OC_MEMBER_OPACITY(DrawDepthScaledAlphaOpacity, 200), true, Rule::kAlpha,
         200},
    };
    // Matrices: a perspective with a horizon inside the rectangle, a mild
    // one, one whose products overflow 64 bits (the product members then
    // name positions 2^41 pixels away, not wrapped ones), and an affine map
    // taken through the division by the members without the shortcut.
    Matrix horizon{}, mild{};
    ASSERT_TRUE(ComputeHomography(20, 2, 30, 2, 0, 40, 50, 40, 0, 0, 24, 0, 0, 20, 24, 20, horizon.m));
    ASSERT_TRUE(ComputeHomography(2, 1, 40, 4, 0, 30, 44, 36, 0, 0, 24, 0, 0, 20, 24, 20, mild.m));
    const Matrix overflowing{{int64_t{1} << 40, 0, 0, 0, kOne, 0, 1, 0, kOne}};
    const Matrix affine{{kOne / 2, kOne / 4, 3 * kOne, -kOne / 3, kOne, kOne, 0, 0, kOne}};
    struct Scene {
        const char* what;
        Matrix a;
        Call c;
    };
    const Scene scenes[] = {
        {"horizon", horizon, {0, 0, 52, 44, 0, 0, 0, 0, 24, 20, 0, 0}},
        {"mild, clipped source, moved origins", mild, {-3, 2, 60, 40, -2, 1, 2, 1, 30, 30, 3, -1}},
        // dx = px + 2^24 - 3: W' = 2^24 + dx = about 2^25, so dx W' m0 is about 2^89.
        {"overflowing products", overflowing, {0, 0, 8, 4, 3 - (1 << 24), 0, 0, 0, 24, 20, 0, 0}},
        {"affine", affine, {0, 0, 40, 30, 0, 0, 0, 0, 24, 20, 0, 0}},
    };
    std::mt19937 rng(1233);
    CSprite source;
    raster_test::MakeRandom(source, 24, 20, rng);
    source.SetClipRect(0, 0, 23, 19);
    CSprite canvas;
    raster_test::MakeRandom(canvas, 56, 48, rng);
    for (const Scene& scene : scenes) {
        for (const Row& row : rows) {
            // The shortcut members take affine matrices elsewhere (tested below).
            if (scene.a.m[6] == 0 && scene.a.m[7] == 0 && row.rule == Rule::kClear) continue;
            SCOPED_TRACE(std::string(scene.what) + ": " + row.name);
            CSprite target;
            raster_test::CopyPixels(canvas, target);
            row.member(target, scene.c, source, scene.a);
            int64_t inside = 0;
            for (int32_t py = 0; py < target.GetHeight(); ++py)
                for (int32_t px = 0; px < target.GetWidth(); ++px) {
                    const uint32_t d = *canvas.PixelAt(px, py);
                    const bool inRect = px >= scene.c.x && py >= scene.c.y && px < scene.c.x + scene.c.w &&
                                        py < scene.c.y + scene.c.h;
                    uint32_t want = d;
                    if (inRect) {
                        Int128 u = 0, v = 0;
                        const bool defined = row.product ? ProductPosition(scene.a, scene.c, px, py, u, v)
                                                         : ExactPosition(scene.a, scene.c, px, py, u, v);
                        const bool in = defined && InsideSource(source, scene.c, u, v);
                        inside += in;
                        want = ApplyRule(row.rule, row.opacity, in,
                                         in ? *source.PixelAt(int32_t(u), int32_t(v)) : 0u, d);
                    }
                    ASSERT_EQ(*target.PixelAt(px, py), want) << px << "," << py;
                }
            if (std::string(scene.what) == "mild, clipped source, moved origins" ||
                (!row.product && std::string(scene.what) == "horizon")) {
                EXPECT_GT(inside, 50);
            }
        }
    }
}

TEST_F(ProjectiveDrawTest, OpacityZeroAndEmptyRectangles) {
    std::mt19937 rng(7);
    CSprite source;
    raster_test::MakeRandom(source, 16, 16, rng);
    const Matrix a{{kOne, 0, 0, 0, kOne, 0, 1000, 0, kOne}};
    CSprite canvas;
    raster_test::MakeRandom(canvas, 16, 16, rng);
    const std::vector<uint32_t> before = raster_test::Pixels(canvas);
    canvas.DrawHomographyAlphaOpacity(0, 0, 16, 16, 0, 0, source, 0, 0, 16, 16, 0, 0, a.m, 0);
    canvas.DrawDepthScaledAlphaOpacity(0, 0, 16, 16, 0, 0, source, 0, 0, 16, 16, 0, 0, a.m, 0);
    EXPECT_EQ(raster_test::Pixels(canvas), before);
    // An empty destination rectangle writes nothing.
    canvas.DrawHomography(20, 0, 5, 5, 0, 0, source, 0, 0, 16, 16, 0, 0, a.m);
    canvas.DrawHomography(0, 0, 0, 5, 0, 0, source, 0, 0, 16, 16, 0, 0, a.m);
    EXPECT_EQ(raster_test::Pixels(canvas), before);
    // An empty source rectangle: every position is outside, so the members
    // that own their rectangle clear it and the others leave it alone.
    for (const Matrix& m : {a, Matrix{{kOne, 0, 0, 0, kOne, 0, 0, 0, kOne}}}) {
        CSprite target;
        raster_test::CopyPixels(canvas, target);
        target.DrawHomographyCopy(2, 2, 4, 4, 0, 0, source, 20, 0, 5, 5, 0, 0, m.m);
        target.DrawDepthScaledAlpha(2, 2, 4, 4, 0, 0, source, 0, 0, 0, 5, 0, 0, m.m);
        EXPECT_EQ(raster_test::Pixels(target), before);
        target.DrawHomography(2, 2, 4, 4, 0, 0, source, 20, 0, 5, 5, 0, 0, m.m);
        target.DrawDepthScaled(8, 8, 4, 4, 0, 0, source, 0, 0, 0, 5, 0, 0, m.m);
        for (int32_t py = 0; py < 16; ++py)
            for (int32_t px = 0; px < 16; ++px) {
                const bool cleared =
                    (px >= 2 && px < 6 && py >= 2 && py < 6) || (px >= 8 && px < 12 && py >= 8 && py < 12);
                ASSERT_EQ(*target.PixelAt(px, py), cleared ? 0u : before[size_t(py * 16 + px)]) << px << "," << py;
            }
    }
}

// ---- The affine shortcut against the rotated draw ----

// The rotated draw samples the source point under a destination pixel's
// corner, sw/2 + S^-1 R(-angle) (p - centre); where that point is exact (quarter
// turns, mirrors, scales by powers of two) the affine kernel given the same
// map, taken at the pixel centre where a turn puts corners on pixel edges,
// must agree pixel for pixel.
TEST_F(ProjectiveDrawTest, AffineShortcutMatchesTheRotatedDraw) {
    struct Case {
        const char* what;
        int quarters;
        double scaleX, scaleY;
        double halfX, halfY;  // where in the destination pixel the rotated draw's sample lies
    };
    // Turns and mirrors put pixel corners on source pixel edges, where the
    // rotated draw's tie-breaks give the exact turn: the sample at the pixel
    // centre. A reduction samples the corner, which then lands on a whole
    // source pixel.
    const Case cases[] = {
        {"copy", 0, 1, 1, 0.5, 0.5},
        {"quarter turn", 1, 1, 1, 0.5, 0.5},
        {"half turn", 2, 1, 1, 0.5, 0.5},
        {"three quarters", 3, 1, 1, 0.5, 0.5},
        {"mirror", 0, -1, 1, 0.5, 0.5},
        {"flip", 0, 1, -1, 0.5, 0.5},
        {"turned mirror", 1, -1, 1, 0.5, 0.5},
        {"double size", 0, 2, 2, 0.5, 0.5},
        {"turned, mirrored, doubled", 3, -2, 2, 0.5, 0.5},
        {"half size", 0, 0.5, 0.5, 0, 0},
        {"half width, double height", 0, 0.5, 2, 0, 0.5},
    };
    std::mt19937 rng(234);
    CSprite source;
    raster_test::MakeRandom(source, 20, 16, rng);
    for (int i = 0; i < 20 * 16; ++i) source.GetPixels()[i] |= 0x01000000u;  // never 0
    const int32_t sx = 2, sy = 3, sw = 12, sh = 8;
    const int32_t dx = 1, dy = 2, dw = 30, dh = 26;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double angle = 90.0 * c.quarters;
        const double cs[] = {1, 0, -1, 0}, sn[] = {0, 1, 0, -1};
        const double co = cs[c.quarters], si = sn[c.quarters];
        // Source point = (sx + sw/2, sy + sh/2) + S^-1 R(-angle) (p - centre).
        const double a00 = co / c.scaleX, a01 = si / c.scaleX, a10 = -si / c.scaleY, a11 = co / c.scaleY;
        const double centreX = dx + dw / 2.0, centreY = dy + dh / 2.0;
        const double bx = sw / 2.0 + a00 * (c.halfX - centreX) + a01 * (c.halfY - centreY);
        const double by = sh / 2.0 + a10 * (c.halfX - centreX) + a11 * (c.halfY - centreY);
        const Matrix m{{int64_t(a00 * kOne), int64_t(a01 * kOne), int64_t(bx * kOne), int64_t(a10 * kOne),
                        int64_t(a11 * kOne), int64_t(by * kOne), 0, 0, kOne}};
        CSprite rotated = raster_test::Filled(34, 30, kUntouched);
        rotated.FillRect(dx, dy, dw, dh, 0);
        ASSERT_TRUE(rotated.BlitRotated(dx, dy, dw, dh, 0, 0, angle, c.scaleX, c.scaleY, source, sx, sy, sw, sh, 0.5,
                                        0.5));
        CSprite projected = raster_test::Filled(34, 30, kUntouched);
        projected.DrawHomography(dx, dy, dw, dh, 0, 0, source, sx, sy, sw, sh, sx, sy, m.m);
        EXPECT_TRUE(SamePixels(projected, rotated));
    }
}

}  // namespace
