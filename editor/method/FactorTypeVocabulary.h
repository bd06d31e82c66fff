#pragma once
// The method editor's vocabulary of factor kinds: the Japanese display name of
// every kind, the 17 categories the kinds are sorted into, the type and option
// lists with the mapping between a row and a kind in both directions, the row
// colour marks and the classification tests the editor uses. The factor list
// uses the same names, categories and colour marks for its rows.
//
// All of it is data beside the document's factor descriptor table: every kind
// that table knows has a name, a category and a row in its category's type
// list (AntiMoire, 1417, is shown and edited but offered by no list); a test
// walks that table to keep the two in step. Texts are code page 932 bytes.
#include <cstdint>

class QDXFactor;

// The display name of a kind (code page 932); "???" for a code without one.
const char* FactorTypeDisplayName(uint32_t kind) noexcept;
// The text of a category row (0..16); "" outside.
const char* FactorCategoryName(uint32_t category) noexcept;
// The kinds that write alpha or density (green rows) and the colour-only
// kinds (blue rows); the two sets do not overlap.
bool IsAlphaScalingFactorType(uint32_t kind) noexcept;
bool IsColorOnlyFactorType(uint32_t kind) noexcept;
// The rich-text colour mark of a kind's row ("%c[AA0000]", "%c[007700]",
// "%c[0000FF]" or "").
const char* FactorTypeColorMark(uint32_t kind) noexcept;
// True when the factor's kind names a source object.
bool IsObjectReferencingFactorType(const QDXFactor& factor) noexcept;
// True when a colour word is a palette reference, by its top two bits: 00
// never; 01 (Palette1, entry in bits 16-25) with bits 26-29 and 0-15 clear;
// 10 (Palette2) with bits 26-29 and 0-7 clear; 11 (Palette4) with bits 26-29
// clear.
constexpr bool IsPaletteReference(uint32_t colour) noexcept {
    switch (colour >> 30) {
    case 1: return (colour & 0x3C00FFFFu) == 0;
    case 2: return (colour & 0x3C0000FFu) == 0;
    case 3: return (colour & 0x3C000000u) == 0;
    default: return false;
    }
}

// ---- the type lists ----
// The twelve lists that offer kinds, in the editor's member order.
enum class FactorTypeList : uint8_t {
    kDraw,          // DrawTypeList: the ten operations of every draw-another-object family
    kShape,         // ShapeTypeList: 101-112
    kShapeAlpha,    // ShapeAlphaTypeList: 1-12
    kGradient,      // GradientTypeList
    kFill,          // FillTypeList
    kEffect,        // EffectTypeList: 1401-1416
    kText,          // TextTypeList: 1001-1014
    kBlend,         // BlendTypeList
    kSpecial,       // SpecialTypeList: 1101-1118
    kColorSpace,    // ColorSpaceTypeList
    kChannel,       // ChannelTypeList
    kColorSpaceOp,  // ColorSpaceOpTypeList: 5001-5007
};
inline constexpr uint32_t kFactorTypeListCount = 12;

// The kinds a type list shows, in row order. DrawTypeList shows the plain
// family (201-205, 216-220): a pick there keeps the family of the current
// kind (FactorTypeListKind).
struct FactorTypeRows {
    const uint16_t* kinds = nullptr;
    uint32_t count = 0;
};
FactorTypeRows GetFactorTypeRows(FactorTypeList list) noexcept;

// The row selected when the list is opened for a factor of `kind`, -1 when
// the list does not hold it (1417 in EffectTypeList, a kind of another list).
// DrawTypeList answers by the kind's operation within its family.
int32_t FactorTypeListRow(FactorTypeList list, uint32_t kind) noexcept;
// The kind that picking `row` gives a factor of `currentKind`; 0 for a row
// outside the list. DrawTypeList keeps the resize, rotate, colour-space and
// tone family of a current kind in 201-499 (246 with row 2 gives 233) and
// takes the plain family otherwise. What a pick does besides the kind (the
// option rules, rescaled geometry) is the commit path's.
uint32_t FactorTypeListKind(FactorTypeList list, int32_t row, uint32_t currentKind) noexcept;

// ---- the categories ----
inline constexpr uint32_t kFactorCategoryCount = 17;
struct FactorCategory {
    const char* name;      // the CategoryList row
    uint32_t firstKind;    // the kind a factor becomes when the category is picked
    FactorTypeList types;  // the list its kind row opens
};
// Null outside 0..16.
const FactorCategory* GetFactorCategory(uint32_t category) noexcept;

// ---- the option lists ----
enum class FactorOptionList : uint8_t {
    kStepType,     // StepTypeList: path step types 1..7
    kPointMode,    // PointModeList: gradient point modes 0..2
    kColorModel,   // ColorModelList: option mod 3
    kOperandMode,  // OperandModeList: option mod 3
};
inline constexpr uint32_t kFactorOptionListCount = 4;
struct FactorOptionRows {
    const char* const* texts = nullptr;
    uint32_t count = 0;
};
FactorOptionRows GetFactorOptionRows(FactorOptionList list) noexcept;
// The row selected on opening for a value (-1 when no row shows it) and the
// value a picked row gives (0 for a row outside the list).
int32_t FactorOptionListRow(FactorOptionList list, uint32_t value) noexcept;
uint32_t FactorOptionListValue(FactorOptionList list, int32_t row) noexcept;

// The path kinds, whose factors hold a start point and a list of path steps
// (with and without colour, plain and outlined).
constexpr bool IsPathKind(uint32_t kind) noexcept { return kind == 1 || kind == 11 || kind == 101 || kind == 111; }
