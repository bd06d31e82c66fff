// The diffusion blurs against a brute-force evaluation of the cone over the
// diamond (every weight and every pixel summed directly, neighbours outside
// the sprite taken from the nearest edge pixel), plus the worked examples,
// the alpha range, the inner kernels' margins and the work sprite's limits;
// and the vector output rows against the integer divisions they replace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "raster/blend/Avx2Rows.h"
#include "raster/filter/BlurAvx2.h"
#include "raster/filter/BlurSupport.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "tests/raster/RasterTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace blur_test {

using raster_test::CopyPixels;
using raster_test::Filled;
using raster_test::MakeRandom;
using raster_test::Painted;
using raster_test::Pixels;

enum class Variant { kAll, kAlpha, kColour };

using Wrapper = bool (CSprite::*)(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t);

struct VariantRow {
    const char* name;
    Variant variant;
    Wrapper wrapper;
};

const VariantRow kVariants[] = {
    {"Blur", Variant::kAll, &CSprite::Blur},
    {"BlurA", Variant::kAlpha, &CSprite::BlurA},
    {"BlurC", Variant::kColour, &CSprite::BlurC},
};

// The blurred value of destination pixel d over the diamond around (cx, cy)
// of `at` (a function of unclamped coordinates), by the definition: each
// weight r + 1 - |u| - |v| applied to a, aR, aG, aB, sums divided exactly.
template <class At>
uint32_t Reference(Variant variant, uint32_t d, At at, int32_t cx, int32_t cy, int32_t r, uint32_t lo, uint32_t hi) {
    uint64_t sa = 0, sr = 0, sg = 0, sb = 0, norm = 0;
    for (int32_t v = -r; v <= r; ++v) {
        for (int32_t u = -r; u <= r; ++u) {
            const int32_t weight = r + 1 - std::abs(u) - std::abs(v);
            if (weight <= 0) continue;
            norm += static_cast<uint64_t>(weight);
            const uint32_t p = at(cx + u, cy + v);
            const uint64_t a = p >> 24;
            sa += weight * a;
            sr += weight * a * ((p >> 16) & 0xFF);
            sg += weight * a * ((p >> 8) & 0xFF);
            sb += weight * a * (p & 0xFF);
        }
    }
    const uint32_t p = at(cx, cy);
    const bool inRange = (p >> 24) >= lo && (p >> 24) <= hi;
    const uint32_t colour =
        sa == 0 ? 0 : static_cast<uint32_t>(((sr / sa) << 16) | ((sg / sa) << 8) | (sb / sa));
    const uint32_t alpha = static_cast<uint32_t>(sa / norm);
    switch (variant) {
        case Variant::kAll:
            if (!inRange) return p;
            return sa == 0 ? d & 0x00FFFFFFu : (alpha << 24) | colour;
        case Variant::kAlpha:
            return (d & 0x00FFFFFFu) | ((inRange ? alpha : p >> 24) << 24);
        case Variant::kColour:
            if (sa == 0) return d;
            return (d & 0xFF000000u) | (inRange ? colour : p & 0x00FFFFFFu);
    }
    return 0;
}

// The wrapper's expected result on `before`: the clipped rectangle blurred,
// neighbours clamped to the image.
std::vector<uint32_t> ExpectedInPlace(Variant variant, const CSprite& before, int32_t x, int32_t y, int32_t w,
                                      int32_t h, int32_t r, uint32_t lo, uint32_t hi) {
    const int32_t width = before.GetWidth(), height = before.GetHeight();
    auto at = [&](int32_t px, int32_t py) {
        return *before.PixelAt(std::clamp(px, 0, width - 1), std::clamp(py, 0, height - 1));
    };
    std::vector<uint32_t> out = Pixels(before);
    for (int32_t j = std::max(y, 0); j < std::min(y + h, height); ++j)
        for (int32_t i = std::max(x, 0); i < std::min(x + w, width); ++i) {
            uint32_t& d = out[static_cast<size_t>(j) * width + i];
            d = Reference(variant, d, at, i, j, r, lo, hi);
        }
    return out;
}

