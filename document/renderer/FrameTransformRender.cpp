// The frame, transform and 3D kinds (see FrameTransformRender.h).
//
// Arguments as the frame prepares them: x0, y0, x1, y1, x4, y4 scaled by the
// object's scales; x2, y2, x3, y3 as written (these kinds lie above 200, where
// they are positions inside the source), except where a kind below says that
// it scales them itself. The source size srcW x srcH is the source object's
// requested size. The reals Real1..Real3 are the three angles of the 3D kinds,
// Real4 and Real5 the plane's scales, Real11 the depth and Real12 the
// perspective distance.
//
// Supersampling: the kinds that draw through the scratch canvas draw at k
// times the canvas size and reduce by k x k (k = 4, 2 or 1); the choice keeps
// every enlarged image within the sprite size rule, so a valid canvas is
// always drawn. A scratch canvas that still cannot be sized (no memory, or a
// raster library not started) fails the factor with the out-of-memory
// message, before anything is drawn onto the canvas.
#include "document/renderer/FrameTransformRender.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "document/model/QDXCtrl.h"
#include "document/renderer/RenderMessages.h"
#include "document/renderer/ShapeRender.h"
#include "document/renderer/TransformDraw.h"
#include "foundation/util/Saturate.h"
#include "raster/filter/Homography.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace frame_transform {
namespace {

// "フレーム設定が正しくありません。\n": the cuts of a DrawFrame lie outside its source.
constexpr char kBadFrameCuts[] = "\x83t\x83\x8C\x81[\x83\x80\x90\xDD\x92\xE8\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0"
                                 "\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";
// "描画モードが正しく設定されていないため、描画できません\n": an ExInfo mode outside 0..9.
constexpr char kBadDrawMode[] = "\x95`\x89\xE6\x83\x82\x81[\x83h\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x90\xDD\x92\xE8\x82"
                                "\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xBD\x82\xDF\x81\x41\x95`\x89\xE6"
                                "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";
// "の参照番号2が無効です。\n" and "の参照先2はベクタパス設定を持ちません。\n": the
// second outline reference of DiagramTransform2.
constexpr char kInvalidReference2[] = "\x82\xCC\x8EQ\x8F\xC6\x94\xD4\x8D\x86\x32\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82"
                                      "\xB7\x81\x42\n";
constexpr char kNoOutline2[] = "\x82\xCC\x8EQ\x8F\xC6\x90\xE6\x32\x82\xCD\x83x\x83N\x83^\x83p\x83X\x90\xDD\x92\xE8"
                               "\x82\xF0\x8E\x9D\x82\xBF\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";

// Above this many pixels at the canvas's size the factor is 2 instead of 4.
constexpr int64_t kLargePicture = 0x400000;
// From this side on the projective kinds and the warps draw at 1x.
constexpr int32_t kLargeSide = 4096;
// The quad kernel draws nothing from a source this wide.
constexpr int64_t kQuadSourceLimit = 16384;

// The source name that turns the warps into writers of a replacement map.
constexpr char kReplacementMapName[] = "_ReplacementMap";

bool ReportNoMemory(FactorFrame& frame) {
    AppendRenderText(frame.ErrorText(), render_text::kNoMemoryToDraw);
    return false;
}

using transform_draw::SizeScratch;

// The scratch canvas reduced from k x k blocks over (0, 0, w, h) into its
// top-left corner (nothing for k = 1).
void Reduce(CSprite& scratch, int32_t k, int32_t w, int32_t h) {
    if (!IsRasterReady()) return;
    if (k == 4) scratch.Downsample4x4(0, 0, w, h);
    else if (k == 2) scratch.Downsample2x2(0, 0, w, h);
}

// The composite of the kinds with an opacity: the scratch canvas's (0, 0, w,
// h) laid over the canvas at (x, y) by the Alpha rule at the opacity (the
// block-mask kernel at full opacity when the scratch canvas has a mask).
void Composite(FactorFrame& frame, int32_t x, int32_t y, const CSprite& scratch, int32_t w, int32_t h) {
    frame.Canvas().DrawAlphaOpacityIfReady(x, y, scratch, 0, 0, w, h, frame.Opacity);
}

// ---------------------------------------------------------------------------
// DrawFrame
//
// The source is cut into nine parts by the columns x2, x3 and the rows y2, y3:
// the four corners keep their size, the edges and the centre are tiled
// (option not 0) or stretched (option 0) to fill a frame of x1 x y1 placed at
// (x0, y0). The frame is built in the scratch canvas and laid over the canvas
// at the opacity.
//
// Only the part of the frame that lands on the canvas is built: the scratch
// canvas covers that window and every part is drawn shifted by the window's
// corner, so a frame larger than the canvas (or than any earlier size of the
// scratch canvas) is drawn whole where it is seen, at a cost bounded by the
// canvas. Parts wholly outside the window are skipped, which bounds the tile
// loops as well.

struct FrameBuild {
    CSprite& scratch;
    const CSprite& source;
    int64_t fx, fy;  // the window's corner in frame coordinates
    int64_t ww, wh;  // the window's size

