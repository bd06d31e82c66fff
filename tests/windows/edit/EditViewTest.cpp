// The edit core's view over a tile font of exact boxes (fixed cells 10 pixels
// wide, line height 21): rows, scrolling, caret points, hit tests, the status
// text and the selection highlight.
#include <gtest/gtest.h>

#include "tests/host/text/TileFontTestSupport.h"
#include "tests/windows/edit/EditTestSupport.h"

namespace {

using namespace edit_test;

// In this font a text of n single-byte characters measures 10 n + 6, so the
// caret of column n lies at 10 n + 2 and each character advances a hit test
// by 10; a two-byte character is two cells.
class EditViewTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tilefont_test::MakeFont(font, 10, 23, 0, 6)); }
    void Make(CQRKEditCore& core, const char* text, bool multi, int32_t width = 200, int32_t height = 50) {
        ASSERT_TRUE(core.Create(&font, 0, 0, width, height, "", multi, 100));
        ASSERT_TRUE(core.SetText(text));
    }
    static std::vector<unsigned long> Rows(const CQRKEditCore& core) {
        std::vector<unsigned long> out;
        for (uint32_t i = 0; i < core.GetRows().GetCount(); ++i) out.push_back(*core.GetRows().GetAt(i));
        return out;
    }
    CQRKTileFontCore font;
};

TEST_F(EditViewTest, RowsFollowTheTopLineAndTheHeight) {
    CQRKEditCore core;
    Make(core, "0\n1\n2\n3\n4\n5\n6\n7", true);
    EXPECT_EQ(core.GetLineHeight(), 21);
    // 50 pixels: rows of 21 at 0, 21 and 42 (the last one cut).
    EXPECT_EQ(Rows(core), (std::vector<unsigned long>{0, 1, 2}));
    EXPECT_EQ(core.GetLineAboveView(), -1);
    EXPECT_EQ(core.GetLineBelowView(), 3);
    core.SetTopLine(6);
    ASSERT_TRUE(core.RebuildRows());
    EXPECT_EQ(Rows(core), (std::vector<unsigned long>{6, 7}));
    EXPECT_EQ(core.GetLineAboveView(), 5);
    EXPECT_EQ(core.GetLineBelowView(), -1);

    CQRKEditCore single;
    Make(single, "abc", false, 200, 500);
    EXPECT_EQ(Rows(single), (std::vector<unsigned long>{0}));

    CQRKEditCore noFont;
    ASSERT_TRUE(noFont.Create(nullptr, 0, 0, 100, 100, "a", true, 10));
    EXPECT_FALSE(noFont.RebuildRows());
    EXPECT_EQ(noFont.GetLineHeight(), 0);
    tagPOINT p{};
    uint32_t line = 0, column = 0;
    EXPECT_FALSE(noFont.GetCaretPoint(0, 0, p));
    EXPECT_FALSE(noFont.HitTest(1, 1, line, column));
    EXPECT_FALSE(noFont.ScrollToCaret());
}

TEST_F(EditViewTest, ScrollToCaretKeepsTheCaretInView) {
    CQRKEditCore core;
    Make(core, "0123456789012345678901234567890123456789\n1\n2\n3\n4\n5", true);
    ASSERT_TRUE(core.MoveCaret(0, 30));  // caret x 302
    EXPECT_FALSE(core.ScrollToCaret());  // horizontal scrolling is not a "scrolled" answer
    EXPECT_EQ(core.GetHorizontalOffset(), 302 - 200 + 20);
    ASSERT_TRUE(core.MoveCaret(0, 3));  // caret x 32
    core.ScrollToCaret();
    EXPECT_EQ(core.GetHorizontalOffset(), 32);
    // 50 / 21: two whole rows.
    ASSERT_TRUE(core.MoveCaret(5, 0));
    EXPECT_TRUE(core.ScrollToCaret());
    EXPECT_EQ(core.GetTopLine(), 4);
    EXPECT_EQ(core.GetHorizontalOffset(), 0);
    ASSERT_TRUE(core.MoveCaret(1, 0));
    EXPECT_TRUE(core.ScrollToCaret());
    EXPECT_EQ(core.GetTopLine(), 1);
    EXPECT_FALSE(core.ScrollToCaret());
}