class BlurTest : public raster_test::ReadyLibraryTest {};

// Random pixels (a quarter transparent, a quarter opaque) in rectangles that
// touch every edge and corner, for each radius the brief names and a few
// between; with and without an alpha range.
TEST_F(BlurTest, WrappersMatchTheDirectConeSums) {
    struct Case {
        int32_t spriteW, spriteH, x, y, w, h, r;
        uint8_t lo, hi;
    };
    const Case cases[] = {
        {13, 11, 0, 0, 13, 11, 1, 0, 255},   {13, 11, 2, 3, 7, 5, 1, 1, 254},
        {17, 9, -3, -2, 40, 40, 2, 0, 255},  {17, 9, 4, 1, 1, 7, 2, 0, 128},
        {9, 17, 3, 0, 5, 1, 3, 0, 255},      {40, 30, 5, 4, 30, 22, 10, 0, 255},
        {40, 30, 0, 0, 40, 30, 10, 255, 255}, {25, 31, 0, 0, 25, 31, 17, 30, 200},
        {60, 55, 0, 0, 60, 55, 45, 0, 255},  {60, 55, 50, 40, 20, 20, 45, 1, 255},
        {3, 2, 0, 0, 3, 2, 45, 0, 255},      {1, 1, 0, 0, 1, 1, 4, 0, 255},
    };
    std::mt19937 rng(25);
    for (const VariantRow& v : kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + " r=" + std::to_string(c.r) + " rect " + std::to_string(c.x) + "," +
                         std::to_string(c.y) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " range " +
                         std::to_string(c.lo) + ".." + std::to_string(c.hi));
            CSprite s, before;
            MakeRandom(s, c.spriteW, c.spriteH, rng);
            CopyPixels(s, before);
            EXPECT_TRUE((s.*v.wrapper)(c.x, c.y, c.w, c.h, c.r, c.lo, c.hi));
            EXPECT_EQ(Pixels(s), ExpectedInPlace(v.variant, before, c.x, c.y, c.w, c.h, c.r, c.lo, c.hi));
        }
    }
}

// Every radius from 0 to 60 (outside 1..45 nothing changes) on sprites of one
// pixel, narrower than the radius, shorter than it and taller than it, so that
// the first diamond of each row, carried down from the row above, meets every
// clamped edge and many rows; random alpha ranges on half of them. (Under the
// sanitizers the radii up to 3, both sides of 45 and a seventh of the rest.)
TEST_F(BlurTest, EveryRadiusOnEdgeSizedSprites) {
    std::mt19937 rng(4512);
    for (int32_t r = 0; r <= 60; ++r) {
        if (!(testsupport::Swept(uint32_t(r), 61, 4) || r == 45 || r == 46)) continue;
        const int32_t sizes[][2] = {{1, 1}, {r / 2 + 1, r + 12}, {r + 3, 2}, {3, r / 3 + 1}};
        for (const auto& size : sizes) {
            for (const VariantRow& v : kVariants) {
                const bool ranged = rng() % 2 == 0;
                const uint8_t lo = ranged ? uint8_t(rng() % 128) : 0, hi = ranged ? uint8_t(128 + rng() % 128) : 255;
                SCOPED_TRACE(std::string(v.name) + " r=" + std::to_string(r) + " " + std::to_string(size[0]) + "x" +
                             std::to_string(size[1]) + " range " + std::to_string(lo) + ".." + std::to_string(hi));
                CSprite s, before;
                MakeRandom(s, size[0], size[1], rng);
                CopyPixels(s, before);
                EXPECT_TRUE((s.*v.wrapper)(0, 0, size[0], size[1], r, lo, hi));
                if (r < 1 || r > 45)
                    EXPECT_EQ(Pixels(s), Pixels(before));
                else
                    EXPECT_EQ(Pixels(s), ExpectedInPlace(v.variant, before, 0, 0, size[0], size[1], r, lo, hi));
            }
        }
    }
}

