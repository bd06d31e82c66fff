// Hue, saturation and lightness shifts: worked colours of every model (the
// amounts 0 are not the identity), the wrapping and clamping of the amounts
// up to the 32-bit extremes, the alpha each form writes, the one-entry cache,
// and every kernel against the single-colour conversions: on random sprites
// with runs of one colour under rectangles that clip on every side, and
// exhaustively over all 2^24 colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/raster/RasterTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace {

using raster_test::Filled;
using raster_test::Pixels;

// Amounts added to the hue in degrees and to the other two components, in the order the shift
// calls take them.
struct Amounts {
    int32_t hue, saturation, third;
};

// The shift of one colour from the single-colour functions, with the sums
// taken in 64 bits: the plain rule on unbounded integers.
uint32_t ReferenceShift(ColorSpaceModel model, uint32_t rgb, Amounts a) {
    int32_t h = 0, s = 0, t = 0;
    switch (model) {
        case kColorSpaceHSV: RGBToHSV(rgb, h, s, t); break;
        case kColorSpaceHSL: RGBToHSL(rgb, h, s, t); break;
        default: RGBToHSLY(rgb, h, s, t); break;
    }
    // Sums in 64 bits so amounts near INT32_MAX or INT32_MIN cannot overflow. The second modulo
    // lifts a negative remainder into 0..359: h = 10 with amount -20 gives (-10 + 360) % 360 =
    // 350.
    const int64_t hue = ((int64_t{h} + a.hue) % 360 + 360) % 360;
    // Clamps to 0..256, so saturation 200 plus 300 becomes 256 and any amount below -256 has the
    // same effect as -256.
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 256)); };
    const int32_t sat = clamp(int64_t{s} + a.saturation);
    const int32_t third = clamp(int64_t{t} + a.third);
    switch (model) {
        case kColorSpaceHSV: return HSVToRGB(static_cast<int32_t>(hue), sat, third);
        case kColorSpaceHSL: return HSLToRGB(static_cast<int32_t>(hue), sat, third);
        default: return HSLYToRGB(static_cast<int32_t>(hue), sat, third);
    }
}

// The alpha each form writes is what AlphaOfEachForm and MembersMatchSingleColourFunctions check.
enum class Form { Copy, InPlace, ColorOnly };

// The defaults describe a 1x1 rectangle at the origin of both sprites with zero amounts.
struct Call {
    int32_t dx = 0, dy = 0, w = 1, h = 1, sx = 0, sy = 0;
    Amounts a{};
};

// Puts every kernel behind one signature, destination, source and call, so each test can loop over
// all members.
struct Member {
    const char* name;
    ColorSpaceModel model;
    Form form;
    void (*run)(CSprite& d, const CSprite& s, const Call& c);
};

// Source forms take the destination rectangle, then the source sprite and its origin, then the
// three amounts.
#define SOURCE_MEMBER(fn, model, form)                                                               \
    Member {                                                                                         \
        #fn, model, form, [](CSprite& d, const CSprite& s, const Call& c) {                          \
            d.fn(c.dx, c.dy, c.w, c.h, s, c.sx, c.sy, c.a.hue, c.a.saturation, c.a.third);           \
        }                                                                                            \
    }
// In-place forms ignore both the source sprite and the source origin of the call.
#define IN_PLACE_MEMBER(fn, model)                                                                                  \
    Member {                                                                                                        \
        #fn, model, Form::InPlace,                                                                                  \
            [](CSprite& d, const CSprite&, const Call& c) { d.fn(c.dx, c.dy, c.w, c.h, c.a.hue, c.a.saturation, c.a.third); } \
    }

// Each model has exactly one InPlace entry, which ShiftOne and the exhaustive test rely on to run
// a single kernel per model.
const Member kMembers[] = {
    SOURCE_MEMBER(AdjustHSVCopy, kColorSpaceHSV, Form::Copy),
    IN_PLACE_MEMBER(AdjustHSV, kColorSpaceHSV),
    SOURCE_MEMBER(AdjustHSVColorOnly, kColorSpaceHSV, Form::ColorOnly),
    SOURCE_MEMBER(AdjustHSLCopy, kColorSpaceHSL, Form::Copy),
    IN_PLACE_MEMBER(AdjustHSL, kColorSpaceHSL),
    SOURCE_MEMBER(AdjustHSLColorOnly, kColorSpaceHSL, Form::ColorOnly),
    SOURCE_MEMBER(AdjustHSLYCopy, kColorSpaceHSLY, Form::Copy),
    IN_PLACE_MEMBER(AdjustHSLY, kColorSpaceHSLY),
    SOURCE_MEMBER(AdjustHSLYColorOnly, kColorSpaceHSLY, Form::ColorOnly),
};

