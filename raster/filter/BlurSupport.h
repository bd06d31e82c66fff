#pragma once
// What the blur families share: the alpha and colour rules of their three
// forms, packed channel sums, the trimming of an inner kernel's region to the
// margin its source carries, and the padded copy of an in-place call.
#include <cstdint>

#include "raster/surface/sprite/Sprite.h"

namespace blur_support {

// All four channels, the alpha only, the colour only.
enum class BlurKind { kAll, kAlpha, kColour };

// a, aG, aB and aR: the alpha-weighted sums of one window, in four 32-bit
// lanes of one vector (one instruction an addition where the processor has
// 128-bit vectors). Exact while every sum stays below 2^32: the lanes wrap
// modulo 2^32 on the way, and a final sum below 2^32 comes out exactly.
struct BlurSum4 {
    using Lanes = uint32_t __attribute__((vector_size(16)));
    Lanes v = {0, 0, 0, 0};
    static BlurSum4 Of(uint32_t p) noexcept {
        const Lanes channels = {1u, (p >> 8) & 0xFFu, p & 0xFFu, (p >> 16) & 0xFFu};
        return {channels * (p >> 24)};
    }
    void Add(const BlurSum4& o) noexcept { v += o.v; }
    void Sub(const BlurSum4& o) noexcept { v -= o.v; }
    void AddWeighted(const BlurSum4& o, uint32_t weight) noexcept { v += o.v * weight; }
    uint32_t Alpha() const noexcept { return v[0]; }
    uint32_t Green() const noexcept { return v[1]; }
    uint32_t Blue() const noexcept { return v[2]; }
    uint32_t Red() const noexcept { return v[3]; }
};

struct BlurSum1 {
    uint32_t a = 0;
    static BlurSum1 Of(uint32_t p) noexcept { return {p >> 24}; }
    void Add(const BlurSum1& o) noexcept { a += o.a; }
    void Sub(const BlurSum1& o) noexcept { a -= o.a; }
    void AddWeighted(const BlurSum1& o, uint32_t weight) noexcept { a += o.a * weight; }
    uint32_t Alpha() const noexcept { return a; }
};

// The output pixel from the destination pixel d, the source pixel p at the
// centre and the window's sums s (Alpha() the weighted alpha sum; the colour
// sums may be wider than 32 bits) over the weight total norm:
//  - all: alpha sa / norm, colour the alpha-weighted means; sa = 0: alpha 0,
//    d's colour kept;
//  - alpha: alpha sa / norm, d's colour kept;
//  - colour: the means over d's alpha; sa = 0: d unchanged.
// kRanged: only a centre pixel whose alpha word lies in [lo, hi] is blurred;
// the others keep p (the colour form: p's colour over d's alpha).
template <BlurKind K, bool kRanged, class Sum>
inline uint32_t BlurResult(uint32_t d, uint32_t p, const Sum& s, uint32_t norm, uint32_t lo, uint32_t hi) noexcept {
    const uint32_t sa = s.Alpha();
    const bool inRange = !kRanged || (p >= lo && p <= hi);
    if constexpr (K == BlurKind::kAlpha) {
        return (d & 0x00FFFFFFu) | ((inRange ? sa / norm : p >> 24) << 24);
    } else {
        if (sa == 0) return K == BlurKind::kAll && inRange ? d & 0x00FFFFFFu : (K == BlurKind::kAll ? p : d);
        if (!inRange) return K == BlurKind::kAll ? p : (d & 0xFF000000u) | (p & 0x00FFFFFFu);
        const uint32_t colour = (static_cast<uint32_t>(s.Red() / sa) << 16) |
                                (static_cast<uint32_t>(s.Green() / sa) << 8) | static_cast<uint32_t>(s.Blue() / sa);
        return K == BlurKind::kAll ? ((sa / norm) << 24) | colour : (d & 0xFF000000u) | colour;
    }
}

// Trims a clipped inner-kernel region so that the source reaches `reach`
// pixels left of and above every centre and reach + 1 right of and below it.
// False when nothing is left.
inline bool TrimToReach(const CSprite& src, int32_t& dx, int32_t& dy, int32_t& sx, int32_t& sy, int32_t& w,
                        int32_t& h, int32_t reach) noexcept {
    if (sx < reach) {
        dx += reach - sx, w -= reach - sx, sx = reach;
    }
    if (sy < reach) {
        dy += reach - sy, h -= reach - sy, sy = reach;
    }
    if (src.GetWidth() - sx - w - 1 < reach) w = src.GetWidth() - sx - reach - 1;
    if (src.GetHeight() - sy - h - 1 < reach) h = src.GetHeight() - sy - reach - 1;
    return w >= 1 && h >= 1;
}

// The raster work sprite holding the sprite's pixels from (x - reach,
// y - reach), w + 2 reach + 1 by h + 2 reach + 1 of them, every coordinate
// clamped to the sprite's image (beyond an edge its nearest pixel, beyond a
// corner the corner pixel); the work sprite only grows. Null, nothing copied,
// when the work sprite is the sprite itself or cannot be given that size.
CSprite* PaddedWorkCopy(const CSprite& s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t reach);

}  // namespace blur_support
