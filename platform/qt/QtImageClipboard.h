#pragma once
// The system clipboard's image on Qt, converted to 32-bit ARGB when taken.
#include <QImage>

#include "platform/ImageClipboard.h"

namespace platform {

class QtImageClipboard final : public IImageClipboard {
public:
    bool TakeImage(int32_t& width, int32_t& height) override;
    bool CopyTakenImage(uint32_t* pixels, int32_t strideWords) override;

private:
    QImage m_image;
};

}  // namespace platform
