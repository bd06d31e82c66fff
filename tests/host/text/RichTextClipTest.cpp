// Glyphs that end left of the clip rectangle are skipped, not prepared: the
// pixels are those of drawing every glyph, and a two-byte character left of
// the clip never reaches the glyph cache.
#include <gtest/gtest.h>

#include "host/text/TileFont.h"
#include "tests/host/text/TileFontTestSupport.h"

namespace {

TEST(RichTextClipTest, GlyphsLeftOfTheClipLeaveThePixelsOfAFullDraw) {
    CQRKTileFontCore font;
    ASSERT_TRUE(tilefont_test::MakeFont(font, 10, 23, 0x100, 6));
    // Text with ASCII, wide characters, a tab, an outline and a colour tag.
    const char16_t* text = u"%o[b1]ab\u3042c\td%c[203040,405060]ef\u3044gh\u3046ijkl";
    for (int32_t type : {1, 2, 3, 0}) {
        for (int32_t clipLeft : {0, 7, 23, 30, 41, 60, 95}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " clip " << clipLeft);
            CSprite full, clipped;
            ASSERT_TRUE(full.Create(160, 30, false));
            ASSERT_TRUE(clipped.Create(160, 30, false));
            full.FillRect(0, 0, 160, 30, 0x80402010);
            clipped.FillRect(0, 0, 160, 30, 0x80402010);
            platform::Rect a{}, b{};
            ASSERT_TRUE(font.DrawRichText(text, full, -5, 2, 165, 28, type, &a, nullptr, 128));
            clipped.SetClipRect(clipLeft, 0, 160, 30);
            ASSERT_TRUE(font.DrawRichText(text, clipped, -5, 2, 165, 28, type, &b, nullptr, 128));
            EXPECT_EQ(a.right, b.right);
            int differences = 0;
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = clipLeft; x < 160; ++x) differences += *full.PixelAt(x, y) != *clipped.PixelAt(x, y);
            EXPECT_EQ(differences, 0);
        }
    }
}

TEST(RichTextClipTest, WideCharactersLeftOfTheClipAreNotRendered) {
    CQRKTileFontCore font;
    ASSERT_TRUE(tilefont_test::MakeFont(font, 10, 23, 0, 6));
    CSprite target;
    ASSERT_TRUE(target.Create(100, 30, false));
    target.SetClipRect(50, 0, 100, 30);
    // Fixed cells: the wide character covers pen 0-20 (+ 6), "x" ends far left of 50.
    ASSERT_TRUE(font.DrawRichText(u"\u3042xxxx\u3044", target, 0, 0, 100, 30, 1, nullptr, nullptr, 128));
    EXPECT_EQ(font.FindCachedSlot(0x3042), -1);
    EXPECT_NE(font.FindCachedSlot(0x3044), -1);
}

}  // namespace
