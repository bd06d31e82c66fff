// Projective draws: every destination pixel mapped backwards through a 3 x 3
// fixed-point matrix to the nearest source pixel (see ProjectiveMembers.inc).
//
// The source position is the exact floor of X / W (and Y / W), where X, Y and
// W are linear in the destination position. A 64-bit reciprocal 2^48 / W
// times X would be cheaper to write but is neither exact (its truncation
// moves positions that fall on whole pixels one pixel back once X / W reaches
// a few hundred) nor safe (R x X leaves 64 bits near the horizon, where W is
// small, and the wrapped product lands on arbitrary source pixels). So:
//
//   - Ordinary matrices (every |X|, |Y|, |W| over the clipped rectangle below
//     2^50, tested once at its corners, where a linear function takes its
//     extremes): X, Y and W are exact in doubles and stepped there, two
//     pixels at a time (four with AVX2 for the members that own their
//     rectangle, ProjectiveAvx2.cpp); one double division 1 / W gives
//     quotient estimates within a quarter of the true value, and the
//     remainder X - q W, exact in doubles at these magnitudes, moves each
//     estimate to the exact floor. One floating division per pixel, no
//     integer division, no branch on the position for the members that own
//     their rectangle.
//   - Anything larger: X, Y and W in 128 bits and a 128-bit floor division
//     per pixel. Slow, exact, and reached only by absurd matrices or origins.
//
// The product members compute their position in 128 bits with an overflow
// test on the one product that can leave them: a product that large names a
// position 2^78 pixels away, outside every source.
//
// Affine matrices go to the affine position kernel (positions in 1/4096
// pixel, steps rounded to that grid), the kernel the affine factors draw
// with; its start position is formed in 128 bits and its walk in 64 bits
// whenever the whole rectangle's positions fit them.
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/blend/Avx2Rows.h"
#include "raster/blend/KernelFrame.h"
#include "raster/filter/ProjectiveAvx2.h"
#include "raster/surface/sprite/PixelRules.h"
#include "raster/surface/sprite/Sprite.h"

