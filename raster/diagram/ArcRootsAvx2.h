#pragma once
// An Arc's half widths on the lines of a row (DiagramScan.h, ArcHalfWidthFrom)
// four sample lines at a time with 256-bit vectors. The function lives in
// ArcRootsAvx2.cpp, compiled with -mavx2 on its own, and runs only where
// blend::avx2::Available() says the processor has AVX2 (see
// raster/blend/Avx2Rows.h). This header declares it and holds nothing else,
// so no inline code of it can be compiled for AVX2 elsewhere.
#include <cstdint>

namespace diagram::avx2 {

#if defined(OC_BLEND_AVX2)
// For l = 0 .. n - 1 in steps of four: u[l] = dy[l] / b and
// y[l] = sqrt((1 - u[l]) x (1 + u[l])) x a, by the same IEEE operations as
// one line at a time (each rounded once, so with the same bits), and
// whole[l] = floor(y[l]) where ArcHalfWidthFrom(u[l], a, y[l]) takes it
// from the root alone. Bit l of *undecided is set where it does not (the
// caller then asks ArcHalfWidthFrom). Returns the lines done, n rounded
// down to a multiple of 4 (at most 32).
int32_t ArcWidths(const double* dy, int32_t n, double a, double b, double* u, double* y, double* whole,
                  uint32_t* undecided) noexcept;
#endif

}  // namespace diagram::avx2