TEST_F(EditViewTest, CaretPointsExistOnlyInsideTheView) {
    CQRKEditCore core;
    Make(core, "abcdefghijklmnopqrstuvwxyz\nxy\nz\nw", true, 100, 50);
    tagPOINT p{};
    ASSERT_TRUE(core.GetCaretPoint(1, 2, p));
    EXPECT_EQ(p.x, 22);
    EXPECT_EQ(p.y, 21);
    EXPECT_TRUE(core.GetCaretPoint(0, 9, p));   // x 92
    EXPECT_FALSE(core.GetCaretPoint(0, 10, p));  // x 102: beyond the width
    EXPECT_FALSE(core.GetCaretPoint(3, 0, p));   // no row shows line 3
    core.SetHorizontalOffset(30);
    EXPECT_FALSE(core.GetCaretPoint(0, 2, p));  // x 22 - 30 < 0
    EXPECT_TRUE(core.GetCaretPoint(0, 3, p));
    EXPECT_EQ(p.x, 2);
    ASSERT_TRUE(core.GetTextPoint(3, 1, p));  // unscrolled
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 63);
    EXPECT_FALSE(core.GetTextPoint(3, 2, p));
}

TEST_F(EditViewTest, HitTestsPlaceTheCaretBeforeTheCharacterHit) {
    struct Row {
        const char* name;
        std::string text;
        int32_t offset;
        int32_t x;
        uint32_t column;
    } rows[] = {
        {"left half of a", "abc", 0, 5, 0},
        {"right edge of a", "abc", 0, 10, 0},
        {"left half of b", "abc", 0, 11, 1},
        {"right half of b", "abc", 0, 18, 1},
        {"past the end", "abc", 0, 100, 3},
        {"two-byte character", "\x82\xA0z", 0, 15, 0},
        {"after a two-byte character", "\x82\xA0z", 0, 25, 2},
        {"percent sign", "a%b", 0, 15, 1},
        {"after a percent sign", "a%b", 0, 25, 2},
        {"tab to its stop", "\tb", 0, 17, 0},
        {"after a tab", "\tb", 0, 20, 1},
        {"scrolled", "abcdef", 30, 5, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        Make(core, row.text.c_str(), false);
        core.SetHorizontalOffset(row.offset);
        uint32_t line = 9, column = 99;
        ASSERT_TRUE(core.HitTest(row.x, 10, line, column));
        EXPECT_EQ(line, 0u);
        EXPECT_EQ(column, row.column);
    }
}

TEST_F(EditViewTest, HitTestPicksTheRowAndRefusesPointsOutside) {
    CQRKEditCore core;
    Make(core, "aa\nbb\ncc\ndd", true, 100, 50);
    uint32_t line = 0, column = 0;
    ASSERT_TRUE(core.HitTest(12, 30, line, column));
    EXPECT_EQ(line, 1u);
    EXPECT_EQ(column, 1u);
    ASSERT_TRUE(core.HitTest(100, 50, line, column));  // the edges hit
    EXPECT_EQ(line, 2u);
    EXPECT_EQ(column, 2u);
    EXPECT_FALSE(core.HitTest(-1, 10, line, column));
    EXPECT_FALSE(core.HitTest(101, 10, line, column));
    EXPECT_FALSE(core.HitTest(10, 51, line, column));
    // A lead byte as the line's last byte: no column.
    Make(core, "ab\x82", false);
    EXPECT_FALSE(core.HitTest(100, 10, line, column));
}

// A font whose cells leave rows no height would make the row arithmetic
// divide by zero; the view answers with one row instead.
TEST(EditViewGuardTest, ZeroLineHeightDividesNothing) {
    CQRKTileFontCore font;
    if (!tilefont_test::MakeFont(font, 10, 2, 0, 6)) GTEST_SKIP() << "no font with cells of height 2";
    CQRKEditCore core;
    ASSERT_TRUE(core.Create(&font, 0, 0, 100, 50, "a\nb\nc", true, 10));
    EXPECT_EQ(core.GetLineHeight(), 0);
    EXPECT_TRUE(core.RebuildRows());
    EXPECT_EQ(core.GetRows().GetCount(), 1u);
    ASSERT_TRUE(core.MoveCaret(2, 0));
    core.ScrollToCaret();
    EXPECT_EQ(core.GetTopLine(), 2);
    uint32_t line = 0, column = 0;
    core.RebuildRows();
    EXPECT_TRUE(core.HitTest(1, 40, line, column));
    EXPECT_EQ(line, 2u);
    CSprite target;
    ASSERT_TRUE(target.Create(100, 50, true));
    EXPECT_TRUE(core.DrawLines(0, 0, target, true));
}

TEST(EditViewGuardTest, ZeroTabWidthStepsNowhere) {
    CQRKTileFontCore font;
    if (!tilefont_test::MakeFont(font, 10, 23, 0x100, 0) || font.GetWidthTable()[unsigned('\t')] != 0)
        GTEST_SKIP() << "no font without a tab width";
    CQRKEditCore core;
    ASSERT_TRUE(core.Create(&font, 0, 0, 100, 50, "\t\tb", false, 10));
    uint32_t line = 0, column = 0;
    EXPECT_TRUE(core.HitTest(50, 10, line, column));
}

TEST_F(EditViewTest, StatusCountsLinesAndByteColumnsFromOne) {
    CQRKEditCore core;
    Make(core, "x\n\x82\xA0yz", true);
    ASSERT_TRUE(core.FormatStatus());
    EXPECT_STREQ(core.GetStatusText().GetText(), "1 \x8D\x73 1 \x8C\x85");
    ASSERT_TRUE(core.MoveCaret(1, 3));
    core.FormatStatus();
    EXPECT_STREQ(core.GetStatusText().GetText(), "2 \x8D\x73 4 \x8C\x85");
}

// The highlight inverts red and green: opaque white becomes 0xFF0000FF. The
// rows are probed on their first pixel row, above every glyph box.
constexpr uint32_t kInverted = 0xFF0000FFu;

TEST_F(EditViewTest, SelectionHighlightSpansRowsAsDrawn) {
    CQRKEditCore core;
    Make(core, "abc\nde\nfghi", true, 200, 70);
    core.SetSelection(0, 1, 2, 2);
    CSprite target;
    ASSERT_TRUE(target.Create(240, 90, true));
    ASSERT_TRUE(core.DrawLines(5, 7, target, true));
    struct Row {
        int32_t row, left, right;
    } rows[] = {
        {0, 12, 36 + 18},  // from the start column to 18 past the text
        {1, 0, 26 + 18},   // whole line plus 18
        {2, 0, 26 - 2},    // up to the end column
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.row);
        const int32_t y = 7 + row.row * 21 + 1;
        auto at = [&](int32_t x) { return *target.PixelAt(5 + x, y); };
        EXPECT_EQ(at(row.left), kInverted);
        EXPECT_EQ(at(row.right - 1), kInverted);
        EXPECT_NE(at(row.right), kInverted);
        if (row.left > 0) {
            EXPECT_NE(at(row.left - 1), kInverted);
        }
    }
    EXPECT_EQ(core.GetWidestLine(), 46 + 18);  // fghi
    // Outside the text area nothing is drawn: the clip was the area.
    EXPECT_EQ(*target.PixelAt(4, 20), 0xFFFFFFFFu);
    EXPECT_EQ(target.GetClipRight(), 240);
}

