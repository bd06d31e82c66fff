/*
 * Keeps a screen-wide grid of 16-pixel cells, each with an owner window and a flag, stored
 * row-major in the parallel owners and flags arrays. ResetCells sets every flag and makes every
 * owner freeMark, so each cell can be claimed again. After that, windows claim cells. A plain
 * claim fills only cells that are still free, so the first claimant keeps a cell. A take-over,
 * used for whole COPY coverage or a fully opaque cell, overwrites the owner and marks the cell
 * clean. CellsOfRect turns pixel rectangles into clamped cell ranges, and the Mark functions set
 * those cells dirty for AnyDirty to find.
 */
#include "windows/CellMap.h"

#include <algorithm>
#include <cstring>

#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/Sprite.h"

namespace qrk_cells {

namespace {

// Clamps a cell index computed in 64 bits into [0, limit].
int32_t ClampIndex(int64_t v, int32_t limit) noexcept {
    // Negative indices become 0 and indices past the grid become the count, so a range may end at
    // limit but never starts beyond it.
    if (v < 0) return 0;
    if (v > limit) return limit;
    return static_cast<int32_t>(v);
}

inline size_t Index(const QRKCellMap& map, int32_t c, int32_t r) noexcept {
    // Computed in size_t so that row times columns cannot overflow int32 on a large grid.
    return static_cast<size_t>(r) * static_cast<size_t>(map.columns) + static_cast<size_t>(c);
}

// The cell loops run over every cell of every visible window each frame:
// rows are filled with wide stores (four flags, or two owners, at a time).
void FillFlags(uint16_t* flags, int32_t n, uint16_t value) noexcept {
    // Multiplying by 0x0001000100010001 repeats the 16-bit value in all four lanes without
    // carries: value 1 gives 0x0001000100010001. memcpy stores the word without needing 8-byte
    // alignment.
    const uint64_t four = 0x0001000100010001ull * value;
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) std::memcpy(flags + k, &four, sizeof four);
    // Fills the last n mod 4 flags one at a time.
    for (; k < n; ++k) flags[k] = value;
}

void FillOwners(IQRKWnd** owners, int32_t n, IQRKWnd* owner) noexcept {
    IQRKWnd* const two[2] = {owner, owner};
    int32_t k = 0;
    for (; k + 2 <= n; k += 2) std::memcpy(owners + k, two, sizeof two);
    // An odd count leaves exactly one owner after the pairs.
    if (k < n) owners[k] = owner;
}

void ClaimRange(QRKCellMap& map, IQRKWnd* window, int32_t c0, int32_t c1, int32_t r0, int32_t r1) noexcept {
    IQRKWnd* const freeMark = map.freeMark;
    for (int32_t r = r0; r < r1; ++r) {
        IQRKWnd** owner = map.owners + Index(map, c0, r);
        const int32_t n = c1 - c0;
        // Only free cells take the window. A cell that is already owned keeps its owner, and no
        // flag is touched.
        for (int32_t k = 0; k < n; ++k) owner[k] = owner[k] == freeMark ? window : owner[k];
    }
}

void TakeOverRange(QRKCellMap& map, IQRKWnd* window, int32_t c0, int32_t c1, int32_t r0, int32_t r1) noexcept {
    // An empty column span returns at once; an empty row span simply runs no rows.
    if (c0 >= c1) return;
    for (int32_t r = r0; r < r1; ++r) {
        const size_t i = Index(map, c0, r);
        FillOwners(map.owners + i, c1 - c0, window);
        // A taken-over cell belongs wholly to the window and is marked clean, whatever it held
        // before.
        FillFlags(map.flags + i, c1 - c0, kClean);
    }
}

// The cell range of a window rectangle at (sx, sy).
QRKCellRange WindowCells(const QRKCellMap& map, int64_t sx, int64_t sy, int64_t ex, int64_t ey) noexcept {
    return CellsOfRect(map, sx, sy, ex, ey);
}

}  // namespace

QRKCellRange CellsOfRect(const QRKCellMap& map, int64_t left, int64_t top, int64_t right, int64_t bottom) noexcept {
    QRKCellRange range;
    // Left and top round down and right and bottom round up, so every cell the rectangle touches
    // is included: left 20, right 40 gives c0 1 and c1 (40 + 15) / 16 = 3, which is cells 1 and 2.
    // Negative results clamp to 0.
    range.c0 = ClampIndex(left / 16, map.columns);
    range.r0 = ClampIndex(top / 16, map.rows);
    range.c1 = ClampIndex((right + 15) / 16, map.columns);
    range.r1 = ClampIndex((bottom + 15) / 16, map.rows);
    return range;
}

void MarkDirty(QRKCellMap& map, const QRKCellRange& range) noexcept {
    // An empty map or an empty range marks nothing.
    if (map.IsEmpty() || range.IsEmpty()) return;
    for (int32_t r = range.r0; r < range.r1; ++r) {
        std::fill_n(map.flags + Index(map, range.c0, r), range.c1 - range.c0, kDirty);
    }
}