namespace projective {
namespace {

__extension__ typedef __int128 Int128;

constexpr int64_t kOne = int64_t{1} << 24;        // 1.0 in the matrix
constexpr int64_t kFastLimit = int64_t{1} << 50;  // X, Y, W below this: the double-estimate walk

// ---- Write rules: Inside(d, s) for a position inside the source, Outside(d)
// for one outside it (or W = 0). ----

struct ClearOutside {
    static void Inside(uint32_t& d, uint32_t s) noexcept { d = s; }
    static void Outside(uint32_t& d) noexcept { d = 0; }
    // Both at once, without a branch (s may be read from anywhere valid).
    static uint32_t Select(uint32_t s, bool inside) noexcept { return inside ? s : 0u; }
};
struct CopyInside {
    static void Inside(uint32_t& d, uint32_t s) noexcept { d = s; }
    static void Outside(uint32_t&) noexcept {}
};
struct CopyVisible {
    static void Inside(uint32_t& d, uint32_t s) noexcept {
        if ((s & pixel::kAlphaBits) != 0) d = s;
    }
    static void Outside(uint32_t&) noexcept {}
};
struct AlphaOver {
    blend::AlphaMethod<blend::SourceColour, blend::Form::Full> op;
    void Inside(uint32_t& d, uint32_t s) const noexcept { d = op(s, d); }
    static void Outside(uint32_t&) noexcept {}
};
struct AlphaOverOpacity {
    blend::AlphaMethodOpacity<blend::SourceColour, blend::Form::Full> op;
    void Inside(uint32_t& d, uint32_t s) const noexcept { d = op(s, d); }
    static void Outside(uint32_t&) noexcept {}
};

// ---- The clipped frame both formulations walk ----

struct Frame {
    int32_t x, y, w, h;   // the clipped destination rectangle
    int64_t dx0, dy0;     // its corner relative to the destination origin
    const uint32_t* src;  // the clipped source rectangle's first pixel
    int64_t stride;
    uint64_t sw, sh;       // its size
    int64_t biasX, biasY;  // quotient + bias = column / row inside the source rectangle
};

// Clips both rectangles. An empty source rectangle leaves every position
// outside: the members that own their rectangle then clear it (so that a
// scratch canvas drawn this way never shows what it held before), the others
// draw nothing. False: nothing more to do.
bool Prepare(CSprite& target, int32_t x, int32_t y, int32_t width, int32_t height, int32_t originX, int32_t originY,
             const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t sourceOriginX,
             int32_t sourceOriginY, bool clears, Frame& f) {
    target.ClipRect(x, y, width, height);
    if (width <= 0 || height <= 0) return false;
    source.ClipRect(sx, sy, sw, sh);
    if (sw <= 0 || sh <= 0 || !source.HasImage()) {
        if (clears) target.FillRect(x, y, width, height, 0);
        return false;
    }
    f.x = x;
    f.y = y;
    f.w = width;
    f.h = height;
    f.dx0 = int64_t{x} - originX;
    f.dy0 = int64_t{y} - originY;
    f.src = source.PixelAt(sx, sy);
    f.stride = source.GetStride();
    f.sw = static_cast<uint64_t>(sw);
    f.sh = static_cast<uint64_t>(sh);
    f.biasX = int64_t{sourceOriginX} - sx;
    f.biasY = int64_t{sourceOriginY} - sy;
    return true;
}

Int128 Abs(Int128 v) noexcept { return v < 0 ? -v : v; }

// The largest |a dx + b dy + c| over the frame's four corners.
Int128 LargestOnCorners(const Frame& f, int64_t a, int64_t b, int64_t c) noexcept {
    Int128 most = 0;
    for (int k = 0; k < 4; ++k) {
        const Int128 dx = f.dx0 + ((k & 1) != 0 ? f.w - 1 : 0);
        const Int128 dy = f.dy0 + ((k & 2) != 0 ? f.h - 1 : 0);
        const Int128 v = Abs(Int128{a} * dx + Int128{b} * dy + c);
        if (v > most) most = v;
    }
    return most;
}

// floor(n / d), d != 0.
Int128 FloorDiv(Int128 n, Int128 d) noexcept {
    Int128 q = n / d;
    if (q * d != n && ((n < 0) != (d < 0))) --q;
    return q;
}

// floor(n / d) for 0 < d and |n| below 2^50, through a double estimate that
// is off by less than one and an exact integer remainder.
inline int64_t FloorDivEstimated(int64_t n, int64_t d, double reciprocal) noexcept {
    int64_t q = static_cast<int64_t>(static_cast<double>(n) * reciprocal);
    const int64_t r = n - q * d;
    q -= r < 0;
    q += r >= d;
    return q;
}

// ---- Division formulation ----

// One pixel of the fast walk.
template <class Rule>
inline void DividedPixel(const Frame& f, int64_t X, int64_t Y, int64_t W, uint32_t& d, const Rule& rule) {
    if (W == 0) {
        rule.Outside(d);
        return;
    }
    // Quotients with a positive divisor: floor(X / W) = floor(-X / -W).
    const int64_t sign = W >> 63;
    const int64_t wp = (W ^ sign) - sign;
    const int64_t xp = (X ^ sign) - sign;
    const int64_t yp = (Y ^ sign) - sign;
    const double reciprocal = 1.0 / static_cast<double>(wp);
    const uint64_t u = static_cast<uint64_t>(FloorDivEstimated(xp, wp, reciprocal) + f.biasX);
    const uint64_t v = static_cast<uint64_t>(FloorDivEstimated(yp, wp, reciprocal) + f.biasY);
    if (u < f.sw && v < f.sh) {
        rule.Inside(d, f.src[static_cast<int64_t>(v) * f.stride + static_cast<int64_t>(u)]);
    } else {
        rule.Outside(d);
    }
}

#if defined(__SSE2__)
// Two pixels at a time in double lanes. X, Y and W stay below 2^50, so they
// and their steps are exact in doubles, and so is every product and
// difference below: the estimate n = nearest(X / W) (a quarter off at most,
// rounded by the 1.5 x 2^52 trick) is floor(X / W) or one more, and the
// exact remainder X - n W tells which. A lane with W = 0 gives no number and
// fails the inside test.
struct PairQuotients {
    __m128d magic = _mm_set1_pd(6755399441055744.0);  // 1.5 x 2^52
    __m128d one = _mm_set1_pd(1.0);
    __m128d zero = _mm_setzero_pd();

