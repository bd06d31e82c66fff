// Draw-mode dispatch: a code becomes one call of a compositing kernel.
//
// Mirroring is done on the destination: the rectangle the kernel will draw is
// mirrored in place, the kernel draws the (correspondingly chosen) source
// window unmirrored, and the rectangle is mirrored back. Pixels of the
// rectangle that the kernel leaves alone thus return to their places, and the
// drawn source ends up mirrored.
//
// The high-quality stretched path scales the source with nearest sampling into
// the scaling sprite of the bound raster workspace at four times the
// destination size, averages it down with a 4 x 4 box filter, and draws the
// result one-to-one with the mode's kernel.
#include <cmath>
#include <limits>

#include "foundation/util/Saturate.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"

namespace {

// kAlpha is written draw_mode::kAlpha: the fill files' directive for
// fill_detail, in the same unity batch, brings another kAlpha.
using namespace draw_mode;

// Bounds of the codes that reach a kernel once the mirror bits are cleared: the base bits with a
// drawing number from kCopy to kLastDrawing. Anything outside, such as a code that still carries
// other flag bits, draws nothing.
constexpr uint32_t kFirstCode = kBase | kCopy;
constexpr uint32_t kLastCode = kBase | kLastDrawing;

// Every entry point below returns without drawing unless RasterPixelMode is 1. The dispatchers
// test this before touching any argument.
bool Ready() noexcept { return RasterPixelMode == 1; }

// Names indexed directly by mode number. Slot 0 has no name, and NumberName returns entries from
// here without a lookup, so their order must match the numbering of draw_mode.
const char* const kNames[kLastDrawing + 1] = {
    nullptr,        "COPY",           "ALPHA",           "BLEND",          "LAYER",
    "LAYERBLEND",   "ALPHABLEND",     "MIXALPHA",        "MIXBLEND",       "MIXLAYER",
    "MIXLAYERBLEND", "MIXALPHABLEND", "COPYA",           "MULA",           "ADDA",
    "SUBA",         "FILLA",          "BLENDALPHA",      "COPYTONE",       "TONE",
    "ALPHATONE",    "LAYERTONE",      "MIXTONE",         "MIXALPHATONE",   "MIXLAYERTONE",
    "MULC",         "ADDC",           "SUBC",            "SCREEN",         "OVERLAY",
    "HARDLIGHT",    "MUL",            "ADD",             "SUB",            "MIXSCREEN",
    "MIXOVERLAY",   "MIXHARDLIGHT",   "SCREENBLEND",     "OVERLAYBLEND",   "HARDLIGHTBLEND",
    "MIXSCREENBLEND", "MIXOVERLAYBLEND", "MIXHARDLIGHTBLEND", "MULBLENDC", "ADDBLENDC",
    "SUBBLENDC",    "MULBLEND",       "ADDBLEND",        "SUBBLEND",       "MIXBACK",
    "MIXBACKBLEND", "BACK",           "BACKBLEND",       "MIXBACKTONE",    "BACKTONE",
    "COPYC",
};
// Names of the matrix numbers, indexed by the offset from kExMixRaMatrix.
const char* const kExNames[6] = {"EX_MIXRAMATRIX",  "EX_COPYRAMATRIX",   "EX_MIXXYMATRIX",
                                  "EX_COPYXYMATRIX", "EX_COLOREXMATRIX", "EX_COLORMATRIX"};

// The extra arguments of a draw, decoded once.
struct Extras {
    // The caller's 8-bit opacity, passed unchanged to the opacity and fill kernels.
    uint8_t opacity;
    // tone is the tone colour as given; rp, gp and bp are the three 9-bit fields of the packed
    // tone; am is the opacity widened to 0..256.
    uint32_t tone, rp, gp, bp, am;
};

// rp takes bits 18..26, gp bits 9..17 and bp bits 0..8 of tonePacked. am = opacity + (opacity >>
// 7), so 255 gives 256, 128 gives 129 and 127 stays 127, which lets a full opacity act as an exact
// multiplier of 256.
Extras Decode(uint8_t opacity, uint32_t toneColour, uint32_t tonePacked) noexcept {
    return Extras{opacity,
                  toneColour,
                  (tonePacked >> 18) & 0x1FF,
                  (tonePacked >> 9) & 0x1FF,
                  tonePacked & 0x1FF,
                  static_cast<uint32_t>(opacity) + (opacity >> 7)};
}

// One-to-one kernel of a mode number (kCopy..kLastDrawing). useMask: the source
// carries an opacity mask, so the block-mask kernels may be chosen.
void CallPlain(CSprite& d, uint32_t number, int32_t dx, int32_t dy, const CSprite& s, int32_t sx, int32_t sy,
               int32_t w, int32_t h, const Extras& x, bool useMask) {
    // The mask kernels are used only when the source has an opacity mask and the opacity is full.
    // Any lower opacity needs the opacity kernel even on a masked source.
    const uint8_t o = x.opacity;
    const bool maskFull = useMask && o == 255;
    // Numbers that have no case, including those outside kCopy..kLastDrawing, leave the
    // destination untouched.
    switch (number) {
        case kCopy: d.DrawCopy(dx, dy, s, sx, sy, w, h); break;
        // Spelled with its namespace because a second kAlpha is visible in the same unity batch.
        case draw_mode::kAlpha: DrawSpriteAlpha(d, dx, dy, s, sx, sy, w, h); break;
        case kBlend: d.DrawBlendC(dx, dy, s, sx, sy, w, h, o); break;
        case kLayer: DrawSpriteLayer(d, dx, dy, s, sx, sy, w, h); break;
        case kLayerBlend:
            if (maskFull) d.DrawLayerCMasked(dx, dy, s, sx, sy, w, h);
            else d.DrawLayerCOpacity(dx, dy, s, sx, sy, w, h, o);
            break;
        case kAlphaBlend:
            if (maskFull) d.DrawAlphaCMasked(dx, dy, s, sx, sy, w, h);
            else d.DrawAlphaCOpacity(dx, dy, s, sx, sy, w, h, o);
            break;
        case kMixAlpha: DrawSpriteMixAlpha(d, dx, dy, s, sx, sy, w, h); break;
        case kMixBlend: d.DrawBlend(dx, dy, s, sx, sy, w, h, o); break;
        case kMixLayer: DrawSpriteMixLayer(d, dx, dy, s, sx, sy, w, h); break;
        case kMixLayerBlend:
            if (maskFull) d.DrawLayerMasked(dx, dy, s, sx, sy, w, h);
            else d.DrawLayerOpacity(dx, dy, s, sx, sy, w, h, o);
            break;
        case kMixAlphaBlend:
            if (maskFull) d.DrawAlphaMasked(dx, dy, s, sx, sy, w, h);
            else d.DrawAlphaOpacity(dx, dy, s, sx, sy, w, h, o);
            break;
        case kCopyA: d.DrawCopyA(dx, dy, s, sx, sy, w, h); break;
        case kMulA: d.BlendMulA(dx, dy, s, sx, sy, w, h); break;
        case kAddA: d.BlendAddA(dx, dy, s, sx, sy, w, h); break;
        case kSubA: d.BlendSubA(dx, dy, s, sx, sy, w, h); break;
        // FillA and BlendAlpha ignore the source and its origin and act only on the destination
        // rectangle, with the opacity as the value.
        case kFillA: d.FillRectA(dx, dy, w, h, o); break;
        case kBlendAlpha: d.ScaleAlpha(dx, dy, w, h, o); break;
        case kCopyTone: d.DrawCopyTone(dx, dy, s, sx, sy, w, h, x.tone, x.rp, x.gp, x.bp, x.am); break;
        case kTone: d.DrawBlendToneC(dx, dy, s, sx, sy, w, h, x.tone, x.rp, x.gp, x.bp, x.am); break;
        case kAlphaTone: d.DrawAlphaToneC(dx, dy, s, sx, sy, w, h, x.tone, x.rp, x.gp, x.bp, x.am); break;
        case kLayerTone: d.DrawLayerToneC(dx, dy, s, sx, sy, w, h, x.tone, x.rp, x.gp, x.bp, x.am); break;
        case kMixTone: d.DrawBlendTone(dx, dy, s, sx, sy, w, h, x.tone, x.rp, x.gp, x.bp, x.am); break;
        case kMixAlphaTone: d.DrawAlphaTone(dx, dy, s, sx, sy, w, h, x.tone, x.rp, x.gp, x.bp, x.am); break;
        case kMixLayerTone: d.DrawLayerTone(dx, dy, s, sx, sy, w, h, x.tone, x.rp, x.gp, x.bp, x.am); break;
        case kMulC: d.BlendMulCImmediate(dx, dy, s, sx, sy, w, h); break;
        case kAddC: d.BlendAddCImmediate(dx, dy, s, sx, sy, w, h); break;
        case kSubC: d.BlendSubCImmediate(dx, dy, s, sx, sy, w, h); break;
        case kScreen: d.BlendScreenCAlpha(dx, dy, s, sx, sy, w, h); break;
        case kOverlay: d.BlendOverlayCAlpha(dx, dy, s, sx, sy, w, h); break;
        case kHardLight: d.BlendHardLightCAlpha(dx, dy, s, sx, sy, w, h); break;
        case kMul: d.BlendMulImmediate(dx, dy, s, sx, sy, w, h); break;
        case kAdd: d.BlendAddImmediate(dx, dy, s, sx, sy, w, h); break;
        case kSub: d.BlendSubImmediate(dx, dy, s, sx, sy, w, h); break;
        case kMixScreen: d.BlendScreenAlpha(dx, dy, s, sx, sy, w, h); break;
        case kMixOverlay: d.BlendOverlayAlpha(dx, dy, s, sx, sy, w, h); break;
        case kMixHardLight: d.BlendHardLightAlpha(dx, dy, s, sx, sy, w, h); break;
        case kScreenBlend: d.BlendScreenCAlphaOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kOverlayBlend: d.BlendOverlayCAlphaOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kHardLightBlend: d.BlendHardLightCAlphaOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kMixScreenBlend: d.BlendScreenAlphaOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kMixOverlayBlend: d.BlendOverlayAlphaOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kMixHardLightBlend:
            d.BlendHardLightAlphaOpacity(dx, dy, s, sx, sy, w, h, o);
            break;
        case kMulBlendC: d.BlendMulCImmediateOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kAddBlendC: d.BlendAddCImmediateOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kSubBlendC: d.BlendSubCImmediateOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kMulBlend: d.BlendMulImmediateOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kAddBlend: d.BlendAddImmediateOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kSubBlend: d.BlendSubImmediateOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kMixBack: d.DrawBack(dx, dy, s, sx, sy, w, h); break;
        case kMixBackBlend: d.DrawBackOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kBack: d.DrawBackC(dx, dy, s, sx, sy, w, h); break;
        case kBackBlend: d.DrawBackCOpacity(dx, dy, s, sx, sy, w, h, o); break;
        case kMixBackTone: d.DrawBackTone(dx, dy, s, sx, sy, w, h, x.tone, x.rp, x.gp, x.bp, x.am); break;
        case kBackTone: d.DrawBackToneC(dx, dy, s, sx, sy, w, h, x.tone, x.rp, x.gp, x.bp, x.am); break;
        case kCopyC: d.DrawCopyC(dx, dy, s, sx, sy, w, h); break;
        default: break;
    }
}

// Stretched kernel of a mode number (kCopy..kLastDrawing).
void CallStretched(CSprite& d, uint32_t number, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const CSprite& s,
                   int32_t sx, int32_t sy, int32_t sw, int32_t sh, const Extras& x) {
    const uint8_t o = x.opacity;
// These argument packs are undefined at the end of the function so that they do not leak into
// other files of the unity batch.
#define OC_R dx, dy, dw, dh, s, sx, sy, sw, sh
#define OC_T x.tone, x.rp, x.gp, x.bp, x.am
    switch (number) {
        case kCopy: d.DrawCopyStretched(OC_R); break;
        case draw_mode::kAlpha: d.DrawAlphaCStretched(OC_R); break;
        case kBlend: d.DrawBlendCStretched(OC_R, o); break;
        case kLayer: d.DrawLayerCStretched(OC_R); break;
        case kLayerBlend: d.DrawLayerCStretchedOpacity(OC_R, o); break;
        case kAlphaBlend: d.DrawAlphaCStretchedOpacity(OC_R, o); break;
        case kMixAlpha: d.DrawAlphaStretched(OC_R); break;
        case kMixBlend: d.DrawBlendStretched(OC_R, o); break;
        case kMixLayer: d.DrawLayerStretched(OC_R); break;
        case kMixLayerBlend: d.DrawLayerStretchedOpacity(OC_R, o); break;
        case kMixAlphaBlend: d.DrawAlphaStretchedOpacity(OC_R, o); break;
        case kCopyA: d.DrawCopyAStretched(OC_R); break;
        case kMulA: d.BlendMulAStretched(OC_R); break;
        case kAddA: d.BlendAddAStretched(OC_R); break;
        case kSubA: d.BlendSubAStretched(OC_R); break;
        // As in the one-to-one table, these two modes only touch the destination, here over the
        // full stretched size dw x dh.
        case kFillA: d.FillRectA(dx, dy, dw, dh, o); break;
        case kBlendAlpha: d.ScaleAlpha(dx, dy, dw, dh, o); break;
        case kCopyTone: d.DrawCopyToneStretched(OC_R, OC_T); break;
        case kTone: d.DrawBlendToneCStretched(OC_R, OC_T); break;
        case kAlphaTone: d.DrawAlphaToneCStretched(OC_R, OC_T); break;
        case kLayerTone: d.DrawLayerToneCStretched(OC_R, OC_T); break;
        case kMixTone: d.DrawBlendToneStretched(OC_R, OC_T); break;
        case kMixAlphaTone: d.DrawAlphaToneStretched(OC_R, OC_T); break;
        case kMixLayerTone: d.DrawLayerToneStretched(OC_R, OC_T); break;
        case kMulC: d.BlendMulCImmediateStretched(OC_R); break;
        case kAddC: d.BlendAddCImmediateStretched(OC_R); break;
        case kSubC: d.BlendSubCImmediateStretched(OC_R); break;
        case kScreen: d.BlendScreenCAlphaStretched(OC_R); break;
        case kOverlay: d.BlendOverlayCAlphaStretched(OC_R); break;
        case kHardLight: d.BlendHardLightCAlphaStretched(OC_R); break;
        case kMul: d.BlendMulImmediateStretched(OC_R); break;
        case kAdd: d.BlendAddImmediateStretched(OC_R); break;
        case kSub: d.BlendSubImmediateStretched(OC_R); break;
        case kMixScreen: d.BlendScreenAlphaStretched(OC_R); break;
        case kMixOverlay: d.BlendOverlayAlphaStretched(OC_R); break;
        case kMixHardLight: d.BlendHardLightAlphaStretched(OC_R); break;
        case kScreenBlend: d.BlendScreenCAlphaStretchedOpacity(OC_R, o); break;
        case kOverlayBlend: d.BlendOverlayCAlphaStretchedOpacity(OC_R, o); break;
        case kHardLightBlend: d.BlendHardLightCAlphaStretchedOpacity(OC_R, o); break;
        case kMixScreenBlend: d.BlendScreenAlphaStretchedOpacity(OC_R, o); break;
        case kMixOverlayBlend: d.BlendOverlayAlphaStretchedOpacity(OC_R, o); break;
        case kMixHardLightBlend: d.BlendHardLightAlphaStretchedOpacity(OC_R, o); break;
        case kMulBlendC: d.BlendMulCImmediateStretchedOpacity(OC_R, o); break;
        case kAddBlendC: d.BlendAddCImmediateStretchedOpacity(OC_R, o); break;
        case kSubBlendC: d.BlendSubCImmediateStretchedOpacity(OC_R, o); break;
        case kMulBlend: d.BlendMulImmediateStretchedOpacity(OC_R, o); break;
        case kAddBlend: d.BlendAddImmediateStretchedOpacity(OC_R, o); break;
        case kSubBlend: d.BlendSubImmediateStretchedOpacity(OC_R, o); break;
        case kMixBack: d.DrawBackStretched(OC_R); break;
        case kMixBackBlend: d.DrawBackStretchedOpacity(OC_R, o); break;
        case kBack: d.DrawBackCStretched(OC_R); break;
        case kBackBlend: d.DrawBackCStretchedOpacity(OC_R, o); break;
        case kMixBackTone: d.DrawBackToneStretched(OC_R, OC_T); break;
        case kBackTone: d.DrawBackToneCStretched(OC_R, OC_T); break;
        case kCopyC: d.DrawCopyCStretched(OC_R); break;
        default: break;
    }
#undef OC_R
#undef OC_T
}

// A scaled double back into 32 bits (NaN as 0). Integers saturate through
// SaturateToInt32: none may reach this one by a silent conversion.
template <class T>
int32_t ClampToInt32(T) = delete;
int32_t ClampToInt32(double v) noexcept {
    // NaN is the only value that differs from itself; it maps to 0.
    if (!(v == v)) return 0;
    // Both int32 limits are exact as doubles, so out-of-range values and infinities saturate
    // instead of hitting an undefined conversion.
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    // For values in range the cast truncates toward zero.
    return static_cast<int32_t>(v);
}

// Narrows one axis of a mirrored stretched draw to the part of the destination
// inside the clip rectangle (d1, l1) and moves the source window so that it
// covers exactly what lands there after the mirroring.
void TrimAxis(int32_t& d, int32_t& l, int32_t& s, int32_t& sl, int32_t d1, int32_t l1) noexcept {
    // k is source pixels per destination pixel. The division relies on the caller reaching here
    // only after a non-empty clip.
    const double k = static_cast<double>(sl) / static_cast<double>(l);
    // farMargin is the distance from the clipped far end to the original far end; 64-bit so that d
    // + l cannot overflow.
    const int64_t farMargin = static_cast<int64_t>(d) + l - d1 - l1;
    const int64_t cut = static_cast<int64_t>(l) - l1;
    // Mirroring puts the source start at the destination's far end, so cutting farMargin pixels
    // there moves the source start by farMargin x k. Example: d 0, l 100, s 10, sl 50, clip 20..80
    // gives k 0.5 and s 20; the cut of 40 gives sl 30, so source 20..50 fills destination 20..80
    // mirrored.
    s = SaturateToInt32(static_cast<int64_t>(s) + ClampToInt32(std::trunc(static_cast<double>(farMargin) * k)));
    // The source length shrinks by the whole destination cut scaled by k, truncated like the
    // start.
    sl = SaturateToInt32(static_cast<int64_t>(sl) - ClampToInt32(std::trunc(static_cast<double>(cut) * k)));
    d = d1;
    l = l1;
}

// Mirror preparation of the stretched draws. Returns false when the clipped
// destination is empty (then nothing at all is drawn or mirrored).
//
// The destination is trimmed to the clip rectangle only: limiting it also by
// the source rectangle as for a one-to-one copy would cut magnified draws
// short, since a magnified draw covers more destination pixels than it reads.
bool PrepareMirror(CSprite& d, uint32_t type, int32_t& dx, int32_t& dy, int32_t& dw, int32_t& dh, int32_t& sx,
                   int32_t& sy, int32_t& sw, int32_t& sh) {
    int32_t dx1 = dx, dy1 = dy, dw1 = dw, dh1 = dh;
    // The clip works on copies, so the caller's rectangle stays as it was when the clip comes out
    // empty.
    if (d.ClipRect(dx1, dy1, dw1, dh1) <= 0 || dh1 <= 0) return false;
    // Only mirrored axes are trimmed. An unmirrored axis keeps the caller's rectangle and source
    // window.
    if (type & 1) TrimAxis(dx, dw, sx, sw, dx1, dw1);
    if (type & 2) TrimAxis(dy, dh, sy, sh, dy1, dh1);
    // The trimmed rectangle is mirrored here. The caller must mirror it back with the same values
    // after drawing; those values reach it through the reference parameters.
    d.Mirror(dx, dy, dw, dh, static_cast<int32_t>(type));
    return true;
}

// A source without an image acts as a transparent one.
void DrawFromEmptySource(CSprite& d, uint32_t mode, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                         uint8_t opacity) {
    // The mirror bits are cleared before the switch: every case fills the rectangle uniformly, so
    // mirroring would change nothing. Modes without a case leave the destination as it is.
    switch (mode & 0xF3FFFFFFu) {
        case kBase | kCopy:
        case kBase | kCopyTone: d.FillRect(dx, dy, dw, dh, 0); break;
        case kBase | kBlend: d.FillRectCOpacity(dx, dy, dw, dh, 0, opacity); break;
        case kBase | kMixBlend:
        case kBase | kMixTone: d.FillRectOpacity(dx, dy, dw, dh, 0, opacity); break;
        case kBase | kCopyA:
        case kBase | kMulA:
        // Copying alpha from, or multiplying by, a transparent source leaves alpha 0 with the
        // colour kept.
        case kBase | kMul: d.FillRectA(dx, dy, dw, dh, 0); break;
        case kBase | kFillA: d.FillRectA(dx, dy, dw, dh, opacity); break;
        case kBase | kBlendAlpha: d.ScaleAlpha(dx, dy, dw, dh, opacity); break;
        // The alpha is scaled by the complement of the opacity. For example, opacity 0 gives 256
        // and opacity 255 gives 1.
        case kBase | kMulBlend: d.ScaleAlpha(dx, dy, dw, dh, 256u - opacity); break;
        default: break;
    }
}

}  // namespace

