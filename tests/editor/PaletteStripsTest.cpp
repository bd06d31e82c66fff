// The palette entry setters: what they refuse (leaving the entry as it was),
// what empties an entry, the codes they store, the strip's pixels against the
// colour conversions, and that a strip of an unchanged size is reused.
#include "editor/subeditors/PaletteStrips.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "document/model/QDXPalette.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace palette_strips_test {

// Fixture that starts the raster library once and gives each test a fresh palette, so no entry a
// test writes reaches the next test.
class PaletteStripsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setters draw their strips through the raster library, so it must be ready before any
        // of them runs.
        if (!IsRasterReady()) {
            ASSERT_TRUE(InitRasterLibrary(1));
        }
        palette = std::make_unique<QDXPalette>();
        // Entry 7 of both tables holds something a refusal must leave alone.
        ASSERT_TRUE(SetPaletteRampPreviewRGB(*palette, 7, 0x010203, 0x040506, 3));
        // Quad entry 7 gets corners 1 to 4 and a 3 x 2 strip; the refusals later expect
        // CornerColors[3] == 4 and StripHeight == 2 still there.
        ASSERT_TRUE(SetPaletteQuadPreviewRGB(*palette, 7, 1, 2, 3, 4, 3, 2));
    }
    const Palette2Entry& Ramp(uint32_t i) { return palette->Palette2[i]; }
    const Palette4Entry& Quad(uint32_t i) { return palette->Palette4[i]; }
    // Reads row 0 of the ramp strip, where the gradient runs along x.
    uint32_t RampPixel(uint32_t i, int32_t x) { return *palette->Palette2Strips[i].PixelAt(x, 0); }

    std::unique_ptr<QDXPalette> palette;
};

// Builds the code an HSV setter stores: the 0x40000000 marker, the hue masked to 11 bits at bit
// 18, saturation at bit 9, the third component in the low 9 bits. For example, hue -30 becomes
// 0x7E2 (2048 - 30 = 2018).
constexpr uint32_t Hsv(int32_t h, uint32_t s, uint32_t v) {
    return 0x40000000u | (uint32_t(h) & 0x7FFu) << 18 | s << 9 | v;
}

