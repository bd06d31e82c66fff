#pragma once
// Helpers of the object definition forms shared with the document writer (the
// forms themselves are members of QDXObject).
#include <cstddef>
#include <cstdint>

#include "document/text/TextLexer.h"
#include "foundation/strings/Str.h"

class CBlockArena;
class QDXObject;

// What the document reader keeps from one object definition to the next: the
// spans of a factor list and of its factors' arguments, whose storage every
// object reuses. neededRaster tells, after a definition that did not read,
// whether it was refused only because it makes an image (a bitmap's canvas)
// and the raster library is not started.
struct DefinitionReading {
    CallListSpans factors;
    bool neededRaster = false;
};

// QDXObject::ParseText (legacy: ParseLegacyText) for the document reader: a
// vector object's factor records are placed in factorArena when given (see
// BlockArena.h), which the object's document keeps until its objects go. The
// text is the reader's own: each factor text is cut where it ends in the list
// (its separator becomes a NUL) instead of being copied out, so the definition
// is not whole afterwards.
bool ReadObjectDefinition(QDXObject& object, char* text, bool legacy, CBlockArena* factorArena,
                          DefinitionReading& reading);

// IsStorableObjectName of the name of `length` bytes, none of them NUL, as the
// reader finds it in an object line: in one pass over the bytes.
bool IsStorableObjectName(const char* name, size_t length) noexcept;

// Replaces out with the definition of a link object of the kind (3 an image
// file, 4 an object of another document) for the path, every backslash
// doubled. Always true.
bool WriteLinkDefinition(int32_t kind, const char* path, CStr_base<16384>& out);

// Appends the definition QDXObject::WriteText gives a vector object to out;
// false where WriteText fails (out then ends somewhere in the definition).
bool AppendVectorDefinition(const QDXObject& object, CStr_base<16384>& out);