    __m128d Floor(__m128d x, __m128d w, __m128d reciprocal) const noexcept {
        const __m128d n = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(x, reciprocal), magic), magic);
        const __m128d r = _mm_sub_pd(x, _mm_mul_pd(n, w));
        return _mm_sub_pd(n, _mm_and_pd(_mm_cmplt_pd(r, zero), one));
    }
};
#endif

template <class Rule>
void WalkDividedFast(CSprite& target, const Frame& f, const int64_t m[9], const Rule& rule) {
#if defined(__SSE2__)
    const PairQuotients pq;
    const __m128d signBit = _mm_set1_pd(-0.0);
    const __m128d biasX = _mm_set1_pd(static_cast<double>(f.biasX));
    const __m128d biasY = _mm_set1_pd(static_cast<double>(f.biasY));
    const __m128d sw = _mm_set1_pd(static_cast<double>(f.sw));
    const __m128d sh = _mm_set1_pd(static_cast<double>(f.sh));
    const __m128d stride = _mm_set1_pd(static_cast<double>(f.stride));
    const __m128d stepX = _mm_set1_pd(2.0 * static_cast<double>(m[0]));
    const __m128d stepY = _mm_set1_pd(2.0 * static_cast<double>(m[3]));
    const __m128d stepW = _mm_set1_pd(2.0 * static_cast<double>(m[6]));
#endif
    for (int32_t j = 0; j < f.h; ++j) {
        // The terms may leave 64 bits where their sum does not.
        const Int128 dx = f.dx0, dy = f.dy0 + j;
        const int64_t X = static_cast<int64_t>(m[0] * dx + m[1] * dy + m[2]);
        const int64_t Y = static_cast<int64_t>(m[3] * dx + m[4] * dy + m[5]);
        const int64_t W = static_cast<int64_t>(m[6] * dx + m[7] * dy + m[8]);
        uint32_t* d = target.PixelAt(f.x, f.y + j);
        int32_t i = 0;
#if defined(OC_BLEND_AVX2)
        if constexpr (std::is_same_v<Rule, ClearOutside>) {
            if (blend::avx2::Available()) {
                const avx2::ClearingRowFrame row{
                    static_cast<double>(X),       static_cast<double>(Y),        static_cast<double>(W),
                    static_cast<double>(m[0]),    static_cast<double>(m[3]),     static_cast<double>(m[6]),
                    static_cast<double>(f.biasX), static_cast<double>(f.biasY),  static_cast<double>(f.sw),
                    static_cast<double>(f.sh),    static_cast<double>(f.stride), f.src};
                i = avx2::ClearingRow(d, f.w, row);
            }
        }
#endif
#if defined(__SSE2__)
        __m128d x = _mm_set_pd(static_cast<double>(X + i * m[0] + m[0]), static_cast<double>(X + i * m[0]));
        __m128d y = _mm_set_pd(static_cast<double>(Y + i * m[3] + m[3]), static_cast<double>(Y + i * m[3]));
        __m128d w = _mm_set_pd(static_cast<double>(W + i * m[6] + m[6]), static_cast<double>(W + i * m[6]));
        for (; i + 2 <= f.w; i += 2, x = _mm_add_pd(x, stepX), y = _mm_add_pd(y, stepY), w = _mm_add_pd(w, stepW)) {
            const __m128d sign = _mm_and_pd(w, signBit);
            const __m128d wp = _mm_xor_pd(w, sign);
            const __m128d reciprocal = _mm_div_pd(pq.one, wp);
            const __m128d u = _mm_add_pd(pq.Floor(_mm_xor_pd(x, sign), wp, reciprocal), biasX);
            const __m128d v = _mm_add_pd(pq.Floor(_mm_xor_pd(y, sign), wp, reciprocal), biasY);
            const __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(u, pq.zero), _mm_cmplt_pd(u, sw)),
                                              _mm_and_pd(_mm_cmpge_pd(v, pq.zero), _mm_cmplt_pd(v, sh)));
            // Offsets below 2^31 (a source holds fewer pixels); 0 where outside.
            const __m128i offset = _mm_cvttpd_epi32(_mm_and_pd(_mm_add_pd(_mm_mul_pd(v, stride), u), inside));
            const int mask = _mm_movemask_pd(inside);
            if constexpr (requires { Rule::Select(0u, true); }) {
                // The offset of an outside lane is 0: a pixel of the source rectangle.
                d[i] = Rule::Select(f.src[_mm_cvtsi128_si32(offset)], (mask & 1) != 0);
                d[i + 1] = Rule::Select(f.src[_mm_cvtsi128_si32(_mm_shuffle_epi32(offset, 1))], (mask & 2) != 0);
                continue;
            }
            if ((mask & 1) != 0) {
                rule.Inside(d[i], f.src[_mm_cvtsi128_si32(offset)]);
            } else {
                rule.Outside(d[i]);
            }
            if ((mask & 2) != 0) {
                rule.Inside(d[i + 1], f.src[_mm_cvtsi128_si32(_mm_shuffle_epi32(offset, 1))]);
            } else {
                rule.Outside(d[i + 1]);
            }
        }
