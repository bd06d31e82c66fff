// The loader bitmap over the platform's image codecs, and the sprite loader that
// copies a decoded image into a sprite.
#include "raster/surface/sprite/ImageDecoder.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/strings/UStr.h"
#include "platform/Utf8.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

// The file system's name of a program path: made absolute as the file layer
// does (a surrounding pair of double quotes dropped, "." and ".." resolved on the
// text, "/" separators), then UTF-8. False when it has no such name (an unpaired
// surrogate, a path beyond the system's limit).
bool SystemPath(const char16_t* path, std::string& utf8) {
    CUStr_base<64> full;
    if (!MakeFullPathWide(path, full)) return false;
    return platform::Utf16ToUtf8(full.GetText(), size_t(full.GetLength()), utf8);
}

}  // namespace

bool GDIPLoaderBitmap::LoadFromFile(const char16_t* path) {
    Release();
    if (path == nullptr || path[0] == 0) return false;
    try {
        std::string utf8;
        if (!SystemPath(path, utf8)) return false;
        return platform::DecodeImageFile(utf8.c_str(), m_image);
    } catch (const std::bad_alloc&) {
        // No memory for the path: nothing is held.
        return false;
    }
}

bool GDIPLoaderBitmap::LoadFromMemory(const void* data, size_t size) {
    Release();
    if (data == nullptr) return false;
    return platform::DecodeImage(data, size, m_image);
}

namespace {

// The codecs write the rows straight into the sprite's block (a sprite's rows
// are packed, as the codecs write them): a large image is held once, and each
// of its words is written once.
class SpriteDestination final : public platform::IPixelDestination {
public:
    explicit SpriteDestination(CSprite& sprite) noexcept : m_sprite(sprite) {}
    uint32_t* PixelsFor(int32_t width, int32_t height) noexcept override {
        try {
            if (!m_sprite.ResizeUncleared(width, height) || m_sprite.GetStride() != width) return nullptr;
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            return nullptr;
        }
        return m_sprite.GetPixels();
    }
    bool outOfMemory = false;

private:
    CSprite& m_sprite;
};

}  // namespace

bool CSprite::LoadFromGdiPlus(const char16_t* path, bool* outOfMemory) {
    if (HasImage() || path == nullptr || path[0] == 0) return false;
    std::string utf8;
    try {
        if (!SystemPath(path, utf8)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    SpriteDestination destination(*this);
    if (platform::DecodeImageFile(utf8.c_str(), destination)) return true;
    // Rows a failed decode left half written are not an image.
    Release();
    if (outOfMemory != nullptr && destination.outOfMemory) *outOfMemory = true;
    return false;
}
