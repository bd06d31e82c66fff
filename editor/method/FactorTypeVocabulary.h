#pragma once
// The method editor's vocabulary of factor kinds: the Japanese display name of
// every kind, the 17 categories the kinds are sorted into, the type and option
// lists with the mapping between a row and a kind in both directions, the row
// colour marks and the classification tests the editor uses. The factor list
// uses the same names, categories and colour marks for its rows.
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
// True when a colour word is a palette reference.
bool IsPaletteReference(uint32_t colour) noexcept;