void MarkRectDirty(QRKCellMap& map, int64_t left, int64_t top, int64_t right, int64_t bottom) noexcept {
    if (map.IsEmpty()) return;
    MarkDirty(map, CellsOfRect(map, left, top, right, bottom));
}

void MarkWindowRectDirty(QRKCellMap& map, int64_t sx, int64_t sy, int32_t width, int32_t height, int32_t left,
                         int32_t top, int32_t right, int32_t bottom) noexcept {
    // Clips the window-local rectangle to 0..width and 0..height before offsetting it by the
    // window's screen position. Left -5 and right 300 on a 100-wide window mark local 0..100. An
    // empty or inverted result marks nothing.
    const int64_t l = std::max<int32_t>(left, 0);
    const int64_t t = std::max<int32_t>(top, 0);
    const int64_t r = std::min(right, width);
    const int64_t b = std::min(bottom, height);
    if (l >= r || t >= b) return;
    MarkRectDirty(map, sx + l, sy + t, sx + r, sy + b);
}

void ClaimWindowCells(QRKCellMap& map, IQRKWnd* window, int64_t sx, int64_t sy, int32_t width, int32_t height,
                      uint32_t drawMode) noexcept {
    if (map.IsEmpty()) return;
    const int64_t ex = sx + width;
    const int64_t ey = sy + height;
    const QRKCellRange cells = WindowCells(map, sx, sy, ex, ey);
    if (cells.IsEmpty()) return;
    // A non-COPY window never takes cells over. It only claims the free cells it touches.
    if (drawMode != draw_mode::Code(draw_mode::kCopy)) {
        ClaimRange(map, window, cells.c0, cells.c1, cells.r0, cells.r1);
        return;
    }
    // A COPY window hides every cell it covers whole. An edge strictly inside
    // the screen and off the cell lines leaves its column or row partly
    // uncovered: those cells are only claimed. Edges off the screen cut no
    // visible cell.
    const int64_t screenW = int64_t{16} * map.columns;
    const int64_t screenH = int64_t{16} * map.rows;
    const bool left = sx > 0 && sx < screenW && sx % 16 != 0;
    const bool top = sy > 0 && sy < screenH && sy % 16 != 0;
    const bool right = ex > 0 && ex < screenW && ex % 16 != 0;
    const bool bottom = ey > 0 && ey < screenH && ey % 16 != 0;
    // For example, sx 8 and width 40 give cells 0..3. Because 8 is off a cell line, column 0 is
    // only claimed. ex 48 lies on a cell line, so columns 1 and 2 are taken over.
    const int32_t innerC0 = cells.c0 + (left ? 1 : 0);
    const int32_t innerC1 = cells.c1 - (right ? 1 : 0);
    const int32_t innerR0 = cells.r0 + (top ? 1 : 0);
    const int32_t innerR1 = cells.r1 - (bottom ? 1 : 0);
    // Each edge strip skips the cells an earlier strip visited: the left column holds both left
    // corners, the top row the top-right, and the right column the bottom-right.
    if (left) ClaimRange(map, window, cells.c0, cells.c0 + 1, cells.r0, cells.r1);
    if (top) ClaimRange(map, window, innerC0, cells.c1, cells.r0, cells.r0 + 1);
    if (right) ClaimRange(map, window, cells.c1 - 1, cells.c1, innerR0, cells.r1);
    if (bottom) ClaimRange(map, window, innerC0, innerC1, cells.r1 - 1, cells.r1);
    // A window narrower than its cut edges leaves no inner cell, and then nothing is taken over.
    if (innerC0 < innerC1 && innerR0 < innerR1) TakeOverRange(map, window, innerC0, innerC1, innerR0, innerR1);
}

bool OpaqueBlocksHide(uint32_t drawMode, uint8_t level) noexcept {
    // Returns true for the four plain alpha and layer modes, and for their blend forms only at
    // level 255. It returns false for every other mode, COPY included.
    switch (drawMode) {
        case draw_mode::Code(draw_mode::kAlpha):
        case draw_mode::Code(draw_mode::kLayer):
        case draw_mode::Code(draw_mode::kMixAlpha):
        case draw_mode::Code(draw_mode::kMixLayer):
            return true;
        case draw_mode::Code(draw_mode::kLayerBlend):
        case draw_mode::Code(draw_mode::kAlphaBlend):
        case draw_mode::Code(draw_mode::kMixLayerBlend):
        case draw_mode::Code(draw_mode::kMixAlphaBlend):
            return level == 255;
        default:
            return false;
    }
}

