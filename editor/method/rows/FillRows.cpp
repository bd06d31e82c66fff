// The parameter rows of the fills and replacements of the canvas (801-857):
// plain fills, value replacements of the whole pixel, the colour or the alpha,
// mask fills and replacements through a map or an array object, the
// per-pixel replacement, the colour matrix and formula kinds, the region fills
// and the saturation and brightness multipliers.
//
// Every kind edits its processed area in whole pixels: the corner on P0 and
// the size on P2, the size handle measured from the corner. The plain kinds
// keep the corner inside the canvas; the mask and map kinds may move it out,
// and take the offset of their mask or map object on P1 (the panel draws that
// object's row in the gap at y 155). The region fills and the per-pixel
// replacement take a picture point on P1, an absolute handle of its own.
//
// A colour written or looked for is a colour editor without its alpha field;
// a whole ARGB value compared shows it. The mask fills write their colour from
// C8. The formula and multiplier kinds keep their numbers in single entries
// of the colour matrix (16.16 fixed point, shown as such with steps of
// 1/256); the full matrices of 834 and 852 have no rows (the panel opens the
// matrix editor for them).
#include <iterator>

#include "editor/method/rows/RowMakers.h"

namespace rowtables {
namespace fill_rows {

using namespace makers;
using namespace labels;

// ---- labels (cp932) ----
constexpr char kSetColour[] = "\x90\xDD\x92\xE8\x90" "F";        // 設定色
constexpr char kSetValue[] = "\x90\xDD\x92\xE8\x92l";            // 設定値
constexpr char kAlphaDensity[] = "A(\x94Z)";                     // A(濃)
constexpr char kTransparency[] = "\x93\xA7\x89\xDF\x93x";        // 透過度
constexpr char kMapX[] = "\x83}\x8BNX";                          // マ起X
constexpr char kMapY[] = "\x83}\x8BNY";                          // マ起Y
constexpr char kProcessX[] = "\x8F\x88\x97\x9DX";                // 処理X
constexpr char kProcessY[] = "\x8F\x88\x97\x9DY";                // 処理Y
constexpr char kPickX[] = "\x8EQ\x8F\xC6X";                      // 参照X
constexpr char kPickY[] = "\x8EQ\x8F\xC6Y";                      // 参照Y
constexpr char kLowerLimit[] = "\x89\xBA\x8C\xC0\x92l";          // 下限値
constexpr char kUpperLimit[] = "\x8F\xE3\x8C\xC0\x92l";          // 上限値
constexpr char kConstant[] = "\x92\xE8\x90\x94";                 // 定数
constexpr char kMultiplier[] = "\x8F\xE6\x8EZ\x92l";             // 乗算値
constexpr char kAddend[] = "\x89\xC1\x8EZ\x92l";                 // 加算値
// The formula's powers, in the numeric field's label markup (a raised digit).
constexpr char kCube[] = "x%z[75]3";
constexpr char kSquare[] = "x%z[75]2";
constexpr char kLinear[] = "x";
constexpr char kRestCube[] = "1-x%z[75]3";
constexpr char kRestSquare[] = "1-x%z[75]2";
constexpr char kRestLinear[] = "1-x";

// ---- the area and the points ----
constexpr Row Corner() { return P(0, 55, kStartX, kStartY, ff::PointX[0], ff::PointY[0], 0, 10000, 1, 1); }
constexpr Row MaskCorner() { return P(0, 55, kStartX, kStartY, ff::PointX[0], ff::PointY[0], -10000, 10000, 1, 1); }
constexpr Row Area() { return P(2, 105, kAreaWidth, kAreaHeight, ff::PointX[1], ff::PointY[1], 1, 10000, 1, 1); }
constexpr Row MaskOffset(const char* x, const char* y) {
    return P(1, 180, x, y, ff::PointX[2], ff::PointY[2], -10000, 10000, 1, 1);
}
constexpr Row PicturePoint(const char* x, const char* y) {
    return P(1, 155, x, y, ff::PointX[2], ff::PointY[2], 0, 10000, 1, 1);
}

// ---- colours (no alpha field) and whole values (with it) ----
constexpr Row Colour(uint8_t pool, int16_t y, const char* label, uint8_t slot) {
    return C(pool, y, label, ff::Color[slot], ff::ColorRef[slot], false);
}
constexpr Row Value(uint8_t pool, int16_t y, const char* label, uint8_t slot) {
    return C(pool, y, label, ff::Color[slot], ff::ColorRef[slot], true);
}
constexpr Row LevelRow(uint8_t pool, int16_t y, const char* label, uint8_t level) {
    return N(pool, y, label, ff::Level[level], 0, 255, 1, 1);
}
// A 16.16 matrix entry shown as its value.
constexpr double kFixedStep = 1.0 / 256;
constexpr Row Entry(uint8_t pool, int16_t y, const char* label, uint8_t entry, double min = -10, double max = 10,
                    double step = kFixedStep) {
    return N(pool, y, label, ff::Matrix[entry], min, max, step, 5);
}

constexpr uint32_t kAreaFlags = 0x40005;
// The picture point is a handle of its own, not measured from the corner.
constexpr uint32_t kPointFlags = 0x40007;

constexpr Row kFill[] = {Corner(), Area(), Colour(0, 155, kDrawColour, 0), LevelRow(0, 253, kDensity, 0)};
constexpr Row kReplaceDataFromAlpha[] = {Corner(),
                                         Area(),
                                         LevelRow(1, 155, kTargetAlpha, 1),
                                         Colour(0, 180, kDrawColour, 0),
                                         LevelRow(0, 278, kDensity, 0),
                                         LevelRow(2, 303, kStrength, 2)};
constexpr Row kReplaceDataFromColor[] = {Corner(),
                                         Area(),
                                         Colour(0, 155, kTargetColour, 1),
                                         Colour(1, 253, kDrawColour, 0),
                                         LevelRow(0, 351, kDensity, 0),
                                         LevelRow(2, 376, kStrength, 2)};
constexpr Row kReplaceData[] = {Corner(),
                                Area(),
                                Value(0, 155, kTargetValue, 1),
                                Colour(1, 278, kDrawColour, 0),
                                LevelRow(0, 376, kDensity, 0),
                                LevelRow(2, 401, kStrength, 2)};
constexpr Row kReplaceColorFromAlpha[] = {Corner(), Area(), LevelRow(0, 155, kTargetAlpha, 0),
                                          Colour(0, 180, kDrawColour, 0), LevelRow(2, 278, kStrength, 2)};
constexpr Row kReplaceColor[] = {Corner(), Area(), Colour(0, 155, kTargetColour, 0), Colour(1, 253, kDrawColour, 1),
                                 LevelRow(2, 351, kStrength, 2)};
constexpr Row kReplaceColorFromData[] = {Corner(), Area(), Value(0, 155, kTargetValue, 0),
                                         Colour(1, 278, kDrawColour, 1), LevelRow(2, 376, kStrength, 2)};
constexpr Row kFillA[] = {Corner(), Area(), LevelRow(0, 155, kDensity, 0)};
constexpr Row kReplaceAlpha[] = {Corner(), Area(), LevelRow(1, 155, kTargetAlpha, 1),
                                 LevelRow(0, 180, kTransparency, 0), LevelRow(2, 205, kStrength, 2)};
constexpr Row kReplaceAlphaFromColor[] = {Corner(), Area(), Colour(0, 155, kTargetColour, 0),
                                          LevelRow(0, 253, kTransparency, 0), LevelRow(2, 278, kStrength, 2)};
constexpr Row kReplaceAlphaFromData[] = {Corner(), Area(), Value(0, 155, kTargetValue, 0),
                                         LevelRow(0, 278, kTransparency, 0), LevelRow(2, 303, kStrength, 2)};
constexpr Row kMaskFill[] = {MaskCorner(),
                             Area(),
                             MaskOffset(kSourceX, kSourceY),
                             Value(0, 230, kConditionValue, 1),
                             Colour(8, 353, kSetColour, 0),
                             LevelRow(0, 451, kAlphaDensity, 0),
                             LevelRow(2, 476, kStrength, 2)};
constexpr Row kMaskFillC[] = {MaskCorner(),
                              Area(),
                              MaskOffset(kSourceX, kSourceY),
                              Value(0, 230, kConditionValue, 1),
                              Colour(8, 353, kSetColour, 0),
                              LevelRow(2, 451, kStrength, 2)};
constexpr Row kMaskFillA[] = {MaskCorner(),
                              Area(),
                              MaskOffset(kSourceX, kSourceY),
                              Value(0, 230, kConditionValue, 1),
                              LevelRow(0, 353, kSetValue, 0),
                              LevelRow(2, 378, kStrength, 2)};
constexpr Row kMaskApplyColorMatrix[] = {MaskCorner(), Area(), MaskOffset(kSourceX, kSourceY),
                                         Value(0, 230, kConditionValue, 1), LevelRow(2, 353, kDensity, 2)};
constexpr Row kMap[] = {MaskCorner(), Area(), MaskOffset(kMapX, kMapY), Value(0, 230, kConditionValue, 0)};
constexpr Row kArray[] = {MaskCorner(), Area()};
constexpr Row kReplaceDataFromPixel[] = {Corner(),
                                         Area(),
                                         PicturePoint(kPickX, kPickY),
                                         Colour(0, 205, kDrawColour, 0),
                                         LevelRow(0, 303, kDensity, 0),
                                         LevelRow(2, 328, kStrength, 2)};
// The coefficients of x^3, x^2, x, (1-x)^3, (1-x)^2, (1-x) and the constant
// (in N11, after the limits and the six powers).
constexpr Row kApplyFormula[] = {Corner(),
                                 Area(),
                                 LevelRow(0, 184, kLowerLimit, 2),
                                 LevelRow(1, 209, kUpperLimit, 3),
                                 Entry(2, 234, kCube, 20),
                                 Entry(3, 259, kSquare, 21),
                                 Entry(4, 284, kLinear, 22),
                                 Entry(5, 309, kRestCube, 25),
                                 Entry(6, 334, kRestSquare, 26),
                                 Entry(7, 359, kRestLinear, 27),
                                 Entry(11, 384, kConstant, 24)};
constexpr Row kRegionFill[] = {Corner(), Area(), PicturePoint(kProcessX, kProcessY), Colour(0, 205, kSetColour, 0),
                               LevelRow(0, 303, kAlphaDensity, 0)};
constexpr Row kRegionFillC[] = {Corner(), Area(), PicturePoint(kProcessX, kProcessY), Colour(0, 205, kSetColour, 0)};
// The saturation multiplier and the weights of red, green and blue (the
// matrix diagonal).
constexpr Row kMulSaturation[] = {Corner(),
                                  Area(),
                                  Entry(1, 155, kMultiplier, 33),
                                  Entry(2, 180, kRedAmount, 0),
                                  Entry(3, 205, kGreenAmount, 11),
                                  Entry(4, 230, kBlueAmount, 22)};
// The multiplier is never negative; the addend is a whole channel step.
constexpr Row kMulAddBrightness[] = {Corner(), Area(), Entry(1, 155, kMultiplier, 0, 0, 10),
                                     Entry(2, 180, kAddend, 8, -255, 255, 1)};

constexpr KindRows kKinds[] = {
    Kind(801, kFill, kAreaFlags),
    Kind(802, kReplaceDataFromAlpha, kAreaFlags),
    Kind(803, kReplaceDataFromColor, kAreaFlags),
    Kind(804, kReplaceData, kAreaFlags),
    Kind(811, kFill, kAreaFlags),
    Kind(812, kReplaceColorFromAlpha, kAreaFlags),
    Kind(813, kReplaceColor, kAreaFlags),
    Kind(814, kReplaceColorFromData, kAreaFlags),
    Kind(821, kFillA, kAreaFlags),
    Kind(822, kReplaceAlpha, kAreaFlags),
    Kind(823, kReplaceAlphaFromColor, kAreaFlags),
    Kind(824, kReplaceAlphaFromData, kAreaFlags),
    Kind(831, kMaskFill, kAreaFlags),
    Kind(832, kMaskFillC, kAreaFlags),
    Kind(833, kMaskFillA, kAreaFlags),
    Kind(834, kMaskApplyColorMatrix, kAreaFlags),
    Kind(835, kMap, kAreaFlags),
    Kind(836, kMap, kAreaFlags),
    Kind(837, kMap, kAreaFlags),
    Kind(838, kArray, kAreaFlags),
    Kind(839, kArray, kAreaFlags),
    Kind(840, kArray, kAreaFlags),
    Kind(851, kReplaceDataFromPixel, kPointFlags),
    Kind(852, kFillA, kAreaFlags),
    Kind(853, kApplyFormula, kAreaFlags),
    Kind(854, kRegionFill, kPointFlags),
    Kind(855, kRegionFillC, kPointFlags),
    Kind(856, kMulSaturation, kAreaFlags),
    Kind(857, kMulAddBrightness, kAreaFlags),
};
static_assert(InKindOrder(kKinds), "the kinds are looked up in kind order");

}  // namespace fill_rows

constinit const RowFamily kFillRows = MakeRowFamily(fill_rows::kKinds);

}  // namespace rowtables
