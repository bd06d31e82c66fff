// The clipboard's image as the editor's paste from the clipboard reads it:
// the pixels arrive exactly, alpha included, once; no image, no change; an
// image no sprite can hold is let go unread.
#include "app/dialog/ClipboardBitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "imagefiles/ImageFiles.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/support/FakeDesktop.h"

namespace {

class ClipboardBitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitRasterLibrary(1);  // false when an earlier test started it
        ASSERT_TRUE(IsRasterReady());
    }
    testsupport::FakeImageClipboard desktop;
};

TEST_F(ClipboardBitmapTest, AnImageOnTheClipboardArrivesPixelForPixel) {
    const std::vector<uint32_t> pixels = {0xFF102030u, 0x80405060u, 0x00708090u,
                                          0xFFA0B0C0u, 0xFFD0E0F0u, 0x7F010203u};
    desktop.Put(3, 2, pixels);

    CClipboardBitmap clipboard(&desktop);
    CSprite sprite;
    ASSERT_TRUE(LoadFromClipboard(sprite, clipboard));
    ASSERT_EQ(sprite.GetWidth(), 3);
    ASSERT_EQ(sprite.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(*sprite.PixelAt(x, y), pixels[size_t(y) * 3 + size_t(x)]) << x << "," << y;
    // Read once per paste.
    uint32_t row[4] = {};
    EXPECT_EQ(clipboard.ReadRows(row, 4, 3, 1), 0);
}

TEST_F(ClipboardBitmapTest, AClipboardWithoutAnImageLeavesTheSpriteAsItWas) {
    for (CClipboardBitmap clipboard : {CClipboardBitmap(&desktop), CClipboardBitmap(nullptr)}) {
        int32_t width = -1, height = -1;
        EXPECT_FALSE(clipboard.GetSize(width, height));
        CSprite sprite;
        ASSERT_TRUE(sprite.Create(2, 2, true));
        *sprite.PixelAt(1, 1) = 0xFF123456u;
        EXPECT_FALSE(LoadFromClipboard(sprite, clipboard));
        EXPECT_EQ(sprite.GetWidth(), 2);
        EXPECT_EQ(*sprite.PixelAt(1, 1), 0xFF123456u);
        // Rows asked for without an image: none.
        uint32_t row[4] = {};
        EXPECT_EQ(clipboard.ReadRows(row, 4, 4, 1), 0);
    }
}

TEST_F(ClipboardBitmapTest, AnImageNoSpriteCanHoldIsLetGoUnread) {
    int32_t wide = 1;
    while (IsSpriteSizeAllowed(wide, 1)) wide *= 2;
    // The size alone is refused: no pixels are needed to say so.
    desktop.width = wide;
    desktop.height = 1;
    desktop.pixels = {0xFF000000u};
    CClipboardBitmap clipboard(&desktop);
    int32_t width = 0, height = 0;
    EXPECT_FALSE(clipboard.GetSize(width, height));
    EXPECT_EQ(desktop.takes, 1);
    EXPECT_EQ(desktop.copies, 0);
}

}  // namespace