    bool VisibleRows(int64_t v, int64_t h) const noexcept { return h > 0 && v < fy + wh && v + h > fy; }
    bool Visible(int64_t u, int64_t v, int64_t w, int64_t h) const noexcept {
        return w > 0 && u < fx + ww && u + w > fx && VisibleRows(v, h);
    }
    // A part of the source copied at (u, v) of the frame.
    void Copy(int64_t u, int64_t v, int32_t sx, int32_t sy, int32_t w, int32_t h) const {
        if (!Visible(u, v, w, h) || !IsRasterReady()) return;
        scratch.DrawCopy(int32_t(u - fx), int32_t(v - fy), source, sx, sy, w, h);
    }
    // A part of the source stretched over (u, v, w, h) of the frame.
    void Stretch(int64_t u, int64_t v, int64_t w, int64_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) const {
        if (!Visible(u, v, w, h) || !IsRasterReady()) return;
        scratch.DrawCopyStretched(SaturateToInt32(u - fx), SaturateToInt32(v - fy), SaturateToInt32(w), SaturateToInt32(h), source,
                                  sx, sy, sw, sh);
    }
    // The first of the tiles from, from + step, ... (each step long) that
    // ends after low.
    static int64_t FirstTile(int64_t from, int64_t step, int64_t low) noexcept {
        return low >= from + step ? from + (low - from) / step * step : from;
    }
};

bool DrawFrameImpl(FactorFrame& frame) {
    CSprite& canvas = frame.Canvas();
    const int64_t x0 = frame.X[0], y0 = frame.Y[0], w = frame.X[1], h = frame.Y[1];
    const int32_t x2 = frame.X[2], y2 = frame.Y[2], x3 = frame.X[3], y3 = frame.Y[3];
    const int32_t srcW = frame.Source->Width, srcH = frame.Source->Height;

    // The window: the frame's rectangle on the canvas.
    const int64_t left = std::max<int64_t>(x0, 0), top = std::max<int64_t>(y0, 0);
    const int64_t ww = std::max<int64_t>(std::min<int64_t>(x0 + w, canvas.GetWidth()) - left, 0);
    const int64_t wh = std::max<int64_t>(std::min<int64_t>(y0 + h, canvas.GetHeight()) - top, 0);
    CSprite& scratch = frame.Context().Scratch;
    if (!scratch.RecreateIfReady(int32_t(ww), int32_t(wh))) return ReportNoMemory(frame);
    if (!(1 <= x2 && x2 < x3 && x3 < srcW && 1 <= y2 && y2 < y3 && y3 < srcH)) {
        AppendRenderText(frame.ErrorText(), kBadFrameCuts);
        return false;
    }
    if (ww == 0 || wh == 0 || !IsRasterReady()) return true;

    const int32_t L = x2, cw = x3 - x2, R = srcW - x3;
    const int32_t T = y2, ch = y3 - y2, B = srcH - y3;
    const int64_t rx = w - R, by = h - B;  // the right column's left edge, the bottom row's top
    const int64_t mw = rx - L, mh = by - T;
    const FrameBuild f{scratch, *frame.SourceCanvas, left - x0, top - y0, ww, wh};

    if (frame.Factor.Options != 0) {
        // Tiles from L (T) on while they start before rx (by); the part drawn
        // after the last one cuts it. Only tiles reaching into the window.
        const int64_t uFirst = FrameBuild::FirstTile(L, cw, f.fx);
        const int64_t uEnd = std::min(rx, f.fx + ww);
        auto row = [&](int64_t v, int32_t sy, int32_t height) {
            if (!f.VisibleRows(v, height)) return;
            f.Copy(0, v, 0, sy, L, height);
            for (int64_t u = uFirst; u < uEnd; u += cw) f.Copy(u, v, x2, sy, cw, height);
            f.Copy(rx, v, x3, sy, R, height);
        };
        row(0, 0, T);
        const int64_t vEnd = std::min(by, f.fy + wh);
        for (int64_t v = FrameBuild::FirstTile(T, ch, f.fy); v < vEnd; v += ch) row(v, y2, ch);
        row(by, y3, B);
    } else {
        f.Copy(0, 0, 0, 0, L, T);
        if (mw > 0) f.Stretch(L, 0, mw, T, x2, 0, cw, T);
        f.Copy(rx, 0, x3, 0, R, T);
        if (mh > 0) {
            f.Stretch(0, T, L, mh, 0, y2, L, ch);
            if (mw > 0) f.Stretch(L, T, mw, mh, x2, y2, cw, ch);
            f.Stretch(rx, T, R, mh, x3, y2, R, ch);
        }
        f.Copy(0, by, 0, y3, L, B);
        if (mw > 0) f.Stretch(L, by, mw, B, x2, y3, cw, B);
        f.Copy(rx, by, x3, y3, R, B);
    }
    Composite(frame, int32_t(left), int32_t(top), scratch, int32_t(ww), int32_t(wh));
    return true;
}

// ---------------------------------------------------------------------------
// ExInfo: the whole source stretched over (x0, y0, x1, y1) with the kernel of
// the mode (the option value); the Copy forms take no opacity.

using StretchedFn = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t,
                                      int32_t);
