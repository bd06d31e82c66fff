// The projective draw's clearing row, four pixels a step (ProjectiveAvx2.h).
#include "raster/filter/ProjectiveAvx2.h"

#if defined(OC_BLEND_AVX2)
#include <immintrin.h>

namespace projective::avx2 {

// Only whole groups of four are written. Returns n rounded down to a multiple of 4: n = 10 returns
// 8, leaving d[8] and d[9] unwritten, and n below 4 writes nothing.
int32_t ClearingRow(uint32_t* d, int32_t n, const ClearingRowFrame& f) noexcept {
    const __m256d magic = _mm256_set1_pd(6755399441055744.0);  // 1.5 x 2^52: rounds to whole numbers
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d lanes = _mm256_set_pd(3, 2, 1, 0);
    const __m256d biasX = _mm256_set1_pd(f.biasX), biasY = _mm256_set1_pd(f.biasY);
    const __m256d sw = _mm256_set1_pd(f.sw), sh = _mm256_set1_pd(f.sh), stride = _mm256_set1_pd(f.stride);
    const __m256d stepX = _mm256_set1_pd(4 * f.stepX), stepY = _mm256_set1_pd(4 * f.stepY);
    const __m256d stepW = _mm256_set1_pd(4 * f.stepW);
    // Lane k of a 64-bit mask to lane k of a 32-bit one.
    const __m256i evenWords = _mm256_set_epi32(7, 5, 3, 1, 6, 4, 2, 0);
    // Lane k starts at pixel k of the row; the per-iteration steps are four times the per-pixel
    // ones.
    __m256d x = _mm256_add_pd(_mm256_set1_pd(f.x), _mm256_mul_pd(lanes, _mm256_set1_pd(f.stepX)));
    __m256d y = _mm256_add_pd(_mm256_set1_pd(f.y), _mm256_mul_pd(lanes, _mm256_set1_pd(f.stepY)));
    __m256d w = _mm256_add_pd(_mm256_set1_pd(f.w), _mm256_mul_pd(lanes, _mm256_set1_pd(f.stepW)));
    // Floor of num / den for den > 0: the product is rounded to the nearest whole number, then one
    // is taken off when the remainder is negative. E.g. 7 / 2: 3.5 rounds to 4, remainder -1,
    // result 3; -7 / 2: -3.5 rounds to -4, remainder 1, result -4.
    const auto floorDiv = [&](__m256d num, __m256d den, __m256d reciprocal) {
        const __m256d q = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(num, reciprocal), magic), magic);
        const __m256d r = _mm256_sub_pd(num, _mm256_mul_pd(q, den));
        return _mm256_sub_pd(q, _mm256_and_pd(_mm256_cmp_pd(r, zero, _CMP_LT_OQ), one));
    };
    int32_t i = 0;
    for (; i + 4 <= n; i += 4, x = _mm256_add_pd(x, stepX), y = _mm256_add_pd(y, stepY), w = _mm256_add_pd(w, stepW)) {
        // Flipping the signs of x, y and w together when w is negative leaves each quotient the
        // same but gives floorDiv the positive divisor it needs.
        const __m256d sign = _mm256_and_pd(w, signBit);
        const __m256d wp = _mm256_xor_pd(w, sign);
        const __m256d reciprocal = _mm256_div_pd(one, wp);
        const __m256d u = _mm256_add_pd(floorDiv(_mm256_xor_pd(x, sign), wp, reciprocal), biasX);
        const __m256d v = _mm256_add_pd(floorDiv(_mm256_xor_pd(y, sign), wp, reciprocal), biasY);
        // Ordered comparisons are false for NaN, so such a lane counts as outside.
        const __m256d inside =
            _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GE_OQ), _mm256_cmp_pd(u, sw, _CMP_LT_OQ)),
                          _mm256_and_pd(_mm256_cmp_pd(v, zero, _CMP_GE_OQ), _mm256_cmp_pd(v, sh, _CMP_LT_OQ)));
        // Offset 0 (a pixel of the source rectangle) where outside; the
        // gathered pixel is masked to 0 there.
        const __m128i offset = _mm256_cvttpd_epi32(_mm256_and_pd(_mm256_add_pd(_mm256_mul_pd(v, stride), u), inside));
        // The low 128 bits hold four 32-bit lanes, all ones where inside.
        const __m128i mask =
            _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(inside), evenWords));
        const __m128i pixels = _mm_i32gather_epi32(reinterpret_cast<const int*>(f.src), offset, 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(pixels, mask));
    }
    return i;
}

}  // namespace projective::avx2

#endif
