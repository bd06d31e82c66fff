#pragma once
// The system clipboard's image, taken in two steps so that the taker can
// refuse a size before it holds any of the pixels.
#include <cstdint>

namespace platform {

class IImageClipboard {
public:
    virtual ~IImageClipboard() = default;
    // Takes the clipboard's image and gives its size; false when it holds none.
    virtual bool TakeImage(int32_t& width, int32_t& height) = 0;
    // The rows of the image taken last as 32-bit ARGB (0xAARRGGBB), each of
    // its width, strideWords apart; the image is let go either way. False
    // when none was taken.
    virtual bool CopyTakenImage(uint32_t* pixels, int32_t strideWords) = 0;
};

}  // namespace platform