const char* draw_mode::NumberName(uint32_t number) noexcept {
    // Drawing numbers index kNames. Matrix numbers index kExNames by offset. Any other number has
    // no name.
    if (number >= kCopy && number <= kLastDrawing) return kNames[number];
    if (number >= kExMixRaMatrix && number <= kExColorMatrix) return kExNames[number - kExMixRaMatrix];
    return nullptr;
}

std::string DrawModeName(uint32_t code) {
    if ((code & ~(kNumberMask | kHighQuality)) == kBase) {
        if (const char* name = draw_mode::NumberName(code & kNumberMask)) {
            // For example, kBase | kCopy | kHighQuality gives "HQ_COPY".
            return (code & kHighQuality) ? std::string("HQ_") + name : std::string(name);
        }
    }
    return "???";
}

// ---- Ready-guarded wrappers ----

namespace {

using PlainKernel = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t);

// The block-mask kernel when the source carries a mask, else the plain one.
void DrawMaskedWhenReady(PlainKernel masked, PlainKernel plain, CSprite& d, int32_t dx, int32_t dy, const CSprite& s,
                         int32_t sx, int32_t sy, int32_t w, int32_t h) {
    // The choice depends only on the mask, never on an opacity. These kernels have no opacity
    // argument.
    if (!Ready()) return;
    (d.*(s.GetOpacityMask() != nullptr ? masked : plain))(dx, dy, s, sx, sy, w, h);
}

}  // namespace