using StretchedOpacityFn = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t, int32_t,
                                             int32_t, int32_t, uint8_t);
struct ExInfoKernel {
    StretchedFn plain;
    StretchedOpacityFn withOpacity;
};
using S = CSprite;
constexpr ExInfoKernel kExInfoKernels[10] = {
    {&S::DrawCopyStretched, nullptr},          {nullptr, &S::DrawAlphaStretchedOpacity},
    {nullptr, &S::DrawBlendStretched},         {nullptr, &S::DrawLayerStretchedOpacity},
    {nullptr, &S::DrawBackStretchedOpacity},   {&S::DrawCopyCStretched, nullptr},
    {nullptr, &S::DrawAlphaCStretchedOpacity}, {nullptr, &S::DrawBlendCStretched},
    {nullptr, &S::DrawLayerCStretchedOpacity}, {nullptr, &S::DrawBackCStretchedOpacity},
};

bool ExInfoImpl(FactorFrame& frame) {
    const uint32_t mode = frame.Factor.Options;
    if (mode >= 10) {
        AppendRenderText(frame.ErrorText(), kBadDrawMode);
        return false;
    }
    if (!IsRasterReady()) return true;
    const ExInfoKernel& k = kExInfoKernels[mode];
    CSprite& canvas = frame.Canvas();
    const CSprite& source = *frame.SourceCanvas;
    const int32_t srcW = frame.Source->Width, srcH = frame.Source->Height;
    if (k.plain != nullptr)
        (canvas.*k.plain)(frame.X[0], frame.Y[0], frame.X[1], frame.Y[1], source, 0, 0, srcW, srcH);
    else
        (canvas.*k.withOpacity)(frame.X[0], frame.Y[0], frame.X[1], frame.Y[1], source, 0, 0, srcW, srcH,
                                frame.Opacity);
    return true;
}

// ---------------------------------------------------------------------------
// Transform and HomographyTransform: the whole source onto the quadrilateral
// (x0, y0) top-left, (x1, y1) top-right, (x2, y2) bottom-left, (x3, y3)
// bottom-right.

struct Quad {
    int32_t x[4], y[4];
};

// The four corners in canvas pixels. The frame leaves x2, y2, x3, y3 as
// written (for the source-drawing kinds they are positions in the source);
// here they are canvas positions like x0, y0, x1, y1, so they take the
// object's scales too: a scaled object gets its whole quad scaled, not only
// the top edge.
Quad QuadOf(const FactorFrame& frame) noexcept {
    const FactorCall& call = frame.Call;
    return {{frame.X[0], frame.X[1], ScaleCoordinate(frame.X[2], call.ScaleX), ScaleCoordinate(frame.X[3], call.ScaleX)},
            {frame.Y[0], frame.Y[1], ScaleCoordinate(frame.Y[2], call.ScaleY), ScaleCoordinate(frame.Y[3], call.ScaleY)}};
}

