// The edit core's input over a tile font of exact boxes (fixed cells 10
// pixels wide, line height 21): the caret of column n lies at x = 10 n + 2, a
// click at x in (10 k, 10 k + 10] hits column k. Keys and characters go
// through the dispatcher the host's hook calls, with Shift read from a
// published host's key tables.
#include <gtest/gtest.h>

#include <string>

#include "host/ErrorQueue.h"
#include "host/HostContext.h"
#include "host/WindowCtrl.h"
#include "tests/host/FakeHostWindow.h"
#include "tests/host/text/TileFontTestSupport.h"
#include "tests/windows/edit/EditTestSupport.h"
#include "windows/edit/EditHost.h"

namespace {

using namespace edit_test;

constexpr uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kHome = 0x24, kEnd = 0x23;
constexpr uint32_t kPageDown = 0x22, kPageUp = 0x21, kApps = 0x5D;
// "あ" and "日本" in code page 932.
const std::string kA = "\x82\xa0";
const std::string kNihon = "\x93\xfa\x96\x7b";

// An input method that records what the core asks and answers a result.
class RecordingIme final : public IQRKEditIme {
public:
    void SetCompositionPoint(int32_t x, int32_t y) override {
        pointX = x;
        pointY = y;
        ++placements;
    }
    void SetCompositionFontHeight(int32_t h) override { fontHeight = h; }
    bool GetResultString(CUStr_base<64>& out) override {
        if (!hasResult) return false;
        out.Assign(result.c_str());
        return true;
    }
    std::u16string result;
    bool hasResult = true;
    int32_t pointX = -1, pointY = -1, placements = 0, fontHeight = 0;
};

class EditInputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tilefont_test::MakeFont(font, 10, 23, 0, 6));
        previous = QRKCurrentHost();
        context.host = &host;
        context.errorQueue = &host.GetErrorQueue();
        QRKPublishHost(&context);
    }
    void TearDown() override { QRKPublishHost(previous); }

    void Make(CQRKEditCore& core, const char* text, bool multi = true, int32_t width = 200, int32_t height = 63) {
        ASSERT_TRUE(core.Create(&font, 0, 0, width, height, "", multi, 100));
        ASSERT_TRUE(core.SetText(text));
        core.SetTextChanged(false);
    }
    // A key press as the hook hands it over, with Shift held or not.
    void Key(CQRKEditCore& core, uint32_t vk, bool shift = false) {
        host.GetInputTables().keyDown[0x10] = shift ? 1 : 0;
        platform::WindowMessage m{platform::WM_KEYDOWN, vk, 0, nullptr, nullptr, 0};
        core.HandleMessage(nullptr, m);
        host.GetInputTables().keyDown[0x10] = 0;
    }
    void Char(CQRKEditCore& core, uintptr_t code) {
        platform::WindowMessage m{platform::WM_CHAR, code, 0, nullptr, nullptr, 0};
        core.HandleMessage(nullptr, m);
    }

    CQRKTileFontCore font;
    hosttest::FakeHostWindow window;
    CQRKWindowCtrl host{window};
    QRKHostContext context;
    QRKHostContext* previous = nullptr;
};

