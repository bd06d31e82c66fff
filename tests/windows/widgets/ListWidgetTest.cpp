// The list widget driven as the editor drives it: the host's key and mouse
// tables feed the standard logical inputs, the window manager's input step
// sends hover and wheel messages, and the tree's frame runs the list.
#include "windows/widgets/ListWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/windows/WindowsTestSupport.h"

namespace {

using List = QRKWFillIconList;
using Row = List::ListFactor;

// Drives fill-icon lists, a factor-row list and a sprite-icon list through the headless fixture.
// Its helpers (Create, AddFillRow, Click, Wheel, MoveMouse) either write the fixture's host tables
// and run Frame, or call the list's own methods and messages directly. The tests then check the
// cursor, scroll position, top row, scroll bar, cursor window, selection marks and cache pixels.
// The host tables, the pointer position and the manager outlive each test case, so tests clear
// `tables.wheel` after a turn and park the pointer at (300, 230) again. The last test replays
// random sessions against ListModel, which predicts every checked value frame by frame.
constexpr uint8_t kVkReturn = 0x0D;
constexpr uint8_t kVkEscape = 0x1B;
constexpr uint8_t kVkPageUp = 0x21;
constexpr uint8_t kVkPageDown = 0x22;
constexpr uint8_t kVkLeft = 0x25;
constexpr uint8_t kVkUp = 0x26;
constexpr uint8_t kVkRight = 0x27;
constexpr uint8_t kVkDown = 0x28;

constexpr uint32_t kAlpha = 0x70000002;
// The row flag AddFillRow passes by default; rows built without it are refused by SelectAtCursor
// and take the disabled state resource.
constexpr uint32_t kSelectable = List::kRowSelectable;

// A resource that draws nothing and counts its draws and the rectangles.
class CountingResource : public IQRKDrawResource {
public:
    // Draws nothing, but keeps the number of calls and the y and height of the last call, so a
    // test can see which rows a frame drew and where; x and w are ignored and every call reports
    // success.
    bool Draw(int32_t x, int32_t y, int32_t w, int32_t h, CSprite&, uint32_t, CQRKDRConnector*) override {
        ++draws;
        lastY = y;
        lastH = h;
        (void)x;
        (void)w;
        return true;
    }
    // Change polling goes to the embedded counter; the fourth out-parameter is never written.
    bool PollChange(CQRKDRConnector& c, bool allow, int32_t& changed, uint8_t&) override {
        return counter.PollChange(c, allow, changed);
    }
    bool OnConnect(CQRKDRConnector& c) override { return counter.OnConnect(c); }
    // Reset to zero by the scroll-drawing test before each step, so each step reads only its own
    // frame's draws.
    int32_t draws = 0;
    int32_t lastY = 0;
    int32_t lastH = 0;
    CQRKChangeCounter counter;
};

// A plain parent that records the wheel and mouse messages reaching it.
class ParentWnd : public IQRKWnd {
public:
    // Counts wheel and mouse-moved messages and then passes them to the base handler, so the
    // window keeps its default handling while the test sees what arrived.
    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override {
        if (code == kQRKMsgWheel) ++wheels;
        if (code == kQRKMsgMouseMoved) ++moves;
        return IQRKWnd::OnMessage(sender, code, first, second, point);
    }
    int32_t wheels = 0;
    int32_t moves = 0;
};

// The fixture passes 300 and 230 to the headless base; the tests park the pointer at that same
// point to keep it off every list.
class ListWidget : public windows_test::HeadlessWindowsTest {
protected:
    ListWidget() : HeadlessWindowsTest(300, 230) {}

    // A list with no parent is linked as a top-level window and one with a parent as its child;
    // every other window argument is the same for all lists.
    bool Create(List& list, int32_t x, int32_t y, int32_t w, int32_t h, IQRKWnd* parent = nullptr) {
        return list.NewWindow(x, y, w, h, &mgr, parent, parent != nullptr ? kQRKLinkChild : kQRKLinkTopLevel,
                              kAlpha, 0, true, 128);
    }

    // A fill row `height` pixels high (content; margins come on top).
    static Row* AddFillRow(List& list, int32_t height, uint32_t colour, uint32_t flags = kSelectable) {
        // The row starts with no selected, normal or disabled resources, so AddFillRow only sets
        // the content layout: SetLayout returns the fill icon through `icon`, and the text part is
        // declined with nullptr.
        Row* row = list.AddRow(flags, nullptr, nullptr, nullptr);
        QRKWDRFillInfo* icon = nullptr;
        row->SetLayout(QRKWListRowLayout{0, 4096, 0, height, 0, 0, 0}, &icon, nullptr);
        icon->colour = colour;
        // Counting the colour write as a change is what makes a row already on screen draw again;
        // the scroll-drawing test uses the same two steps to dirty a visible row.
        icon->Changes().Increment();
        return row;
    }
    static void AddRows(List& list, const std::vector<int32_t>& heights) {
        // The colour grows by 0x010203 before each row, so the first row is 0x111213 and every
        // later row differs from the ones before it.
        uint32_t colour = 0x101010;
        for (int32_t h : heights) AddFillRow(list, h, colour += 0x010203);
    }

    // Two frames make one click: first pressed and down at the point, then down cleared and
    // released set.
    void Click(int32_t x, int32_t y) {
        mouseX = x;
        mouseY = y;
        tables.mouse[0].pressed = 1;
        tables.mouse[0].down = 1;
        Frame();
        tables.mouse[0].down = 0;
        tables.mouse[0].released = 1;
        Frame();
    }
    // The wheel amount stays in the host table after this frame; callers set `tables.wheel` back
    // to 0 so later frames do not turn the wheel again.
    void Wheel(int32_t amount) {
        tables.wheel = amount;
        Frame();
    }
    void MoveMouse(int32_t x, int32_t y) {
        mouseX = x;
        mouseY = y;
        Frame();
    }
};

// Sends the wheel straight to the list, bypassing the manager's input step, with a point one pixel
// inside the list's top-left corner.
void SendWheel(List& list, int32_t amount) {
    int32_t point[2] = {list.GetX() + 1, list.GetY() + 1};
    list.OnMessage(nullptr, kQRKMsgWheel, amount, 0, point);
}

// Counts the per-row selected marks so the list's cached count and its first-selected index can be
// checked against them.
uint32_t CountSelectedBits(List& list) {
    uint32_t n = 0;
    for (int32_t i = 0; i < list.GetRowCount(); ++i) n += list.GetAt(i)->IsSelected() ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- edge cases

TEST_F(ListWidget, AnEmptyListKeepsCursorAndViewAtZero) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 60));
    list.SetListMode(List::kSelectSingle | List::kModeWrap);
    list.SetFocus();
    // Cursor and top row start out of range on an empty list; the frame must bring the cursor back
    // to 0.
    list.cursor = 5;
    list.topRow = 3;
    // Paints the cache with a non-zero colour so the check below proves that the frame cleared the
    // exposed strip, not just left it blank.
    list.GetCache().FillRect(0, 0, 100, 60, 0xFF123456u);
    Frame();
    EXPECT_EQ(list.cursor, 0);
    EXPECT_FALSE(list.GetScrollBar().IsCreated());
    ASSERT_TRUE(list.GetCursorWindow().IsCreated());
    // The exposed strip of an empty list is cleared.
    for (int32_t y = 0; y < 60; y += 7)
        for (int32_t x = 0; x < 100; x += 9) ASSERT_EQ(*list.GetCache().PixelAt(x, y), 0u) << x << "," << y;
    // With no rows, ScrollToCursor resets both the pixel position and the top row, even from a
    // non-zero scroll.
    list.scrollPos = 40;
    list.ScrollToCursor();
    EXPECT_EQ(list.scrollPos, 0);
    EXPECT_EQ(list.topRow, 0);

    // Every key leaves the cursor at 0; the cursor window stays where it is.
    list.GetCursorWindow().MoveWindow(7, 9);
    // Vertical steps, pages and the horizontal keys (which page in one column) all have no row to
    // reach.
    for (uint8_t vk : {kVkDown, kVkUp, kVkPageDown, kVkPageUp, kVkLeft, kVkRight}) {
        Tap(vk);
        EXPECT_EQ(list.cursor, 0) << int(vk);
    }
    EXPECT_TRUE(list.GetCursorWindow().IsCreated());
    EXPECT_EQ(list.GetCursorWindow().GetX(), 7);
    EXPECT_EQ(list.GetCursorWindow().GetY(), 9);
    // Single selection needs a selectable row under the cursor to decide, while cursor-only mode
    // decides with no row at all.
    Tap(kVkReturn);
    EXPECT_FALSE(list.decided) << "single selection decides nothing without a row";
    list.SetListMode(List::kSelectCursorOnly);
    Tap(kVkReturn);
    EXPECT_TRUE(list.decided);

    // Without a selection mode the line step of pixel scrolling does nothing.
    list.SetListMode(List::kSelectNone);
    list.scrollPos = 0;
    // CursorDown with no selection mode would step the view by a line in pixel scrolling, but an
    // empty list has nothing to step over.
    list.CursorDown(true);
    EXPECT_EQ(list.scrollPos, 0);
    Frame();
    EXPECT_FALSE(list.GetCursorWindow().IsCreated()) << "no cursor window without a selection mode";
}