#undef SOURCE_MEMBER
#undef IN_PLACE_MEMBER

class ColourShiftTest : public raster_test::ReadyLibraryTest {};

// One pixel through the in-place kernel of a model.
uint32_t ShiftOne(ColorSpaceModel model, uint32_t pixel, Amounts a) {
    // Runs the model's one in-place member with the pixel sprite as both arguments. The whole word
    // comes back, so alpha is checked too.
    CSprite s = Filled(1, 1, pixel);
    for (const Member& m : kMembers)
        if (m.model == model && m.form == Form::InPlace) m.run(s, s, Call{0, 0, 1, 1, 0, 0, a});
    return *s.PixelAt(0, 0);
}

TEST_F(ColourShiftTest, WorkedColours) {
    constexpr ColorSpaceModel V = kColorSpaceHSV, L = kColorSpaceHSL, Y = kColorSpaceHSLY;
    struct Row {
        const char* what;
        ColorSpaceModel model;
        uint32_t in;
        Amounts a;
        uint32_t out;
    };
    // Even with zero amounts a colour goes through the model and back, so quantised components can
    // move it: 0xC86432 returns as 0xC86132 under HSV.
    const Row rows[] = {
        {"truncation HSV", V, 0xC86432, {0, 0, 0}, 0xC86132},
        {"truncation HSL", L, 0xC86432, {0, 0, 0}, 0xC66132},
        {"truncation HSLY", Y, 0xC86432, {0, 0, 0}, 0xC96333},
        {"0x123456 HSV", V, 0x123456, {0, 0, 0}, 0x133556},
        {"0x123456 HSL", L, 0x123456, {0, 0, 0}, 0x123455},
        {"0x123456 HSLY", Y, 0x123456, {0, 0, 0}, 0x123455},
        {"red survives HSV", V, 0xFF0000, {0, 0, 0}, 0xFF0000},
        {"blue survives HSL", L, 0x0000FF, {0, 0, 0}, 0x0000FF},
        {"grey survives HSV", V, 0x7F7F7F, {0, 0, 0}, 0x7F7F7F},
        {"grey survives HSL", L, 0x818181, {0, 0, 0}, 0x818181},
        {"yellow hue 59 HSV", V, 0xFFFF00, {0, 0, 0}, 0xFFFA00},
        {"yellow hue 59 HSL", L, 0xFFFF00, {0, 0, 0}, 0xFFFA00},
        {"cyan HSV", V, 0x00FFFF, {0, 0, 0}, 0x00FFFA},
        {"magenta HSL", L, 0xFF00FF, {0, 0, 0}, 0xFF00FB},
        {"dark grey survives HSLY", Y, 0x808080, {0, 0, 0}, 0x808080},
        {"light grey darkens HSLY", Y, 0xC8C8C8, {0, 0, 0}, 0xC7C7C7},
        {"0x818181 HSLY", Y, 0x818181, {0, 0, 0}, 0x808080},
        {"0x000001 HSL", L, 0x000001, {0, 0, 0}, 0x000000},
        {"0x000001 HSLY", Y, 0x000001, {0, 0, 0}, 0x000000},
        {"0x0B0B00 HSL", L, 0x0B0B00, {0, 0, 0}, 0x090900},
        {"white HSLY luma 0", Y, 0xFFFFFF, {0, 0, 0}, 0xFEFEFE},
        {"white HSLY luma +1", Y, 0xFFFFFF, {0, 0, 1}, 0xFFFFFF},
        {"red turned to green", V, 0xFF0000, {120, 0, 0}, 0x00FF00},
        {"red turned back by -240", V, 0xFF0000, {-240, 0, 0}, 0x00FF00},
        {"saturation -256 greys", L, 0xC86432, {77, -256, 0}, 0x7D7D7D},
        {"value -256 blackens", V, 0xC86432, {0, 0, -256}, 0x000000},
        {"lightness +256 whitens", L, 0x123456, {0, 0, 256}, 0xFFFFFF},
        {"luma -256 blackens", Y, 0x123456, {0, 0, -256}, 0x000000},
    };
    for (const Row& r : rows) {
        // The in-place kernel must keep alpha 0x80 unchanged.
        EXPECT_EQ(ShiftOne(r.model, 0x80000000u | r.in, r.a), 0x80000000u | r.out) << r.what;
        // The reference is held to the same table, so a change in the single-colour functions
        // fails here and not only in the exhaustive tests.
        EXPECT_EQ(ReferenceShift(r.model, r.in, r.a), r.out) << r.what << " (reference)";
    }
}

