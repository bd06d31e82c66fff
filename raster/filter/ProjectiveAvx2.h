#pragma once
// The projective draw's clearing row with 256-bit vectors: four pixels a step
// with exactly the quotients of the two-lane row in ProjectiveDraw.cpp (see
// there for why they are exact), compiled with -mavx2 on its own and run only
// where blend::avx2::Available() says the processor has AVX2
// (raster/blend/Avx2Rows.h). This header includes nothing of the project, so
// no shared inline function is ever compiled with AVX2.
#include <cstdint>

namespace projective::avx2 {

#if defined(OC_BLEND_AVX2)

// One row of the member that owns its rectangle: X, Y and W at the row's first
// pixel and their per-pixel steps (all whole numbers below 2^50 in magnitude
// over the row), the quotient biases and the clipped source rectangle (its
// first pixel, size and stride; fewer than 2^31 pixels). Writes the source
// pixel or 0 into the first n & ~3 pixels of d and returns that count.
struct ClearingRowFrame {
    double x, y, w;
    double stepX, stepY, stepW;
    double biasX, biasY;
    double sw, sh, stride;
    const uint32_t* src;
};
int32_t ClearingRow(uint32_t* d, int32_t n, const ClearingRowFrame& f) noexcept;

#endif

}  // namespace projective::avx2
