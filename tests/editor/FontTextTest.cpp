// The font text of text factors: read into the font the dialog
// opens on, written from the font chosen, and the round through a dialog that
// shows a Windows face name as the face standing in for it.
#include "editor/method/FontText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/FakeDesktop.h"

namespace {

TEST(FontTextTest, MulDivRoundsAsGdiDoes) {
    const struct {
        int32_t a, b, c, expected;
    } cases[] = {
        {140, 96, 720, 19},   // 18.67
        {12, 96, 72, 16},
        {105, 96, 720, 14},   // 14.0
        {-140, 96, 720, -19},
        {1, 1, 2, 1},         // halves away from zero
        {-1, 1, 2, -1},
        {3, 1, -2, -2},
        {7, 3, 0, -1},        // no divisor
        {INT32_MAX, 2, 1, -1},  // too large
        {INT32_MIN, 1, 1, INT32_MIN},
        {INT32_MAX, 96, 720, 286331153},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontMulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(FontTextTest, TheDialogOpensOnTheFontTextsFont) {
    const struct {
        const char* name;
        const char* fontText;
        const char* face;
        int32_t height, weight;
        bool italic, underline, strikeOut;
    } cases[] = {
        {"bold italic", "140;bi;MS UI Gothic", "MS UI Gothic", -19, 700, true, false, false},
        {"the size mark is no style", "240;Q;Face", "Face", -32, 400, false, false, false},
        {"underline and strike-out", "120;sqbu;Face", "Face", -16, 700, false, true, true},
        {"a size that does not read", "x;;Face", "Face", -16, 400, false, false, false},
        {"a size read as %d", " +90pt;;Face", "Face", -12, 400, false, false, false},
        {"a negative size: a cell height", "-30;;Face", "Face", 4, 400, false, false, false},
        {"a huge size saturates", "99999999999;;Face", "Face", -286331153, 400, false, false, false},
        {"an empty face", "100;b;", "", -13, 700, false, false, false},
        {"a Japanese face", "100;;\x82l\x82r \x83S\x83V\x83\x62\x83N", "\x82l\x82r \x83S\x83V\x83\x62\x83N", -13, 400,
         false, false, false},  // ＭＳ ゴシック
        // "ッ" is 0x83 0x62: its second byte is no "b".
        {"a double-byte style character", "100;\x83\x62;Face", "Face", -13, 400, false, false, false},
        {"a face of 29 bytes", "100;;abcdefghijklmnopqrstuvwxyzABC", "abcdefghijklmnopqrstuvwxyzABC", -13, 400, false,
         false, false},
        {"a face of 30 bytes", "100;b;abcdefghijklmnopqrstuvwxyzABCD", "MS UI Gothic", -16, 400, false, false, false},
        {"two parts", "140;bi", "MS UI Gothic", -16, 400, false, false, false},
        {"four parts", "140;bi;A;B", "MS UI Gothic", -16, 400, false, false, false},
        {"nothing", "", "MS UI Gothic", -16, 400, false, false, false},
    };
    for (const auto& c : cases) {
        const platform::FontDialogRequest font = DialogFontOf(c.fontText);
        EXPECT_EQ(font.face, c.face) << c.name;
        EXPECT_EQ(font.height, c.height) << c.name;
        EXPECT_EQ(font.weight, c.weight) << c.name;
        EXPECT_EQ(font.italic, c.italic) << c.name;
        EXPECT_EQ(font.underline, c.underline) << c.name;
        EXPECT_EQ(font.strikeOut, c.strikeOut) << c.name;
    }
    EXPECT_EQ(DialogFontOf(nullptr).face, "MS UI Gothic");
}

TEST(FontTextTest, AChosenFontIsWrittenWithItsStyleAndSizeMark) {
    const struct {
        platform::FontDialogChoice choice;
        const char* fontText;
    } cases[] = {
        {{"MS UI Gothic", 240, 400, false, false, false}, "240;Q;MS UI Gothic"},
        {{"F", 140, 700, true, false, false}, "140;bi;F"},
        {{"F", 220, 400, false, false, false}, "220;Q;F"},
        {{"F", 219, 400, false, false, false}, "219;q;F"},
        {{"F", 150, 500, false, false, false}, "150;q;F"},  // 500 is not bold
        {{"F", 149, 501, false, false, false}, "149;b;F"},
        {{"F", 90, 900, true, true, true}, "90;bius;F"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFontText(c.choice), c.fontText) << c.fontText;
}

TEST(FontTextTest, AKeptFaceStaysAsWrittenAndAnotherReplacesIt) {
    testsupport::FakeFontDialog dialog;
    dialog.shownFaces["MS UI Gothic"] = "IPAPGothic";
    std::string fontText = "unchanged";

    // The face the dialog showed, kept: the written name stays.
    dialog.Choose("IPAPGothic", 240);
    ASSERT_TRUE(ChooseFontText(dialog, "140;bi;MS UI Gothic", fontText));
    EXPECT_EQ(fontText, "240;Q;MS UI Gothic");
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].face, "IPAPGothic");
    EXPECT_EQ(dialog.requests[0].height, -19);
    EXPECT_EQ(dialog.requests[0].weight, 700);
    EXPECT_TRUE(dialog.requests[0].italic);

    // Another face is taken as chosen.
    dialog.Choose("IPAGothic", 120, 400, false, true);
    ASSERT_TRUE(ChooseFontText(dialog, "140;bi;MS UI Gothic", fontText));
    EXPECT_EQ(fontText, "120;u;IPAGothic");

    // Without a readable font text the dialog starts on the default face.
    dialog.Choose("IPAPGothic", 120);
    ASSERT_TRUE(ChooseFontText(dialog, "16;b", fontText));
    EXPECT_EQ(dialog.requests.back().face, "IPAPGothic");
    EXPECT_EQ(dialog.requests.back().height, -16);
    EXPECT_EQ(fontText, "120;;MS UI Gothic");

    // A face the desktop shows as itself.
    dialog.Choose("Serif", 120);
    ASSERT_TRUE(ChooseFontText(dialog, "120;;Serif", fontText));
    EXPECT_EQ(dialog.requests.back().face, "Serif");
    EXPECT_EQ(fontText, "120;;Serif");

    // Cancelled: nothing written.
    fontText = "unchanged";
    dialog.Cancel();
    EXPECT_FALSE(ChooseFontText(dialog, "140;bi;MS UI Gothic", fontText));
    EXPECT_EQ(fontText, "unchanged");

    // A face the document could not hold between its quotes is refused.
    dialog.Choose("Odd \"Face\"", 120);
    EXPECT_FALSE(ChooseFontText(dialog, "140;bi;MS UI Gothic", fontText));
    EXPECT_EQ(fontText, "unchanged");
}

}  // namespace
