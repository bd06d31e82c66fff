// The disc and flat diamond blurs against windows summed directly from their
// definitions (weights computed per offset, neighbours beyond the sprite taken
// from the nearest edge pixel), plus the worked weights, the radius limits,
// the rules for windows without alpha and the inner kernels' margins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/raster/RasterTestSupport.h"

namespace disc_flat_blur_test {

using raster_test::CopyPixels;
using raster_test::Filled;
using raster_test::MakeRandom;
using raster_test::Painted;
using raster_test::Pixels;

enum class Form { kAll, kAlpha, kColour };

// The blurred value of destination pixel d from the window around (cx, cy)
// of at(x, y), with weight(u, v) (0 outside the window).
template <class At, class Weight>
uint32_t Reference(Form form, uint32_t d, At at, int32_t cx, int32_t cy, int32_t reach, Weight weight) {
    uint64_t sa = 0, sr = 0, sg = 0, sb = 0, total = 0;
    for (int32_t v = -reach; v <= reach; ++v) {
        for (int32_t u = -reach; u <= reach; ++u) {
            const uint64_t wt = weight(u, v);
            total += wt;
            const uint32_t p = at(cx + u, cy + v);
            const uint64_t q = wt * (p >> 24);
            sa += q;
            sr += q * ((p >> 16) & 0xFF);
            sg += q * ((p >> 8) & 0xFF);
            sb += q * (p & 0xFF);
        }
    }
    if (form == Form::kAlpha) return (d & 0x00FFFFFFu) | static_cast<uint32_t>((sa / total) << 24);
    if (sa == 0) return form == Form::kAll ? d & 0x00FFFFFFu : d;
    const uint32_t colour = static_cast<uint32_t>(((sr / sa) << 16) | ((sg / sa) << 8) | (sb / sa));
    return form == Form::kAll ? static_cast<uint32_t>((sa / total) << 24) | colour : (d & 0xFF000000u) | colour;
}

// Disc weights: the centre S, every other offset within r trunc(S d / r).
struct DiscWeight {
    double r;
    uint32_t scale;
    uint64_t operator()(int32_t u, int32_t v) const {
        const double d = std::sqrt(double(u) * u + double(v) * v);
        if (d > r) return 0;
        if (u == 0 && v == 0) return scale;
        return static_cast<uint64_t>(scale * d / r);
    }
};

struct FlatWeight {
    int32_t r;
    uint64_t operator()(int32_t u, int32_t v) const { return std::abs(u) + std::abs(v) <= r ? 1 : 0; }
};

using DiscInPlace = bool (CSprite::*)(int32_t, int32_t, int32_t, int32_t, int32_t, double);
using FlatInPlace = bool (CSprite::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
using DiscFrom = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t, double);
using FlatFrom = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t, int32_t);

struct FormRow {
    const char* name;
    Form form;
    bool (CSprite::*disc)(int32_t, int32_t, int32_t, int32_t, double);
    bool (CSprite::*flat)(int32_t, int32_t, int32_t, int32_t, int32_t);
    DiscFrom discFrom;
    FlatFrom flatFrom;
};

const FormRow kForms[] = {
    {"all", Form::kAll, &CSprite::DiscBlur, &CSprite::FlatBlur, &CSprite::DiscBlurFrom, &CSprite::FlatBlurFrom},
    {"alpha", Form::kAlpha, &CSprite::DiscBlurA, &CSprite::FlatBlurA, &CSprite::DiscBlurAFrom,
     &CSprite::FlatBlurAFrom},
    {"colour", Form::kColour, &CSprite::DiscBlurC, &CSprite::FlatBlurC, &CSprite::DiscBlurCFrom,
     &CSprite::FlatBlurCFrom},
};

// The in-place result expected for the rectangle (x, y, w, h) already clipped
// by hand: every pixel outside stays, every pixel inside is the window's
// value over the original sprite with clamped coordinates.
template <class Weight>
std::vector<uint32_t> ExpectedInPlace(const CSprite& original, Form form, int32_t x, int32_t y, int32_t w, int32_t h,
                                      int32_t reach, Weight weight) {
    const int32_t sw = original.GetWidth(), sh = original.GetHeight();
    auto at = [&](int32_t px, int32_t py) {
        return *original.PixelAt(std::clamp(px, 0, sw - 1), std::clamp(py, 0, sh - 1));
    };
    std::vector<uint32_t> out = Pixels(original);
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i)
            out[size_t(j) * sw + i] = Reference(form, *original.PixelAt(i, j), at, i, j, reach, weight);
    return out;
}

class DiscFlatBlurTest : public raster_test::ReadyLibraryTest {};

