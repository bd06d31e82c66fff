#pragma once
// An Arc's crossings from its half widths, the coverage that the crossings
// of one entry on the sixteen sample lines of a level-16 row add to the row
// (DiagramScan.h, ArcRow and AddCrossings), and the pixels of a row's edge
// (SweepEdges), with 256-bit vectors. The functions live in RowCoverageAvx2.cpp,
// compiled with -mavx2 on its own, and run only where
// blend::avx2::Available() says the processor has AVX2 (see
// raster/blend/Avx2Rows.h). This header declares them and holds nothing else,
// so no inline code of it can be compiled for AVX2 elsewhere.
#include <cstddef>
#include <cstdint>

namespace diagram::avx2 {

// What AddCrossings16 found: the least and greatest crossing as given, and
// the first and last pixel the crossings fall in once moved into the row.
struct CrossingSpread {
    int32_t least, greatest;
    uint32_t first, last;
};

#if defined(OC_BLEND_AVX2)
// xs: sixteen crossings (64-bit values within the 32-bit range); the row's
// columns hold the sixteenths base .. limit (base <= limit, both within the
// 32-bit range). Each crossing c = clamp(x, base, limit) - base adds
// (16 - (c & 15)) x weight to delta[c >> 4] and (c & 15) x weight to the
// next; that is done here when the last pixel is at most `few` after the
// first, and left to the caller otherwise (the spread says which).
CrossingSpread AddCrossings16(const int64_t* xs, int32_t base, int32_t limit, int32_t weight, uint32_t few,
                              int32_t* delta) noexcept;

// x[l] = centre - half[l] (left) or centre + half[l], saturated to 32 bits,
// for l below n rounded down to a multiple of 4; returns that count. The
// half widths are whole numbers within +-2^40, so the sums are exact.
int32_t ArcCrossings(const double* half, int32_t n, int32_t centre, bool left, int64_t* x) noexcept;

// half[l] = top[-l] for l below n rounded down to a multiple of 4, stored
// four at a time (ArcCrossings then loads them whole); returns that count,
// and sets *unknown where one of them is NaN.
int32_t MirrorWidths(const double* top, int32_t n, double* half, bool* unknown) noexcept;

// True when a[l] <= b[l] on all sixteen lines (values within the 32-bit
// range).
bool Ordered16(const int64_t* a, const int64_t* b) noexcept;

// The colour (0xRRGGBB) laid over the n pixels from d on (n at most 8) at
// the alpha (cover[i] x weight) >> 8 of each (cover 0..256, weight 0..256),
// as the source-over span gives it, where all n pixels are opaque: over an
// opaque pixel the lay-over mixes in the colour at weight a (256 for
// a = 255) and keeps the alpha, and alpha 0 leaves the pixel as it was.
// False, with nothing written, when one of them is not opaque.
bool LayOverOpaque8(uint32_t* d, const int32_t* cover, int32_t n, uint32_t colour, uint32_t weight) noexcept;

// A level-16 row cut only by the two sides of one ellipse: the pixels of its
// left edge (first .. first + count - 1, in the row's columns) at the
// coverage of each, then the inside at 256 up to the right edge's first,
// then the right edge's pixels.
struct EllipseEdges {
    uint32_t leftFirst, leftCount, rightFirst, rightCount;
    int32_t left[8], right[8];
};

// The crossings centre - half[l] and centre + half[l] on the sixteen lines
// (saturated to 32 bits, as ArcCrossings gives them), moved into the row's
// sixteenths base .. limit as AddCrossings16 moves them, and the coverage
// they leave on the row's pixels: what AddCrossings16 adds for them, the
// left side as the first of a pair and the right as the second, summed from
// the row's start. False, with *edges undefined, unless each side's
// crossings fall within `few` + 1 pixels (few at most 6) and a whole pixel
// lies between the sides.
bool EllipseEdges16(const double* half, int32_t centre, int32_t base, int32_t limit, uint32_t few,
                    EllipseEdges* edges) noexcept;
#endif

}  // namespace diagram::avx2
