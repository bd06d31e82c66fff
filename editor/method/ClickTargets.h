#pragma once
// The fixed click targets of the method editor's panel, in editor client
// pixels with both ends included. The per-frame procedure tests a click
// against these rectangles and the panel painting draws its buttons, rows and
// boxes at the same ones, so that every target has its picture and no picture
// is dead. One table: a place is changed here and nowhere else.
//
// Most targets sit at fixed places. The buttons and rows under an element
// list (path steps, gradient points, target entries) move with the list: their
// y is measured from the list's bottom B (kFromListBottom).
#include <cstdint>

#include "editor/JournalTags.h"

enum class MethodTarget : uint8_t {
    // The header rows of every vector factor.
    kCategoryRow,     // opens the category list
    kDragBox,         // starts the value drag of the whole factor
    kKindRow,         // opens the kind's type list (x from 50)
    kKindRowWide,     // the kind rows of fills, blends and texts (x from 40)
    kKindRowShape,    // the shape and shape-alpha kind rows (up to x 178)
    kSourceObjectRow, // x only: its y is the referenced-object row of the kind
    // Path steps (kinds 1, 11, 101, 111).
    kPathExtraBox,
    kPathAppend,
    kPathDelete,
    kPathInsert,
    kPathUp,
    kPathDown,
    kPathType,
    kPathCurve,
    kPathClose,
    // Mixed gradients (504, 604, 704).
    kGradientRaise,
    kGradientLower,
    kGradientBaseColor,
    kGradientPointColor,
    kGradientAdd,
    kGradientDelete,
    kGradientMode,
    // Target lists (1110).
    kTargetAdd,
    kTargetDelete,
    kTargetInsert,
    kTargetUp,
    kTargetDown,
    kTargetName1,
    kTargetName2,
    kTargetName3,
    kTargetName4,
};

enum class TargetBase : uint8_t { kFixed, kFromListBottom };

struct MethodClickTarget {
    MethodTarget id;
    int16_t left, right;
    TargetBase base;
    int16_t top, bottom;  // from the editor's top, or from B

    constexpr bool Contains(int32_t x, int32_t y, int32_t listBottom) const noexcept {
        const int32_t origin = base == TargetBase::kFromListBottom ? listBottom : 0;
        return x >= left && x <= right && y >= origin + top && y <= origin + bottom;
    }
};

inline constexpr MethodClickTarget kMethodClickTargets[] = {
    {MethodTarget::kCategoryRow, 40, 178, TargetBase::kFixed, 5, 27},
    {MethodTarget::kDragBox, 179, 194, TargetBase::kFixed, 9, 24},
    {MethodTarget::kKindRow, 50, 189, TargetBase::kFixed, 30, 52},
    {MethodTarget::kKindRowWide, 40, 189, TargetBase::kFixed, 30, 52},
    {MethodTarget::kKindRowShape, 50, 178, TargetBase::kFixed, 30, 52},
    {MethodTarget::kSourceObjectRow, 55, 194, TargetBase::kFixed, 0, 22},

    {MethodTarget::kPathExtraBox, 179, 194, TargetBase::kFixed, 35, 50},
    {MethodTarget::kPathAppend, 5, 49, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kPathDelete, 50, 94, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kPathInsert, 95, 139, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kPathUp, 140, 162, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kPathDown, 163, 185, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kPathType, 50, 189, TargetBase::kFromListBottom, 27, 51},
    {MethodTarget::kPathCurve, 5, 144, TargetBase::kFromListBottom, 202, 224},
    {MethodTarget::kPathClose, 145, 194, TargetBase::kFromListBottom, 202, 224},

    {MethodTarget::kGradientRaise, 146, 193, TargetBase::kFixed, 156, 175},
    {MethodTarget::kGradientLower, 146, 193, TargetBase::kFixed, 56, 75},
    {MethodTarget::kGradientBaseColor, 55, 144, TargetBase::kFixed, 155, 177},
    {MethodTarget::kGradientPointColor, 55, 194, TargetBase::kFromListBottom, 252, 274},
    {MethodTarget::kGradientAdd, 6, 63, TargetBase::kFromListBottom, 1, 23},
    {MethodTarget::kGradientDelete, 66, 123, TargetBase::kFromListBottom, 1, 23},
    {MethodTarget::kGradientMode, 75, 194, TargetBase::kFromListBottom, 27, 49},

    {MethodTarget::kTargetAdd, 5, 49, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kTargetDelete, 50, 94, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kTargetInsert, 95, 139, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kTargetUp, 140, 162, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kTargetDown, 163, 185, TargetBase::kFromListBottom, 0, 24},
    {MethodTarget::kTargetName1, 55, 194, TargetBase::kFromListBottom, 27, 49},
    {MethodTarget::kTargetName2, 55, 194, TargetBase::kFromListBottom, 52, 74},
    {MethodTarget::kTargetName3, 55, 194, TargetBase::kFromListBottom, 77, 99},
    {MethodTarget::kTargetName4, 55, 194, TargetBase::kFromListBottom, 102, 124},
};