// Random sprites and rectangles (some reaching beyond the sprite or the clip
// rectangle), every form and a spread of radii.
TEST_F(DiscFlatBlurTest, InPlaceMatchesTheDirectWindowSums) {
    std::mt19937 rng(27);
    const double discRadii[] = {1.0, 1.4, 1.5, 2.0, 2.5, 3.7, 6.2};
    const int32_t flatRadii[] = {1, 2, 3, 5, 9};
    for (const FormRow& row : kForms) {
        for (int trial = 0; trial < 14; ++trial) {
            CSprite original, s;
            MakeRandom(original, 7 + int32_t(rng() % 12), 5 + int32_t(rng() % 12), rng);
            CopyPixels(original, s);
            const bool clipped = trial % 3 == 2;
            int32_t cl = 0, ct = 0, cr = s.GetWidth(), cb = s.GetHeight();
            if (clipped) cl = 1, ct = 2, cr = s.GetWidth() - 2, cb = s.GetHeight() - 1;
            s.SetClipRect(cl, ct, cr, cb);
            int32_t x = int32_t(rng() % 9) - 3, y = int32_t(rng() % 9) - 3;
            int32_t w = 1 + int32_t(rng() % 14), h = 1 + int32_t(rng() % 14);
            const int32_t x0 = std::max(x, cl), y0 = std::max(y, ct);
            const int32_t x1 = std::min(x + w, cr), y1 = std::min(y + h, cb);
            const bool disc = trial % 2 == 0;
            std::vector<uint32_t> expected;
            if (disc) {
                const double r = discRadii[rng() % std::size(discRadii)];
                EXPECT_TRUE((s.*row.disc)(x, y, w, h, r));
                const DiscWeight weight{r, row.form == Form::kAlpha ? 256u : 64u};
                expected = ExpectedInPlace(original, row.form, x0, y0, x1 - x0, y1 - y0, int32_t(r + 0.5), weight);
            } else {
                const int32_t r = flatRadii[rng() % std::size(flatRadii)];
                EXPECT_TRUE((s.*row.flat)(x, y, w, h, r));
                expected = ExpectedInPlace(original, row.form, x0, y0, x1 - x0, y1 - y0, r, FlatWeight{r});
            }
            EXPECT_EQ(Pixels(s), expected) << row.name << (disc ? " disc" : " flat") << " trial " << trial;
        }
    }
}

// The worked weights: one opaque pixel in a transparent field gives the
// centre's share of the weight total, and at r = 1.4 a neighbour's share.
TEST_F(DiscFlatBlurTest, WorkedWeights) {
    auto single = [](int32_t cx, int32_t cy) {
        return Painted(9, 9, [=](int32_t x, int32_t y) { return x == cx && y == cy ? 0xFF102030u : 0x00ABCDEFu; });
    };
    struct Case {
        const char* name;
        bool disc;
        double r;
        int32_t px;         // column of the opaque pixel (row 4); the centre is (4, 4)
        uint32_t alpha;     // of the full form at the centre
    };
    const Case cases[] = {
        {"disc 1.0 centre", true, 1.0, 4, 255 * 64 / 320},  {"disc 1.4 centre", true, 1.4, 4, 255 * 64 / 244},
        {"disc 1.4 neighbour", true, 1.4, 5, 255 * 45 / 244}, {"disc 1.5 neighbour", true, 1.5, 5, 255 * 42 / 472},
        {"disc 2.0 reach 2", true, 2.0, 6, 255 * 64 / 628},  {"flat 1", false, 1, 5, 51},
        {"flat 2", false, 2, 6, 255 / 13},
    };
    for (const Case& c : cases) {
        CSprite s = single(c.px, 4);
        if (c.disc)
            s.DiscBlur(4, 4, 1, 1, c.r);
        else
            s.FlatBlur(4, 4, 1, 1, int32_t(c.r));
        EXPECT_EQ(*s.PixelAt(4, 4), (c.alpha << 24) | 0x102030u) << c.name;
    }
    // The alpha form weighs by 256: r = 1.5, T = 1900, diagonal neighbour 241.
    CSprite s = Painted(9, 9, [](int32_t x, int32_t y) { return x == 5 && y == 5 ? 0xFF000000u : 0u; });
    s.DiscBlurA(4, 4, 1, 1, 1.5);
    EXPECT_EQ(*s.PixelAt(4, 4) >> 24, 255u * 241 / 1900);
}

// Sums beyond 32 bits: an opaque white field blurred at r = 50 stays white,
// and so does one colour at the largest flat radius.
TEST_F(DiscFlatBlurTest, LargestRadiiKeepAUniformField) {
    CSprite s = Filled(12, 10, 0xFFFFFFFFu);
    for (const FormRow& row : kForms) {
        EXPECT_TRUE((s.*row.disc)(0, 0, 12, 10, 50.0));
        EXPECT_EQ(Pixels(s), Pixels(Filled(12, 10, 0xFFFFFFFFu))) << row.name;
        EXPECT_TRUE((s.*row.flat)(0, 0, 12, 10, 45));
        EXPECT_EQ(Pixels(s), Pixels(Filled(12, 10, 0xFFFFFFFFu))) << row.name;
    }
}

