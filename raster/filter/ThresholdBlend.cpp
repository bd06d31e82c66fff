// Threshold blends: two sources mixed by a weight that a tiled threshold map
// sets per pixel for one progress level.
//
// Each map pixel holds a start, a middle and an end threshold; the progress
// level o (0 .. 255) is placed among them and the eased curve tables (built
// once per call) give the weight K (0 all first source .. 256 all second).
// The halfway members reach the middle of the weight range at the middle
// threshold; the level members reach the share the map's green sets. Where
// the thresholds must be compared as a fraction, the reciprocal table stands
// in for the division.
#include <algorithm>
#include <cstdint>

#include "raster/filter/Easing.h"
#include "raster/surface/sprite/PixelRules.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

// About 256 a / b for 0 < a <= b <= 255, at most 256.
inline uint32_t FractionIndex(uint32_t a, uint32_t b) noexcept { return (a * ReciprocalTable[b]) >> 15; }

// The progress level: 255 P / max(p2, P) with P = p1 clamped to 0 .. 2^22.
// A pair that leaves no positive divisor (p1 and p2 both at or below 0) has
// not started: level 0.
int32_t ProgressLevel(int32_t p1, int32_t p2) noexcept {
    const int32_t progress = std::clamp<int32_t>(p1, 0, 0x400000);
    const int32_t divisor = std::max(p2, progress);
    if (divisor <= 0) return 0;
    return (255 * progress) / divisor;
}

struct CurveTables {
    int32_t t1[257], t2[257];
};

template <bool kLevel>
class ThresholdWeight {
public:
    ThresholdWeight(int32_t o, int32_t lo, int32_t hi, uint32_t curve1, uint32_t curve2) noexcept
        : m_o(o), m_lo(lo), m_hi(hi) {
        const int32_t range = hi - lo;
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t e1 = EaseValue(curve1, i, 255, range);
            const int32_t e2 = EaseValue(curve2, i, 255, range);
            m_tables.t1[i] = kLevel ? e1 : e1 / 2;
            m_tables.t2[i] = kLevel ? range - e2 : (range - e2) / 2;
        }
        m_tables.t1[256] = m_tables.t1[255];
        m_tables.t2[256] = m_tables.t2[255];
    }

    // K for a map pixel of non-zero alpha.
    int32_t operator()(uint32_t m) const noexcept {
        const int32_t a = static_cast<int32_t>(m >> 24), red = static_cast<int32_t>((m >> 16) & 0xFFu);
        const int32_t green = static_cast<int32_t>((m >> 8) & 0xFFu), blue = static_cast<int32_t>(m & 0xFFu);
        const int32_t o = m_o;
        if (o <= blue) return m_lo;
        auto f = [](int32_t x, int32_t y) { return FractionIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(y)); };
        if constexpr (!kLevel) {
            if (red <= o) return m_hi;
            if (green < o) return m_hi - m_tables.t2[f(o - green, red - green)];
            return m_lo + m_tables.t1[f(o - blue, green - blue)];
        } else {
            if (a <= o) return m_hi;
            if (red < o) return m_hi - ((255 - green) * m_tables.t2[f(o - red, a - red)]) / 256;
            return m_lo + ((green + (green >> 7)) * m_tables.t1[f(o - blue, red - blue)]) / 256;
        }
    }

private:
    int32_t m_o, m_lo, m_hi;
    CurveTables m_tables;
};

// The mixed pixel for weight k (read unsigned: a negative weight is all
// second source) from s1 and s2.
template <bool kColourOnly>
inline uint32_t MixByWeight(uint32_t s1, uint32_t s2, uint32_t k) noexcept {
    if (k == 0) return s1;
    const bool s1Visible = (s1 >> 24) != 0, s2Visible = (s2 >> 24) != 0;
    if (k >= 256) {
        if (s2Visible) return s2;
        if (!s1Visible) return 0;
        return kColourOnly ? s1 : s1 & pixel::kColourBits;
    }
    if (!s1Visible) {
        if (!s2Visible) return 0;
        return kColourOnly ? s2 : (s2 & pixel::kColourBits) | (pixel::CarriedAlpha(s2, k) << 24);
    }
    if (!s2Visible) return kColourOnly ? s1 : (s1 & pixel::kColourBits) | (pixel::CarriedAlpha(s1, 256 - k) << 24);
    return pixel::Mix(s1, s2, k);
}

template <bool kLevel, bool kColourOnly>
void BlendByThresholds(CSprite& dst, int32_t x, int32_t y, int32_t w, int32_t h, const CSprite& src1, int32_t s1x,
                       int32_t s1y, const CSprite& src2, int32_t s2x, int32_t s2y, const CSprite& map, int32_t mx,
                       int32_t my, int32_t mw, int32_t mh, int32_t p1, int32_t p2, int32_t lowWeight,
                       int32_t highWeight, int32_t curve1, int32_t curve2) {
    if (!dst.HasImage() || !src1.HasImage() || !src2.HasImage() || !map.HasImage()) return;
    dst.ClipRect(x, y, w, h);
    src1.ClipRect(s1x, s1y, w, h);
    src2.ClipRect(s2x, s2y, w, h);
    map.ClipRect(mx, my, mw, mh);
    if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0) return;

    const int32_t lo = std::clamp(lowWeight, 0, 256), hi = std::clamp(highWeight, 0, 256);
    const ThresholdWeight<kLevel> weight(ProgressLevel(p1, p2), lo, hi, static_cast<uint32_t>(curve1),
                                         static_cast<uint32_t>(curve2));
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* out = dst.PixelAt(x, y + j);
        const uint32_t* in1 = src1.PixelAt(s1x, s1y + j);
        const uint32_t* in2 = src2.PixelAt(s2x, s2y + j);
        const uint32_t* mapRow = map.PixelAt(mx, my + j % mh);
        for (int32_t i = 0, mi = 0; i < w; ++i) {
            const uint32_t m = mapRow[mi];
            if (++mi == mw) mi = 0;
            const uint32_t v = (m >> 24) == 0
                                   ? in1[i]
                                   : MixByWeight<kColourOnly>(in1[i], in2[i], static_cast<uint32_t>(weight(m)));
            out[i] = kColourOnly ? (out[i] & pixel::kAlphaBits) | (v & pixel::kColourBits) : v;
        }
    }
}

}  // namespace

#define OC_THRESHOLD_BLEND(Name, kLevel, kColourOnly)                                                                \
    void CSprite::Name(int32_t x, int32_t y, int32_t w, int32_t h, const CSprite& src1, int32_t s1x, int32_t s1y,    \
                       const CSprite& src2, int32_t s2x, int32_t s2y, const CSprite& map, int32_t mx, int32_t my,    \
                       int32_t mw, int32_t mh, int32_t p1, int32_t p2, int32_t lowWeight, int32_t highWeight,        \
                       int32_t curve1, int32_t curve2) {                                                             \
        BlendByThresholds<kLevel, kColourOnly>(*this, x, y, w, h, src1, s1x, s1y, src2, s2x, s2y, map, mx, my, mw,   \
                                               mh, p1, p2, lowWeight, highWeight, curve1, curve2);                   \
    }

OC_THRESHOLD_BLEND(ThresholdBlend, false, false)
OC_THRESHOLD_BLEND(ThresholdBlendC, false, true)
OC_THRESHOLD_BLEND(ThresholdBlendLevel, true, false)
OC_THRESHOLD_BLEND(ThresholdBlendLevelC, true, true)

#undef OC_THRESHOLD_BLEND
