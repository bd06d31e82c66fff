// The palette entry setters. All eight run through one ramp and one quad
// routine that take the entry's colours as (model, components): validation
// first, then the strip's size, the gradient and the stored codes, so a
// refused call never leaves half an entry behind.
#include "editor/subeditors/PaletteStrips.h"

#include "document/model/QDXPalette.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace palette_strips {

// This is the largest width and height a strip may have. Larger sizes are refused before anything
// is written.
constexpr uint32_t kMaxSize = 256;

// The model numbers are the top two bits of a stored code: Code puts them at bits 30-31, with 0
// for plain RGB.
enum Model : uint32_t { kRGB = 0, kHSV = 1, kHSL = 2, kHSY = 3 };

// One colour as a setter takes it: a plain RGB colour, or the three
// components of a model colour.
struct Colour {
    // This field is used only for kRGB; the other three fields are used only for the models.
    uint32_t rgb = 0;
    int32_t hue = 0;
    uint16_t saturation = 0;
    // This holds value, lightness or luma, whichever the model calls for.
    uint16_t third = 0;
};

inline Colour Rgb(uint32_t c) noexcept { return Colour{c, 0, 0, 0}; }
inline Colour Hst(int32_t h, uint16_t s, uint16_t t) noexcept { return Colour{0, h, s, t}; }

// RGB colours are always accepted, since only their low 24 bits are used. Model colours need a hue
// in -1023..1023 and the other two components in 0..256.
inline bool InRange(Model model, const Colour& c) noexcept {
    if (model == kRGB) return true;
    return c.hue >= -1023 && c.hue <= 1023 && c.saturation <= 256 && c.third <= 256;
}

inline uint32_t Code(Model model, const Colour& c) noexcept {
    if (model == kRGB) return c.rgb & 0x00FFFFFFu;
    // The hue takes 11 bits at 18-28 in two's complement, saturation 9 bits at 9-17, and the third
    // component bits 0-8. For example, HSV with hue -1, saturation 256 and third 128 gives
    // 0x40000000 | 0x1FFC0000 | 0x20000 | 0x80 = 0x5FFE0080.
    return uint32_t(model) << 30 | (uint32_t(c.hue) & 0x7FFu) << 18 | uint32_t(c.saturation) << 9 | c.third;
}

// The strip at width x height: kept when it has that size already, else made
// anew, opaque white. False when it cannot be made.
bool FitStrip(CSprite& strip, int32_t width, int32_t height) {
    if (strip.GetWidth() == width && strip.GetHeight() == height && strip.HasImage()) return true;
    // The old image is released before creating a new one, so a failed create leaves the strip
    // without an image. HasImage tests for that case elsewhere.
    strip.Release();
    return strip.CreateWithinLimits(width, height, true);
}

void EmptyRamp(QDXPalette& palette, uint32_t index) {
    palette.Palette2[index] = Palette2Entry{};
    // The strip table may not be made yet; in that case only the entry is reset.
    if (palette.Palette2Strips.IsMade()) palette.Palette2Strips[index].Release();
}

void EmptyQuad(QDXPalette& palette, uint32_t index) {
    palette.Palette4[index] = Palette4Entry{};
    if (palette.Palette4Strips.IsMade()) palette.Palette4Strips[index].Release();
}

