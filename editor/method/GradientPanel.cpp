// The gradient section of the method editor's panel (kinds 501-799): a small
// live preview drawn with the renderer's own gradient kernels, the swatches
// of the corner colours that have no editor rows, the colour model's name,
// and for the mixed gradients the switch that raises the point list over the
// area rows, the selected point's colour and the point bar. The kind row is
// painted after this section by the panel.
//
// Previews show what the factor draws: colours that refer to the palette
// show the palette entry's current colour; the corner swatches show the
// colour words as stored. The colour-space kinds unpack their colour codes
// (hue, saturation, value) and never resolve palette references.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/Scene.h"
#include "editor/method/ClickTargets.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/panels/ButtonCaptions.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// ---- texts (code page 932) ----
constexpr char kGradientColourSpaceLabel[] = "\x90" "F\x8B\xF3\x8A\xD4";  // 色空間
constexpr char kGradientBaseColourLabel[] = "\x8A\xEE\x96{\x90" "F";      // 基本色
constexpr char kGradientRaiseCaption[] = "\x81\xAA\x8F\xF4\x82\xDE";       // ↑畳む
constexpr char kGradientLowerCaption[] = "\x81\xAB\x93W\x8AJ";             // ↓展開
constexpr char kGradientCornerPosition[] = "\x88\xCA\x92u:%d,%d";         // 位置:%d,%d
constexpr char kGradientPointColourLabel[] = "\x95`\x89\xE6\x90" "F";     // 描画色
constexpr char kGradientPointModeLabel[] = "\x89\x89\x8EZ\x95\xFB\x96@";  // 演算方法
constexpr const char* kGradientCornerLabels[4] = {
    "\x8D\xB6\x8F\xE3\x90" "F",  // 左上色
    "\x89" "E\x8F\xE3\x90" "F",  // 右上色
    "\x8D\xB6\x89\xBA\x90" "F",  // 左下色
    "\x89" "E\x89\xBA\x90" "F",  // 右下色
};
constexpr const char* kGradientModelNames[3] = {"HSV", "HSL", "HSLY"};

// The corner swatches are one text row high, at the top of their click rows.
constexpr int32_t kGradientSwatchHeight = 23;

// The points a mixed gradient really holds (the count, the points and the
// palette words agree).
uint32_t PanelGradientPointCount(const QDXFactor& f) noexcept {
    return std::min({uint32_t(f.GradationCount), f.GradationPoints.GetCount(), f.GradationColors.GetCount()});
}

// A colour double to its byte as a C conversion to int does on the machines
// the documents come from: toward zero, the low byte kept; a value beyond
// the 32-bit range (or not a number) gives the "indefinite" integer 0x80000000.
uint32_t PanelPointColourByte(double v) noexcept {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;  // 0x80000000 & 0xFF
    return uint32_t(int32_t(v)) & 0xFFu;
}

uint32_t PanelPackPointColour(const MixGradationPoint& p) noexcept {
    return PanelPointColourByte(p.alpha) << 24 | PanelPointColourByte(p.red) << 16 | PanelPointColourByte(p.green) << 8 |
           PanelPointColourByte(p.blue);
}

bool PanelPointShowsColour(const MixGradationPoint& p, uint32_t colour) noexcept {
    return p.alpha == double(colour >> 24) && p.red == double((colour >> 16) & 0xFF) &&
           p.green == double((colour >> 8) & 0xFF) && p.blue == double(colour & 0xFF);
}

// A colour-space code unpacked for the model kernels.
struct PanelUnpackedColour {
    int32_t hue;
    int32_t saturation;
    int32_t value;
};
PanelUnpackedColour PanelUnpackGradientColour(uint32_t code) {
    int32_t hue = 0;
    uint16_t saturation = 0, value = 0;
    UnpackColorSpaceValue(code, &hue, &saturation, &value);
    return {hue, saturation, value};
}

uint32_t PanelModelToRGB(uint32_t model, const PanelUnpackedColour& c) {
    switch (model) {
    case 0: return HSVToRGB(c.hue, c.saturation, c.value);
    case 1: return HSLToRGB(c.hue, c.saturation, c.value);
    default: return HSLYToRGB(c.hue, c.saturation, c.value);
    }
}

uint32_t PanelGrey(uint8_t level) noexcept { return uint32_t(level) * 0x010101u; }

// The click target of a kind's own that has `effect` (and `value`), or null.
const KindTarget* FindPanelGradientTarget(uint32_t kind, KindEffect effect, uint32_t value) noexcept {
    for (const KindTarget& t : kKindTargets)
        if (t.Holds(kind) && t.effect == effect && t.value == value) return &t;
    return nullptr;
}

}  // namespace

