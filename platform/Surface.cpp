/*
 * Keeps a surface in memory. CMemorySurfaceBitmap holds width × height 32-bit pixels, row by row.
 * CMemorySurfaceDevice draws into whichever bitmap is selected into it. The device and the bitmap
 * point at each other through m_selected and m_device. SelectBitmap and both destructors keep this
 * link two-way, clearing the other side's pointer when one side lets go. Row transfers only accept
 * bitmaps that are not selected into any device. Blits take only SRCCOPY and pick the nearest
 * source pixel.
 */
#include "platform/Surface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace platform {

// Negative sizes become 0, and every pixel starts at 0. An allocation that is too large throws,
// and CreateCompatibleBitmap turns that into a null result.
CMemorySurfaceBitmap::CMemorySurfaceBitmap(int32_t width, int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0u) {}

CMemorySurfaceBitmap::~CMemorySurfaceBitmap() {
    // This stops the device from keeping a pointer to a destroyed bitmap.
    if (m_device != nullptr) m_device->m_selected = nullptr;
}

CMemorySurfaceDevice::~CMemorySurfaceDevice() {
    if (m_selected != nullptr) m_selected->m_device = nullptr;
}

bool CMemorySurfaceDevice::FillSolidRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                         uint32_t colorref) {
    // With no bitmap selected, nothing is drawn and the result is false.
    if (m_selected == nullptr) return false;
    // 0x00BBGGRR becomes the pixel 0x00RRGGBB: a device writes no alpha.
    const uint32_t pixel = ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
    // The rectangle is clipped to the bitmap. Right and bottom are exclusive.
    const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int32_t x1 = std::min(right, m_selected->m_width), y1 = std::min(bottom, m_selected->m_height);
    for (int32_t y = y0; y < y1; ++y) {
        uint32_t* row = m_selected->m_pixels.data() + static_cast<size_t>(y) * m_selected->m_width;
        // Taking the max leaves the range empty when right is not past left.
        std::fill(row + x0, row + std::max(x0, x1), pixel);
    }
    return true;
}

std::unique_ptr<ISurfaceDevice> CMemorySurfaceDevice::CreateCompatibleDevice() {
    // The nothrow new yields a null pointer when allocation fails.
    return std::unique_ptr<ISurfaceDevice>(new (std::nothrow) CMemorySurfaceDevice());
}

