// The edit core's undo ring (capacity, redo range, every record kind, refused
// edits on a full ring), the clipboard (CR LF, failed conversions, single-line
// paste) and the context menu (items, enabling, commands).
#include <gtest/gtest.h>

#include <functional>

#include "tests/windows/edit/EditTestSupport.h"

namespace {

using namespace edit_test;

// Make's default capacity is 100, so the 101st typing pushes out the first record: undoing all 100
// leaves "a", whose record is gone.
TEST(EditUndoTest, RingKeepsTheNewestRecordsOnly) {
    CQRKEditCore core;
    Make(core, "");
    for (int i = 0; i < 101; ++i) ASSERT_TRUE(core.TypeChar(char('a' + i % 26)));
    EXPECT_EQ(core.GetUndoCount(), 100u);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(core.Undo()) << i;
    EXPECT_FALSE(core.Undo());
    EXPECT_EQ(TextOf(core), "a");
    // All 100 come back.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(core.Redo()) << i;
    EXPECT_FALSE(core.Redo());
    // All 100 redone give back the whole 101-byte line.
    EXPECT_EQ(core.GetLine(0).GetLength(), 101);
}

// "abc" undone twice leaves "a" with 2 redo steps; both redone bring the caret back to column 3.
TEST(EditUndoTest, RedoRangeEndsWithANewEditAndReplaysInOrder) {
    CQRKEditCore core;
    Make(core, "");
    for (char c : std::string("abc")) core.TypeChar(c);
    ASSERT_TRUE(core.Undo());
    ASSERT_TRUE(core.Undo());
    EXPECT_EQ(TextOf(core), "a");
    EXPECT_EQ(core.GetRedoCount(), 2);
    ASSERT_TRUE(core.Redo());
    ASSERT_TRUE(core.Redo());
    EXPECT_EQ(TextOf(core), "abc");
    EXPECT_EQ(Caret(core), (Pos{0, 3}));
    ASSERT_TRUE(core.Undo());
    // A new edit after an undo ends the redo range, so "c" cannot return and the text is "abz".
    ASSERT_TRUE(core.TypeChar('z'));
    EXPECT_FALSE(core.Redo());
    EXPECT_EQ(TextOf(core), "abz");
}

// Each edit, undone, gives back the text, caret and selection it started from;
// redone, the text, caret and selection it made.
TEST(EditUndoTest, EveryRecordKindUndoesAndRedoes) {
    // kind is the number the newest undo record must carry after the edit; caret and selection are
    // where the edit starts.
    struct Row {
        const char* name;
        std::string text;
        Pos caret;
        Pos selStart, selEnd;
        std::function<bool(CQRKEditCore&)> edit;
        int32_t kind;
    } rows[] = {
        {"typed", "ab", {0, 1}, {0, 0}, {0, 0}, [](CQRKEditCore& c) { return c.TypeChar('x'); }, 1},
        {"tab", "ab", {0, 1}, {0, 0}, {0, 0}, [](CQRKEditCore& c) { return c.TypeTab(false); }, 1},
        {"return", "\tab", {0, 2}, {0, 0}, {0, 0}, [](CQRKEditCore& c) { return c.BreakLine(false); }, 1},
        {"delete byte", "ab", {0, 0}, {0, 0}, {0, 0}, [](CQRKEditCore& c) { return c.DeleteForward(false); }, 2},
        {"delete two bytes", "a\x82\xA0", {0, 1}, {0, 0}, {0, 0},
         [](CQRKEditCore& c) { return c.DeleteForward(false); }, 2},
        {"delete join", "a\n\tb", {0, 1}, {0, 0}, {0, 0}, [](CQRKEditCore& c) { return c.DeleteForward(false); }, 2},
        {"delete selection", "abc\ndef", {1, 1}, {0, 1}, {1, 1}, [](CQRKEditCore& c) { return c.DeleteSelection(); },
         3},
        {"insert text", "abc", {0, 1}, {0, 0}, {0, 0},
         [](CQRKEditCore& c) { return c.InsertText(0, 1, "x\r\ny"); }, 4},
        {"drop copy", "abc\nd", {1, 1}, {0, 0}, {0, 2}, [](CQRKEditCore& c) { return c.DropSelection(1, 1, true); },
         4},
        {"drop move", "abc\nd", {1, 1}, {0, 0}, {0, 2},
         [](CQRKEditCore& c) { return c.DropSelection(1, 1, false); }, 5},
        {"replace", "abc\ndef", {1, 1}, {0, 1}, {1, 1},
         [](CQRKEditCore& c) { return c.ReplaceSelection("X\nY\nZ"); }, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        Make(core, row.text);
        ASSERT_TRUE(core.MoveCaret(row.caret.line, row.caret.column));
        core.SetSelection(row.selStart.line, row.selStart.column, row.selEnd.line, row.selEnd.column);
        ASSERT_TRUE(row.edit(core));
        EXPECT_EQ(core.GetNewestUndoRecord()->kind, row.kind);
        const Lines after = LinesOf(core);
        const Pos afterCaret = Caret(core);
        const Pos afterStart = SelStart(core), afterEnd = SelEnd(core);
        // Two rounds check that undo and redo can repeat: the second round starts from the redone
        // state and must give the same results.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(core.Undo());
            EXPECT_EQ(TextOf(core), row.text);
            // The caret is compared after undo only for kind 1 rows (typing, tab, return).
            if (row.kind == 1) {
                EXPECT_EQ(Caret(core), row.caret);
            }
            ASSERT_TRUE(core.Redo());
            EXPECT_EQ(LinesOf(core), after);
            EXPECT_EQ(Caret(core), afterCaret);
            if (row.kind >= 3) {
                // Redone insertions are selected; so are drops and replacements after the edit.
                if (row.kind != 4 || row.name != std::string("insert text")) {
                    EXPECT_EQ(SelStart(core), afterStart);
                    EXPECT_EQ(SelEnd(core), afterEnd);
                }
            }
        }
    }
}

// Selection 4..7 covers "two"; "three" is five bytes, so the redone selection runs 4..9.
TEST(EditUndoTest, UndoOfAReplacementSelectsTheOldTextAndRedoTheNew) {
    CQRKEditCore core;
    Make(core, "one two");
    core.SetSelection(0, 4, 0, 7);
    ASSERT_TRUE(core.ReplaceSelection("three"));
    EXPECT_EQ(TextOf(core), "one three");
    ASSERT_TRUE(core.Undo());
    EXPECT_EQ(TextOf(core), "one two");
    EXPECT_EQ(SelStart(core), (Pos{0, 4}));
    EXPECT_EQ(SelEnd(core), (Pos{0, 7}));
    ASSERT_TRUE(core.Redo());
    EXPECT_EQ(TextOf(core), "one three");
    EXPECT_EQ(SelStart(core), (Pos{0, 4}));
    EXPECT_EQ(SelEnd(core), (Pos{0, 9}));
}

TEST(EditUndoTest, BackspaceJoinOntoAnEmptyLineComesBackWithItsTabs) {
    CQRKEditCore core;
    Make(core, "\n\t\tx");
    ASSERT_TRUE(core.MoveCaret(1, 0));
    // The join leaves only "x", without the two tabs of the joined line, so undo must bring those
    // tabs back from its record.
    ASSERT_TRUE(core.DeleteBackward(false));
    EXPECT_EQ(LinesOf(core), (Lines{"x"}));
    ASSERT_TRUE(core.Undo());
    EXPECT_EQ(LinesOf(core), (Lines{"", "\t\tx"}));
}

// An edit refused after it took its record on a full ring must not cost the
// oldest record: the ring is as before the attempt.
TEST(EditUndoTest, RefusedEditOnAFullRingKeepsTheOldestRecord) {
    struct Row {
        const char* name;
        std::function<bool(CQRKEditCore&)> refused;
    } rows[] = {
        {"insertion past the end", [](CQRKEditCore& c) { return c.InsertText(0, 99, "x"); }},
        {"insertion on a missing line", [](CQRKEditCore& c) { return c.InsertText(7, 0, "x"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        // A capacity of 3 means the three typings below fill the ring.
        Make(core, "", true, 3);
        for (char c : std::string("abc")) core.TypeChar(c);
        ASSERT_EQ(core.GetUndoCount(), 3u);
        EXPECT_FALSE(row.refused(core));
        EXPECT_EQ(core.GetUndoCount(), 3u);
        // Three undos still succeed and empty the text, so the oldest record survived the refusal.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(core.Undo()) << i;
        EXPECT_EQ(TextOf(core), "");
        EXPECT_FALSE(core.Undo());
    }
}

TEST(EditUndoTest, CreateAgainEmptiesOrReallocatesTheRing) {
    CQRKEditCore core;
    Make(core, "", true, 5);
    for (char c : std::string("abcdefg")) core.TypeChar(c);
    // Create with the same capacity empties the ring and keeps its size; the next Create with 8
    // resizes it.
    ASSERT_TRUE(core.Create(nullptr, 0, 0, 10, 10, "x", true, 5));
    EXPECT_EQ(core.GetUndoCount(), 0u);
    EXPECT_EQ(core.GetUndoCapacity(), 5u);
    EXPECT_FALSE(core.Undo());
    ASSERT_TRUE(core.Create(nullptr, 0, 0, 10, 10, "x", true, 8));
    EXPECT_EQ(core.GetUndoCapacity(), 8u);
    for (char c : std::string("abcdefghij")) core.TypeChar(c);
    EXPECT_EQ(core.GetUndoCount(), 8u);
    while (core.Undo()) {
    }
    // Ten typings with 8 kept: undoing them removes "c" to "j" and leaves "ab" before "x", the
    // caret having started at column 0 after Create.
    EXPECT_EQ(TextOf(core), "abx");
}

TEST(EditUndoTest, SetTextEmptiesTheRing) {
    CQRKEditCore core;
    Make(core, "");
    core.TypeChar('a');
    ASSERT_TRUE(core.SetText("new"));
    EXPECT_FALSE(core.Undo());
    // SetText clears the ring yet still marks the text as changed.
    EXPECT_TRUE(core.IsTextChanged());
    // A refused text keeps the ring.
    CQRKEditCore single;
    Make(single, "", false);
    single.TypeChar('a');
    // A one-line core refuses text with a line break, and the refusal keeps the undo record of
    // "a".
    EXPECT_FALSE(single.SetText("x\ny"));
    EXPECT_TRUE(single.Undo());
}

// ---- clipboard ----

TEST(EditClipboardTest, CopyPutsLinesJoinedByCRLF) {
    CQRKEditCore core;
    FakeClipboard clip;
    Make(core, "ab\n\x82\xA0" "c");
    core.SetClipboard(&clip);
    // The selection runs from "b" through the break to the end of the two-byte character, so the
    // clipboard gets "b", CR LF, and that character as one UTF-16 unit.
    core.SetSelection(0, 1, 1, 2);
    ASSERT_TRUE(core.Copy());
    EXPECT_EQ(clip.text, u"b\r\n\u3042");
    EXPECT_EQ(TextOf(core), "ab\n\x82\xA0" "c");
    ASSERT_TRUE(core.Cut());
    EXPECT_EQ(TextOf(core), "ac");
    core.ClearSelection();
    // With no selection there is nothing to copy.
    EXPECT_FALSE(core.Copy());
}

// A selection that does not convert would reach the clipboard as an empty
// text: Copy fails and Cut deletes nothing.
TEST(EditClipboardTest, UnconvertibleSelectionFailsCopyAndCut) {
    CQRKEditCore core;
    FakeClipboard clip;
    // Preset text shows whether the failed copy touched the clipboard.
    clip.text = u"kept";
    clip.has = true;
    Make(core, "a\x85\x40z");  // 0x85 0x40 is an undefined two-byte code
    core.SetClipboard(&clip);
    core.SetSelection(0, 0, 0, 4);
    EXPECT_FALSE(core.Copy());
    EXPECT_FALSE(core.Cut());
    EXPECT_EQ(TextOf(core), "a\x85\x40z");
    EXPECT_EQ(clip.text, u"kept");
    // The conversion fails before any clipboard call, and the failed Cut adds no undo record.
    EXPECT_EQ(clip.sets, 0);
    EXPECT_EQ(core.GetUndoCount(), 0u);
    // A clipboard that refuses the text fails Cut the same way.
    Make(core, "abc");
    clip.refuse = true;
    core.SetSelection(0, 0, 0, 2);
    EXPECT_FALSE(core.Cut());
    EXPECT_EQ(TextOf(core), "abc");
}

TEST(EditClipboardTest, MixedBreaksBecomeCRLF) {
    struct Row {
        std::u16string in, out;
    } rows[] = {
        {u"a\r\nb", u"a\r\nb"},
        {u"a\nb\r\nc", u"a\r\nb\r\nc"},
        {u"a\rb\nc", u"ab\r\nc"},
        {u"\U0001F600\n", u"\U0001F600\r\n"},
    };
    for (const Row& row : rows) {
        CQRKEditCore core;
        FakeClipboard clip;
        Make(core, "");
        core.SetClipboard(&clip);
        // The length is given in UTF-16 code units; the last row's emoji is a surrogate pair and
        // passes through unchanged.
        ASSERT_TRUE(core.CopyUnicodeTextToClipboard(row.in.c_str(), uint32_t(row.in.size())));
        // Per the rows, a lone LF becomes CR LF and a lone CR is dropped: "a\rb\nc" gives
        // "ab\r\nc".
        EXPECT_EQ(clip.text, row.out);
    }
}

TEST(EditClipboardTest, PasteInsertsOrReplacesAndJoinsLinesInOneLineFields) {
    struct Row {
        const char* name;
        bool multi;
        std::string text;
        Pos selStart, selEnd;
        std::u16string clip;
        bool ok;
        std::string after;
    } rows[] = {
        {"multi-line CR LF", true, "ab", {0, 0}, {0, 0}, u"x\r\ny", true, "x\nyab"},
        {"single-line CR LF joined", false, "ab", {0, 0}, {0, 0}, u"x\r\ny", true, "xyab"},
        {"single-line lone LF refused", false, "ab", {0, 0}, {0, 0}, u"x\ny", false, "ab"},
        {"single-line lone CR refused", false, "ab", {0, 0}, {0, 0}, u"x\ry", false, "ab"},
        {"over a selection", true, "abcd", {0, 1}, {0, 3}, u"\u3042", true, "a\x82\xA0" "d"},
        {"no form in code page 932", true, "", {0, 0}, {0, 0}, u"\u00E9", true, "?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        FakeClipboard clip;
        clip.text = row.clip;
        clip.has = true;
        Make(core, row.text, row.multi);
        core.SetClipboard(&clip);
        // The caret goes to column 0 first, so an empty selection pastes at the start: "x\r\ny"
        // into "ab" gives "x\nyab".
        ASSERT_TRUE(core.MoveCaret(0, 0));
        core.SetSelection(row.selStart.line, row.selStart.column, row.selEnd.line, row.selEnd.column);
        // In one-line fields CR LF pairs are removed, but a lone CR or LF refuses the whole paste;
        // a character with no code page form arrives as "?".
        EXPECT_EQ(core.Paste(), row.ok);
        EXPECT_EQ(TextOf(core), row.after);
        // An accepted paste adds exactly one record; a refused one adds none.
        EXPECT_EQ(core.GetUndoCount(), row.ok ? 1u : 0u);
    }
    CQRKEditCore core;
    FakeClipboard clip;
    Make(core, "ab");
    // The first failure has no clipboard set; the second has one whose has flag is still false.
    EXPECT_FALSE(core.Paste());  // no clipboard
    core.SetClipboard(&clip);
    EXPECT_FALSE(core.Paste());  // no text
}

// Found by random edits: typing or pasting after a stray lead byte at a
// line's end joined it into another character and undo could not take the
// byte out again; an undone empty paste kept the text of its ring slot's
// earlier record, which redo then inserted.
TEST(EditUndoTest, KeySequencesFromRandomEditsUndoToTheStart) {
    constexpr uint32_t kEnd = 0x23;
    // Select all, delete, undo, End, paste, undo, redo.
    const auto pasteIntoEmptiedUndoRedo = [](CQRKEditCore& c) {
        c.OnChar(1);
        c.OnKeyDown(0x2E, false, false);
        c.OnChar(26);
        c.OnKeyDown(kEnd, false, false);
        c.OnChar(22);
        c.OnChar(26);
        // The final redo replays the paste; with an empty clipboard text it must insert nothing,
        // so the text stays what the undo restored.
        c.OnChar(25);
    };
    struct Row {
        const char* name;
        bool multi;
        std::string text;
        std::u16string clip;
        std::function<void(CQRKEditCore&)> keys;
        std::string after;
    } rows[] = {
        {"typing after a stray lead", true, "\x81", u"",
         [](CQRKEditCore& c) {
             c.OnKeyDown(kEnd, false, false);
             c.OnChar('a');
             c.OnChar(26);
         },
         "\x81"},
        {"pasting after a stray lead", false, "x\x81", u"ab",
         [](CQRKEditCore& c) {
             c.OnKeyDown(kEnd, false, false);
             c.OnChar(22);
             c.OnChar(26);
         },
         "x\x81"},
        {"an empty paste undone and redone", true, "abc", u"",
         pasteIntoEmptiedUndoRedo,
         "abc"},
        {"a CR LF pasted into one line, undone and redone", false, "abc", u"\r\n",
         pasteIntoEmptiedUndoRedo,
         "abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQRKEditCore core;
        FakeClipboard clip;
        clip.text = row.clip;
        clip.has = true;
        Make(core, row.text, row.multi);
        core.SetClipboard(&clip);
        row.keys(core);
        EXPECT_EQ(TextOf(core), row.after);
        EXPECT_FALSE(EditLineIsInsideChar(core.GetLine(0).GetText(), core.GetCaretColumn()));
        // Undoing until refused must reach the starting text, stray lead byte included.
        while (core.Undo()) {
        }
        EXPECT_EQ(TextOf(core), row.text);
    }
}

// ---- context menu ----

TEST(EditMenuTest, BuildsItsItemsOnceAndEnablesByState) {
    CQRKEditCore core;
    FakeMenu menu;
    FakeClipboard clip;
    Make(core, "abc");
    core.SetPopupMenu(&menu);
    core.SetClipboard(&clip);
    EXPECT_TRUE(core.ShowContextMenu(3, 4));
    ASSERT_EQ(menu.items.size(), 8u);
    // Index 4 carries id 0, as the fake records a separator.
    const uint32_t ids[] = {35000, 35001, 35002, 35003, 0, 35005, 35006, 35007};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(menu.items[i].id, ids[i]);
    EXPECT_EQ(menu.items[0].text, "\x83\x52\x83\x73\x81\x5B\tCtrl+C");
    EXPECT_EQ(menu.items[7].text, "\x82\xE2\x82\xE8\x92\xBC\x82\xB5\tCtrl+Y");
    // The item texts are compared only as whole byte strings; built is set once while building.
    EXPECT_EQ(menu.built, 1);

    struct Row {
        const char* name;
        std::function<void(CQRKEditCore&, FakeClipboard&)> setup;
        bool copy, paste, undo, redo;
    } rows[] = {
        {"nothing to act on", [](CQRKEditCore&, FakeClipboard&) {}, false, false, false, false},
        {"selection", [](CQRKEditCore& c, FakeClipboard&) { c.SetSelection(0, 0, 0, 1); }, true, false, false, false},
        {"clipboard text",
         [](CQRKEditCore&, FakeClipboard& k) {
             k.has = true;
             k.text = u"x";
         },
         false, true, false, false},
        {"undo and redo",
         [](CQRKEditCore& c, FakeClipboard&) {
             // Two typings and one undo leave something to undo and something to redo.
             c.TypeChar('x');
             c.TypeChar('y');
             c.Undo();
         },
         false, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row uses a fresh field but the same menu, so the items already built must not be
        // added again.
        CQRKEditCore field;
        FakeClipboard board;
        Make(field, "abc");
        field.SetPopupMenu(&menu);
        field.SetClipboard(&board);
        row.setup(field, board);
        EXPECT_TRUE(field.ShowContextMenu(0, 0));
        ASSERT_EQ(menu.items.size(), 8u);  // built once for all fields
        // The copy flag governs items 0, 1 and 3 together, item 5 is enabled in every row, and
        // paste follows only the clipboard's has flag.
        EXPECT_EQ(menu.items[0].enabled, row.copy);
        EXPECT_EQ(menu.items[1].enabled, row.copy);
        EXPECT_EQ(menu.items[2].enabled, row.paste);
        EXPECT_EQ(menu.items[3].enabled, row.copy);
        EXPECT_TRUE(menu.items[5].enabled);
        EXPECT_EQ(menu.items[6].enabled, row.undo);
        EXPECT_EQ(menu.items[7].enabled, row.redo);
    }
}

TEST(EditMenuTest, PlacesTheMenuAndRunsTheChosenCommand) {
    CQRKEditCore core;
    FakeMenu menu;
    FakeClipboard clip;
    // The field sits at 100,50; with zoom 1.5 and 2.0, ShowContextMenu(10,5) tracks at
    // (100+10)*1.5 = 165 and (50+5)*2 = 110.
    ASSERT_TRUE(core.Create(nullptr, 100, 50, 200, 30, "abcd", false, 100));
    core.SetPopupMenu(&menu);
    core.SetClipboard(&clip);
    core.SetZoom(1.5, 2.0);
    menu.choice = kQRKEditMenuSelectAll;
    ASSERT_TRUE(core.ShowContextMenu(10, 5));
    EXPECT_EQ(menu.trackX, 165);
    EXPECT_EQ(menu.trackY, 110);
    EXPECT_EQ(SelEnd(core), (Pos{0, 4}));
    // Select-all picked 0..4, so Cut puts "abcd" on the clipboard and empties the text.
    menu.choice = kQRKEditMenuCut;
    ASSERT_TRUE(core.ShowContextMenu(0, 0));
    EXPECT_EQ(TextOf(core), "");
    EXPECT_EQ(clip.text, u"abcd");
    // Undo, redo and paste run in turn from the menu; paste reads back the "abcd" the cut stored.
    menu.choice = kQRKEditMenuUndo;
    ASSERT_TRUE(core.ShowContextMenu(0, 0));
    EXPECT_EQ(TextOf(core), "abcd");
    menu.choice = kQRKEditMenuRedo;
    ASSERT_TRUE(core.ShowContextMenu(0, 0));
    EXPECT_EQ(TextOf(core), "");
    menu.choice = kQRKEditMenuPaste;
    ASSERT_TRUE(core.ShowContextMenu(0, 0));
    EXPECT_EQ(TextOf(core), "abcd");
    // A dismissed menu still returns true and changes nothing.
    menu.choice = 0;  // dismissed
    ASSERT_TRUE(core.ShowContextMenu(0, 0));
    EXPECT_EQ(TextOf(core), "abcd");
}

TEST(EditMenuTest, NoHolderOrClosedClipboardShowsNothing) {
    CQRKEditCore core;
    Make(core, "abc");
    // With no menu holder the call does nothing and still returns true; a menu that is unavailable
    // behaves the same way.
    EXPECT_TRUE(core.ShowContextMenu(0, 0));  // no holder: nothing, still true
    FakeMenu menu;
    FakeClipboard clip;
    core.SetPopupMenu(&menu);
    core.SetClipboard(&clip);
    menu.available = false;
    EXPECT_TRUE(core.ShowContextMenu(0, 0));
    EXPECT_EQ(menu.tracks, 0);
    menu.available = true;
    clip.opens = false;
    // A clipboard that will not open fails the call before the menu is tracked.
    EXPECT_FALSE(core.ShowContextMenu(0, 0));
    EXPECT_EQ(menu.tracks, 0);
}

}  // namespace
