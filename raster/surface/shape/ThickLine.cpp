// Thick-line fills: a band of a given thickness around a segment, written over
// the pixels without blending. Coordinates in 1/16 pixel.
//
// A segment along an axis is one rectangle. Any other becomes a rotated
// rectangle whose four corners are named top, left, right and bottom; each
// row is filled between a left edge (top to left corner, then left to bottom
// corner) and a right edge (top to right, then right to bottom), both kept as
// x x 2^20 per pixel in 32 bits and stepped once per row, so the pixel column
// is the value shifted right by 20. The plain fill takes the edges at the
// centre of each row and fills from the column holding the left edge up to,
// not including, the one holding the right edge; the inner fill takes them at
// the row's top above a side corner and at its bottom below it and fills only
// the columns strictly between, so it never covers a pixel the band only
// touches. The fixed-point edges hold bands within 2048 pixels of column 0;
// farther out the values wrap, but every span is still cut to the clip
// rectangle.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/util/Saturate.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

struct Corner {
    int64_t x, y;  // 1/16 pixel, truncated toward zero
};

// The per-row step of an edge running dx >= 0 sideways over dy >= 0 down
// (both 1/16 pixel), in x x 2^20 per pixel row; unsigned 32-bit arithmetic.
inline uint32_t EdgeStep(int64_t dx, int64_t dy) noexcept {
    if (dy == 0) return 0;
    return ((static_cast<uint32_t>(dx) * 65536u) / static_cast<uint32_t>(dy)) * 16u;
}

inline uint32_t Fixed(int64_t x) noexcept { return static_cast<uint32_t>(x) * 65536u; }

// One edge of the band: from the top corner to a side corner (cx, cy), then
// on to the bottom corner. kLeft: the left edge (moves left above the side
// corner, right below it); otherwise the right edge (the mirror).
template <bool kLeft, bool kInner>
struct EdgeWalk {
    uint32_t cornerX;  // Fixed(side corner x)
    int64_t cornerY;
    uint32_t upper, lower;  // steps above and below the side corner

    // x x 2^20 below the side corner at height y (> cornerY).
    uint32_t BelowCorner(int64_t y) const noexcept {
        const uint32_t run = (static_cast<uint32_t>(y - cornerY) * lower) >> 4;
        return kLeft ? cornerX + run : cornerX - run;
    }

    // The value at height y + 16 from the value v at y.
    uint32_t Next(uint32_t v, int64_t y) const noexcept {
        uint32_t next;
        if (y < cornerY) {
            next = kLeft ? v - upper : v + upper;
            if (y + 16 > cornerY) next = kInner ? BelowCorner(y + 16) : cornerX;
        } else if (y > cornerY) {
            next = kLeft ? v + lower : v - lower;
        } else {
            next = cornerX;
        }
        return y + 16 == cornerY ? cornerX : next;
    }
};

// start + steps x run / 16 in double precision, truncated and kept modulo 2^32.
inline uint32_t Along(uint32_t start, double signedStep, int64_t run) noexcept {
    double v = std::trunc(static_cast<double>(start) + signedStep * static_cast<double>(run) / 16.0);
    v = std::fmod(v, 4294967296.0);
    if (v < 0) v += 4294967296.0;
    return static_cast<uint32_t>(v);
}

inline int32_t Column(uint32_t v) noexcept { return static_cast<int32_t>(v) >> 20; }

