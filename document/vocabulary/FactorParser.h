#pragma once
// QDXFactor::ParseText for a reader that has found the factor's arguments
// already, while splitting the list the factor text came from.
#include <cstdint>

#include "document/text/TextLexer.h"

class CBlockArena;
class QDXFactor;

namespace vocabulary {

// The items of the argument list that starts at `at` (the byte after its
// opening bracket), as FindArguments finds them: the first
// CallListSpans::kKeptArguments of them, and how many there are.
struct FoundArguments {
    const char* at;
    const ArgumentSpan* spans;
    uint32_t count;
    // Where the values of a record placed in an arena go (see
    // QDXValueStore::WriteMany); null: the heap.
    CBlockArena* valueArena = nullptr;
};

// QDXFactor::ParseText(text); found (when given) is used where the factor's
// keyword ends at its `at`, and must then describe the text that follows.
bool ParseFactorText(QDXFactor& factor, const char* text, const FoundArguments* found);

}  // namespace vocabulary
