#pragma once
// What the editor's bars and panels paint with: the default window frame as
// background, grey fields, check icons, colour swatches and texts in the
// host's tile font. Texts are rich text ("%%" shows a percent sign), drawn
// AlphaC at level 128.
#include <cstdint>

#include "foundation/strings/Str.h"
#include "host/draw/FrameInfo.h"
#include "host/text/TileFont.h"
#include "raster/surface/sprite/Sprite.h"

namespace bar_paint {

// The face of a field, 0x00RRGGBB: filled with the cache's alpha kept
// (FillRectC), or opaque as kGreyField.
inline constexpr uint32_t kFieldFace = 0xF0F0F0u;
inline constexpr uint32_t kGreyField = 0xFF000000u | kFieldFace;

// The check icon: 16 x 16 pixels of the interface image "parts", at (64, 64)
// when on and at (48, 64) when off.
inline constexpr int32_t kCheckSize = 16, kCheckOnX = 64, kCheckOffX = 48, kCheckY = 64;

// The frame over the whole cache.
inline void Background(QRKWDRFrameInfo& frame, CSprite& cache) {
    frame.DrawFrame(0, 0, cache, cache.GetWidth(), cache.GetHeight());
}

inline void GreyField(CSprite& cache, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w > 0 && h > 0) cache.FillRect(x, y, w, h, kGreyField);
}

inline void CheckIcon(CSprite& cache, const CSprite& parts, int32_t x, int32_t y, bool on) {
    cache.DrawCopy(x, y, parts, on ? kCheckOnX : kCheckOffX, kCheckY, kCheckSize, kCheckSize);
}

// A colour 0x00RRGGBB as an opaque rectangle.
inline void Swatch(CSprite& cache, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    cache.FillRect(x, y, w, h, (colour & 0xFFFFFFu) | 0xFF000000u);
}

// Rich text (code page 932) clipped to (x, y, w, h), the pen at its top left.
inline void Text(CQRKTileFontCore& font, CSprite& cache, const char* text, int32_t x, int32_t y, int32_t w,
                 int32_t h) {
    if (w > 0 && h > 0) font.DrawRichTextA(text, cache, x, y, w, h, 1, nullptr, nullptr, 128);
}

// A literal text as rich text: every "%" doubled (an object name may hold
// one, and it is a name, not a tag).
template <unsigned N>
inline void EscapePercent(const char* text, CStr_base<N>& out) {
    out.Assign("");
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '%') out.AppendChar('%');
        out.AppendChar(*p);
    }
}

}  // namespace bar_paint
