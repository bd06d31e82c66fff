/*
 * Exercises the in-memory drawing surface: devices create bitmaps, select one at a time, and copy
 * pixels between the bitmaps selected into them. The selection test shows that a bitmap belongs to
 * at most one device and that destroying either side ends the link. The row test shows that row
 * transfers clip to the bitmap's rows and refuse a selected bitmap. The blit test shows that fills
 * and copies clip to both bitmaps and fail without a selected bitmap on each device.
 */
#include "platform/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using platform::CMemorySurfaceBitmap;
using platform::CMemorySurfaceDevice;

// The cast relies on every bitmap here coming from a CMemorySurfaceDevice.
CMemorySurfaceBitmap* AsMemory(const std::unique_ptr<platform::ISurfaceBitmap>& b) {
    return static_cast<CMemorySurfaceBitmap*>(b.get());
}

TEST(MemorySurface, SelectionLinksOneBitmapToOneDevice) {
    CMemorySurfaceDevice a, b;
    auto bitmap = a.CreateCompatibleBitmap(2, 2);
    ASSERT_NE(bitmap, nullptr);
    // The first selection returns nullptr because the device had nothing selected before.
    EXPECT_EQ(a.SelectBitmap(bitmap.get()), nullptr);
    EXPECT_TRUE(AsMemory(bitmap)->IsSelected());
    EXPECT_EQ(b.SelectBitmap(bitmap.get()), nullptr);  // refused: selected elsewhere
    EXPECT_EQ(b.GetSelectedBitmap(), nullptr);
    auto other = a.CreateCompatibleBitmap(1, 1);
    // Selecting a second bitmap gives back the one it replaces and frees it, so device b can then
    // take it.
    EXPECT_EQ(a.SelectBitmap(other.get()), bitmap.get());  // the previous one comes back
    EXPECT_FALSE(AsMemory(bitmap)->IsSelected());
    EXPECT_EQ(b.SelectBitmap(bitmap.get()), nullptr);
    EXPECT_EQ(b.GetSelectedBitmap(), bitmap.get());

    // Either side may go first.
    bitmap.reset();
    // Destroying the bitmap clears device b's selection, leaving no pointer behind.
    EXPECT_EQ(b.GetSelectedBitmap(), nullptr);
    {
        CMemorySurfaceDevice c;
        auto third = c.CreateCompatibleBitmap(1, 1);
        c.SelectBitmap(third.get());
        auto d = std::make_unique<CMemorySurfaceDevice>();
        auto fourth = d->CreateCompatibleBitmap(1, 1);
        d->SelectBitmap(fourth.get());
        d.reset();
        // Destroying the device frees its bitmap, so the bitmap reports itself unselected.
        EXPECT_FALSE(AsMemory(fourth)->IsSelected());
    }
    // A negative size yields no bitmap.
    EXPECT_EQ(a.CreateCompatibleBitmap(-1, 3), nullptr);
}

TEST(MemorySurface, RowTransfersFitTheBitmapAndRefuseSelectedOnes) {
    CMemorySurfaceDevice dc;
    auto bitmap = dc.CreateCompatibleBitmap(3, 2);
    const std::vector<uint32_t> rows = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(dc.SetBitmapRows(*bitmap, 0, 2, rows.data(), 3), 2);
    std::vector<uint32_t> back(6, 0);
    EXPECT_EQ(dc.GetBitmapRows(*bitmap, 0, 2, back.data(), 3), 2);
    EXPECT_EQ(back, rows);
    // Starting at row 1 of a 2-row bitmap, only one row is written and 1 is returned. Pixel 3, the
    // first pixel of row 1, takes rows[0].
    EXPECT_EQ(dc.SetBitmapRows(*bitmap, 1, 2, rows.data(), 3), 1);  // only row 1 exists
    EXPECT_EQ(AsMemory(bitmap)->GetPixels()[3], 1u);
    dc.SelectBitmap(bitmap.get());
    // Once a bitmap is selected into a device, both row transfers refuse it and return 0.
    EXPECT_EQ(dc.SetBitmapRows(*bitmap, 0, 2, rows.data(), 3), 0);
    EXPECT_EQ(dc.GetBitmapRows(*bitmap, 0, 2, back.data(), 3), 0);
}

