// The mapping-matrix and affine kinds (see MappingRender.h).
//
// Supersampled drawing works on the visible part of the factor's rectangle
// only: each destination pixel's mapping depends on its offset from the centre
// alone, so the scratch canvas need not cover pixels the canvas clips away. At
// factor k the rectangle's geometry (its size, the centre relative to its
// corner, the band and ring radii, the affine move and scales) is taken k times
// and the matrix columns measured in pixels divided by k; the scratch is then
// reduced by k and laid over the canvas.
#include "document/renderer/MappingRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "document/renderer/RenderMessages.h"
#include "foundation/util/Saturate.h"
#include "raster/filter/MappingMatrix.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace mapping_render {
namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
// The affine draws hold every forward matrix entry to this magnitude.
constexpr double kAffineEntryLimit = 128.0;

bool MappingNoMemory(FactorFrame& frame) {
    AppendRenderText(frame.ErrorText(), render_text::kNoMemoryToDraw);
    return false;
}

// The factor's rectangle and the part of it the canvas shows.
struct MappingRect {
    int32_t x, y, w, h;     // as the frame scaled them
    int32_t vx, vy, vw, vh;  // clipped to the canvas; vw = vh = 0 when nothing shows
};
MappingRect RectOf(const FactorFrame& frame) {
    MappingRect r{frame.X[0], frame.Y[0], frame.X[1], frame.Y[1], frame.X[0], frame.Y[0], frame.X[1], frame.Y[1]};
    frame.Canvas().ClipRect(r.vx, r.vy, r.vw, r.vh);
    return r;
}

// The scratch canvas at (k w) x (k h) for the visible part at factor k.
bool SizeMappingScratch(FactorFrame& frame, const MappingRect& r, int32_t k) {
    return frame.Context().Scratch.ResizeUncleared(k * r.vw, k * r.vh) || MappingNoMemory(frame);
}

void ReduceMappingScratch(CSprite& scratch, int32_t k, int32_t w, int32_t h) {
    if (k == 4)
        scratch.Downsample4x4(0, 0, w, h);
    else
        scratch.Downsample2x2(0, 0, w, h);
}

// ---- XYMappingMatrix and RAMappingMatrix ----

// The values of a mapping factor as its kernels take them.
struct MappingValues {
    int32_t cx, cy, scx, scy, inner, outer;
    double degrees, radiusScale, ringInner, ringOuter;
};

// One entry-point call: onto the canvas (ToTarget) or into the scratch.
void CallMappingEntry(mapping::Basis basis, CSprite& target, bool toScratch, bool tiling, int32_t x, int32_t y,
                      int32_t w, int32_t h, const MappingValues& v, const CSprite& source, const int32_t* packed,
                      int32_t count) {
    const int32_t sw = source.GetWidth(), sh = source.GetHeight();
    if (basis == mapping::Basis::XY) {
        const auto entry =
            toScratch ? (tiling ? &CSprite::XYMappingMatrixToScratchOpt2 : &CSprite::XYMappingMatrixToScratch)
                      : (tiling ? &CSprite::XYMappingMatrixToTargetOpt2 : &CSprite::XYMappingMatrixToTarget);
        (target.*entry)(x, y, w, h, v.cx, v.cy, source, 0, 0, sw, sh, v.scx, v.scy, v.inner, v.outer, v.degrees, packed,
                        count);
    } else {
        const auto entry =
            toScratch ? (tiling ? &CSprite::RAMappingMatrixToScratchOpt2 : &CSprite::RAMappingMatrixToScratch)
                      : (tiling ? &CSprite::RAMappingMatrixToTargetOpt2 : &CSprite::RAMappingMatrixToTarget);
        (target.*entry)(x, y, w, h, v.cx, v.cy, source, 0, 0, sw, sh, v.scx, v.scy, v.inner, v.outer, v.degrees,
                        v.radiusScale, packed, count, v.ringInner, v.ringOuter);
    }
}

bool DrawMappingKind(FactorFrame& frame, mapping::Basis basis) {
    const QDXFactor& f = frame.Factor;
    const bool xy = basis == mapping::Basis::XY;
    const int32_t* full = xy ? f.XYMatrix.Get() : f.RAMatrix.Get();
    const uint32_t options = f.Options;
    const bool tiling = (options & 2u) != 0;
    const CSprite& source = *frame.SourceCanvas;
    MappingValues v{frame.X[2], frame.Y[2], frame.X[3], frame.Y[3], frame.X[4], frame.Y[4],
                    f.Real1 * kDegreesPerRadian, xy ? 1.0 : f.Real8, f.Real11, f.Real12};
    const MappingRect r = RectOf(frame);
    const int32_t k = frame.Fast ? 1 : SupersampleFactor(r.vw, r.vh);
    int32_t packed[mapping::kCoefficients];

    if (k == 1) {
        const int32_t count = MappingMatrix::Prepare(basis, full, options, frame.Opacity, 1, &v.radiusScale, packed);
        CallMappingEntry(basis, frame.Canvas(), false, tiling, r.x, r.y, r.w, r.h, v, source, packed, count);
        return true;
    }
    if (r.vw <= 0 || r.vh <= 0) return true;
    if (!SizeMappingScratch(frame, r, k)) return false;
    const int32_t count = MappingMatrix::Prepare(basis, full, options, frame.Opacity, k, &v.radiusScale, packed);
    v.cx = SaturateToInt32(int64_t{k} * (int64_t{v.cx} - r.vx));
    v.cy = SaturateToInt32(int64_t{k} * (int64_t{v.cy} - r.vy));
    v.inner = SaturateToInt32(int64_t{k} * v.inner);
    v.outer = SaturateToInt32(int64_t{k} * v.outer);
    v.ringInner *= k;
    v.ringOuter *= k;
    CSprite& scratch = frame.Context().Scratch;
    const int32_t kw = k * r.vw, kh = k * r.vh;
    CallMappingEntry(basis, scratch, true, tiling, 0, 0, kw, kh, v, source, packed, count);
    if (!IsRasterReady()) return true;
    ReduceMappingScratch(scratch, k, kw, kh);
    DrawSpriteMixAlpha(frame.Canvas(), r.vx, r.vy, scratch, 0, 0, r.vw, r.vh);
    return true;
}

