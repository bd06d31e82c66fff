#pragma once
// The text work of files dropped on the main window, code page 932 aware: a
// trail byte may be 0x5C (表 is 0x95 0x5C, ソ is 0x83 0x5C), which is no
// backslash, and a trail byte may look like a letter of ".qdx".
#include "foundation/strings/Str.h"

// Whether a link object can hold the path: its quoted text would end at a
// double quote, and the document's object line at a line break (a document
// saved with one would not open again).
bool IsStorableLinkPath(const char* path);

// The definition of an image-link object for a path: LinkPath("path"), with
// every backslash of the path doubled, as the document text escapes it (the
// second byte of a double-byte character is left alone). False, out
// untouched, when the path is not storable (IsStorableLinkPath): the link
// would name the path cut short, or break the document.
bool MakeLinkPathDefinition(const char* path, CStr_base<64>& out);

// Whether the path ends in ".qdx", letters in any case; the last four bytes
// count only when they are four whole characters.
bool HasDocumentExtension(const char* path);

// Whether the file reads as an image. Only the test: the pixels go at once
// (an image-link object loads its own when it is drawn).
bool IsReadableImageFile(const char* path);
