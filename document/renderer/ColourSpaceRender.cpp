// The colour-model draws: ColorSpace forms and the compositing inside a colour model.
// The resized and rotated ColorSpace forms are TransformDraw.cpp's.
//
// The compositing kinds 391-394 draw the source rectangle at its own size,
// mixing inside the colour model the option value names (0 HSV, 1 HSL,
// 2 HSLY); the range forms change only destination pixels inside the six
// component windows. A model outside 0..2 draws nothing and succeeds, as for
// every colour-model kind.
#include <algorithm>
#include <cstdint>

#include "document/renderer/RenderTable.h"
#include "document/renderer/SourceDraw.h"
#include "document/renderer/TransformDraw.h"

namespace {

using RangeKernel = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t, int32_t,
                                      int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t);

template <source_draw::OpacityKernel Hsv, source_draw::OpacityKernel Hsl, source_draw::OpacityKernel Hsly>
bool ColourModelBlend(FactorFrame& frame) {
    const source_draw::OpacityKernel kernel = source_draw::ChooseColourModel(frame, Hsv, Hsl, Hsly);
    if (kernel == nullptr || !IsRasterReady()) return true;
    const source_draw::Rect r = source_draw::DrawRect(frame);
    (frame.Canvas().*kernel)(r.x, r.y, *frame.SourceCanvas, r.sx, r.sy, r.w, r.h, frame.Opacity);
    return true;
}

// The windows reach the kernel in text order: each low bound (SpaceParam)
// before its high bound (RangeParam), hue, saturation, third component.
template <RangeKernel Hsv, RangeKernel Hsl, RangeKernel Hsly>
bool ColourModelRangeBlend(FactorFrame& frame) {
    const RangeKernel kernel = source_draw::ChooseColourModel(frame, Hsv, Hsl, Hsly);
    if (kernel == nullptr || !IsRasterReady()) return true;
    const source_draw::Rect r = source_draw::DrawRect(frame);
    const QDXFactor& f = frame.Factor;
    (frame.Canvas().*kernel)(r.x, r.y, *frame.SourceCanvas, r.sx, r.sy, r.w, r.h, f.SpaceParam1, f.RangeParam1,
                             f.SpaceParam2, f.RangeParam2, f.SpaceParam3, f.RangeParam3, frame.Opacity);
    return true;
}

using ShiftDrawKernel = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t, int32_t,
                                          int32_t, int32_t, int32_t);

// The plain ColorSpace forms. The scratch canvas takes the source object's
// requested size first for all ten kinds, so that a size it cannot take fails
// them alike. Copy and CopyC shift the source rectangle straight onto the
// canvas; the other kinds shift it into the scratch at the same place and draw
// it from there with the kind's plain kernel. A model other than 0, 1 and 2
// draws nothing.
template <transform_draw::DrawKind K>
bool ColourSpaceShiftBranch(FactorFrame& frame) {
    using namespace transform_draw;
    CSprite& scratch = frame.Context().Scratch;
    if (!SizeScratch(frame, scratch, frame.Source->Width, frame.Source->Height)) return false;
    const uint32_t model = frame.Factor.Options;
    if (model > 2) return true;
    const Shifts s = ShiftsOf(frame.Factor);
    source_draw::Rect r = source_draw::DrawRect(frame);
    const CSprite& source = *frame.SourceCanvas;
    if constexpr (K == kCopy || K == kCopyC) {
        using ReadyKernel = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t, int32_t,
                                              int16_t, int16_t, int16_t);
        constexpr ReadyKernel kCopyKernels[3] = {&CSprite::AdjustHSVCopyIfReady, &CSprite::AdjustHSLCopyIfReady,
                                                 &CSprite::AdjustHSLYCopyIfReady};
        constexpr ShiftDrawKernel kColourKernels[3] = {&CSprite::AdjustHSVColorOnly, &CSprite::AdjustHSLColorOnly,
                                                       &CSprite::AdjustHSLYColorOnly};
        if constexpr (K == kCopy) {
            (frame.Canvas().*kCopyKernels[model])(r.x, r.y, r.w, r.h, source, r.sx, r.sy, int16_t(s.a), int16_t(s.b),
                                                  int16_t(s.c));
        } else {
            if (!IsRasterReady()) return true;
            (frame.Canvas().*kColourKernels[model])(r.x, r.y, r.w, r.h, source, r.sx, r.sy, s.a, s.b, s.c);
        }
    } else {
        if (!IsRasterReady()) return true;
        // Only the part of the source rectangle inside the source canvas is
        // shifted into the scratch; drawing it alone keeps the scratch's
        // earlier pixels out when the canvas is smaller than its requested size.
        // 64-bit, since a corner far outside moves the point as far.
        int64_t x = r.x, y = r.y, sx = r.sx, sy = r.sy, w = r.w, h = r.h;
        if (sx < 0) x -= sx, w += sx, sx = 0;
        if (sy < 0) y -= sy, h += sy, sy = 0;
        w = std::min<int64_t>(w, source.GetWidth() - sx);
        h = std::min<int64_t>(h, source.GetHeight() - sy);
        if (w <= 0 || h <= 0 || x > INT32_MAX || y > INT32_MAX) return true;
        r = {int32_t(x), int32_t(y), int32_t(sx), int32_t(sy), int32_t(w), int32_t(h)};
        (scratch.*ModelShiftCopy(model))(r.sx, r.sy, r.w, r.h, source, r.sx, r.sy, s.a, s.b, s.c);
        DrawPlainKind(K, frame.Canvas(), r.x, r.y, scratch, r.sx, r.sy, r.w, r.h, frame.Opacity);
    }
    return true;
}

