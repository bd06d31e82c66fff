/*
 * Edits a colour kept as a colour-space code through four integer fields bound straight to Hue,
 * Saturation, Level and Alpha. Layout places and binds the fields and derives Color. Process
 * collects the fields' change flags once per frame and rebuilds the colour, the packed code and
 * the bound outputs. DrawCache paints the frame or background, the swatch and the caption.
 */
#include "editor/fields/HSVLWnd.h"

#include "editor/Scene.h"
#include "host/text/TileFont.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// Row labels per model (code page 932): "H(色)", "S(彩)" / "S(鮮)", "V(明)" /
// "L(輝)" / "Y(輝)"; the alpha row's is the base's.
constexpr const char* kHueLabel = "H(\x90\x46)";
// Indexed by ModelIndex, so HSL and HSY share a saturation label.
constexpr const char* kSaturationLabels[3] = {"S(\x8d\xca)", "S(\x91\x4e)", "S(\x91\x4e)"};
constexpr const char* kLevelLabels[3] = {"V(\x96\xbe)", "L(\x8b\x50)", "Y(\x8b\x50)"};

// Any model other than 1 or 2 falls back to 0, HSV; for example, 7 gives 0.
int32_t ModelIndex(int32_t model) noexcept { return model == 1 || model == 2 ? model : 0; }

}  // namespace

// Each output is written only when its pointer is non-null, so a caller can take just the hue.
void UnpackColorSpaceValue(uint32_t code, int32_t* hue, uint16_t* saturation, uint16_t* level) {
    const ColorCodeComponents c = SplitColorCode(code);
    if (hue != nullptr) *hue = c.hue;
    if (saturation != nullptr) *saturation = uint16_t(c.saturation);
    if (level != nullptr) *level = uint16_t(c.third);
}

QRKWHSVLWnd::QRKWHSVLWnd(SC_Main& scene) : QRKWColourFieldsWnd(scene) {}

bool QRKWHSVLWnd::SetValues(int32_t hue, uint16_t saturation, uint16_t level, int32_t alpha) {
    Fields[0].SetIntValue(hue);
    Fields[1].SetIntValue(saturation);
    Fields[2].SetIntValue(level);
    // The alpha is masked the same way for the field and the member; 0x1FF shows and stores 255.
    Fields[3].SetIntValue(alpha & 0xFF);
    Hue = hue;
    Saturation = saturation;
    Level = level;
    Alpha = alpha & 0xFF;
    Redraw = true;
    return true;
}

// Example: HSL with Hue -1, Saturation 256, Level 256 gives 0x80000000 | 0x7FF << 18 | 256 << 9 |
// 256 = 0x9FFE0100. Bit 28 comes from the negative hue's mask.
uint32_t QRKWHSVLWnd::PackedCode() const noexcept {
    static constexpr uint32_t kModelBits[3] = {0x40000000u, 0x80000000u, 0xC0000000u};
    return kModelBits[ModelIndex(Model)] | (uint32_t(Hue) & 0x7FFu) << 18 | (uint32_t(Saturation) & 0x1FFu) << 9 |
           (uint32_t(Level) & 0x1FFu);
}

uint32_t QRKWHSVLWnd::ModelColor() const noexcept {
    switch (ModelIndex(Model)) {
    case 1: return HSLToRGB(Hue, Saturation, Level);
    case 2: return HSLYToRGB(Hue, Saturation, Level);
    default: return HSVToRGB(Hue, Saturation, Level);
    }
}

// The base processes the child fields first, so their Changed flags are already set when they are
// read below.
int32_t QRKWHSVLWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) {
    // The fields process themselves as children, inside the base.
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active) return result;
    // A popup closes itself once the focus is neither on it nor on any window inside it.
    if (IsPopup && focus != this && (focus == nullptr || !focus->IsDescendantOf(this))) {
        ShowWindow(false);
        return result;
    }
    if (!m_visible) return result;

    bool changed = false;
    // Every flag is cleared, not just the first one found, so no change carries over into the next
    // frame.
    for (QRKWEditWnd1& field : Fields) {
        if (field.Changed != 0) changed = true;
        field.Changed = 0;
    }
    if (changed) {
        Color = uint32_t(Alpha & 0xFF) << 24 | ModelColor();
        if (BoundColor != nullptr) *BoundColor = Color;
        if (BoundCode != nullptr) *BoundCode = PackedCode();
        if (BoundAlpha != nullptr) *BoundAlpha = uint8_t(Alpha);
        if (BoundRef != nullptr) *BoundRef = 0;
        Changed = true;
        m_drawPending = true;
    }
    FinishFrame(drawFrame);
    return result;
}

void QRKWHSVLWnd::Layout() {
    // A popup insets its fields by 5 pixels. For example, field 2 then sits at y = 5 + 23 + 50 =
    // 78.
    const int32_t o = IsPopup ? 5 : 0;
    const int32_t w = m_width - 2 * o;
    int32_t* const bound[4] = {&Hue, &Saturation, &Level, &Alpha};
    const int32_t model = ModelIndex(Model);
    const char* const labels[4] = {kHueLabel, kSaturationLabels[model], kLevelLabels[model], kAlphaLabel};
    // These ranges keep each part inside its bits: ±1023 fits the 11-bit hue, and 256 fits the
    // 9-bit saturation and level masks.
    static constexpr double kMin[4] = {-1023, 0, 0, 0};
    static constexpr double kMax[4] = {1023, 256, 256, 255};
    for (int32_t i = 0; i < 4; ++i) {
        QRKWEditWnd1& field = Fields[i];
        field.ResizeWindow(o, o + 23 + 25 * i, w, 23);
        field.ShowWindow(i < 3 || ShowAlpha);
        field.BoundInt = bound[i];
        field.BoundDouble = nullptr;
        field.BoundByte = nullptr;
        field.SetLabel(labels[i]);
        field.Min = kMin[i];
        field.Max = kMax[i];
        field.SetUnit(1);
        if (i == 1 || i == 2) field.SetStep(1);
    }
    Color = uint32_t(Alpha & 0xFF) << 24 | ModelColor();
    Redraw = false;
}

void QRKWHSVLWnd::DrawCache() {
    if (m_cache.GetWidth() <= 0) return;
    const int32_t o = IsPopup ? 5 : 0;
    const int32_t w = m_width;
    if (IsRasterReady()) {
        if (IsPopup)
            m_scene.defaultFrame.Draw(0, 0, w, m_height, m_cache, 0, nullptr);
        else
            m_cache.FillRect(0, 0, w, m_height, kBackground);
        // The swatch is drawn only when the raster is ready; the caption starts 116 pixels in from
        // the inset.
        m_cache.FillRectC(o, o, 50, 21, Color);
    }
    CStr_base<64> caption;
    editfield::DoublePercents(Label.GetText(), caption);
    m_scene.Host().GetTileFont().DrawRichTextA(caption.GetText(), m_cache, o + 116, o, w - 2 * o - 116, 23, 1, nullptr,
                                               nullptr, 128);
}
