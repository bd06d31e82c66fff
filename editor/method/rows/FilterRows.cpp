// The parameter rows of the filters (1401-1417: distance alpha, mirror,
// blurs, raster scrolls, mosaic, displacement and replacement maps and their
// calculations, anti-moire) and of the colour-space kinds (5001-5007).
//
// Most of them edit the area they process: its corner on P0 and its size on
// P2, the size handle measured from the corner. The filters keep the corner
// inside the canvas, the maps may start outside it. The map kinds take a map
// object (named on the panel's referenced-object row) with its offset, size
// and origin; their channels are chosen in a sub-editor opened from the
// panel. The two calculation kinds keep their coefficients in the colour
// matrix (16.16, stepped by 1/256). The blurs' spread and AntiMoire's period
// are the option word edited as a number; the blurs' field is stepped by
// tenths but stores whole values. The colour-space additions show their
// adjustments signed.
#include "editor/method/rows/RowMakers.h"

namespace rowtables {
namespace filter_rows {

using namespace makers;
using namespace labels;

// ---- labels (cp932) ----
constexpr char kWorkWidth[] = "\x8F\x88\x97\x9D\x95\x9D";  // 処理幅
constexpr char kWorkHeight[] = "\x8F\x88\x97\x9D\x8D\x82";  // 処理高
constexpr char kNearDensity[] = "\x8B\xDF\x94Z\x93x";  // 近濃度
constexpr char kFarDensity[] = "\x89\x93\x94Z\x93x";  // 遠濃度
constexpr char kSpread[] = "\x8Ag\x8EU\x93x";  // 拡散度
constexpr char kLowDensity[] = "\x89\xBA\x8C\xC0\x94Z";  // 下限濃
constexpr char kHighDensity[] = "\x8F\xE3\x8C\xC0\x94Z";  // 上限濃
constexpr char kHorizontalPhase[] = "\x89\xA1\x8E\xFC\x88\xCA";  // 横周位
constexpr char kHorizontalStrength[] = "\x89\xA1\x8B\xAD\x93x";  // 横強度
constexpr char kHorizontalPeriod[] = "\x89\xA1\x8E\xFC\x8A\xFA";  // 横周期
constexpr char kVerticalPhase[] = "\x8F" "c\x8E\xFC\x88\xCA";  // 縦周位
constexpr char kVerticalStrength[] = "\x8F" "c\x8B\xAD\x93x";  // 縦強度
constexpr char kVerticalPeriod[] = "\x8F" "c\x8E\xFC\x8A\xFA";  // 縦周期
constexpr char kMapX[] = "M\x8BNX";  // M起X
constexpr char kMapY[] = "M\x8BNY";  // M起Y
constexpr char kMapWidth[] = "MAP\x95\x9D";  // MAP幅
constexpr char kMapHeight[] = "MAP\x8D\x82";  // MAP高
constexpr char kBaseColour[] = "\x8A\xEE\x96\x7B\x90" "F";  // 基本色
constexpr char kAlphaTimes[] = "A*=";  // A*=
constexpr char kRedTimes[] = "R*=";  // R*=
constexpr char kGreenTimes[] = "G*=";  // G*=
constexpr char kBlueTimes[] = "B*=";  // B*=
constexpr char kXTimes[] = "X*=";  // X*=
constexpr char kYTimes[] = "Y*=";  // Y*=
constexpr char kXPlus[] = "X+=";  // X+=
constexpr char kYPlus[] = "Y+=";  // Y+=
constexpr char kPeriod[] = "\x8E\xFC\x8A\xFA";  // 周期
constexpr char kJudgeRange[] = "\x94\xBB\x92\xE8\x88\xE6";  // 判定域
constexpr char kJudgePeriod[] = "\x94\xBB\x92\xE8\x8E\xFC";  // 判定周
constexpr char kHue[] = "\x90" "F\x91\x8A";  // 色相
constexpr char kSaturation[] = "\x8D\xCA\x93x";  // 彩度
constexpr char kLuminance[] = "\x8BP\x93x";  // 輝度
constexpr char kHueLow[] = "\x90" "F\x89\xBA\x8C\xC0";  // 色下限
constexpr char kHueHigh[] = "\x90" "F\x8F\xE3\x8C\xC0";  // 色上限
constexpr char kSaturationLow[] = "\x8D\xCA\x89\xBA\x8C\xC0";  // 彩下限
constexpr char kSaturationHigh[] = "\x8D\xCA\x8F\xE3\x8C\xC0";  // 彩上限
constexpr char kLuminanceLow[] = "\x8BP\x89\xBA\x8C\xC0";  // 輝下限
constexpr char kLuminanceHigh[] = "\x8BP\x8F\xE3\x8C\xC0";  // 輝上限

// ---- the processed area ----
constexpr Row InnerCorner() { return P(0, 55, kStartX, kStartY, ff::PointX[0], ff::PointY[0], 0, 10000, 1, 1); }
constexpr Row Corner(int16_t y) {
    return P(0, y, kStartX, kStartY, ff::PointX[0], ff::PointY[0], -10000, 10000, 1, 1);
}
constexpr Row WorkSize(double min = 1) {
    return P(2, 105, kWorkWidth, kWorkHeight, ff::PointX[1], ff::PointY[1], min, 10000, 1, 1);
}
constexpr Row AreaSize(int16_t y) {
    return P(2, y, kAreaWidth, kAreaHeight, ff::PointX[1], ff::PointY[1], 1, 10000, 1, 1);
}
constexpr Row DrawCorner() { return P(0, 55, kDrawX, kDrawY, ff::PointX[0], ff::PointY[0], -10000, 10000, 1, 1); }
constexpr Row SourceCorner() {
    return P(1, 180, kSourceX, kSourceY, ff::PointX[2], ff::PointY[2], -10000, 10000, 1, 1);
}
constexpr Row LevelRow(uint8_t pool, int16_t y, const char* label, uint8_t level, double max = 255) {
    return N(pool, y, label, ff::Level[level], 0, max, 1, 1);
}
// A coefficient of the colour matrix, 16.16, stepped by 1/256.
constexpr Row Coefficient(uint8_t pool, int16_t y, const char* label, uint8_t entry) {
    return N(pool, y, label, ff::Matrix[entry], -10, 10, 1.0 / 256, 5);
}
// A phase of a raster scroll, 0..1 of its period.
constexpr Row Phase(uint8_t pool, int16_t y, const char* label, ff::FieldId field) {
    return N(pool, y, label, field, 0, 1, 0.01, 2, kDragSensitivity);
}
constexpr Row Pixels(uint8_t pool, int16_t y, const char* label, ff::FieldId field, double min, double max) {
    return N(pool, y, label, field, min, max, 1, 1, kDragZoom);
}
// A signed colour-space adjustment.
constexpr Row Adjustment(uint8_t pool, int16_t y, const char* label, uint8_t param) {
    return N(pool, y, label, ff::Param[param], -255, 255, 1, 1, kDragPlus);
}
constexpr Row Bound(uint8_t pool, int16_t y, const char* label, uint8_t component) {
    return N(pool, y, label, ff::ColorSpaceParam[component], 0, 255, 1, 1);
}

constexpr uint32_t kAreaFlags = 0x40005;

constexpr Row kDistAlpha[] = {InnerCorner(),
                              AreaSize(105),
                              N(0, 155, kNearDistance, ff::Real[3], 0, 10000, 1, 2, kDragZoom),
                              N(1, 180, kFarDistance, ff::Real[4], 0, 10000, 1, 2, kDragZoom),
                              LevelRow(2, 205, kNearDensity, 0),
                              LevelRow(3, 230, kFarDensity, 1)};
constexpr Row kMirror[] = {InnerCorner(), WorkSize()};
constexpr Row kBlur[] = {InnerCorner(), WorkSize(), N(0, 155, kSpread, ff::Option, 1, 45, 0.1, 1, kDragZoom),
                         LevelRow(1, 180, kLowDensity, 0), LevelRow(2, 205, kHighDensity, 1)};
constexpr Row kRasterScroll[] = {InnerCorner(),
                                 WorkSize(),
                                 Phase(0, 155, kHorizontalPhase, ff::Real[3]),
                                 Pixels(1, 180, kHorizontalStrength, ff::PointX[2], -10000, 10000),
                                 Pixels(2, 205, kHorizontalPeriod, ff::PointX[3], 1, 10000),
                                 Phase(3, 230, kVerticalPhase, ff::Real[4]),
                                 Pixels(4, 255, kVerticalStrength, ff::PointY[2], -10000, 10000),
                                 Pixels(5, 280, kVerticalPeriod, ff::PointY[3], 1, 10000)};
constexpr Row kRasterScroll2[] = {InnerCorner(),
                                  WorkSize(),
                                  Phase(0, 155, kHorizontalPhase, ff::Real[3]),
                                  Pixels(1, 180, kHorizontalPeriod, ff::PointX[2], 1, 4096),
                                  Phase(2, 205, kVerticalPhase, ff::Real[4]),
                                  Pixels(3, 230, kVerticalPeriod, ff::PointY[2], 1, 4096)};
// A mosaic may process an area of size 0.
constexpr Row kMosaic[] = {InnerCorner(), WorkSize(0), Pixels(0, 155, kHorizontalPeriod, ff::PointX[2], 1, 4096),
                           Pixels(1, 180, kVerticalPeriod, ff::PointY[2], 1, 4096)};

// The map object's offset, size and origin.
constexpr Row MapOffset() { return P(1, 180, kMapX, kMapY, ff::PointX[2], ff::PointY[2], -10000, 10000, 1, 1); }
constexpr Row MapSize() { return P(3, 230, kMapWidth, kMapHeight, ff::PointX[3], ff::PointY[3], 1, 10000, 1, 1); }
constexpr Row MapOrigin() { return P(4, 280, kOriginX, kOriginY, ff::PointX[4], ff::PointY[4], 0, 10000, 1, 1); }
constexpr Row kDisplacementMap[] = {Corner(55), WorkSize(), MapOffset(), MapSize(), MapOrigin(),
                                    C(0, 330, kBaseColour, ff::Color[0], ff::ColorRef[0], true)};
// The colour-only form uses the wide colour editor without an alpha field.
constexpr Row kDisplacementMapC[] = {Corner(55), WorkSize(), MapOffset(), MapSize(), MapOrigin(),
                                     C(8, 330, kBaseColour, ff::Color[0], ff::ColorRef[0], false)};
constexpr Row kDisplacementMapA[] = {Corner(55), WorkSize(), MapOffset(), MapSize(), MapOrigin(),
                                     LevelRow(0, 330, kDensity, 0)};

constexpr Row kDisplacementCalc[] = {Corner(55),
                                     WorkSize(),
                                     Coefficient(0, 155, kAlphaTimes, 33),
                                     Coefficient(1, 180, kRedTimes, 0),
                                     Coefficient(2, 205, kGreenTimes, 11),
                                     Coefficient(3, 230, kBlueTimes, 22)};
constexpr Row kReplacementMap[] = {DrawCorner(),
                                   P(2, 105, kDrawWidth, kDrawHeight, ff::PointX[1], ff::PointY[1], 1, 10000, 1, 1),
                                   SourceCorner()};
constexpr Row kReplacementCalc[] = {Corner(55),
                                    WorkSize(),
                                    Coefficient(0, 155, kXTimes, 0),
                                    Coefficient(1, 180, kYTimes, 11),
                                    N(2, 205, kXPlus, ff::Matrix[8], -4096, 4096, 1, 5, kDragZoom),
                                    N(3, 230, kYPlus, ff::Matrix[17], -4096, 4096, 1, 5, kDragZoom)};
constexpr Row kAntiMoire[] = {N(0, 55, kPeriod, ff::Option, 2, 63, 1, 1), LevelRow(1, 80, kJudgeRange, 1),
                              LevelRow(2, 105, kJudgePeriod, 2, 126)};

// ---- colour space ----
constexpr Row kColourSpaceConversion[] = {Corner(80), AreaSize(130)};
constexpr Row kAddForColourSpace[] = {Corner(55), AreaSize(105), Adjustment(0, 155, kHue, 2),
                                      Adjustment(1, 180, kSaturation, 3), Adjustment(2, 205, kLuminance, 4)};
// The lower bounds of hue, saturation and luminance are the first three
// colour-space parameters, the upper bounds the last three.
constexpr Row kAddForColourSpaceRange[] = {Corner(55),
                                           AreaSize(105),
                                           Adjustment(0, 155, kHue, 2),
                                           Adjustment(1, 180, kSaturation, 3),
                                           Adjustment(2, 205, kLuminance, 4),
                                           Bound(3, 230, kHueLow, 0),
                                           Bound(4, 255, kHueHigh, 3),
                                           Bound(5, 280, kSaturationLow, 1),
                                           Bound(6, 305, kSaturationHigh, 4),
                                           Bound(7, 330, kLuminanceLow, 2),
                                           Bound(11, 355, kLuminanceHigh, 5)};
constexpr Row kReplaceFactor[] = {DrawCorner(),
                                  WorkSize(),
                                  SourceCorner(),
                                  P(3, 230, kSourceWidth, kSourceHeight, ff::PointX[3], ff::PointY[3], 1, 10000, 1, 1),
                                  LevelRow(0, 280, kStrength, 0)};

// In kind order (looked up by binary search).
constexpr KindRows kKinds[] = {
    Kind(1401, kDistAlpha, kAreaFlags),
    Kind(1402, kMirror, kAreaFlags),
    Kind(1403, kBlur, kAreaFlags),
    Kind(1404, kBlur, kAreaFlags),
    Kind(1405, kBlur, kAreaFlags),
    Kind(1406, kRasterScroll, kAreaFlags),
    Kind(1407, kRasterScroll2, kAreaFlags),
    Kind(1408, kMosaic, kAreaFlags),
    Kind(1409, kDisplacementMap, kAreaFlags),
    Kind(1410, kDisplacementMapC, kAreaFlags),
    Kind(1411, kDisplacementMapA, kAreaFlags),
    Kind(1412, kDisplacementCalc, kAreaFlags),
    Kind(1413, kReplacementMap, kAreaFlags),
    Kind(1414, kReplacementMap, kAreaFlags),
    Kind(1415, kReplacementMap, kAreaFlags),
    Kind(1416, kReplacementCalc, kAreaFlags),
    Kind(1417, kAntiMoire, 0),
    Kind(5001, kColourSpaceConversion, kAreaFlags),
    Kind(5002, kColourSpaceConversion, kAreaFlags),
    Kind(5003, kAddForColourSpace, kAreaFlags),
    Kind(5004, kAddForColourSpaceRange, kAreaFlags),
    Kind(5005, kReplacementMap, kAreaFlags),
    Kind(5006, kReplacementMap, kAreaFlags),
    Kind(5007, kReplaceFactor, kAreaFlags),
};

static_assert(InKindOrder(kKinds), "the kinds are looked up in kind order");

}  // namespace filter_rows

constinit const RowFamily kFilterRows = MakeRowFamily(filter_rows::kKinds);

}  // namespace rowtables
