// Disc blurs and flat diamond blurs.
//
// The disc blur weighs every neighbour within the real radius r by its
// distance (trunc(S d / r), the centre S: the rim weighs most); its weights
// and the neighbours' offsets (stride included) are tabled once per call in
// the raster scratch block, so a sample costs one table read and, when its
// alpha is not 0, four multiply-adds into 64-bit sums (a colour sum reaches
// about 2.15 x 10^10 at r = 50).
//
// The flat blur weighs every pixel of the diamond |u| + |v| <= r alike. Its
// sums slide: one step right drops the old diamond's left edge and adds the
// new one's right edge (2r + 1 pixels each), one row down does the same with
// the top and bottom edges of the row's first diamond. Every sum stays below
// 2^32 (255 x 255 x 4141), so the packed sums of the diffusion blur serve.
//
// Both share the diffusion blur's three forms, margins and padded work copy
// (raster/filter/BlurSupport.h).
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "raster/filter/BlurSupport.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

using namespace blur_support;

// ---- disc ----

bool DiscRadiusAccepted(double r) noexcept { return r >= 1.0 && r <= 50.0; }  // NaN fails
int32_t DiscReach(double r) noexcept { return static_cast<int32_t>(r + 0.5); }

struct DiscSum4 {
    uint32_t a = 0;
    uint64_t r = 0, g = 0, b = 0;
    uint32_t Alpha() const noexcept { return a; }
    uint64_t Red() const noexcept { return r; }
    uint64_t Green() const noexcept { return g; }
    uint64_t Blue() const noexcept { return b; }
};

// Fills offsets[] and weights[] (centre first, then the axis pairs, then each
// row distance's pairs) and returns the entry count; *total gets the weight sum.
int32_t BuildDiscKernel(double r, int32_t c, int64_t stride, uint32_t scale, int32_t* offsets, int32_t* weights,
                        uint32_t* total) {
    int32_t n = 0;
    uint32_t sum = 0;
    auto add = [&](int32_t ox, int32_t oy) {
        const double d = std::sqrt(double(ox) * ox + double(oy) * oy);
        if (!(r >= d)) return;
        const int32_t weight = (ox == 0 && oy == 0) ? int32_t(scale) : static_cast<int32_t>(scale * d / r);
        offsets[n] = static_cast<int32_t>(oy * stride + ox);
        weights[n] = weight;
        sum += static_cast<uint32_t>(weight);
        ++n;
    };
    add(0, 0);
    for (int32_t i = 1; i <= c; ++i) add(i, 0), add(-i, 0);
    for (int32_t m = 1; m <= c; ++m) {
        add(0, m), add(0, -m);
        for (int32_t k = 1; k <= c; ++k) add(k, m), add(k, -m), add(-k, m), add(-k, -m);
    }
    *total = sum;
    return n;
}

template <BlurKind K>
void DiscBlurFromSource(CSprite& dst, int32_t dx, int32_t dy, const CSprite& src, int32_t sx, int32_t sy, int32_t w,
                        int32_t h, double r) {
    if (!dst.HasImage() || !src.HasImage() || &dst == &src) return;
    dst.ClipBlit(dx, dy, src, sx, sy, w, h);
    if (w <= 0 || h <= 0) return;
    if (!DiscRadiusAccepted(r)) return;
    const int32_t c = DiscReach(r);
    if (!TrimToReach(src, dx, dy, sx, sy, w, h, c)) return;

    const uint64_t side = 2 * uint64_t(c) + 1;
    const uint64_t entries = side * side;
    unsigned char* block = CurrentRasterWorkspace().ScratchBytes(8 * entries, 8 * entries);
    int32_t* const offsets = reinterpret_cast<int32_t*>(block);
    int32_t* const weights = offsets + entries;
    uint32_t total = 0;
    const int64_t stride = src.GetStride();
    const int32_t n = BuildDiscKernel(r, c, stride, K == BlurKind::kAlpha ? 256u : 64u, offsets, weights, &total);

    for (int32_t j = 0; j < h; ++j) {
        const uint32_t* centre = src.PixelAt(sx, sy + j);
        uint32_t* out = dst.PixelAt(dx, dy + j);
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t* at = centre + i;
            if constexpr (K == BlurKind::kAlpha) {
                BlurSum1 s;
                for (int32_t e = 0; e < n; ++e) s.a += (at[offsets[e]] >> 24) * static_cast<uint32_t>(weights[e]);
                out[i] = BlurResult<K, false>(out[i], at[0], s, total, 0, 0);
            } else {
                DiscSum4 s;
                for (int32_t e = 0; e < n; ++e) {
                    const uint32_t p = at[offsets[e]];
                    const uint32_t q = (p >> 24) * static_cast<uint32_t>(weights[e]);
                    if (q == 0) continue;
                    s.a += q;
                    s.r += uint64_t{q} * ((p >> 16) & 0xFFu);
                    s.g += uint64_t{q} * ((p >> 8) & 0xFFu);
                    s.b += uint64_t{q} * (p & 0xFFu);
                }
                out[i] = BlurResult<K, false>(out[i], at[0], s, total, 0, 0);
            }
        }
    }
}

template <BlurKind K>
bool DiscBlurInPlace(CSprite& s, int32_t x, int32_t y, int32_t w, int32_t h, double r) {
    if (!s.HasImage() || s.ClipRect(x, y, w, h) == 0 || h <= 0) return true;
    // Above 50 nothing would be drawn; the reach of such a radius is not even
    // an integer for the largest doubles, so it is refused here already.
    if (!DiscRadiusAccepted(r) || !IsRasterReady()) return true;
    const int32_t c = DiscReach(r);
    CSprite* const work = PaddedWorkCopy(s, x, y, w, h, c);
    if (work == nullptr) return false;
    DiscBlurFromSource<K>(s, x, y, *work, c, c, w, h, r);
    return true;
}

