#pragma once
// The frame, transform and 3D kinds of the structure family: DrawFrame,
// Transform, DiagramTransform, DiagramTransform2, ExInfo,
// HomographyTransform, 3DDraw and 3DSphere. Each draws its source object
// through a geometric construction, most of them into the renderer's scratch
// canvas first (supersampled outside fast drawing) and then onto the canvas.
// The projective draws of the scratch canvas are DrawQuadHomography and
// DrawProjective below, shared with the later matrix kinds.
#include <cstdint>

#include "document/renderer/FactorFrame.h"

class CSprite;

namespace frame_transform {

// The branches of the render table.
bool DrawFrame(FactorFrame& frame);
bool Transform(FactorFrame& frame);
bool DiagramTransform(FactorFrame& frame);
bool DiagramTransform2(FactorFrame& frame);
bool ExInfo(FactorFrame& frame);
bool HomographyTransform(FactorFrame& frame);
bool Draw3D(FactorFrame& frame);
bool Draw3DSphere(FactorFrame& frame);

// The supersampling factor of the projective kinds and the warps on a
// canvasW x canvasH canvas: 1 in fast drawing and from a side of 4096 on;
// otherwise 4 up to 0x400000 pixels, 2 above.
int32_t ProjectiveFactor(bool fast, int32_t canvasW, int32_t canvasH) noexcept;

// The supersampling factor of a Transform outside fast drawing: 4 while the
// source and the canvas both have at most 0x400000 pixels, else 2; stepped
// down until both enlarged images pass the sprite size rule and the enlarged
// source stays narrower than the 16384 pixels the quad kernel takes (1: the
// quad is drawn as in fast drawing).
int32_t TransformFactor(int32_t sourceW, int32_t sourceH, int32_t canvasW, int32_t canvasH) noexcept;

}  // namespace frame_transform

// The source rectangle (ssx, ssy, ssw, ssh) drawn through the homography that
// takes the four destination corners (x, y pairs: top-left, top-right,
// bottom-left, bottom-right) to the four source points, into the target
// rectangle (x, y, w, h) clipped to the target: the bounding box of the
// corners is sampled (0 where a position falls outside the source
// rectangle), the rest of the rectangle cleared to 0. When no homography
// exists (coinciding corners and the like) the whole rectangle is cleared.
void DrawQuadHomography(CSprite& target, int32_t x, int32_t y, int32_t w, int32_t h, const CSprite& source,
                        int32_t ssx, int32_t ssy, int32_t ssw, int32_t ssh, const double (&corners)[8],
                        const double (&points)[8]);

// The source rectangle seen as a plane turned in space (BuildProjectionHomography
// takes the twenty parameters, the fifteenth being the perspective distance,
// and the origin (ox, oy)), drawn into the target rectangle clipped to the
// target: the box of the projected plane is sampled, the rest cleared to 0.
// A projection that fails is tried once more one unit further away (unless
// the distance truncates to 0); when it still fails the rectangle is cleared.
void DrawProjective(CSprite& target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ox, int32_t oy,
                    const CSprite& source, int32_t ssx, int32_t ssy, int32_t ssw, int32_t ssh,
                    const double (&parameters)[20]);
