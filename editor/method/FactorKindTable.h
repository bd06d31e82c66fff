#pragma once
// What the method editor does per factor kind, as data: one descriptor per
// run of kind codes that the editor treats alike, beside the parameter rows of the
// row tables (RowTables.h).
//
// A descriptor gives the type list the kind row opens and shows, where the
// referenced-object row lies and how it is labelled, whether the grid select
// and the cell-fit key take their cell size from the source-size pair, and
// whether the kind replaces the pixels below it (the dark red rows of the
// type lists and of the factor information window), whether its geometry is
// in sixteenths of a pixel, whether it lists gradient points, whether its
// preview alone works on the picture below it, and whether it is a mask step.
// Whether a kind names a source object at all is the document's (the
// kNamesSource flag of its descriptor rows, FactorKindNamesSourceObject).
//
// A code outside every run has no descriptor: no kind row, the
// referenced-object row at its usual place, no cell fit, nothing replaced,
// whole pixels, none of the other marks.
#include <cstdint>

#include "editor/method/FactorTypeVocabulary.h"

// The label of the referenced-object row.
enum class SourceRowLabel : uint8_t {
    kSourceImage,       // 元画像
    kProjectionSource,  // 投影元
    kProvisionalImage,  // 仮画像
    kMask,              // マスク
    kMap,               // マップ
};

struct FactorKindEditing {
    enum : uint8_t {
        kCellSizeFromSource = 1,  // cells sized by the source-size pair (P3), else by the drawn size (P2)
        kReplacesBelow = 2,       // the kind replaces what lies below it outright
        // Geometry in sixteenths of a pixel (the shapes and paths), as the
        // document holds them; every other kind holds whole pixels.
        kSixteenths = 4,
        // A gradient over a list of weighted colour points (the mixed
        // gradients): the editor lists the points under the rows.
        kGradientPoints = 8,
        // Besides the colour-only kinds, a kind that works on the pixels
        // already on the canvas: its preview alone is drawn over a copy of
        // the object's picture, so that what it does shows.
        kWorksOnPixelsBelow = 16,
        // Sets or clears the object's mask: it acts on the object's draw, not
        // on the canvas, so it is never replayed on its own.
        kMaskStep = 32,
    };

    uint16_t first, last;
    FactorTypeList types;  // the list the kind row opens and names the kind from
    int16_t objectRowTop;  // the y of the referenced-object row
    SourceRowLabel label;
    uint8_t flags;

    bool CellSizeFromSource() const noexcept { return (flags & kCellSizeFromSource) != 0; }
    bool ReplacesBelow() const noexcept { return (flags & kReplacesBelow) != 0; }
    bool InSixteenths() const noexcept { return (flags & kSixteenths) != 0; }
    bool HasGradientPoints() const noexcept { return (flags & kGradientPoints) != 0; }
    bool MaskStep() const noexcept { return (flags & kMaskStep) != 0; }
};

// The descriptor of a kind code; null outside every run.
const FactorKindEditing* FindFactorKindEditing(uint32_t kind) noexcept;
// Every descriptor, in kind order.
const FactorKindEditing* AllFactorKindEditing(uint32_t& count) noexcept;

// The referenced-object row's y of a code without a descriptor.
inline constexpr int16_t kDefaultObjectRowTop = 155;

// The label text (code page 932) of the referenced-object row.
const char* SourceRowLabelText(SourceRowLabel label) noexcept;
// The convenience forms the callers ask for.
inline bool FactorKindCellSizeFromSource(uint32_t kind) noexcept {
    const FactorKindEditing* e = FindFactorKindEditing(kind);
    return e != nullptr && e->CellSizeFromSource();
}
inline bool FactorKindReplacesBelow(uint32_t kind) noexcept {
    const FactorKindEditing* e = FindFactorKindEditing(kind);
    return e != nullptr && e->ReplacesBelow();
}
// The unit of the kind's geometry in sixteenths of a pixel: 16 for the shapes
// and paths, 1 (whole pixels) for every other kind.
inline int32_t FactorKindCoordUnit(uint32_t kind) noexcept {
    const FactorKindEditing* e = FindFactorKindEditing(kind);
    return e != nullptr && e->InSixteenths() ? 16 : 1;
}
inline bool FactorKindHasGradientPoints(uint32_t kind) noexcept {
    const FactorKindEditing* e = FindFactorKindEditing(kind);
    return e != nullptr && e->HasGradientPoints();
}
// The kinds whose preview alone starts from the object's picture: the
// colour-only kinds and those marked kWorksOnPixelsBelow.
inline bool FactorKindWorksOnPixelsBelow(uint32_t kind) noexcept {
    if (IsColorOnlyFactorType(kind)) return true;
    const FactorKindEditing* e = FindFactorKindEditing(kind);
    return e != nullptr && (e->flags & FactorKindEditing::kWorksOnPixelsBelow) != 0;
}
inline bool FactorKindIsMaskStep(uint32_t kind) noexcept {
    const FactorKindEditing* e = FindFactorKindEditing(kind);
    return e != nullptr && e->MaskStep();
}
