/*
 * Reads the clipboard's image in two steps. TakeImage converts it to 32-bit ARGB, keeps it and
 * reports its size so the caller can size a buffer. CopyTakenImage then copies its rows into that
 * buffer and drops the kept image, so each take serves one copy.
 */
#include "platform/qt/QtImageClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>

namespace platform {

bool QtImageClipboard::TakeImage(int32_t& width, int32_t& height) {
    // Cleared first, so a failed take leaves no earlier image behind for CopyTakenImage.
    m_image = QImage();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    QImage image = clipboard->image();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
    m_image = image.convertToFormat(QImage::Format_ARGB32);
    if (m_image.isNull()) return false;
    width = m_image.width();
    height = m_image.height();
    return true;
}

bool QtImageClipboard::CopyTakenImage(uint32_t* pixels, int32_t strideWords) {
    const QImage image = std::move(m_image);
    m_image = QImage();
    // The stride is counted in 32-bit words and must hold a whole row: a 640-wide image needs
    // strideWords of at least 640. On failure the image is already gone.
    if (image.isNull() || pixels == nullptr || strideWords < image.width()) return false;
    for (int32_t y = 0; y < image.height(); ++y)
        std::memcpy(pixels + size_t(y) * size_t(strideWords), image.constScanLine(y),
                    size_t(image.width()) * sizeof(uint32_t));
    return true;
}

}  // namespace platform