bool SetRamp(QDXPalette& palette, uint32_t index, Model model, const Colour& left, const Colour& right,
             uint32_t width) {
    // Checks run in order: the index first, then a width below 2 empties the entry and counts as
    // success (width 0 or 1 clears it), then size and colours are checked before any write.
    if (index >= QDXPalette::kEntries) return false;
    if (width < 2) {
        EmptyRamp(palette, index);
        return true;
    }
    // A refusal here leaves both the entry and the strip untouched.
    if (width > kMaxSize || !InRange(model, left) || !InRange(model, right)) return false;
    CSprite& strip = palette.Palette2Strips[index];
    const int32_t w = int32_t(width);
    // A ramp strip is w by 1. If it cannot be made, the entry is emptied too, so it never keeps
    // codes without a strip.
    if (!FitStrip(strip, w, 1)) {
        EmptyRamp(palette, index);
        return false;
    }
    // Pixels are drawn only when the raster library is ready, but the codes below are stored
    // either way.
    if (IsRasterReady()) {
        switch (model) {
        case kRGB: strip.GradationHC(0, 0, w, 1, left.rgb & 0xFFFFFFu, right.rgb & 0xFFFFFFu); break;
        case kHSV:
            strip.GradationHSVHC(0, 0, w, 1, left.hue, left.saturation, left.third, right.hue, right.saturation,
                                 right.third);
            break;
        case kHSL:
            strip.GradationHSLHC(0, 0, w, 1, left.hue, left.saturation, left.third, right.hue, right.saturation,
                                 right.third);
            break;
        case kHSY:
            strip.GradationHSLYHC(0, 0, w, 1, left.hue, left.saturation, left.third, right.hue, right.saturation,
                                  right.third);
            break;
        }
    }
    // The entry's fields are, in order: start code, end code, width.
    palette.Palette2[index] = Palette2Entry{Code(model, left), Code(model, right), width};
    return true;
}

bool SetQuad(QDXPalette& palette, uint32_t index, Model model, const Colour (&c)[4], uint32_t width,
             uint32_t height) {
    // The order is the same as in SetRamp. Both width and height must be 2 or more, or the entry
    // is emptied.
    if (index >= QDXPalette::kEntries) return false;
    if (width < 2 || height < 2) {
        EmptyQuad(palette, index);
        return true;
    }
    if (width > kMaxSize || height > kMaxSize) return false;
    // Any corner out of range refuses the whole call before the strip is touched.
    for (const Colour& corner : c)
        if (!InRange(model, corner)) return false;
    CSprite& strip = palette.Palette4Strips[index];
    const int32_t w = int32_t(width), h = int32_t(height);
    if (!FitStrip(strip, w, h)) {
        EmptyQuad(palette, index);
        return false;
    }
    if (IsRasterReady()) {
        switch (model) {
        case kRGB:
            strip.GradationHVC(0, 0, w, h, c[0].rgb & 0xFFFFFFu, c[1].rgb & 0xFFFFFFu, c[2].rgb & 0xFFFFFFu,
                               c[3].rgb & 0xFFFFFFu);
            break;
        case kHSV:
            strip.GradationHSVHVC(0, 0, w, h, c[0].hue, c[0].saturation, c[0].third, c[1].hue, c[1].saturation,
                                  c[1].third, c[2].hue, c[2].saturation, c[2].third, c[3].hue, c[3].saturation,
                                  c[3].third);
            break;
        case kHSL:
            strip.GradationHSLHVC(0, 0, w, h, c[0].hue, c[0].saturation, c[0].third, c[1].hue, c[1].saturation,
                                  c[1].third, c[2].hue, c[2].saturation, c[2].third, c[3].hue, c[3].saturation,
                                  c[3].third);
            break;
        case kHSY:
            strip.GradationHSLYHVC(0, 0, w, h, c[0].hue, c[0].saturation, c[0].third, c[1].hue, c[1].saturation,
                                   c[1].third, c[2].hue, c[2].saturation, c[2].third, c[3].hue, c[3].saturation,
                                   c[3].third);
            break;
        }
    }
    Palette4Entry& entry = palette.Palette4[index];
    // The corner order is top-left, top-right, bottom-left, bottom-right, as the quad setters pass
    // them.
    for (int32_t i = 0; i < 4; ++i) entry.CornerColors[i] = Code(model, c[i]);
    entry.StripWidth = width;
    entry.StripHeight = height;
    return true;
}

