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

namespace method_targets_detail {
constexpr bool InEnumOrder() {
    for (uint32_t i = 0; i < kMethodClickTargetCount; ++i)
        if (static_cast<uint32_t>(kMethodClickTargets[i].id) != i) return false;
    return true;
}
}  // namespace method_targets_detail
static_assert(method_targets_detail::InEnumOrder(), "one entry per target, in the order of MethodTarget");