// The largest sums: every pixel opaque white (colour sums 255 x 255 x N(45))
// next to a region of varied opaque colours, at radius 45.
TEST_F(BlurTest, LargestSumsStayExact) {
    std::mt19937 rng(7);
    CSprite s = Painted(100, 96, [&](int32_t x, int32_t) {
        return x < 50 ? 0xFFFFFFFFu : 0xFF000000u | (rng() & 0x00FFFFFFu);
    });
    CSprite before;
    CopyPixels(s, before);
    EXPECT_TRUE(s.Blur(0, 0, 100, 96, 45, 0, 255));
    EXPECT_EQ(Pixels(s), ExpectedInPlace(Variant::kAll, before, 0, 0, 100, 96, 45, 0, 255));
    EXPECT_EQ(*s.PixelAt(2, 2), 0xFFFFFFFFu);
}

TEST_F(BlurTest, WorkedExamples) {
    // One opaque pixel in a transparent field, r = 1.
    auto single = [](int32_t x, int32_t y) { return x == 3 && y == 3 ? 0xFF102030u : 0x00C0C0C0u; };
    {
        CSprite s = Painted(7, 7, single);
        EXPECT_TRUE(s.Blur(0, 0, 7, 7, 1, 0, 255));
        EXPECT_EQ(*s.PixelAt(3, 3), 0x55102030u);  // 255 x 2 / 6 = 85
        for (auto [x, y] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}}) EXPECT_EQ(*s.PixelAt(x, y), 0x2A102030u);
        EXPECT_EQ(*s.PixelAt(2, 2), 0x00C0C0C0u);  // diagonal: alpha 0, colour kept
        EXPECT_EQ(*s.PixelAt(0, 0), 0x00C0C0C0u);
    }
    {
        CSprite s = Painted(7, 7, single);
        EXPECT_TRUE(s.BlurC(0, 0, 7, 7, 1, 0, 255));
        EXPECT_EQ(*s.PixelAt(3, 3), 0xFF102030u);
        for (auto [x, y] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}}) EXPECT_EQ(*s.PixelAt(x, y), 0x00102030u);
        EXPECT_EQ(*s.PixelAt(2, 2), 0x00C0C0C0u);
    }
    {
        CSprite s = Painted(7, 7, single);
        EXPECT_TRUE(s.BlurA(0, 0, 7, 7, 1, 0, 255));
        EXPECT_EQ(*s.PixelAt(3, 3), 0x55102030u);
        EXPECT_EQ(*s.PixelAt(2, 3), 0x2AC0C0C0u);
        EXPECT_EQ(*s.PixelAt(2, 2), 0x00C0C0C0u);
    }
    // A uniform sprite blurred whole stays uniform: the clamped margins repeat
    // the edges, corners included.
    for (const VariantRow& v : kVariants) {
        for (int32_t r : {1, 7, 45}) {
            CSprite s = Filled(12, 9, 0xC8336699u);
            EXPECT_TRUE((s.*v.wrapper)(0, 0, 12, 9, r, 0, 255));
            EXPECT_EQ(Pixels(s), Pixels(Filled(12, 9, 0xC8336699u))) << v.name << " r=" << r;
        }
    }
}