// The accepted ranges: width up to 256, hue -1023 to 1023, components up to 256. A width of 1
// empties the entry before any colour is checked, so -5000 and 999 still give true with 0, 0, 0.
TEST_F(PaletteStripsTest, RefusalsLeaveTheEntryAndEmptyingComesFirst) {
    QDXPalette& p = *palette;
    const struct {
        const char* name;
        std::function<bool()> call;
        bool answer;
        uint32_t start, end, length;  // entry 7 afterwards
    } cases[] = {
        {"width 257", [&] { return SetPaletteRampPreviewRGB(p, 7, 0, 0, 257); }, false, 0x010203, 0x040506, 3},
        {"hue -1024", [&] { return SetPaletteRampPreviewHSV(p, 7, -1024, 0, 0, 0, 0, 0, 4); }, false, 0x010203,
         0x040506, 3},
        {"hue 1024", [&] { return SetPaletteRampPreviewHSL(p, 7, 0, 0, 0, 1024, 0, 0, 4); }, false, 0x010203,
         0x040506, 3},
        {"saturation 257", [&] { return SetPaletteRampPreviewHSY(p, 7, 0, 257, 0, 0, 0, 0, 4); }, false, 0x010203,
         0x040506, 3},
        {"third 257", [&] { return SetPaletteRampPreviewHSV(p, 7, 0, 0, 0, 0, 0, 257, 4); }, false, 0x010203,
         0x040506, 3},
        {"hue -1023 and 1023, saturation 256",
         [&] { return SetPaletteRampPreviewHSV(p, 7, -1023, 256, 256, 1023, 0, 0, 4); }, true, Hsv(-1023, 256, 256),
         Hsv(1023, 0, 0), 4},
        {"width 256", [&] { return SetPaletteRampPreviewRGB(p, 7, 0xFF123456u, 0xAB000001u, 256); }, true,
         0x00123456, 0x00000001, 256},
        {"width 1 with colours out of range empties",
         [&] { return SetPaletteRampPreviewHSV(p, 7, -5000, 999, 999, 0, 0, 0, 1); }, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Entry 7 is set again before each case, so an accepted case cannot change what the next
        // case expects.
        ASSERT_TRUE(SetPaletteRampPreviewRGB(p, 7, 0x010203, 0x040506, 3));
        EXPECT_EQ(c.call(), c.answer);
        EXPECT_EQ(Ramp(7).StartColor, c.start);
        EXPECT_EQ(Ramp(7).EndColor, c.end);
        EXPECT_EQ(Ramp(7).Length, c.length);
        EXPECT_EQ(p.Palette2Strips[7].GetWidth(), int32_t(c.length));
        // The strip's width follows Length, and an emptied entry (Length 0) has no image at all.
        EXPECT_EQ(p.Palette2Strips[7].HasImage(), c.length != 0);
    }
    EXPECT_FALSE(SetPaletteRampPreviewRGB(p, 1024, 0, 0, 4)) << "no entry 1024";
    // A quad of size 1 x 1 would be emptied, yet index 1024 is still refused: the index is checked
    // before the emptying.
    EXPECT_FALSE(SetPaletteQuadPreviewRGB(p, 1024, 0, 0, 0, 0, 1, 1)) << "the index before the emptying";

    // The quad setters test every corner, and either size.
    EXPECT_FALSE(SetPaletteQuadPreviewHSV(p, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 257, 4, 4)) << "bottom-right third";
    EXPECT_FALSE(SetPaletteQuadPreviewHSL(p, 7, 0, 0, 0, 0, 0, 0, -1024, 0, 0, 0, 0, 0, 4, 4)) << "bottom-left hue";
    EXPECT_FALSE(SetPaletteQuadPreviewRGB(p, 7, 0, 0, 0, 0, 4, 257));
    EXPECT_EQ(Quad(7).CornerColors[3], 4u);
    EXPECT_EQ(Quad(7).StripHeight, 2u);
    // A height of 1 empties the entry, so hue 5000 is never checked and the call succeeds.
    EXPECT_TRUE(SetPaletteQuadPreviewHSY(p, 7, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 1)) << "height 1";
    EXPECT_EQ(Quad(7).StripWidth, 0u);
    EXPECT_FALSE(p.Palette4Strips[7].HasImage());
}

// An input's alpha byte is ignored and every pixel is opaque. At pixel 2 of 5, each channel is the
// mean of its ends: (0x10 + 0xF0) / 2 = 0x80, and likewise 0x80 for the other two.
TEST_F(PaletteStripsTest, StripsCarryTheGradientWithExactEnds) {
    QDXPalette& p = *palette;
    ASSERT_TRUE(SetPaletteRampPreviewRGB(p, 1, 0xFF102030u, 0x00F0E0D0u, 5));
    EXPECT_EQ(RampPixel(1, 0), 0xFF102030u) << "opaque, the left colour";
    EXPECT_EQ(RampPixel(1, 4), 0xFFF0E0D0u);
    EXPECT_EQ(RampPixel(1, 2), 0xFF808080u) << "half way";
    // The reference resolves to the strip's right-end colour, without the alpha byte.
    EXPECT_EQ(p.ResolveColor(0x80010400u), 0xF0E0D0u) << "references read the strip";

    // Hue is a plain number: 0 to 720 runs the colour circle twice.
    ASSERT_TRUE(SetPaletteRampPreviewHSV(p, 2, 0, 256, 256, 720, 256, 256, 9));
    for (int32_t x = 0; x <= 8; ++x)
        EXPECT_EQ(RampPixel(2, x), 0xFF000000u | HSVToRGB(90 * x, 256, 256)) << "pixel " << x;
    EXPECT_EQ(RampPixel(2, 4), 0xFFFF0000u);

    // A quad's four corners, in each model's conversion.
    ASSERT_TRUE(SetPaletteQuadPreviewHSL(p, 3, 0, 256, 128, 120, 256, 128, 240, 256, 128, -30, 200, 128, 6, 4));
    EXPECT_EQ(Quad(3).CornerColors[3], 0x80000000u | (0x7E2u << 18) | (200u << 9) | 128u);
    const CSprite& s = p.Palette4Strips[3];
    // The corners land on pixels (0,0), (w-1,0), (0,h-1) and (w-1,h-1); for this 6 x 4 strip that
    // means columns 0 and 5 and rows 0 and 3.
    EXPECT_EQ(*s.PixelAt(0, 0), 0xFF000000u | HSLToRGB(0, 256, 128));
    EXPECT_EQ(*s.PixelAt(5, 0), 0xFF000000u | HSLToRGB(120, 256, 128));
    EXPECT_EQ(*s.PixelAt(0, 3), 0xFF000000u | HSLToRGB(240, 256, 128));
    EXPECT_EQ(*s.PixelAt(5, 3), 0xFF000000u | HSLToRGB(-30, 200, 128));
    ASSERT_TRUE(SetPaletteQuadPreviewHSY(p, 4, 60, 100, 50, 60, 100, 50, 60, 100, 50, 60, 100, 50, 2, 2));
    EXPECT_EQ(*p.Palette4Strips[4].PixelAt(1, 1), 0xFF000000u | HSLYToRGB(60, 100, 50));
}

TEST_F(PaletteStripsTest, AStripOfUnchangedSizeIsReused) {
    QDXPalette& p = *palette;
    ASSERT_TRUE(SetPaletteRampPreviewRGB(p, 9, 0, 0xFFFFFF, 200));
    const uint32_t* pixels = p.Palette2Strips[9].GetPixels();
    ASSERT_TRUE(SetPaletteRampPreviewHSV(p, 9, 10, 20, 30, 40, 50, 60, 200));
    // An entry redrawn at the same width keeps its pixel buffer, so the pointer taken before is
    // still valid.
    EXPECT_EQ(p.Palette2Strips[9].GetPixels(), pixels) << "same size: the same pixels, drawn again";
    EXPECT_EQ(RampPixel(9, 0), 0xFF000000u | HSVToRGB(10, 20, 30));
    ASSERT_TRUE(SetPaletteRampPreviewRGB(p, 9, 0, 0, 100));
    EXPECT_EQ(p.Palette2Strips[9].GetWidth(), 100);

    // Without the raster library a new size cannot be served (the entry is
    // emptied), an unchanged one keeps its pixels and stores the codes.
    const int32_t mode = RasterPixelMode;
    // RasterPixelMode is saved and put back after the calls, so the other tests still see the
    // library as ready.
    RasterPixelMode = 0;
    // The width is unchanged at 100, so the codes are stored but the strip keeps the black it got
    // from the 0-to-0 ramp.
    const bool sameSize = SetPaletteRampPreviewRGB(p, 9, 0x111111, 0x222222, 100);
    const uint32_t kept = *p.Palette2Strips[9].PixelAt(99, 0);
    // The quad grows from 3 x 2 to 5 x 5, which needs a new buffer, so the call fails and empties
    // entry 7.
    const bool newSize = SetPaletteQuadPreviewRGB(p, 7, 1, 2, 3, 4, 5, 5);
    RasterPixelMode = mode;
    EXPECT_TRUE(sameSize);
    EXPECT_EQ(Ramp(9).EndColor, 0x222222u);
    EXPECT_EQ(kept, 0xFF000000u) << "the old black strip";
    EXPECT_FALSE(newSize);
    EXPECT_EQ(Quad(7).StripWidth, 0u);
    EXPECT_FALSE(p.Palette4Strips[7].HasImage());
}

TEST_F(PaletteStripsTest, CodesAreSplitIntoTheSettersArguments) {
    QDXPalette& p = *palette;
    // left carries the HSL marker 0x80000000 and right carries 0xC0000000.
    const uint32_t left = 0x80000000u | (0x7E2u << 18) | (256u << 9) | 128u, right = 0xC0000000u | (100u << 18) | (20u << 9) | 30u;
    // Model 2 gives each code the 0x80000000 marker over its low 30 bits, so left is stored
    // unchanged and right's marker is replaced.
    ASSERT_TRUE(SetPaletteRampCodes(p, 11, 2, {left, right}, 4));
    EXPECT_EQ(Ramp(11).StartColor, left) << "HSL";
    EXPECT_EQ(Ramp(11).EndColor, (right & 0x3FFFFFFFu) | 0x80000000u) << "the model is the call's";
    // Model 0 stores only the low 24 bits, so 0xFF000001 becomes 1.
    ASSERT_TRUE(SetPaletteQuadCodes(p, 11, 0, {0xFF000001u, 2, 3, 4}, 2, 3));
    EXPECT_EQ(Quad(11).CornerColors[0], 1u);
    EXPECT_EQ(Quad(11).StripHeight, 3u);
}

}  // namespace palette_strips_test