// Random adds, selections, mode changes, clears, resets and frames; after every step the cached
// selected count and first-selected index must match a recount of the row marks.
TEST_F(ListWidget, SelectedCountEqualsSelectedBitsAfterRandomOperations) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 80, 80));
    std::mt19937 rng(12345);
    for (int32_t step = 0; step < 4000; ++step) {
        const int32_t n = list.GetRowCount();
        // `rng() % (n + 2)` gives 0 ... n + 1, so the index runs from -1 to n and covers both
        // out-of-range ends; with n = 0 it is only ever -1 or 0, both invalid.
        const int32_t index = int32_t(rng() % uint32_t(n + 2)) - 1;  // includes -1 and n
        switch (rng() % 9) {
            case 0:
            case 1:
                // Flags come from the two low random bits, so rows differ in the low flag bits
                // they carry.
                AddFillRow(list, 5, 0x112233, rng() & 3);
                break;
            case 2:
                // SelectOnly and SetSelected return true only for an index inside the rows.
                EXPECT_EQ(list.SelectOnly(index), index >= 0 && index < n);
                break;
            case 3:
                EXPECT_EQ(list.SetSelected(index, (rng() & 1) != 0), index >= 0 && index < n);
                break;
            case 4:
            case 5:
                // Modes 1 to 3 are the non-zero selection values ListModel also uses; the cursor
                // is set to a possibly invalid index before SelectAtCursor.
                list.SetListMode(1 + rng() % 3);
                list.cursor = index;
                list.SelectAtCursor();
                break;
            case 6:
                if (rng() % 8 == 0) list.RemoveAllRows();
                break;
            case 7:
                if (rng() % 30 == 0) list.ResetContents();
                break;
            default:
                // Half of these frames are passed false for the drawing argument.
                Frame(rng() % 2 == 0);
                break;
        }
        ASSERT_EQ(uint32_t(list.GetSelectedCount()), CountSelectedBits(list)) << "step " << step;
        int32_t first = -1;
        for (int32_t i = 0; i < list.GetRowCount() && first < 0; ++i)
            if (list.GetAt(i)->IsSelected()) first = i;
        ASSERT_EQ(list.GetFirstSelected(), first) << "step " << step;
    }
}

TEST_F(ListWidget, CursorStepsAndWrapAround) {
    // Each case builds a fresh list, sets the column count, mode and cursor, makes one call and
    // checks the cursor; `fresh` tells the step call whether the key was newly pressed or held.
    struct Case {
        const char* name;
        uint32_t mode;
        int32_t columns;
        int32_t rows;
        int32_t start;
        int32_t key;  // 0 up, 1 down, 2 left, 3 right
        bool fresh;
        int32_t expected;
    };
    const uint32_t wrap = List::kSelectSingle | List::kModeWrap;
    const uint32_t plain = List::kSelectSingle;
    // In two columns of 7 rows, down from 6 reaches index 8, the first cell of the line after the
    // last, and wraps to 0; down from 5 reaches 7, the second cell of that line, and stops at row
    // 6.
    const Case cases[] = {
        {"down past the end wraps on a fresh press", wrap, 1, 5, 4, 1, true, 0},
        {"down past the end held stops at the last row", wrap, 1, 5, 4, 1, false, 4},
        {"down past the end without the wrap bit", plain, 1, 5, 4, 1, true, 4},
        {"up past the start wraps to the last row", wrap, 1, 5, 0, 0, true, 4},
        {"up past the start held stays at 0", wrap, 1, 5, 0, 0, false, 0},
        {"down in two columns steps a line", wrap, 2, 7, 1, 1, true, 3},
        {"down to index 8 of 7 in two columns wraps", wrap, 2, 7, 6, 1, true, 0},
        {"down to index 7 of 7 in two columns stops", wrap, 2, 7, 5, 1, true, 6},
        {"up in three columns steps a line", wrap, 3, 9, 7, 0, true, 4},
        {"left in two columns", wrap, 2, 7, 3, 2, true, 2},
        {"left past the start wraps", wrap, 2, 7, 0, 2, true, 6},
        {"right past the end wraps", wrap, 2, 7, 6, 3, true, 0},
        {"right past the end held", wrap, 2, 7, 6, 3, false, 6},
        {"a cursor beyond the rows steps down to the last row", plain, 1, 5, 9, 1, true, 4},
    };
    for (const Case& c : cases) {
        List list;
        // 400 pixels are enough to show every case's rows of 10, so no scroll bar takes width.
        ASSERT_TRUE(Create(list, 0, 0, 100, 400));
        list.columns = c.columns;
        std::vector<int32_t> heights(size_t(c.rows), 10);
        AddRows(list, heights);
        list.SetListMode(c.mode);
        list.cursor = c.start;
        switch (c.key) {
            case 0: list.CursorUp(c.fresh); break;
            case 1: list.CursorDown(c.fresh); break;
            case 2: list.CursorLeft(c.fresh); break;
            default: list.CursorRight(c.fresh); break;
        }
        EXPECT_EQ(list.cursor, c.expected) << c.name;
        list.Close();
    }
}

// A held key repeats only after the repeat delay, and a repeat past the end stops at the last row
// instead of wrapping.
TEST_F(ListWidget, HeldKeyRepeatsButWrapsOnlyOnAFreshPress) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    AddRows(list, {10, 10, 10});
    list.SetListMode(List::kSelectSingle | List::kModeWrap);
    list.SetFocus();
    list.cursor = 1;
    Frame();
    // Pressed and down are written by hand rather than through Tap, so the key stays down over the
    // frames that follow.
    tables.keyPressed[kVkDown] = 1;
    tables.keyDown[kVkDown] = 1;
    Frame();
    EXPECT_EQ(list.cursor, 2) << "the press steps";
    // Held: nothing until the key repeats (frame 24 of the hold), and the
    // repeat stops at the last row.
    for (uint32_t frame = 2; frame <= CQRKInputMgr::kRepeatDelay + 4; ++frame) {
        Frame();
        ASSERT_EQ(list.cursor, 2) << "frame " << frame;
    }
    tables.keyDown[kVkDown] = 0;
    tables.keyReleased[kVkDown] = 1;
    Frame();
    // The release frame ends the hold, so this Tap is a fresh press from row 2 and wraps to 0.
    Tap(kVkDown);
    EXPECT_EQ(list.cursor, 0) << "a fresh press wraps";
}

// Checks that a last row too tall for the view gives an empty trailing page, in both row scrolling
// and pixel scrolling, so Page keys move nothing while the wheel still scrolls.
TEST_F(ListWidget, LastRowTallerThanTheListHasAnEmptyTrailingPage) {
    // Rows 20, 20, 150 in a list 100 high: P = 0.
    for (int32_t unit : {1, 0}) {
        List list;
        ASSERT_TRUE(Create(list, 0, 0, 100, 100));
        list.scrollUnit = unit;
        AddRows(list, {20, 20, 150});
        list.SetListMode(List::kSelectSingle);
        list.SetFocus();
        Frame();
        // From the end, the 150-pixel row alone exceeds the 100-pixel view, so no row and no line
        // fits.
        EXPECT_EQ(list.TrailingPageRows(), 0);
        EXPECT_EQ(list.TrailingPageLines().lines, 0);
        list.cursor = 1;
        list.ScrollToCursor();
        Frame();
        const int32_t top = list.topRow;
        // A page of zero rows leaves both the cursor and the top row where they were.
        Tap(kVkPageDown);
        EXPECT_EQ(list.cursor, 1) << unit;
        EXPECT_EQ(list.topRow, top) << unit;
        Tap(kVkPageUp);
        EXPECT_EQ(list.cursor, 1) << unit;
        EXPECT_TRUE(list.GetScrollBar().IsCreated());

        // The view still scrolls by the wheel, and a row-scrolled list
        // pushed past its end shows the top of its last row instead of
        // reading a row that does not exist.
        mouseX = 50;
        mouseY = 50;
        // In row scrolling, top row 2 is the clamp because no line fits, so scrollPos becomes
        // Top(2) = 40; in pixel scrolling it clamps to the last bottom 190 minus the view 100,
        // which is 90.
        Wheel(-100000);
        tables.wheel = 0;
        EXPECT_EQ(list.scrollPos, unit == 1 ? 40 : 90) << unit;
        if (unit == 1) {
            EXPECT_EQ(list.topRow, 2);
            // A top row past the end is pulled back to 2 by the next frame even without a
            // selection mode.
            list.topRow = 3;
            list.SetListMode(List::kSelectNone);
            Frame();
            EXPECT_EQ(list.topRow, 2);
            EXPECT_EQ(list.scrollPos, 40);
        }
        // Parks the pointer again so the next iteration's first frame has no hover over its list.
        mouseX = 300;
        mouseY = 230;
    }
    // Without a selection mode, pixel scrolling pages the view by H.
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    AddRows(list, {20, 20, 150});
    list.SetFocus();
    Frame();
    // The page is H = 100 but is capped at 190 - 100 = 90; paging up goes to max(0, 90 - 100) = 0.
    Tap(kVkPageDown);
    EXPECT_EQ(list.scrollPos, 90) << "by H, at most last bottom - H";
    Tap(kVkPageUp);
    EXPECT_EQ(list.scrollPos, 0);
}

