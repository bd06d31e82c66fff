// The factor row's painting: the opaque swatch, the two texts in their boxes,
// the icon only when given, and a fresh image each time.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/draw/FactorInfo.h"
#include "host/text/TileFont.h"
#include "tests/host/draw/DrawTestSupport.h"
#include "tests/host/text/TileFontTestSupport.h"

namespace {

using namespace drawtest;

// Pixels of the row image's columns [x0, x1) that are not transparent black.
int32_t PaintedIn(const CSprite& row, int32_t x0, int32_t x1) {
    int32_t n = 0;
    for (int32_t y = 0; y < row.GetHeight(); ++y)
        for (int32_t x = x0; x < x1; ++x) n += At(row, x, y) != 0;
    return n;
}

TEST(FactorRowTest, SetEntryPaintsSwatchTextsAndIconInTheirPlaces) {
    CQRKTileFontCore font;
    ASSERT_TRUE(tilefont_test::MakeFont(font, 23, 23, 0x100));
    CSprite icons;
    MakeCoordSprite(icons, 100, 120);

    QRKWDRFactorInfo row;
    row.dirty = false;
    ASSERT_TRUE(row.SetEntry(0x40123456u, "%c[AA0000] 25%%", &icons, 60, 80, "%c[AA0000]3:abc", font));
    EXPECT_TRUE(row.dirty);
    ASSERT_EQ(row.rowImage.GetWidth(), QRKWDRFactorInfo::kRowWidth);
    ASSERT_EQ(row.rowImage.GetHeight(), QRKWDRFactorInfo::kRowHeight);
    for (int32_t y = 0; y < 22; ++y)
        for (int32_t x = 0; x < 22; ++x) ASSERT_EQ(At(row.rowImage, x, y), 0xFF123456u) << x << "," << y;
    EXPECT_GT(PaintedIn(row.rowImage, 23, 73), 0) << "the share text";
    EXPECT_GT(PaintedIn(row.rowImage, 95, 240), 0) << "the factor text";
    for (int32_t y = 0; y < 22; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(At(row.rowImage, 73 + x, y), CoordPixel(60 + x, 80 + y));

    // Painted again without the icon and texts: only the new swatch is left.
    ASSERT_TRUE(row.SetEntry(0x00ABCDEFu, "", nullptr, 60, 80, "", font));
    EXPECT_EQ(At(row.rowImage, 5, 5), 0xFFABCDEFu);
    EXPECT_EQ(PaintedIn(row.rowImage, 22, 240), 0);
    // And without the swatch: nothing at all.
    ASSERT_TRUE(row.SetEntry(0xFFABCDEFu, "", nullptr, 60, 80, "", font, false));
    EXPECT_EQ(PaintedIn(row.rowImage, 0, 240), 0);
}

}  // namespace
