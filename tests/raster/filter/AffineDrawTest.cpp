// The affine draws against a double-precision model of the inverse map: each
// destination pixel shows the source pixel at floor(source centre +
// inverse x (offset - move)), except where that position lies within a hair of
// a pixel boundary (the kernels work in fixed point); refused maps clear or
// leave the rectangle; the opacity forms' coverage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

void StartAffineRaster() {
    if (RasterPixelMode != 1) {
        ASSERT_TRUE(InitRasterLibrary(1));
    }
}

CSprite AffineRandomSprite(int32_t w, int32_t h, uint32_t seed, bool opaque) {
    CSprite s;
    EXPECT_TRUE(s.Create(w, h, false));
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) *s.PixelAt(x, y) = rng() | (opaque ? 0xFF000000u : 0u);
    return s;
}

std::vector<uint32_t> AffinePixels(const CSprite& s) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s.GetHeight(); ++y)
        for (int32_t x = 0; x < s.GetWidth(); ++x) out.push_back(*s.PixelAt(x, y));
    return out;
}

struct AffineParams {
    double sx, sy, angle, hx, hy, mx, my;
    int32_t order;
};

// The forward 2 x 2 map of the order, each entry held to -128..128, and its
// inverse.
bool AffineInverse(const AffineParams& p, double inv[4]) {
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    const double S[4] = {p.sx, 0, 0, p.sy}, R[4] = {c, -s, s, c}, K[4] = {1, p.hx, p.hy, 1};
    auto mul = [](const double* a, const double* b, double* out) {
        out[0] = a[0] * b[0] + a[1] * b[2];
        out[1] = a[0] * b[1] + a[1] * b[3];
        out[2] = a[2] * b[0] + a[3] * b[2];
        out[3] = a[2] * b[1] + a[3] * b[3];
    };
    double t[4], f[4];
    if (p.order == 0) {
        mul(S, R, t);
        mul(K, t, f);
    } else if (p.order == 2) {
        mul(K, S, t);
        mul(R, t, f);
    } else {
        mul(R, S, t);
        mul(K, t, f);
    }
    for (double& v : f) v = std::fmax(-128.0, std::fmin(128.0, v));
    const double det = f[0] * f[3] - f[1] * f[2];
    if (std::fabs(det) < 1e-9) return false;
    inv[0] = f[3] / det;
    inv[1] = -f[1] / det;
    inv[2] = -f[2] / det;
    inv[3] = f[0] / det;
    return true;
}

constexpr int32_t kAffDstW = 40, kAffDstH = 36;
constexpr int32_t kAffSrcW = 23, kAffSrcH = 17;

// Compares a draw with the model over the destination rectangle (x, y, w, h),
// centre (cx, cy), source centre (ox, oy). expect(pixel inside?, source pixel
// or null, destination before) gives the expected pixel. Returns the number of
// pixels compared.
template <class Expect>
int CompareWithModel(const CSprite& drawn, const CSprite& before, const CSprite& src, const AffineParams& p,
                     int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t ox, int32_t oy,
                     bool tiling, Expect expect) {
    double inv[4];
    EXPECT_TRUE(AffineInverse(p, inv));
    int compared = 0;
    for (int32_t py = 0; py < drawn.GetHeight(); ++py) {
        for (int32_t px = 0; px < drawn.GetWidth(); ++px) {
            const uint32_t was = *before.PixelAt(px, py), got = *drawn.PixelAt(px, py);
            if (px < x || px >= x + w || py < y || py >= y + h) {
                EXPECT_EQ(got, was) << "outside the rectangle at " << px << "," << py;
                continue;
            }
            const double dx = px - cx - p.mx, dy = py - cy - p.my;
            const double fx = ox + inv[0] * dx + inv[1] * dy, fy = oy + inv[2] * dx + inv[3] * dy;
            const double nx = std::fabs(fx - std::round(fx)), ny = std::fabs(fy - std::round(fy));
            if (nx < 0.02 || ny < 0.02) continue;  // on a boundary: either neighbour is right
            int64_t sx = static_cast<int64_t>(std::floor(fx)), sy = static_cast<int64_t>(std::floor(fy));
            if (tiling) {
                sx = ((sx % kAffSrcW) + kAffSrcW) % kAffSrcW;
                sy = ((sy % kAffSrcH) + kAffSrcH) % kAffSrcH;
            }
            const bool inside = sx >= 0 && sx < kAffSrcW && sy >= 0 && sy < kAffSrcH;
            const uint32_t want = expect(inside ? *src.PixelAt(int32_t(sx), int32_t(sy)) : 0u, inside, was);
            EXPECT_EQ(got, want) << "pixel " << px << "," << py << " exact source " << fx << "," << fy;
            if (got != want) return compared;
            ++compared;
        }
    }
    return compared;
}

