#include "app/dialog/ClipboardBitmap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <new>

#include "raster/surface/sprite/Sprite.h"

bool CClipboardBitmap::GetSize(int32_t& width, int32_t& height) {
    m_pixels.clear();
    m_width = m_height = 0;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    const QImage image = clipboard->image().convertToFormat(QImage::Format_ARGB32);
    // An image no sprite can hold is not taken at all.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 ||
        !IsSpriteSizeAllowed(image.width(), image.height()))
        return false;
    try {
        m_pixels.resize(size_t(image.width()) * size_t(image.height()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_width = image.width();
    m_height = image.height();
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(m_pixels.data() + size_t(y) * size_t(m_width), image.constScanLine(y),
                    size_t(m_width) * sizeof(uint32_t));
    width = m_width;
    height = m_height;
    return true;
}

int32_t CClipboardBitmap::ReadRows(uint32_t* pixels, int32_t strideWords, int32_t width, int32_t height) {
    if (pixels == nullptr || width <= 0 || height <= 0 || strideWords < width) return 0;
    if (m_pixels.empty()) return 0;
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
