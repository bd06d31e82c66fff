#pragma once
// The mapping-matrix and affine kinds of the structure family:
// XYMappingMatrix, RAMappingMatrix and AffineTransform. Each redraws its source
// object's canvas through a per-pixel coordinate map: the mapping kinds through
// the factor's 6 x 7 matrix (prepared on a copy: inverted on request, the
// opacity folded in, packed to its shape), AffineTransform through the affine
// map of its scale, angle, shear and move.
//
// Fast drawing maps straight onto the canvas. Otherwise the visible part of
// the rectangle is drawn k times larger into the renderer's scratch canvas and
// reduced by k; k is 4, 2 or 1 (1: drawn as in fast drawing), the largest
// whose scratch stays within SupersampleBudgetPixels and the sprite size rule.
// A failed allocation fails the factor with the out-of-memory message and
// leaves the canvas as it was.
#include <cstdint>

#include "document/renderer/FactorFrame.h"

namespace mapping_render {

// The branches of the render table.
bool XYMappingMatrix(FactorFrame& frame);
bool RAMappingMatrix(FactorFrame& frame);
bool AffineTransform(FactorFrame& frame);

// The most pixels a supersampled scratch canvas may hold (64 MiB): the
// scratch of a 1024 x 1024 draw at 4, of a 2048 x 2048 draw at 2.
inline constexpr int64_t kSupersampleBudgetPixels = int64_t{1} << 24;

// The supersampling factor of a visible w x h rectangle: 4 or 2, the largest
// whose (k w) x (k h) scratch fits the budget and the sprite size rule; 1 when
// neither does.
int32_t SupersampleFactor(int64_t w, int64_t h) noexcept;

}  // namespace mapping_render
