#pragma once
// The diffusion blurs' output pixels from a row of window sums with 256-bit
// vectors, four pixels a step, compiled with -mavx2 on its own and run only
// where blend::avx2::Available() says the processor has AVX2
// (raster/blend/Avx2Rows.h). This header includes nothing of the project, so
// no shared inline function is ever compiled with AVX2.
//
// Each row gives exactly the pixels of BlurResult (BlurSupport.h) without its
// integer divisions. Every quotient q = floor(n / m) it needs has n <= 255 m
// and m < 2^24 (the weighted alpha sum is at most 255 x N(45) = 16,551,030),
// and is taken as the truncation of (n + 0.5) x RN(1 / m) in doubles, n and m
// exact. The true value (n + 0.5) / m lies at least 0.5 / m > 2^-25 from every
// whole number, and below 256; the two roundings move it by under
// 256 x 2^-52 = 2^-44, so it truncates to q. A zero m (a transparent window)
// gives an infinite reciprocal whose lanes the row never uses.
#include <cstdint>

namespace blur_support::avx2 {

#if defined(OC_BLEND_AVX2)

// out[i] from out[i], the centre pixel centre[i] and the window's sums, for
// the first n & ~3 pixels; returns that count. invNorm = 1.0 / N(r), the
// weight total's reciprocal rounded once. lo and hi are the alpha range as
// words (lo << 24, hi << 24 | 0xFFFFFF; 0 and 0xFFFFFFFF for no range).
// Blur and BlurC: four 32-bit words a pixel, a, aG, aB and aR (BlurSum4),
// read as two 64-bit words a | aG << 32 and aB | aR << 32.
int32_t AllRow(uint32_t* out, const uint32_t* centre, const uint64_t* sums, int32_t n, double invNorm, uint32_t lo,
               uint32_t hi) noexcept;
int32_t ColourRow(uint32_t* out, const uint32_t* centre, const uint64_t* sums, int32_t n, uint32_t lo,
                  uint32_t hi) noexcept;
// BlurA: the alpha sum alone, one word a pixel (BlurSum1).
int32_t AlphaRow(uint32_t* out, const uint32_t* centre, const uint32_t* sums, int32_t n, double invNorm, uint32_t lo,
                 uint32_t hi) noexcept;

// The kernel's running sums, as runs of 32-bit words added lane by lane
// modulo 2^32 (a sum of four lanes is four words). The arrays do not overlap
// the output.
// dst[i] += plus[i] - minus[i] for the n words.
void AddSubWords(uint32_t* dst, const uint32_t* plus, const uint32_t* minus, int64_t n) noexcept;

// out[i] = a[i] + b[i] + c[i] + d[i] - 2 twice[i] - e[i] - f[i] for the n
// words: the second differences of a row's cone sums (Blur.cpp).
struct SecondDifferences {
    const uint32_t *a, *b, *c, *d, *twice, *e, *f;
};
void SecondDifferenceWords(uint32_t* out, const SecondDifferences& terms, int64_t n) noexcept;

// The sums of n pixels, four words each: a, aG, aB, aR (BlurSum4::Of).
void PixelSums(uint32_t* out, const uint32_t* pixels, int64_t n) noexcept;

#endif

}  // namespace blur_support::avx2
