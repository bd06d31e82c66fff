// The toolkit's picture services: the program's icon painted over the
// dialogs' background, and the clipboard's image taken as ARGB rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <vector>

#include "platform/qt/QtApplicationIcon.h"
#include "platform/qt/QtImageClipboard.h"
#include "tests/app/QtTestSupport.h"

namespace {

using namespace platform;

// The icon's opaque pixels in the middle of the picture, the dialogs'
// background where the icon is transparent and around it.
TEST(QtDesktopPicturesTest, TheIconIsPaintedCentredOverTheDialogBackground) {
    app_test::Application();
    QWidget window;
    QtApplicationIcon service(window);
    constexpr int32_t kSize = 32, kWidth = 36, kHeight = 34, kStride = 40;
    std::vector<uint32_t> picture(size_t(kStride) * kHeight, 0x12345678u);
    ASSERT_TRUE(service.PaintOnDialogBackground(kSize, picture.data(), kWidth, kHeight, kStride));
    const auto at = [&picture](int32_t x, int32_t y) { return picture[size_t(y) * kStride + size_t(x)] | 0xFF000000u; };

    const QImage drawn = QtApplicationIcon::Icon().pixmap(QSize(kSize, kSize), 1.0).toImage().convertToFormat(
        QImage::Format_ARGB32);
    const int32_t left = (kWidth - kSize) / 2, top = (kHeight - kSize) / 2;
    const QRgb middle = drawn.pixel(16, 16);
    const QRgb background = QApplication::palette().color(QPalette::Window).rgb();
    ASSERT_EQ(qAlpha(middle), 255);
    ASSERT_NE(middle, background);
    EXPECT_EQ(at(left + 16, top + 16), middle);
    ASSERT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
    EXPECT_EQ(at(left, top), background);
    EXPECT_EQ(at(0, 0), background);
    EXPECT_EQ(at(kWidth - 1, kHeight - 1), background);
    // Words past the width of a row are not the picture's.
    EXPECT_EQ(picture[kWidth], 0x12345678u);

    EXPECT_FALSE(service.PaintOnDialogBackground(kSize, picture.data(), kWidth, kHeight, kWidth - 1));
    EXPECT_FALSE(service.PaintOnDialogBackground(kSize, nullptr, kWidth, kHeight, kStride));
    service.ShowOnWindow();
    EXPECT_FALSE(window.windowIcon().isNull());
}

// The pixels arrive exactly, alpha included; the image is taken once; no
// image, nothing taken.
TEST(QtDesktopPicturesTest, TheClipboardImageArrivesPixelForPixelOnce) {
    app_test::Application();
    QImage image(3, 2, QImage::Format_ARGB32);
    const uint32_t pixels[2][3] = {{0xFF102030u, 0x80405060u, 0x00708090u}, {0xFFA0B0C0u, 0xFFD0E0F0u, 0x7F010203u}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.setPixel(x, y, pixels[y][x]);
    QGuiApplication::clipboard()->setImage(image);

    QtImageClipboard clipboard;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(clipboard.TakeImage(width, height));
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    uint32_t rows[2][4] = {};
    ASSERT_TRUE(clipboard.CopyTakenImage(&rows[0][0], 4));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(rows[y][x], pixels[y][x]) << x << "," << y;
    EXPECT_EQ(rows[0][3], 0u);
    EXPECT_FALSE(clipboard.CopyTakenImage(&rows[0][0], 4)) << "taken once";

    QGuiApplication::clipboard()->setText("text only");
    EXPECT_FALSE(clipboard.TakeImage(width, height));
    EXPECT_FALSE(clipboard.CopyTakenImage(&rows[0][0], 4));
    QGuiApplication::clipboard()->clear();
}

}  // namespace