TEST_F(ListWidget, WheelSteps) {
    struct Case {
        int32_t unit;
        int32_t columns;
        int32_t amount;
        int32_t expected;  // scroll position (pixels) or top row (rows)
    };
    // 40 rows of 10 in a list 100 high: pixels 0 ... 300, start at 150 or
    // top row 10.
    const Case cases[] = {
        {0, 1, 99, 150},    {0, 1, -99, 150},   {0, 1, 100, 120},  {0, 1, -100, 180},
        {0, 1, 250, 90},    {0, 1, -299, 210},  {0, 1, 1000, 0},   {0, 1, -10000, 300},
        {1, 1, 99, 10},     {1, 1, -100, 11},   {1, 1, 300, 7},    {1, 2, -200, 12},
        {1, 1, 100000, 0},  {1, 1, -100000, 30},
    };
    for (const Case& c : cases) {
        List list;
        ASSERT_TRUE(Create(list, 0, 0, 100, 100));
        list.scrollUnit = c.unit;
        list.columns = c.columns;
        // Two columns get 80 rows, so both layouts have 40 lines of 10 and the same limits.
        AddRows(list, std::vector<int32_t>(c.columns == 1 ? 40 : 80, 10));
        Frame();
        ASSERT_TRUE(list.GetScrollBar().IsCreated());
        list.scrollPos = 150;
        list.topRow = 10 * c.columns;
        Frame();
        mouseX = 20;  // over the rows; the manager sends the wheel there
        mouseY = 50;
        Wheel(c.amount);
        if (c.unit == 1) {
            EXPECT_EQ(list.topRow / c.columns, c.expected) << c.amount;
        } else {
            EXPECT_EQ(list.scrollPos, c.expected) << c.amount;
        }
        list.Close();
        // Clears the wheel so the next case's first frames do not scroll.
        tables.wheel = 0;
    }
}

// Three rows of 10 fit the 100-pixel list, so there is no bar and the wheel goes to the parent;
// the list's scroll position stays 0.
TEST_F(ListWidget, WheelOverListThatFitsGoesToTheParent) {
    ParentWnd parent;
    ASSERT_TRUE(parent.NewWindow(10, 10, 200, 200, &mgr, nullptr, kQRKLinkTopLevel, 0x70000001, 0, true, 128));
    List list;
    ASSERT_TRUE(Create(list, 5, 5, 100, 100, &parent));
    AddRows(list, {10, 10, 10});
    Frame();
    mouseX = 30;
    mouseY = 30;
    Wheel(-300);
    EXPECT_EQ(parent.wheels, 1);
    EXPECT_EQ(list.scrollPos, 0);
    // Once the rows overflow, the list takes the wheel itself.
    AddRows(list, std::vector<int32_t>(20, 10));
    Frame();
    // With 23 rows, 230 pixels, a bar appears: -300 is -3 steps of 30, taking the position from 0
    // to 90, within the limit 230 - 100 = 130, and the parent's count stays at 1.
    Wheel(-300);
    EXPECT_EQ(parent.wheels, 1);
    EXPECT_EQ(list.scrollPos, 90);
    list.Close();
    parent.Close();
}

TEST_F(ListWidget, ClickDecidesOnlyInsideTheCursorCell) {
    // The list is a child at (20, 10) of a parent at (30, 40): list (0, 0)
    // is screen (50, 50). Two columns of 40 (the list is 96 wide with a
    // 16-pixel bar), rows 20 high; the cursor is row 3 (line 1, column 1).
    ParentWnd parent;
    ASSERT_TRUE(parent.NewWindow(30, 40, 250, 190, &mgr, nullptr, kQRKLinkTopLevel, 0x70000001, 0, true, 128));
    List list;
    ASSERT_TRUE(Create(list, 20, 10, 96, 60, &parent));
    list.columns = 2;
    AddRows(list, std::vector<int32_t>(12, 20));
    list.SetListMode(List::kSelectCursorOnly);
    list.SetFocus();
    Frame();
    ASSERT_TRUE(list.GetScrollBar().IsCreated());
    struct Case {
        const char* name;
        int32_t x, y;  // screen
        bool decides;
    };
    const Case cases[] = {
        {"inside the cursor cell", 50 + 60, 50 + 30, true},
        {"its top-left pixel", 50 + 40, 50 + 20, true},
        {"its bottom-right pixel", 50 + 79, 50 + 39, true},
        {"the row above", 50 + 60, 50 + 19, false},
        {"the row below", 50 + 60, 50 + 40, false},
        {"the other column of its line", 50 + 39, 50 + 30, false},
        {"over the scroll bar", 50 + 85, 50 + 30, false},
        {"outside the list", 50 + 60, 50 + 70, false},
    };
    for (const Case& c : cases) {
        // The pointer moves there without a hover: mouse messages are off
        // for this frame, so the cursor stays on row 3.
        mgr.SetOptions(CQRKWndMgr::kStoredMousePoint);
        list.cursor = 3;
        list.decided = false;
        Click(c.x, c.y);
        EXPECT_EQ(list.decided, c.decides) << c.name;
        EXPECT_EQ(list.cursor, 3) << c.name;
    }
    // With the hover on, the cursor follows the pointer and the click on
    // that row decides it.
    mgr.SetOptions(CQRKWndMgr::kFocusByClick | CQRKWndMgr::kMouseMessages | CQRKWndMgr::kStoredMousePoint);
    list.decided = false;
    MoveMouse(50 + 10, 50 + 45);
    EXPECT_EQ(list.cursor, 4);
    Click(50 + 10, 50 + 45);
    EXPECT_TRUE(list.decided);
    list.Close();
    parent.Close();
}

// For each decide bit and its cancel counterpart, Return or Escape is held over three frames
// (press, hold, release), and the matching flag is checked and cleared after each.
TEST_F(ListWidget, DecideAndCancelFollowTheModeBits) {
    struct Case {
        uint32_t modeBits;
        const char* name;
        bool onPress, onHold, onRelease;
    };
    const Case decide[] = {
        {List::kDecidePressed, "pressed", true, false, false},
        {List::kDecidePressedOrRepeat, "pressed or repeat", true, false, false},
        {List::kDecideReleased, "released", false, false, true},
        {List::kDecideHeld, "held", true, true, false},
    };
    for (const Case& c : decide) {
        for (bool cancel : {false, true}) {
            List list;
            ASSERT_TRUE(Create(list, 0, 0, 100, 100));
            AddRows(list, {10, 10});
            // The cancel bits are the decide bits shifted left by two.
            const uint32_t bits = cancel ? c.modeBits << 2 : c.modeBits;
            list.SetListMode(List::kSelectCursorOnly | bits);
            list.SetFocus();
            const uint8_t vk = cancel ? kVkEscape : kVkReturn;
            // A reference to the flag under test lets one body check decide with Return and cancel
            // with Escape.
            bool& flag = cancel ? list.cancelled : list.decided;
            tables.keyPressed[vk] = tables.keyDown[vk] = 1;
            Frame();
            EXPECT_EQ(flag, c.onPress) << c.name << " press " << cancel;
            flag = false;
            Frame();
            EXPECT_EQ(flag, c.onHold) << c.name << " hold " << cancel;
            flag = false;
            tables.keyDown[vk] = 0;
            tables.keyReleased[vk] = 1;
            Frame();
            EXPECT_EQ(flag, c.onRelease) << c.name << " release " << cancel;
            list.Close();
        }
    }
}

// Single selection re-decides an already selected row, refuses a row that is not selectable, and
// moves the one mark. Multiple selection toggles. Defaults set later choose each row's state
// resource.
TEST_F(ListWidget, DecidingSelectsTogglesOrRefuses) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    AddFillRow(list, 10, 1);
    AddFillRow(list, 10, 2, 0);  // not selectable
    AddFillRow(list, 10, 3, kSelectable | List::kRowSelected);
    // The flag given to AddRow counts as a selection at once, before any frame.
    EXPECT_EQ(list.GetFirstSelected(), 2);
    EXPECT_EQ(list.GetSelectedCount(), 1);
    list.SetListMode(List::kSelectSingle);
    list.cursor = 2;
    list.SelectAtCursor();
    EXPECT_TRUE(list.decided) << "an already selected row is decided again";
    EXPECT_TRUE(list.GetAt(2)->IsSelected());
    list.decided = false;
    list.cursor = 1;
    list.SelectAtCursor();
    EXPECT_FALSE(list.decided) << "a row that is not selectable is refused";
    EXPECT_EQ(list.GetFirstSelected(), 2);
    list.cursor = 0;
    list.SelectAtCursor();
    EXPECT_EQ(list.GetFirstSelected(), 0);
    EXPECT_EQ(list.GetSelectedCount(), 1);

    // After the single selection, row 0 is marked; three toggles on row 2 go on, off, on, so rows
    // 0 and 2 end up selected.
    list.SetListMode(List::kSelectMultiple);
    list.cursor = 2;
    list.SelectAtCursor();
    list.SelectAtCursor();
    list.SelectAtCursor();
    EXPECT_TRUE(list.GetAt(0)->IsSelected());
    EXPECT_TRUE(list.GetAt(2)->IsSelected());
    EXPECT_EQ(list.GetSelectedCount(), 2);
    list.cursor = 0;
    list.SelectAtCursor();
    EXPECT_EQ(list.GetFirstSelected(), 2) << "toggled off";
    list.Cancel();
    EXPECT_TRUE(list.cancelled);

    // Selection marks choose the state resource on the next frame.
    QRKWDRFillInfo selectedFill, normalFill;
    // Defaults set after the rows exist still reach them on the next frame; row 1, not selectable,
    // would take a disabled resource, and no disabled resource is set anywhere, so it gets none.
    list.defaultSelected = &selectedFill;
    list.defaultNormal = &normalFill;
    Frame();
    EXPECT_EQ(list.GetAt(2)->GetStateResource(), &selectedFill);
    EXPECT_EQ(list.GetAt(0)->GetStateResource(), &normalFill);
    EXPECT_EQ(list.GetAt(1)->GetStateResource(), nullptr) << "no disabled resource anywhere";
    list.Close();
}


