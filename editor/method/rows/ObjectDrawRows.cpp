// The parameter rows of the factors that draw another object onto the canvas:
// the copy, alpha, blend, layer and back draws (201-280), their colour-space
// forms (301-380) and blends (391-394), and their tone forms (401-420), each
// plain, resized or rotated and with its colour-only form (keyword ending in
// C), which shows the same rows.
//
// Every form edits the drawn rectangle (position on P0, size on P2, the size
// handle measured from the position) and the top-left corner of the part taken
// from the source (P1); the resized forms add the source size (P3), the rotated
// ones the rotation origin (P4, measured from the centre of the drawn
// rectangle), the angle and two scales. Coordinates are whole pixels. The
// panel draws the source object's row in the gap the rows leave at y 155 (180
// for the colour-space forms, whose rows therefore start 25 lower).
//
// The resized and rotated tone forms (431-435, 446-450, 461-465, 476-480)
// have no rows: they are not tabled, and an untabled kind gets none.
#include <iterator>

#include "editor/method/rows/RowMakers.h"

namespace rowtables {
namespace draw_rows {

using namespace makers;
using namespace labels;

// ---- labels (cp932) ----
constexpr char kToneColour[] = "\x8F\x88\x97\x9D\x90" "F";   // 処理色
constexpr char kHue[] = "H(\x90" "F)";                       // H(色)
constexpr char kHue1[] = "H1(\x90" "F)";                     // H1(色)
constexpr char kHue2[] = "H2(\x90" "F)";                     // H2(色)

// The saturation and value rows name the component of the factor's colour
// model: HSV, HSL, HSY.
constexpr ModelLabels kSaturation{
    "S(\x8D\xCA)",  // S(彩)
    "S(\x91N)",     // S(鮮)
    "S(\x91N)",     // S(鮮)
};
constexpr ModelLabels kValue{
    "V(\x96\xBE)",  // V(明)
    "L(\x8BP)",     // L(輝)
    "Y(\x8BP)",     // Y(輝)
};
constexpr ModelLabels kSaturation1{
    "S1(\x8D\xCA)",  // S1(彩)
    "S1(\x91N)",     // S1(鮮)
    "S1(\x91N)",     // S1(鮮)
};
constexpr ModelLabels kSaturation2{
    "S2(\x8D\xCA)",  // S2(彩)
    "S2(\x91N)",     // S2(鮮)
    "S2(\x91N)",     // S2(鮮)
};
constexpr ModelLabels kValue1{
    "V1(\x96\xBE)",  // V1(明)
    "L1(\x8BP)",     // L1(輝)
    "Y1(\x8BP)",     // Y1(輝)
};
constexpr ModelLabels kValue2{
    "V2(\x96\xBE)",  // V2(明)
    "L2(\x8BP)",     // L2(輝)
    "Y2(\x8BP)",     // Y2(輝)
};

// ---- the geometry rows ----
constexpr Row DrawPosition(int16_t y) {
    return P(0, y, kDrawX, kDrawY, ff::PointX[0], ff::PointY[0], -10000, 10000, 1, 1);
}
constexpr Row DrawSize(int16_t y) {
    return P(2, y, kDrawWidth, kDrawHeight, ff::PointX[1], ff::PointY[1], 1, 10000, 1, 1);
}
constexpr Row SourceCorner(int16_t y) {
    return P(1, y, kSourceX, kSourceY, ff::PointX[2], ff::PointY[2], -10000, 10000, 1, 1);
}
constexpr Row SourceSize(int16_t y) {
    return P(3, y, kSourceWidth, kSourceHeight, ff::PointX[3], ff::PointY[3], 1, 10000, 1, 1);
}
constexpr Row Origin(int16_t y) { return P(4, y, kOriginX, kOriginY, ff::PointX[4], ff::PointY[4], -10000, 10000, 1, 1); }
// The angle is kept in degrees here, not in radians as the shapes keep theirs.
constexpr Row Angle(int16_t y) { return N(4, y, kAngle, ff::Real[0], 0, 360, 0.5, 2, kDragSensitivity); }
constexpr Row ScaleX(int16_t y) { return N(5, y, kHorizontalScale, ff::Real[3], -10, 10, 0.01, 2, kDragSensitivity); }
constexpr Row ScaleY(int16_t y) { return N(6, y, kVerticalScale, ff::Real[4], -10, 10, 0.01, 2, kDragSensitivity); }
constexpr Row Density(int16_t y) { return N(0, y, kDensity, ff::Level[0], 0, 255, 1, 1); }

// ---- the colour-space adjustments: signed amounts added in the model ----
constexpr Row HueShift(int16_t y) { return N(1, y, kHue, ff::ColorSpaceParam[0], -360, 360, 1, 1, kDragPlus); }
constexpr Row SaturationShift(int16_t y) {
    return NModel(2, y, kSaturation, ff::ColorSpaceParam[1], -256, 256, 1, 1, kDragPlus);
}
constexpr Row ValueShift(int16_t y) {
    return NModel(3, y, kValue, ff::ColorSpaceParam[2], -256, 256, 1, 1, kDragPlus);
}

// ---- the tone: a tint colour, how far each channel moves to it, a density ----
constexpr Row ToneColour(int16_t y) { return C(0, y, kToneColour, ff::Color[0], ff::ColorRef[0], false); }
constexpr Row RedAmount(int16_t y) { return N(1, y, kRedAmount, ff::Param[2], 0, 256, 1, 1); }
constexpr Row GreenAmount(int16_t y) { return N(2, y, kGreenAmount, ff::Param[3], 0, 256, 1, 1); }
constexpr Row BlueAmount(int16_t y) { return N(3, y, kBlueAmount, ff::Param[4], 0, 256, 1, 1); }
// Labelled as the opacity is, but the tone's own density (256 full).
constexpr Row ToneDensity(int16_t y) { return N(4, y, kDensity, ff::Param[5], 0, 256, 1, 1); }

// Handles: the position, the size from it, and for the rotated forms the
// origin from the centre of the drawn rectangle.
constexpr uint32_t kRectFlags = 0x40005;
constexpr uint32_t kRotateFlags = 0x10040015;

// ---- plain, resized and rotated draws (201-280) ----
constexpr Row kCopy[] = {DrawPosition(55), DrawSize(105), SourceCorner(180)};
constexpr Row kPlain[] = {DrawPosition(55), DrawSize(105), SourceCorner(180), Density(230)};
constexpr Row kResizeCopy[] = {DrawPosition(55), DrawSize(105), SourceCorner(180), SourceSize(230)};
constexpr Row kResize[] = {DrawPosition(55), DrawSize(105), SourceCorner(180), SourceSize(230), Density(280)};
constexpr Row kRotateCopy[] = {DrawPosition(55), DrawSize(105), SourceCorner(180), SourceSize(230),
                               Origin(280),      Angle(330),    ScaleX(355),       ScaleY(380)};
constexpr Row kRotate[] = {DrawPosition(55), DrawSize(105), SourceCorner(180), SourceSize(230), Origin(280),
                           Angle(330),       ScaleX(355),   ScaleY(380),       Density(405)};

// ---- colour-space draws (301-380): 25 lower, the adjustments last ----
constexpr Row kCopySpace[] = {DrawPosition(80),  DrawSize(130),        SourceCorner(205),
                              HueShift(255),     SaturationShift(280), ValueShift(305)};
constexpr Row kPlainSpace[] = {DrawPosition(80), DrawSize(130),        SourceCorner(205), Density(255),
                               HueShift(280),    SaturationShift(305), ValueShift(330)};
constexpr Row kResizeCopySpace[] = {DrawPosition(80), DrawSize(130),        SourceCorner(205), SourceSize(255),
                                    HueShift(305),    SaturationShift(330), ValueShift(355)};
constexpr Row kResizeSpace[] = {DrawPosition(80), DrawSize(130),   SourceCorner(205),    SourceSize(255),
                                Density(305),     HueShift(330),   SaturationShift(355), ValueShift(380)};
constexpr Row kRotateCopySpace[] = {DrawPosition(80), DrawSize(130), SourceCorner(205),    SourceSize(255),
                                    Origin(305),      Angle(355),    ScaleX(380),          ScaleY(405),
                                    HueShift(430),    SaturationShift(455), ValueShift(480)};
constexpr Row kRotateSpace[] = {DrawPosition(80), DrawSize(130),        SourceCorner(205), SourceSize(255),
                                Origin(305),      Angle(355),           ScaleX(380),       ScaleY(405),
                                Density(430),     HueShift(455),        SaturationShift(480), ValueShift(505)};

// ---- blends in the colour model (391-394); the range forms blend only
// where the colour lies between lower and upper bounds ----
constexpr Row kSpaceBlend[] = {DrawPosition(80), DrawSize(130), SourceCorner(205), Density(255)};
constexpr Row kSpaceRangeBlend[] = {
    DrawPosition(80),
    DrawSize(130),
    SourceCorner(205),
    Density(255),
    N(1, 280, kHue1, ff::ColorSpaceParam[0], -360, 360, 1, 1),
    N(2, 305, kHue2, ff::ColorSpaceParam[3], 0, 360, 1, 1),
    NModel(3, 330, kSaturation1, ff::ColorSpaceParam[1], 0, 256, 1, 1),
    NModel(4, 355, kSaturation2, ff::ColorSpaceParam[4], 0, 256, 1, 1),
    NModel(5, 380, kValue1, ff::ColorSpaceParam[2], 0, 256, 1, 1),
    NModel(6, 405, kValue2, ff::ColorSpaceParam[5], 0, 256, 1, 1),
};

// ---- plain tone draws (401-420): the tint colour without its alpha (98 high) ----
constexpr Row kCopyTone[] = {DrawPosition(55), DrawSize(105),   SourceCorner(180), ToneColour(230),
                             RedAmount(328),   GreenAmount(353), BlueAmount(378),  ToneDensity(403)};
constexpr Row kTone[] = {DrawPosition(55), DrawSize(105),   SourceCorner(180), Density(230),    ToneColour(255),
                         RedAmount(353),   GreenAmount(378), BlueAmount(403),  ToneDensity(428)};

// In kind order; a colour-only form (kind + 15) shows the rows of its base.
constexpr KindRows kKinds[] = {
    Kind(201, kCopy, kRectFlags),
    Kind(202, kPlain, kRectFlags),
    Kind(203, kPlain, kRectFlags),
    Kind(204, kPlain, kRectFlags),
    Kind(205, kPlain, kRectFlags),
    Kind(216, kCopy, kRectFlags),
    Kind(217, kPlain, kRectFlags),
    Kind(218, kPlain, kRectFlags),
    Kind(219, kPlain, kRectFlags),
    Kind(220, kPlain, kRectFlags),
    Kind(231, kResizeCopy, kRectFlags),
    Kind(232, kResize, kRectFlags),
    Kind(233, kResize, kRectFlags),
    Kind(234, kResize, kRectFlags),
    Kind(235, kResize, kRectFlags),
    Kind(246, kResizeCopy, kRectFlags),
    Kind(247, kResize, kRectFlags),
    Kind(248, kResize, kRectFlags),
    Kind(249, kResize, kRectFlags),
    Kind(250, kResize, kRectFlags),
    Kind(261, kRotateCopy, kRotateFlags),
    Kind(262, kRotate, kRotateFlags),
    Kind(263, kRotate, kRotateFlags),
    Kind(264, kRotate, kRotateFlags),
    Kind(265, kRotate, kRotateFlags),
    Kind(276, kRotateCopy, kRotateFlags),
    Kind(277, kRotate, kRotateFlags),
    Kind(278, kRotate, kRotateFlags),
    Kind(279, kRotate, kRotateFlags),
    Kind(280, kRotate, kRotateFlags),
    Kind(301, kCopySpace, kRectFlags),
    Kind(302, kPlainSpace, kRectFlags),
    Kind(303, kPlainSpace, kRectFlags),
    Kind(304, kPlainSpace, kRectFlags),
    Kind(305, kPlainSpace, kRectFlags),
    Kind(316, kCopySpace, kRectFlags),
    Kind(317, kPlainSpace, kRectFlags),
    Kind(318, kPlainSpace, kRectFlags),
    Kind(319, kPlainSpace, kRectFlags),
    Kind(320, kPlainSpace, kRectFlags),
    Kind(331, kResizeCopySpace, kRectFlags),
    Kind(332, kResizeSpace, kRectFlags),
    Kind(333, kResizeSpace, kRectFlags),
    Kind(334, kResizeSpace, kRectFlags),
    Kind(335, kResizeSpace, kRectFlags),
    Kind(346, kResizeCopySpace, kRectFlags),
    Kind(347, kResizeSpace, kRectFlags),
    Kind(348, kResizeSpace, kRectFlags),
    Kind(349, kResizeSpace, kRectFlags),
    Kind(350, kResizeSpace, kRectFlags),
    Kind(361, kRotateCopySpace, kRotateFlags),
    Kind(362, kRotateSpace, kRotateFlags),
    Kind(363, kRotateSpace, kRotateFlags),
    Kind(364, kRotateSpace, kRotateFlags),
    Kind(365, kRotateSpace, kRotateFlags),
    Kind(376, kRotateCopySpace, kRotateFlags),
    Kind(377, kRotateSpace, kRotateFlags),
    Kind(378, kRotateSpace, kRotateFlags),
    Kind(379, kRotateSpace, kRotateFlags),
    Kind(380, kRotateSpace, kRotateFlags),
    Kind(391, kSpaceBlend, kRectFlags),
    Kind(392, kSpaceRangeBlend, kRectFlags),
    Kind(393, kSpaceBlend, kRectFlags),
    Kind(394, kSpaceRangeBlend, kRectFlags),
    Kind(401, kCopyTone, kRectFlags),
    Kind(402, kTone, kRectFlags),
    Kind(403, kTone, kRectFlags),
    Kind(404, kTone, kRectFlags),
    Kind(405, kTone, kRectFlags),
    Kind(416, kCopyTone, kRectFlags),
    Kind(417, kTone, kRectFlags),
    Kind(418, kTone, kRectFlags),
    Kind(419, kTone, kRectFlags),
    Kind(420, kTone, kRectFlags),
};

static_assert(InKindOrder(kKinds), "the kinds are looked up in kind order");

}  // namespace draw_rows

constinit const RowFamily kObjectDrawRows = MakeRowFamily(draw_rows::kKinds);

}  // namespace rowtables