// Moves with fractions keep the exact positions off the pixel boundaries.
const AffineParams kAffineCases[] = {
    {1, 1, 0, 0, 0, 0.5, 0.5, 1},             // identity, half a pixel moved
    {2, 1.5, 0, 0, 0, 3.3, -2.2, 1},          // enlarged and moved
    {0.6, 0.8, 0.5, 0, 0, 0.37, -0.21, 0},    // reduced, rotated first
    {1.3, 0.7, -1.1, 0.3, 0, 1.1, 0.9, 1},    // scale, rotate, shear
    {1.1, 1.2, 2.0, 0.2, -0.4, -4.4, 2.3, 2}, // scale, shear, rotate
    {0.9, 1.4, 0.7, -0.25, 0.15, 2.6, 3.1, 0},
    {1.7, 1.7, 3.5, 0, 0.5, 0.3, 0.3, 5},     // order 5 composes as 1
};

TEST(AffineDraw, OverwritingFormsFollowTheInverseMap) {
    StartAffineRaster();
    const CSprite src = AffineRandomSprite(kAffSrcW, kAffSrcH, 7, false);
    int total = 0;
    for (bool tiling : {false, true}) {
        for (const AffineParams& p : kAffineCases) {
            SCOPED_TRACE(std::to_string(p.sx) + " " + std::to_string(p.angle) + " order " + std::to_string(p.order) +
                         (tiling ? " tiling" : ""));
            CSprite before = AffineRandomSprite(kAffDstW, kAffDstH, 3, false);
            CSprite drawn = AffineRandomSprite(kAffDstW, kAffDstH, 3, false);
            const auto draw = tiling ? &CSprite::DrawAffineXYMatrixOpt : &CSprite::DrawAffineXYMatrix;
            (drawn.*draw)(3, 2, 33, 31, 20, 17, src, 0, 0, kAffSrcW, kAffSrcH, 11, 8, p.sx, p.sy, p.angle, p.hx, p.hy,
                          p.mx, p.my, p.order);
            total += CompareWithModel(drawn, before, src, p, 3, 2, 33, 31, 20, 17, 11, 8, tiling,
                                      [](uint32_t s, bool, uint32_t) { return s; });
        }
    }
    EXPECT_GT(total, 2 * 7 * 33 * 31 * 8 / 10);  // few pixels fall on a boundary
}

// Scale 1, no turn, no shear, no move: each pixel shows the source pixel at
// source centre + (dx, dy); order 5 draws as order 1.
TEST(AffineDraw, IdentityAndOrderFive) {
    StartAffineRaster();
    const CSprite src = AffineRandomSprite(kAffSrcW, kAffSrcH, 8, false);
    CSprite s = AffineRandomSprite(kAffDstW, kAffDstH, 2, false);
    s.DrawAffineXYMatrix(0, 0, 40, 36, 20, 17, src, 0, 0, kAffSrcW, kAffSrcH, 11, 8, 1, 1, 0, 0, 0, 0, 0, 0);
    for (int32_t y = 0; y < kAffDstH; ++y)
        for (int32_t x = 0; x < kAffDstW; ++x) {
            const int32_t sx = x - 20 + 11, sy = y - 17 + 8;
            const bool inside = sx >= 0 && sx < kAffSrcW && sy >= 0 && sy < kAffSrcH;
            ASSERT_EQ(*s.PixelAt(x, y), inside ? *src.PixelAt(sx, sy) : 0u) << x << "," << y;
        }
    CSprite five = AffineRandomSprite(kAffDstW, kAffDstH, 2, false);
    CSprite one = AffineRandomSprite(kAffDstW, kAffDstH, 2, false);
    five.DrawAffineXYMatrixBlendOpt(0, 0, 40, 36, 20, 17, src, 0, 0, kAffSrcW, kAffSrcH, 11, 8, 200, 1.3, 0.8, 0.9,
                                    0.2, -0.1, 2, 1, 5);
    one.DrawAffineXYMatrixBlendOpt(0, 0, 40, 36, 20, 17, src, 0, 0, kAffSrcW, kAffSrcH, 11, 8, 200, 1.3, 0.8, 0.9,
                                   0.2, -0.1, 2, 1, 1);
    EXPECT_EQ(AffinePixels(five), AffinePixels(one));
}