// Calls that change nothing but still succeed.
TEST_F(BlurTest, CallsThatChangeNothing) {
    struct Case {
        const char* name;
        int32_t x, y, w, h, r;
        uint8_t lo, hi;
    };
    const Case cases[] = {
        {"radius 0", 0, 0, 16, 12, 0, 0, 255},       {"radius 46", 0, 0, 16, 12, 46, 0, 255},
        {"negative radius", 0, 0, 16, 12, -1, 0, 255}, {"lo above hi", 0, 0, 16, 12, 3, 200, 100},
        {"empty rectangle", 4, 4, 0, 5, 3, 0, 255},  {"outside the sprite", 20, 0, 5, 5, 3, 0, 255},
    };
    std::mt19937 rng(3);
    for (const VariantRow& v : kVariants) {
        for (const Case& c : cases) {
            CSprite s, before;
            MakeRandom(s, 16, 12, rng);
            CopyPixels(s, before);
            EXPECT_TRUE((s.*v.wrapper)(c.x, c.y, c.w, c.h, c.r, c.lo, c.hi)) << v.name << ": " << c.name;
            EXPECT_EQ(Pixels(s), Pixels(before)) << v.name << ": " << c.name;
        }
    }
}

TEST_F(BlurTest, AlphaRangeConfinesTheBlur) {
    // lo = hi = 255: only opaque pixels change; lo = 1: transparent ones stay.
    std::mt19937 rng(11);
    for (auto [lo, hi] : {std::pair<uint8_t, uint8_t>{255, 255}, {1, 255}, {0, 0}}) {
        CSprite s, before;
        MakeRandom(s, 20, 15, rng);
        CopyPixels(s, before);
        EXPECT_TRUE(s.Blur(0, 0, 20, 15, 2, lo, hi));
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const uint32_t a = *before.PixelAt(x, y) >> 24;
                if (a < lo || a > hi) {
                    EXPECT_EQ(*s.PixelAt(x, y), *before.PixelAt(x, y)) << x << "," << y;
                }
            }
    }
}

// The inner kernels: lo = 0, hi = 255 equals the full-range twin, and a source
// without margins trims the region to the centres that have them.
TEST_F(BlurTest, InnerKernelsAndMargins) {
    using From = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   uint8_t, uint8_t);
    using Full = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t, int32_t);
    struct Pair {
        Variant variant;
        From from;
        Full full;
    };
    const Pair pairs[] = {{Variant::kAll, &CSprite::BlurFrom, &CSprite::BlurFullRange},
                          {Variant::kAlpha, &CSprite::BlurAFrom, &CSprite::BlurAFullRange},
                          {Variant::kColour, &CSprite::BlurCFrom, &CSprite::BlurCFullRange}};
    std::mt19937 rng(5);
    for (const Pair& p : pairs) {
        CSprite source, a, b, before;
        MakeRandom(source, 24, 20, rng);
        MakeRandom(a, 30, 30, rng);
        CopyPixels(a, b);
        CopyPixels(a, before);
        // Asks for the whole source from (0, 0) at (4, 5) with r = 3: only the
        // centres 3 .. 24 - 3 - 2 across and 3 .. 20 - 3 - 2 down have margins.
        (a.*p.from)(4, 5, source, 0, 0, 24, 20, 3, 0, 255);
        (b.*p.full)(4, 5, source, 0, 0, 24, 20, 3);
        EXPECT_EQ(Pixels(a), Pixels(b));
        const int32_t width = source.GetWidth();
        auto at = [&](int32_t x, int32_t y) { return *source.PixelAt(x, y); };
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                const int32_t sx = x - 4, sy = y - 5;
                const bool centre = sx >= 3 && sx <= width - 5 && sy >= 3 && sy <= 20 - 5;
                const uint32_t expected =
                    centre ? Reference(p.variant, *before.PixelAt(x, y), at, sx, sy, 3, 0, 255) : *before.PixelAt(x, y);
                EXPECT_EQ(*a.PixelAt(x, y), expected) << x << "," << y;
            }
    }
}