// v times a factor, wrapped to 32 bits: the quad kernel reads only the low
// 16 bits of a corner.
int32_t Times(int32_t v, int32_t factor) noexcept { return static_cast<int32_t>(int64_t{v} * factor); }

void DrawQuad(CSprite& target, const CSprite& source, const Quad& q, int32_t factor, uint32_t flags) {
    target.TransformToQuad(source, Times(q.x[0], factor), Times(q.y[0], factor), Times(q.x[1], factor),
                           Times(q.y[1], factor), Times(q.x[2], factor), Times(q.y[2], factor), Times(q.x[3], factor),
                           Times(q.y[3], factor), flags);
}

int64_t SquaredLength(const Quad& q, int from, int to) noexcept {
    const int64_t dx = int64_t{q.x[to]} - q.x[from], dy = int64_t{q.y[to]} - q.y[from];
    return dx * dx + dy * dy;
}

// Whether an edge of the quad is longer than the source's matching side
// (squares in 64 bits: no edge length wraps).
bool Magnifies(const Quad& q, int64_t srcW, int64_t srcH) noexcept {
    const int64_t horizontal = std::max(SquaredLength(q, 0, 1), SquaredLength(q, 2, 3));
    const int64_t vertical = std::max(SquaredLength(q, 0, 2), SquaredLength(q, 1, 3));
    return horizontal > srcW * srcW || vertical > srcH * srcH;
}

// Forward mapping leaves holes where the quad is larger than the source, so
// outside fast drawing the source is enlarged m times first and the quad
// drawn at m times the canvas (m / 2 when it magnifies), then reduced. The
// result is laid over the canvas by the Alpha rule; Transform has no opacity.
bool TransformImpl(FactorFrame& frame) {
    CSprite& canvas = frame.Canvas();
    const int32_t cW = canvas.GetWidth(), cH = canvas.GetHeight();
    const int32_t srcW = frame.Source->Width, srcH = frame.Source->Height;
    const CSprite& source = *frame.SourceCanvas;
    const Quad q = QuadOf(frame);
    const uint32_t flags = frame.Factor.Options;
    RenderContext& context = frame.Context();
    const int32_t m = frame.Fast ? 1 : TransformFactor(srcW, srcH, cW, cH);
    if (m == 1) {
        CSprite& scratch = context.Scratch;
        if (!SizeScratch(frame, scratch, cW, cH)) return false;
        if (IsRasterReady()) {
            scratch.FillRect(0, 0, cW, cH, 0);
            DrawQuad(scratch, source, q, 1, flags);
        }
        DrawSpriteMixAlpha(canvas, 0, 0, scratch, 0, 0, cW, cH);
        return true;
    }
    CSprite& enlarged = context.Scratch;
    CSprite& result = context.Scratch2;
    if (!SizeScratch(frame, enlarged, int64_t{m} * srcW, int64_t{m} * srcH) ||
        !SizeScratch(frame, result, int64_t{m} * cW, int64_t{m} * cH))
        return false;
    if (IsRasterReady()) {
        enlarged.DrawCopyStretched(0, 0, m * srcW, m * srcH, source, 0, 0, srcW, srcH);
        result.FillRect(0, 0, m * cW, m * cH, 0);
        if (!Magnifies(q, srcW, srcH)) {
            DrawQuad(result, enlarged, q, m, flags);
            Reduce(result, m, m * cW, m * cH);
        } else {
            DrawQuad(result, enlarged, q, m / 2, flags);
            if (m == 4) Reduce(result, 2, 2 * cW, 2 * cH);
        }
    }
    DrawSpriteMixAlpha(canvas, 0, 0, result, 0, 0, cW, cH);
    return true;
}

// The projective kinds: the layer drawn at k times the canvas in the scratch
// canvas, reduced, and laid over the canvas at the opacity.
template <class Draw>
bool DrawProjectiveLayer(FactorFrame& frame, Draw draw) {
    CSprite& canvas = frame.Canvas();
    const int32_t cW = canvas.GetWidth(), cH = canvas.GetHeight();
    const int32_t k = ProjectiveFactor(frame.Fast, cW, cH);
    CSprite& scratch = frame.Context().Scratch;
    if (!SizeScratch(frame, scratch, int64_t{k} * cW, int64_t{k} * cH)) return false;
    const int32_t sw = k * cW, sh = k * cH;
    draw(scratch, k, sw, sh);
    Reduce(scratch, k, sw, sh);
    Composite(frame, 0, 0, scratch, cW, cH);
    return true;
}

