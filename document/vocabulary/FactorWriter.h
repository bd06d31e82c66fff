#pragma once
// Writing factor texts straight into a longer text (an object's definition,
// a document), without a string per factor.
#include "foundation/strings/Str.h"

class QDXFactor;

namespace vocabulary {

// Appends the factor's text, as QDXFactor::WriteText writes it, to out; false
// (out's text unchanged) where WriteText fails.
bool AppendFactorText(const QDXFactor& factor, CStr_base<16384>& out);

}  // namespace vocabulary