#endif
        for (; i < f.w; ++i) DividedPixel(f, X + i * m[0], Y + i * m[3], W + i * m[6], d[i], rule);
    }
}

// Inside test and sample for a 128-bit source position.
template <class Rule>
inline void Sample(const Frame& f, Int128 qx, Int128 qy, uint32_t& d, const Rule& rule) {
    const Int128 u = qx + f.biasX, v = qy + f.biasY;
    if (u >= 0 && v >= 0 && u < static_cast<Int128>(f.sw) && v < static_cast<Int128>(f.sh)) {
        rule.Inside(d, f.src[static_cast<int64_t>(v) * f.stride + static_cast<int64_t>(u)]);
    } else {
        rule.Outside(d);
    }
}

template <class Rule>
void WalkDividedWide(CSprite& target, const Frame& f, const int64_t m[9], const Rule& rule) {
    for (int32_t j = 0; j < f.h; ++j) {
        const Int128 dx = f.dx0, dy = f.dy0 + j;
        Int128 X = m[0] * dx + m[1] * dy + m[2];
        Int128 Y = m[3] * dx + m[4] * dy + m[5];
        Int128 W = m[6] * dx + m[7] * dy + m[8];
        uint32_t* d = target.PixelAt(f.x, f.y + j);
        for (int32_t i = 0; i < f.w; ++i, X += m[0], Y += m[3], W += m[6]) {
            if (W == 0) {
                rule.Outside(d[i]);
            } else {
                Sample(f, FloorDiv(X, W), FloorDiv(Y, W), d[i], rule);
            }
        }
    }
}

template <class Rule>
void DrawDivided(CSprite& target, const Frame& f, const int64_t m[9], const Rule& rule) {
    // The steps are tested too: a one-pixel-wide rectangle does not bound them.
    const Int128 limit = kFastLimit;
    if (Abs(m[0]) < limit && Abs(m[3]) < limit && Abs(m[6]) < limit && LargestOnCorners(f, m[0], m[1], m[2]) < limit &&
        LargestOnCorners(f, m[3], m[4], m[5]) < limit && LargestOnCorners(f, m[6], m[7], m[8]) < limit) {
        WalkDividedFast(target, f, m, rule);
    } else {
        WalkDividedWide(target, f, m, rule);
    }
}

// ---- Product formulation ----

// floor((W' L + c 2^24) / 2^48) with W' = a, L the linear part; a product that
// leaves 128 bits gives a position far outside any source (reported as such).
inline bool ProductPosition(Int128 scale, Int128 linear, int64_t constant, Int128& q) noexcept {
    Int128 p;
    if (__builtin_mul_overflow(scale, linear, &p)) return false;
    if (__builtin_add_overflow(p, Int128{constant} * kOne, &p)) return false;
    q = p >> 48;
    return true;
}

