// The quadrilateral transform: the whole source laid onto four corners by
// forward mapping (see ProjectiveMembers.inc).
//
// Source pixel (i, j) goes to the bilinear blend of the corners at
// (i / W, j / H). Along a source row the blend is linear in i, so the walk
// steps it: the row start moves down the left edge by (e) per row, and the
// column step (f), which is the top edge's step in the first row and the
// bottom edge's in the last, changes by (t) per row. Row-start positions are
// 16.16 in 32-bit words, the column steps 16.48 in 64-bit words used by their
// high half; both wrap, which is what makes corners count modulo 65536 pixels.
// The divisor of t is W x H, up to 2^14 x 2^31: formed in 64 bits.
//
// A destination position is tested against the destination's full size as
// unsigned 16.16, so negative positions (wrapped to large ones) fall outside;
// a destination 65536 pixels wide or more takes every wrapped position.
#include <cstdint>

#include "raster/blend/KernelFrame.h"
#include "raster/surface/sprite/PixelRules.h"
#include "raster/surface/sprite/Sprite.h"

namespace quad {
namespace {

// ---- Write rules: the source pixel s onto the destination pixel d ----

struct WriteVisible {
    void operator()(uint32_t& d, uint32_t s) const noexcept {
        if ((s & pixel::kAlphaBits) != 0) d = s;
    }
};
struct WriteAll {
    void operator()(uint32_t& d, uint32_t s) const noexcept { d = s; }
};
struct WriteAlpha {
    blend::AlphaMethod<blend::SourceColour, blend::Form::Full> op;
    void operator()(uint32_t& d, uint32_t s) const noexcept { d = op(s, d); }
};
struct WriteMaxAlpha {
    void operator()(uint32_t& d, uint32_t s) const noexcept {
        if ((s >> 24) > (d >> 24)) d = s;
    }
};

constexpr int32_t kWidthLimit = 16384;

// a - b taken modulo 65536 as a signed 16-bit value.
int32_t Difference16(uint32_t a, uint32_t b) noexcept { return static_cast<int16_t>(static_cast<uint16_t>(a - b)); }

struct Corners {
    uint32_t xa, ya, xb, yb, xc, yc, xd, yd;  // top-left, top-right, bottom-left, bottom-right
};

template <class Rule>
void Walk(CSprite& target, const CSprite& source, const Corners& k, uint32_t flags, const Rule& rule) {
    const int32_t W = source.GetWidth(), H = source.GetHeight();
    if (W <= 0 || W >= kWidthLimit || H <= 0 || !source.HasImage()) return;
    if (target.GetWidth() <= 0 || target.GetHeight() <= 0 || !target.HasImage()) return;

    uint32_t ex = static_cast<uint32_t>(static_cast<int32_t>(Difference16(k.xc, k.xa) * 65536) / H);
    uint32_t ey = static_cast<uint32_t>(static_cast<int32_t>(Difference16(k.yc, k.ya) * 65536) / H);
    uint64_t fx = static_cast<uint64_t>((int64_t{Difference16(k.xb, k.xa)} * (int64_t{1} << 48)) / W);
    uint64_t fy = static_cast<uint64_t>((int64_t{Difference16(k.yb, k.ya)} * (int64_t{1} << 48)) / W);
    const int64_t area = int64_t{W} * H;
    const int32_t twistX = static_cast<int16_t>(static_cast<uint16_t>(k.xa - k.xb - k.xc + k.xd));
    const int32_t twistY = static_cast<int16_t>(static_cast<uint16_t>(k.ya - k.yb - k.yc + k.yd));
    uint64_t tx = static_cast<uint64_t>((int64_t{twistX} * (int64_t{1} << 48)) / area);
    uint64_t ty = static_cast<uint64_t>((int64_t{twistY} * (int64_t{1} << 48)) / area);
    uint32_t sx = k.xa << 16, sy = k.ya << 16;

    const uint32_t* const sourcePixels = source.GetPixels();
    int64_t row = 0;  // offset of the source row being walked
    int64_t rowStep = source.GetStride();
    if ((flags & 1) != 0) {
        const uint32_t last = static_cast<uint32_t>(H - 1);
        sx += last * ex;
        sy += last * ey;
        fx += last * tx;
        fy += last * ty;
        row = int64_t{H - 1} * rowStep;
        ex = 0u - ex;
        ey = 0u - ey;
        tx = 0u - tx;
        ty = 0u - ty;
        rowStep = -rowStep;
    }
    const bool fromRight = (flags & 2) != 0;

    // Bounds as unsigned 16.16; 2^32 (every position) for 65536 pixels or more.
    const uint64_t boundX = uint64_t{static_cast<uint32_t>(target.GetWidth())} << 16;
    const uint64_t boundY = uint64_t{static_cast<uint32_t>(target.GetHeight())} << 16;
    const int64_t stride = target.GetStride();
    uint32_t* const pixels = target.GetPixels();

    for (int32_t j = 0; j < H; ++j, row += rowStep, sx += ex, sy += ey, fx += tx, fy += ty) {
        uint32_t cx = static_cast<uint32_t>(fx >> 32), cy = static_cast<uint32_t>(fy >> 32);
        uint32_t x = sx, y = sy;
        int32_t i = 0, di = 1;
        if (fromRight) {
            x += static_cast<uint32_t>(W - 1) * cx;
            y += static_cast<uint32_t>(W - 1) * cy;
            cx = 0u - cx;
            cy = 0u - cy;
            i = W - 1;
            di = -1;
        }
        for (int32_t n = 0; n < W; ++n, i += di, x += cx, y += cy) {
            if (x < boundX && y < boundY) rule(pixels[int64_t{y >> 16} * stride + (x >> 16)], sourcePixels[row + i]);
        }
    }
}

}  // namespace
}  // namespace quad

#define OC_QUAD_DEFINE(Name, Rule)                                                                        \
    void CSprite::Name(const CSprite& source, int32_t xTopLeft, int32_t yTopLeft, int32_t xTopRight,      \
                       int32_t yTopRight, int32_t xBottomLeft, int32_t yBottomLeft, int32_t xBottomRight, \
                       int32_t yBottomRight, uint32_t flags) {                                            \
        const quad::Corners k{static_cast<uint32_t>(xTopLeft),     static_cast<uint32_t>(yTopLeft),       \
                              static_cast<uint32_t>(xTopRight),    static_cast<uint32_t>(yTopRight),      \
                              static_cast<uint32_t>(xBottomLeft),  static_cast<uint32_t>(yBottomLeft),    \
                              static_cast<uint32_t>(xBottomRight), static_cast<uint32_t>(yBottomRight)};  \
        quad::Walk(*this, source, k, flags, quad::Rule{});                                                \
    }

OC_QUAD_DEFINE(TransformToQuad, WriteVisible)
OC_QUAD_DEFINE(TransformToQuadCopy, WriteAll)
OC_QUAD_DEFINE(TransformToQuadAlpha, WriteAlpha)
OC_QUAD_DEFINE(TransformToQuadMaxAlpha, WriteMaxAlpha)

#undef OC_QUAD_DEFINE
