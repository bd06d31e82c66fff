#pragma once
// The system clipboard's image as the editor's paste from the clipboard reads
// it (IClipboardBitmap): the image is taken from the desktop's clipboard when
// its size is asked for (an image no sprite can hold is not taken) and handed
// over as 32-bit ARGB rows, once.
#include <cstdint>
#include <vector>

#include "imagefiles/ImageFiles.h"
#include "platform/ImageClipboard.h"

class CClipboardBitmap final : public IClipboardBitmap {
public:
    // The desktop's clipboard; none: never an image.
    explicit CClipboardBitmap(platform::IImageClipboard* clipboard) noexcept : m_clipboard(clipboard) {}

    // Takes the clipboard's image; false when it holds none.
    bool GetSize(int32_t& width, int32_t& height) override;
    // Rows of the image taken by the last GetSize.
    int32_t ReadRows(uint32_t* pixels, int32_t strideWords, int32_t width, int32_t height) override;

private:
    platform::IImageClipboard* m_clipboard;
    std::vector<uint32_t> m_pixels;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