// The alpha mode without opacity: the block-mask kernel when the source has a mask, and nothing
// drawn unless Ready holds.
void DrawSpriteAlpha(CSprite& d, int32_t dx, int32_t dy, const CSprite& s, int32_t sx, int32_t sy, int32_t w,
                     int32_t h) {
    DrawMaskedWhenReady(&CSprite::DrawAlphaCMasked, &CSprite::DrawAlphaC, d, dx, dy, s, sx, sy, w, h);
}

void DrawSpriteLayer(CSprite& d, int32_t dx, int32_t dy, const CSprite& s, int32_t sx, int32_t sy, int32_t w,
                     int32_t h) {
    DrawMaskedWhenReady(&CSprite::DrawLayerCMasked, &CSprite::DrawLayerC, d, dx, dy, s, sx, sy, w, h);
}

void DrawSpriteMixAlpha(CSprite& d, int32_t dx, int32_t dy, const CSprite& s, int32_t sx, int32_t sy, int32_t w,
                        int32_t h) {
    DrawMaskedWhenReady(&CSprite::DrawAlphaMasked, &CSprite::DrawAlpha, d, dx, dy, s, sx, sy, w, h);
}

void DrawSpriteMixLayer(CSprite& d, int32_t dx, int32_t dy, const CSprite& s, int32_t sx, int32_t sy, int32_t w,
                        int32_t h) {
    DrawMaskedWhenReady(&CSprite::DrawLayerMasked, &CSprite::DrawLayer, d, dx, dy, s, sx, sy, w, h);
}

