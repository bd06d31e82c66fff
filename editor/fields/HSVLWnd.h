#pragma once
// QRKWHSVLWnd: the editor of a colour kept as a colour-space code, the form in
// which factors and palette entries hold HSV, HSL and HSY colours: hue,
// saturation, value / lightness / luma and alpha in four numeric fields, a
// swatch of the resulting RGB colour and a caption. The model is the owner's
// (no mode buttons). Every user change rebuilds the RGB colour, packs the code
// and writes colour, code, alpha and a 0 reference to the bound variables,
// each only when bound, and raises `Changed`, which the owner takes and
// clears. `Color` is derived from the components, never the other way round.
//
// The packed code: model bits (HSV 0x40000000, HSL 0x80000000, HSY
// 0xC0000000) | (Hue & 0x7FF) << 18 | Saturation << 9 | Level. The fields'
// ranges keep the parts from overlapping.
#include <cstdint>

#include "editor/fields/ColourFieldsWnd.h"

class SC_Main;

// Splits a colour-space code for QRKWHSVLWnd::SetValues: hue = bits 18-27,
// minus 1024 when bit 28 is set; saturation = bits 9-17 and level = bits 0-8,
// each capped at 256.
void UnpackColorSpaceValue(uint32_t code, int32_t* hue, uint16_t* saturation, uint16_t* level);

class QRKWHSVLWnd : public QRKWColourFieldsWnd {
public:
    enum : int32_t { kModelHSV = 0, kModelHSL = 1, kModelHSY = 2 };

    explicit QRKWHSVLWnd(SC_Main& scene);

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    // The editor is as opaque as the colour it edits.
    uint8_t GetOpacity() override { return uint8_t(Alpha); }

    // ---- setters: shown, not committed ----
    // The four values (alpha: its low 8 bits); Color follows at the next
    // layout. True.
    bool SetValues(int32_t hue, uint16_t saturation, uint16_t level, int32_t alpha);

    // The code of the components in the current model.
    uint32_t PackedCode() const noexcept;

    // ---- members ----
    uint32_t Color = 0;
    int32_t Model = kModelHSV;
    int32_t Hue = 0;
    int32_t Saturation = 256;
    int32_t Level = 256;
    int32_t Alpha = 255;
    uint32_t* BoundCode = nullptr;
    uint8_t* BoundAlpha = nullptr;

private:
    uint32_t ModelColor() const noexcept;
    void Layout() override;
    void DrawCache() override;
};