// ---- AffineTransform ----

// The largest factor up to k at which no forward entry of the enlarged affine
// map reaches the draws' limit: every entry is at most
// sqrt(2) x max |scale| x (1 + max |shear|) in magnitude, and an entry held to
// the limit in the scratch would shrink the picture against fast drawing.
int32_t AffineFactor(int32_t k, const QDXFactor& f) noexcept {
    const double bound = std::sqrt(2.0) * std::max(std::fabs(f.Real4), std::fabs(f.Real5)) *
                         (1.0 + std::max(std::fabs(f.Real9), std::fabs(f.Real10)));
    while (k > 1 && k * bound > kAffineEntryLimit) k /= 2;
    return k;
}

bool DrawAffineKind(FactorFrame& frame) {
    const QDXFactor& f = frame.Factor;
    if (frame.Opacity == 0) return true;
    const bool tiling = (f.Options & 0x10000u) != 0;
    const int32_t order = static_cast<int32_t>(f.Options & 0xFFFFu);
    const CSprite& source = *frame.SourceCanvas;
    const int32_t sw = source.GetWidth(), sh = source.GetHeight();
    const int32_t cx = frame.X[2], cy = frame.Y[2], scx = frame.X[3], scy = frame.Y[3];
    const double moveX = frame.X[4], moveY = frame.Y[4];
    const MappingRect r = RectOf(frame);
    const int32_t k = frame.Fast ? 1 : AffineFactor(SupersampleFactor(r.vw, r.vh), f);

    if (k == 1) {
        const auto draw = tiling ? &CSprite::DrawAffineXYMatrixBlendOpt : &CSprite::DrawAffineXYMatrixBlend;
        (frame.Canvas().*draw)(r.x, r.y, r.w, r.h, cx, cy, source, 0, 0, sw, sh, scx, scy, frame.Opacity, f.Real4,
                               f.Real5, f.Real1, f.Real9, f.Real10, moveX, moveY, order);
        return true;
    }
    if (r.vw <= 0 || r.vh <= 0) return true;
    if (!SizeMappingScratch(frame, r, k)) return false;
    CSprite& scratch = frame.Context().Scratch;
    const int32_t kw = k * r.vw, kh = k * r.vh;
    const auto draw = tiling ? &CSprite::DrawAffineXYMatrixOpt : &CSprite::DrawAffineXYMatrix;
    (scratch.*draw)(0, 0, kw, kh, SaturateToInt32(int64_t{k} * (int64_t{cx} - r.vx)),
                    SaturateToInt32(int64_t{k} * (int64_t{cy} - r.vy)), source, 0, 0, sw, sh, scx, scy, k * f.Real4,
                    k * f.Real5, f.Real1, f.Real9, f.Real10, k * moveX, k * moveY, order);
    if (!IsRasterReady()) return true;
    ReduceMappingScratch(scratch, k, kw, kh);
    frame.Canvas().DrawAlphaOpacityIfReady(r.vx, r.vy, scratch, 0, 0, r.vw, r.vh, frame.Opacity);
    return true;
}

}  // namespace

int32_t SupersampleFactor(int64_t w, int64_t h) noexcept {
    if (w <= 0 || h <= 0) return 4;
    for (int32_t k = 4; k > 1; k /= 2) {
        const int64_t kw = k * w, kh = k * h;
        if (kw <= INT32_MAX && kh <= INT32_MAX && kw * kh <= kSupersampleBudgetPixels &&
            IsSpriteSizeAllowed(static_cast<int32_t>(kw), static_cast<int32_t>(kh)))
            return k;
    }
    return 1;
}

bool XYMappingMatrix(FactorFrame& frame) {
    return DrawMappingKind(frame, mapping::Basis::XY);
}

bool RAMappingMatrix(FactorFrame& frame) {
    return DrawMappingKind(frame, mapping::Basis::RA);
}

bool AffineTransform(FactorFrame& frame) {
    return DrawAffineKind(frame);
}

}  // namespace mapping_render
