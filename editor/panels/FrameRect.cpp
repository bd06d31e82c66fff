/*
 * Builds a closed outline around the band of a rectangular frame and hands it to one of the
 * sprite's anti-aliased fill routines, picked by the level. DrawFrameRectOnSprite clips to the
 * whole target by passing 0, 0 and the sprite's own size.
 */
#include "editor/panels/FrameRect.h"

#include "raster/surface/shape/DiagramInfo.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"

bool DrawFrameRect(CSprite& target, int32_t clipX, int32_t clipY, int32_t clipWidth, int32_t clipHeight, int32_t left,
                   int32_t top, int32_t right, int32_t bottom, int32_t thickness, uint32_t colour, int32_t level,
                   DiagramInfo* outline, uint8_t opacity) {
    if (thickness <= 0 || !IsRasterReady()) return false;
    // An unlisted level returns here, before the outline record is touched, so the switch's
    // default case can only be reached with 16.
    if (level != 0 && level != 1 && level != 2 && level != 4 && level != 8 && level != 16) return false;
    // The band's edges in 64 bits: a frame near the end of the coordinate
    // range must not wrap around into a different one.
    const int64_t t = thickness;
    // The band spans edge - v up to edge + t - v, with v half the thickness rounded down. Example:
    // thickness 5 and left 100 give v 2, l0 98 and l1 103, so the odd unit falls on the
    // larger-coordinate side.
    const int64_t v = t >> 1;
    const int64_t l0 = int64_t{left} - v, l1 = int64_t{left} + t - v;
    const int64_t t0 = int64_t{top} - v, t1 = int64_t{top} + t - v;
    const int64_t r0 = int64_t{right} - v, r1 = int64_t{right} + t - v;
    const int64_t b0 = int64_t{bottom} - v, b1 = int64_t{bottom} + t - v;
    // All eight edges are checked before Reset, so a rejected frame leaves the outline record as
    // it was.
    for (const int64_t c : {l0, l1, t0, t1, r0, r1, b0, b1})
        if (c < INT32_MIN || c > INT32_MAX) return false;
    DiagramInfo& record = outline != nullptr ? *outline : CurrentRasterWorkspace().ShapeOutline();
    record.Reset();
    // The outer rectangle, a slit down the top edge, the inner rectangle the
    // other way round and back up the slit: filled by pairs of crossings,
    // only the band is inside.
    const int64_t points[][2] = {{l0, b1}, {r1, b1}, {r1, t0}, {l1, t0}, {l1, t1}, {r0, t1},
                                 {r0, b0}, {l1, b0}, {l1, t0}, {l0, t0}};
    // The last point in the list is (l0, t0) again, so the path ends where it starts. Every value
    // was range-checked above, so these casts keep their values.
    record.SetStartPoint(static_cast<int32_t>(l0), static_cast<int32_t>(t0));
    for (const auto& p : points) record.AddLine(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]), 1);
    switch (level) {
    case 0:
        return target.FillDiagramColorAa0(clipX, clipY, clipWidth, clipHeight, record, colour, opacity);
    case 1:
        return target.FillDiagramColorAa1(clipX, clipY, clipWidth, clipHeight, record, colour, opacity);
    case 2:
        return target.FillDiagramColorAa2(clipX, clipY, clipWidth, clipHeight, record, colour, opacity);
    case 4:
        return target.FillDiagramColorAa4(clipX, clipY, clipWidth, clipHeight, record, colour, opacity);
    case 8:
        return target.FillDiagramColorAa8(clipX, clipY, clipWidth, clipHeight, record, colour, opacity);
    default:
        return target.FillDiagramColorAa16(clipX, clipY, clipWidth, clipHeight, record, colour, opacity);
    }
}

bool DrawFrameRectOnSprite(CSprite& target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t thickness, uint32_t colour, int32_t level, DiagramInfo* outline, uint8_t opacity) {
    return DrawFrameRect(target, 0, 0, target.GetWidth(), target.GetHeight(), left, top, right, bottom, thickness,
                         colour, level, outline, opacity);
}
