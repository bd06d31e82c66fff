/*
 * Holds the clipboard's image between the two calls of a paste. GetSize takes the image from the
 * platform clipboard into m_pixels, packed at m_width words per row. ReadRows copies those rows
 * into the caller's buffer and then frees them. GetSize must come first, and a second ReadRows
 * without a new GetSize returns 0.
 */
#include "app/dialog/ClipboardBitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "raster/surface/sprite/Sprite.h"

bool CClipboardBitmap::GetSize(int32_t& width, int32_t& height) {
    // Emptied first, so that a GetSize that fails leaves nothing for a later ReadRows to hand out.
    m_pixels.clear();
    m_width = m_height = 0;
    int32_t w = 0, h = 0;
    if (m_clipboard == nullptr || !m_clipboard->TakeImage(w, h)) return false;
    // An image no sprite can hold is not taken at all.
    if (w <= 0 || h <= 0 || !IsSpriteSizeAllowed(w, h)) {
        m_clipboard->CopyTakenImage(nullptr, 0);
        return false;
    }
    try {
        // The product is formed in size_t, so it cannot overflow int32_t before the allocation.
        m_pixels.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        m_clipboard->CopyTakenImage(nullptr, 0);
        return false;
    }
    if (!m_clipboard->CopyTakenImage(m_pixels.data(), w)) {
        m_pixels.clear();
        return false;
    }
    m_width = width = w;
    m_height = height = h;
    return true;
}

int32_t CClipboardBitmap::ReadRows(uint32_t* pixels, int32_t strideWords, int32_t width, int32_t height) {
    // A stride narrower than the width would make rows overlap in the caller's buffer.
    if (pixels == nullptr || width <= 0 || height <= 0 || strideWords < width) return 0;
    if (m_pixels.empty()) return 0;
    // Only the overlap is copied: a 100×50 image read into an 80×60 buffer copies 80 words of each
    // of 50 rows and returns 50.
    const int32_t columns = std::min(width, m_width);
    const int32_t rows = std::min(height, m_height);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(pixels + size_t(y) * size_t(strideWords), m_pixels.data() + size_t(y) * size_t(m_width),
                    size_t(columns) * sizeof(uint32_t));
    // The image is read once per paste.
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = 0;
    return rows;
}