// Random sprites, clip rectangles, call rectangles, radii and alpha ranges:
// the in-place forms blur the call's rectangle within the clip, reading the
// whole image around it; the inner forms read a source at random offsets well
// inside its margins (the kernel's own view of the rows starts at the region,
// not at the sprite's corner). Many rows per radius, so that the rows the
// kernel keeps are reused over and over.
TEST_F(BlurTest, RandomClipsOffsetsAndRadii) {
    using From = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   uint8_t, uint8_t);
    const From froms[] = {&CSprite::BlurFrom, &CSprite::BlurAFrom, &CSprite::BlurCFrom};
    std::mt19937 rng(9041);
    auto pick = [&rng](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % uint32_t(hi - lo + 1)); };
    for (int round = 0; round < 24; ++round) {
        const int32_t r = round < 3 ? round + 1 : pick(1, 45);
        const bool ranged = round % 3 != 0;
        const uint8_t lo = ranged ? uint8_t(pick(0, 128)) : 0, hi = ranged ? uint8_t(pick(128, 255)) : 255;
        for (size_t k = 0; k < 3; ++k) {
            const VariantRow& v = kVariants[k];
            const int32_t width = pick(1, 70), height = pick(1, 70);
            const int32_t cl = pick(0, width - 1), ct = pick(0, height - 1);
            const int32_t cr = pick(cl + 1, width), cb = pick(ct + 1, height);
            const int32_t x = pick(-5, width), y = pick(-5, height), w = pick(0, width + 5), h = pick(0, height + 5);
            SCOPED_TRACE(std::string(v.name) + " r=" + std::to_string(r) + " " + std::to_string(width) + "x" +
                         std::to_string(height) + " clip " + std::to_string(cl) + "," + std::to_string(ct) + ".." +
                         std::to_string(cr) + "," + std::to_string(cb) + " rect " + std::to_string(x) + "," +
                         std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h));
            CSprite s, before;
            MakeRandom(s, width, height, rng);
            CopyPixels(s, before);
            s.SetClipRect(cl, ct, cr, cb);
            EXPECT_TRUE((s.*v.wrapper)(x, y, w, h, r, lo, hi));
            const int32_t l = std::max(x, cl), t = std::max(y, ct);
            const int32_t right = std::min(x + w, cr), bottom = std::min(y + h, cb);
            if (right > l && bottom > t)
                EXPECT_EQ(Pixels(s), ExpectedInPlace(v.variant, before, l, t, right - l, bottom - t, r, lo, hi));
            else
                EXPECT_EQ(Pixels(s), Pixels(before));

            // The inner form from a source with margins on every side.
            const int32_t rw = pick(1, 40), rh = pick(1, 40);
            const int32_t sx = r + pick(0, 9), sy = r + pick(0, 9);
            CSprite source, d, dBefore;
            MakeRandom(source, sx + rw + r + 1 + pick(0, 5), sy + rh + r + 1 + pick(0, 5), rng);
            MakeRandom(d, rw + 6, rh + 6, rng);
            CopyPixels(d, dBefore);
            (d.*froms[k])(3, 2, source, sx, sy, rw, rh, r, lo, hi);
            auto at = [&](int32_t px, int32_t py) { return *source.PixelAt(px, py); };
            for (int32_t j = 0; j < d.GetHeight(); ++j)
                for (int32_t i = 0; i < d.GetWidth(); ++i) {
                    const bool inside = i >= 3 && i < 3 + rw && j >= 2 && j < 2 + rh;
                    const uint32_t was = *dBefore.PixelAt(i, j);
                    const uint32_t expected =
                        inside ? Reference(v.variant, was, at, sx + i - 3, sy + j - 2, r, lo, hi) : was;
                    ASSERT_EQ(*d.PixelAt(i, j), expected) << "inner form at " << i << "," << j;
                }
        }
    }
}

#if defined(OC_BLEND_AVX2)
// The vector output rows divide by a reciprocal in doubles. Checked against
// BlurResult's integer divisions, pixel for pixel: every alpha sum of every
// radius over its weight total; every alpha sum as a colour denominator, with
// the numerators at the quotient's steps (0, m - 1, m, k m + m - 1, 255 m - 1,
// 255 m); and random sums, transparent windows among them, under random alpha
// ranges, with random centre and destination pixels.
using blur_support::BlurKind;
using blur_support::BlurSum1;
using blur_support::BlurSum4;

