// Placeholder bodies until the vocabulary's tables land.
#include "editor/method/FactorTypeVocabulary.h"

const char* FactorTypeDisplayName(uint32_t) noexcept { return "???"; }
const char* FactorCategoryName(uint32_t) noexcept { return ""; }
bool IsAlphaScalingFactorType(uint32_t) noexcept { return false; }
bool IsColorOnlyFactorType(uint32_t) noexcept { return false; }
const char* FactorTypeColorMark(uint32_t) noexcept { return ""; }
bool IsObjectReferencingFactorType(const QDXFactor&) noexcept { return false; }
bool IsPaletteReference(uint32_t) noexcept { return false; }