TEST(MemorySurface, FillAndBlits) {
    CMemorySurfaceDevice src, dst;
    auto sb = src.CreateCompatibleBitmap(3, 1);
    auto db = dst.CreateCompatibleBitmap(6, 2);
    src.SelectBitmap(sb.get());
    dst.SelectBitmap(db.get());
    const uint32_t* d = AsMemory(db)->GetPixels();

    EXPECT_TRUE(src.FillSolidRect(-5, -5, 100, 100, 0x00030201));  // clipped to the bitmap
    // The colour's low and high bytes are swapped in the stored pixel, so 0x00030201 is stored as
    // 0x00010203.
    EXPECT_EQ(AsMemory(sb)->GetPixels()[2], 0x00010203u);
    AsMemory(sb)->GetPixels()[0] = 0xA;
    AsMemory(sb)->GetPixels()[1] = 0xB;
    AsMemory(sb)->GetPixels()[2] = 0xC;

    // Three pixels stretched onto six: each twice; one row onto two.
    ASSERT_TRUE(dst.StretchBlt(0, 0, 6, 2, src, 0, 0, 3, 1, platform::SRCCOPY));
    const std::vector<uint32_t> stretched = {0xA, 0xA, 0xB, 0xB, 0xC, 0xC};
    EXPECT_EQ(std::vector<uint32_t>(d, d + 6), stretched);
    EXPECT_EQ(std::vector<uint32_t>(d + 6, d + 12), stretched);

    // Six onto three samples pixel centres: 1, 3, 5.
    ASSERT_TRUE(src.StretchBlt(0, 0, 3, 1, dst, 0, 0, 6, 1, platform::SRCCOPY));
    const uint32_t* s = AsMemory(sb)->GetPixels();
    EXPECT_EQ(std::vector<uint32_t>(s, s + 3), (std::vector<uint32_t>{0xA, 0xB, 0xC}));

    // Partly outside both bitmaps: only what lies inside is drawn.
    ASSERT_TRUE(dst.BitBlt(4, 1, 3, 1, src, -1, 0, platform::SRCCOPY));
    // Destination x 4, 5 and 6 map to source x -1, 0 and 1. Only x 5 gets a pixel, A from column
    // 0; x 4 has no source and x 6 lies outside the destination.
    EXPECT_EQ(d[6 + 4], 0xCu);  // source column -1 does not exist: left alone
    EXPECT_EQ(d[6 + 5], 0xAu);

    ASSERT_TRUE(dst.BitBlt(-1, 1, 3, 1, src, 0, 0, platform::SRCCOPY));  // left of the bitmap
    // Destination x -1 is clipped, so x 0 and 1 take source columns 1 and 2, which hold B and C.
    EXPECT_EQ(d[6 + 0], 0xBu);
    EXPECT_EQ(d[6 + 1], 0xCu);

    // Onto itself, overlapping.
    ASSERT_TRUE(dst.BitBlt(1, 0, 5, 1, dst, 0, 0, platform::SRCCOPY));
    // The result matches a copy from a snapshot: x 1 to 5 take the old A, A, B, B, C, with nothing
    // overwritten before it was read.
    EXPECT_EQ(std::vector<uint32_t>(d, d + 6), (std::vector<uint32_t>{0xA, 0xA, 0xA, 0xB, 0xB, 0xC}));

    EXPECT_FALSE(dst.BitBlt(0, 0, 1, 1, src, 0, 0, 0x00EE0086));  // SRCPAINT is not supported
    CMemorySurfaceDevice empty;
    // A device with no bitmap selected fails both as the source and as the destination.
    EXPECT_FALSE(dst.BitBlt(0, 0, 1, 1, empty, 0, 0, platform::SRCCOPY));
    EXPECT_FALSE(empty.BitBlt(0, 0, 1, 1, src, 0, 0, platform::SRCCOPY));
    EXPECT_FALSE(empty.FillSolidRect(0, 0, 1, 1, 0));
}

}  // namespace