// N(r), the weight total, summed weight by weight.
uint32_t WeightTotal(int32_t r) {
    uint32_t n = 0;
    for (int32_t v = -r; v <= r; ++v)
        for (int32_t u = -r; u <= r; ++u) n += static_cast<uint32_t>(std::max(0, r + 1 - std::abs(u) - std::abs(v)));
    return n;
}

template <BlurKind K>
struct VectorRowCheck {
    using Sum = std::conditional_t<K == BlurKind::kAlpha, BlurSum1, BlurSum4>;
    std::vector<Sum> sums;
    std::vector<uint32_t> centre, out;
    uint64_t seed = 77;

    // Runs the row over the sums gathered so far and compares; true when they
    // all match (the first mismatch is reported).
    bool Flush(uint32_t norm, uint32_t lo, uint32_t hi) {
        const int32_t n = static_cast<int32_t>(sums.size());
        centre.resize(sums.size());
        out.resize(sums.size());
        for (size_t i = 0; i < sums.size(); ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            centre[i] = uint32_t(seed >> 32), out[i] = uint32_t(seed);
        }
        std::vector<uint32_t> expected(out);
        for (size_t i = 0; i < sums.size(); ++i)
            expected[i] = blur_support::BlurResult<K, true>(out[i], centre[i], sums[i], norm, lo, hi);
        const double invNorm = 1.0 / double(norm);
        int32_t done = 0;
        if constexpr (K == BlurKind::kAlpha)
            done = blur_support::avx2::AlphaRow(out.data(), centre.data(),
                                                reinterpret_cast<const uint32_t*>(sums.data()), n, invNorm, lo, hi);
        else if constexpr (K == BlurKind::kAll)
            done = blur_support::avx2::AllRow(out.data(), centre.data(),
                                              reinterpret_cast<const uint64_t*>(sums.data()), n, invNorm, lo, hi);
        else
            done = blur_support::avx2::ColourRow(out.data(), centre.data(),
                                                 reinterpret_cast<const uint64_t*>(sums.data()), n, lo, hi);
        EXPECT_EQ(done, n & ~3);
        for (int32_t i = 0; i < done; ++i) {
            if (out[size_t(i)] != expected[size_t(i)]) {
                const Sum& s = sums[size_t(i)];
                ADD_FAILURE() << "norm " << norm << " alpha sum " << s.Alpha() << " centre " << std::hex
                              << centre[size_t(i)] << ": expected " << expected[size_t(i)] << ", got "
                              << out[size_t(i)];
                return false;
            }
        }
        sums.clear();
        return true;
    }
};

// A window whose alpha sum is a and colour sums r, g, b (each at most 255 a).
BlurSum4 Window(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    BlurSum4 s;
    s.v = BlurSum4::Lanes{a, g, b, r};
    return s;
}

