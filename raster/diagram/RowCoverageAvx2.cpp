// The coverage of an entry's crossings on a level-16 row (RowCoverageAvx2.h).
#include "raster/diagram/RowCoverageAvx2.h"

#if defined(OC_BLEND_AVX2) && defined(__AVX2__)
#include <immintrin.h>

namespace diagram::avx2 {

namespace {

// The low halves of eight 64-bit values, in the order 0 1 4 5 2 3 6 7 (the
// callers only sum and compare them).
inline __m256i Low32(const int64_t* p) noexcept {
    // The float casts only move bits. The shuffle takes 32-bit elements 0 and 2 of each 128-bit
    // lane, first from a and then from b. On little-endian x86 these are the low words of p[0]
    // p[1] p[4] p[5] in the low lane and of p[2] p[3] p[6] p[7] in the high lane.
    const __m256 a = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    const __m256 b = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4)));
    return _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
}

// Folds the high 128 bits onto the low, then swaps the 64-bit halves (0x4E), then neighbouring
// lanes (0xB1), so lane 0 ends up holding the minimum of all eight.
inline int32_t Least(__m256i v) noexcept {
    __m128i m = _mm_min_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
}

// The same three folds as Least, with the maximum.
inline int32_t Greatest(__m256i v) noexcept {
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
}

// The same three folds, adding; the total wraps modulo 2^32.
inline int32_t Sum(__m256i v) noexcept {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return _mm_cvtsi128_si32(s);
}

}  // namespace

// Reading only the low halves is exact because each crossing lies within the 32-bit range.
// Example: base 100, limit 1000, crossings 130..170 give lo 30 and hi 70, so first 1 and last 4;
// with few 3 the difference is 3, and the coverage is added here.
CrossingSpread AddCrossings16(const int64_t* xs, int32_t base, int32_t limit, int32_t weight, uint32_t few,
                              int32_t* delta) noexcept {
    const __m256i x0 = Low32(xs), x1 = Low32(xs + 8);
    CrossingSpread spread;
    spread.least = Least(_mm256_min_epi32(x0, x1));
    spread.greatest = Greatest(_mm256_max_epi32(x0, x1));
    // Clamping is monotone, so clamping the least and greatest crossing gives the least and
    // greatest of the clamped crossings without clamping all sixteen first.
    const int32_t lo = (spread.least < base ? base : spread.least > limit ? limit : spread.least) - base;
    const int32_t hi = (spread.greatest < base ? base : spread.greatest > limit ? limit : spread.greatest) - base;
    spread.first = uint32_t(lo) >> 4;
    spread.last = uint32_t(hi) >> 4;
    // hi >= lo, so last >= first and the unsigned difference cannot wrap. On this return delta is
    // untouched and the caller adds the coverage.
    if (spread.last - spread.first > few) return spread;
    const __m256i vbase = _mm256_set1_epi32(base), vlimit = _mm256_set1_epi32(limit);
    // Each lane becomes clamp(x, base, limit) - base, which lies in 0 .. limit - base, the same
    // move that lo and hi got.
    const __m256i c0 = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(x0, vbase), vlimit), vbase);
    const __m256i c1 = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(x1, vbase), vlimit), vbase);
    const __m256i zero = _mm256_setzero_si256(), sixteen = _mm256_set1_epi32(16);
    // R(X) = sum of clamp(X - c, 0, 16) at the right end X of each pixel;
    // the pixel gets its growth over the pixel.
    int32_t before = 0;
    // For a crossing c in pixel q = c >> 4, the term at pixel q's right end is 16 - (c & 15), and
    // one pixel later it is 16, so the growth there is c & 15. Example: c = 37 gives 11 at pixel 2
    // and 5 at pixel 3. Pixels before first get nothing.
    for (uint32_t p = spread.first; p <= spread.last; ++p) {
        const __m256i edge = _mm256_set1_epi32(int32_t(16 * (p + 1)));
        const __m256i r0 = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(edge, c0), zero), sixteen);
        const __m256i r1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(edge, c1), zero), sixteen);
        const int32_t sum = Sum(_mm256_add_epi32(r0, r1));
        delta[p] += (sum - before) * weight;
        before = sum;
    }
    // Past the last pixel every crossing contributes its full 16, so R reaches 16 x 16 = 256 and
    // the rest goes to pixel last + 1. delta must therefore hold index last + 1.
    delta[spread.last + 1] += (256 - before) * weight;
    return spread;
}