// ---------------------------------------------------------------- sound behaviour where the plain rules fail

TEST_F(ListWidget, ColumnsBelowOneCountAsOne) {
    // Zero, negative and the smallest int column counts must all behave as one column in layout,
    // hover, keys, wheel, click and the cursor window.
    for (int32_t columns : {0, -3, INT32_MIN}) {
        List list;
        ASSERT_TRUE(Create(list, 0, 0, 100, 40));
        list.columns = columns;
        list.scrollUnit = 1;
        AddRows(list, {10, 10, 10, 10, 10, 10});
        list.SetListMode(List::kSelectSingle | List::kModeWrap);
        list.SetFocus();
        Frame();
        EXPECT_EQ(list.GetColumns(), 1);
        for (int32_t i = 0; i < list.GetRowCount(); ++i) EXPECT_EQ(list.GetAt(i)->GetTop(), 10 * i) << columns;
        MoveMouse(20, 25);  // hover: row 2
        EXPECT_EQ(list.cursor, 2) << columns;
        // Down moves from 2 to 3; in a 40-pixel view four rows of 10 trail the end, so a page from
        // 3 reaches 7 and is clamped to the last row, 5.
        Tap(kVkDown);
        Tap(kVkPageDown);
        EXPECT_EQ(list.cursor, 5) << columns;
        SendWheel(list, 100);
        Click(20, 5);
        // Six rows of 10 overflow the 40-pixel view, so the bar takes 16 of the 100 pixels and the
        // one cell is 84 wide.
        EXPECT_EQ(list.GetCursorWindow().GetWidth(), 84) << "one column beside the bar";
        list.Close();
        // Parks the pointer so the next column count starts with no hover.
        mouseX = 300;
        mouseY = 230;
        Frame();
    }
}

// A list exactly as wide as its 16-pixel bar has no width for rows, so a hover has no column to
// map to; mouse moves, a direct moved message and a click all leave the cursor on row 1 and decide
// nothing.
TEST_F(ListWidget, HoverIsSkippedWhenNoWidthIsLeftForRows) {
    // A list exactly as wide as its bar: W' = 0.
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 16, 30));
    AddRows(list, {10, 10, 10, 10, 10});
    list.SetListMode(List::kSelectSingle);
    list.cursor = 1;
    Frame();
    ASSERT_TRUE(list.GetScrollBar().IsCreated());
    EXPECT_EQ(list.GetRowsWidth(), 0);
    MoveMouse(5, 15);
    EXPECT_EQ(list.cursor, 1);
    int32_t point[2] = {3, 25};
    EXPECT_EQ(list.OnMessage(nullptr, kQRKMsgMouseMoved, 0, 0, point), 0);
    EXPECT_EQ(list.cursor, 1);
    list.SetFocus();
    Click(5, 15);
    EXPECT_FALSE(list.decided);
    list.Close();
}

TEST_F(ListWidget, RowTopsOfHugeRowsNeverWrap) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    // Each margin is half the int range, and every row's height plus margins lies beyond int32
    // range, so the list must limit the tops and heights it stores instead of adding them raw.
    list.marginTop = INT32_MAX / 2;
    list.marginBottom = INT32_MAX / 2;
    AddRows(list, {INT32_MAX, 5, INT32_MAX, INT32_MAX, 7});
    list.marginLeft = INT32_MIN;
    list.SetListMode(List::kSelectSingle);
    list.SetFocus();
    Frame();
    int32_t previous = 0;
    for (int32_t i = 0; i < list.GetRowCount(); ++i) {
        const Row* row = list.GetAt(i);
        // Tops never decrease, heights are never negative, and no row ends past kMaxContentHeight,
        // checked in 64 bits.
        EXPECT_GE(row->GetTop(), previous) << i;
        EXPECT_GE(row->GetHeight(), 0) << i;
        EXPECT_LE(int64_t{row->GetTop()} + row->GetHeight(), List::kMaxContentHeight) << i;
        previous = row->GetTop();
    }
    // Every way of moving over it stays in range (the sanitizers check the
    // arithmetic).
    for (uint8_t vk : {kVkPageDown, kVkDown, kVkDown, kVkPageDown, kVkUp, kVkPageUp}) Tap(vk);
    list.cursor = 4;
    list.ScrollToCursor();
    Frame();
    EXPECT_LE(int64_t{list.scrollPos} + 100, int64_t{List::kMaxContentHeight});
    SendWheel(list, -2000000000);
    list.scrollUnit = 1;
    // The same huge wheel turn is sent once in pixel and once in row scrolling; the frame then
    // leaves the top row at 1.
    SendWheel(list, -2000000000);
    Frame();
    EXPECT_EQ(list.topRow, 1) << "rows 1 to 4 all sit at the bound with no height";
    list.Close();
}

TEST_F(ListWidget, ReusedRowStartsInItsConstructedState) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    QRKWDRFillInfo selectedFill, normalFill;
    // The row carries a selected flag, both state resources and the extra flag bit 0x100, which
    // GetFlags must hand back unchanged.
    Row* row = list.AddRow(kSelectable | List::kRowSelected | 0x100, &selectedFill, &normalFill, nullptr);
    QRKWDRFillInfo* icon = nullptr;
    QRKWDRFontInfo* text = nullptr;
    row->SetLayout(QRKWListRowLayout{1, 2, 3, 40, 5, 6, 7}, &icon, &text);
    icon->colour = 0xABCDEF;
    text->SetText("old");
    Frame();
    ASSERT_EQ(row->GetStateResource(), &selectedFill);
    EXPECT_EQ(row->GetFlags(), kSelectable | List::kRowSelected | 0x100);

    list.RemoveAllRows();
    // RemoveAllRows must detach the row from the owner's resource at once, leaving the resource
    // with no head.
    EXPECT_EQ(selectedFill.GetHead(), nullptr) << "the owner's state resource is let go at once";
    // The freed record comes back from AddRow, and every content field, resource and flag must be
    // back to its constructed value, apart from the selectable flag just given and the
    // state-changed mark.
    Row* again = list.AddRow(kSelectable, nullptr, nullptr, nullptr);
    ASSERT_EQ(again, row) << "the record is reused";
    EXPECT_EQ(again->content.Icon().colour, 0u);
    EXPECT_EQ(again->content.iconHeight, 0);
    EXPECT_EQ(again->content.textX, 0);
    EXPECT_STREQ(again->content.Text().GetText(), "");
    EXPECT_EQ(again->GetSelectedResource(), nullptr);
    EXPECT_EQ(again->GetNormalResource(), nullptr);
    EXPECT_EQ(again->GetStateResource(), nullptr);
    EXPECT_EQ(again->GetFlags(), kSelectable | List::kRowStateChanged);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    // The owner's writes after AddRow win, and the row draws them.
    again->SetLayout(QRKWListRowLayout{0, 4096, 0, 12, 0, 0, 0}, &icon, nullptr);
    icon->colour = 0x00FF00;
    Frame();
    EXPECT_EQ(again->GetHeight(), 12);
    // The 12-pixel row draws its new colour at y 5 and nothing at y 20, where the old 40-pixel row
    // had drawn.
    EXPECT_EQ(*list.GetCache().PixelAt(5, 5), 0xFF00FF00u);
    EXPECT_EQ(*list.GetCache().PixelAt(5, 20), 0u) << "nothing of the old 40-pixel row is left";
    list.Close();
}

TEST_F(ListWidget, TooFewLogicalInputsRefuseTheKeysWithOneReport) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    AddRows(list, {10, 10, 10});
    list.SetListMode(List::kSelectSingle);
    // A separate input manager with only twelve standard inputs, bound to the same host tables as
    // the fixture's.
    CQRKInputMgr small;
    small.SetupStandardInputs(12, false);  // inputs 0 to 11: page down is missing
    small.SetHostTables(&tables);
    const uint32_t before = queue.GetReportCount();
    // Two calls give one report, so a list held to a short input set reports it only once.
    list.HandleKeys(&small);
    list.HandleKeys(&small);
    EXPECT_EQ(queue.GetReportCount(), before + 1);
    // As the focused list of a manager bound to it: no keys, no throw.
    mgr.SetInputMgr(&small);
    list.SetFocus();
    // A binding for the down input exists, yet the list still refuses keys from this manager and
    // adds no second report.
    small.AddBinding(List::kInputDown, QRKBinding(kQRKDeviceKeyboard, kVkDown));
    tables.keyPressed[kVkDown] = tables.keyDown[kVkDown] = 1;
    small.ClearFrameFlags();
    small.Update();
    // Runs the window tree's step by hand with the short manager, the manager's first top-level
    // window and its focus.
    IQRKWnd::ProcessList(mgr.GetFirstTopLevel(), &small, mgr.GetFocusWindow(), tagPOINT{0, 0}, tagPOINT{0, 0}, true);
    EXPECT_EQ(list.cursor, 0);
    EXPECT_EQ(queue.GetReportCount(), before + 1);
    // With the full standard set the same key moves the cursor.
    mgr.SetInputMgr(&input);
    tables.keyDown[kVkDown] = 0;
    Frame();
    Tap(kVkDown);
    EXPECT_EQ(list.cursor, 1);
    list.Close();
}

