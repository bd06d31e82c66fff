/*
 * Paints one factor row into rowImage once through SetEntry: it clears the row, adds an optional
 * colour swatch, the share text, an icon and the factor text. Draw then copies the top-left of
 * that image onto a target with the base copy mode at level 128. SetEntry sets dirty, so the next
 * PollChange reports one change and clears the flag.
 */
#include "host/draw/FactorInfo.h"

#include "host/text/TileFont.h"
#include "platform/Cp932.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

bool QRKWDRFactorInfo::Draw(int32_t x, int32_t y, int32_t w, int32_t h, CSprite& target, uint32_t,
                            CQRKDRConnector*) {
    target.BlitByMode(x, y, rowImage, 0, 0, w, h, draw_mode::kBase | draw_mode::kCopy, 128, 0, 0);
    return true;
}

namespace factor_row {

// A rich text of the row, converted to UTF-16 and drawn by maximum merge
// (the row image starts transparent).
void DrawRowText(CQRKTileFontCore& font, CSprite& target, const char* text, int32_t x, int32_t w) {
    if (text == nullptr) return;
    char16_t wide[256];
    size_t length = 0;
    while (text[length] != 0) ++length;
    // The capacity is one unit short of the buffer, leaving room for the terminator written next;
    // a negative result means the conversion failed and nothing is drawn.
    const ptrdiff_t n = platform::Cp932ToUtf16(text, length, wide, sizeof wide / sizeof wide[0] - 1);
    if (n < 0) return;
    wide[n] = 0;
    // The text is drawn at y 0 in the full row height with type 2, which blits each glyph by
    // maximum.
    font.DrawRichText(wide, target, x, 0, w, QRKWDRFactorInfo::kRowHeight, 2, nullptr, nullptr, 128);
}

}  // namespace factor_row

bool QRKWDRFactorInfo::SetEntry(uint32_t colour, const char* shareText, const CSprite* icons, int32_t iconX,
                                int32_t iconY, const char* factorText, CQRKTileFontCore& font, bool swatch) {
    // The image is created only on the first call; later calls repaint the same 240 x 22 image.
    if (!rowImage.HasImage() && !rowImage.CreateWithinLimits(kRowWidth, kRowHeight, false)) return false;
    if (IsRasterReady()) {
        // Clearing to 0 first keeps the maximum-merged texts from mixing with the previous entry's
        // pixels.
        rowImage.FillRect(0, 0, rowImage.GetWidth(), rowImage.GetHeight(), 0);
        if (swatch) rowImage.FillRect(0, 0, kRowHeight, kRowHeight, colour | 0xFF000000u);
    }
    // The share text spans x 23 to 73, where the 20-wide icon starts; the icon ends at 93, and the
    // factor text runs from 95 with width 145 to 240, the row width.
    factor_row::DrawRowText(font, rowImage, shareText, 23, 50);
    if (icons != nullptr && IsRasterReady()) rowImage.DrawCopy(73, 0, *icons, iconX, iconY, 20, kRowHeight);
    factor_row::DrawRowText(font, rowImage, factorText, 95, 145);
    // The flag is set even when the raster library was not ready and nothing was filled.
    dirty = true;
    return true;
}