// Only whole groups of four are done; the caller handles the n - l left over. Clamping before the
// truncating conversion keeps each sum in range, and whole-number sums convert exactly. Example:
// centre 1000, half 250, left gives 750.
int32_t ArcCrossings(const double* half, int32_t n, int32_t centre, bool left, int64_t* x) noexcept {
    const __m256d c = _mm256_set1_pd(double(centre));
    const __m256d lo = _mm256_set1_pd(-2147483648.0), hi = _mm256_set1_pd(2147483647.0);
    int32_t l = 0;
    for (; l + 3 < n; l += 4) {
        const __m256d h = _mm256_loadu_pd(half + l);
        const __m256d sum = left ? _mm256_sub_pd(c, h) : _mm256_add_pd(c, h);
        // The four 32-bit results are sign-extended to 64 bits before the store.
        const __m128i v = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(sum, lo), hi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + l), _mm256_cvtepi32_epi64(v));
    }
    return l;
}

// Example for l = 0: the load reads top[-3] .. top[0], and the 0x1B permute reverses it to top[0],
// top[-1], top[-2], top[-3]. When n < 4 nothing is loaded and *unknown ends up false.
int32_t MirrorWidths(const double* top, int32_t n, double* half, bool* unknown) noexcept {
    __m256d nan = _mm256_setzero_pd();
    int32_t l = 0;
    for (; l + 3 < n; l += 4) {
        const __m256d v = _mm256_permute4x64_pd(_mm256_loadu_pd(top - l - 3), 0x1B);
        // An unordered self-comparison is all-ones exactly in NaN lanes. The OR keeps any NaN seen
        // across the groups, and movemask reads those lanes' sign bits.
        nan = _mm256_or_pd(nan, _mm256_cmp_pd(v, v, _CMP_UNORD_Q));
        _mm256_storeu_pd(half + l, v);
    }
    *unknown = _mm256_movemask_pd(nan) != 0;
    return l;
}

bool Ordered16(const int64_t* a, const int64_t* b) noexcept {
    __m256i over = _mm256_setzero_si256();
    for (int i = 0; i < 16; i += 4) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // The 64-bit comparison is signed; over collects every lane where a > b, and testz is 1
        // only when no such lane was found.
        over = _mm256_or_si256(over, _mm256_cmpgt_epi64(va, vb));
    }
    return _mm256_testz_si256(over, over) != 0;
}

bool LayOverOpaque8(uint32_t* d, const int32_t* cover, int32_t n, uint32_t colour, uint32_t weight) noexcept {
    // Lanes at or beyond n are masked off: maskload reads them as zero and touches no memory
    // there, and maskstore leaves them unwritten.
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i p = _mm256_maskload_epi32(reinterpret_cast<const int*>(d), mask);
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(p, alphaBits), alphaBits);
    // testc is true when every masked lane is also set in opaque. Masked-off lanes, loaded as
    // zero, are thus ignored rather than counted as not opaque.
    if (!_mm256_testc_si256(opaque, mask)) return false;
    const __m256i c = _mm256_maskload_epi32(cover, mask);
    // cover 256 with weight 256 gives a = 256, and cover 255 with weight 256 gives a = 255, which
    // w then lifts to 256, so the colour replaces the pixel. v is the pixel's share, 256 - w.
    const __m256i a = _mm256_srli_epi32(_mm256_mullo_epi32(c, _mm256_set1_epi32(int(weight))), 8);
    // w = a + (a == 255); the comparison's all-ones is -1.
    const __m256i w = _mm256_sub_epi32(a, _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255)));
    const __m256i v = _mm256_sub_epi32(_mm256_set1_epi32(256), w);
    const __m256i rbMask = _mm256_set1_epi32(0x00FF00FF), gMask = _mm256_set1_epi32(0x0000FF00);
    // Red and blue share one lane with a byte between them. Each channel's sum of colour x w and
    // pixel x v is at most 255 x 256, so it never carries into the next field, and shifting and
    // masking keep each channel's high byte. Example: colour 200, pixel 100, w 128 gives 150.
    const __m256i rb = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(int(colour & 0x00FF00FFu)), w),
                                           _mm256_mullo_epi32(_mm256_and_si256(p, rbMask), v)),
                          8),
        rbMask);
    const __m256i g = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(int(colour & 0x0000FF00u)), w),
                                           _mm256_mullo_epi32(_mm256_and_si256(p, gMask), v)),
                          8),
        gMask);
    // Alpha is written as 0xFF because every pixel was checked to be opaque.
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d), mask, _mm256_or_si256(alphaBits, _mm256_or_si256(rb, g)));
    return true;
}