void ClaimOpaqueCells(QRKCellMap& map, IQRKWnd* window, int64_t sx, int64_t sy, int32_t width, int32_t height,
                      const CSprite& cache) noexcept {
    if (map.IsEmpty()) return;
    const uint8_t* mask = cache.GetOpacityMask();
    // Only the area covered by both the window and its cache counts: a 100-wide window with an
    // 80-wide cache ends at sx + 80.
    const int64_t ex = sx + std::min(cache.GetWidth(), width);
    const int64_t ey = sy + std::min(cache.GetHeight(), height);
    const QRKCellRange cells = WindowCells(map, sx, sy, ex, ey);
    if (cells.IsEmpty()) return;
    // Cells cut by an edge of the area are only claimed; an edge off the
    // screen makes the outermost column or row on the screen the edge.
    const bool left = sx % 16 != 0;
    const bool top = sy % 16 != 0;
    const bool right = ex % 16 != 0;
    const bool bottom = ey % 16 != 0;
    if (left) ClaimRange(map, window, cells.c0, cells.c0 + 1, cells.r0, cells.r1);
    if (right) ClaimRange(map, window, cells.c1 - 1, cells.c1, cells.r0, cells.r1);
    if (top) ClaimRange(map, window, cells.c0, cells.c1, cells.r0, cells.r0 + 1);
    if (bottom) ClaimRange(map, window, cells.c0, cells.c1, cells.r1 - 1, cells.r1);
    const int32_t innerC0 = cells.c0 + (left ? 1 : 0);
    const int32_t innerC1 = cells.c1 - (right ? 1 : 0);
    const int32_t innerR0 = cells.r0 + (top ? 1 : 0);
    const int32_t innerR1 = cells.r1 - (bottom ? 1 : 0);
    // Without a mask, inner cells are only claimed and never taken over.
    if (mask == nullptr) {
        ClaimRange(map, window, innerC0, innerC1, innerR0, innerR1);
        return;
    }
    // Inner cells lie wholly inside the area, so every block they overlap is
    // inside the cache and its mask.
    const int64_t maskStride = cache.GetMaskStride();
    for (int32_t r = innerR0; r < innerR1; ++r) {
        const int64_t y0 = int64_t{16} * r - sy;
        // A cell 16 pixels tall that starts at area row y0 spans 4-pixel blocks y0 >> 2 to (y0 +
        // 15) >> 2. That is four blocks when y0 is a multiple of 4 and five otherwise: y0 2 gives
        // blocks 0 to 4.
        const int64_t by0 = y0 >> 2;
        const int64_t by1 = (y0 + 15) >> 2;
        for (int32_t c = innerC0; c < innerC1; ++c) {
            const int64_t x0 = int64_t{16} * c - sx;
            const int64_t bx0 = x0 >> 2;
            const int64_t bx1 = (x0 + 15) >> 2;
            bool opaque = true;
            for (int64_t by = by0; by <= by1 && opaque; ++by) {
                const uint8_t* row = mask + by * maskStride;
                for (int64_t bx = bx0; bx <= bx1; ++bx) {
                    // Four blocks share a mask byte, two bits each. The tested bit is the upper
                    // bit of block bx's pair, and any block with it clear makes the cell not
                    // opaque.
                    const uint8_t bit = static_cast<uint8_t>(0x80u >> (2 * (bx & 3)));
                    if ((row[bx >> 2] & bit) == 0) {
                        opaque = false;
                        break;
                    }
                }
            }
            const size_t i = Index(map, c, r);
            // A fully opaque cell is taken over and marked clean. Any other cell is claimed only
            // if it is still free.
            if (opaque) {
                map.owners[i] = window;
                map.flags[i] = kClean;
            } else if (map.owners[i] == map.freeMark) {
                map.owners[i] = window;
            }
        }
    }
}

void ResetCells(QRKCellMap& map, uint16_t flag) noexcept {
    if (map.IsEmpty()) return;
    // One long row; the screen size rule keeps the count near a million.
    const int32_t n = map.columns * map.rows;
    // After this every cell is free, so the next claims start from an empty grid.
    FillFlags(map.flags, n, flag);
    FillOwners(map.owners, n, map.freeMark);
}

bool AnyDirty(const QRKCellMap& map) noexcept {
    if (map.IsEmpty()) return false;
    const size_t n = static_cast<size_t>(map.columns) * static_cast<size_t>(map.rows);
    // Flags are 0 or 1: 16 of them at a time, a block without a dirty cell
    // sums to 16.
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint32_t sum = 0;
        for (size_t k = 0; k < 16; ++k) sum += map.flags[i + k];
        // A block summing below 16 holds a dirty cell. The scan below restarts at that block's
        // first cell, so it finds the dirty cell, and it also covers the last n mod 16 cells.
        if (sum != 16) break;
    }
    for (; i < n; ++i) {
        if (map.flags[i] == kDirty) return true;
    }
    return false;
}

}  // namespace qrk_cells