// The caller has masked model to 0..3. For RGB the whole code is kept and Code masks it later.
// Otherwise the components are split and cut to 16 bits before InRange checks them.
inline Colour FromCode(uint32_t model, uint32_t code) noexcept {
    if (model == kRGB) return Rgb(code);
    const ColorCodeComponents parts = SplitColorCode(code);
    return Hst(parts.hue, uint16_t(parts.saturation), uint16_t(parts.third));
}

}  // namespace palette_strips

using palette_strips::Hst;
using palette_strips::Rgb;

// Each public setter wraps its colours into Colour values and names its model. The HSV, HSL and
// HSY setters differ only in the model they pass.
bool SetPaletteRampPreviewRGB(QDXPalette& palette, uint32_t index, uint32_t left, uint32_t right, uint32_t width) {
    return palette_strips::SetRamp(palette, index, palette_strips::kRGB, Rgb(left), Rgb(right), width);
}
bool SetPaletteRampPreviewHSV(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t value1, int32_t hue2, uint16_t saturation2, uint16_t value2, uint32_t width) {
    return palette_strips::SetRamp(palette, index, palette_strips::kHSV, Hst(hue1, saturation1, value1),
                                   Hst(hue2, saturation2, value2), width);
}
bool SetPaletteRampPreviewHSL(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t lightness1, int32_t hue2, uint16_t saturation2, uint16_t lightness2,
                              uint32_t width) {
    return palette_strips::SetRamp(palette, index, palette_strips::kHSL, Hst(hue1, saturation1, lightness1),
                                   Hst(hue2, saturation2, lightness2), width);
}
bool SetPaletteRampPreviewHSY(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t luma1, int32_t hue2, uint16_t saturation2, uint16_t luma2, uint32_t width) {
    return palette_strips::SetRamp(palette, index, palette_strips::kHSY, Hst(hue1, saturation1, luma1),
                                   Hst(hue2, saturation2, luma2), width);
}

bool SetPaletteQuadPreviewRGB(QDXPalette& palette, uint32_t index, uint32_t topLeft, uint32_t topRight,
                              uint32_t bottomLeft, uint32_t bottomRight, uint32_t width, uint32_t height) {
    const palette_strips::Colour c[4] = {Rgb(topLeft), Rgb(topRight), Rgb(bottomLeft), Rgb(bottomRight)};
    return palette_strips::SetQuad(palette, index, palette_strips::kRGB, c, width, height);
}
bool SetPaletteQuadPreviewHSV(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t value1, int32_t hue2, uint16_t saturation2, uint16_t value2, int32_t hue3,
                              uint16_t saturation3, uint16_t value3, int32_t hue4, uint16_t saturation4,
                              uint16_t value4, uint32_t width, uint32_t height) {
    const palette_strips::Colour c[4] = {Hst(hue1, saturation1, value1), Hst(hue2, saturation2, value2),
                                         Hst(hue3, saturation3, value3), Hst(hue4, saturation4, value4)};
    return palette_strips::SetQuad(palette, index, palette_strips::kHSV, c, width, height);
}
bool SetPaletteQuadPreviewHSL(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t lightness1, int32_t hue2, uint16_t saturation2, uint16_t lightness2,
                              int32_t hue3, uint16_t saturation3, uint16_t lightness3, int32_t hue4,
                              uint16_t saturation4, uint16_t lightness4, uint32_t width, uint32_t height) {
    const palette_strips::Colour c[4] = {Hst(hue1, saturation1, lightness1), Hst(hue2, saturation2, lightness2),
                                         Hst(hue3, saturation3, lightness3), Hst(hue4, saturation4, lightness4)};
    return palette_strips::SetQuad(palette, index, palette_strips::kHSL, c, width, height);
}
bool SetPaletteQuadPreviewHSY(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t luma1, int32_t hue2, uint16_t saturation2, uint16_t luma2, int32_t hue3,
                              uint16_t saturation3, uint16_t luma3, int32_t hue4, uint16_t saturation4,
                              uint16_t luma4, uint32_t width, uint32_t height) {
    const palette_strips::Colour c[4] = {Hst(hue1, saturation1, luma1), Hst(hue2, saturation2, luma2),
                                         Hst(hue3, saturation3, luma3), Hst(hue4, saturation4, luma4)};
    return palette_strips::SetQuad(palette, index, palette_strips::kHSY, c, width, height);
}