// Without keeping the background the highlight is made opaque.
TEST_F(EditViewTest, OpaqueHighlightWithoutTheBackground) {
    CQRKEditCore core;
    Make(core, "abcd", false);
    core.SetSelection(0, 1, 0, 3);
    CSprite target;
    ASSERT_TRUE(target.Create(200, 30, false));
    target.FillRect(0, 0, 200, 30, 0);
    ASSERT_TRUE(core.DrawLines(0, 0, target, false));
    EXPECT_EQ(*target.PixelAt(12, 1), 0xFFFFFF00u);  // from column 1 (16 - 4)
    EXPECT_EQ(*target.PixelAt(33, 1), 0xFFFFFF00u);  // to column 3 (36 - 2, exclusive)
    EXPECT_EQ(*target.PixelAt(34, 1), 0u);
    EXPECT_EQ(*target.PixelAt(11, 1), 0u);
}

TEST_F(EditViewTest, PercentSignsDrawAsTextAndTheWidestLineOnlyGrows) {
    CQRKEditCore core;
    Make(core, "a%b%%c", false);
    CSprite target;
    ASSERT_TRUE(target.Create(200, 30, true));
    core.SetSelection(0, 1, 0, 3);  // "%b"
    ASSERT_TRUE(core.DrawLines(0, 0, target, true));
    // Six characters drawn as six cells, none read as a tag.
    EXPECT_EQ(core.GetWidestLine(), 66 + 18);
    // The highlight lines up with the cells of "%" and "b".
    EXPECT_EQ(*target.PixelAt(12, 1), kInverted);
    EXPECT_EQ(*target.PixelAt(33, 1), kInverted);
    EXPECT_NE(*target.PixelAt(34, 1), kInverted);
    ASSERT_TRUE(core.SetText("a"));
    ASSERT_TRUE(core.DrawLines(0, 0, target, true));
    EXPECT_EQ(core.GetWidestLine(), 66 + 18);
}

}  // namespace