TEST_F(BlurTest, VectorRowsMatchTheIntegerDivisions) {
    if (!blend::avx2::Available()) GTEST_SKIP() << "the processor has no AVX2";
    constexpr size_t kBatch = 4096;
    constexpr uint32_t kFull = 0xFFFFFFFFu;

    // Every alpha sum over every weight total. Under the sanitizers: every sum
    // of a seventh of the quotients (and the first and last), and the two sums
    // on either side of every step of the quotient.
    VectorRowCheck<BlurKind::kAlpha> alpha;
    for (int32_t r = 1; r <= 45; ++r) {
        const uint32_t norm = WeightTotal(r);
        for (uint32_t sa = 0; sa <= 255 * norm; ++sa) {
            if (testsupport::kSweepStep > 1 && sa % norm == 2 && !testsupport::Swept(sa / norm, 256, 1))
                sa += norm - 4;  // on to two below the next step (norm is at least 6)
            alpha.sums.push_back(BlurSum1{sa});
            if (alpha.sums.size() == kBatch && !alpha.Flush(norm, 0, kFull)) return;
        }
        while (alpha.sums.size() % 4 != 0) alpha.sums.push_back(BlurSum1{0});
        if (!alpha.Flush(norm, 0, kFull)) return;
    }

    // Every denominator the colour can meet (the alpha sums of radius 45),
    // through both colour rows (under the sanitizers, the swept ones).
    const uint32_t largest = WeightTotal(45);
    VectorRowCheck<BlurKind::kAll> all;
    VectorRowCheck<BlurKind::kColour> colour;
    for (uint32_t m = 1; m <= 255 * largest; m = testsupport::SweptNext(m, 255 * largest + 1)) {
        const uint32_t k = m % 255;
        all.sums.push_back(Window(m, 255 * m, 255 * m - 1, k * m + m - 1));
        all.sums.push_back(Window(m, 0, m - 1, m));
        colour.sums.push_back(Window(m, m, k * m + m - 1, 255 * m - 1));
        colour.sums.push_back(Window(m, 255 * m, 0, m - 1));
        if (all.sums.size() == kBatch && !(all.Flush(largest, 0, kFull) && colour.Flush(largest, 0, kFull))) return;
    }
    if (!(all.Flush(largest, 0, kFull) && colour.Flush(largest, 0, kFull))) return;

    // Random windows (one in eight transparent) under random ranges.
    std::mt19937 rng(1234);
    for (int round = 0; round < testsupport::SweepCount(64); ++round) {
        const int32_t r = 1 + static_cast<int32_t>(rng() % 45);
        const uint32_t norm = WeightTotal(r);
        const uint32_t lo = (rng() % 256) << 24, hi = ((rng() % 256) << 24) | 0x00FFFFFFu;
        for (size_t i = 0; i < kBatch; ++i) {
            const uint32_t m = rng() % 8 == 0 ? 0 : rng() % (255 * norm + 1);
            const uint32_t red = uint32_t(uint64_t(rng()) * (255ull * m + 1) >> 32);
            const uint32_t green = uint32_t(uint64_t(rng()) * (255ull * m + 1) >> 32);
            const uint32_t blue = uint32_t(uint64_t(rng()) * (255ull * m + 1) >> 32);
            all.sums.push_back(Window(m, red, green, blue));
            colour.sums.push_back(Window(m, red, green, blue));
            alpha.sums.push_back(BlurSum1{m});
        }
        if (!(all.Flush(norm, lo, hi) && colour.Flush(norm, lo, hi) && alpha.Flush(norm, lo, hi))) return;
    }
}
#endif

// A padded copy the work sprite cannot hold (wider than 16383 and higher than
// 256) is refused: nothing changes and the wrapper says so. Without the
// library nothing is drawn and that counts as done.
TEST_F(BlurTest, WorkSpriteLimitsAndReadiness) {
    CSprite wide = Filled(16380, 300, 0xFF00FF00u);
    *wide.PixelAt(5, 5) = 0x00000000u;
    EXPECT_FALSE(wide.Blur(0, 0, 16380, 300, 45, 0, 255));
    EXPECT_EQ(*wide.PixelAt(6, 5), 0xFF00FF00u);
    // The same sprite blurred over a part that fits works.
    EXPECT_TRUE(wide.Blur(0, 0, 100, 300, 1, 0, 255));
    EXPECT_NE(*wide.PixelAt(6, 5), 0xFF00FF00u);

    CSprite s = Painted(6, 6, [](int32_t x, int32_t) { return x == 2 ? 0xFFFFFFFFu : 0u; });
    CSprite before;
    CopyPixels(s, before);
    raster_test::ResetRasterLibrary();
    EXPECT_TRUE(s.Blur(0, 0, 6, 6, 1, 0, 255));
    InitRasterLibrary(1);
    EXPECT_EQ(Pixels(s), Pixels(before));
}

}  // namespace blur_test
