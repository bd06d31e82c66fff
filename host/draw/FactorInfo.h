#pragma once
// QRKWDRFactorInfo: a pre-rendered factor row. The owner draws the row image
// and sets the dirty flag; the resource only shows the image. The flag is
// consumed by every poll, whether or not drawing is allowed.
#include <cstdint>

#include "host/draw/DrawResource.h"
#include "raster/surface/sprite/Sprite.h"

class CQRKTileFontCore;

class QRKWDRFactorInfo : public IQRKDrawResource {
public:
    static constexpr int32_t kRowHeight = 22;
    static constexpr int32_t kRowWidth = 240;

    bool PollChange(CQRKDRConnector&, bool, int32_t& changed, uint8_t&) override {
        changed = dirty ? 1 : 0;
        dirty = false;
        return true;
    }
    // The top-left (w, h) of the row image copied to (x, y).
    bool Draw(int32_t x, int32_t y, int32_t w, int32_t h, CSprite& target, uint32_t partFlags,
              CQRKDRConnector* connector) override;
    int32_t GetHeight() override { return kRowHeight; }

    // Paints the row image (made 240 x 22 when the row has none; nothing is
    // painted when that fails): a 22 x 22 swatch of `colour` made opaque
    // unless `swatch` is false, the share text at (23, 0), the 20 x 22 icon
    // at (iconX, iconY) of `icons` at (73, 0) when `icons` is given, and the
    // factor text at (95, 0). The texts are code-page-932 rich text. Marks
    // the row changed.
    bool SetEntry(uint32_t colour, const char* shareText, const CSprite* icons, int32_t iconX, int32_t iconY,
                  const char* factorText, CQRKTileFontCore& font, bool swatch = true);

    CSprite rowImage;
    bool dirty = true;
};