namespace {

// One side's sixteen crossings centre -+ half[l], saturated to 32 bits as
// ArcCrossings does, as eight lanes of two vectors (in no particular order).
inline void SideCrossings(const double* half, __m256d centre, bool left, __m256i& x0, __m256i& x1) noexcept {
    const __m256d lo = _mm256_set1_pd(-2147483648.0), hi = _mm256_set1_pd(2147483647.0);
    __m128i v[4];
    for (int i = 0; i < 4; ++i) {
        const __m256d h = _mm256_loadu_pd(half + 4 * i);
        const __m256d sum = left ? _mm256_sub_pd(centre, h) : _mm256_add_pd(centre, h);
        v[i] = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(sum, lo), hi));
    }
    x0 = _mm256_set_m128i(v[1], v[0]);
    x1 = _mm256_set_m128i(v[3], v[2]);
}

// The crossings' pixels once moved into the row, as AddCrossings16 finds them.
inline void Spread(__m256i& c0, __m256i& c1, __m256i vbase, __m256i vlimit, uint32_t& first, uint32_t& last) noexcept {
    // Unlike AddCrossings16, this clamps every lane first, which gives the same first and last.
    // The clamped crossings are left in c0 and c1 for Rise.
    c0 = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(c0, vbase), vlimit), vbase);
    c1 = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(c1, vbase), vlimit), vbase);
    first = uint32_t(Least(_mm256_min_epi32(c0, c1))) >> 4;
    last = uint32_t(Greatest(_mm256_max_epi32(c0, c1))) >> 4;
}

// R(16 (p + 1)) = sum of clamp(16 (p + 1) - c, 0, 16) over the crossings,
// for the pixels p = first .. first + count - 1.
inline void Rise(__m256i c0, __m256i c1, uint32_t first, uint32_t count, int32_t* r) noexcept {
    // The same edge terms as AddCrossings16's loop, but the running total R is stored rather than
    // its growth, so r[i] is the coverage a rising edge has reached by the end of pixel first + i.
    const __m256i zero = _mm256_setzero_si256(), sixteen = _mm256_set1_epi32(16);
    for (uint32_t i = 0; i < count; ++i) {
        const __m256i edge = _mm256_set1_epi32(int32_t(16 * (first + i + 1)));
        const __m256i r0 = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(edge, c0), zero), sixteen);
        const __m256i r1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(edge, c1), zero), sixteen);
        r[i] = Sum(_mm256_add_epi32(r0, r1));
    }
}

}  // namespace

bool EllipseEdges16(const double* half, int32_t centre, int32_t base, int32_t limit, uint32_t few,
                    EllipseEdges* edges) noexcept {
    const __m256d c = _mm256_set1_pd(double(centre));
    __m256i l0, l1, r0, r1;
    SideCrossings(half, c, true, l0, l1);
    SideCrossings(half, c, false, r0, r1);
    const __m256i vbase = _mm256_set1_epi32(base), vlimit = _mm256_set1_epi32(limit);
    uint32_t leftFirst, leftLast, rightFirst, rightLast;
    Spread(l0, l1, vbase, vlimit, leftFirst, leftLast);
    Spread(r0, r1, vbase, vlimit, rightFirst, rightLast);
    // Example: left pixels 3..5 and right pixels 10..11 pass, since 5 + 1 < 10. With few at most
    // 6, each count is at most 7, which fits the eight-entry arrays.
    if (leftLast - leftFirst > few || rightLast - rightFirst > few || leftLast + 1 >= rightFirst) return false;
    edges->leftFirst = leftFirst;
    edges->leftCount = leftLast - leftFirst + 1;
    edges->rightFirst = rightFirst;
    edges->rightCount = rightLast - rightFirst + 1;
    Rise(l0, l1, leftFirst, edges->leftCount, edges->left);
    Rise(r0, r1, rightFirst, edges->rightCount, edges->right);
    // The right side, as the second crossing of its pairs, takes coverage away, so its pixels hold
    // 256 minus what it has removed.
    for (uint32_t i = 0; i < edges->rightCount; ++i) edges->right[i] = 256 - edges->right[i];
    return true;
}

}  // namespace diagram::avx2
#endif