// Radii outside the accepted ranges (and a radius that is not a number)
// leave the sprite as it was.
TEST_F(DiscFlatBlurTest, RadiiOutsideTheRangeChangeNothing) {
    std::mt19937 rng(5);
    CSprite original;
    MakeRandom(original, 9, 8, rng);
    for (const FormRow& row : kForms) {
        for (double r : {0.99, 50.01, -3.0, 1e300, std::nan("")}) {
            CSprite s;
            CopyPixels(original, s);
            EXPECT_TRUE((s.*row.disc)(0, 0, 9, 8, r));
            EXPECT_EQ(Pixels(s), Pixels(original)) << row.name << " disc " << r;
        }
        for (int32_t r : {0, 46, -1, INT32_MIN}) {
            CSprite s;
            CopyPixels(original, s);
            EXPECT_TRUE((s.*row.flat)(0, 0, 9, 8, r));
            EXPECT_EQ(Pixels(s), Pixels(original)) << row.name << " flat " << r;
        }
    }
}

// A window without alpha: the full form writes alpha 0 over the old colour,
// the colour form leaves the pixel, the alpha form writes alpha 0.
TEST_F(DiscFlatBlurTest, TransparentWindows) {
    for (const FormRow& row : kForms) {
        for (bool disc : {true, false}) {
            CSprite s = Painted(10, 10, [](int32_t x, int32_t y) { return 0x00102030u + uint32_t(x * 7 + y); });
            CSprite d = Filled(3, 3, 0x80A0B0C0u);
            if (disc)
                (d.*row.discFrom)(0, 0, s, 2, 2, 3, 3, 1.5);
            else
                (d.*row.flatFrom)(0, 0, s, 2, 2, 3, 3, 1);
            const uint32_t want = row.form == Form::kColour ? 0x80A0B0C0u : 0x00A0B0C0u;
            EXPECT_EQ(Pixels(d), Pixels(Filled(3, 3, want))) << row.name << (disc ? " disc" : " flat");
        }
    }
}

// The inner kernels read the source directly: the region shrinks until the
// source reaches the reach on the left and top and one more on the right and
// bottom, and a source too small for the reach draws nothing.
TEST_F(DiscFlatBlurTest, InnerKernelMargins) {
    std::mt19937 rng(11);
    CSprite src;
    MakeRandom(src, 12, 11, rng);
    auto at = [&](int32_t x, int32_t y) { return *src.PixelAt(x, y); };
    for (const FormRow& row : kForms) {
        for (bool disc : {true, false}) {
            const int32_t reach = 2;
            CSprite d = Filled(12, 11, 0x11223344u);
            // Asks for the whole source: only columns 2..8 and rows 2..7 have
            // the margin (the last column and row stay unread).
            if (disc)
                (d.*row.discFrom)(0, 0, src, 0, 0, 12, 11, 2.2);
            else
                (d.*row.flatFrom)(0, 0, src, 0, 0, 12, 11, 2);
            for (int32_t y = 0; y < 11; ++y) {
                for (int32_t x = 0; x < 12; ++x) {
                    const bool inside = x >= 2 && x <= 8 && y >= 2 && y <= 7;
                    uint32_t want = 0x11223344u;
                    if (inside) {
                        want = disc ? Reference(row.form, want, at, x, y, reach,
                                                DiscWeight{2.2, row.form == Form::kAlpha ? 256u : 64u})
                                    : Reference(row.form, want, at, x, y, reach, FlatWeight{2});
                    }
                    ASSERT_EQ(*d.PixelAt(x, y), want) << row.name << (disc ? " disc " : " flat ") << x << "," << y;
                }
            }
            // 2 r + 1 pixels wide: one short of the right margin.
            CSprite small = Filled(5, 9, 0xFF00FF00u);
            CSprite e = Filled(5, 9, 0x01020304u);
            if (disc)
                (e.*row.discFrom)(0, 0, small, 0, 0, 5, 9, 2.0);
            else
                (e.*row.flatFrom)(0, 0, small, 0, 0, 5, 9, 2);
            EXPECT_EQ(Pixels(e), Pixels(Filled(5, 9, 0x01020304u))) << row.name;
        }
    }
}

// At the sprite's corner the padding repeats the corner pixel: a sprite whose
// only opaque pixel is its top-left corner.
TEST_F(DiscFlatBlurTest, CornerPaddingRepeatsTheCornerPixel) {
    CSprite s = Painted(6, 6, [](int32_t x, int32_t y) { return x == 0 && y == 0 ? 0xFF406080u : 0u; });
    s.FlatBlur(0, 0, 1, 1, 1);
    // Centre, left and top neighbours are all the corner: 3 of 5.
    EXPECT_EQ(*s.PixelAt(0, 0), (uint32_t(255 * 3 / 5) << 24) | 0x406080u);
}

}  // namespace disc_flat_blur_test
