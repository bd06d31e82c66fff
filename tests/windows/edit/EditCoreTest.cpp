// The edit core's model: splitting and joining lines, insertion and deletion
// around two-byte characters, caret snapping and the key edits (tab-keeping
// joins and Returns, block indent, drops).
#include <gtest/gtest.h>

#include <functional>

#include "tests/windows/edit/EditTestSupport.h"

namespace {

using namespace edit_test;

// A two-byte character (あ) and one whose trail byte is in the lead range (ア: 0x83 0x41 is not; 0x83 0x83 is ャ).
constexpr const char* kA = "\x82\xA0";
// Its trail byte also lies in the lead range, so a column's place inside a character can't be told
// from that byte alone: in "x", this pair, "y", column 2 is inside the pair even though the byte
// there could start one.
constexpr const char* kLeadTrail = "\x83\x83";

// Joins the parts as separate std::string values so each escape stays in its own literal. Written
// as one literal, kA followed by "b" would read \xA0b as a single hex escape, not as two bytes.
std::string S(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) out += p;
    return out;
}

// SetText replaces what Make loaded. In multi-line mode, CR LF, a lone CR and a lone LF each end a
// line. So LF then CR makes two breaks, and a trailing break leaves an empty last line. A
// single-line core refuses any break and keeps "old". A lead byte just before LF does not take the
// LF as its trail.
TEST(EditCoreModelTest, LoadLinesSplitsAtEveryBreakAndRefusesBreaksInOneLine) {
    struct Row {
        const char* name;
        std::string text;
        bool multi;
        bool ok;
        Lines lines;
    } rows[] = {
        {"empty", "", true, true, {""}},
        {"CR LF, CR, LF", "a\r\nb\rc\nd", true, true, {"a", "b", "c", "d"}},
        {"trailing break", "ab\n", true, true, {"ab", ""}},
        {"breaks only", "\r\r\n\n", true, true, {"", "", "", ""}},
        {"LF CR is two", "a\n\rb", true, true, {"a", "", "b"}},
        {"stray lead before LF", "x\x82\ny", true, true, {"x\x82", "y"}},
        {"two-byte characters", S({kA, "\r\n", kLeadTrail}), true, true, {kA, kLeadTrail}},
        {"single-line plain", "abc", false, true, {"abc"}},
        {"single-line LF", "a\nb", false, false, {"old"}},
        {"single-line lone CR", "a\rb", false, false, {"old"}},
        {"single-line CR LF", "a\r\nb", false, false, {"old"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        // The third argument picks multi-line mode; "old" is what a refused load must leave in
        // place.
        Make(core, "old", row.multi);
        EXPECT_EQ(core.SetText(row.text.c_str()), row.ok);
        EXPECT_EQ(LinesOf(core), row.lines);
        // Whatever break kind went in, the text reads back with one LF between lines:
        // "a\r\nb\rc\nd" comes out as "a\nb\nc\nd".
        std::string joined;
        for (size_t i = 0; i < row.lines.size(); ++i) joined += (i ? "\n" : "") + row.lines[i];
        EXPECT_EQ(TextOf(core), joined);
    }
}

// Create loads its text as SetText does, but the load counts as no change and leaves the
// composition font pending. With 0 as its last argument Create fails, since the ring has no room
// for a record.
TEST(EditCoreModelTest, CreateStartsWithOneEmptyLineAndReportsNoChange) {
    CQRKEditCore core;
    ASSERT_TRUE(core.Create(nullptr, 5, 6, 200, 100, "a\nb", true, 100));
    EXPECT_EQ(LinesOf(core), (Lines{"a", "b"}));
    EXPECT_FALSE(core.IsTextChanged());
    EXPECT_TRUE(core.IsCompositionFontPending());
    // A ring without room could hand out no record.
    EXPECT_FALSE(core.Create(nullptr, 0, 0, 10, 10, "", true, 0));
    // On an empty text SelectAll succeeds, but start and end meet at (0,0), so no selection is
    // reported.
    CQRKEditCore empty;
    Make(empty, "");
    EXPECT_TRUE(empty.SelectAll());
    EXPECT_FALSE(empty.HasSelection());
    EXPECT_EQ(TextOf(empty), "");
}

TEST(EditCoreModelTest, LoadLinesKeepsTheCaretInsideTheTextOnACharacterStart) {
    CQRKEditCore core;
    Make(core, "0\n1\n2\n3\n4\n5678");
    // (5,3) is valid in the six-line text. After the three-line load the line clamps to 2, and
    // column 3 still fits "fgh", giving (2,3).
    ASSERT_TRUE(core.SetCaretPosition(5, 3));
    ASSERT_TRUE(core.SetText("abc\nde\nfgh"));
    EXPECT_EQ(Caret(core), (Pos{2, 3}));

    // Column 1 of the new line is between the bytes of a character: the next
    // typed byte would split it, so the caret goes back to 0.
    Make(core, "xy");
    ASSERT_TRUE(core.SetCaretPosition(0, 1));
    ASSERT_TRUE(core.SetText(S({kA, "z"}).c_str()));
    EXPECT_EQ(Caret(core), (Pos{0, 0}));
    // The snapped caret puts the typed byte before the whole character, never between its bytes.
    ASSERT_TRUE(core.TypeChar('q'));
    EXPECT_EQ(TextOf(core), S({"q", kA, "z"}));
    // Past the end: clamped.
    ASSERT_TRUE(core.SetCaretPosition(0, 4));
    ASSERT_TRUE(core.SetText("ab"));
    EXPECT_EQ(Caret(core), (Pos{0, 2}));
}

// GetText reserves output room by line count, and the rows cross three sizes: 150 lines need at
// least 10240 bytes, 1001 need 102400 and 10001 need 1048576. A text of n-1 breaks gives n empty
// lines and n-1 output bytes, all past the 64-byte inline buffer.
TEST(EditCoreModelTest, GetTextReservesByLineCount) {
    struct Row {
        uint32_t lines;
        uint32_t atLeast;
    } rows[] = {{150, 10240}, {1001, 102400}, {10001, 1048576}};
    for (const Row& row : rows) {
        std::string text;
        for (uint32_t i = 1; i < row.lines; ++i) text += "\n";
        CQRKEditCore core;
        Make(core, text);
        ASSERT_EQ(core.GetLineCount(), row.lines);
        CStr_base<64> out;
        core.GetText(out);
        EXPECT_GE(out.GetCapacity(), row.atLeast) << row.lines;
        EXPECT_EQ(out.GetLength(), int32_t(row.lines - 1));
    }
}

// EditLineDelete snaps a start inside a character forward past it and an end inside one back to
// its start. For kA then "ab": position 1, count 1 becomes 2..3 and takes "a". Position 0, count 1
// ends inside kA, snaps back to 0 and deletes nothing, yet still succeeds. The count is clamped to
// the line's end without overflowing, and a position at the end fails.
TEST(EditCoreModelTest, LineDeleteKeepsCharactersWhole) {
    struct Row {
        const char* name;
        std::string text;
        uint32_t pos, count;
        bool ok;
        std::string result;
    } rows[] = {
        {"end snaps back to 0", S({kA, "ab"}), 0, 1, true, S({kA, "ab"})},
        {"start snaps forward", S({kA, "ab"}), 1, 1, true, S({kA, "b"})},
        {"whole character", S({kA, "ab"}), 0, 2, true, "ab"},
        {"to the end", "abcdef", 2, 100, true, "ab"},
        {"overflowing count", "abcdef", 2, UINT32_MAX, true, "ab"},
        {"count 0", "abc", 1, 0, true, "abc"},
        {"position at the end", "abc", 3, 1, false, "abc"},
        {"trail in the lead range", S({"x", kLeadTrail, "y"}), 1, 1, true, S({"x", kLeadTrail, "y"})},
        {"inside a lead-range trail", S({"x", kLeadTrail, "y"}), 2, 1, true, "x\x83\x83"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CStr_base<64> line(row.text.c_str());
        EXPECT_EQ(EditLineDelete(line, row.pos, row.count), row.ok);
        EXPECT_EQ(std::string(line.GetText()), row.result);
    }
}

// EditLineInsertAt moves a position inside a character forward to the next character start. Column
// 1 of kA then "b" inserts after kA. In two lead-trail pairs, column 3 is inside the second pair
// and moves to the end.
TEST(EditCoreModelTest, LineInsertionSnapsForwardPastACharacter) {
    struct Row {
        const char* name;
        std::string text;
        uint32_t pos;
        std::string insert;
        std::string result;
    } rows[] = {
        {"inside goes after", S({kA, "b"}), 1, "x", S({kA, "xb"})},
        {"at a start stays", S({kA, "b"}), 0, "x", S({"x", kA, "b"})},
        {"inside a lead-range trail", S({kLeadTrail, kLeadTrail}), 3, "y", S({kLeadTrail, kLeadTrail, "y"})},
        {"at the end", "ab", 2, S({kA}), S({"ab", kA})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CStr_base<64> line(row.text.c_str()), scratch;
        EditLineInsertAt(line, row.insert.c_str(), row.pos, scratch);
        EXPECT_EQ(std::string(line.GetText()), row.result);
        // EditLineInsertChar must follow the same rule: the line grows by one byte and the new
        // byte sits at a character start. No row's text holds "!", so FindChar finds the inserted
        // one.
        CStr_base<64> one(row.text.c_str());
        EditLineInsertChar(one, '!', row.pos, scratch);
        EXPECT_EQ(uint32_t(one.GetLength()), uint32_t(row.text.size()) + 1);
        EXPECT_FALSE(EditLineIsInsideChar(one.GetText(), uint32_t(one.FindChar('!', 0))));
    }
}

// Unlike EditLineInsertAt, InsertTextAt moves a column inside a character back to its start. Each
// break starts a new line, the caret ends after the last piece, and the selection runs from the
// insertion point to the caret. For "x\r\ny" at (0,1) of "abc": lines "ax" and "ybc", caret (1,1),
// selection from (0,1). The column may equal the line's length but not exceed it.
TEST(EditCoreModelTest, InsertTextAtSplitsPiecesAndSelectsTheInsertion) {
    struct Row {
        const char* name;
        std::string before;
        bool multi;
        uint32_t line, column;
        std::string text;
        bool ok;
        Lines after;
        Pos caret, selStart;
    } rows[] = {
        {"CR LF in the middle", "abc", true, 0, 1, "x\r\ny", true, {"ax", "ybc"}, {1, 1}, {0, 1}},
        {"every break kind", "", true, 0, 0, "a\rb\nc\r\nd", true, {"a", "b", "c", "d"}, {3, 1}, {0, 0}},
        {"trailing break", "ab", true, 0, 2, "c\n", true, {"abc", ""}, {1, 0}, {0, 2}},
        {"inside a character goes before it", S({kA, "b"}), true, 0, 1, "x", true, {S({"x", kA, "b"})}, {0, 1},
         {0, 0}},
        {"later line", "a\nb\nc", true, 1, 1, "\nz", true, {"a", "b", "z", "c"}, {2, 1}, {1, 1}},
        {"column past the end", "ab", true, 0, 3, "x", false, {"ab"}, {0, 0}, {0, 0}},
        {"line past the end", "ab", true, 1, 0, "x", false, {"ab"}, {0, 0}, {0, 0}},
        {"single-line plain", "ab", false, 0, 1, "xy", true, {"axyb"}, {0, 3}, {0, 1}},
        {"single-line LF", "ab", false, 0, 1, "x\ny", false, {"ab"}, {0, 0}, {0, 0}},
        {"single-line lone CR", "ab", false, 0, 1, "x\ry", false, {"ab"}, {0, 0}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        Make(core, row.before, row.multi);
        // A known caret, so rows that fail can show it stays at (0,0).
        ASSERT_TRUE(core.MoveCaret(0, 0));
        EXPECT_EQ(core.InsertTextAt(row.line, row.column, row.text.c_str()), row.ok);
        EXPECT_EQ(LinesOf(core), row.after);
        EXPECT_EQ(Caret(core), row.caret);
        EXPECT_EQ(SelStart(core), row.selStart);
        if (row.ok) {
            EXPECT_EQ(SelEnd(core), row.caret);
        }
    }
}

TEST(EditCoreModelTest, RemoveSelectedTextJoinsTheEnds) {
    CQRKEditCore core;
    Make(core, "abcd\nefgh\nijkl");
    // The selection keeps "ab" before (0,2) and "jkl" after (2,1); the middle line goes and the
    // caret lands at the selection's start.
    core.SetSelection(0, 2, 2, 1);
    ASSERT_TRUE(core.RemoveSelectedText());
    EXPECT_EQ(LinesOf(core), (Lines{"abjkl"}));
    EXPECT_EQ(Caret(core), (Pos{0, 2}));
    EXPECT_FALSE(core.HasSelection());
    // With nothing selected there is nothing to remove, so the call fails.
    EXPECT_FALSE(core.RemoveSelectedText());

    // Lines removed in between are reused by the next insertion.
    Make(core, "a\nb\nc\nd\ne");
    core.SetSelection(0, 1, 4, 0);
    ASSERT_TRUE(core.RemoveSelectedText());
    EXPECT_EQ(LinesOf(core), (Lines{"ae"}));
    ASSERT_TRUE(core.InsertTextAt(0, 1, "1\n2\n3\n"));
    EXPECT_EQ(LinesOf(core), (Lines{"a1", "2", "3", "e"}));
}

TEST(EditCoreModelTest, CaretSettersClampAndSnap) {
    CQRKEditCore core;
    Make(core, S({kA, "bc\nxyz\n", kA}));
    ASSERT_TRUE(core.SetCaretLine(0));
    EXPECT_FALSE(core.SetCaretColumn(1));  // inside the character
    EXPECT_FALSE(core.SetCaretColumn(5));  // past the end
    EXPECT_TRUE(core.SetCaretColumn(2));
    EXPECT_TRUE(core.MoveCaret(0, 1));
    EXPECT_EQ(Caret(core), (Pos{0, 0}));
    EXPECT_TRUE(core.MoveCaret(-3, 99));
    EXPECT_EQ(Caret(core), (Pos{0, 4}));
    EXPECT_TRUE(core.MoveCaret(99, -1));
    EXPECT_EQ(Caret(core), (Pos{2, 0}));
    EXPECT_FALSE(core.SetCaretLine(3));
    // Moving to a line where the old column falls inside a character.
    ASSERT_TRUE(core.SetCaretPosition(1, 1));
    ASSERT_TRUE(core.SetCaretLine(2));
    EXPECT_EQ(Caret(core), (Pos{2, 0}));
    EXPECT_FALSE(core.SetCaretPosition(5, 0));
}

// With the caret at the end of "ab", Delete joins the next line and drops its leading tabs unless
// keep is set; Backspace at (1,0) joins the same way. Backspace at (1,1) stays within the line and
// takes one tab. Each row then undoes in one step back to the two lines.
TEST(EditCoreModelTest, DeleteJoinsDropTheNextLinesTabsUnlessKept) {
    struct Row {
        const char* name;
        bool backward;
        bool keep;
        Pos caret;
        Lines after;
    } rows[] = {
        {"Delete drops tabs", false, false, {0, 2}, {"abcd"}},
        {"Shift+Delete keeps them", false, true, {0, 2}, {"ab\t\tcd"}},
        {"Backspace drops tabs", true, false, {1, 0}, {"abcd"}},
        {"Backspace inside tabs", true, false, {1, 1}, {"ab", "\tcd"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        Make(core, "ab\n\t\tcd");
        ASSERT_TRUE(core.SetCaretPosition(row.caret.line, row.caret.column));
        EXPECT_TRUE(row.backward ? core.DeleteBackward(row.keep) : core.DeleteForward(row.keep));
        EXPECT_EQ(LinesOf(core), row.after);
        ASSERT_TRUE(core.Undo());
        EXPECT_EQ(LinesOf(core), (Lines{"ab", "\t\tcd"}));
    }
    // At the text's end Delete has nothing to take, and at its start Backspace has nothing; both
    // fail and leave no undo record.
    CQRKEditCore core;
    Make(core, "ab");
    ASSERT_TRUE(core.MoveCaret(0, 2));
    EXPECT_FALSE(core.DeleteForward(false));
    ASSERT_TRUE(core.MoveCaret(0, 0));
    EXPECT_FALSE(core.DeleteBackward(false));
    EXPECT_EQ(core.GetUndoCount(), 0u);
}

// The five-byte line ends at column 5. Each Backspace takes a whole pair, and the undo record
// holds the pair with its first byte low and its second high. Two undos restore both pairs and put
// the caret back at 5.
TEST(EditCoreModelTest, BackspaceTakesTwoByteCharactersWhole) {
    CQRKEditCore core;
    Make(core, S({"a", kLeadTrail, kA}));
    ASSERT_TRUE(core.MoveCaret(0, 5));
    ASSERT_TRUE(core.DeleteBackward(false));
    EXPECT_EQ(TextOf(core), S({"a", kLeadTrail}));
    EXPECT_EQ(core.GetNewestUndoRecord()->character, 0x82 + 256 * 0xA0);
    ASSERT_TRUE(core.DeleteBackward(false));  // trail byte in the lead range
    EXPECT_EQ(TextOf(core), "a");
    EXPECT_EQ(core.GetNewestUndoRecord()->character, 0x83 + 256 * 0x83);
    ASSERT_TRUE(core.Undo());
    ASSERT_TRUE(core.Undo());
    EXPECT_EQ(TextOf(core), S({"a", kLeadTrail, kA}));
    EXPECT_EQ(Caret(core), (Pos{0, 5}));
}

// BreakLine copies the leading tabs that lie before the caret onto the new line and puts the caret
// after them. At column 5 all three tabs are copied, giving (1,3). At column 1 one tab goes ahead
// of the remaining "\t\tabcd", giving (1,1). With noIndent nothing is copied. Undo and Redo each
// take the break as one step, and Redo restores the caret too.
TEST(EditCoreModelTest, ReturnKeepsLeadingTabsUpToTheCaret) {
    struct Row {
        const char* name;
        uint32_t column;
        bool noIndent;
        Lines after;
        Pos caret;
    } rows[] = {
        {"caret after the tabs", 5, false, {"\t\t\tab", "\t\t\tcd"}, {1, 3}},
        {"caret in the tabs", 1, false, {"\t", "\t\t\tabcd"}, {1, 1}},
        {"Shift: no indent", 5, true, {"\t\t\tab", "cd"}, {1, 0}},
        {"at the start", 0, false, {"", "\t\t\tabcd"}, {1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        Make(core, "\t\t\tabcd");
        ASSERT_TRUE(core.MoveCaret(0, row.column));
        ASSERT_TRUE(core.BreakLine(row.noIndent));
        EXPECT_EQ(LinesOf(core), row.after);
        EXPECT_EQ(Caret(core), row.caret);
        ASSERT_TRUE(core.Undo());
        EXPECT_EQ(LinesOf(core), (Lines{"\t\t\tabcd"}));
        ASSERT_TRUE(core.Redo());
        EXPECT_EQ(LinesOf(core), row.after);
        EXPECT_EQ(Caret(core), row.caret);
    }
    CQRKEditCore single;
    Make(single, "abc", false);
    // A single-line core refuses the break and keeps its text.
    EXPECT_FALSE(single.BreakLine(false));
    EXPECT_EQ(LinesOf(single), (Lines{"abc"}));
}

TEST(EditCoreModelTest, TabIndentsAndOutdentsABlock) {
    struct Row {
        const char* name;
        std::string before;
        Pos start, end;
        bool outdent;
        bool changes;
        Lines after;
    } rows[] = {
        {"indent to column 0", "ab\ncd\nef", {0, 2}, {2, 0}, false, true, {"ab", "\tcd", "\tef"}},
        {"indent mid-lines", "ab\ncd\nef", {0, 1}, {2, 1}, false, true, {"ab", "\tcd", "\tef"}},
        {"outdent", "\tab\n\tcd\n\t\tef", {0, 0}, {2, 3}, true, true, {"\tab", "cd", "\tef"}},
        {"outdent without tabs", "ab\ncd\nef", {0, 0}, {2, 1}, true, false, {"ab", "cd", "ef"}},
        {"within one line", "abcd", {0, 1}, {0, 3}, false, false, {"abcd"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        Make(core, row.before);
        core.SetSelection(row.start.line, row.start.column, row.end.line, row.end.column);
        EXPECT_EQ(core.TypeTab(row.outdent), row.changes);
        EXPECT_EQ(LinesOf(core), row.after);
        EXPECT_EQ(core.GetUndoCount(), row.changes ? 1u : 0u);
        if (!row.changes) continue;
        // The block stays selected, the caret at its end.
        EXPECT_EQ(SelStart(core), row.start);
        EXPECT_EQ(Caret(core), SelEnd(core));
        ASSERT_TRUE(core.Undo());
        CStr_base<64> text;
        core.GetText(text);
        EXPECT_EQ(std::string(text.GetText()), row.before);
    }
    CQRKEditCore core;
    Make(core, "ab");
    ASSERT_TRUE(core.MoveCaret(0, 1));
    ASSERT_TRUE(core.TypeTab(true));  // no selection: a tab, Shift or not
    EXPECT_EQ(TextOf(core), "a\tb");
}

// The selection is "bc" in "abcd". A move's drop point is read in the text before the move: (0,4)
// is after "d", which is column 2 once "bc" leaves, so the result is "adbc" with (0,2) to (0,4)
// selected. A copy keeps the source, and a point inside the selection is refused with nothing
// changed.
TEST(EditCoreModelTest, DropMovesOrCopiesTheSelection) {
    struct Row {
        const char* name;
        Pos drop;
        bool copy;
        bool ok;
        Lines after;
        Pos selStart, selEnd;
    } rows[] = {
        {"move to a later line", {3, 1}, false, true, {"ad", "1", "2", "3bc", "4"}, {3, 1}, {3, 3}},
        {"move along the end line", {0, 4}, false, true, {"adbc", "1", "2", "3", "4"}, {0, 2}, {0, 4}},
        {"copy to a later line", {3, 1}, true, true, {"abcd", "1", "2", "3bc", "4"}, {3, 1}, {3, 3}},
        {"move before", {0, 0}, false, true, {"bcad", "1", "2", "3", "4"}, {0, 0}, {0, 2}},
        {"inside the selection", {0, 2}, false, false, {"abcd", "1", "2", "3", "4"}, {0, 1}, {0, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        Make(core, "abcd\n1\n2\n3\n4");
        core.SetSelection(0, 1, 0, 3);
        EXPECT_EQ(core.DropSelection(row.drop.line, row.drop.column, row.copy), row.ok);
        EXPECT_EQ(LinesOf(core), row.after);
        if (!row.ok) continue;
        // The dropped text is selected.
        EXPECT_EQ(SelStart(core), row.selStart);
        EXPECT_EQ(SelEnd(core), row.selEnd);
        ASSERT_TRUE(core.Undo());
        EXPECT_EQ(LinesOf(core), (Lines{"abcd", "1", "2", "3", "4"}));
        ASSERT_TRUE(core.Redo());
        EXPECT_EQ(LinesOf(core), row.after);
    }
}

// A lead byte ending a line pairs with nothing; whatever came after it would
// pair with it and turn it into another character. So an edit that would put
// a byte there is refused whole (text, caret, selection and ring as they
// were), and an edit that keeps it at a line's end goes through.
TEST(EditCoreModelTest, NothingPairsWithAStrayLeadByte) {
    using Edit = std::function<bool(CQRKEditCore&)>;
    // Shared edits for the rows; each returns the core's own result, which the row compares with
    // ok.
    const Edit type = [](CQRKEditCore& c) { return c.TypeChar('a'); };
    const Edit del = [](CQRKEditCore& c) { return c.DeleteForward(false); };
    const Edit back = [](CQRKEditCore& c) { return c.DeleteBackward(false); };
    struct Row {
        const char* name;
        std::string text;
        Pos caret;
        Pos selStart, selEnd;  // equal: no selection
        Edit edit;
        bool ok;
        std::string after;
    } rows[] = {
        {"typing after it", "x\x81", {0, 2}, {0, 0}, {0, 0}, type, false, "x\x81"},
        {"a tab after it", "\x81", {0, 1}, {0, 0}, {0, 0}, [](CQRKEditCore& c) { return c.TypeTab(false); }, false,
         "\x81"},
        {"typing over a selection that starts after it", "\x81\nab", {1, 2}, {0, 1}, {1, 2}, type, false,
         "\x81\nab"},
        {"typing before it", "\x81", {0, 0}, {0, 0}, {0, 0}, type, true, "a\x81"},
        {"after an odd run of leads", S({kLeadTrail, "\x83"}), {0, 3}, {0, 0}, {0, 0}, type, false,
         S({kLeadTrail, "\x83"})},
        {"after a whole character", kLeadTrail, {0, 2}, {0, 0}, {0, 0}, type, true, S({kLeadTrail, "a"})},
        {"inserting after it", "\x81", {0, 1}, {0, 0}, {0, 0},
         [](CQRKEditCore& c) { return c.InsertText(0, 1, "bc"); }, false, "\x81"},
        {"inserting a break after it", "\x81", {0, 1}, {0, 0}, {0, 0},
         [](CQRKEditCore& c) { return c.InsertText(0, 1, "\nbc"); }, true, "\x81\nbc"},
        {"inserting text that ends with one", "ab", {0, 1}, {0, 0}, {0, 0},
         [](CQRKEditCore& c) { return c.InsertText(0, 1, "x\x81"); }, false, "ab"},
        {"inserting it at a line's end", "ab", {0, 2}, {0, 0}, {0, 0},
         [](CQRKEditCore& c) { return c.InsertText(0, 2, "x\x81"); }, true, "abx\x81"},
        {"joining the next line with Delete", "\x81\nab", {0, 1}, {0, 0}, {0, 0}, del, false, "\x81\nab"},
        {"joining it with Backspace", "\x81\nab", {1, 0}, {0, 0}, {0, 0}, back, false, "\x81\nab"},
        {"joining a line of tabs that go", "\x81\n\t\t", {0, 1}, {0, 0}, {0, 0}, del, true, "\x81"},
        {"Backspace takes it", "\x81\nab", {0, 1}, {0, 0}, {0, 0}, back, true, "\nab"},
        {"deleting to the middle of the next line", "\x81\nab", {1, 1}, {0, 1}, {1, 1},
         [](CQRKEditCore& c) { return c.DeleteSelection(); }, false, "\x81\nab"},
        {"deleting to the end of the next line", "\x81\nab", {1, 2}, {0, 1}, {1, 2},
         [](CQRKEditCore& c) { return c.DeleteSelection(); }, true, "\x81"},
        {"Return after it", "\x81", {0, 1}, {0, 0}, {0, 0}, [](CQRKEditCore& c) { return c.BreakLine(false); },
         true, "\x81\n"},
        {"copying it before a byte", "ab\x81\ncd", {0, 3}, {0, 2}, {0, 3},
         [](CQRKEditCore& c) { return c.DropSelection(1, 1, true); }, false, "ab\x81\ncd"},
        {"moving it before a byte", "ab\x81\ncd", {0, 3}, {0, 2}, {0, 3},
         [](CQRKEditCore& c) { return c.DropSelection(1, 1, false); }, false, "ab\x81\ncd"},
        {"moving it to a line's end", "ab\x81\ncd", {0, 3}, {0, 2}, {0, 3},
         [](CQRKEditCore& c) { return c.DropSelection(1, 2, false); }, true, "ab\ncd\x81"},
    };
    // Worked rows: Delete after a lone lead byte would pull "ab" onto it and is refused, but
    // joining "\t\t" drops those tabs, so the byte stays last and the join goes through. Backspace
    // at (0,1) removes the lead byte itself. A drop at (1,1) would put "d" after it and is
    // refused; at (1,2) it lands at the line's end.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        Make(core, row.text);
        // The caret is placed first, then the selection; rows with equal start and end have no
        // selection.
        ASSERT_TRUE(core.MoveCaret(row.caret.line, row.caret.column));
        core.SetSelection(row.selStart.line, row.selStart.column, row.selEnd.line, row.selEnd.column);
        EXPECT_EQ(row.edit(core), row.ok);
        EXPECT_EQ(TextOf(core), row.after);
        // Whether or not the edit went through, the caret and both selection ends must sit on
        // character starts.
        for (const Pos p : {Caret(core), SelStart(core), SelEnd(core)})
            EXPECT_FALSE(EditLineIsInsideChar(core.GetLine(p.line).GetText(), p.column));
        // A refused edit leaves caret, selection and undo ring exactly as they were.
        if (!row.ok) {
            EXPECT_EQ(Caret(core), row.caret);
            EXPECT_EQ(SelStart(core), row.selStart);
            EXPECT_EQ(SelEnd(core), row.selEnd);
            EXPECT_EQ(core.GetUndoCount(), 0u);
            continue;
        }
        // Undoing every step must bring back the starting text, so each accepted edit is fully
        // recorded.
        while (core.Undo()) {
        }
        EXPECT_EQ(TextOf(core), row.text);
    }
}

}  // namespace