bool HomographyTransformImpl(FactorFrame& frame) {
    return DrawProjectiveLayer(frame, [&frame](CSprite& scratch, int32_t k, int32_t sw, int32_t sh) {
        const Quad q = QuadOf(frame);
        const double srcW = frame.Source->Width, srcH = frame.Source->Height;
        const double corners[8] = {double(k) * q.x[0], double(k) * q.y[0], double(k) * q.x[1], double(k) * q.y[1],
                                   double(k) * q.x[2], double(k) * q.y[2], double(k) * q.x[3], double(k) * q.y[3]};
        const double points[8] = {0.0, 0.0, srcW, 0.0, 0.0, srcH, srcW, srcH};
        DrawQuadHomography(scratch, 0, 0, sw, sh, *frame.SourceCanvas, 0, 0, frame.Source->Width,
                           frame.Source->Height, corners, points);
    });
}

// 3DDraw: the source as a plane of Real4 x Real5 times its size, centred on
// (x1, y1) and Real11 deep, turned by the three angles, seen from Real12
// away with the eye at (x4, y4) and the view turned toward (x2, y2); the
// destination measured from (x0, y0).
bool Draw3DImpl(FactorFrame& frame) {
    return DrawProjectiveLayer(frame, [&frame](CSprite& scratch, int32_t k, int32_t sw, int32_t sh) {
        const QDXFactor& f = frame.Factor;
        const int32_t srcW = frame.Source->Width, srcH = frame.Source->Height;
        const double K = k;
        const double parameters[20] = {K * frame.X[1], K * frame.Y[1], K * f.Real11, K * srcW * f.Real4,
                                       K * srcH * f.Real5, f.Real1, f.Real2, f.Real3, 0.0, 0.0, double(srcW),
                                       double(srcH), K * frame.X[2], K * frame.Y[2], K * f.Real12, K * frame.X[4],
                                       K * frame.Y[4], 0.0, 0.0, 0.0};
        DrawProjective(scratch, 0, 0, sw, sh, SaturateToInt32(int64_t{k} * frame.X[0]),
                       SaturateToInt32(int64_t{k} * frame.Y[0]), *frame.SourceCanvas, 0, 0, srcW, srcH, parameters);
    });
}

// 3DSphere: the source rectangle (x2, y2, x3, y3) wrapped round a sphere of
// radius W whose centre lies (x1, y1) off the eye's axis through (x0, y0) and
// Real11 deep, turned by the three angles, seen from Real12 away; the folded
// square layout when the option is 0, the twin discs otherwise.
bool Draw3DSphereImpl(FactorFrame& frame) {
    return DrawProjectiveLayer(frame, [&frame](CSprite& scratch, int32_t k, int32_t sw, int32_t sh) {
        const QDXFactor& f = frame.Factor;
        const double K = k;
        const auto draw = f.Options != 0 ? &CSprite::Draw3DSphereIfReady : &CSprite::Draw3DSpherePolarIfReady;
        (scratch.*draw)(0, 0, sw, sh, SaturateToInt32(int64_t{k} * frame.X[0]), SaturateToInt32(int64_t{k} * frame.Y[0]),
                        K * frame.X[1], K * frame.Y[1], K * f.Real11, K * frame.W, f.Real1, f.Real2, f.Real3,
                        K * f.Real12, *frame.SourceCanvas, frame.X[2], frame.Y[2], frame.X[3], frame.Y[3]);
    });
}

// ---------------------------------------------------------------------------
// DiagramTransform and DiagramTransform2: the source warped into the region
// of another factor's outline (a path cut into four sides), the source
// rectangle (x2, y2, x3 x y3) for the first, the region of a second outline
// over the source for the second.

using shape_render::FindOutlineFactor;

bool BuildOutline(FactorFrame& frame, QDXFactor& outline, double factor) {
    const FactorCall& call = frame.Call;
    return outline.BuildDiagram(call.ScaleX * factor, call.ScaleY * factor, call.ScaleThickness * factor,
                                frame.ErrorText());
}