void QRKWFactorMethodWnd::SyncPointColor(QDXFactor& f) {
    if (f.Kind != 504 && f.Kind != 704) return;
    if (SelectedRow < 0 || uint32_t(SelectedRow) >= PanelGradientPointCount(f)) return;
    MixGradationPoint& p = f.GradationPoints.GetBuffer()[SelectedRow];
    // A point at the owner's address that no longer shows what was written
    // into it is another point (its factor read again, as by undo, or
    // another factor's points in the same memory): its own colour counts.
    if (PointColorOwner != &p || !PanelPointShowsColour(p, m_pointColorWritten)) {
        PointColor = PanelPackPointColour(p);
        PointColorOwner = &p;
    }
    p.alpha = double(PointColor >> 24);
    p.red = double((PointColor >> 16) & 0xFF);
    p.green = double((PointColor >> 8) & 0xFF);
    p.blue = double(PointColor & 0xFF);
    m_pointColorWritten = PointColor;
}

void QRKWFactorMethodWnd::DrawGradientSection(QDXFactor& f) {
    const uint32_t k = f.Kind;
    const bool ready = IsRasterReady();
    CSprite& cache = m_cache;
    const QDXPalette* palette = m_scene.document.PaletteTables;
    const uint32_t colours[4] = {f.Color1, f.Color2, f.Color3, f.Color4};
    const uint32_t refs[4] = {f.ColorRef1, f.ColorRef2, f.ColorRef3, f.ColorRef4};
    const uint8_t levels[4] = {f.Alpha, f.ByteParam1, f.ByteParam2, f.ByteParam3};
    const auto resolved = [&](int32_t i) -> uint32_t {
        if (refs[i] == 0) return colours[i];
        return palette != nullptr ? palette->ResolveColor(refs[i]) : 0;
    };
    const auto unpacked = [&](int32_t i) { return PanelUnpackGradientColour(colours[i]); };

    // The four corner labels (and, from `swatch`, their colours) at the
    // corner click rows.
    const auto cornerRows = [&](KindEffect effect, auto swatch) {
        for (int32_t i = 0; i < 4; ++i) {
            const KindTarget* t = FindPanelGradientTarget(k, effect, uint32_t(i));
            if (t == nullptr) continue;
            PaintText(kGradientCornerLabels[i], 5, t->top, 50);
            if (ready) swatch(i, *t);
        }
    };
    // The colour-model field of the colour-space kinds: its face (when the
    // target table leaves it to this section), label and the model's name.
    const auto modelField = [&]() -> bool {
        PaintText(kGradientColourSpaceLabel, 5, 155, 50);
        const KindTarget* t = FindPanelGradientTarget(k, KindEffect::kColorModelList, 0);
        if (t != nullptr && t->picture == KindPicture::kNone)
            PaintFace(t->left, t->top, t->right - t->left + 1, t->bottom - t->top + 1);
        if (f.Options > 2) return false;
        PaintText(kGradientModelNames[f.Options], 57, 155, 90);
        return true;
    };

    switch (k) {
    case 501:
    case 701:
        if (ready) cache.GradationHC(5, 278, 190, 20, resolved(0), resolved(1));
        break;
    case 502:
    case 702:
        if (ready) cache.GradationVC(175, 155, 20, 246, resolved(0), resolved(1));
        break;
    case 503:
    case 703:
        cornerRows(KindEffect::kCornerColour, [&](int32_t i, const KindTarget& t) {
            cache.FillRectC(t.left, t.top, t.right - t.left + 1, kGradientSwatchHeight, colours[i]);
        });
        if (ready) cache.GradationHVC(5, 282, 190, 190, resolved(0), resolved(1), resolved(2), resolved(3));
        break;
    case 505:
    case 705:
    case 506:
    case 706: {
        if (!modelField() || !ready) break;
        const PanelUnpackedColour a = unpacked(0), b = unpacked(1);
        const bool horizontal = k == 505 || k == 705;
        const int32_t x = horizontal ? 5 : 175, y = horizontal ? 303 : 180;
        const int32_t w = horizontal ? 190 : 20, h = horizontal ? 20 : 246;
        switch (f.Options) {
        case 0:
            if (horizontal) cache.GradationHSVHC(x, y, w, h, a.hue, a.saturation, a.value, b.hue, b.saturation, b.value);
            else cache.GradationHSVVC(x, y, w, h, a.hue, a.saturation, a.value, b.hue, b.saturation, b.value);
            break;
        case 1:
            if (horizontal) cache.GradationHSLHC(x, y, w, h, a.hue, a.saturation, a.value, b.hue, b.saturation, b.value);
            else cache.GradationHSLVC(x, y, w, h, a.hue, a.saturation, a.value, b.hue, b.saturation, b.value);
            break;
        default:
            if (horizontal)
                cache.GradationHSLYHC(x, y, w, h, a.hue, a.saturation, a.value, b.hue, b.saturation, b.value);
            else cache.GradationHSLYVC(x, y, w, h, a.hue, a.saturation, a.value, b.hue, b.saturation, b.value);
            break;
        }
        break;
    }
    case 507:
    case 707: {
        const bool model = modelField();
        const uint32_t option = f.Options;
        cornerRows(KindEffect::kCornerHSVL, [&](int32_t i, const KindTarget& t) {
            if (model)
                cache.FillRectC(t.left, t.top, t.right - t.left + 1, kGradientSwatchHeight, PanelModelToRGB(option, unpacked(i)));
        });
        if (!model || !ready) break;
        const PanelUnpackedColour c0 = unpacked(0), c1 = unpacked(1), c2 = unpacked(2), c3 = unpacked(3);
        switch (option) {
        case 0:
            cache.GradationHSVHVC(5, 282, 190, 190, c0.hue, c0.saturation, c0.value, c1.hue, c1.saturation, c1.value,
                                  c2.hue, c2.saturation, c2.value, c3.hue, c3.saturation, c3.value);
            break;
        case 1:
            cache.GradationHSLHVC(5, 282, 190, 190, c0.hue, c0.saturation, c0.value, c1.hue, c1.saturation, c1.value,
                                  c2.hue, c2.saturation, c2.value, c3.hue, c3.saturation, c3.value);
            break;
        default:
            cache.GradationHSLYHVC(5, 282, 190, 190, c0.hue, c0.saturation, c0.value, c1.hue, c1.saturation, c1.value,
                                   c2.hue, c2.saturation, c2.value, c3.hue, c3.saturation, c3.value);
            break;
        }
        break;
    }
    case 601:
        if (ready) cache.GradationHC(5, 180, 190, 20, PanelGrey(levels[0]), PanelGrey(levels[1]));
        break;
    case 602:
        if (ready) cache.GradationVC(175, 155, 20, 246, PanelGrey(levels[0]), PanelGrey(levels[1]));
        break;
    case 603:
        if (ready)
            cache.GradationHVC(5, 255, 190, 190, PanelGrey(levels[0]), PanelGrey(levels[1]), PanelGrey(levels[2]), PanelGrey(levels[3]));
        break;
    default:
        break;
    }

    if (!FactorKindHasGradientPoints(k)) return;
    const bool withColour = k != 604;

    // The list switch: lowered, the base colour and the raise button; raised,
    // the hidden area corner and the lower button.
    if (GradientListRaised == 0) {
        if (withColour) {
            const MethodClickTarget& base = GetMethodClickTarget(MethodTarget::kGradientBaseColor);
            PaintText(kGradientBaseColourLabel, 5, base.top, base.left - 5);
            if (ready)
                cache.FillRectC(base.left, base.top, base.right - base.left + 1, base.bottom - base.top + 1,
                                f.Color1);
        }
        const MethodClickTarget& raise = GetMethodClickTarget(MethodTarget::kGradientRaise);
        PaintButton(raise.left, raise.top, raise.right + 1, raise.bottom + 1, kGradientRaiseCaption);
    } else {
        // The one place of the panel that shows the factor's position (see
        // PanelShowsPosition).
        CStr_base<64> position;
        position.Format(kGradientCornerPosition, int(f.X1), int(f.Y1));
        PaintText(position.GetText(), 5, 55, 140);
        const MethodClickTarget& lower = GetMethodClickTarget(MethodTarget::kGradientLower);
        PaintButton(lower.left, lower.top, lower.right + 1, lower.bottom + 1, kGradientLowerCaption);
    }

    const int32_t b = ElementListBottom();
    const uint32_t count = PanelGradientPointCount(f);
    const bool selected = SelectedRow >= 0 && uint32_t(SelectedRow) < count;

    // The selected point's colour, PointColor written into it first.
    if (withColour && selected) {
        SyncPointColor(f);
        const MethodClickTarget& row = GetMethodClickTarget(MethodTarget::kGradientPointColor);
        const int32_t y = b + row.top;
        PaintText(kGradientPointColourLabel, 5, y, row.left - 5);
        const uint32_t word = *std::as_const(f.GradationColors).GetAt(uint32_t(SelectedRow));
        const uint32_t shown = word == 0 ? PointColor : palette != nullptr ? palette->ResolveColor(word) : 0;
        if (ready) cache.FillRectC(row.left, y, row.right - row.left + 1, row.bottom - row.top + 1, shown);
    }

    // The point bar.
    const MethodClickTarget& add = GetMethodClickTarget(MethodTarget::kGradientAdd);
    const MethodClickTarget& remove = GetMethodClickTarget(MethodTarget::kGradientDelete);
    PaintButton(add.left, b + add.top, add.right + 1, b + add.bottom + 1, button_captions::kAdd);
    PaintButton(remove.left, b + remove.top, remove.right + 1, b + remove.bottom + 1, button_captions::kDelete);
    if (selected) {
        const MethodClickTarget& mode = GetMethodClickTarget(MethodTarget::kGradientMode);
        const int32_t y = b + mode.top;
        const int32_t w = mode.right - mode.left + 1;
        PaintText(kGradientPointModeLabel, 5, y, mode.left - 5);
        PaintFace(mode.left, y, w, mode.bottom - mode.top + 1);
        PaintText(ListRowText(PointModeList, f.GradationPoints.GetBuffer()[SelectedRow].mode), mode.left, y, w);
    }
}

bool QRKWFactorMethodWnd::PanelShowsPosition() const noexcept {
    return m_factor != nullptr && FactorKindHasGradientPoints(m_factor->Kind) && GradientListRaised != 0;
}
