#pragma once
// The text work of files dropped on the main window, code page 932 aware: a
// trail byte may be 0x5C (表 is 0x95 0x5C, ソ is 0x83 0x5C), which is no
// backslash, and a trail byte may look like a letter of ".qdx".
#include "foundation/strings/Str.h"

// The definition of an image-link object for a path: LinkPath("path"), with
// every backslash of the path doubled, as the document text escapes it (the
// second byte of a double-byte character is left alone). False, out
// untouched, when the path holds a double quote: the quoted text would end
// there and the link would name the path cut short.
bool MakeLinkPathDefinition(const char* path, CStr_base<64>& out);

// Whether the path ends in ".qdx", letters in any case; the last four bytes
// count only when they are four whole characters.
bool HasDocumentExtension(const char* path);