constexpr RenderRow kColourSpaceRows[] = {
    {301, ColourSpaceShiftBranch<transform_draw::kCopy>},  // CopyColorSpace(
    {302, ColourSpaceShiftBranch<transform_draw::kAlpha>},  // AlphaColorSpace(
    {303, ColourSpaceShiftBranch<transform_draw::kBlend>},  // BlendColorSpace(
    {304, ColourSpaceShiftBranch<transform_draw::kLayer>},  // LayerColorSpace(
    {305, ColourSpaceShiftBranch<transform_draw::kBack>},  // BackColorSpace(
    {316, ColourSpaceShiftBranch<transform_draw::kCopyC>},  // CopyColorSpaceC(
    {317, ColourSpaceShiftBranch<transform_draw::kAlphaC>},  // AlphaColorSpaceC(
    {318, ColourSpaceShiftBranch<transform_draw::kBlendC>},  // BlendColorSpaceC(
    {319, ColourSpaceShiftBranch<transform_draw::kLayerC>},  // LayerColorSpaceC(
    {320, ColourSpaceShiftBranch<transform_draw::kBackC>},  // BackColorSpaceC(
    {331, transform_draw::ResizeColourSpaceBranch<transform_draw::kCopy>},  // ResizeColorSpace(
    {332, transform_draw::ResizeColourSpaceBranch<transform_draw::kAlpha>},  // ResizeAlphaColorSpace(
    {333, transform_draw::ResizeColourSpaceBranch<transform_draw::kBlend>},  // ResizeBlendColorSpace(
    {334, transform_draw::ResizeColourSpaceBranch<transform_draw::kLayer>},  // ResizeLayerColorSpace(
    {335, transform_draw::ResizeColourSpaceBranch<transform_draw::kBack>},  // ResizeBackColorSpace(
    {346, transform_draw::ResizeColourSpaceBranch<transform_draw::kCopyC>},  // ResizeColorSpaceC(
    {347, transform_draw::ResizeColourSpaceBranch<transform_draw::kAlphaC>},  // ResizeAlphaColorSpaceC(
    {348, transform_draw::ResizeColourSpaceBranch<transform_draw::kBlendC>},  // ResizeBlendColorSpaceC(
    {349, transform_draw::ResizeColourSpaceBranch<transform_draw::kLayerC>},  // ResizeLayerColorSpaceC(
    {350, transform_draw::ResizeColourSpaceBranch<transform_draw::kBackC>},  // ResizeBackColorSpaceC(
    {361, transform_draw::RotateColourSpaceBranch<transform_draw::kCopy>},  // RotateColorSpace(
    {362, transform_draw::RotateColourSpaceBranch<transform_draw::kAlpha>},  // RotateAlphaColorSpace(
    {363, transform_draw::RotateColourSpaceBranch<transform_draw::kBlend>},  // RotateBlendColorSpace(
    {364, transform_draw::RotateColourSpaceBranch<transform_draw::kLayer>},  // RotateLayerColorSpace(
    {365, transform_draw::RotateColourSpaceBranch<transform_draw::kBack>},  // RotateBackColorSpace(
    {376, transform_draw::RotateColourSpaceBranch<transform_draw::kCopyC>},  // RotateColorSpaceC(
    {377, transform_draw::RotateColourSpaceBranch<transform_draw::kAlphaC>},  // RotateAlphaColorSpaceC(
    {378, transform_draw::RotateColourSpaceBranch<transform_draw::kBlendC>},  // RotateBlendColorSpaceC(
    {379, transform_draw::RotateColourSpaceBranch<transform_draw::kLayerC>},  // RotateLayerColorSpaceC(
    {380, transform_draw::RotateColourSpaceBranch<transform_draw::kBackC>},  // RotateBackColorSpaceC(
    {391, ColourModelBlend<&CSprite::ColorSpaceAlphaBlendHSV, &CSprite::ColorSpaceAlphaBlendHSL,
                          &CSprite::ColorSpaceAlphaBlendHSLY>},  // ColorSpaceAlphaBlend(
    {392, ColourModelRangeBlend<&CSprite::ColorSpaceRangeAlphaBlendHSV, &CSprite::ColorSpaceRangeAlphaBlendHSL,
                               &CSprite::ColorSpaceRangeAlphaBlendHSLY>},  // ColorSpaceRangeAlphaBlend(
    {393, ColourModelBlend<&CSprite::ColorSpaceAlphaBlendCHSV, &CSprite::ColorSpaceAlphaBlendCHSL,
                          &CSprite::ColorSpaceAlphaBlendCHSLY>},  // ColorSpaceAlphaBlendC(
    {394, ColourModelRangeBlend<&CSprite::ColorSpaceRangeAlphaBlendCHSV, &CSprite::ColorSpaceRangeAlphaBlendCHSL,
                               &CSprite::ColorSpaceRangeAlphaBlendCHSLY>},  // ColorSpaceRangeAlphaBlendC(
};

}  // namespace

const RenderFamily kColourSpaceRender = MakeRenderFamily(kColourSpaceRows);
