#pragma once
// The PNG file bytes of 32-bit ARGB pixel rows (`stride` in pixels), at a
// zlib level 0-9; empty when they cannot be encoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/ImageCodec.h"

namespace testsupport {

inline std::string PngBytes(const uint32_t* pixels, int32_t width, int32_t height, ptrdiff_t stride, int32_t level) {
    platform::PixelRows rows;
    rows.firstRow = pixels;
    rows.stride = stride * 4;
    rows.width = width;
    rows.height = height;
    std::vector<uint8_t> bytes;
    if (!platform::EncodePng(rows, level, bytes)) return "";
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace testsupport
