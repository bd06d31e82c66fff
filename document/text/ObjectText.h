#pragma once
// Helpers of the object definition forms shared with the document writer (the
// forms themselves are members of QDXObject).
#include <cstdint>

#include "foundation/strings/Str.h"

class CBlockArena;
class QDXObject;

// QDXObject::ParseText (legacy: ParseLegacyText) for the document reader: a
// vector object's factor records are placed in factorArena when given (see
// BlockArena.h), which the object's document keeps until its objects go.
bool ReadObjectDefinition(QDXObject& object, const char* text, bool legacy, CBlockArena* factorArena);

// Replaces out with the definition of a link object of the kind (3 an image
// file, 4 an object of another document) for the path, every backslash
// doubled. Always true.
bool WriteLinkDefinition(int32_t kind, const char* path, CStr_base<16384>& out);

// Appends the definition QDXObject::WriteText gives a vector object to out;
// false where WriteText fails (out then ends somewhere in the definition).
bool AppendVectorDefinition(const QDXObject& object, CStr_base<16384>& out);