TEST_F(ColourShiftTest, AmountsWrapAndClampUpToTheExtremes) {
    const uint32_t colours[] = {0xC86432, 0x123456, 0x00FF00, 0xFFFFFF, 0x000000, 0x0B000B};
    for (const ColorSpaceModel model : {kColorSpaceHSV, kColorSpaceHSL, kColorSpaceHSLY}) {
        // The largest turn, 360 * 5965232 = 2147483520, is the biggest multiple of 360 an int32
        // holds, 127 below INT32_MAX.
        for (const uint32_t c : colours) {
            // Whole turns change nothing; -1 is 359.
            for (const int32_t turn : {360, -360, 720, 360 * 5965232})
                EXPECT_EQ(ShiftOne(model, c, {turn, 0, 0}), ShiftOne(model, c, {0, 0, 0})) << model << " " << turn;
            EXPECT_EQ(ShiftOne(model, c, {-1, 0, 0}), ShiftOne(model, c, {359, 0, 0}));
            // Amounts past the ends clamp as 256 and -256 do, without overflow.
            EXPECT_EQ(ShiftOne(model, c, {0, INT32_MAX, INT32_MAX}), ShiftOne(model, c, {0, 256, 256}));
            EXPECT_EQ(ShiftOne(model, c, {0, INT32_MIN, INT32_MIN}), ShiftOne(model, c, {0, -256, -256}));
            // INT32_MAX leaves 127 modulo 360. INT32_MIN leaves -128, which the reference lifts to
            // 232. Saturation -300 and third 300 lie past the clamp. -32768 is the int16 minimum.
            for (const Amounts a : {Amounts{INT32_MAX, 3, -7}, Amounts{INT32_MIN, -300, 300}, Amounts{-32768, 1, 0}})
                EXPECT_EQ(ShiftOne(model, c, a), ReferenceShift(model, c, a)) << model << " " << a.hue;
        }
    }
}

// Each form's alpha: copy writes the source's (0 included), colour-only keeps
// the destination's, in place keeps its own; fully transparent pixels are
// shifted too.
TEST_F(ColourShiftTest, AlphaOfEachForm) {
    // A 120-degree turn moves red to green, so a kernel that skipped the pixel would leave it red.
    const Amounts a{120, 0, 0};
    for (const Member& m : kMembers) {
        CSprite src = Filled(1, 1, 0x00FF0000);
        // In place, the destination is its own source, so it starts as the same transparent red.
        // The other forms start from an unrelated colour under alpha 0x7F.
        CSprite dst = Filled(1, 1, m.form == Form::InPlace ? 0x00FF0000u : 0x7F123456u);
        m.run(dst, src, Call{0, 0, 1, 1, 0, 0, a});
        // Copy takes the source's alpha 0 and in place keeps its own 0, so only colour-only
        // expects the destination's 0x7F. The colour is shifted even though the source is fully
        // transparent.
        const uint32_t alpha = m.form == Form::ColorOnly ? 0x7F000000u : 0;
        EXPECT_EQ(*dst.PixelAt(0, 0), alpha | ReferenceShift(m.model, 0xFF0000, a)) << m.name;
    }
}

// The cache starts with a key no colour has: a black first pixel must be
// converted (lightness +256 makes it white) rather than taken from an empty
// cache entry; equal colours with other alphas keep their own alpha.
TEST_F(ColourShiftTest, CacheConvertsTheFirstPixelAndKeepsAlphas) {
    for (const Member& m : kMembers) {
        CSprite src = raster_test::Painted(3, 2, [](int32_t x, int32_t y) {
            // Gives alphas 0, 40, 80, 120, 160 and 200 in row-major order over black.
            return (static_cast<uint32_t>(x + 3 * y) * 40u) << 24;  // black under six alphas
        });
        CSprite dst;
        // The destination copies the source, so whichever alpha a form keeps, the expected alpha
        // equals the source pixel's.
        raster_test::CopyPixels(src, dst);
        // +256 on the third component takes black to white in every model, giving the expected
        // source | 0x00FFFFFF.
        m.run(dst, src, Call{0, 0, 3, 2, 0, 0, {0, 0, 256}});
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(*dst.PixelAt(x, y), *src.PixelAt(x, y) | 0x00FFFFFFu) << m.name << " " << x << "," << y;
    }
}