// DiagramTransform2 naming one outline twice: the source cut to the outline
// (its coverage multiplied into the source's alpha), laid over the canvas at
// (0, 0).
bool ClipToOutline(FactorFrame& frame, QDXFactor& outlineFactor) {
    CSprite& canvas = frame.Canvas();
    const CSprite& source = *frame.SourceCanvas;
    const int32_t sw = std::min(canvas.GetWidth(), source.GetWidth());
    const int32_t sh = std::min(canvas.GetHeight(), source.GetHeight());
    CSprite& scratch = frame.Context().Scratch;
    if (!SizeScratch(frame, scratch, sw, sh)) return false;
    if (!BuildOutline(frame, outlineFactor, 1.0)) return false;
    scratch.FillAllIfReady(0);
    if (IsRasterReady()) {
        DiagramInfo& outline = outlineFactor.Diagram;
        outline.SetRefusedElement(DiagramInfo::kNoRefusal);
        const bool filled = frame.Fast ? scratch.FillDiagramMaskAa0(0, 0, sw, sh, outline, 255)
                                       : scratch.FillDiagramMaskAa16(0, 0, sw, sh, outline, 255);
        // A refused outline would cut everything away without a word.
        if (!filled && shape_render::ReportArcRefusal(outline, outlineFactor.Name.GetText(), frame.ErrorText()))
            return false;
    }
    scratch.DrawCopyCIfReady(0, 0, source);
    if (IsRasterReady()) scratch.BlendMulA(0, 0, source, 0, 0, source.GetWidth(), source.GetHeight());
    canvas.DrawAlphaWholeIfReady(0, 0, scratch);
    return true;
}

bool DiagramTransformWith(FactorFrame& frame, bool twoOutlines) {
    QDXFactor* first = FindOutlineFactor(frame, frame.Factor.RefNumber1, render_text::kInvalidReference,
                                         render_text::kNoOutline);
    if (first == nullptr) return false;
    QDXFactor* second = nullptr;
    if (twoOutlines) {
        second = FindOutlineFactor(frame, frame.Factor.RefNumber2, kInvalidReference2, kNoOutline2);
        if (second == nullptr) return false;
        if (second == first) return ClipToOutline(frame, *first);
    }
    CSprite& canvas = frame.Canvas();
    const int32_t cW = canvas.GetWidth(), cH = canvas.GetHeight();
    const int32_t x2 = frame.X[2], y2 = frame.Y[2], x3 = frame.X[3], y3 = frame.Y[3];

    if (frame.Factor.SourceName == kReplacementMapName) {
        // The map mode writes map codes straight into the canvas instead of
        // laying a picture over it, so the picture under this factor is not
        // kept: a layer cache must not count this kind as layer-safe.
        if (!BuildOutline(frame, *first, 1.0)) return false;
        if (second != nullptr && !BuildOutline(frame, *second, 1.0)) return false;
        if (!IsRasterReady()) return true;
        const int32_t precision = frame.Fast ? 0 : 2;
        if (second != nullptr)
            canvas.DiagramTransform2ToMap(0, 0, cW, cH, first->Diagram, second->Diagram, precision);
        else
            canvas.DiagramTransformToMap(0, 0, cW, cH, first->Diagram, x2, y2, x3, y3, precision);
        return true;
    }

    const int32_t k = ProjectiveFactor(frame.Fast, cW, cH);
    CSprite& scratch = frame.Context().Scratch;
    if (!SizeScratch(frame, scratch, int64_t{k} * cW, int64_t{k} * cH)) return false;
    const int32_t sw = k * cW, sh = k * cH;
    // The destination outline lies over the enlarged canvas; the source
    // outline lies over the source, which is not enlarged.
    if (!BuildOutline(frame, *first, k)) return false;
    if (second != nullptr && !BuildOutline(frame, *second, 1.0)) return false;
    scratch.FillAllIfReady(0);
    if (IsRasterReady()) {
        const CSprite& source = *frame.SourceCanvas;
        if (second != nullptr)
            scratch.DiagramTransform2(0, 0, sw, sh, first->Diagram, source, second->Diagram);
        else
            scratch.DiagramTransform(0, 0, sw, sh, first->Diagram, source, x2, y2, x3, y3);
    }
    Reduce(scratch, k, sw, sh);
    canvas.DrawAlphaWholeIfReady(0, 0, scratch);
    return true;
}

bool DiagramTransformImpl(FactorFrame& frame) { return DiagramTransformWith(frame, false); }
bool DiagramTransform2Impl(FactorFrame& frame) { return DiagramTransformWith(frame, true); }

}  // namespace