std::unique_ptr<ISurfaceBitmap> CMemorySurfaceDevice::CreateCompatibleBitmap(int32_t width, int32_t height) {
    // Negative sizes are refused, but 0 is allowed and gives an empty bitmap.
    if (width < 0 || height < 0) return nullptr;
    try {
        return std::make_unique<CMemorySurfaceBitmap>(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

ISurfaceBitmap* CMemorySurfaceDevice::SelectBitmap(ISurfaceBitmap* bitmap) {
    auto* memory = dynamic_cast<CMemorySurfaceBitmap*>(bitmap);
    // A bitmap of another class is refused, and so is one already selected into another device.
    // The refusal returns null, which is also what a successful call returns when nothing was
    // selected before. Passing null just deselects.
    if (bitmap != nullptr && (memory == nullptr || (memory->m_device != nullptr && memory->m_device != this)))
        return nullptr;
    CMemorySurfaceBitmap* previous = m_selected;
    // The previous bitmap is unlinked before the new one is linked. Because of this order,
    // selecting the bitmap that is already selected leaves it selected.
    if (previous != nullptr) previous->m_device = nullptr;
    m_selected = memory;
    if (memory != nullptr) memory->m_device = this;
    return previous;
}

namespace {

// The memory bitmap behind an interface reference, when it may take a row
// transfer (it is ours and not selected into a device).
CMemorySurfaceBitmap* TransferTarget(ISurfaceBitmap& bitmap) {
    auto* memory = dynamic_cast<CMemorySurfaceBitmap*>(&bitmap);
    if (memory == nullptr || memory->IsSelected()) return nullptr;
    return memory;
}

}  // namespace

int32_t CMemorySurfaceDevice::SetBitmapRows(ISurfaceBitmap& bitmap, int32_t startLine, int32_t lines,
                                            const uint32_t* rows, int32_t width) {
    CMemorySurfaceBitmap* target = TransferTarget(bitmap);
    // The result is the number of rows copied.
    if (target == nullptr || rows == nullptr || lines <= 0 || width <= 0) return 0;
    // Columns past the bitmap's width are dropped. The rows in `rows` are `width` pixels apart.
    const int32_t copyWidth = std::min(width, target->GetWidth());
    int32_t copied = 0;
    for (int32_t r = 0; r < lines; ++r) {
        // The sum is taken in 64 bits so it cannot overflow. A row outside the bitmap is skipped
        // but still uses up its slot in `rows`.
        const int64_t row = static_cast<int64_t>(startLine) + r;
        if (row < 0 || row >= target->GetHeight()) continue;
        std::memcpy(target->GetPixels() + static_cast<size_t>(row) * target->GetWidth(),
                    rows + static_cast<size_t>(r) * width, static_cast<size_t>(copyWidth) * 4);
        ++copied;
    }
    return copied;
}

int32_t CMemorySurfaceDevice::GetBitmapRows(ISurfaceBitmap& bitmap, int32_t startLine, int32_t lines,
                                            uint32_t* rows, int32_t width) {
    CMemorySurfaceBitmap* source = TransferTarget(bitmap);
    if (source == nullptr || rows == nullptr || lines <= 0 || width <= 0) return 0;
    // Pixels in `rows` past copyWidth, and rows outside the bitmap, are left untouched.
    const int32_t copyWidth = std::min(width, source->GetWidth());
    int32_t copied = 0;
    for (int32_t r = 0; r < lines; ++r) {
        const int64_t row = static_cast<int64_t>(startLine) + r;
        if (row < 0 || row >= source->GetHeight()) continue;
        std::memcpy(rows + static_cast<size_t>(r) * width,
                    source->GetPixels() + static_cast<size_t>(row) * source->GetWidth(),
                    static_cast<size_t>(copyWidth) * 4);
        ++copied;
    }
    return copied;
}

// When nothing is selected, width and height are not written.
const uint32_t* CMemorySurfaceDevice::GetSelectedPixels(int32_t& width, int32_t& height) const {
    if (m_selected == nullptr) return nullptr;
    width = m_selected->GetWidth();
    height = m_selected->GetHeight();
    return m_selected->GetPixels();
}

bool CMemorySurfaceDevice::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, ISurfaceDevice& source,
                                      int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rasterOperation) {
    if (rasterOperation != SRCCOPY || m_selected == nullptr) return false;
    int32_t srcWidth = 0, srcHeight = 0;
    const uint32_t* srcPixels = source.GetSelectedPixels(srcWidth, srcHeight);
    if (srcPixels == nullptr) return false;
    // An empty rectangle counts as success with nothing drawn.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return true;

    // Drawing from the bitmap onto itself: sample a copy.
    std::vector<uint32_t> copy;
    // Scaling can read source pixels that this same call has already overwritten, so a copy is
    // sampled instead.
    if (srcPixels == m_selected->GetPixels()) {
        copy.assign(srcPixels, srcPixels + static_cast<size_t>(srcWidth) * srcHeight);
        srcPixels = copy.data();
    }

    const int32_t dstWidth = m_selected->GetWidth(), dstHeight = m_selected->GetHeight();
    uint32_t* dst = m_selected->GetPixels();
    // Destination pixel i samples source sx + floor((i + 1/2) x sw / w).
    const int64_t j0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
    // Only the destination rows that fall inside the bitmap are visited.
    const int64_t j1 = std::min<int64_t>(h, static_cast<int64_t>(dstHeight) - y);
    const int64_t i0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t i1 = std::min<int64_t>(w, static_cast<int64_t>(dstWidth) - x);
    // Unscaled columns (every present of a window at its own size): pixel i
    // samples column sx + i, so each row is one copy of the columns that
    // exist in the source.
    const bool sameWidth = sw == w;
    const int64_t c0 = std::max<int64_t>(i0, -static_cast<int64_t>(sx));
    // The copied columns are further limited to those that exist in the source.
    const int64_t c1 = std::min<int64_t>(i1, static_cast<int64_t>(srcWidth) - sx);
    for (int64_t j = j0; j < j1; ++j) {
        // For example, with h = 4, sh = 2 and sy = 0, destination rows 0 to 3 sample source rows
        // 0, 0, 1 and 1.
        const int64_t srow = sy + (2 * j + 1) * sh / (2 * static_cast<int64_t>(h));
        if (srow < 0 || srow >= srcHeight) continue;
        const uint32_t* s = srcPixels + srow * srcWidth;
        uint32_t* d = dst + (y + j) * dstWidth + x;
        if (sameWidth) {
            if (c1 > c0) std::memcpy(d + c0, s + sx + c0, static_cast<size_t>(c1 - c0) * sizeof(uint32_t));
            continue;
        }
        for (int64_t i = i0; i < i1; ++i) {
            // For example, with w = 2 and sw = 4, destination columns 0 and 1 sample sx + 1 and sx
            // + 3.
            const int64_t scol = sx + (2 * i + 1) * sw / (2 * static_cast<int64_t>(w));
            if (scol < 0 || scol >= srcWidth) continue;
            d[i] = s[scol];
        }
    }
    return true;
}

bool CMemorySurfaceDevice::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, ISurfaceDevice& source, int32_t sx,
                                  int32_t sy, uint32_t rasterOperation) {
    // Source and destination are the same size, so each row takes the single-copy path of
    // StretchBlt.
    return StretchBlt(x, y, w, h, source, sx, sy, w, h, rasterOperation);
}

}  // namespace platform