// Every member against the single-colour functions on random sprites (runs
// of one colour under changing alphas, so the cache is hit across pixels and
// rows), with rectangles and clip rectangles that cut every side.
TEST_F(ColourShiftTest, MembersMatchSingleColourFunctions) {
    std::mt19937 rng(1021);
    // Half the pixels repeat the previous colour and every pixel takes a fresh alpha, so equal
    // colours meet across pixels and across rows.
    const auto randomSprite = [&](int32_t w, int32_t h) {
        uint32_t last = 0;
        return raster_test::Painted(w, h, [&](int32_t, int32_t) {
            if ((rng() & 1) != 0) last = rng() & 0xFFFFFF;
            return last | (rng() & 0xFF000000u);
        });
    };
    // One draw in eight lands within 4 of INT32_MIN and one within 4 of INT32_MAX. The rest are
    // uniform in [-span, span].
    const auto amount = [&](int32_t span) {
        switch (rng() % 8) {
            case 0: return INT32_MIN + static_cast<int32_t>(rng() % 5);
            case 1: return INT32_MAX - static_cast<int32_t>(rng() % 5);
            default: return static_cast<int32_t>(rng() % (2 * span + 1)) - span;
        }
    };
    for (int trial = 0; trial < 60; ++trial) {
        for (const Member& m : kMembers) {
            CSprite src = randomSprite(9, 7);
            CSprite dst = randomSprite(8, 6);
            // Clip left and top fall in 0..2, and right and bottom up to 2 short of the 8x6
            // sprite's edges, so any side may cut the rectangle.
            dst.SetClipRect(static_cast<int32_t>(rng() % 3), static_cast<int32_t>(rng() % 3),
                            8 - static_cast<int32_t>(rng() % 3), 6 - static_cast<int32_t>(rng() % 3));
            const auto coord = [&] { return static_cast<int32_t>(rng() % 9) - 3; };
            // Origins in -3..5 and sizes 0..10 by 0..8 cover empty rectangles and rectangles that
            // start before or end past either sprite.
            Call c{coord(), coord(), static_cast<int32_t>(rng() % 11), static_cast<int32_t>(rng() % 9), coord(),
                   coord(), {amount(800), amount(300), amount(300)}};
            // An in-place kernel reads the pixel it writes, so the model below uses the
            // destination origin as the source origin.
            if (m.form == Form::InPlace) c.sx = c.dx, c.sy = c.dy;
            const std::vector<uint32_t> before = Pixels(dst);
            const CSprite& from = m.form == Form::InPlace ? dst : src;
            std::vector<uint32_t> expected = before;
            for (int32_t y = 0; y < 6; ++y) {
                for (int32_t x = 0; x < 8; ++x) {
                    // i, j is the offset inside the call's rectangle, and fx, fy is the pixel it
                    // reads, in the coordinates of from.
                    const int32_t i = x - c.dx, j = y - c.dy, fx = c.sx + i, fy = c.sy + j;
                    const bool inClip = x >= dst.GetClipLeft() && x < dst.GetClipRight() && y >= dst.GetClipTop() &&
                                        y < dst.GetClipBottom();
                    // A pixel is written only when it is in the rectangle and in the clip, and its
                    // source pixel is inside the sprite it is read from. Every other pixel keeps
                    // its value in expected.
                    if (i < 0 || j < 0 || i >= c.w || j >= c.h || !inClip || fx < 0 || fy < 0 ||
                        fx >= from.GetWidth() || fy >= from.GetHeight())
                        continue;
                    const uint32_t p = m.form == Form::InPlace ? before[static_cast<size_t>(fy * 8 + fx)]
                                                               : *from.PixelAt(fx, fy);
                    // Colour-only keeps the destination's alpha. Copy takes the source pixel's
                    // alpha and in place keeps its own, and p carries both of these.
                    const uint32_t alpha = (m.form == Form::ColorOnly ? before[static_cast<size_t>(y * 8 + x)] : p) &
                                           0xFF000000u;
                    expected[static_cast<size_t>(y * 8 + x)] = alpha | ReferenceShift(m.model, p & 0xFFFFFF, c.a);
                }
            }
            // Expected is built from the untouched pixels before the kernel runs, so the in-place
            // case is compared against values read before any were rewritten.
            m.run(dst, src, c);
            ASSERT_EQ(Pixels(dst), expected) << m.name << " trial " << trial;
        }
    }
}