// ---- flat diamond ----

constexpr bool FlatRadiusAccepted(int32_t r) noexcept { return r >= 1 && r <= 45; }

template <BlurKind K>
void FlatBlurFromSource(CSprite& dst, int32_t dx, int32_t dy, const CSprite& src, int32_t sx, int32_t sy, int32_t w,
                        int32_t h, int32_t r) {
    using Sum = std::conditional_t<K == BlurKind::kAlpha, BlurSum1, BlurSum4>;
    if (!dst.HasImage() || !src.HasImage() || &dst == &src) return;
    dst.ClipBlit(dx, dy, src, sx, sy, w, h);
    if (w <= 0 || h <= 0) return;
    if (!FlatRadiusAccepted(r)) return;
    if (!TrimToReach(src, dx, dy, sx, sy, w, h, r)) return;

    const uint32_t norm = 2 * uint32_t(r) * uint32_t(r + 1) + 1;
    const uint32_t* const base = src.GetPixels();
    const int64_t stride = src.GetStride();
    auto add = [&](Sum& s, int32_t x, int32_t y) noexcept {
        const uint32_t p = base[int64_t(y) * stride + x];
        if (p >> 24) s.Add(Sum::Of(p));
    };
    auto sub = [&](Sum& s, int32_t x, int32_t y) noexcept {
        const uint32_t p = base[int64_t(y) * stride + x];
        if (p >> 24) s.Sub(Sum::Of(p));
    };

    Sum rowStart;
    for (int32_t v = -r; v <= r; ++v) {
        const int32_t reach = r - (v < 0 ? -v : v);
        for (int32_t u = -reach; u <= reach; ++u) add(rowStart, sx + u, sy + v);
    }
    for (int32_t j = 0; j < h; ++j) {
        const int32_t cy = sy + j;
        if (j > 0) {
            for (int32_t u = -r; u <= r; ++u) {
                const int32_t reach = r - (u < 0 ? -u : u);
                sub(rowStart, sx + u, cy - 1 - reach);
                add(rowStart, sx + u, cy + reach);
            }
        }
        Sum s = rowStart;
        const uint32_t* centre = base + int64_t(cy) * stride + sx;
        uint32_t* out = dst.PixelAt(dx, dy + j);
        for (int32_t i = 0;; ++i) {
            out[i] = BlurResult<K, false>(out[i], centre[i], s, norm, 0, 0);
            if (i + 1 >= w) break;
            const int32_t cx = sx + i;
            for (int32_t v = -r; v <= r; ++v) {
                const int32_t reach = r - (v < 0 ? -v : v);
                sub(s, cx - reach, cy + v);
                add(s, cx + 1 + reach, cy + v);
            }
        }
    }
}

template <BlurKind K>
bool FlatBlurInPlace(CSprite& s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r) {
    if (!s.HasImage() || s.ClipRect(x, y, w, h) == 0 || h <= 0) return true;
    if (!FlatRadiusAccepted(r) || !IsRasterReady()) return true;
    CSprite* const work = PaddedWorkCopy(s, x, y, w, h, r);
    if (work == nullptr) return false;
    FlatBlurFromSource<K>(s, x, y, *work, r, r, w, h, r);
    return true;
}

}  // namespace

bool CSprite::DiscBlur(int32_t x, int32_t y, int32_t w, int32_t h, double r) {
    return DiscBlurInPlace<BlurKind::kAll>(*this, x, y, w, h, r);
}
void CSprite::DiscBlurFrom(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, double r) {
    DiscBlurFromSource<BlurKind::kAll>(*this, dx, dy, source, sx, sy, w, h, r);
}

bool CSprite::DiscBlurA(int32_t x, int32_t y, int32_t w, int32_t h, double r) {
    return DiscBlurInPlace<BlurKind::kAlpha>(*this, x, y, w, h, r);
}
void CSprite::DiscBlurAFrom(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, double r) {
    DiscBlurFromSource<BlurKind::kAlpha>(*this, dx, dy, source, sx, sy, w, h, r);
}

bool CSprite::DiscBlurC(int32_t x, int32_t y, int32_t w, int32_t h, double r) {
    return DiscBlurInPlace<BlurKind::kColour>(*this, x, y, w, h, r);
}
void CSprite::DiscBlurCFrom(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, double r) {
    DiscBlurFromSource<BlurKind::kColour>(*this, dx, dy, source, sx, sy, w, h, r);
}

bool CSprite::FlatBlur(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r) {
    return FlatBlurInPlace<BlurKind::kAll>(*this, x, y, w, h, r);
}
void CSprite::FlatBlurFrom(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, int32_t r) {
    FlatBlurFromSource<BlurKind::kAll>(*this, dx, dy, source, sx, sy, w, h, r);
}

bool CSprite::FlatBlurA(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r) {
    return FlatBlurInPlace<BlurKind::kAlpha>(*this, x, y, w, h, r);
}
void CSprite::FlatBlurAFrom(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, int32_t r) {
    FlatBlurFromSource<BlurKind::kAlpha>(*this, dx, dy, source, sx, sy, w, h, r);
}

bool CSprite::FlatBlurC(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r) {
    return FlatBlurInPlace<BlurKind::kColour>(*this, x, y, w, h, r);
}
void CSprite::FlatBlurCFrom(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, int32_t r) {
    FlatBlurFromSource<BlurKind::kColour>(*this, dx, dy, source, sx, sy, w, h, r);
}