template <class Rule>
void DrawProduct(CSprite& target, const Frame& f, const int64_t m[9], const Rule& rule) {
    for (int32_t j = 0; j < f.h; ++j) {
        const Int128 dy = f.dy0 + j;
        uint32_t* d = target.PixelAt(f.x, f.y + j);
        for (int32_t i = 0; i < f.w; ++i) {
            const Int128 dx = f.dx0 + i;
            const Int128 scale = m[6] * dx + m[7] * dy + m[8];
            Int128 qx, qy;
            if (ProductPosition(scale, m[0] * dx + m[1] * dy, m[2], qx) &&
                ProductPosition(scale, m[3] * dx + m[4] * dy, m[5], qy)) {
                Sample(f, qx, qy, d[i], rule);
            } else {
                rule.Outside(d[i]);
            }
        }
    }
}

// ---- The affine position kernel ----
//
// Coefficients c0..c5 in 16.16 (the X row, then the Y row: dx, dy, constant).
// X = sourceOriginX x 4096 + trunc((c0 dx + c1 dy + c2) / 16) at the clipped
// rectangle's first pixel, likewise Y; per pixel X += round(c0 / 16),
// Y += round(c3 / 16), per row the row start += round(c1 / 16),
// round(c4 / 16) (halves away from zero); the sample is (X >> 12, Y >> 12).
// Every pixel of the clipped rectangle is written: the source pixel, or 0.

int64_t RoundSixteenth(int64_t c) noexcept { return c >= 0 ? (c + 8) / 16 : -((-c + 8) / 16); }

template <class Acc>
void WalkAffine(CSprite& target, const Frame& f, Acc X, Acc Y, int64_t stepX, int64_t stepY, int64_t rowX, int64_t rowY,
                int64_t biasX, int64_t biasY) {
    for (int32_t j = 0; j < f.h; ++j, X += rowX, Y += rowY) {
        uint32_t* d = target.PixelAt(f.x, f.y + j);
        Acc x = X, y = Y;
        for (int32_t i = 0; i < f.w; ++i, x += stepX, y += stepY) {
            const Acc u = (x >> 12) - biasX, v = (y >> 12) - biasY;
            if (u >= 0 && v >= 0 && u < static_cast<Acc>(f.sw) && v < static_cast<Acc>(f.sh)) {
                d[i] = f.src[static_cast<int64_t>(v) * f.stride + static_cast<int64_t>(u)];
            } else {
                d[i] = 0;
            }
        }
    }
}

void DrawAffine(CSprite& target, const Frame& f, const int64_t m[9], int32_t sourceOriginX, int32_t sourceOriginY) {
    int64_t c[6];
    for (int k = 0; k < 6; ++k) c[k] = m[k] >> 8;
    const Int128 X = Int128{sourceOriginX} * 4096 + (Int128{c[0]} * f.dx0 + Int128{c[1]} * f.dy0 + c[2]) / 16;
    const Int128 Y = Int128{sourceOriginY} * 4096 + (Int128{c[3]} * f.dx0 + Int128{c[4]} * f.dy0 + c[5]) / 16;
    const int64_t stepX = RoundSixteenth(c[0]), stepY = RoundSixteenth(c[3]);
    const int64_t rowX = RoundSixteenth(c[1]), rowY = RoundSixteenth(c[4]);
    // The walk compares whole source positions with the clipped source corner.
    const int64_t cornerX = int64_t{sourceOriginX} - f.biasX, cornerY = int64_t{sourceOriginY} - f.biasY;
    // The walk reaches at most |steps| x (w + h) past its start: 64 bits when
    // all of it fits with room to spare.
    const Int128 reach = (Abs(stepX) + Abs(rowX) + Abs(stepY) + Abs(rowY)) * (Int128{f.w} + f.h);
    const Int128 limit = Int128{1} << 61;
    if (Abs(X) + reach < limit && Abs(Y) + reach < limit) {
        WalkAffine<int64_t>(target, f, static_cast<int64_t>(X), static_cast<int64_t>(Y), stepX, stepY, rowX, rowY,
                            cornerX, cornerY);
    } else {
        WalkAffine<Int128>(target, f, X, Y, stepX, stepY, rowX, rowY, cornerX, cornerY);
    }
}

bool IsAffine(const int64_t m[9]) noexcept { return m[6] == 0 && m[7] == 0 && m[8] == kOne; }

}  // namespace
}  // namespace projective