int32_t ProjectiveFactor(bool fast, int32_t canvasW, int32_t canvasH) noexcept {
    if (fast || canvasW >= kLargeSide || canvasH >= kLargeSide) return 1;
    return int64_t{canvasW} * canvasH <= kLargePicture ? 4 : 2;
}

int32_t TransformFactor(int32_t sourceW, int32_t sourceH, int32_t canvasW, int32_t canvasH) noexcept {
    const bool small = int64_t{sourceW} * sourceH <= kLargePicture && int64_t{canvasW} * canvasH <= kLargePicture;
    for (int32_t m = small ? 4 : 2; m > 1; m /= 2) {
        // The enlarged source must also stay below the quad kernel's width limit.
        if (int64_t{m} * sourceW < kQuadSourceLimit && transform_draw::FittingFactor(m, sourceW, sourceH) == m &&
            transform_draw::FittingFactor(m, canvasW, canvasH) == m)
            return m;
    }
    return 1;
}

bool DrawFrame(FactorFrame& frame) { return DrawFrameImpl(frame); }
bool Transform(FactorFrame& frame) { return TransformImpl(frame); }
bool DiagramTransform(FactorFrame& frame) { return DiagramTransformImpl(frame); }
bool DiagramTransform2(FactorFrame& frame) { return DiagramTransform2Impl(frame); }
bool ExInfo(FactorFrame& frame) { return ExInfoImpl(frame); }
bool HomographyTransform(FactorFrame& frame) { return HomographyTransformImpl(frame); }
bool Draw3D(FactorFrame& frame) { return Draw3DImpl(frame); }
bool Draw3DSphere(FactorFrame& frame) { return Draw3DSphereImpl(frame); }

}  // namespace frame_transform

void DrawQuadHomography(CSprite& target, int32_t x, int32_t y, int32_t w, int32_t h, const CSprite& source,
                        int32_t ssx, int32_t ssy, int32_t ssw, int32_t ssh, const double (&corners)[8],
                        const double (&points)[8]) {
    int64_t matrix[9];
    if (!ComputeHomography(corners[0], corners[1], corners[2], corners[3], corners[4], corners[5], corners[6],
                           corners[7], points[0], points[1], points[2], points[3], points[4], points[5], points[6],
                           points[7], matrix)) {
        if (IsRasterReady()) target.FillRect(x, y, w, h, 0);
        return;
    }
    target.ClipRect(x, y, w, h);
    if (w <= 0 || h <= 0) return;
    int32_t left = x, width = w, top = y, height = h;
    ClampSpanToCorners(left, width, TruncToInt32Saturated(corners[0]), TruncToInt32Saturated(corners[2]),
                       TruncToInt32Saturated(corners[4]), TruncToInt32Saturated(corners[6]));
    ClampSpanToCorners(top, height, TruncToInt32Saturated(corners[1]), TruncToInt32Saturated(corners[3]),
                       TruncToInt32Saturated(corners[5]), TruncToInt32Saturated(corners[7]));
    target.FillOutsideRect(x, y, w, h, left, top, width, height, 0);
    if (IsRasterReady()) target.DrawHomography(left, top, width, height, 0, 0, source, ssx, ssy, ssw, ssh, 0, 0, matrix);
}

void DrawProjective(CSprite& target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ox, int32_t oy,
                    const CSprite& source, int32_t ssx, int32_t ssy, int32_t ssw, int32_t ssh,
                    const double (&p)[20]) {
    target.ClipRect(x, y, w, h);
    if (w <= 0 || h <= 0) return;
    int64_t matrix[9];
    int32_t bx = x, by = y, bw = w, bh = h;
    const auto build = [&](double distance) {
        return BuildProjectionHomography(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11],
                                         p[12], p[13], distance, p[15], p[16], p[17], p[18], p[19], matrix, ox, oy,
                                         bx, by, bw, bh);
    };
    // A plane that reaches the eye has no projection; one unit further away
    // it usually has.
    const double distance = p[14];
    bool built = build(distance);
    if (!built && TruncToInt32Saturated(distance) != 0) built = build(distance + 1.0);
    if (!built) {
        if (IsRasterReady()) target.FillRect(x, y, w, h, 0);
        return;
    }
    target.FillOutsideRect(x, y, w, h, bx, by, bw, bh, 0);
    if (IsRasterReady()) target.DrawHomography(bx, by, bw, bh, ox, oy, source, ssx, ssy, ssw, ssh, 0, 0, matrix);
}
