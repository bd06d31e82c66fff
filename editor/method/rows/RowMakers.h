#pragma once
// What the row files of the factor families share: the family record the
// lookup joins, the row makers and the labels more than one family shows.
//
// Each family file keeps its own rows in a namespace of its own (the editor's
// sources are compiled in unity batches, where file-local names of two files
// would meet).
#include <cstddef>
#include <cstdint>

#include "editor/method/RowTables.h"

namespace rowtables {

// The tabled kinds of one family, in kind order.
struct RowFamily {
    const KindRows* kinds;
    uint32_t count;
};

template <size_t K>
constexpr RowFamily MakeRowFamily(const KindRows (&kinds)[K]) {
    return RowFamily{kinds, uint32_t(K)};
}

template <size_t K>
constexpr bool InKindOrder(const KindRows (&kinds)[K]) {
    for (size_t i = 1; i < K; ++i)
        if (kinds[i - 1].kind >= kinds[i].kind) return false;
    return true;
}

// The families, in kind order.
extern const RowFamily kShapeRows;       // 1-12, 101-112
extern const RowFamily kObjectDrawRows;  // 201-420: plain, colour-space and tone draws of another object
extern const RowFamily kGradientRows;    // 501-711
extern const RowFamily kFillRows;        // 801-857: fills, replacements, masks, colour formulas
extern const RowFamily kChannelRows;     // 901-967: channel and alpha arithmetic
extern const RowFamily kTextStructureRows;  // 1001-1118: text, ghosts, transforms, masks, 3D draws
extern const RowFamily kBlendRows;       // 1201-1387: blend modes, conditional replacement
extern const RowFamily kFilterRows;         // 1401-1417, 5001-5007: filters, colour-space kinds

namespace makers {

namespace ff = factor_fields;
using ff::FieldId;

constexpr Row N(uint8_t index, int16_t y, const char* label, FieldId field, double min, double max, double step,
                uint8_t unit, uint8_t drag = kDragNone) {
    return Row{Widget::kNumeric, index, y,    label, nullptr, field,   ff::None,
               ff::None,         min,   max,  step,  unit,    drag,    false,
               nullptr,          false};
}
// A numeric row whose label follows the colour model (`labels.hsv` is the
// one the table shows).
constexpr Row NModel(uint8_t index, int16_t y, const ModelLabels& labels, FieldId field, double min, double max,
                     double step, uint8_t unit, uint8_t drag = kDragNone) {
    return Row{Widget::kNumeric, index, y,    labels.hsv, nullptr, field,   ff::None,
               ff::None,         min,   max,  step,       unit,    drag,    false,
               &labels,          false};
}
constexpr Row P(uint8_t index, int16_t y, const char* label, const char* label2, FieldId first, FieldId second,
                double min, double max, double step, uint8_t unit) {
    return Row{Widget::kPair, index, y,    label,  label2,    first,   second,
               ff::None,      min,   max,  step,   unit,      kDragNone, false,
               nullptr,       false};
}
constexpr Row C(uint8_t index, int16_t y, const char* label, FieldId colour, FieldId reference, bool showAlpha) {
    return Row{Widget::kColour, index, y, label, nullptr, colour, reference, ff::None, 0, 0, 0, 0, kDragNone,
               showAlpha,       nullptr, false};
}
// An HSV/L/Y editor: the colour-space code, its palette reference and the
// level byte of its alpha.
constexpr Row H(uint8_t index, int16_t y, const char* label, FieldId code, FieldId reference, FieldId alpha,
                bool showAlpha) {
    return Row{Widget::kHSVL, index, y, label, nullptr, code, reference, alpha, 0, 0, 0, 0, kDragNone,
               showAlpha,     nullptr, false};
}
// A colour editor whose alpha field is set for the kind although the kind
// shows no row of it.
constexpr Row AlphaFieldOnly(uint8_t index, bool showAlpha) {
    return Row{Widget::kColour, index, 0, nullptr, nullptr, ff::None, ff::None, ff::None, 0, 0, 0, 0, kDragNone,
               showAlpha,       nullptr, true};
}

template <size_t K>
constexpr KindRows Kind(uint32_t kind, const Row (&rows)[K], uint32_t flags) {
    return KindRows{kind, rows, uint32_t(K), flags, ElementList::kNone, 0};
}

}  // namespace makers

// Labels (cp932) that more than one family shows.
namespace labels {
inline constexpr char kDensity[] = "\x94Z\x93x";                   // 濃度
inline constexpr char kStartX[] = "\x8BN\x93\x5FX";                // 起点X
inline constexpr char kStartY[] = "\x8BN\x93\x5FY";                // 起点Y
inline constexpr char kCentreX[] = "\x92\x86\x90SX";               // 中心X
inline constexpr char kCentreY[] = "\x92\x86\x90SY";               // 中心Y
inline constexpr char kLeftScale[] = "\x8D\xB6\x94\x7B\x97\xA6";   // 左倍率
inline constexpr char kTopScale[] = "\x8F\xE3\x94\x7B\x97\xA6";    // 上倍率
inline constexpr char kRightScale[] = "\x89" "E\x94\x7B\x97\xA6";  // 右倍率
inline constexpr char kBottomScale[] = "\x89\xBA\x94\x7B\x97\xA6"; // 下倍率
inline constexpr char kAngle[] = "\x8Ap\x93x";  // 角度
inline constexpr char kAreaHeight[] = "\x97\xCC\x88\xE6\x8D\x82";  // 領域高
inline constexpr char kAreaWidth[] = "\x97\xCC\x88\xE6\x95\x9D";  // 領域幅
inline constexpr char kBlueAmount[] = "\x90\xC2\x89" "e\x8B\xBF";  // 青影響
inline constexpr char kConditionValue[] = "\x8F\xF0\x8C\x8F\x92l";  // 条件値
inline constexpr char kDrawHeight[] = "\x95\x60\x89\xE6\x8D\x82";  // 描画高
inline constexpr char kDrawWidth[] = "\x95\x60\x89\xE6\x95\x9D";  // 描画幅
inline constexpr char kDrawX[] = "\x95\x60\x89\xE6X";  // 描画X
inline constexpr char kDrawY[] = "\x95\x60\x89\xE6Y";  // 描画Y
inline constexpr char kFarDistance[] = "\x89\x93\x8B\x97\x97\xA3";  // 遠距離
inline constexpr char kGreenAmount[] = "\x97\xCE\x89" "e\x8B\xBF";  // 緑影響
inline constexpr char kNearDistance[] = "\x8B\xDF\x8B\x97\x97\xA3";  // 近距離
inline constexpr char kOriginX[] = "\x8C\xB4\x93\x5FX";  // 原点X
inline constexpr char kOriginY[] = "\x8C\xB4\x93\x5FY";  // 原点Y
inline constexpr char kRadius[] = "\x94\xBC\x8C" "a";  // 半径
inline constexpr char kRedAmount[] = "\x90\xD4\x89" "e\x8B\xBF";  // 赤影響
inline constexpr char kRefNumber[] = "\x8EQ\x8F\xC6\x94\xD4";  // 参照番
inline constexpr char kSourceHeight[] = "\x8C\xB3\x89\xE6\x8D\x82";  // 元画高
inline constexpr char kSourceWidth[] = "\x8C\xB3\x89\xE6\x95\x9D";  // 元画幅
inline constexpr char kSourceX[] = "\x8C\xB3\x8BNX";  // 元起X
inline constexpr char kSourceY[] = "\x8C\xB3\x8BNY";  // 元起Y
inline constexpr char kStrength[] = "\x8B\xAD\x93x";  // 強度
inline constexpr char kTargetAlpha[] = "\x91\xCE\x8F\xDB\x94Z";  // 対象濃
inline constexpr char kTargetColour[] = "\x91\xCE\x8F\xDB\x90" "F";  // 対象色
inline constexpr char kTargetValue[] = "\x91\xCE\x8F\xDB\x92l";  // 対象値
inline constexpr char kDrawColour[] = "\x95\x60\x89\xE6\x90" "F";  // 描画色
inline constexpr char kHorizontalScale[] = "\x89\xA1\x94\x7B\x97\xA6";  // 横倍率
inline constexpr char kVerticalScale[] = "\x8F" "c\x94\x7B\x97\xA6";  // 縦倍率
}  // namespace labels

}  // namespace rowtables