#define OC_PROJECTIVE_DEFINE(Name, ...)                                                                       \
    void CSprite::Name(int32_t x, int32_t y, int32_t width, int32_t height, int32_t originX, int32_t originY, \
                       const CSprite& source, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,          \
                       int32_t sourceHeight, int32_t sourceOriginX, int32_t sourceOriginY,                    \
                       const int64_t matrix[9] __VA_OPT__(, ) __VA_ARGS__)
#define OC_PROJECTIVE_PREPARE(clears)                                                                             \
    projective::Frame f;                                                                                          \
    if (!projective::Prepare(*this, x, y, width, height, originX, originY, source, sourceX, sourceY, sourceWidth, \
                             sourceHeight, sourceOriginX, sourceOriginY, clears, f))                              \
        return;
#define OC_PROJECTIVE_FORWARD                                                                                  \
    x, y, width, height, originX, originY, source, sourceX, sourceY, sourceWidth, sourceHeight, sourceOriginX, \
        sourceOriginY, matrix

OC_PROJECTIVE_DEFINE(DrawHomography) {
    OC_PROJECTIVE_PREPARE(true)
    if (projective::IsAffine(matrix)) {
        projective::DrawAffine(*this, f, matrix, sourceOriginX, sourceOriginY);
    } else {
        projective::DrawDivided(*this, f, matrix, projective::ClearOutside{});
    }
}
OC_PROJECTIVE_DEFINE(DrawHomographyCopy) {
    OC_PROJECTIVE_PREPARE(false)
    projective::DrawDivided(*this, f, matrix, projective::CopyInside{});
}
OC_PROJECTIVE_DEFINE(DrawHomographyCopyVisible) {
    OC_PROJECTIVE_PREPARE(false)
    projective::DrawDivided(*this, f, matrix, projective::CopyVisible{});
}
OC_PROJECTIVE_DEFINE(DrawHomographyAlpha) {
    OC_PROJECTIVE_PREPARE(false)
    projective::DrawDivided(*this, f, matrix, projective::AlphaOver{});
}
OC_PROJECTIVE_DEFINE(DrawHomographyAlphaOpacity, uint8_t opacity) {
    if (opacity == 255) return DrawHomographyAlpha(OC_PROJECTIVE_FORWARD);
    if (opacity == 0) return;
    OC_PROJECTIVE_PREPARE(false)
    projective::DrawDivided(*this, f, matrix, projective::AlphaOverOpacity{{opacity}});
}

OC_PROJECTIVE_DEFINE(DrawDepthScaled) {
    OC_PROJECTIVE_PREPARE(true)
    if (projective::IsAffine(matrix)) {
        projective::DrawAffine(*this, f, matrix, sourceOriginX, sourceOriginY);
    } else {
        projective::DrawProduct(*this, f, matrix, projective::ClearOutside{});
    }
}
OC_PROJECTIVE_DEFINE(DrawDepthScaledCopy) {
    OC_PROJECTIVE_PREPARE(false)
    projective::DrawProduct(*this, f, matrix, projective::CopyInside{});
}
OC_PROJECTIVE_DEFINE(DrawDepthScaledCopyVisible) {
    OC_PROJECTIVE_PREPARE(false)
    projective::DrawProduct(*this, f, matrix, projective::CopyVisible{});
}
OC_PROJECTIVE_DEFINE(DrawDepthScaledAlpha) {
    OC_PROJECTIVE_PREPARE(false)
    projective::DrawProduct(*this, f, matrix, projective::AlphaOver{});
}
OC_PROJECTIVE_DEFINE(DrawDepthScaledAlphaOpacity, uint8_t opacity) {
    if (opacity == 255) return DrawDepthScaledAlpha(OC_PROJECTIVE_FORWARD);
    if (opacity == 0) return;
    OC_PROJECTIVE_PREPARE(false)
    projective::DrawProduct(*this, f, matrix, projective::AlphaOverOpacity{{opacity}});
}

#undef OC_PROJECTIVE_DEFINE
#undef OC_PROJECTIVE_PREPARE
#undef OC_PROJECTIVE_FORWARD
