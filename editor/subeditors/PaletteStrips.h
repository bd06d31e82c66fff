#pragma once
// The setters that keep a palette entry and its strip together: a two-colour
// entry (Palette2, a "ramp" of width x 1 pixels) or a four-colour entry
// (Palette4, a "quad" of width x height pixels), in plain RGB or in one of the
// colour models HSV, HSL and HSLY. Palette references read the strip's pixels,
// so a setter validates everything before it touches the entry, re-creates the
// strip only when its size changes, draws the gradient and stores the codes.
//
// Every setter, in order:
//   1. an index of 1024 or more: false, nothing changed;
//   2. a width (or height) below 2: the entry is emptied (colours, sizes 0, the
//      strip released); true, whatever the colours are;
//   3. a size above 256, a hue outside -1023..1023, a saturation or third
//      component above 256: false, nothing changed;
//   4. a new size: the strip made anew, opaque white; when that cannot be
//      done (raster library not ready, no memory) the entry is emptied and
//      the answer is false;
//   5. the gradient drawn over the strip, colour bits only, while the raster
//      library is ready;
//   6. the codes and sizes stored: RGB as colour & 0x00FFFFFF, a model colour
//      as the model bits (HSV 0x40000000, HSL 0x80000000, HSLY 0xC0000000) |
//      (hue & 0x7FF) << 18 | saturation << 9 | third. True.
#include <cstdint>

#include "document/model/QDXPalette.h"

bool SetPaletteRampPreviewRGB(QDXPalette& palette, uint32_t index, uint32_t left, uint32_t right, uint32_t width);
bool SetPaletteRampPreviewHSV(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t value1, int32_t hue2, uint16_t saturation2, uint16_t value2, uint32_t width);
bool SetPaletteRampPreviewHSL(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t lightness1, int32_t hue2, uint16_t saturation2, uint16_t lightness2,
                              uint32_t width);
bool SetPaletteRampPreviewHSY(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t luma1, int32_t hue2, uint16_t saturation2, uint16_t luma2, uint32_t width);

bool SetPaletteQuadPreviewRGB(QDXPalette& palette, uint32_t index, uint32_t topLeft, uint32_t topRight,
                              uint32_t bottomLeft, uint32_t bottomRight, uint32_t width, uint32_t height);
bool SetPaletteQuadPreviewHSV(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t value1, int32_t hue2, uint16_t saturation2, uint16_t value2, int32_t hue3,
                              uint16_t saturation3, uint16_t value3, int32_t hue4, uint16_t saturation4,
                              uint16_t value4, uint32_t width, uint32_t height);
bool SetPaletteQuadPreviewHSL(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t lightness1, int32_t hue2, uint16_t saturation2, uint16_t lightness2,
                              int32_t hue3, uint16_t saturation3, uint16_t lightness3, int32_t hue4,
                              uint16_t saturation4, uint16_t lightness4, uint32_t width, uint32_t height);
bool SetPaletteQuadPreviewHSY(QDXPalette& palette, uint32_t index, int32_t hue1, uint16_t saturation1,
                              uint16_t luma1, int32_t hue2, uint16_t saturation2, uint16_t luma2, int32_t hue3,
                              uint16_t saturation3, uint16_t luma3, int32_t hue4, uint16_t saturation4,
                              uint16_t luma4, uint32_t width, uint32_t height);

// The editors' way in: an entry's colours given as stored colour codes.
// `model` 0 writes them as plain RGB; 1, 2, 3 as HSV, HSL, HSLY, each code
// split into its hue, saturation and third component (the code's own model
// bits are not read). The answer is the setter's.
bool SetPaletteRampCodes(QDXPalette& palette, uint32_t index, uint32_t model, const uint32_t (&codes)[2],
                         uint32_t width);
bool SetPaletteQuadCodes(QDXPalette& palette, uint32_t index, uint32_t model, const uint32_t (&codes)[4],
                         uint32_t width, uint32_t height);

// The entry as the palette editors show it and as a change of it starts
// from. An entry without a strip (empty, or one read from a document whose
// strip cannot be made, such as a ramp of length 1) is shown as a black entry
// of size 8 (8 x 8 for Palette4); showing it writes nothing into the palette.
// An index of 1024 or more gives an empty entry.
Palette2Entry ShownRampEntry(const QDXPalette& palette, uint32_t index);
Palette4Entry ShownQuadEntry(const QDXPalette& palette, uint32_t index);
// Before a user's change of an entry of table 2 (Palette2) or 3 (Palette4)
// that is shown as that default: the default is written into the palette, so
// that the change applies to what the user sees. Whoever calls it journals
// the change whole (the palette text from before it). True when the entry
// was written.
bool MakeShownEntryEditable(QDXPalette& palette, uint32_t table, uint32_t index);
