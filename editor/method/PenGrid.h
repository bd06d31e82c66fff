#pragma once
// Where the fifty bitmap pens lie in the method editor: cells of 32 pixels,
// five to a row from x 10, pairs of rows 64 pixels tall starting 68 pixels
// apart from y 9. The pen panel and the colour replace's pen pickers show the
// same grid, so a pen is found where it was drawn.
#include <cstdint>

#include "host/draw/FrameInfo.h"
#include "raster/surface/sprite/Sprite.h"

namespace pen_grid {

inline constexpr int32_t kPens = 50;  // ten rows of five
inline constexpr int32_t kLeft = 10;
inline constexpr int32_t kTop = 9;
inline constexpr int32_t kCell = 32;
inline constexpr int32_t kPairPitch = 68;

// The top left corner of pen i's cell.
constexpr int32_t CellX(int32_t i) noexcept { return kLeft + kCell * (i % 5); }
constexpr int32_t CellY(int32_t i) noexcept { return kTop + kPairPitch * (i / 10) + kCell * ((i % 10) / 5); }

// The pen whose cell holds (x, y), -1 for none (the gaps between the pairs
// of rows included).
constexpr int32_t PenAt(int32_t x, int32_t y) noexcept {
    const int32_t dx = x - kLeft;
    if (dx < 0 || dx > 5 * kCell - 1) return -1;
    const int32_t dy = y - kTop;
    if (dy < 0) return -1;
    const int32_t pair = dy / kPairPitch;
    const int32_t within = dy % kPairPitch;
    if (pair > 4 || within >= 2 * kCell) return -1;
    return (2 * pair + within / kCell) * 5 + dx / kCell;
}

// The fifty cells in their colours (while the raster is ready) and the cursor
// frame round the current pen, whose colour shows again inside it.
inline void Paint(CSprite& cache, QRKWDRFrameInfo& cursorFrame, const uint32_t (&colours)[kPens], int32_t current,
                  bool ready) {
    if (ready) {
        for (int32_t i = 0; i < kPens; ++i) cache.FillRectC(CellX(i), CellY(i), kCell, kCell, colours[i]);
    }
    const int32_t x = CellX(current), y = CellY(current);
    cursorFrame.DrawFrame(x, y, cache, kCell, kCell);
    if (ready) cache.FillRectC(x + 4, y + 4, kCell - 8, kCell - 8, colours[current]);
}

}  // namespace pen_grid