inline constexpr uint32_t kMethodClickTargetCount = sizeof(kMethodClickTargets) / sizeof(kMethodClickTargets[0]);

// The entry of a target; the table lists every target once, in the order of
// the enumeration.
constexpr const MethodClickTarget& GetMethodClickTarget(MethodTarget id) noexcept {
    return kMethodClickTargets[static_cast<uint32_t>(id)];
}

// Whether (x, y) lies in a target, with the element list's bottom at
// `listBottom` (ignored by the fixed targets).
constexpr bool HitsMethodTarget(MethodTarget id, int32_t x, int32_t y, int32_t listBottom = 0) noexcept {
    return GetMethodClickTarget(id).Contains(x, y, listBottom);
}

// ---------------------------------------------------------------------------
// The targets of single factor kinds: the switches and cycles of the option
// word, the rows that open a list, a popup editor, the text edit or the font
// dialog, and the buttons of the sub-editors. Each entry is both the click
// area and the place of its picture: the panel draws a check row, a button or
// a value row over exactly this rectangle (KindPicture says which), so that
// what the user sees is what a click acts on.

// What a click on the target does.
enum class KindEffect : uint8_t {
    kToggle,           // Options ^= value
    kZeroOr,           // Options becomes value when it was 0, else 0
    kCycleSourceX,     // bits 4-7: 0x80 -> 0x40 -> 0x20 -> 0x10 -> 0x80 (any other: 0x80)
    kCycleSourceY,     // bits 0-3: 8 -> 4 -> 2 -> 1 -> none -> 8
    kCycleLow2,        // Options = (Options + 1) & 3
    kCycleAffineOrder, // low 16 bits: (order + 1) mod 3, bit 0x10000 kept
    kCycleCsTarget,    // bits 8-11: 0x100 -> 0x800 -> 0x400 -> 0x200 -> 0x100 (any other: 0x800); low byte kept
    kColorModelList,   // ColorModelList at (50, top), kColorModelPopup
    kOperandModeList,  // OperandModeList at (50, top), kOperandModePopup
    kExInfoModeList,   // DrawTypeList selecting the option row, kExInfoModePopup
    kTemplateName,     // the object list for template name `value` (1..4), kTemplateNamePick + value
    kTextEdit,         // the text edit on the factor's text at (left, top + 1), state 301
    kFontDialog,       // the font dialog on the factor's font text
    kCornerColour,     // popup colour editor of corner `value` (0..3)
    kCornerHSVL,       // popup HSV/L/Y editor of corner `value` (0..3)
    kCurveFlag,        // the factor's curve flag inverted
    kColorMatrix,      // the sub-editors' openers
    kXYMatrix,
    kRAMatrix,
    kDisplacement,
};

// How the panel draws the target.
enum class KindPicture : uint8_t {
    kNone,    // drawn by its section (the gradient corner rows and colour-model row)
    kCheck,   // check icon at (left, top + 4), on while Options & checkMask; label at (left + 18, top)
    kButton,  // frame, face and the label as its caption
    kField,   // label at (labelX, top); a field face over the rectangle; the content in it
};

// What a field shows.
enum class KindContent : uint8_t {
    kNone,
    kColorModel,    // ColorModelList row Options mod 3
    kOperandMode,   // OperandModeList row Options mod 3
    kMixMode,       // "Alpha" (0), "Merge" (1), nothing else
    kSourceX,       // by Options & 0xF0
    kSourceY,       // by Options & 0xF
    kColourSpace4,  // "RGB", "HSV", "HSL", "HSLY" by Options & 3
    kAffineOrder,   // the order of the low 16 bits
    kCsTarget,      // by Options & 0xFF00
    kExInfoMode,    // DrawTypeList row Options
    kText,          // the factor's text as rich text (its tags act)
    kTextLiteral,   // the factor's text shown as written
    kFontSummary,   // face, size and style of the font text
    kTemplateName,  // template name `value`
};

