// List windows and popups driven as the editor drives them: the host's key
// and mouse tables feed the standard logical inputs, the manager's input step
// moves the focus by clicks, and the tree's frame runs the windows.
#include "windows/widgets/ListWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windows/WindowsTestSupport.h"

namespace {

using Popup = QRKWTempSpriteListWindow;
using List = QRKWSpriteIconList;

// Passed unchanged to every window creation in this file; no test reads them back.
constexpr uint32_t kCopy = 0x70000001;
constexpr uint32_t kAlpha = 0x70000002;
// Windows virtual-key codes for Return, Escape and Down. Tap takes them, and
// DecidedHidesInTheSameFrame uses one as an index into the host key tables.
constexpr uint8_t kVkReturn = 0x0D;
constexpr uint8_t kVkEscape = 0x1B;
constexpr uint8_t kVkDown = 0x28;

// A frame whose resize can be made to fail.
class TestFrame : public QRKWFrame {
public:
    // When failResize is set, this returns false without calling the base, so the frame keeps its
    // old geometry. Otherwise the base resize alone decides the result.
    bool ResizeWindow(int32_t x, int32_t y, int32_t w, int32_t h) override {
        return !failResize && QRKWFrame::ResizeWindow(x, y, w, h);
    }
    bool failResize = false;
};

// A parent that can refuse its children's resizes.
class Parent : public IQRKWnd {
public:
    // Answering 0 to a resize query refuses it. Every other message, and the query while
    // refuseResize is clear, goes to the default handling.
    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override {
        if (code == kQRKMsgResizeQuery && refuseResize) return 0;
        return IQRKWnd::OnMessage(sender, code, first, second, point);
    }
    bool refuseResize = false;
};

// The headless base supplies mgr, the host input tables, the mouse position, Frame and Tap.
class ListWindowTest : public windows_test::HeadlessWindowsTest {
protected:
    ListWindowTest() : HeadlessWindowsTest(2, 2) {}

    void SetUp() override {
        HeadlessWindowsTest::SetUp();
        // Returns before creating the background if the base setup already failed, so no window is
        // made on a broken manager.
        if (HasFatalFailure()) return;
        // Something outside the popup to click on.
        ASSERT_TRUE(background.NewWindow(0, 0, 320, 240, &mgr, nullptr, kQRKLinkTopLevel, kCopy, 0, true, 128));
    }

    // A popup at (100, 20), 120 x 104, its list inset by 4 on each side
    // (112 x 96: six 16-pixel rows in view), created hidden, in single
    // selection, filled with `rows` rows.
    void MakePopup(Popup& popup, int32_t rows) {
        // In window coordinates the list ends at 4 + 112 = 116 across and 4 + 96 = 100 down. The
        // popup spans x 100 to 220 and y 20 to 124 on the screen.
        ASSERT_TRUE(popup.CreateFramed(100, 20, 120, 104, 4, 4, 112, 96, &mgr, nullptr, kQRKLinkTopLevel, kCopy,
                                       kAlpha, 0, false, 128, 128));
        List& list = popup.GetList();
        list.SetListMode(List::kSelectSingle);
        // Set to 1 here. The topRow checks in the scrolling tests assume this value.
        list.scrollUnit = 1;
        for (int32_t i = 0; i < rows; ++i) {
            List::ListFactor* row = popup.AddRow(List::kRowSelectable, nullptr, nullptr, nullptr);
            // Every row gets the same layout. The click and into-view arithmetic below counts rows
            // at 16 pixels each from the top of the list.
            row->SetLayout(QRKWListRowLayout{0, 16, 0, 16, 20, 80, 0}, nullptr, nullptr);
        }
    }

    // A click takes three frames. The first only moves the pointer, so the hover is seen first.
    // The second has the button pressed and held, and the third has it released.
    void Click(int32_t x, int32_t y) {
        mouseX = x;
        mouseY = y;
        Frame();  // the hover
        tables.mouse[0].pressed = tables.mouse[0].down = 1;
        Frame();
        tables.mouse[0].down = 0;
        tables.mouse[0].released = 1;
        Frame();
    }