template <bool kInner>
void FillBand(CSprite& s, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, uint32_t colour) {
    if (!s.HasImage()) return;
    const int64_t f = e / 2;
    const int64_t m = int64_t(e) - f - 1;
    if (a == c) {
        s.FillRect(SaturateToInt32((a - f) >> 4), std::min(b, d) >> 4, e >> 4, SaturateToInt32(std::abs(int64_t(d) - b) >> 4), colour);
        return;
    }
    if (b == d) {
        s.FillRect(std::min(a, c) >> 4, SaturateToInt32((b - f) >> 4), SaturateToInt32(std::abs(int64_t(c) - a) >> 4), e >> 4, colour);
        return;
    }

    const double theta = std::atan2(double(c) - a, double(d) - b);
    const double cs = std::cos(theta), sn = std::sin(theta);
    auto corner = [](double x, double y) { return Corner{int64_t(std::trunc(x)), int64_t(std::trunc(y))}; };
    const Corner p0a = corner(a + f * cs, b - f * sn), p0b = corner(a - m * cs, b + m * sn);
    const Corner p1a = corner(c + f * cs, d - f * sn), p1b = corner(c - m * cs, d + m * sn);
    Corner top, left, right, bottom;
    if (d < b) {
        if (c > a) top = p1a, left = p0a, right = p1b, bottom = p0b;
        else top = p1b, left = p1a, right = p0b, bottom = p0a;
    } else {
        if (c > a) top = p0a, left = p0b, right = p1a, bottom = p1b;
        else top = p0b, left = p1b, right = p0a, bottom = p1a;
    }

    int32_t x = SaturateToInt32(left.x / 16), y = SaturateToInt32(top.y / 16);
    int32_t w = SaturateToInt32(right.x / 16 - left.x / 16), h = SaturateToInt32(bottom.y / 16 - top.y / 16 + 1);
    if (s.ClipRect(x, y, w, h) == 0 || h <= 0) return;
    // Spans run across the whole band, limited to the clip rectangle's columns.
    const int32_t clipLeft = s.GetClipLeft(), clipRight = s.GetClipRight();
    const int32_t width = s.GetWidth();

    const uint32_t s1 = EdgeStep(top.x - left.x, left.y - top.y), s2 = EdgeStep(right.x - top.x, right.y - top.y);
    const uint32_t s3 = EdgeStep(bottom.x - left.x, bottom.y - left.y);
    const uint32_t s4 = EdgeStep(right.x - bottom.x, bottom.y - right.y);
    const EdgeWalk<true, kInner> leftEdge{Fixed(left.x), left.y, s1, s3};
    const EdgeWalk<false, kInner> rightEdge{Fixed(right.x), right.y, s2, s4};

    // The edges at height yy computed directly from the corners (the top
    // corner's x above the top corner).
    uint32_t lv = 0, rv = 0;
    auto edgesAt = [&](int64_t yy) {
        lv = rv = Fixed(top.x);
        if (yy > top.y) {
            lv = Along(Fixed(top.x), -double(s1), yy - top.y);
            rv = Along(Fixed(top.x), double(s2), yy - top.y);
        }
        if (yy > left.y) lv = leftEdge.BelowCorner(yy);
        if (yy > right.y) rv = rightEdge.BelowCorner(yy);
        if (yy == left.y) lv = leftEdge.cornerX;
        if (yy == right.y) rv = rightEdge.cornerX;
    };
    int64_t yy = 16 * int64_t(y) + (kInner ? 0 : 8);
    edgesAt(yy);

    for (int32_t j = 0; j < h; ++j, yy += 16) {
        uint32_t lNext = leftEdge.Next(lv, yy), rNext = rightEdge.Next(rv, yy);
        // The plain fill's first row centre may lie above the top corner;
        // stepping a whole row from there would carry the edges past the top
        // corner's row by the part of a row above it, as far as several
        // pixels beyond the band on a shallow edge. The next row starts from
        // the corners instead.
        if (!kInner && yy < top.y) {
            const uint32_t l = lv, r = rv;
            edgesAt(yy + 16);
            lNext = lv, rNext = rv, lv = l, rv = r;
        }
        int32_t from, to;
        if constexpr (kInner) {
            // The column before the first one filled: -1 when the band reaches
            // past the left edge, so that column 0 is filled like any other.
            const int32_t lc = std::min(std::max(Column(yy + 16 < left.y ? lv : lNext), -1), width - 1);
            const int32_t rc = std::min(std::max(Column(yy + 16 < right.y ? rv : rNext), 0), width);
            from = lc + 1, to = rc;
        } else {
            from = std::max(Column(lv), 0), to = std::min(Column(rv), width);
        }
        from = std::max(from, clipLeft), to = std::min(to, clipRight);
        if (from < to) std::fill(s.PixelAt(from, y + j), s.PixelAt(to, y + j), colour);
        lv = lNext, rv = rNext;
    }
}

}  // namespace

void CSprite::FillThickLine(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, uint32_t colour) {
    FillBand<false>(*this, a, b, c, d, e, colour);
}

void CSprite::FillThickLineInner(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, uint32_t colour) {
    FillBand<true>(*this, a, b, c, d, e, colour);
}