// In pixel scrolling, MoveCursorIntoView picks the nearest row wholly in view; with none, a cursor
// reaching into the view stays and one outside it moves to the nearest row that reaches in. Scroll
// 10 from row 2: row 2 starts at 120, past 60, so it moves back to row 1. Scroll 60 from row 0:
// row 0 ends at 20, above 60, so it moves forward to row 1.
TEST_F(ListWidget, CursorComesToRestWhenNoRowFitsTheView) {
    // Pixel scrolling, rows 20, 100, 20 in a view 50 high. At 10 the view
    // [10, 60) holds the lower half of row 0 and the top of row 1; at 40 and
    // 60 it lies inside row 1; at 90 it holds the end of row 1 and row 2.
    struct Case {
        int32_t scroll;
        int32_t start;
        int32_t expected;
    };
    const Case cases[] = {
        {10, 1, 1}, {10, 0, 0}, {10, 2, 1},  // two rows straddle the edges: the one in it stays
        {60, 0, 1}, {60, 2, 1}, {40, 1, 1},  // inside row 1: it stays, the others move to it
        {90, 0, 2}, {90, 1, 2},              // row 2 is whole in the view: the cursor goes there
    };
    for (const Case& c : cases) {
        List list;
        ASSERT_TRUE(Create(list, 0, 0, 100, 50));
        AddRows(list, {20, 100, 20});
        list.SetListMode(List::kSelectSingle);
        Frame();
        list.scrollPos = c.scroll;
        list.cursor = c.start;
        // Four frames in a row prove the cursor comes to rest instead of moving on, and the scroll
        // position is never changed to fit it.
        for (int32_t frame = 0; frame < 4; ++frame) {
            Frame();
            EXPECT_EQ(list.cursor, c.expected) << c.scroll << " " << c.start << " frame " << frame;
            EXPECT_EQ(list.scrollPos, c.scroll);
        }
        list.Close();
    }
}

TEST_F(ListWidget, LastLineOfColumnsScrollsFullyIntoView) {
    // Three columns, ten rows 20 high: lines 0-2 full, line 3 holds row 9.
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 40));
    list.columns = 3;
    list.scrollUnit = 1;
    AddRows(list, std::vector<int32_t>(10, 20));
    list.SetListMode(List::kSelectSingle);
    list.SetFocus();
    Frame();
    list.cursor = 9;
    list.ScrollToCursor();
    Frame();
    EXPECT_EQ(list.scrollPos, 40) << "lines 2 and 3 in view";
    EXPECT_EQ(list.cursor, 9);
    EXPECT_EQ(list.GetCursorWindow().GetY(), 20);
    EXPECT_EQ(list.TrailingPageLines().start, 6);
    EXPECT_EQ(list.TrailingPageLines().lines, 2);
    EXPECT_EQ(list.GetScrollBar().GetMax(), 3);
    EXPECT_EQ(list.GetScrollBar().GetPage(), 2);
    EXPECT_EQ(list.GetScrollBar().GetPos(), 2);
    list.Close();
}

// ---------------------------------------------------------------- drawing

TEST_F(ListWidget, ScrollDrawsOnlyTheExposedStripAndChangedRows) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    list.scrollUnit = 1;
    CountingResource counter;
    list.defaultNormal = &counter;
    // Thirty rows of 20 in a 100-pixel view show five rows; every row draws through the counting
    // resource, so draws count drawn rows.
    AddRows(list, std::vector<int32_t>(30, 20));
    Frame();
    EXPECT_EQ(counter.draws, 5) << "the first frame draws the view";
    struct Step {
        const char* name;
        int32_t topRow;  // -1: a change of row `changed` instead
        int32_t changed;
        bool draw;
        int32_t draws;
        int32_t lastY;
    };
    // A shift of k rows draws the k rows that come into view, at y 80 going down and y 0 going up;
    // a shift of a whole view or more redraws all five. A frame passed false draws nothing, and
    // the next frame draws the rows it owes. A changed row draws only while in view: row 9 at top
    // row 8 is drawn at y 20.
    const Step steps[] = {
        {"idle", 0, -1, true, 0, 0},
        {"one row down", 1, -1, true, 1, 80},
        {"one row up", 0, -1, true, 1, 0},
        {"two rows down", 2, -1, true, 2, 80},
        {"a whole view down", 7, -1, true, 5, 80},
        {"not a drawing frame", 8, -1, false, 0, 0},
        {"the frame after catches up", 8, -1, true, 1, 80},
        {"a visible row changed", -1, 9, true, 1, 20},
        {"a row out of view changed", -1, 20, true, 0, 0},
        {"it comes into view with the strip", 9, -1, true, 1, 80},
        {"more than a view up", 0, -1, true, 5, 80},
    };
    for (const Step& s : steps) {
        counter.draws = 0;
        counter.lastY = 0;
        if (s.topRow >= 0) {
            list.topRow = s.topRow;
        } else {
            // A negative topRow marks a content change instead of a scroll: flipping the icon
            // colour and counting the change dirties that row.
            QRKWDRFillInfo& icon = list.GetAt(s.changed)->content.Icon();
            icon.colour ^= 0xFFFFFF;
            icon.Changes().Increment();
        }
        Frame(s.draw);
        EXPECT_EQ(counter.draws, s.draws) << s.name;
        // The y is checked only when exactly one row was drawn, since with more it holds just the
        // last one.
        if (s.draws == 1) {
            EXPECT_EQ(counter.lastY, s.lastY) << s.name;
        }
    }
    list.Close();
}

TEST_F(ListWidget, ResizeSetInputEnabledAndReset) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 50));
    AddRows(list, std::vector<int32_t>(12, 10));
    list.SetListMode(List::kSelectMultiple);
    list.columns = 2;
    list.marginLeft = 3;
    list.cursorWidth = 30;
    list.soundSelect.Assign("tick");
    Frame();
    ASSERT_TRUE(list.GetScrollBar().IsCreated());
    // With twelve rows of 10 in two columns the six 10-pixel lines overflow the 50-pixel view, so
    // the bar sits at 100 - 16 = 84; after the resize to 140 × 30 it moves to 124 and takes the
    // new height.
    EXPECT_EQ(list.GetScrollBar().GetX(), 84);
    EXPECT_TRUE(list.ResizeWindow(0, 0, 140, 30));
    EXPECT_EQ(list.GetScrollBar().GetX(), 124);
    EXPECT_EQ(list.GetScrollBar().GetHeight(), 30);

    // Turning input off clears both the key and mouse switches and turns off the bar's input too,
    // so a moved message no longer moves the cursor.
    EXPECT_TRUE(list.SetInputEnabled(false));
    EXPECT_FALSE(list.keysEnabled);
    EXPECT_FALSE(list.mouseEnabled);
    EXPECT_FALSE(list.GetScrollBar().AcceptsInput());
    EXPECT_FALSE(list.GetScrollBar().IsInputEnabled());
    int32_t point[2] = {10, 5};
    list.cursor = 0;
    list.OnMessage(nullptr, kQRKMsgMouseMoved, 0, 0, point);
    EXPECT_EQ(list.cursor, 0) << "no hover while the mouse is off";
    EXPECT_TRUE(list.SetInputEnabled(true));

    // A named sound reaches the host's sound call, which reports that sound
    // is switched off; an unnamed one plays nothing.
    const uint32_t before = queue.GetReportCount();
    list.SelectAtCursor();
    EXPECT_EQ(queue.GetReportCount(), before + 1);
    list.Cancel();
    EXPECT_EQ(queue.GetReportCount(), before + 1);

    list.decided = list.cancelled = true;
    // ResetContents removes the rows and resets mode, columns, margins, selection and flags, while
    // the cursor width and sound names stay and the cursor window loses its draw resource.
    EXPECT_TRUE(list.ResetContents());
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetListMode(), 0u);
    EXPECT_EQ(list.columns, 1);
    EXPECT_EQ(list.marginLeft, 0);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_FALSE(list.decided || list.cancelled);
    EXPECT_EQ(list.cursorWidth, 30) << "the cursor size stays";
    EXPECT_STREQ(list.soundSelect.GetText(), "tick") << "the sound names stay";
    EXPECT_EQ(list.GetCursorWindow().GetDrawResource(), nullptr);
    Frame();
    EXPECT_FALSE(list.GetScrollBar().IsCreated()) << "no rows, no bar";
    EXPECT_FALSE(list.GetCursorWindow().IsCreated()) << "no selection mode, no cursor window";
    list.Close();
}


