// The system clipboard's image as the editor's paste from the clipboard reads
// it: the pixels arrive exactly, alpha included; no image, no change.
#include "app/dialog/ClipboardBitmap.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "imagefiles/ImageFiles.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/app/QtTestSupport.h"

namespace {

class ClipboardBitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_test::Application();
        InitRasterLibrary(1);  // false when an earlier test started it
        ASSERT_TRUE(IsRasterReady());
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

TEST_F(ClipboardBitmapTest, AnImageOnTheClipboardArrivesPixelForPixel) {
    QImage image(3, 2, QImage::Format_ARGB32);
    const uint32_t pixels[2][3] = {{0xFF102030u, 0x80405060u, 0x00708090u}, {0xFFA0B0C0u, 0xFFD0E0F0u, 0x7F010203u}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.setPixel(x, y, pixels[y][x]);
    QGuiApplication::clipboard()->setImage(image);

    CClipboardBitmap clipboard;
    CSprite sprite;
    ASSERT_TRUE(LoadFromClipboard(sprite, clipboard));
    ASSERT_EQ(sprite.GetWidth(), 3);
    ASSERT_EQ(sprite.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(*sprite.PixelAt(x, y), pixels[y][x]) << x << "," << y;
}

TEST_F(ClipboardBitmapTest, AClipboardWithoutAnImageLeavesTheSpriteAsItWas) {
    QGuiApplication::clipboard()->setText("text only");
    CClipboardBitmap clipboard;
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

}  // namespace
