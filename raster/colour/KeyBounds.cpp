// The bounding box of the pixels that pass a key test.
//
// One scan instantiated per test: the first matching row from the top, the
// last from the bottom, then between them only the parts of each row outside
// the bounds found so far (left of the left bound, right of the right bound),
// so every pixel is tested at most once.
#include <cstdint>

#include "raster/colour/KeyTests.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

// The first column of row y (counted from the rectangle) in [from, to) that
// matches, or -1.
template <class Test>
inline int32_t FirstMatch(const uint32_t* row, int32_t from, int32_t to, const Test& test) noexcept {
    for (int32_t i = from; i < to; ++i)
        if (test(row[i]) != 0) return i;
    return -1;
}

// The last column in [from, to) that matches, or -1.
template <class Test>
inline int32_t LastMatch(const uint32_t* row, int32_t from, int32_t to, const Test& test) noexcept {
    for (int32_t i = to - 1; i >= from; --i)
        if (test(row[i]) != 0) return i;
    return -1;
}

template <class Test>
CSprite::KeyBounds FindBounds(const CSprite& s, int32_t x, int32_t y, int32_t w, int32_t h, const Test& test) {
    if (!s.HasImage()) return {x, y, x, y};
    s.ClipRect(x, y, w, h);
    const CSprite::KeyBounds none{x, y, x, y};
    if (w <= 0 || h <= 0) return none;
    auto row = [&](int32_t j) { return s.PixelAt(x, y + j); };

    int32_t t = 0, k = -1;
    for (; t < h; ++t)
        if ((k = FirstMatch(row(t), 0, w, test)) >= 0) break;
    if (k < 0) return none;

    int32_t b = h - 1, m = -1;
    for (; b > t; --b)
        if ((m = FirstMatch(row(b), 0, w, test)) >= 0) break;
    if (m < 0) {
        const int32_t c = LastMatch(row(t), k + 1, w, test);
        const int32_t right = c >= 0 ? c : k;
        return {x + k, y + t, x + right + 1, y + t + 1};
    }

    int32_t left = k < m ? k : m;
    int32_t right = k < m ? m : k;
    for (int32_t j = t + 1; j < b && left > 0; ++j) {
        const int32_t i = FirstMatch(row(j), 0, left, test);
        if (i >= 0) left = i;
    }
    for (int32_t j = t; j <= b && right < w - 1; ++j) {
        const int32_t i = LastMatch(row(j), right + 1, w, test);
        if (i >= 0) right = i;
    }
    return {x + left, y + t, x + right + 1, y + b + 1};
}

}  // namespace

#define OC_KEY_BOUNDS(Name, Test)                                                                               \
    void CSprite::Name(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t key, KeyBounds& out) const {       \
        out = FindBounds(*this, x, y, w, h, key_replace::Test(key));                                            \
    }

OC_KEY_BOUNDS(FindBoundsIfEQ, FromData)
OC_KEY_BOUNDS(FindBoundsIfEqOr, IfEqOr)
OC_KEY_BOUNDS(FindBoundsIfGE, IfGE)
OC_KEY_BOUNDS(FindBoundsIfGrOr, IfGrOr)
OC_KEY_BOUNDS(FindBoundsIfLE, IfLE)
OC_KEY_BOUNDS(FindBoundsIfLeOr, IfLeOr)
OC_KEY_BOUNDS(FindBoundsIfNE, IfNE)
OC_KEY_BOUNDS(FindBoundsIfNeOr, IfNeOr)

#undef OC_KEY_BOUNDS
