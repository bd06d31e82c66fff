// Frame-delta marking: a picture reduced to the runs of eight pixels that
// differ from a reference, the reference brought up to date.
//
// Every picture pixel is forced opaque (and, in the quantized form, its low
// colour bits set) before it is compared; a run equal to the reference becomes
// the marker in the picture, a run that differs is stored, forced, in both.
// The full-colour marker is transparent white, so a changed opaque white
// pixel is nudged to 0xFFFFFFFE to keep the marker's colour unique.
#include <cstdint>

#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

constexpr int32_t kRun = 8;

// The forcing mask for a colour depth, or 0 when the depth is not accepted.
uint32_t QuantizeMask(uint16_t bits) noexcept {
    switch (bits) {
        case 24:
        case 32: return 0xFF000000u;
        case 3: case 6: case 9: case 12: case 15: case 18: case 21: {
            const uint32_t n = bits / 3u;
            return ~(((0xFF00u >> n) & 0xFFu) * 0x010101u);
        }
        default: return 0;
    }
}

template <bool kFullColour>
void MarkRuns(CSprite& reference, int32_t x, int32_t y, CSprite& picture, int32_t px, int32_t py, int32_t w,
              int32_t h, uint32_t mask) {
    if (!IsRasterReady() || !reference.HasImage() || !picture.HasImage()) return;
    reference.ClipBlit(x, y, picture, px, py, w, h);
    if (w <= 0 || h <= 0) return;
    w -= w % kRun;
    if (w == 0) return;
    const uint32_t marker = kFullColour ? 0x00FFFFFFu : 0u;
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* ref = reference.PixelAt(x, y + j);
        uint32_t* pic = picture.PixelAt(px, py + j);
        for (int32_t i = 0; i < w; i += kRun) {
            uint32_t v[kRun];
            bool same = true;
            for (int32_t k = 0; k < kRun; ++k) {
                v[k] = pic[i + k] | mask;
                same &= v[k] == ref[i + k];
            }
            if (same) {
                for (int32_t k = 0; k < kRun; ++k) pic[i + k] = marker;
                continue;
            }
            for (int32_t k = 0; k < kRun; ++k) {
                ref[i + k] = v[k];
                pic[i + k] = (kFullColour && v[k] == 0xFFFFFFFFu) ? 0xFFFFFFFEu : v[k];
            }
        }
    }
}

}  // namespace

void CSprite::MarkFrameDelta(int32_t x, int32_t y, CSprite& picture, int32_t px, int32_t py, int32_t w, int32_t h) {
    MarkRuns<true>(*this, x, y, picture, px, py, w, h, 0xFF000000u);
}

void CSprite::MarkFrameDeltaQuantized(int32_t x, int32_t y, CSprite& picture, int32_t px, int32_t py, int32_t w,
                                      int32_t h, uint16_t bits) {
    const uint32_t mask = QuantizeMask(bits);
    if (mask == 0) return;
    MarkRuns<false>(*this, x, y, picture, px, py, w, h, mask);
}
