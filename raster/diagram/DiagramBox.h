#pragma once
// An outline that is one rectangle on whole pixels: its start point and four
// Lines around the rectangle back to the start, the sides alternately
// horizontal and vertical, none of them of length 0, every corner a multiple
// of 16 sixteenths. At every level such a rectangle covers each pixel of its
// rows and columns fully and no other pixel: every sample line from its top
// line to the line before its bottom one crosses it at its two sides, which
// lie on pixel edges. So its fill is a row fill of coverage 256 over the
// rectangle, without crossings, columns or sweeps, which the scan converter
// takes when the outline is one (the whole canvas is the common case).
#include <algorithm>
#include <cstdint>

#include "raster/surface/shape/DiagramInfo.h"

namespace diagram {

// The pixels a box covers: columns left .. right - 1, rows top .. bottom - 1.
struct PixelBox {
    int32_t left, top, right, bottom;
};

// True, with the box, when the outline is one rectangle on whole pixels as
// above (either way round, from any corner); false for every other outline.
inline bool WholePixelBox(const DiagramInfo& info, PixelBox& box) noexcept {
    if (info.GetCount() != 5) return false;
    const DiagramInfoFactor* p[5];
    for (uint32_t i = 0; i < 5; ++i) {
        p[i] = info.elements.GetAt(i);
        if (i > 0 && p[i]->Type != DiagramInfoFactor::kLine) return false;
        if (((p[i]->X | p[i]->Y) & 15) != 0) return false;
    }
    if (p[4]->X != p[0]->X || p[4]->Y != p[0]->Y) return false;
    // Side i runs from point i to point i + 1; sides 0 and 2 run one way,
    // 1 and 3 the other.
    const bool flatFirst = p[1]->Y == p[0]->Y;
    for (uint32_t i = 0; i < 4; ++i) {
        const DiagramInfoFactor& a = *p[i];
        const DiagramInfoFactor& b = *p[i + 1];
        const bool flat = (i % 2 == 0) == flatFirst;
        if (flat ? (a.Y != b.Y || a.X == b.X) : (a.X != b.X || a.Y == b.Y)) return false;
    }
    // Whole multiples of 16: the division is exact, also below 0.
    box.left = std::min(p[0]->X, p[2]->X) / 16;
    box.right = std::max(p[0]->X, p[2]->X) / 16;
    box.top = std::min(p[0]->Y, p[2]->Y) / 16;
    box.bottom = std::max(p[0]->Y, p[2]->Y) / 16;
    return true;
}

}  // namespace diagram