TEST_F(ListWidget, ScrollPositionMessagesAndFocusCalls) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 50));
    list.columns = 2;
    AddRows(list, std::vector<int32_t>(40, 10));
    list.SetListMode(List::kSelectSingle);
    Frame();
    ASSERT_TRUE(list.GetScrollBar().IsCreated());
    List other;
    struct Case {
        const char* name;
        int32_t unit;
        bool fromBar;
        bool mouse;
        int32_t position;
        int32_t scroll;  // expected
        int32_t topRow;
    };
    const Case cases[] = {
        {"pixels from the own bar", 0, true, true, 37, 37, 0},
        {"rows from the own bar, a line per unit", 1, true, true, 3, 0, 6},
        {"another sender", 0, false, true, 37, 0, 0},
        {"mouse off", 0, true, false, 37, 0, 0},
    };
    for (const Case& c : cases) {
        list.scrollUnit = c.unit;
        list.scrollPos = 0;
        list.topRow = 0;
        list.mouseEnabled = c.mouse;
        IQRKWnd* sender = c.fromBar ? static_cast<IQRKWnd*>(&list.GetScrollBar()) : &other;
        list.OnMessage(sender, kQRKMsgScrollPosition, c.position, 0, nullptr);
        EXPECT_EQ(list.scrollPos, c.scroll) << c.name;
        EXPECT_EQ(list.topRow, c.topRow) << c.name;
    }
    list.mouseEnabled = true;
    list.scrollUnit = 0;

    // A focus that arrives by a focus call during the frame does not take
    // that frame's keys; the next frame's keys are the list's.
    tables.keyPressed[kVkDown] = tables.keyDown[kVkDown] = 1;
    input.ClearFrameFlags();
    input.Update();
    mgr.ProcessInput(mouseX, mouseY);
    list.SetFocus();
    // The focus call inside the frame must leave the manager's focus marked as changed; the tree
    // step that follows must then ignore this frame's Down.
    ASSERT_EQ(mgr.GetFocusChangeState(), CQRKWndMgr::kFocusChanged);
    IQRKWnd::ProcessList(mgr.GetFirstTopLevel(), &input, mgr.GetFocusWindow(), tagPOINT{mouseX, mouseY},
                         tagPOINT{0, 0}, true);
    EXPECT_EQ(list.cursor, 0);
    tables.keyDown[kVkDown] = 0;
    tables.keyReleased[kVkDown] = 1;
    Frame();
    // After the release frame, a fresh Down in two columns steps one line, from row 0 to row 2.
    Tap(kVkDown);
    EXPECT_EQ(list.cursor, 2);
    list.Close();
}

TEST_F(ListWidget, FactorRowsAndSpriteRowsShareTheLayout) {
    // The factor-row list: every row 22 high plus margins, its image drawn
    // into its cell; a dirty row is drawn again.
    QRKWFactorRowList factors;
    ASSERT_TRUE(factors.NewWindow(0, 0, 60, 100, &mgr, nullptr, kQRKLinkTopLevel, kAlpha, 0, true, 128));
    // A 22-pixel image plus 1-pixel top and bottom margins makes each row 24 high, so row i starts
    // at 24i and its image shows at 24i + 1 onwards.
    factors.marginTop = 1;
    factors.marginBottom = 1;
    for (uint32_t i = 0; i < 3; ++i) {
        QRKWFactorRowList::ListFactor* row = factors.AddRow(kSelectable, nullptr, nullptr, nullptr);
        ASSERT_TRUE(row->content.rowImage.Create(60, 22, false));
        row->content.rowImage.FillRect(0, 0, 60, 22, 0xFF000010u + i);
    }
    Frame();
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(factors.GetAt(i)->GetTop(), 24 * i);
        EXPECT_EQ(factors.GetAt(i)->GetHeight(), 24);
        EXPECT_EQ(*factors.GetCache().PixelAt(30, 24 * i + 12), 0xFF000010u + uint32_t(i)) << i;
        EXPECT_EQ(*factors.GetCache().PixelAt(30, 24 * i), 0u) << "the margin stays clear";
    }
    factors.GetAt(1)->content.rowImage.FillRect(0, 0, 60, 22, 0xFF00AA00u);
    // Setting the dirty flag is what redraws row 1; the check reads its middle at 24 + 12 = 36.
    factors.GetAt(1)->content.dirty = true;
    Frame();
    EXPECT_EQ(*factors.GetCache().PixelAt(30, 36), 0xFF00AA00u);
    factors.Close();

    // The sprite-icon list hands out its parts through SetLayout.
    QRKWSpriteIconList sprites;
    ASSERT_TRUE(sprites.NewWindow(0, 0, 60, 100, &mgr, nullptr, kQRKLinkTopLevel, kAlpha, 0, true, 128));
    QRKWSpriteIconList::ListFactor* row = sprites.AddRow(kSelectable, nullptr, nullptr, nullptr);
    QRKWDRSpriteInfo* icon = nullptr;
    QRKWDRFontInfo* text = nullptr;
    // SetLayout on the sprite row hands back the row's own icon and text parts and marks a full
    // redraw pending; the frame then gives the row the 22-pixel layout height.
    row->SetLayout(QRKWListRowLayout{0, 20, 0, 22, 22, 150, -1}, &icon, &text);
    EXPECT_EQ(icon, &row->content.Icon());
    EXPECT_EQ(text, &row->content.Text());
    EXPECT_TRUE(row->content.IsFullRedrawPending());
    Frame();
    EXPECT_EQ(row->GetHeight(), 22);
    sprites.Close();
}

// ---------------------------------------------------------------- the model

// A reference of the list's geometry and cursor rules written on lines: the
// rows of a line share one height, so a line's top is the sum of the line
// heights above it. It predicts the cursor, the view and the cache image
// after every frame of a random session of keys, hovers and wheel turns.
struct ListModel {
    // Row count, column count and the list's outer size; `selection` holds the numeric mode
    // ListModel shares with SetListMode (0 none, 1 single, 2 multiple, 3 cursor only, as Decide
    // treats them).
    int32_t n = 0;
    int32_t cols = 1;
    int32_t width = 0;
    int32_t height = 0;
    bool rowScrolling = false;
    uint32_t selection = 0;
    bool wrap = false;
    int32_t marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    // One height per line, margins included, as the tests add them; the per-row vectors below are
    // indexed by row.
    std::vector<int32_t> lineHeight;  // margins included
    std::vector<uint32_t> colour;
    std::vector<bool> selectable;
    std::vector<bool> selected;
    int32_t cursor = 0;
    int32_t topRow = 0;
    int32_t scroll = 0;
    bool decided = false;

    // Ceiling division: 7 rows in 2 columns give 4 lines.
    int32_t Lines() const { return (n + cols - 1) / cols; }
    // Tops of the lines and the end of the last, from the line heights.
    std::vector<int32_t> lineTops{0};
    void AddLine(int32_t h) {
        lineHeight.push_back(h);
        lineTops.push_back(lineTops.back() + h);
    }
    int32_t LineTop(int32_t line) const { return lineTops[size_t(line)]; }
    int32_t Top(int32_t i) const { return LineTop(i / cols); }
    int32_t Height(int32_t i) const { return lineHeight[size_t(i / cols)]; }
    int32_t Bottom(int32_t i) const { return Top(i) + Height(i); }
    int32_t LastBottom() const { return n == 0 ? 0 : Bottom(n - 1); }
    // The bar exists only when the rows overflow the view; it takes 16 pixels of width, and
    // RowsWidth never goes below zero.
    bool HasBar() const { return n > 0 && LastBottom() > height; }
    int32_t RowsWidth() const { return std::max(0, width - (HasBar() ? 16 : 0)); }
    // Rows from the end whose heights add up to at most the view.
    int32_t TrailingRows() const {
        int32_t sum = 0, k = 0;
        // Counts rows, not lines, from the last one back while their heights sum within the view;
        // with 20, 20, 150 in 100 the 150 alone is too tall, so the count is 0.
        for (int32_t i = n - 1; i >= 0 && sum + Height(i) <= height; --i, ++k) sum += Height(i);
        return k;
    }
    // The earliest line from which the rest of the list fits (at most the last).
    int32_t TrailingLine() const {
        // Falls back to the last line when no line fits, as with a last row taller than the view.
        for (int32_t l = 0; l < Lines(); ++l)
            if (LastBottom() - LineTop(l) <= height) return l;
        return Lines() - 1;
    }
    // Counts every line from which the rest of the list fits; the bar's page in row scrolling must
    // match it when it is not zero.
    int32_t FittingLines() const {
        int32_t k = 0;
        for (int32_t l = 0; l < Lines(); ++l) k += LastBottom() - LineTop(l) <= height ? 1 : 0;
        return k;
    }
    int32_t Clamped(int32_t i) const { return n == 0 ? 0 : std::clamp(i, 0, n - 1); }

