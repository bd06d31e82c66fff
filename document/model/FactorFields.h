#pragma once
// The factor record's editable slots under the names the editors use.
//
// The editors describe a factor as array-shaped fields (PointX[0..4],
// Level[0..3], Real[0..11], ...); the record keeps named slots. This header is
// the one place where the two meet: the method editor's row tables name what a
// row edits through it and nowhere else, so that a change of how the record
// stores a value touches this file only.
//
//   Option                 Options (the option word of the kind)
//   ColorSpaceParam[0..2]  SpaceParam1..SpaceParam3
//   ColorSpaceParam[3..5]  RangeParam1..RangeParam3
//   Level[0..3]            Alpha, ByteParam1..ByteParam3 (Level[0]: opacity)
//   Color[i], ColorRef[i]  Color1..Color4, ColorRef1..ColorRef4
//   PointX[0..4]           X1..X5        PointY[0..4]      Y1..Y5
//   Width                  Width
//   RefNumber[0..1]        RefNumber1, RefNumber2
//   ForeachFirst, ForeachLast
//   Real[0..11]            Real1..Real12
//   Param[0..5]            IntParam1..IntParam6 (0 and 1 held unsigned)
//   Matrix[0..35]          ColorExMatrix (16.16, four rows of nine)
//
// The format-1.0 reader names the same slots differently (Ints, Alphas,
// Reals, ...: document/legacy/LegacyFields.h); no name is shared, so each
// naming keeps its own table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "document/model/QDXFactor.h"

namespace factor_fields {

// The named groups, each an array of slots (a single slot is an array of 1).
enum class Group : uint8_t {
    kNone,
    kOption,
    kColorSpaceParam,
    kLevel,
    kColor,
    kColorRef,
    kPointX,
    kPointY,
    kWidth,
    kRefNumber,
    kForeachFirst,
    kForeachLast,
    kReal,
    kParam,
    kMatrix,
};

// How a slot is held, which decides the widget's bound pointer.
enum class Type : uint8_t {
    kNone,
    kInt,     // 32 bits, read and written as int32_t (unsigned slots alike)
    kByte,    // unsigned 8 bits
    kColour,  // unsigned 32 bits: a colour code or a palette reference
    kDouble,
};

// One slot: its group and its index in the group.
struct FieldId {
    Group group = Group::kNone;
    uint8_t index = 0;

    constexpr bool IsNone() const noexcept { return group == Group::kNone; }
    friend constexpr bool operator==(FieldId a, FieldId b) noexcept {
        return a.group == b.group && a.index == b.index;
    }
};

namespace detail {
template <Group G, size_t... I>
constexpr std::array<FieldId, sizeof...(I)> MakeIds(std::index_sequence<I...>) {
    return {FieldId{G, uint8_t(I)}...};
}
template <Group G, size_t N>
inline constexpr std::array<FieldId, N> kIds = MakeIds<G>(std::make_index_sequence<N>());
}  // namespace detail

// The names as the row tables write them: PointX[0], Level[0], Option ...
inline constexpr FieldId None{};
inline constexpr FieldId Option{Group::kOption, 0};
inline constexpr auto& ColorSpaceParam = detail::kIds<Group::kColorSpaceParam, 6>;
inline constexpr auto& Level = detail::kIds<Group::kLevel, 4>;
inline constexpr auto& Color = detail::kIds<Group::kColor, 4>;
inline constexpr auto& ColorRef = detail::kIds<Group::kColorRef, 4>;
inline constexpr auto& PointX = detail::kIds<Group::kPointX, 5>;
inline constexpr auto& PointY = detail::kIds<Group::kPointY, 5>;
inline constexpr FieldId Width{Group::kWidth, 0};
inline constexpr auto& RefNumber = detail::kIds<Group::kRefNumber, 2>;
inline constexpr FieldId ForeachFirst{Group::kForeachFirst, 0};
inline constexpr FieldId ForeachLast{Group::kForeachLast, 0};
inline constexpr auto& Real = detail::kIds<Group::kReal, 12>;
inline constexpr auto& Param = detail::kIds<Group::kParam, 6>;
inline constexpr auto& Matrix = detail::kIds<Group::kMatrix, 36>;

// The slot type of a field; kNone for None and an index beyond its group.
Type TypeOf(FieldId id) noexcept;
// The slot of a field in factor when it is held that way, else null (a
// field of another type, None, an index beyond its group). Writing through
// Matrix[i] stores the factor's colour matrix.
int32_t* IntSlot(QDXFactor& factor, FieldId id) noexcept;
uint8_t* ByteSlot(QDXFactor& factor, FieldId id) noexcept;
uint32_t* ColourSlot(QDXFactor& factor, FieldId id) noexcept;
double* DoubleSlot(QDXFactor& factor, FieldId id) noexcept;

// "PointX[2]", "Width", "" for None, written into out (at most size bytes,
// terminated); the length written.
size_t FormatName(FieldId id, char* out, size_t size) noexcept;
// The field of a name as FormatName writes it; false for any other text.
bool ParseName(const char* name, FieldId& id) noexcept;

}  // namespace factor_fields