bool SetPaletteRampCodes(QDXPalette& palette, uint32_t index, uint32_t model, const uint32_t (&codes)[2],
                         uint32_t width) {
    // Only the low two bits choose the model, so 5, for example, reads as 1 (HSV). The codes' own
    // top bits are not consulted.
    model &= 3;
    return palette_strips::SetRamp(palette, index, palette_strips::Model(model),
                                   palette_strips::FromCode(model, codes[0]), palette_strips::FromCode(model, codes[1]),
                                   width);
}

bool SetPaletteQuadCodes(QDXPalette& palette, uint32_t index, uint32_t model, const uint32_t (&codes)[4],
                         uint32_t width, uint32_t height) {
    // As in SetPaletteRampCodes, the model argument alone decides how all four codes are read.
    model &= 3;
    const palette_strips::Colour c[4] = {
        palette_strips::FromCode(model, codes[0]), palette_strips::FromCode(model, codes[1]),
        palette_strips::FromCode(model, codes[2]), palette_strips::FromCode(model, codes[3])};
    return palette_strips::SetQuad(palette, index, palette_strips::Model(model), c, width, height);
}

namespace palette_strips {

// This is the size of each side of an entry without a strip, both as shown and as written by
// MakeShownEntryEditable.
constexpr uint32_t kShownSize = 8;

// There is no index check here; every caller below checks the index first.
inline bool HasRampStrip(const QDXPalette& palette, uint32_t index) noexcept {
    return palette.Palette2Strips[index].HasImage();
}
inline bool HasQuadStrip(const QDXPalette& palette, uint32_t index) noexcept {
    return palette.Palette4Strips[index].HasImage();
}

}  // namespace palette_strips

// An index out of range gives an empty entry. An entry with a strip is returned as stored. One
// without a strip is shown as black, with start and end 0 and length 8.
Palette2Entry ShownRampEntry(const QDXPalette& palette, uint32_t index) {
    if (index >= QDXPalette::kEntries) return Palette2Entry{};
    if (palette_strips::HasRampStrip(palette, index)) return palette.Palette2[index];
    return Palette2Entry{0, 0, palette_strips::kShownSize};
}

// Quads work the same way: four black corners on an 8 by 8 strip.
Palette4Entry ShownQuadEntry(const QDXPalette& palette, uint32_t index) {
    if (index >= QDXPalette::kEntries) return Palette4Entry{};
    if (palette_strips::HasQuadStrip(palette, index)) return palette.Palette4[index];
    return Palette4Entry{{0, 0, 0, 0}, palette_strips::kShownSize, palette_strips::kShownSize};
}

// Returns true only when it wrote something. A ramp or quad without a strip becomes a black RGB
// entry of size 8, matching how ShownRampEntry and ShownQuadEntry show it, so the next setter call
// finds a size to keep. Table 1, table 0 and entries that already have a strip are left alone.
bool MakeShownEntryEditable(QDXPalette& palette, uint32_t table, uint32_t index) {
    using palette_strips::kShownSize;
    if (index >= QDXPalette::kEntries) return false;
    if (table == 2 && !palette_strips::HasRampStrip(palette, index)) {
        SetPaletteRampPreviewRGB(palette, index, 0, 0, kShownSize);
        return true;
    }
    if (table == 3 && !palette_strips::HasQuadStrip(palette, index)) {
        SetPaletteQuadPreviewRGB(palette, index, 0, 0, 0, 0, kShownSize, kShownSize);
        return true;
    }
    return false;
}
