#include "app/dialog/DropFiles.h"

#include <cstring>

#include "imagefiles/ImageFiles.h"
#include "raster/surface/sprite/Sprite.h"

bool IsStorableLinkPath(const char* path) {
    // No trail byte is a double quote or a line break, so any such byte is one.
    return std::strpbrk(path, "\"\n\r") == nullptr;
}

bool MakeLinkPathDefinition(const char* path, CStr_base<64>& out) {
    if (!IsStorableLinkPath(path)) return false;
    out.Assign("LinkPath(\"");
    const size_t length = std::strlen(path);
    size_t run = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < length;) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (IsCp932Lead(c) && i + 1 < length) {
            i += 2;
            continue;
        }
        if (c == '\\') {
            // Copied with the backslash, then the backslash once more.
            out.AppendBytesN(path + run, static_cast<int32_t>(i + 1 - run));
            out.Append("\\");
            run = i + 1;
        }
        ++i;
    }
    out.AppendBytesN(path + run, static_cast<int32_t>(length - run));
    out.Append("\")");
    return true;
}

bool HasDocumentExtension(const char* path) {
    const size_t length = std::strlen(path);
    if (length < 4) return false;
    // Where the characters start, from the beginning: the fourth byte from
    // the end must be one of those starts.
    const size_t tail = length - 4;
    size_t i = 0;
    while (i < tail) i += IsCp932Lead(static_cast<unsigned char>(path[i])) && i + 1 < length ? 2 : 1;
    if (i != tail) return false;
    static constexpr char kExtension[] = ".qdx";
    for (size_t k = 0; k < 4; ++k) {
        char c = path[tail + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kExtension[k]) return false;
    }
    return true;
}

bool IsReadableImageFile(const char* path) {
    CSprite image;
    return LoadImageFile(path, image);
}
