// An Arc's half widths four sample lines at a time (ArcRootsAvx2.h).
#include "raster/diagram/ArcRootsAvx2.h"

#if defined(OC_BLEND_AVX2) && defined(__AVX2__)
#include <immintrin.h>

namespace diagram::avx2 {

int32_t ArcWidths(const double* dy, int32_t n, double a, double b, double* u, double* y, double* whole,
                  uint32_t* undecided) noexcept {
    const __m256d vb = _mm256_set1_pd(b), va = _mm256_set1_pd(a), one = _mm256_set1_pd(1.0);
    // ArcHalfWidthFrom's conditions: a radius in range, u within -1 .. 1 and
    // the root further than a x 1e-13 from both whole numbers around it.
    const bool radius = a >= 0 && a < 549755813888.0;
    const __m256d margin = _mm256_set1_pd(a * 1e-13), minusOne = _mm256_set1_pd(-1.0);
    uint32_t open = 0;
    int32_t l = 0;
    for (; l + 3 < n && l < 32; l += 4) {
        const __m256d q = _mm256_div_pd(_mm256_loadu_pd(dy + l), vb);
        _mm256_storeu_pd(u + l, q);
        const __m256d square = _mm256_mul_pd(_mm256_sub_pd(one, q), _mm256_add_pd(one, q));
        const __m256d r = _mm256_mul_pd(_mm256_sqrt_pd(square), va);
        _mm256_storeu_pd(y + l, r);
        const __m256d w = _mm256_floor_pd(r);
        _mm256_storeu_pd(whole + l, w);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(q, minusOne, _CMP_GE_OQ), _mm256_cmp_pd(q, one, _CMP_LE_OQ));
        const __m256d clear =
            _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(r, w), margin, _CMP_GT_OQ),
                          _mm256_cmp_pd(_mm256_sub_pd(_mm256_add_pd(w, one), r), margin, _CMP_GT_OQ));
        const uint32_t decided = radius ? uint32_t(_mm256_movemask_pd(_mm256_and_pd(inside, clear))) : 0u;
        open |= (~decided & 15u) << l;
    }
    *undecided = open;
    return l;
}

}  // namespace diagram::avx2
#endif
