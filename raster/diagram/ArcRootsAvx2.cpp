// An Arc's quotients and roots four sample lines at a time (ArcRootsAvx2.h).
#include "raster/diagram/ArcRootsAvx2.h"

#if defined(OC_BLEND_AVX2) && defined(__AVX2__)
#include <immintrin.h>

namespace diagram::avx2 {

int32_t ArcRoots(const double* dy, int32_t n, double a, double b, double* u, double* y) noexcept {
    const __m256d vb = _mm256_set1_pd(b), va = _mm256_set1_pd(a), one = _mm256_set1_pd(1.0);
    int32_t l = 0;
    for (; l + 3 < n; l += 4) {
        const __m256d q = _mm256_div_pd(_mm256_loadu_pd(dy + l), vb);
        _mm256_storeu_pd(u + l, q);
        const __m256d r = _mm256_sqrt_pd(_mm256_mul_pd(_mm256_sub_pd(one, q), _mm256_add_pd(one, q)));
        _mm256_storeu_pd(y + l, _mm256_mul_pd(r, va));
    }
    return l;
}

}  // namespace diagram::avx2
#endif