// Draws the whole source with its top-left corner at (dx, dy).
void CSprite::DrawCopyCIfReady(int32_t dx, int32_t dy, const CSprite& source) {
    if (!Ready()) return;
    DrawCopyC(dx, dy, source, 0, 0, source.GetWidth(), source.GetHeight());
}

void CSprite::DrawAlphaWholeIfReady(int32_t dx, int32_t dy, const CSprite& source) {
    // No Ready test of its own: DrawSpriteMixAlpha makes it.
    DrawSpriteMixAlpha(*this, dx, dy, source, 0, 0, source.GetWidth(), source.GetHeight());
}

void CSprite::DrawAlphaOpacityIfReady(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy,
                                      int32_t w, int32_t h, uint8_t opacity) {
    if (!Ready()) return;
    // The same rule CallPlain applies to kMixAlphaBlend: the mask kernel only at full opacity.
    if (source.GetOpacityMask() != nullptr && opacity == 255) DrawAlphaMasked(dx, dy, source, sx, sy, w, h);
    else DrawAlphaOpacity(dx, dy, source, sx, sy, w, h, opacity);
}

// ---- Dispatchers ----

void CSprite::BlitByMode(int32_t dx, int32_t dy, const CSprite& source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                         uint32_t mode, uint8_t opacity, uint32_t toneColour, uint32_t tonePacked) {
    if (!Ready()) return;
    // A code that the stretched path would send down its high-quality branch has its quality flag
    // cleared here. A one-to-one draw has nothing to scale, so the plain kernel of the mode runs.
    if ((mode & 0xF0000080u) == 0x70000080u) mode &= ~kHighQuality;
    const uint32_t mirror = (mode >> 26) & 3;
    if (mirror != 0) {
        // The caller's window is saved because ClipBlit narrows it. The mirrored start is 2 x sx0
        // + w0 - sx - w. Example: sx0 0 and w0 100, clipped to sx 30 and w 70, give start 0:
        // destination columns 30..99 show source 69..0.
        const int32_t sx0 = sx, sy0 = sy, w0 = w, h0 = h;
        ClipBlit(dx, dy, source, sx, sy, w, h);
        // The part of the caller's source window that lands in the clipped
        // destination once mirrored (64-bit: the sum can leave 32 bits).
        if (mirror & 1) sx = SaturateToInt32(2 * static_cast<int64_t>(sx0) + w0 - sx - w);
        if (mirror & 2) sy = SaturateToInt32(2 * static_cast<int64_t>(sy0) + h0 - sy - h);
        // The clipped destination rectangle is mirrored before the kernel draws and mirrored back
        // afterwards, so pixels the kernel skips return to their places.
        Mirror(dx, dy, w, h, static_cast<int32_t>(mirror));
    }
    // Clearing bits 26 and 27, the mirror field read above, leaves the code that the range test
    // expects.
    const uint32_t code = mode & 0xF3FFFFFFu;
    if (code >= kFirstCode && code <= kLastCode) {
        // The extras are decoded only for a code in range. Whether the source carries a mask
        // decides whether the mask kernels may be chosen.
        CallPlain(*this, code & kNumberMask, dx, dy, source, sx, sy, w, h, Decode(opacity, toneColour, tonePacked),
                  source.GetOpacityMask() != nullptr);
    }
    // Mirroring the same rectangle again restores untouched pixels and leaves the drawn source
    // mirrored.
    if (mirror != 0) Mirror(dx, dy, w, h, static_cast<int32_t>(mirror));
}