// All 2^24 colours through each model's in-place kernel, 1 M colours a pass
// (under the sanitizers the passes of both ends of red and two between).
TEST_F(ColourShiftTest, EveryColourMatchesSingleColourFunctions) {
    // One set of amounts, all nonzero and of mixed sign.
    const Amounts amounts[] = {{-97, 41, -23}};
    CSprite s;
    ASSERT_TRUE(s.Create(4096, 256, false));
    for (const ColorSpaceModel model : {kColorSpaceHSV, kColorSpaceHSL, kColorSpaceHSLY}) {
        for (const Amounts& a : amounts) {
            for (uint32_t block = 0; block < 16; ++block) {
                if (!testsupport::Swept(block, 16, 1)) continue;  // red's top four bits
                std::vector<uint32_t> expected(1u << 20);
                // Reference results for this block's 2^20 colours, indexed by the low 20 bits.
                for (uint32_t c = 0; c < (1u << 20); ++c) expected[c] = ReferenceShift(model, (block << 20) | c, a);
                raster_test::Paint(s, [&](int32_t x, int32_t y) {
                    return (block << 20) | (static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x);
                });
                for (const Member& m : kMembers)
                    if (m.model == model && m.form == Form::InPlace) m.run(s, s, Call{0, 0, 4096, 256, 0, 0, a});
                uint32_t wrong = 0, first = 0;
                for (int32_t y = 0; y < 256; ++y) {
                    for (int32_t x = 0; x < 4096; ++x) {
                        const uint32_t c = (block << 20) | (static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x);
                        // The painted colours have alpha 0 and the in-place kernel keeps it, so
                        // the full word can be compared with the 24-bit reference.
                        if (*s.PixelAt(x, y) != expected[c & 0xFFFFF] && wrong++ == 0) first = c;
                    }
                }
                ASSERT_EQ(wrong, 0u) << "model " << model << " amounts " << a.hue << ", first colour " << std::hex
                                     << first;
            }
        }
    }
}

// The IfReady wrappers take int16 amounts, and the test expects them to draw only while the raster
// library is initialised.
TEST_F(ColourShiftTest, WrappersRunTheCopyOnlyWhenReady) {
    using Wrapper = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t, int32_t, int16_t,
                                      int16_t, int16_t);
    const struct {
        Wrapper wrapper;
        ColorSpaceModel model;
    } rows[] = {{&CSprite::AdjustHSVCopyIfReady, kColorSpaceHSV},
                {&CSprite::AdjustHSLCopyIfReady, kColorSpaceHSL},
                {&CSprite::AdjustHSLYCopyIfReady, kColorSpaceHSLY}};
    const CSprite src = Filled(2, 2, 0x40C86432);
    for (const auto& r : rows) {
        // Destination x = 1 with width 2 on a 2-wide sprite clips to column 1, so column 0 keeps
        // opaque black. The copy writes the source's alpha 0x40.
        CSprite dst = Filled(2, 2, 0xFF000000);
        // A stored 65535 arrives as -1.
        (dst.*r.wrapper)(1, 0, 2, 2, src, 0, 0, static_cast<int16_t>(-1), -20, 10);
        const uint32_t shifted = 0x40000000u | ReferenceShift(r.model, 0xC86432, {-1, -20, 10});
        EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0xFF000000, shifted, 0xFF000000, shifted})) << r.model;

        // After the reset, the wrapper must leave the destination as it was.
        raster_test::ResetRasterLibrary();
        CSprite untouched = Filled(2, 2, 0xFF000000);
        (untouched.*r.wrapper)(0, 0, 2, 2, src, 0, 0, 0, 0, 0);
        EXPECT_EQ(Pixels(untouched), std::vector<uint32_t>(4, 0xFF000000u)) << r.model;
        // Re-initialising restores the ready state before the next row runs.
        InitRasterLibrary(1);
    }
}

}  // namespace