TEST(AffineDraw, OpaqueCompositingFormsLeaveWhatMapsOutsideTheSource) {
    StartAffineRaster();
    const CSprite src = AffineRandomSprite(kAffSrcW, kAffSrcH, 9, true);
    for (bool tiling : {false, true}) {
        for (const AffineParams& p : kAffineCases) {
            SCOPED_TRACE(std::to_string(p.sx) + " " + std::to_string(p.angle) + (tiling ? " tiling" : ""));
            CSprite before = AffineRandomSprite(kAffDstW, kAffDstH, 4, false);
            CSprite drawn = AffineRandomSprite(kAffDstW, kAffDstH, 4, false);
            const auto draw = tiling ? &CSprite::DrawAffineXYMatrixBlendOpt : &CSprite::DrawAffineXYMatrixBlend;
            (drawn.*draw)(-5, 4, 50, 20, 15, 14, src, 0, 0, kAffSrcW, kAffSrcH, 10, 9, 255, p.sx, p.sy, p.angle, p.hx,
                          p.hy, p.mx, p.my, p.order);
            CompareWithModel(drawn, before, src, p, 0, 4, 40, 20, 15, 14, 10, 9, tiling,
                             [](uint32_t s, bool inside, uint32_t was) { return inside ? s : was; });
        }
    }
}

// Any linear entry 0 after the inversion of a vanishing scale: the plain
// forms clear their clipped rectangle to transparent black, the opacity forms
// leave the target alone.
TEST(AffineDraw, RefusedMapsClearOrSkipTheRectangle) {
    StartAffineRaster();
    const CSprite src = AffineRandomSprite(kAffSrcW, kAffSrcH, 5, true);
    const AffineParams refused[] = {{0, 1, 0.3, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 2, 2, 0}, {0, 0, 1, 0.5, 0.5, 0, 0, 2}};
    for (const AffineParams& p : refused) {
        const CSprite before = AffineRandomSprite(kAffDstW, kAffDstH, 6, true);
        for (auto draw : {&CSprite::DrawAffineXYMatrix, &CSprite::DrawAffineXYMatrixOpt}) {
            CSprite s = AffineRandomSprite(kAffDstW, kAffDstH, 6, true);
            (s.*draw)(30, 5, 20, 8, 0, 0, src, 0, 0, kAffSrcW, kAffSrcH, 0, 0, p.sx, p.sy, p.angle, p.hx, p.hy, p.mx,
                      p.my, p.order);
            for (int32_t y = 0; y < kAffDstH; ++y)
                for (int32_t x = 0; x < kAffDstW; ++x) {
                    const bool in = x >= 30 && y >= 5 && y < 13;
                    ASSERT_EQ(*s.PixelAt(x, y), in ? 0u : *before.PixelAt(x, y)) << x << "," << y;
                }
        }
        for (auto draw : {&CSprite::DrawAffineXYMatrixBlend, &CSprite::DrawAffineXYMatrixBlendOpt}) {
            for (uint8_t opacity : {uint8_t{255}, uint8_t{100}}) {
                CSprite s = AffineRandomSprite(kAffDstW, kAffDstH, 6, true);
                (s.*draw)(0, 0, 40, 36, 0, 0, src, 0, 0, kAffSrcW, kAffSrcH, 0, 0, opacity, p.sx, p.sy, p.angle, p.hx,
                          p.hy, p.mx, p.my, p.order);
                EXPECT_EQ(AffinePixels(s), AffinePixels(before));
            }
        }
    }
}