    // Pixel scrolling moves the view just far enough to show the cursor row, bottom first. Row
    // scrolling, when the cursor row ends below the view, finds the earliest line from which the
    // lines through the cursor fit and makes topRow the cursor's column on that line, never past
    // the cursor. A cursor above topRow becomes the top row.
    void ScrollToCursor() {
        if (selection == 0) return;
        cursor = Clamped(cursor);
        if (n == 0) {
            scroll = topRow = 0;
            return;
        }
        const int32_t top = Top(cursor), bottom = Bottom(cursor);
        if (!rowScrolling) {
            if (scroll + height < bottom) {
                scroll = bottom - height;
            } else if (scroll > top) {
                scroll = top;
            }
            return;
        }
        topRow = Clamped(topRow);
        if (topRow < cursor && Top(topRow) + height < bottom) {
            // The earliest line from which the lines down to the cursor's fit.
            int32_t line = cursor / cols;
            for (int32_t l = 0; l <= cursor / cols; ++l) {
                if (bottom - LineTop(l) <= height) {
                    line = l;
                    break;
                }
            }
            topRow = std::min(line * cols + cursor % cols, cursor);
        } else if (cursor < topRow) {
            topRow = cursor;
        }
    }

    void MoveCursorIntoView() {
        if (selection == 0) return;
        cursor = Clamped(cursor);
        if (n == 0) return;
        if (rowScrolling) {
            topRow = Clamped(topRow);
            const int32_t limit = Top(topRow) + height;
            // Row scrolling keeps the cursor inside the view's bottom: from the top row, the
            // cursor goes to the last row whose bottom fits, or to the top row itself when none
            // does.
            if (topRow < cursor && Bottom(cursor) > limit) {
                int32_t k = topRow;
                while (k + 1 < n && Bottom(k + 1) <= limit) ++k;
                cursor = k;
            } else if (cursor < topRow) {
                cursor = topRow;
            }
            return;
        }
        // The nearest row wholly in view; with none, a cursor in view stays
        // and one outside goes to the nearest row that reaches into it.
        const int32_t vt = scroll, vb = scroll + height;
        const auto whole = [&](int32_t i) { return Top(i) >= vt && Bottom(i) <= vb; };
        int32_t first = -1, last = -1;
        for (int32_t i = 0; i < n; ++i) {
            if (!whole(i)) continue;
            if (first < 0) first = i;
            last = i;
        }
        // Runs after the scan, so `first` and `last` stay -1 when no row is wholly in view, which
        // picks the fallback branches.
        if (whole(cursor)) return;
        if (Bottom(cursor) > vb) {
            if (first >= 0) {
                cursor = last;
            } else if (Top(cursor) >= vb) {
                int32_t k = cursor;
                while (k > 0 && Top(k) >= vb) --k;
                cursor = k;
            }
        } else if (Top(cursor) < vt) {
            if (first >= 0) {
                cursor = first;
            } else if (Bottom(cursor) <= vt) {
                int32_t k = cursor;
                while (k < n - 1 && Bottom(k) <= vt) ++k;
                cursor = k;
            }
        }
    }

    // Row scrolling clamps topRow to 0 ... TrailingLine() × cols and derives the pixel position
    // from it. Pixel scrolling only pulls the view back when it runs past the last bottom, never
    // below 0; the list is expected to do the same.
    void ClampView() {
        if (rowScrolling) {
            topRow = std::max(topRow, 0);
            if (n == 0) {
                topRow = scroll = 0;
                return;
            }
            topRow = std::min(topRow, TrailingLine() * cols);
            scroll = Top(topRow);
        } else if (n > 0 && LastBottom() < scroll + height) {
            scroll = std::max(0, LastBottom() - height);
        }
    }

    // The frame after the inputs.
    void Frame() {
        // The order is fixed: the cursor is moved into the old view first, the view is clamped
        // second, and the cursor may not be negative while a selection mode is on.
        MoveCursorIntoView();
        ClampView();
        if (selection != 0) cursor = std::max(cursor, 0);
    }

    // A step below 0 wraps to the last row only on a fresh press with wrap; a step past the end
    // wraps to 0 only when it also lands on column 0 of the line after the last (or is a
    // single-row step), and otherwise stops at the last row.
    void Step(int32_t delta, bool fresh, bool byLine) {
        if (n == 0) {
            cursor = 0;
        } else {
            int32_t c = cursor + delta;
            if (c < 0) {
                c = fresh && wrap ? n - 1 : 0;
            } else if (c >= n) {
                c = fresh && wrap && (!byLine || c % cols == 0) ? 0 : n - 1;
            }
            cursor = c;
        }
        ScrollToCursor();
    }
    // Pages by TrailingRows(): with a selection mode, the cursor moves by that many lines' worth
    // of rows and the view moves by a page before ScrollToCursor. Without one, only the view
    // moves: row scrolling up to n - p rows, pixel scrolling by the height up to the last bottom
    // minus the height.
    void Page(int32_t sign) {
        const int32_t p = TrailingRows();
        if (selection != 0) {
            cursor = n == 0 ? 0 : std::clamp(cursor + sign * p * cols, 0, n - 1);
            if (rowScrolling) {
                topRow = std::max(0, sign > 0 ? std::min(topRow + p, n - 1) : topRow - p);
            } else {
                scroll = sign > 0 ? std::max(0, std::min(scroll + height, LastBottom() - height))
                                  : std::max(0, scroll - height);
            }
            ScrollToCursor();
            return;
        }
        if (rowScrolling) {
            topRow = sign > 0 ? (topRow < n - p ? std::min(topRow + p, n - p) : topRow) : std::max(0, topRow - p);
        } else if (sign > 0) {
            if (scroll < LastBottom() - height) scroll = std::min(scroll + height, LastBottom() - height);
        } else {
            scroll = std::max(0, scroll - height);
        }
    }
    void Key(uint8_t vk) {
        switch (vk) {
            case kVkUp:
            case kVkDown: {
                const int32_t sign = vk == kVkUp ? -1 : 1;
                if (selection != 0) {
                    // With a selection mode, up and down step one whole line (cols rows) as a
                    // fresh press.
                    Step(sign * cols, true, true);
                } else if (rowScrolling) {
                    if (sign < 0 && topRow > 0) --topRow;
                    // Without a selection mode, row scrolling moves the top row by one, but never
                    // past the first of the trailing rows.
                    if (sign > 0 && topRow < std::max(0, n - TrailingRows())) ++topRow;
                } else if (sign < 0) {
                    if (scroll > 0) scroll = std::max(0, scroll - 10);
                } else if (scroll < LastBottom() - height) {
                    scroll = std::min(scroll + 10, LastBottom() - height);
                }
                break;
            }
            case kVkLeft:
            case kVkRight: {
                const int32_t sign = vk == kVkLeft ? -1 : 1;
                // In one column, left and right page; in more columns they step one row, but only
                // with a selection mode.
                if (cols == 1) {
                    Page(sign);
                } else if (selection != 0) {
                    Step(sign, true, false);
                }
                break;
            }
            case kVkPageUp: Page(-1); break;
            case kVkPageDown: Page(1); break;
            case kVkReturn: Decide(); break;
            default: break;
        }
    }
    // Modes 0 and 3 decide without a row. Modes 1 and 2 need a selectable row under the cursor: 1
    // keeps only that mark and 2 toggles it.
    void Decide() {
        cursor = std::max(cursor, 0);
        if (selection == 0 || selection == 3) {
            decided = true;
            return;
        }
        if (cursor >= n || !selectable[size_t(cursor)]) return;
        if (selection == 1) {
            std::fill(selected.begin(), selected.end(), false);
            selected[size_t(cursor)] = true;
        } else {
            selected[size_t(cursor)] = !selected[size_t(cursor)];
        }
        decided = true;
    }
    // The pointer at (x, y) of the list, strictly inside a row's line.
    void Hover(int32_t x, int32_t y) {
        // No hover without a selection mode, with the cursor outside the rows, or with no width
        // for rows, as in the bar-wide list.
        if (selection == 0 || cursor < 0 || cursor >= n || RowsWidth() == 0) return;
        const int32_t contentY = scroll + y;
        int32_t line = 0;
        while (line < Lines() && LineTop(line + 1) <= contentY) ++line;
        // Columns split the row width evenly: with 84 pixels and 2 columns, x 50 gives 100 / 84 =
        // 1. An index past the short last line is ignored.
        const int32_t column = x * cols / RowsWidth();
        if (column >= cols) return;
        const int32_t index = line * cols + column;
        if (index >= n) return;
        cursor = index;
        ScrollToCursor();
    }
    // Wheels only count while the bar exists. Steps are truncated to whole 100s (-299 is -2). Row
    // scrolling moves topRow by whole lines and leaves the clamp to Frame; pixel scrolling moves
    // 30 pixels a step within 0 and the last bottom minus the height.
    void Wheel(int32_t amount) {
        if (!HasBar()) return;
        const int32_t steps = amount / 100;
        if (steps == 0) return;
        if (rowScrolling) {
            topRow -= steps * cols;
        } else {
            scroll = std::max(0, std::min(scroll - 30 * steps, LastBottom() - height));
        }
    }

    // The cache image: every row's content area in its colour (the
    // selection colour over a selected row that is selectable: one that is
    // not shows the disabled state, of which there is none), nothing
    // elsewhere.
    std::vector<uint32_t> Render(uint32_t selectionColour) const {
        const int32_t w = RowsWidth();
        std::vector<uint32_t> image(size_t(w) * size_t(height), 0u);
        // Cells share the row width by integer division; the remainder at the right and the bar
        // area stay 0. Margins inset each cell, and y is in view pixels.
        const int32_t cellWidth = w / cols;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t cx = cellWidth * (i % cols) + marginLeft;
            const int32_t cw = cellWidth - marginLeft - marginRight;
            const int32_t cy = Top(i) + marginTop - scroll;
            const int32_t ch = Height(i) - marginTop - marginBottom;
            // The alpha byte is set on every drawn pixel, matching the opaque pixels the list
            // writes to its cache.
            const uint32_t c = 0xFF000000u |
                               (selected[size_t(i)] && selectable[size_t(i)] ? selectionColour : colour[size_t(i)]);
            for (int32_t y = std::max(cy, 0); y < std::min(cy + ch, height); ++y)
                for (int32_t x = std::max(cx, 0); x < std::min(cx + cw, w); ++x) image[size_t(y) * size_t(w) + size_t(x)] = c;
        }
        return image;
    }
};

