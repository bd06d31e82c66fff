// The parameter rows of the text factors (1001-1014) and of the structure
// factors (1101-1118): ghosts, frames, transforms, mapping matrices,
// information, Foreach, affine and projective transforms, masks, 3D draws.
//
// The text factors edit their text box and two colours; the rows leave the
// band from y 155 to 254 to the panel's text, font and effect rows. The
// structure factors name other factors of the object by reference number
// (shown whole, stepped by tenths of a drag); Foreach's last entry also takes
// -1 (to the end of the list) and -2 (the first entry only). The ghost of an
// object and the clearing of the mask show no rows at all, and the target
// list shows its entries in the element list, which the layout builds itself:
// none of the three has a table.
//
// The quadrilateral transforms drag their four corners as absolute handles;
// 3DDraw measures its last three handles from the first. The two mapping
// matrices keep their matrices in sub-editors opened from the panel; here they
// edit the drawn rectangle, the origins, the near and far distances (canvas
// pixels) and the start angle.
#include "editor/method/rows/RowMakers.h"

namespace rowtables {
namespace text_structure_rows {

using namespace makers;
using namespace labels;

// ---- labels (cp932) ----
constexpr char kTextColour[] = "\x95\xB6\x8E\x9A\x90" "F";  // 文字色
constexpr char kShadowColour[] = "\x89" "e\x89\x8F\x90" "F";  // 影縁色
constexpr char kLeftDivX[] = "\x8D\xB6\x95\xAAX";  // 左分X
constexpr char kTopDivY[] = "\x8F\xE3\x95\xAAY";  // 上分Y
constexpr char kRightDivX[] = "\x89" "E\x95\xAAX";  // 右分X
constexpr char kBottomDivY[] = "\x89\xBA\x95\xAAY";  // 下分Y
constexpr char kTopLeftX[] = "\x8D\xB6\x8F\xE3X";  // 左上X
constexpr char kTopLeftY[] = "\x8D\xB6\x8F\xE3Y";  // 左上Y
constexpr char kTopRightX[] = "\x89" "E\x8F\xE3X";  // 右上X
constexpr char kTopRightY[] = "\x89" "E\x8F\xE3Y";  // 右上Y
constexpr char kBottomLeftX[] = "\x8D\xB6\x89\xBAX";  // 左下X
constexpr char kBottomLeftY[] = "\x8D\xB6\x89\xBAY";  // 左下Y
constexpr char kBottomRightX[] = "\x89" "E\x89\xBAX";  // 右下X
constexpr char kBottomRightY[] = "\x89" "E\x89\xBAY";  // 右下Y
constexpr char kDrawRef[] = "\x95\x60\x8EQ\x94\xD4";  // 描参番
constexpr char kSourceRef[] = "\x8C\xB3\x8EQ\x94\xD4";  // 元参番
constexpr char kStartAngle[] = "\x8F\x89\x8Ap\x93x";  // 初角度
constexpr char kRadiusScale[] = "r\x94\x7B\x97\xA6";  // r倍率
constexpr char kMinRadius[] = "\x8D\xC5\x8F\xAC\x8C" "a";  // 最小径
constexpr char kMaxRadius[] = "\x8D\xC5\x91\xE5\x8C" "a";  // 最大径
constexpr char kAreaX[] = "\x97\xCC\x88\xE6X";  // 領域X
constexpr char kAreaY[] = "\x97\xCC\x88\xE6Y";  // 領域Y
constexpr char kListRef[] = "\x83\x8A\x83X\x83g";  // リスト
constexpr char kFirstEntry[] = "\x8AJ\x8En\x94\xD4";  // 開始番
constexpr char kLastEntry[] = "\x8FI\x97\xB9\x94\xD4";  // 終了番
constexpr char kHorizontalShear[] = "\x89\xA1\x8CX\x8E\xCE";  // 横傾斜
constexpr char kVerticalShear[] = "\x8F" "c\x8CX\x8E\xCE";  // 縦傾斜
constexpr char kMoveX[] = "\x88\xDA\x93\xAEX";  // 移動X
constexpr char kMoveY[] = "\x88\xDA\x93\xAEY";  // 移動Y
constexpr char kPositionX[] = "\x88\xCA\x92uX";  // 位置X
constexpr char kPositionY[] = "\x88\xCA\x92uY";  // 位置Y
constexpr char kPositionZ[] = "\x88\xCA\x92uZ";  // 位置Z
constexpr char kRollAngle[] = "R\x8Ap\x93x";  // R角度
constexpr char kPitchAngle[] = "P\x8Ap\x93x";  // P角度
constexpr char kYawAngle[] = "Y\x8Ap\x93x";  // Y角度
constexpr char kEyeX[] = "\x8E\x8B\x93\x5FX";  // 視点X
constexpr char kEyeY[] = "\x8E\x8B\x93\x5FY";  // 視点Y
constexpr char kVanishX[] = "\x8F\xC1\x8E\xB8X";  // 消失X
constexpr char kVanishY[] = "\x8F\xC1\x8E\xB8Y";  // 消失Y
constexpr char kFocusZ[] = "\x8F\xC5\x93\x5FZ";  // 焦点Z

// ---- rows shared by several kinds ----
constexpr Row DrawCorner(int16_t y) {
    return P(0, y, kDrawX, kDrawY, ff::PointX[0], ff::PointY[0], -10000, 10000, 1, 1);
}
constexpr Row DrawSize(int16_t y, double min) {
    return P(2, y, kDrawWidth, kDrawHeight, ff::PointX[1], ff::PointY[1], min, 10000, 1, 1);
}
constexpr Row SourceCorner(int16_t y) {
    return P(1, y, kSourceX, kSourceY, ff::PointX[2], ff::PointY[2], -10000, 10000, 1, 1);
}
constexpr Row SourceSize(int16_t y) {
    return P(3, y, kSourceWidth, kSourceHeight, ff::PointX[3], ff::PointY[3], 1, 10000, 1, 1);
}
// A factor of the object by its number; the field shows it whole and a drag
// moves it by tenths.
constexpr Row Reference(uint8_t pool, int16_t y, const char* label, ff::FieldId field, double min = 0) {
    return N(pool, y, label, field, min, 1000, 0.1, 1);
}
constexpr Row Opacity(uint8_t pool, int16_t y) { return N(pool, y, kDensity, ff::Level[0], 0, 255, 1, 1); }
// Angles are shown in degrees and kept in radians.
constexpr Row Angle(uint8_t pool, int16_t y, const char* label, ff::FieldId field) {
    return N(pool, y, label, field, 0, 360, 0.5, 4, kDragSensitivity);
}
constexpr Row Factor(uint8_t pool, int16_t y, const char* label, ff::FieldId field) {
    return N(pool, y, label, field, -10, 10, 0.01, 2);
}
constexpr Row Depth(uint8_t pool, int16_t y, const char* label, ff::FieldId field) {
    return N(pool, y, label, field, 0, 10000, 1, 2, kDragZoom);
}
constexpr Row Corner(uint8_t pool, int16_t y, const char* label, const char* label2, uint8_t point) {
    return P(pool, y, label, label2, ff::PointX[point], ff::PointY[point], -10000, 10000, 1, 1);
}

constexpr uint32_t kAreaFlags = 0x40005;
// Corner, size and one more handle (a pixel origin).
constexpr uint32_t kThreeHandleFlags = 0x40007;
// Four absolute handles.
constexpr uint32_t kQuadFlags = 0xF;
// Four handles, the last three measured from the first.
constexpr uint32_t k3DFlags = 0xE000F;

// ---- text ----
constexpr Row kText[] = {DrawCorner(55), DrawSize(105, 1), C(0, 255, kTextColour, ff::Color[0], ff::ColorRef[0], false),
                         C(1, 355, kShadowColour, ff::Color[1], ff::ColorRef[1], false)};
constexpr Row kTextBlend[] = {DrawCorner(55), DrawSize(105, 1),
                              C(0, 255, kTextColour, ff::Color[0], ff::ColorRef[0], false),
                              C(1, 355, kShadowColour, ff::Color[1], ff::ColorRef[1], false), Opacity(0, 453)};

// ---- structure ----
constexpr Row kGhostFactor[] = {Reference(0, 80, kRefNumber, ff::RefNumber[0])};
// The drawn size may be 0; the right and bottom divisions are at least 2.
constexpr Row kDrawFrame[] = {DrawCorner(55), DrawSize(105, 0),
                              P(1, 180, kLeftDivX, kTopDivY, ff::PointX[2], ff::PointY[2], 1, 10000, 1, 1),
                              P(3, 230, kRightDivX, kBottomDivY, ff::PointX[3], ff::PointY[3], 2, 10000, 1, 1),
                              Opacity(0, 280)};
constexpr Row kTransform[] = {Corner(0, 80, kTopLeftX, kTopLeftY, 0), Corner(2, 130, kTopRightX, kTopRightY, 1),
                              Corner(1, 180, kBottomLeftX, kBottomLeftY, 2),
                              Corner(3, 230, kBottomRightX, kBottomRightY, 3)};
constexpr Row kDiagramTransform[] = {Reference(0, 55, kRefNumber, ff::RefNumber[0]), SourceCorner(105),
                                     SourceSize(155)};
constexpr Row kDiagramTransform2[] = {Reference(0, 55, kDrawRef, ff::RefNumber[0]),
                                      Reference(1, 105, kSourceRef, ff::RefNumber[1])};
// The near and far distances are canvas pixels kept in the fifth point.
constexpr Row kXYMappingMatrix[] = {DrawCorner(55),
                                    DrawSize(105, 1),
                                    Corner(1, 155, kOriginX, kOriginY, 2),
                                    N(0, 230, kNearDistance, ff::PointX[4], 0, 2048, 1, 1, kDragZoom),
                                    N(1, 255, kFarDistance, ff::PointY[4], 0, 2048, 1, 1, kDragZoom),
                                    Angle(2, 280, kStartAngle, ff::Real[0]),
                                    Corner(3, 305, kOriginX, kOriginY, 3),
                                    Opacity(4, 355)};
constexpr Row kRAMappingMatrix[] = {DrawCorner(55),
                                    DrawSize(105, 1),
                                    Corner(1, 155, kOriginX, kOriginY, 2),
                                    N(0, 230, kNearDistance, ff::PointX[4], 0, 2048, 1, 1, kDragZoom),
                                    N(1, 255, kFarDistance, ff::PointY[4], 0, 2048, 1, 1, kDragZoom),
                                    Angle(2, 280, kStartAngle, ff::Real[0]),
                                    Corner(3, 305, kOriginX, kOriginY, 3),
                                    Factor(3, 355, kRadiusScale, ff::Real[7]),
                                    N(5, 380, kMinRadius, ff::Real[10], 0, 10000, 1, 2),
                                    N(6, 405, kMaxRadius, ff::Real[11], 0, 10000, 1, 2),
                                    Opacity(4, 430)};
constexpr Row kExInfo[] = {P(0, 55, kAreaX, kAreaY, ff::PointX[0], ff::PointY[0], -10000, 10000, 1, 1),
                           P(2, 105, kAreaWidth, kAreaHeight, ff::PointX[1], ff::PointY[1], 1, 10000, 1, 1),
                           Opacity(0, 205)};
constexpr Row kForeach[] = {Reference(0, 55, kRefNumber, ff::RefNumber[0]), Reference(1, 80, kListRef, ff::RefNumber[1]),
                            Reference(2, 105, kFirstEntry, ff::ForeachFirst),
                            Reference(3, 130, kLastEntry, ff::ForeachLast, -2)};
constexpr Row kAffineTransform[] = {DrawCorner(55),
                                    DrawSize(105, 1),
                                    Corner(1, 155, kOriginX, kOriginY, 2),
                                    Corner(3, 230, kOriginX, kOriginY, 3),
                                    Factor(3, 280, kHorizontalScale, ff::Real[3]),
                                    Factor(4, 305, kVerticalScale, ff::Real[4]),
                                    Angle(2, 330, kAngle, ff::Real[0]),
                                    Factor(5, 355, kHorizontalShear, ff::Real[8]),
                                    Factor(6, 380, kVerticalShear, ff::Real[9]),
                                    Corner(4, 405, kMoveX, kMoveY, 4),
                                    Opacity(7, 505)};
constexpr Row kSetMask[] = {P(0, 55, kStartX, kStartY, ff::PointX[0], ff::PointY[0], 0, 10000, 1, 1),
                            P(2, 105, kAreaWidth, kAreaHeight, ff::PointX[1], ff::PointY[1], 1, 10000, 1, 1),
                            SourceCorner(180)};
constexpr Row kSetMaskRef[] = {Reference(0, 55, kRefNumber, ff::RefNumber[0])};
constexpr Row kHomographyTransform[] = {Corner(0, 80, kTopLeftX, kTopLeftY, 0),
                                        Corner(2, 130, kTopRightX, kTopRightY, 1),
                                        Corner(1, 180, kBottomLeftX, kBottomLeftY, 2),
                                        Corner(3, 230, kBottomRightX, kBottomRightY, 3), Opacity(0, 280)};
constexpr Row k3DDraw[] = {DrawCorner(80),
                           Corner(2, 130, kPositionX, kPositionY, 1),
                           Depth(12, 180, kPositionZ, ff::Real[10]),
                           Factor(2, 205, kHorizontalScale, ff::Real[3]),
                           Factor(3, 230, kVerticalScale, ff::Real[4]),
                           Angle(4, 255, kRollAngle, ff::Real[0]),
                           Angle(5, 280, kPitchAngle, ff::Real[1]),
                           Angle(6, 305, kYawAngle, ff::Real[2]),
                           Opacity(7, 330),
                           Corner(1, 355, kEyeX, kEyeY, 2),
                           Corner(3, 405, kVanishX, kVanishY, 4),
                           Depth(11, 455, kFocusZ, ff::Real[11])};
constexpr Row k3DSphere[] = {Corner(0, 80, kOriginX, kOriginY, 0),
                             Corner(2, 130, kPositionX, kPositionY, 1),
                             Depth(1, 180, kPositionZ, ff::Real[10]),
                             N(2, 205, kRadius, ff::Width, 1, 4000, 1, 1, kDragZoom),
                             Angle(4, 230, kRollAngle, ff::Real[0]),
                             Angle(5, 255, kPitchAngle, ff::Real[1]),
                             Angle(6, 280, kYawAngle, ff::Real[2]),
                             SourceCorner(305),
                             SourceSize(355),
                             Depth(11, 405, kFocusZ, ff::Real[11]),
                             Opacity(7, 430)};

// In kind order (looked up by binary search). 1102 GhostObject, 1110
// TargetList and 1114 ClearMask have no table.
constexpr KindRows kKinds[] = {
    Kind(1001, kText, kAreaFlags),
    Kind(1002, kText, kAreaFlags),
    Kind(1003, kText, kAreaFlags),
    Kind(1004, kText, kAreaFlags),
    Kind(1005, kText, kAreaFlags),
    Kind(1006, kText, kAreaFlags),
    Kind(1007, kText, kAreaFlags),
    Kind(1008, kTextBlend, kAreaFlags),
    Kind(1009, kTextBlend, kAreaFlags),
    Kind(1010, kTextBlend, kAreaFlags),
    Kind(1011, kTextBlend, kAreaFlags),
    Kind(1012, kTextBlend, kAreaFlags),
    Kind(1013, kTextBlend, kAreaFlags),
    Kind(1014, kTextBlend, kAreaFlags),
    Kind(1101, kGhostFactor, 0),
    Kind(1103, kDrawFrame, kAreaFlags),
    Kind(1104, kTransform, kQuadFlags),
    Kind(1105, kDiagramTransform, 0),
    Kind(1106, kDiagramTransform2, 0),
    Kind(1107, kXYMappingMatrix, kThreeHandleFlags),
    Kind(1108, kRAMappingMatrix, kThreeHandleFlags),
    Kind(1109, kExInfo, kAreaFlags),
    Kind(1111, kForeach, 0),
    Kind(1112, kAffineTransform, kThreeHandleFlags),
    Kind(1113, kSetMask, kAreaFlags),
    Kind(1115, kSetMaskRef, 0),
    Kind(1116, kHomographyTransform, kQuadFlags),
    Kind(1117, k3DDraw, k3DFlags),
    Kind(1118, k3DSphere, kAreaFlags),
};

static_assert(InKindOrder(kKinds), "the kinds are looked up in kind order");

}  // namespace text_structure_rows

constinit const RowFamily kTextStructureRows = MakeRowFamily(text_structure_rows::kKinds);

}  // namespace rowtables
