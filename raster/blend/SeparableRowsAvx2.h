#pragma once
// The separable blend modes' rows with 256-bit vectors (SeparableRowsAvx2.cpp).
//
// Declarations and constants only: the AVX2 file includes this header, so it
// may hold no inline function (see Avx2Rows.h for why).
#include <cstdint>

namespace blend::avx2 {

// The channel formulas of raster/blend/SeparableFormulas.h, by name.
enum class SeparableMode : uint8_t {
    Darken,
    Lighten,
    Difference,
    Exclusion,
    ColorBurn,
    ColorDodge,
    Screen,
    Overlay,
    HardLight,
    SoftLight,
    LinearBurn,
    LinearLight,
    VividLight,
};
inline constexpr int kSeparableModeCount = 13;

// Method bits: the Merge method (else Alpha), the C form (else full), an
// opacity (else none).
inline constexpr uint32_t kSeparableMerge = 1;
inline constexpr uint32_t kSeparableColourOnly = 2;
inline constexpr uint32_t kSeparableOpacity = 4;

#if defined(OC_BLEND_AVX2)
// The row of SeparableRule (SeparableFormulas.h) for one mode and method,
// eight pixels a step with exactly its bytes; returns the pixels done (a
// multiple of 8). softLightCurve is the SoftLightCurve table.
int32_t SeparableRow(SeparableMode mode, uint32_t method, uint32_t* d, const uint32_t* s, int32_t n,
                     uint32_t opacity, const uint32_t* softLightCurve) noexcept;
#endif

}  // namespace blend::avx2