TEST_F(ListWidget, ModelOfViewCursorAndCacheOverRandomSessions) {
    constexpr uint32_t kSelectionColour = 0x3355AA;
    QRKWDRFillInfo selectionFill;
    selectionFill.colour = kSelectionColour;
    std::mt19937 rng(20261211);
    const auto pick = [&rng](int32_t lo, int32_t hi) { return lo + int32_t(rng() % uint32_t(hi - lo + 1)); };
    int64_t checkedFrames = 0;
    for (int32_t trial = 0; trial < 160; ++trial) {
        ListModel m;
        // Three picks in five give one column; otherwise two or three columns. One trial in ten
        // has no rows, and one line in ten has no content height.
        m.cols = pick(1, 5) <= 3 ? 1 : pick(2, 3);
        m.n = pick(0, 9) == 0 ? 0 : pick(1, 40);
        m.width = pick(40, 160);
        m.height = pick(20, 140);
        m.rowScrolling = pick(0, 1) == 1;
        m.selection = uint32_t(pick(0, 3));
        m.wrap = pick(0, 1) == 1;
        m.marginLeft = pick(0, 3);
        m.marginRight = pick(0, 3);
        m.marginTop = pick(0, 2);
        m.marginBottom = pick(0, 2);
        List list;
        ASSERT_TRUE(Create(list, 0, 0, m.width, m.height));
        list.columns = m.cols;
        list.scrollUnit = m.rowScrolling ? 1 : 0;
        list.marginLeft = m.marginLeft;
        list.marginRight = m.marginRight;
        list.marginTop = m.marginTop;
        list.marginBottom = m.marginBottom;
        list.defaultSelected = &selectionFill;
        list.SetListMode(m.selection | (m.wrap ? List::kModeWrap : 0));
        for (int32_t l = 0; l < m.Lines(); ++l) {
            const int32_t content = pick(0, 9) == 0 ? 0 : pick(1, 45);
            m.AddLine(content + m.marginTop + m.marginBottom);
            for (int32_t c = 0; c < m.cols && l * m.cols + c < m.n; ++c) {
                // Each row's colour comes from its index: (index + 1) × 0x010101, xored with
                // 0x804020.
                const uint32_t colour = 0x010101u * uint32_t(m.colour.size() + 1) ^ 0x804020u;
                const bool selectable = pick(0, 4) != 0;
                const bool selected = pick(0, 9) == 0;
                m.colour.push_back(colour);
                m.selectable.push_back(selectable);
                m.selected.push_back(selected);
                AddFillRow(list, content, colour,
                           (selectable ? kSelectable : 0) | (selected ? List::kRowSelected : 0));
            }
        }
        // A single selection starts with one mark at most.
        if (m.selection == 1 && std::count(m.selected.begin(), m.selected.end(), true) > 1) {
            const int32_t keep = int32_t(std::find(m.selected.begin(), m.selected.end(), true) - m.selected.begin());
            list.SelectOnly(keep);
            std::fill(m.selected.begin(), m.selected.end(), false);
            m.selected[size_t(keep)] = true;
        }
        list.SetFocus();
        // The pointer starts off the list; `mouseOver` stays false until a hover, since until then
        // the wheel does not reach the list and the model ignores it.
        mouseX = 300;
        mouseY = 230;
        int32_t lastMouseX = mouseX, lastMouseY = mouseY;
        bool mouseOver = false;

        // Compares cursor, scroll position, top row (in row scrolling), decided, every selection
        // mark, bar geometry and the cursor window with the model; on drawing frames it also
        // compares the cache against Render over the row width.
        const auto check = [&](const char* what, bool draw) {
            ++checkedFrames;
            ASSERT_EQ(list.cursor, m.cursor) << what;
            ASSERT_EQ(list.scrollPos, m.scroll) << what;
            if (m.rowScrolling) {
                ASSERT_EQ(list.topRow, m.topRow) << what;
            }
            ASSERT_EQ(list.decided, m.decided) << what;
            for (int32_t i = 0; i < m.n; ++i) ASSERT_EQ(list.GetAt(i)->IsSelected(), m.selected[size_t(i)]) << what;
            QRKWScrollBar& bar = list.GetScrollBar();
            ASSERT_EQ(bar.IsCreated(), m.HasBar()) << what;
            if (m.HasBar()) {
                if (m.rowScrolling) {
                    ASSERT_EQ(bar.GetMax(), m.Lines() - 1) << what;
                    // In row scrolling the bar's page is checked only when some line fits.
                    if (m.FittingLines() > 0) {
                        ASSERT_EQ(bar.GetPage(), m.FittingLines()) << what;
                    }
                } else {
                    ASSERT_EQ(bar.GetMax(), m.LastBottom() - 1) << what;
                    ASSERT_EQ(bar.GetPage(), m.height) << what;
                    ASSERT_EQ(bar.GetPos(), m.scroll) << what;
                }
            }
            if (m.selection != 0 && m.n > 0) {
                const QRKWDRHost& cw = list.GetCursorWindow();
                ASSERT_EQ(const_cast<QRKWDRHost&>(cw).GetY(), m.Top(m.cursor) - m.scroll) << what;
                ASSERT_EQ(const_cast<QRKWDRHost&>(cw).GetHeight(), m.Height(m.cursor)) << what;
            }
            if (!draw) return;
            const CSprite& cache = list.GetCache();
            const int32_t rowsWidth = m.RowsWidth();
            const std::vector<uint32_t> expected = m.Render(kSelectionColour);
            for (int32_t y = 0; y < m.height; ++y) {
                const uint32_t* row = cache.PixelAt(0, y);
                const uint32_t* want = expected.data() + size_t(y) * size_t(rowsWidth);
                // std::mismatch finds the first differing pixel of each line, so a failure reports
                // one pixel with its place and trial.
                const int32_t x = int32_t(std::mismatch(want, want + rowsWidth, row).first - want);
                if (x < rowsWidth) {
                    ASSERT_EQ(row[x], want[x]) << what << " at " << x << "," << y << " (trial " << trial << ")";
                }
            }
        };

        Frame();
        m.Frame();
        check("first frame", true);
        // A fatal failure ends the session, and the trial loop then returns, so no later frame
        // runs on a broken state.
        for (int32_t step = 0; step < 50 && !HasFatalFailure(); ++step) {
            const int32_t action = pick(0, 11);
            if (action <= 6) {
                static constexpr uint8_t keys[] = {kVkUp, kVkDown, kVkLeft, kVkRight, kVkPageUp, kVkPageDown, kVkReturn};
                const uint8_t vk = keys[pick(0, 6)];
                // Both list and model see the press frame first; the release frame follows and may
                // be a non-drawing one.
                tables.keyPressed[vk] = tables.keyDown[vk] = 1;
                Frame();
                m.Key(vk);
                m.Frame();
                check("key", true);
                tables.keyDown[vk] = 0;
                tables.keyReleased[vk] = 1;
                const bool draw = pick(0, 3) != 0;
                Frame(draw);
                m.Frame();
                check("key release", draw);
            } else if (action <= 8) {
                // The pointer strictly inside a line that shows in the view.
                const int32_t line = m.Lines() == 0 ? 0 : pick(0, m.Lines() - 1);
                // The pointer goes strictly inside a line of at least 3 pixels, so it is never on
                // a boundary between rows; points outside the view and repeats of the last point
                // are skipped, so every hover moves the pointer.
                if (m.Lines() == 0 || m.lineHeight[size_t(line)] < 3 || m.RowsWidth() == 0) continue;
                const int32_t y = m.LineTop(line) + pick(1, m.lineHeight[size_t(line)] - 2) - m.scroll;
                const int32_t x = pick(0, m.RowsWidth() - 1);
                if (y < 0 || y >= m.height || (x == lastMouseX && y == lastMouseY)) continue;
                MoveMouse(x, y);
                lastMouseX = x;
                lastMouseY = y;
                mouseOver = true;
                m.Hover(x, y);
                m.Frame();
                check("hover", true);
            } else if (action <= 10) {
                // Amounts between -450 and 450 include values under 100 that are no step at all.
                const int32_t amount = pick(-450, 450);
                Wheel(amount);
                tables.wheel = 0;
                if (mouseOver) m.Wheel(amount);
                m.Frame();
                check("wheel", true);
            } else {
                // A frame that does not draw, so the cache is not compared and only state is
                // checked.
                Frame(false);
                m.Frame();
                check("idle", false);
            }
        }
        list.Close();
        if (HasFatalFailure()) return;
    }
    // Requires over 10000 checked frames, so the sessions cannot pass by being cut short or
    // skipped.
    EXPECT_GT(checkedFrames, 10000);
}

}  // namespace