TEST_F(EditInputTest, CaretKeysStepOverTwoByteCharactersAndLines) {
    struct Case {
        const char* name;
        std::string text;
        Pos from;
        uint32_t key;
        Pos to;
    };
    const Case cases[] = {
        {"left over a two-byte character", kA + "b", {0, 2}, kLeft, {0, 0}},
        {"left from a line start to the previous end", "abc\nd", {1, 0}, kLeft, {0, 3}},
        {"left at the very start stays", "abc", {0, 0}, kLeft, {0, 0}},
        {"right over a two-byte character", "b" + kA + "c", {0, 1}, kRight, {0, 3}},
        {"right from a line end to the next start", "ab\ncd", {0, 2}, kRight, {1, 0}},
        {"right at the very end stays", "ab\ncd", {1, 2}, kRight, {1, 2}},
        {"home", "abc", {0, 2}, kHome, {0, 0}},
        {"end", "a" + kA, {0, 1}, kEnd, {0, 3}},
        {"up keeps the pixel x", "abcdef\nxy\nabcdef", {2, 4}, kUp, {1, 2}},
        {"down keeps the pixel x", "abcdef\nabcdef", {0, 4}, kDown, {1, 4}},
        {"down into the line below the view", "0\n1\n2\n3\n4", {2, 1}, kDown, {3, 1}},
        {"up on the first line stays", "ab\ncd", {0, 1}, kUp, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQRKEditCore core;
        Make(core, c.text.c_str());
        ASSERT_TRUE(core.MoveCaret(c.from.line, c.from.column));
        Key(core, c.key);
        EXPECT_EQ(Caret(core), c.to);
        EXPECT_FALSE(core.HasSelection());
        EXPECT_EQ(TextOf(core), c.text);
    }
}

TEST_F(EditInputTest, ShiftExtendsTheSelectionFromTheEndThatHeldTheCaret) {
    CQRKEditCore core;
    Make(core, "abcdef\nghij");
    ASSERT_TRUE(core.MoveCaret(0, 2));
    Key(core, kRight, true);
    Key(core, kRight, true);
    EXPECT_EQ(SelStart(core), (Pos{0, 2}));
    EXPECT_EQ(SelEnd(core), (Pos{0, 4}));
    // Back past the anchor: the end moves and the selection is put in order.
    Key(core, kHome, true);
    EXPECT_EQ(SelStart(core), (Pos{0, 0}));
    EXPECT_EQ(SelEnd(core), (Pos{0, 2}));
    Key(core, kDown, true);
    EXPECT_EQ(Caret(core), (Pos{1, 0}));
    EXPECT_EQ(SelStart(core), (Pos{0, 2}));
    EXPECT_EQ(SelEnd(core), (Pos{1, 0}));
    // Without Shift any caret key clears it.
    Key(core, kLeft);
    EXPECT_FALSE(core.HasSelection());
}

TEST_F(EditInputTest, VerticalAndPageKeysDoNothingInASingleLineField) {
    CQRKEditCore core;
    Make(core, "abc", false);
    ASSERT_TRUE(core.MoveCaret(0, 1));
    for (uint32_t key : {kUp, kDown, kPageUp, kPageDown, 0x0Du}) {
        Key(core, key);
        EXPECT_EQ(Caret(core), (Pos{0, 1}));
        EXPECT_EQ(TextOf(core), "abc");
        EXPECT_EQ(core.GetTopLine(), 0);
    }
}

TEST_F(EditInputTest, PageDownMovesTheViewAndKeepsTheCaretAtItsPoint) {
    CQRKEditCore core;
    // 63 pixels: three rows, so a page moves two lines.
    Make(core, "0a\n1a\n2a\n3a\n4a\n5a\n6a");
    ASSERT_TRUE(core.MoveCaret(1, 1));
    core.SetSelection(0, 0, 0, 1);
    Key(core, kPageDown);
    EXPECT_EQ(core.GetTopLine(), 2);
    EXPECT_EQ(Caret(core), (Pos{3, 1}));
    EXPECT_EQ(SelEnd(core), (Pos{0, 1}));  // the selection is left alone
    Key(core, kPageDown);
    Key(core, kPageDown);
    EXPECT_EQ(core.GetTopLine(), 6);  // not past the last line
    Key(core, kPageUp);
    EXPECT_EQ(core.GetTopLine(), 4);
}

TEST_F(EditInputTest, CharactersTypeAndTheCtrlCodesRunTheirCommands) {
    CQRKEditCore core;
    Make(core, "xy");
    ASSERT_TRUE(core.MoveCaret(0, 1));
    Char(core, 'A');
    EXPECT_EQ(TextOf(core), "xAy");
    EXPECT_TRUE(core.IsTextChanged());
    // Backspace, Tab, Return, Escape, DEL and bytes above 126 type nothing here.
    for (uintptr_t code : {8u, 9u, 13u, 27u, 127u, 0xB1u, 0u}) Char(core, code);
    EXPECT_EQ(TextOf(core), "xAy");
    // A unit beyond one byte is not read by its low byte: U+3001 is not Ctrl+A,
    // U+0141 is not "A".
    Char(core, 0x3001);
    Char(core, 0x0141);
    EXPECT_EQ(TextOf(core), "xAy");
    EXPECT_FALSE(core.HasSelection());
    // The key message of Z does nothing by itself; character 26 undoes.
    Key(core, 'Z');
    EXPECT_EQ(TextOf(core), "xAy");
    Char(core, 26);
    EXPECT_EQ(TextOf(core), "xy");
    Char(core, 25);
    EXPECT_EQ(TextOf(core), "xAy");
    Char(core, 1);
    EXPECT_EQ(SelStart(core), (Pos{0, 0}));
    EXPECT_EQ(SelEnd(core), (Pos{0, 3}));
    FakeClipboard clipboard;
    core.SetClipboard(&clipboard);
    Char(core, 3);
    EXPECT_EQ(clipboard.text, u"xAy");
    Char(core, 24);
    EXPECT_EQ(TextOf(core), "");
    Char(core, 22);
    Char(core, 22);
    EXPECT_EQ(TextOf(core), "xAyxAy");
}

TEST_F(EditInputTest, EditingKeysGoThroughTheDispatcherWithShift) {
    CQRKEditCore core;
    Make(core, "ab\n\t\tcd");
    ASSERT_TRUE(core.MoveCaret(0, 2));
    // Shift+Delete joins the next line keeping its tabs; Delete drops them.
    Key(core, 0x2E, true);
    EXPECT_EQ(TextOf(core), "ab\t\tcd");
    Char(core, 26);
    EXPECT_EQ(TextOf(core), "ab\n\t\tcd");
    Key(core, kUp);
    Key(core, kEnd);
    Key(core, 0x2E);
    EXPECT_EQ(TextOf(core), "abcd");
    Key(core, 0x08);
    EXPECT_EQ(TextOf(core), "acd");
    Key(core, 0x0D);
    EXPECT_EQ(TextOf(core), "a\ncd");
    Key(core, 0x09);
    EXPECT_EQ(TextOf(core), "a\n\tcd");
}

TEST_F(EditInputTest, WheelScrollsThreeLinesANotchTowardsTheStartForPositiveDeltas) {
    struct Case {
        int32_t top, delta, expected;
    };
    const Case cases[] = {
        {0, -120, 3}, {5, 40, 4}, {5, 20, 5}, {5, 120, 2}, {1, 240, 0}, {8, -240, 9}, {0, -2147483647 - 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " " << c.delta);
        CQRKEditCore core;
        Make(core, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
        core.SetTopLine(c.top);
        core.RebuildRows();
        EXPECT_TRUE(core.OnMouseWheel(c.delta));
        EXPECT_EQ(core.GetTopLine(), c.expected);
        EXPECT_EQ(Caret(core), (Pos{0, 0}));
        EXPECT_EQ(*core.GetRows().GetAt(0), static_cast<unsigned long>(c.expected));
    }
    CQRKEditCore single;
    Make(single, "abc", false);
    single.OnMouseWheel(-360);
    EXPECT_EQ(single.GetTopLine(), 0);
}

TEST_F(EditInputTest, ClicksPlaceTheCaretAndShiftClicksExtend) {
    CQRKEditCore core;
    Make(core, "abcdef\nghijkl");
    // The right half of a character still puts the caret before it.
    EXPECT_TRUE(core.OnLButtonDown(38, 5, false, false));
    EXPECT_EQ(Caret(core), (Pos{0, 3}));
    EXPECT_EQ(core.GetDragMode(), 1);
    EXPECT_TRUE(core.OnLButtonUp(38, 5, false, false));
    EXPECT_EQ(core.GetDragMode(), 0);
    EXPECT_FALSE(core.HasSelection());
    EXPECT_TRUE(core.OnLButtonDown(15, 25, true, false));
    EXPECT_EQ(SelStart(core), (Pos{0, 3}));
    EXPECT_EQ(SelEnd(core), (Pos{1, 1}));
    EXPECT_EQ(core.GetDragMode(), 0);
    // A second Shift+click before the start moves the start (the caret was at the end).
    EXPECT_TRUE(core.OnLButtonDown(5, 5, true, false));
    EXPECT_EQ(SelStart(core), (Pos{0, 0}));
    EXPECT_EQ(SelEnd(core), (Pos{0, 3}));
    // Outside the text area nothing is hit and nothing changes.
    EXPECT_FALSE(core.OnLButtonDown(-1, 5, false, false));
    EXPECT_FALSE(core.OnLButtonDown(5, 64, false, false));
    EXPECT_EQ(SelEnd(core), (Pos{0, 3}));
}

TEST_F(EditInputTest, DraggingSelectsFromTheAnchorAndAutoScrolls) {
    CQRKEditCore core;
    Make(core, "0abc\n1abc\n2abc\n3abc\n4abc\n5abc");
    core.SetTopLine(3);
    core.RebuildRows();
    ASSERT_TRUE(core.OnLButtonDown(25, 5, false, false));  // (3, 2)
    EXPECT_TRUE(core.OnMouseMove(15, 30));
    EXPECT_EQ(SelStart(core), (Pos{3, 2}));
    EXPECT_EQ(SelEnd(core), (Pos{4, 1}));
    // 20 pixels above the area: one line per processed move.
    EXPECT_TRUE(core.OnMouseMove(5, -20));
    EXPECT_EQ(core.GetTopLine(), 2);
    EXPECT_TRUE(core.OnMouseMove(5, -20));
    EXPECT_EQ(core.GetTopLine(), 1);
    EXPECT_EQ(SelStart(core), (Pos{1, 0}));
    EXPECT_EQ(SelEnd(core), (Pos{3, 2}));
    // Within 16 pixels nothing scrolls and a point left of the area hits nothing.
    EXPECT_FALSE(core.OnMouseMove(-5, 5));
    EXPECT_EQ(core.GetTopLine(), 1);
    core.OnLButtonUp(5, 5, false, false);
    EXPECT_EQ(core.GetDragMode(), 0);
    // Without a drag the pointer changes nothing.
    EXPECT_TRUE(core.OnMouseMove(45, 45));
    EXPECT_EQ(SelStart(core), (Pos{1, 0}));
}

TEST_F(EditInputTest, DraggingASelectionMovesOrCopiesIt) {
    struct Case {
        const char* name;
        bool ctrl;
        int32_t releaseX, releaseY;
        const char* text;
    };
    // "ab" of line 0 selected, pressed inside it.
    const Case cases[] = {
        {"move to a later line", false, 15, 44, "cd\nef\ngabh"},
        {"copy to a later line", true, 15, 44, "abcd\nef\ngabh"},
        {"move within the line", false, 35, 5, "cabd\nef\ngh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQRKEditCore core;
        Make(core, "abcd\nef\ngh");
        core.SetSelection(0, 0, 0, 2);
        ASSERT_TRUE(core.OnLButtonDown(5, 5, false, false));
        EXPECT_EQ(core.GetDragMode(), 2);
        EXPECT_TRUE(core.OnMouseMove(c.releaseX, c.releaseY));
        EXPECT_TRUE(core.HasSelection());  // the caret shows the drop point
        EXPECT_TRUE(core.OnLButtonUp(c.releaseX, c.releaseY, false, c.ctrl));
        EXPECT_EQ(TextOf(core), c.text);
        EXPECT_EQ(core.GetDragMode(), 0);
        CStr_base<64> selected;
        ASSERT_TRUE(core.GetSelectedText(selected));
        EXPECT_STREQ(selected.GetText(), "ab");
        EXPECT_TRUE(core.Undo());
        EXPECT_EQ(TextOf(core), "abcd\nef\ngh");
    }
}

TEST_F(EditInputTest, AClickIntoTheSelectionClearsItOnlyWithoutDragging) {
    CQRKEditCore core;
    Make(core, "abcdef");
    core.SetSelection(0, 1, 0, 5);
    ASSERT_TRUE(core.OnLButtonDown(25, 5, false, false));
    EXPECT_TRUE(core.OnLButtonUp(35, 5, false, false));  // released elsewhere inside
    EXPECT_TRUE(core.HasSelection());
    ASSERT_TRUE(core.OnLButtonDown(25, 5, false, false));
    EXPECT_TRUE(core.OnLButtonUp(25, 5, false, false));
    EXPECT_FALSE(core.HasSelection());
    EXPECT_EQ(TextOf(core), "abcdef");
}

TEST_F(EditInputTest, ImeResultGoesInAtTheCaretAndMovesTheCompositionWindow) {
    CQRKEditCore core;
    Make(core, "abcd");
    core.SetScreenOrigin(100, 50);
    core.SetZoom(2.0, 1.5);
    ASSERT_TRUE(core.MoveCaret(0, 1));
    core.SetSelection(0, 1, 0, 3);
    RecordingIme ime;
    core.OnImeStartComposition(&ime);
    EXPECT_TRUE(core.IsComposing());
    EXPECT_EQ(ime.pointX, (100 + 12) * 2);
    EXPECT_EQ(ime.pointY, 75);
    EXPECT_EQ(ime.fontHeight, int32_t((23 - 4) * 1.5));
    EXPECT_FALSE(core.IsCompositionFontPending());
    // Only a message with a result inserts.
    ime.result = u"\u65e5\u672c";
    core.OnImeComposition(&ime, 0, platform::GCS_COMPSTR);
    EXPECT_EQ(TextOf(core), "abcd");
    core.OnImeComposition(&ime, 0, platform::GCS_RESULTSTR | platform::GCS_COMPSTR);
    EXPECT_EQ(TextOf(core), "a" + kNihon + "d");
    EXPECT_EQ(Caret(core), (Pos{0, 5}));
    EXPECT_FALSE(core.HasSelection());
    EXPECT_EQ(ime.pointX, (100 + 52) * 2);
    // Characters without a code-page-932 form become "?".
    ime.result = u"\U0001F600x";
    core.OnImeComposition(&ime, 0, platform::GCS_RESULTSTR);
    EXPECT_EQ(TextOf(core), "a" + kNihon + "?x" + "d");
    core.OnImeEndComposition();
    EXPECT_FALSE(core.IsComposing());
    // Undo: the insertion, then the selection's text comes back.
    EXPECT_TRUE(core.Undo());
    EXPECT_TRUE(core.Undo());
    EXPECT_TRUE(core.Undo());
    EXPECT_EQ(TextOf(core), "abcd");
}

TEST_F(EditInputTest, ImeResultsBeyondTheLimitAreRefusedWholeAndReported) {
    CQRKEditCore core;
    Make(core, "ab");
    RecordingIme ime;
    // Longer than the old 2048 units and within the limit: all of it goes in.
    ime.result.assign(5000, u'x');
    core.OnImeComposition(&ime, 0, platform::GCS_RESULTSTR);
    EXPECT_EQ(TextOf(core).size(), 5002u);
    ime.result.assign(kQRKEditImeResultLimit + 1, u'y');
    core.OnImeComposition(&ime, 0, platform::GCS_RESULTSTR);
    EXPECT_EQ(TextOf(core).size(), 5002u);
    EXPECT_TRUE(host.GetErrorQueue().HasPending());
    // A result that cannot be read inserts nothing.
    ime.hasResult = false;
    core.OnImeComposition(&ime, 0, platform::GCS_RESULTSTR);
    EXPECT_EQ(TextOf(core).size(), 5002u);
}

TEST_F(EditInputTest, ASingleLineFieldKeepsItsSelectionForAResultWithALineBreak) {
    CQRKEditCore core;
    Make(core, "abc", false);
    core.SetSelection(0, 0, 0, 2);
    RecordingIme ime;
    ime.result = u"x\ny";
    core.OnImeComposition(&ime, 0, platform::GCS_RESULTSTR);
    EXPECT_EQ(TextOf(core), "abc");
    EXPECT_TRUE(core.HasSelection());
    EXPECT_EQ(core.GetUndoCount(), 0u);
}

TEST_F(EditInputTest, TheApplicationKeyAndTheRightButtonOpenTheMenuOnlyWithAHolder) {
    CQRKEditCore core;
    Make(core, "abc");
    core.SetScreenOrigin(10, 20);
    platform::WindowMessage up{platform::WM_KEYUP, kApps, 0, nullptr, nullptr, 0};
    EXPECT_TRUE(core.HandleMessage(nullptr, up));  // no holder: nothing shown
    EXPECT_TRUE(core.OnRButtonUp(5, 5, false, false));
    FakeMenu menu;
    core.SetPopupMenu(&menu);
    core.HandleMessage(nullptr, up);
    EXPECT_EQ(menu.tracks, 1);
    EXPECT_EQ(menu.trackX, 10);
    EXPECT_EQ(menu.trackY, 20);
    menu.choice = kQRKEditMenuSelectAll;
    core.OnRButtonUp(30, 4, false, false);
    EXPECT_EQ(menu.tracks, 2);
    EXPECT_EQ(menu.trackX, 40);
    EXPECT_EQ(SelEnd(core), (Pos{0, 3}));
}

TEST_F(EditInputTest, TheHostSharedMenuIsMadeOnceAndGoesWithTheTeardown) {
    QRKSharedPopupMenu holder(&host);
    // The fake window makes no menus.
    EXPECT_FALSE(holder.Get());
    EXPECT_EQ(holder.GetMenu(), nullptr);
    EXPECT_EQ(holder.Track(0, 0), 0u);
}

}  // namespace
