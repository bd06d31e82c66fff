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
//   GradationCount, CurveFlag, Enabled   the slots of the same names
//
// The record stores its scalar slots under this naming too: each field but
// the matrix entries has a stored index (StoredIndex), the key of the record's
// value store, and the record's members X1, Real5, Alpha ... are declared
// through the typed handles of namespace slots below. The vocabulary's
// descriptor tables name their destinations through those handles as well.
//
// The format-1.0 reader names the same slots differently (Ints, Alphas,
// Reals, ...: document/legacy/LegacyFields.h); no name is shared, so each
// naming keeps its own table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

class QDXFactor;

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
    // Slots the record stores but no numeric field edits.
    kGradationCount,
    kCurveFlag,
    kEnabled,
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
inline constexpr FieldId GradationCount{Group::kGradationCount, 0};
inline constexpr FieldId CurveFlag{Group::kCurveFlag, 0};
inline constexpr FieldId Enabled{Group::kEnabled, 0};

// Fields per group, in the order of Group.
inline constexpr uint8_t kGroupSizes[] = {0, 1, 6, 4, 4, 4, 5, 5, 1, 2, 1, 1, 12, 6, 36, 1, 1, 1};
static_assert(sizeof kGroupSizes == size_t(Group::kEnabled) + 1);

// The record's value store keeps every field but the matrix entries (those
// live in the colour matrix): kStoredCount of them, keyed by StoredIndex in
// the order of the groups.
inline constexpr uint32_t kStoredCount = 55;
constexpr int32_t StoredIndex(FieldId id) noexcept {
    const size_t g = size_t(id.group);
    if (g == 0 || g >= sizeof kGroupSizes || id.group == Group::kMatrix || id.index >= kGroupSizes[g]) return -1;
    int32_t base = 0;
    for (size_t k = 1; k < g; ++k)
        if (Group(k) != Group::kMatrix) base += kGroupSizes[k];
    return base + id.index;
}
static_assert(StoredIndex(Enabled) == int32_t(kStoredCount) - 1);

// A stored field with the C++ type the record's member has: the handle the
// record's members and the descriptor tables are declared with.
template <class T>
struct Slot {
    using Type = T;
    FieldId id;

    constexpr uint8_t Index() const noexcept { return uint8_t(StoredIndex(id)); }
};

// The record's members under their own names, each a handle of this naming.
namespace slots {
inline constexpr Slot<uint32_t> Options{Option};
inline constexpr Slot<int32_t> SpaceParam1{ColorSpaceParam[0]}, SpaceParam2{ColorSpaceParam[1]},
    SpaceParam3{ColorSpaceParam[2]}, RangeParam1{ColorSpaceParam[3]}, RangeParam2{ColorSpaceParam[4]},
    RangeParam3{ColorSpaceParam[5]};
inline constexpr Slot<uint8_t> Alpha{Level[0]}, ByteParam1{Level[1]}, ByteParam2{Level[2]}, ByteParam3{Level[3]};
inline constexpr Slot<uint32_t> Color1{Color[0]}, Color2{Color[1]}, Color3{Color[2]}, Color4{Color[3]};
inline constexpr Slot<uint32_t> ColorRef1{ColorRef[0]}, ColorRef2{ColorRef[1]}, ColorRef3{ColorRef[2]},
    ColorRef4{ColorRef[3]};
inline constexpr Slot<int32_t> X1{PointX[0]}, X2{PointX[1]}, X3{PointX[2]}, X4{PointX[3]}, X5{PointX[4]};
inline constexpr Slot<int32_t> Y1{PointY[0]}, Y2{PointY[1]}, Y3{PointY[2]}, Y4{PointY[3]}, Y5{PointY[4]};
inline constexpr Slot<int32_t> Width{factor_fields::Width};
inline constexpr Slot<int32_t> RefNumber1{RefNumber[0]}, RefNumber2{RefNumber[1]};
inline constexpr Slot<int32_t> ForeachFirst{factor_fields::ForeachFirst}, ForeachLast{factor_fields::ForeachLast};
inline constexpr Slot<double> Real1{Real[0]}, Real2{Real[1]}, Real3{Real[2]}, Real4{Real[3]}, Real5{Real[4]},
    Real6{Real[5]}, Real7{Real[6]}, Real8{Real[7]}, Real9{Real[8]}, Real10{Real[9]}, Real11{Real[10]},
    Real12{Real[11]};
inline constexpr Slot<uint32_t> IntParam1{Param[0]}, IntParam2{Param[1]};
inline constexpr Slot<int32_t> IntParam3{Param[2]}, IntParam4{Param[3]}, IntParam5{Param[4]}, IntParam6{Param[5]};
inline constexpr Slot<uint32_t> GradationCount{factor_fields::GradationCount};
inline constexpr Slot<bool> CurveFlag{factor_fields::CurveFlag}, Enabled{factor_fields::Enabled};
}  // namespace slots

// The slot type of a field; kNone for None, an index beyond its group and the
// flags (CurveFlag, Enabled), which no numeric field edits.
Type TypeOf(FieldId id) noexcept;
// The slot of a field in factor when it is held that way, else null (a
// field of another type, None, an index beyond its group). Writing through
// Matrix[i] stores the factor's colour matrix. A numeric field keeps the
// pointer while it is bound, so asking pins the factor's values
// (QDXFactor::PinValues): the address stays valid as long as the factor lives.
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

#include "document/model/QDXFactor.h"