void CSprite::BlitByModeStretched(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const CSprite& source, int32_t sx,
                                  int32_t sy, int32_t sw, int32_t sh, uint32_t mode, uint8_t opacity,
                                  uint32_t toneColour, uint32_t tonePacked) {
    if (!Ready()) return;
    // A source without an image skips mirroring and clipping. The fill goes straight to the
    // caller's destination rectangle.
    if (!source.HasImage()) {
        DrawFromEmptySource(*this, mode, dx, dy, dw, dh, opacity);
        return;
    }
    const uint32_t mirror = (mode >> 26) & 3;
    const Extras extras = Decode(opacity, toneColour, tonePacked);
    // High-quality branch. Clearing the quality bit below then maps the code onto the same
    // one-to-one kernels.
    if ((mode & 0xF0000080u) == 0x70000080u) {
        // Sizes outside 1..2048 by 1..1536 draw nothing, in either direction.
        if (dw < 1 || dw > 2048 || dh < 1 || dh > 1536) return;
        // Prepared from the caller's size before PrepareMirror can trim it. A null result means no
        // workspace sprite, and nothing is drawn or mirrored.
        CSprite* scaling = CurrentRasterWorkspace().PrepareScalingSprite(dw, dh);
        if (scaling == nullptr) return;
        // Mirror preparation comes after the workspace check. An early return therefore never
        // leaves the destination mirrored.
        if (mirror != 0 && !PrepareMirror(*this, mirror, dx, dy, dw, dh, sx, sy, sw, sh)) return;
        // Nearest sampling into a rectangle four times the trimmed size at the workspace origin;
        // for example, dw 100 gives 400 columns.
        scaling->DrawCopyStretched(0, 0, 4 * dw, 4 * dh, source, sx, sy, sw, sh);
        // Every 4 x 4 block is averaged, leaving the dw x dh result that is drawn below from
        // origin (0, 0).
        scaling->Downsample4x4(0, 0, 4 * dw, 4 * dh);
        // Clears the mirror bits and bit 7, the flag the branch test checked, so the code falls
        // into the plain range.
        const uint32_t code = mode & 0xF3FFFF7Fu;
        if (code >= kFirstCode && code <= kLastCode)
            CallPlain(*this, code & kNumberMask, dx, dy, *scaling, 0, 0, dw, dh, extras, false);
        if (mirror != 0) Mirror(dx, dy, dw, dh, static_cast<int32_t>(mirror));
        return;
    }
    // Plain stretched branch. The kernel scales while drawing, inside the trimmed rectangle.
    if (mirror != 0 && !PrepareMirror(*this, mirror, dx, dy, dw, dh, sx, sy, sw, sh)) return;
    const uint32_t code = mode & 0xF3FFFFFFu;
    if (code >= kFirstCode && code <= kLastCode)
        CallStretched(*this, code & kNumberMask, dx, dy, dw, dh, source, sx, sy, sw, sh, extras);
    if (mirror != 0) Mirror(dx, dy, dw, dh, static_cast<int32_t>(mirror));
}