struct KindTarget {
    uint16_t firstKind, lastKind;  // the kinds it belongs to, both ends included
    int16_t left, right, top, bottom;
    KindEffect effect;
    uint32_t value;      // the bits, the set value, the corner or the name index
    journal::MergeTag tag;  // the commit's merge tag; none for popups (their pick commits)
    KindPicture picture;
    uint32_t checkMask;  // kCheck: checked while Options & checkMask (kCurveFlag: the flag)
    const char* label;   // code page 932
    int16_t labelX, labelWidth;
    KindContent content;
    int16_t contentInset;  // the content's x within the face
    int16_t contentWidth;  // 0: the face's width

    constexpr bool Holds(uint32_t kind) const noexcept { return kind >= firstKind && kind <= lastKind; }
    constexpr bool Contains(int32_t x, int32_t y) const noexcept {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

namespace kind_targets_detail {
// Labels (code page 932).
inline constexpr char kGhostMode[] = "\x8EQ\x8F\xC6\x90\xE6\x82\xCC\x95\x60\x89\xE6\x97L\x96\xB3\x82\xE0\x94\xBD\x89" "f";  // 参照先の描画有無も反映
inline constexpr char kTemplate1[] = "\x92u\x8A\xB7" "1";  // 置換1
inline constexpr char kTemplate2[] = "\x92u\x8A\xB7" "2";  // 置換2
inline constexpr char kTemplate3[] = "\x92u\x8A\xB7" "3";  // 置換3
inline constexpr char kTemplate4[] = "\x92u\x8A\xB7" "4";  // 置換4
inline constexpr char kTiling[] = "\x83\x5E\x83" "C\x83\x8A\x83\x93\x83O";  // タイリング
inline constexpr char kTopLeftFront[] = "\x8D\xB6\x8F\xE3\x82\xF0\x8E\xE8\x91O\x82\xC9";  // 左上を手前に
inline constexpr char kSourceCoords[] = "\x8D\xC0\x95W\x82\xF0\x95\x60\x89\xE6\x8C\xB3\x82\xC5\x8Ew\x92\xE8";  // 座標を描画元で指定
inline constexpr char kXYMatrixButton[] = "%lcXY\x95\xCF\x8A\xB7\x8Ds\x97\xF1\x82\xCC\x90\xDD\x92\xE8";  // %lcXY変換行列の設定
inline constexpr char kRAMatrixButton[] = "%lcr\x83\xC6\x95\xCF\x8A\xB7\x8Ds\x97\xF1\x82\xCC\x90\xDD\x92\xE8";  // %lcrθ変換行列の設定
inline constexpr char kMethod[] = "\x95\xFB\x96\x40";  // 方法
inline constexpr char kInformation[] = "\x8F\xEE\x95\xF1";  // 情報
inline constexpr char kOrder[] = "\x93K\x97p\x8F\x87";  // 適用順
inline constexpr char kFrontBack[] = "\x95\x5C\x97\xA0\x82\xC5\x8Ew\x92\xE8";  // 表裏で指定
inline constexpr char kColourMatrixButton[] = "%lc\x90" "F\x95\xCF\x8A\xB7\x8Ds\x97\xF1\x82\xCC\x90\xDD\x92\xE8";  // %lc色変換行列の設定
inline constexpr char kColourSpace[] = "\x90" "F\x8B\xF3\x8A\xD4";  // 色空間
inline constexpr char kCompose[] = "\x8D\x87\x90\xAC\x96\x40";  // 合成法
inline constexpr char kClipping[] = "\x83N\x83\x8A\x83" "b\x83s\x83\x93\x83O";  // クリッピング
inline constexpr char kChannelButton[] = "%lc\x83\x60\x83\x83\x83\x93\x83l\x83\x8B\x82\xCC\x90\xDD\x92\xE8";  // %lcチャンネルの設定
inline constexpr char kBaseElement[] = "\x8A\xEE\x8F\x80\x97v\x91" "f";  // 基準要素
inline constexpr char kClockwise[] = "\x8E\x9E\x8Cv\x89\xF1\x82\xE8\x82\xC9\x89\xF1\x93]";  // 時計回りに回転
inline constexpr char kSentence[] = "\x95\xB6\x8F\xCD";  // 文章
inline constexpr char kFontLabel[] = "\x8E\x9A\x91\xCC\n\x91\xE5\x82\xAB\x82\xB3\n\x8C\xF8\x89\xCA";  // 字体\n大きさ\n効果
inline constexpr char kMirrorH[] = "\x8D\xB6\x89" "E\x94\xBD\x93]";  // 左右反転
inline constexpr char kMirrorV[] = "\x8F\xE3\x89\xBA\x94\xBD\x93]";  // 上下反転
inline constexpr char kInvertA[] = "A(\x93\xA7\x89\xDF\x93x)\x82\xF0\x94\xBD\x93]";  // A(透過度)を反転
inline constexpr char kInvertR[] = "R(\x90\xD4)\x82\xF0\x94\xBD\x93]";  // R(赤)を反転
inline constexpr char kInvertG[] = "G(\x97\xCE)\x82\xF0\x94\xBD\x93]";  // G(緑)を反転
inline constexpr char kInvertB[] = "B(\x90\xC2)\x82\xF0\x94\xBD\x93]";  // B(青)を反転
inline constexpr char kGraphHL[] = "\x89\xA1\x8D\xB6\x8C\xF8\x89\xCA\x94\xBD\x93]";  // 横左効果反転
inline constexpr char kGraphHR[] = "\x89\xA1\x89" "E\x8C\xF8\x89\xCA\x94\xBD\x93]";  // 横右効果反転
inline constexpr char kGraphVT[] = "\x8F" "c\x8F\xE3\x8C\xF8\x89\xCA\x94\xBD\x93]";  // 縦上効果反転
inline constexpr char kGraphVB[] = "\x8F" "c\x89\xBA\x8C\xF8\x89\xCA\x94\xBD\x93]";  // 縦下効果反転
inline constexpr char kProcessA[] = "A(\x93\xA7\x89\xDF\x93x)\x82\xF0\x8F\x88\x97\x9D";  // A(透過度)を処理
inline constexpr char kProcessH[] = "H(\x90" "F\x91\x8A)\x82\xF0\x8F\x88\x97\x9D";  // H(色相)を処理
inline constexpr char kProcessS[] = "S(\x8D\xCA\x93x)\x82\xF0\x8F\x88\x97\x9D";  // S(彩度)を処理
inline constexpr char kProcessV[] = "VLY(\x96\xBE\x93x/\x8BP\x93x)\x82\xF0\x8F\x88\x97\x9D";  // VLY(明度/輝度)を処理
inline constexpr char kReplaceA[] = "A(\x93\xA7\x89\xDF\x93x)\x82\xF0\x92u\x8A\xB7";  // A(透過度)を置換
inline constexpr char kReplaceH[] = "H(\x90" "F\x91\x8A)\x82\xF0\x92u\x8A\xB7";  // H(色相)を置換
inline constexpr char kReplaceS[] = "S(\x8D\xCA\x93x)\x82\xF0\x92u\x8A\xB7";  // S(彩度)を置換
inline constexpr char kReplaceV[] = "VLY(\x96\xBE\x93x/\x8BP\x93x)\x82\xF0\x92u\x8A\xB7";  // VLY(明度/輝度)を置換

constexpr uint32_t kAll = 0xFFFFFFFFu;
using E = KindEffect;
using P = KindPicture;
using C = KindContent;

// A check row: the icon at (5, top + 4) and the label 18 to its right; 25
// rows high, or 23 where the row below follows after a gap.
constexpr KindTarget Check(uint16_t first, uint16_t last, int16_t left, int16_t right, int16_t top, E effect,
                           uint32_t value, journal::MergeTag tag, uint32_t mask, const char* label,
                           int16_t labelWidth,
                           int16_t height = 25) {
    return {first, last, left, right, top, int16_t(top + height - 1), effect, value, tag, P::kCheck, mask,
            label, int16_t(left + 18), labelWidth, C::kNone, 0, 0};
}
// The bit switch of a check row over x 5..189.
constexpr KindTarget Bit(uint16_t first, uint16_t last, int16_t top, uint32_t bit, journal::Tag tag, const char* label,
                         int16_t labelWidth) {
    return Check(first, last, 5, 189, top, E::kToggle, bit, tag, bit, label, labelWidth);
}
// One of the four narrow A R G B switches, column i (0..3).
constexpr KindTarget Channel(uint16_t first, uint16_t last, int16_t top, int i, journal::Tag tag) {
    constexpr const char* kLetters[4] = {"A", "R", "G", "B"};
    const uint32_t bit = uint32_t(8) >> i;
    return Check(first, last, int16_t(5 + 45 * i), int16_t(44 + 45 * i), top, E::kToggle, bit, tag, bit, kLetters[i],
                 15);
}
// The A R G B switches of the fill maps (bits 0x800 .. 0x100).
constexpr KindTarget MapChannel(int i) {
    constexpr const char* kLetters[4] = {"A", "R", "G", "B"};
    const uint32_t bit = uint32_t(0x800) >> i;
    return Check(835, 837, int16_t(5 + 45 * i), int16_t(44 + 45 * i), 360, E::kToggle, bit,
                 journal::Tag::kMapChannels, bit, kLetters[i], 15);
}
constexpr KindTarget Button(uint16_t first, uint16_t last, int16_t top, E effect, const char* caption) {
    return {first, last, 5, 194, top, int16_t(top + 24), effect, 0, journal::kNoTag, P::kButton, 0, caption, 0, 0,
            C::kNone, 0, 0};
}
constexpr KindTarget Field(uint16_t first, uint16_t last, int16_t left, int16_t right, int16_t top, int16_t bottom,
                           E effect, uint32_t value, journal::MergeTag tag, const char* label, int16_t labelX,
                           int16_t labelWidth, C content, int16_t inset = 0, int16_t contentWidth = 0) {
    return {first, last, left, right, top, bottom, effect, value, tag, P::kField, 0, label, labelX, labelWidth,
            content, inset, contentWidth};
}
constexpr KindTarget ColourModel(uint16_t first, uint16_t last) {
    return Field(first, last, 55, 154, 55, 77, E::kColorModelList, 0, journal::kNoTag, kColourSpace, 5, 50,
                 C::kColorModel);
}
constexpr KindTarget Template(int k) {
    constexpr const char* kLabels[4] = {kTemplate1, kTemplate2, kTemplate3, kTemplate4};
    return Field(1102, 1102, 55, 194, int16_t(55 + 25 * k), int16_t(77 + 25 * k), E::kTemplateName, uint32_t(k),
                 journal::kNoTag, kLabels[k - 1], 5, 50, C::kTemplateName);
}
// A corner row of the four-corner gradients (drawn by the gradient section).
constexpr KindTarget Corner(uint16_t first, uint16_t last, E effect, int k) {
    return {first, last, 55, 194, int16_t(182 + 25 * k), int16_t(206 + 25 * k), effect, uint32_t(k), journal::kNoTag,
            P::kNone, 0, nullptr, 0, 0, C::kNone, 0, 0};
}
}  // namespace kind_targets_detail

inline constexpr KindTarget kKindTargets[] = {
    // Shapes: the clockwise switch of the circle curves.
    kind_targets_detail::Check(3, 3, 5, 189, 230, KindEffect::kCurveFlag, 0, journal::Tag::kCurveFlag, 0,
                               kind_targets_detail::kClockwise, 167, 23),
    kind_targets_detail::Check(103, 103, 5, 189, 230, KindEffect::kCurveFlag, 0, journal::Tag::kCurveFlag, 0,
                               kind_targets_detail::kClockwise, 167, 23),

    // Colour-space draws of other objects: the colour model.
    kind_targets_detail::ColourModel(300, 399),

    // Gradients: the colour model of the colour-space kinds, the corner popups.
    kind_targets_detail::Field(505, 507, 55, 154, 155, 177, KindEffect::kColorModelList, 0, journal::kNoTag,
                               nullptr, 0, 0, KindContent::kNone),
    kind_targets_detail::Field(705, 707, 55, 154, 155, 177, KindEffect::kColorModelList, 0, journal::kNoTag,
                               nullptr, 0, 0, KindContent::kNone),
    kind_targets_detail::ColourModel(510, 511),
    kind_targets_detail::ColourModel(710, 711),
    kind_targets_detail::Corner(503, 503, KindEffect::kCornerColour, 0),
    kind_targets_detail::Corner(503, 503, KindEffect::kCornerColour, 1),
    kind_targets_detail::Corner(503, 503, KindEffect::kCornerColour, 2),
    kind_targets_detail::Corner(503, 503, KindEffect::kCornerColour, 3),
    kind_targets_detail::Corner(507, 507, KindEffect::kCornerHSVL, 0),
    kind_targets_detail::Corner(507, 507, KindEffect::kCornerHSVL, 1),
    kind_targets_detail::Corner(507, 507, KindEffect::kCornerHSVL, 2),
    kind_targets_detail::Corner(507, 507, KindEffect::kCornerHSVL, 3),
    kind_targets_detail::Corner(703, 703, KindEffect::kCornerColour, 0),
    kind_targets_detail::Corner(703, 703, KindEffect::kCornerColour, 1),
    kind_targets_detail::Corner(703, 703, KindEffect::kCornerColour, 2),
    kind_targets_detail::Corner(703, 703, KindEffect::kCornerColour, 3),
    kind_targets_detail::Corner(707, 707, KindEffect::kCornerHSVL, 0),
    kind_targets_detail::Corner(707, 707, KindEffect::kCornerHSVL, 1),
    kind_targets_detail::Corner(707, 707, KindEffect::kCornerHSVL, 2),
    kind_targets_detail::Corner(707, 707, KindEffect::kCornerHSVL, 3),

    // Fills, replacements, masks and formulas.
    kind_targets_detail::Button(834, 834, 378, KindEffect::kColorMatrix, kind_targets_detail::kColourMatrixButton),
    kind_targets_detail::MapChannel(0),
    kind_targets_detail::MapChannel(1),
    kind_targets_detail::MapChannel(2),
    kind_targets_detail::MapChannel(3),
    kind_targets_detail::Field(835, 837, 30, 94, 390, 414, KindEffect::kCycleSourceX, 0, journal::Tag::kMapSourceX,
                               "X", 5, 25, KindContent::kSourceX),
    kind_targets_detail::Field(835, 837, 130, 194, 390, 414, KindEffect::kCycleSourceY, 0,
                               journal::Tag::kMapSourceY, "Y", 105, 25, KindContent::kSourceY),
    kind_targets_detail::Channel(838, 840, 205, 0, journal::Tag::kMaskChannels),
    kind_targets_detail::Channel(838, 840, 205, 1, journal::Tag::kMaskChannels),
    kind_targets_detail::Channel(838, 840, 205, 2, journal::Tag::kMaskChannels),
    kind_targets_detail::Channel(838, 840, 205, 3, journal::Tag::kMaskChannels),
    kind_targets_detail::Button(852, 852, 180, KindEffect::kColorMatrix, kind_targets_detail::kColourMatrixButton),
    kind_targets_detail::Channel(853, 853, 155, 0, journal::Tag::kReplaceChannels),
    kind_targets_detail::Channel(853, 853, 155, 1, journal::Tag::kReplaceChannels),
    kind_targets_detail::Channel(853, 853, 155, 2, journal::Tag::kReplaceChannels),
    kind_targets_detail::Channel(853, 853, 155, 3, journal::Tag::kReplaceChannels),
    kind_targets_detail::Field(856, 856, 60, 189, 260, 284, KindEffect::kCycleLow2, 0, journal::Tag::kFillColourSpace,
                               kind_targets_detail::kColourSpace, 5, 50, KindContent::kColourSpace4, 5),

    // Channel arithmetic.
    kind_targets_detail::Field(903, 903, 60, 189, 310, 334, KindEffect::kCycleLow2, 0,
                               journal::Tag::kChannelColourSpace,
                               kind_targets_detail::kColourSpace, 5, 50, KindContent::kColourSpace4, 5),
    kind_targets_detail::ColourModel(931, 934),

    // Texts.
    kind_targets_detail::Field(1001, 1014, 40, 194, 155, 177, KindEffect::kTextEdit, 0, journal::Tag::kTextEdit,
                               kind_targets_detail::kSentence, 5, 35, KindContent::kTextLiteral),
    kind_targets_detail::Field(1001, 1014, 55, 194, 180, 252, KindEffect::kFontDialog, 0, journal::Tag::kFontType,
                               kind_targets_detail::kFontLabel, 5, 50, KindContent::kFontSummary),

    // Structure.
    kind_targets_detail::Check(1101, 1101, 5, 189, 105, KindEffect::kToggle, 0x1, journal::Tag::kGhostMode,
                               kind_targets_detail::kAll, kind_targets_detail::kGhostMode, 170),
    kind_targets_detail::Template(1),
    kind_targets_detail::Template(2),
    kind_targets_detail::Template(3),
    kind_targets_detail::Template(4),
    kind_targets_detail::Check(1103, 1103, 5, 189, 305, KindEffect::kToggle, 0x1, journal::Tag::kFrameMode,
                               kind_targets_detail::kAll, kind_targets_detail::kTiling, 100),
    kind_targets_detail::Check(1104, 1104, 5, 189, 280, KindEffect::kZeroOr, 3, journal::Tag::kTransformMode, 3,
                               kind_targets_detail::kTopLeftFront, 120),
    kind_targets_detail::Bit(1107, 1107, 380, 0x1, journal::Tag::kXYMatrixMode, kind_targets_detail::kSourceCoords,
                             170),
    kind_targets_detail::Bit(1107, 1107, 405, 0x2, journal::Tag::kTiling, kind_targets_detail::kTiling, 170),
    kind_targets_detail::Button(1107, 1107, 430, KindEffect::kXYMatrix, kind_targets_detail::kXYMatrixButton),
    kind_targets_detail::Bit(1108, 1108, 455, 0x1, journal::Tag::kRAMatrixMode, kind_targets_detail::kSourceCoords,
                             170),
    kind_targets_detail::Bit(1108, 1108, 480, 0x2, journal::Tag::kTiling, kind_targets_detail::kTiling, 170),
    kind_targets_detail::Button(1108, 1108, 505, KindEffect::kRAMatrix, kind_targets_detail::kRAMatrixButton),
    kind_targets_detail::Field(1109, 1109, 50, 189, 180, 202, KindEffect::kExInfoModeList, 0, journal::kNoTag,
                               kind_targets_detail::kMethod, 5, 45, KindContent::kExInfoMode),
    kind_targets_detail::Field(1109, 1109, 40, 194, 230, 252, KindEffect::kTextEdit, 0, journal::Tag::kTextEdit,
                               kind_targets_detail::kInformation, 5, 35, KindContent::kText),
    kind_targets_detail::Field(1112, 1112, 55, 194, 455, 477, KindEffect::kCycleAffineOrder, 0,
                               journal::Tag::kAffineOrder, kind_targets_detail::kOrder, 5, 50,
                               KindContent::kAffineOrder),
    kind_targets_detail::Check(1112, 1112, 5, 189, 480, KindEffect::kToggle, 0x10000, journal::Tag::kTiling, 0x10000,
                               kind_targets_detail::kTiling, 170, 23),
    kind_targets_detail::Check(1118, 1118, 5, 189, 455, KindEffect::kZeroOr, 1, journal::Tag::kTexMode,
                               kind_targets_detail::kAll, kind_targets_detail::kFrontBack, 170, 23),

    // Blend modes: the operand lists and the mix-mode switches.
    kind_targets_detail::Field(1201, 1203, 55, 154, 55, 77, KindEffect::kOperandModeList, 0, journal::kNoTag,
                               kind_targets_detail::kCompose, 5, 50, KindContent::kOperandMode),
    kind_targets_detail::Field(1204, 1212, 55, 154, 55, 77, KindEffect::kZeroOr, 1, journal::Tag::kMixMode,
                               kind_targets_detail::kCompose, 5, 50, KindContent::kMixMode, 2, 90),
    kind_targets_detail::Field(1214, 1214, 55, 154, 55, 77, KindEffect::kOperandModeList, 0, journal::kNoTag,
                               kind_targets_detail::kCompose, 5, 50, KindContent::kOperandMode),
    kind_targets_detail::Field(1216, 1219, 55, 154, 55, 77, KindEffect::kZeroOr, 1, journal::Tag::kMixMode,
                               kind_targets_detail::kCompose, 5, 50, KindContent::kMixMode, 2, 90),
    kind_targets_detail::Field(1251, 1253, 55, 154, 55, 77, KindEffect::kOperandModeList, 0, journal::kNoTag,
                               kind_targets_detail::kCompose, 5, 50, KindContent::kOperandMode),
    kind_targets_detail::Field(1254, 1262, 55, 154, 55, 77, KindEffect::kZeroOr, 1, journal::Tag::kMixMode,
                               kind_targets_detail::kCompose, 5, 50, KindContent::kMixMode, 2, 90),
    kind_targets_detail::Field(1264, 1264, 55, 154, 55, 77, KindEffect::kOperandModeList, 0, journal::kNoTag,
                               kind_targets_detail::kCompose, 5, 50, KindContent::kOperandMode),
    kind_targets_detail::Field(1266, 1269, 55, 154, 55, 77, KindEffect::kZeroOr, 1, journal::Tag::kMixMode,
                               kind_targets_detail::kCompose, 5, 50, KindContent::kMixMode, 2, 90),

    // Filters.
    kind_targets_detail::Bit(1402, 1402, 155, 0x1, journal::Tag::kMirror, kind_targets_detail::kMirrorH, 167),
    kind_targets_detail::Bit(1402, 1402, 180, 0x2, journal::Tag::kMirror, kind_targets_detail::kMirrorV, 167),
    kind_targets_detail::Bit(1402, 1402, 205, 0x80, journal::Tag::kMirror, kind_targets_detail::kInvertA, 167),
    kind_targets_detail::Bit(1402, 1402, 230, 0x40, journal::Tag::kMirror, kind_targets_detail::kInvertR, 167),
    kind_targets_detail::Bit(1402, 1402, 255, 0x20, journal::Tag::kMirror, kind_targets_detail::kInvertG, 167),
    kind_targets_detail::Bit(1402, 1402, 280, 0x10, journal::Tag::kMirror, kind_targets_detail::kInvertB, 167),
    kind_targets_detail::Bit(1406, 1406, 305, 0x1, journal::Tag::kClipping, kind_targets_detail::kClipping, 167),
    kind_targets_detail::Bit(1407, 1407, 255, 0x1000, journal::Tag::kGraphMode, kind_targets_detail::kGraphHL, 167),
    kind_targets_detail::Bit(1407, 1407, 280, 0x100, journal::Tag::kGraphMode, kind_targets_detail::kGraphHR, 167),
    kind_targets_detail::Bit(1407, 1407, 305, 0x10, journal::Tag::kGraphMode, kind_targets_detail::kGraphVT, 167),
    kind_targets_detail::Bit(1407, 1407, 330, 0x1, journal::Tag::kGraphMode, kind_targets_detail::kGraphVB, 167),
    kind_targets_detail::Button(1409, 1409, 453, KindEffect::kDisplacement, kind_targets_detail::kChannelButton),
    kind_targets_detail::Button(1410, 1410, 426, KindEffect::kDisplacement, kind_targets_detail::kChannelButton),
    kind_targets_detail::Button(1411, 1411, 355, KindEffect::kDisplacement, kind_targets_detail::kChannelButton),

    // Colour-space arithmetic.
    kind_targets_detail::ColourModel(5001, 5002),
    kind_targets_detail::Bit(5005, 5006, 230, 0x8, journal::Tag::kCsMask, kind_targets_detail::kProcessA, 167),
    kind_targets_detail::Bit(5005, 5006, 255, 0x4, journal::Tag::kCsMask, kind_targets_detail::kProcessH, 167),
    kind_targets_detail::Bit(5005, 5006, 280, 0x2, journal::Tag::kCsMask, kind_targets_detail::kProcessS, 167),
    kind_targets_detail::Bit(5005, 5006, 305, 0x1, journal::Tag::kCsMask, kind_targets_detail::kProcessV, 167),
    kind_targets_detail::Field(5007, 5007, 75, 194, 305, 329, KindEffect::kCycleCsTarget, 0, journal::Tag::kCsTarget,
                               kind_targets_detail::kBaseElement, 5, 70, KindContent::kCsTarget),
    kind_targets_detail::Bit(5007, 5007, 330, 0x8, journal::Tag::kCsMask, kind_targets_detail::kReplaceA, 167),
    kind_targets_detail::Bit(5007, 5007, 355, 0x4, journal::Tag::kCsMask, kind_targets_detail::kReplaceH, 167),
    kind_targets_detail::Bit(5007, 5007, 380, 0x2, journal::Tag::kCsMask, kind_targets_detail::kReplaceS, 167),
    kind_targets_detail::Bit(5007, 5007, 405, 0x1, journal::Tag::kCsMask, kind_targets_detail::kReplaceV, 167),
};

inline constexpr uint32_t kKindTargetCount = sizeof(kKindTargets) / sizeof(kKindTargets[0]);

namespace method_targets_detail {
constexpr bool InEnumOrder() {
    for (uint32_t i = 0; i < kMethodClickTargetCount; ++i)
        if (static_cast<uint32_t>(kMethodClickTargets[i].id) != i) return false;
    return true;
}
}  // namespace method_targets_detail
static_assert(method_targets_detail::InEnumOrder(), "one entry per target, in the order of MethodTarget");

namespace method_targets_detail {
// The targets of one kind never overlap: a click acts on one of them.
constexpr bool KindTargetsApart() {
    for (uint32_t i = 0; i < kKindTargetCount; ++i)
        for (uint32_t j = i + 1; j < kKindTargetCount; ++j) {
            const KindTarget& a = kKindTargets[i];
            const KindTarget& b = kKindTargets[j];
            const bool kindsMeet = a.firstKind <= b.lastKind && b.firstKind <= a.lastKind;
            const bool areasMeet = a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
            if (kindsMeet && areasMeet) return false;
        }
    return true;
}
}  // namespace method_targets_detail
static_assert(method_targets_detail::KindTargetsApart(), "no two targets of one kind overlap");
