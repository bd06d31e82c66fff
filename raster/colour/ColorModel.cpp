/*
 * Builds the hue-step reciprocal table at compile time and wraps the inline colour_detail routines
 * into the public conversions. To RGB, the hue is first reduced into one turn and turned into a
 * pure colour, which the model's mixer combines with the clamped saturation and third component.
 * From RGB, the channels are classified once, and that order feeds both the model's saturation and
 * third component and the hue. DecodeColorSpaceColor dispatches on a code's top two bits to one of
 * the to-RGB routines.
 */
#include "raster/colour/ColorModel.h"

#include "raster/colour/ColorModelInline.h"

using colour_detail::ClampComponent;
using colour_detail::HueStep;
using colour_detail::ReduceHue;

// Each level expands HueStep over 4, 16 or 64 consecutive indices, so the four OC_HUE_STEP64 uses
// below list all 256 entries in index order.
#define OC_HUE_STEP4(n) HueStep(n), HueStep(n + 1), HueStep(n + 2), HueStep(n + 3)
#define OC_HUE_STEP16(n) OC_HUE_STEP4(n), OC_HUE_STEP4(n + 4), OC_HUE_STEP4(n + 8), OC_HUE_STEP4(n + 12)
#define OC_HUE_STEP64(n) OC_HUE_STEP16(n), OC_HUE_STEP16(n + 16), OC_HUE_STEP16(n + 32), OC_HUE_STEP16(n + 48)

// Built at compile time from the rounding rule.
const uint32_t HueStepTable[256] = {OC_HUE_STEP64(0u), OC_HUE_STEP64(64u), OC_HUE_STEP64(128u),
                                    OC_HUE_STEP64(192u)};

#undef OC_HUE_STEP64
#undef OC_HUE_STEP16
#undef OC_HUE_STEP4

uint32_t HSVToRGB(int32_t hue, int32_t saturation, int32_t value) {
    return colour_detail::HSVFromPure(colour_detail::PureColour(ReduceHue(hue)), ClampComponent(saturation),
                                      ClampComponent(value));
}

uint32_t HSLToRGB(int32_t hue, int32_t saturation, int32_t lightness) {
    return colour_detail::HSLFromPure(colour_detail::PureColour(ReduceHue(hue)), ClampComponent(saturation),
                                      ClampComponent(lightness));
}

uint32_t HSLYToRGB(int32_t hue, int32_t saturation, int32_t luma) {
    return colour_detail::HSLYFromPure(colour_detail::PureColour(ReduceHue(hue)), ClampComponent(saturation),
                                       ClampComponent(luma));
}

void RGBToHSV(uint32_t pixel, int32_t& hue, int32_t& saturation, int32_t& value) {
    const colour_detail::ChannelOrder order = colour_detail::ClassifyChannels(pixel);
    colour_detail::HSVOf(order, saturation, value);
    // A grey (saturation 0) takes hue 0 without asking HueOf, as the header's rule for greys
    // requires.
    hue = saturation > 0 ? colour_detail::HueOf(order) : 0;
}

void RGBToHSL(uint32_t pixel, int32_t& hue, int32_t& saturation, int32_t& lightness) {
    const colour_detail::ChannelOrder order = colour_detail::ClassifyChannels(pixel);
    colour_detail::HSLOf(order, saturation, lightness);
    hue = saturation > 0 ? colour_detail::HueOf(order) : 0;
}

void RGBToHSLY(uint32_t pixel, int32_t& hue, int32_t& saturation, int32_t& luma) {
    const colour_detail::ChannelOrder order = colour_detail::ClassifyChannels(pixel);
    // HSLOf fills a lightness as well. Only its saturation is kept, and the third component comes
    // from LumaOf instead.
    int32_t lightness = 0;
    colour_detail::HSLOf(order, saturation, lightness);
    hue = saturation > 0 ? colour_detail::HueOf(order) : 0;
    luma = LumaOf(pixel);
}

uint32_t DecodeColorSpaceColor(uint32_t code) {
    // The top two bits pick the model: 0 is plain RGB, returned whole with bits 24-29 untouched.
    // 1, 2 and 3 are HSV, HSL and HSLY. For example, a code whose top bits are 10 gives model 2
    // and goes to HSLToRGB.
    const uint32_t model = code >> 30;
    if (model == 0) return code;
    const ColorCodeComponents c = SplitColorCode(code);
    if (model == 1) return HSVToRGB(c.hue, c.saturation, c.third);
    if (model == 2) return HSLToRGB(c.hue, c.saturation, c.third);
    // A shift by 30 leaves only 0..3, so anything reaching here is model 3.
    return HSLYToRGB(c.hue, c.saturation, c.third);
}