    CQRKWnd background;
};

// A 30-row popup is five times taller than its view, which gives the scroll bar and the into-view
// checks something to work on.
TEST_F(ListWindowTest, CreatedHiddenAndPoppedUpShowsFrameAndListWithTheFocusOnTheList) {
    Popup popup;
    MakePopup(popup, 30);
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_EQ(popup.GetFirstChild(), &popup.GetList()) << "the list lies in front of the frame";
    EXPECT_EQ(popup.GetList().GetNext(), &popup.GetFrame());
    tagRECT r{};
    popup.GetList().GetRect(&r);
    // The list rectangle is relative to the window. Left is the inset 4, and bottom is 4 + 96 =
    // 100.
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(popup.GetFrame().GetWidth(), 120);

    // Without a selected row the cursor stays where it was.
    popup.GetList().cursor = 3;
    // Both flags are set before Popup so the next check shows that Popup clears them.
    popup.GetList().decided = popup.GetList().cancelled = true;
    ASSERT_TRUE(popup.Popup());
    EXPECT_FALSE(popup.GetList().decided || popup.GetList().cancelled) << "a popup starts with fresh flags";
    EXPECT_EQ(popup.GetList().cursor, 3);
    EXPECT_EQ(mgr.GetFocusWindow(), &popup.GetList());
    Frame();
    EXPECT_TRUE(popup.IsVisible());
    // Screen point (150, 60) falls inside the list, which spans x 104 to 216 and y 24 to 120.
    EXPECT_EQ(mgr.FindWindowAt(150, 60), &popup.GetList()) << "the list was created shown with its window";
    // Screen point (101, 21) lies inside the window but within the 4-pixel inset, so it hits the
    // frame and not the list.
    EXPECT_EQ(mgr.FindWindowAt(101, 21), &popup.GetFrame());
    EXPECT_TRUE(popup.GetList().GetScrollBar().IsCreated());

    // With a selected row the cursor goes there and into view.
    popup.ShowWindow(false);
    ASSERT_TRUE(popup.SelectRow(20));
    ASSERT_TRUE(popup.Popup());
    EXPECT_EQ(popup.GetList().cursor, 20);
    EXPECT_LE(popup.GetList().topRow, 20);
    // Together with the previous check, topRow lies between 15 and 20, so row 20 is among the six
    // rows in view.
    EXPECT_GT(popup.GetList().topRow + 6, 20);
    // A focus call on the window passes on to the list.
    mgr.SetFocusWindow(&background);
    // keepOpen is set before the focus moves away, so this frame does not hide the popup. Losing
    // the focus would otherwise close it, as the next test's table shows.
    popup.keepOpen = 1;
    Frame();
    // The focus is requested for the popup window itself, but the check expects the list to hold
    // it.
    mgr.SetFocusWindow(&popup);
    EXPECT_EQ(mgr.GetFocusWindow(), &popup.GetList());
}

TEST_F(ListWindowTest, PopupHidesOnDecideCancelAndFocusLossUnlessKeptOpen) {
    enum Action { kEnter, kEscape, kClickOutside, kClickFrame, kClickBar, kClickRow, kKeyDown };
    struct Case {
        const char* name;
        Action action;
        bool keepOpen;
        bool shown, decided, cancelled;
    };
    const Case cases[] = {
        {"Enter decides", kEnter, false, false, true, false},
        {"Esc cancels", kEscape, false, false, false, true},
        {"a click outside takes the focus away", kClickOutside, false, false, false, true},
        {"a click on the own frame", kClickFrame, false, true, false, false},
        {"a click on the own scroll bar", kClickBar, false, true, false, false},
        {"a click on a row decides it", kClickRow, false, false, true, false},
        {"a cursor key", kKeyDown, false, true, false, false},
        {"kept open: Enter", kEnter, true, true, true, false},
        {"kept open: Esc", kEscape, true, true, false, true},
        {"kept open: a click outside", kClickOutside, true, true, false, false},
    };
    for (const Case& c : cases) {
        Popup popup;
        MakePopup(popup, 30);
        popup.keepOpen = c.keepOpen ? 1 : 0;
        // The focus starts on the background so each hiding case can check that it returns there.
        ASSERT_TRUE(mgr.SetFocusWindow(&background));
        ASSERT_TRUE(popup.Popup()) << c.name;
        Frame();
        switch (c.action) {
            case kEnter: Tap(kVkReturn); break;
            case kEscape: Tap(kVkEscape); break;
            // Point (20, 20) is on the background, left of the popup's x range of 100 to 220.
            case kClickOutside: Click(20, 20); break;
            // x 101 lies in the 4-pixel strip between the window edge at 100 and the list at 104,
            // so the click lands on the frame.
            case kClickFrame: Click(101, 60); break;
            // The list's right edge is at 100 + 4 + 112 = 216. Eight pixels left of it, at x 208,
            // is where the scroll bar is hit.
            case kClickBar: Click(100 + 4 + 112 - 8, 60); break;
            // y = 61 is 5 pixels into the third row, which runs from 24 + 32 = 56 to 72. That is
            // why row 2 is expected to be selected.
            case kClickRow: Click(140, 20 + 4 + 2 * 16 + 5); break;
            case kKeyDown: Tap(kVkDown); break;
        }
        EXPECT_EQ(popup.IsVisible(), c.shown) << c.name;
        EXPECT_EQ(popup.GetList().decided, c.decided) << c.name;
        EXPECT_EQ(popup.GetList().cancelled, c.cancelled) << c.name;
        if (c.action == kClickRow) {
            EXPECT_EQ(popup.GetFirstSelected(), 2) << c.name;
        }
        if (!c.shown) {
            EXPECT_EQ(mgr.GetFocusWindow(), &background) << c.name << ": the focus goes back to where it was";
            // The owner takes the flags; a hidden popup raises nothing more.
            popup.GetList().decided = popup.GetList().cancelled = false;
            for (int i = 0; i < 3; ++i) Frame();
            EXPECT_FALSE(popup.GetList().cancelled) << c.name;
        }
        // Closing the popup, clearing the input tables and running one frame keeps each case's
        // popup and inputs from carrying into the next case.
        popup.Close();
        tables.Clear();
        Frame();
    }
}

TEST_F(ListWindowTest, DecidedHidesInTheSameFrame) {
    Popup popup;
    MakePopup(popup, 5);
    ASSERT_TRUE(popup.Popup());
    Frame();
    // The key is written straight into the tables with pressed and down in the same frame.
    // Deciding and hiding must therefore both happen within the single Frame that follows.
    tables.keyPressed[kVkReturn] = tables.keyDown[kVkReturn] = 1;
    Frame();
    EXPECT_TRUE(popup.GetList().decided);
    EXPECT_FALSE(popup.IsVisible());
    // Nothing was selected beforehand, and Enter selects row 0.
    EXPECT_EQ(popup.GetFirstSelected(), 0);
}

// Resizing moves list, window and frame; a failing step undoes the earlier
// ones, so false always leaves the old geometry.
TEST_F(ListWindowTest, ResizeKeepsTheEdgeDistancesAndUndoesFailedSteps) {
    enum Op { kResizeWindow, kResizeFramed };
    struct Case {
        const char* name;
        Op op;
        // lx to lh are used only by ResizeFramed, as the list rectangle inside the new window.
        int32_t x, y, w, h, lx, ly, lw, lh;
        bool refuseWindow, failFrame;
        bool ok;
        tagRECT window, list;  // afterwards, the list in the window
    };
    // This is the creation geometry: a window at (10, 10) of 120 by 104, and a list inset 4 on
    // every side. For example, growing to 200 by 150 keeps the 4-pixel distances, so the list ends
    // at (196, 146). A width of 8 leaves an empty list, while 7 is less than the 4 + 4 distances
    // and fails.
    const tagRECT oldWindow{10, 10, 130, 114}, oldList{4, 4, 116, 100};
    const Case cases[] = {
        {"grown, distances kept", kResizeWindow, 20, 30, 200, 150, 0, 0, 0, 0, false, false, true,
         {20, 30, 220, 180}, {4, 4, 196, 146}},
        {"down to the distances", kResizeWindow, 10, 10, 8, 8, 0, 0, 0, 0, false, false, true, {10, 10, 18, 18},
         {4, 4, 4, 4}},
        {"smaller than the distances", kResizeWindow, 10, 10, 7, 50, 0, 0, 0, 0, false, false, false, oldWindow,
         oldList},
        {"framed", kResizeFramed, 0, 0, 60, 50, 2, 3, 50, 40, false, false, true, {0, 0, 60, 50}, {2, 3, 52, 43}},
        {"framed: list wider than the window", kResizeFramed, 0, 0, 60, 50, 0, 0, 61, 40, false, false, false,
         oldWindow, oldList},
        {"framed: negative list size", kResizeFramed, 0, 0, 60, 50, 0, 0, -1, 40, false, false, false, oldWindow,
         oldList},
        {"framed: a cache too large", kResizeFramed, 0, 0, 20000, 300, 0, 0, 40, 40, false, false, false, oldWindow,
         oldList},
        {"framed: negative sizes", kResizeFramed, 0, 0, -1, -1, 0, 0, -5, -5, false, false, false, oldWindow,
         oldList},
        {"negative size (keeping distances)", kResizeWindow, 0, 0, -1, 50, 0, 0, 0, 0, false, false, false, oldWindow,
         oldList},
        {"the window step refused", kResizeFramed, 0, 0, 60, 50, 2, 3, 50, 40, true, false, false, oldWindow,
         oldList},
        {"the frame step failed", kResizeFramed, 0, 0, 60, 50, 2, 3, 50, 40, false, true, false, oldWindow, oldList},
        {"the frame step failed (keeping distances)", kResizeWindow, 20, 30, 200, 150, 0, 0, 0, 0, false, true, false,
         oldWindow, oldList},
    };
    for (const Case& c : cases) {
        Parent parent;
        // The popup is linked as this parent's child, so its resize query reaches
        // Parent::OnMessage and can be refused.
        ASSERT_TRUE(parent.NewWindow(0, 0, 320, 240, &mgr, nullptr, kQRKLinkTopLevel, kCopy, 0, true, 128));
        // TestFrame is used as the frame type so failResize can make the frame step fail.
        QRKWWindow_base<TestFrame, List> w;
        ASSERT_TRUE(w.CreateFramed(10, 10, 120, 104, 4, 4, 112, 96, &mgr, &parent, kQRKLinkChild, kCopy, kAlpha, 0,
                                   true, 128, 128))
            << c.name;
        parent.refuseResize = c.refuseWindow;
        w.GetFrame().failResize = c.failFrame;
        // Both calls must return false and leave the old geometry when any step fails. The checks
        // below compare against oldWindow and oldList in every failing case.
        const bool ok = c.op == kResizeWindow ? w.ResizeWindow(c.x, c.y, c.w, c.h)
                                              : w.ResizeFramed(c.x, c.y, c.w, c.h, c.lx, c.ly, c.lw, c.lh);
        EXPECT_EQ(ok, c.ok) << c.name;
        tagRECT wr{}, lr{};
        w.GetRect(&wr);
        w.GetList().GetRect(&lr);
        EXPECT_EQ(std::vector<int32_t>({wr.left, wr.top, wr.right, wr.bottom}),
                  std::vector<int32_t>({c.window.left, c.window.top, c.window.right, c.window.bottom}))
            << c.name;
        EXPECT_EQ(std::vector<int32_t>({lr.left, lr.top, lr.right, lr.bottom}),
                  std::vector<int32_t>({c.list.left, c.list.top, c.list.right, c.list.bottom}))
            << c.name;
        EXPECT_TRUE(w.GetFrame().IsCreated() && w.GetList().IsCreated()) << c.name;
        if (!c.failFrame) {
            EXPECT_EQ(w.GetFrame().GetWidth(), wr.right - wr.left) << c.name;
        }
    }
}

TEST_F(ListWindowTest, CreationFailuresLeaveNothingCreated) {
    QRKWListWindow<QRKWFrame> w;
    // A child link with no parent fails at the first step.
    EXPECT_FALSE(w.CreateFramed(0, 0, 100, 100, 0, 0, 50, 50, &mgr, nullptr, kQRKLinkChild, kCopy, kAlpha, 0, true,
                                128, 128))
        << "a child link without a parent";
    EXPECT_FALSE(w.IsCreated() || w.GetFrame().IsCreated() || w.GetList().IsCreated());
    // The list's cache cannot be made: the window is closed again.
    EXPECT_FALSE(w.CreateFramed(0, 0, 100, 100, 0, 0, 20000, 300, &mgr, nullptr, kQRKLinkTopLevel, kCopy, kAlpha, 0,
                                true, 128, 128));
    EXPECT_FALSE(w.IsCreated() || w.GetFrame().IsCreated() || w.GetList().IsCreated());
    // The background is still the first top-level window, so the failed creation left nothing
    // linked into the tree.
    EXPECT_EQ(mgr.GetFirstTopLevel(), &background);
}

TEST_F(ListWindowTest, RowOperationsAndReset) {
    Popup popup;
    MakePopup(popup, 3);
    // Without a group block, the start is -1 and the length 0.
    EXPECT_EQ(popup.groupStart, -1);
    EXPECT_EQ(popup.groupLength, 0);
    EXPECT_EQ(popup.GetFirstSelected(), -1);
    // The extra 0x100 bit is kept in the row's low 16 bits next to the two flags, and the row
    // becomes the first selected.
    popup.AddRow(List::kRowSelected | List::kRowSelectable | 0x100, nullptr, nullptr, nullptr);
    EXPECT_EQ(popup.GetFirstSelected(), 3);
    EXPECT_EQ(popup.GetItem(3)->GetFlags() & 0xFFFF, 0x103u);
    // The list is in single selection, so selecting row 1 drops row 3 and the count stays at 1.
    EXPECT_TRUE(popup.SelectRow(1));
    EXPECT_EQ(popup.GetFirstSelected(), 1);
    EXPECT_EQ(popup.GetList().GetSelectedCount(), 1);
    // Four rows exist (0 to 3), so 4 and -1 are refused.
    EXPECT_FALSE(popup.SelectRow(4));
    EXPECT_FALSE(popup.SelectRow(-1));
    try {
        popup.GetItem(4);
        ADD_FAILURE() << "a bad index throws";
    } catch (uint32_t index) {
        EXPECT_EQ(index, 4u);
    }
    try {
        popup.GetItem(-1);
        ADD_FAILURE() << "a negative index throws";
    } catch (uint32_t index) {
        EXPECT_EQ(index, 0xFFFFFFFFu);
    }

    popup.DeleteAllItems();
    EXPECT_EQ(popup.GetList().GetRowCount(), 0);
    EXPECT_EQ(popup.GetList().GetSelectedCount(), 0);
    EXPECT_EQ(popup.GetFirstSelected(), -1);
    // Emptying the list marks it for a new layout.
    EXPECT_TRUE(popup.GetList().relayoutNeeded);
    // The row added after emptying must come back with only the flags passed here.
    List::ListFactor* reused = popup.AddRow(List::kRowSelectable, nullptr, nullptr, nullptr);
    EXPECT_EQ(reused->GetFlags() & 0xFFFF, uint32_t(List::kRowSelectable)) << "a reused row starts afresh";

    // Reset: the frame lets go of its resource, the list is emptied; the
    // window stays in the tree.
    QRKWDRFillInfo frameResource;
    // A local resource is attached so the reset can be seen to detach it. After the reset the
    // frame reports a null resource.
    popup.GetFrame().SetDrawResource(&frameResource);
    EXPECT_TRUE(popup.ResetContents());
    EXPECT_EQ(popup.GetFrame().GetDrawResource(), nullptr);
    EXPECT_EQ(popup.GetList().GetRowCount(), 0);
    EXPECT_EQ(popup.GetList().GetListMode(), 0u);
    EXPECT_TRUE(popup.IsCreated());
}

// Selecting by name passes over the group block: a group named like an object
// is never the match, whichever comes first.
TEST_F(ListWindowTest, SelectByNamePassesOverTheGroupBlock) {
    Popup popup;
    MakePopup(popup, 0);
    // Rows 1 and 2 are the group block in most cases. Row 4 repeats row 1's text, and row 3 is the
    // starting selection.
    const char* texts[] = {"Master", "a", "b", "z", "a", "\x95\x5C"};
    for (const char* text : texts) {
        List::ListFactor* row = popup.AddRow(List::kRowSelectable, nullptr, nullptr, nullptr);
        QRKWDRFontInfo* label = nullptr;
        row->SetLayout(QRKWListRowLayout{0, 16, 0, 16, 20, 80, 0}, nullptr, &label);
        label->SetText(text);
    }
    struct Case {
        const char* what;
        int32_t groupStart, groupLength;
        const char* name;
        int32_t row;  // -1: no match
    };
    const Case cases[] = {
        {"the object, not the group before it", 1, 2, "a", 4},
        {"the first row lies outside the block", 1, 2, "Master", 0},
        {"a name only a group has", 1, 2, "b", -1},
        {"a two-byte name", 1, 2, "\x95\x5C", 5},
        {"no block: the first row of the text", -1, 0, "a", 1},
        {"a block from row 0 covers the first row", 0, 3, "Master", -1},
        {"a prefix is no match", -1, 0, "Mast", -1},
        {"the empty name", -1, 0, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popup.groupStart = c.groupStart;
        popup.groupLength = c.groupLength;
        // Before each case the selection and cursor are put back on row 3, so a miss can be seen
        // to leave them there.
        ASSERT_TRUE(popup.SelectRow(3));
        popup.GetList().cursor = 3;
        EXPECT_EQ(popup.SelectByName(c.name), c.row >= 0);
        // For example, "a" with the block at rows 1 and 2 skips row 1 and matches row 4. A miss
        // keeps row 3.
        const int32_t expected = c.row >= 0 ? c.row : 3;
        EXPECT_EQ(popup.GetFirstSelected(), expected) << "a miss keeps the selection";
        EXPECT_EQ(popup.GetList().GetSelectedCount(), 1);
        EXPECT_EQ(popup.GetList().cursor, expected);
    }

    popup.DeleteAllItems();
    // With no rows left, nothing can match.
    EXPECT_FALSE(popup.SelectByName("a")) << "an empty list";
}

TEST_F(ListWindowTest, SelectByNameScrollsTheRowIntoView) {
    Popup popup;
    MakePopup(popup, 0);
    for (int32_t i = 0; i < 30; ++i) {
        List::ListFactor* row = popup.AddRow(List::kRowSelectable, nullptr, nullptr, nullptr);
        QRKWDRFontInfo* label = nullptr;
        row->SetLayout(QRKWListRowLayout{0, 16, 0, 16, 20, 80, 0}, nullptr, &label);
        // Each row's text is its index, so "2" must match row 2 alone and not one of the rows "20"
        // to "29".
        label->SetText(std::to_string(i).c_str());
    }
    Frame();
    ASSERT_TRUE(popup.SelectByName("25"));
    EXPECT_LE(popup.GetList().topRow, 25);
    // As before, topRow lies between 20 and 25, so row 25 is among the six rows in view.
    EXPECT_GT(popup.GetList().topRow + 6, 25) << "six rows are in view";
    ASSERT_TRUE(popup.SelectByName("2"));
    // Row 2 lies above the view left by the previous step, so the list scrolls up until row 2
    // becomes the top row.
    EXPECT_EQ(popup.GetList().topRow, 2);
}

}  // namespace