// A source alpha a drawn at opacity o covers trunc(o x a / 256): the same as
// the source with that alpha drawn opaque. Opacity 1 and 0 leave the target.
TEST(AffineDraw, OpacityScalesTheCoverage) {
    StartAffineRaster();
    const CSprite src = AffineRandomSprite(kAffSrcW, kAffSrcH, 11, false);
    const AffineParams p{1.2, 0.9, 0.4, 0.1, 0, 1, 0, 1};
    for (bool tiling : {false, true}) {
        const auto draw = tiling ? &CSprite::DrawAffineXYMatrixBlendOpt : &CSprite::DrawAffineXYMatrixBlend;
        for (int opacity : {0, 1, 77, 128, 254}) {
            SCOPED_TRACE(opacity);
            CSprite scaled;
            ASSERT_TRUE(scaled.Create(kAffSrcW, kAffSrcH, false));
            for (int32_t y = 0; y < kAffSrcH; ++y)
                for (int32_t x = 0; x < kAffSrcW; ++x) {
                    const uint32_t s = *src.PixelAt(x, y);
                    *scaled.PixelAt(x, y) = (uint32_t(opacity) * (s >> 24) / 256) << 24 | (s & 0xFFFFFFu);
                }
            CSprite got = AffineRandomSprite(kAffDstW, kAffDstH, 12, false);
            CSprite want = AffineRandomSprite(kAffDstW, kAffDstH, 12, false);
            const std::vector<uint32_t> before = AffinePixels(got);
            (got.*draw)(0, 0, 40, 36, 20, 18, src, 0, 0, kAffSrcW, kAffSrcH, 11, 8, uint8_t(opacity), p.sx, p.sy,
                        p.angle, p.hx, p.hy, p.mx, p.my, p.order);
            (want.*draw)(0, 0, 40, 36, 20, 18, scaled, 0, 0, kAffSrcW, kAffSrcH, 11, 8, 255, p.sx, p.sy, p.angle, p.hx,
                         p.hy, p.mx, p.my, p.order);
            EXPECT_EQ(AffinePixels(got), AffinePixels(want));
            if (opacity <= 1) {
                EXPECT_EQ(AffinePixels(got), before);
            }
        }
    }
    // An opaque source pixel at opacity 128 covers 127 of 255.
    CSprite one;
    ASSERT_TRUE(one.Create(1, 1, false));
    *one.PixelAt(0, 0) = 0xFFFFFFFFu;
    CSprite a, b;
    ASSERT_TRUE(a.Create(1, 1, false));
    ASSERT_TRUE(b.Create(1, 1, false));
    *a.PixelAt(0, 0) = *b.PixelAt(0, 0) = 0xFF000000u;
    a.DrawAffineXYMatrixBlend(0, 0, 1, 1, 0, 0, one, 0, 0, 1, 1, 0, 0, 128, 1, 1, 0, 0, 0, 0, 0, 1);
    CSprite half;
    ASSERT_TRUE(half.Create(1, 1, false));
    *half.PixelAt(0, 0) = 0x7FFFFFFFu;
    b.DrawAffineXYMatrixBlend(0, 0, 1, 1, 0, 0, half, 0, 0, 1, 1, 0, 0, 255, 1, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(*a.PixelAt(0, 0), *b.PixelAt(0, 0));
    EXPECT_NE(*a.PixelAt(0, 0), 0xFF000000u);
}

// The forward entries are held to 128 before the inversion: a scale of 200
// draws as 128.
TEST(AffineDraw, ForwardEntriesAreHeldTo128) {
    StartAffineRaster();
    const CSprite src = AffineRandomSprite(kAffSrcW, kAffSrcH, 13, true);
    CSprite big = AffineRandomSprite(kAffDstW, kAffDstH, 1, true);
    CSprite held = AffineRandomSprite(kAffDstW, kAffDstH, 1, true);
    big.DrawAffineXYMatrix(0, 0, 40, 36, 3, 2, src, 0, 0, kAffSrcW, kAffSrcH, 5, 5, 200, 1, 0, 0, 0, 0, 0, 1);
    held.DrawAffineXYMatrix(0, 0, 40, 36, 3, 2, src, 0, 0, kAffSrcW, kAffSrcH, 5, 5, 128, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(AffinePixels(big), AffinePixels(held));
}

}  // namespace
