#pragma once
// The anti-aliased rectangular frame the editor windows draw around cells,
// handles, selections and buttons.
//
// DrawFrameRect fills the band of width `thickness` centred on the edges of
// the rectangle (left, top)-(right, bottom); coordinates and thickness are in
// sixteenths of a pixel, the colour 0x00RRGGBB is blended into the colour
// bytes by coverage x opacity (alpha kept), and only pixels inside the clip
// rectangle change. The anti-alias level is one of 0, 1, 2, 4, 8 and 16.
// The outline is built in `outline`, or with null in the shape record of the
// raster workspace bound to the calling thread (a render binds its own), so
// no outline is shared between callers that run inside one another.
//
// False, nothing drawn: thickness 0 or less, another anti-alias level, the
// raster library not ready, a frame beyond the 32-bit coordinate range;
// otherwise the rasteriser's answer (false also when nothing is left after
// clipping).
#include <cstdint>

class CSprite;
class DiagramInfo;

bool DrawFrameRect(CSprite& target, int32_t clipX, int32_t clipY, int32_t clipWidth, int32_t clipHeight, int32_t left,
                   int32_t top, int32_t right, int32_t bottom, int32_t thickness, uint32_t colour, int32_t level,
                   DiagramInfo* outline, uint8_t opacity);

// DrawFrameRect clipped to the whole target.
bool DrawFrameRectOnSprite(CSprite& target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t thickness, uint32_t colour, int32_t level, DiagramInfo* outline, uint8_t opacity);
