// The list widget driven as the editor drives it: the host's key and mouse
// tables feed the standard logical inputs, the window manager's input step
// sends hover and wheel messages, and the tree's frame runs the list.
#include "windows/widgets/ListWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "host/ErrorQueue.h"
#include "host/HostContext.h"
#include "host/HostInput.h"
#include "host/InputMgr.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/WndMgr.h"

namespace {

using List = QRKWFillIconList;
using Row = List::ListFactor;

constexpr uint8_t kVkReturn = 0x0D;
constexpr uint8_t kVkEscape = 0x1B;
constexpr uint8_t kVkPageUp = 0x21;
constexpr uint8_t kVkPageDown = 0x22;
constexpr uint8_t kVkLeft = 0x25;
constexpr uint8_t kVkUp = 0x26;
constexpr uint8_t kVkRight = 0x27;
constexpr uint8_t kVkDown = 0x28;

constexpr uint32_t kAlpha = 0x70000002;
constexpr uint32_t kSelectable = List::kRowSelectable;

// A resource that draws nothing and counts its draws and the rectangles.
class CountingResource : public IQRKDrawResource {
public:
    bool Draw(int32_t x, int32_t y, int32_t w, int32_t h, CSprite&, uint32_t, CQRKDRConnector*) override {
        ++draws;
        lastY = y;
        lastH = h;
        (void)x;
        (void)w;
        return true;
    }
    bool PollChange(CQRKDRConnector& c, bool allow, int32_t& changed, uint8_t&) override {
        return counter.PollChange(c, allow, changed);
    }
    bool OnConnect(CQRKDRConnector& c) override { return counter.OnConnect(c); }
    int32_t draws = 0;
    int32_t lastY = 0;
    int32_t lastH = 0;
    CQRKChangeCounter counter;
};

// A plain parent that records the wheel and mouse messages reaching it.
class ParentWnd : public IQRKWnd {
public:
    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override {
        if (code == kQRKMsgWheel) ++wheels;
        if (code == kQRKMsgMouseMoved) ++moves;
        return IQRKWnd::OnMessage(sender, code, first, second, point);
    }
    int32_t wheels = 0;
    int32_t moves = 0;
};

class ListWidget : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitRasterLibrary(1); }

    void SetUp() override {
        previousHost = QRKCurrentHost();
        host.errorQueue = &queue;
        QRKPublishHost(&host);
        mgr.SetErrorQueue(&queue);
        ASSERT_TRUE(mgr.SetScreenSize(320, 240));
        input.SetupStandardInputs(0, true);
        input.SetHostTables(&tables);
        mgr.SetInputMgr(&input);
        mgr.SetClickInput(4);
        mgr.SetOptions(CQRKWndMgr::kFocusByClick | CQRKWndMgr::kMouseMessages | CQRKWndMgr::kStoredMousePoint);
    }
    void TearDown() override { QRKPublishHost(previousHost); }

    bool Create(List& list, int32_t x, int32_t y, int32_t w, int32_t h, IQRKWnd* parent = nullptr) {
        return list.NewWindow(x, y, w, h, &mgr, parent, parent != nullptr ? kQRKLinkChild : kQRKLinkTopLevel,
                              kAlpha, 0, true, 128);
    }

    // A fill row `height` pixels high (content; margins come on top).
    static Row* AddFillRow(List& list, int32_t height, uint32_t colour, uint32_t flags = kSelectable) {
        Row* row = list.AddRow(flags, nullptr, nullptr, nullptr);
        QRKWDRFillInfo* icon = nullptr;
        row->SetLayout(QRKWListRowLayout{0, 4096, 0, height, 0, 0, 0}, &icon, nullptr);
        icon->colour = colour;
        icon->Changes().Increment();
        return row;
    }
    static void AddRows(List& list, const std::vector<int32_t>& heights) {
        uint32_t colour = 0x101010;
        for (int32_t h : heights) AddFillRow(list, h, colour += 0x010203);
    }

    // One frame of the owner: the inputs, the manager's input step at the
    // pointer, then the tree.
    void Frame(bool draw = true) {
        input.ClearFrameFlags();
        input.Update();
        mgr.SetStoredMousePoint(mouseX, mouseY);
        if (mgr.ProcessInput(mouseX, mouseY) && mgr.GetFirstTopLevel() != nullptr)
            IQRKWnd::ProcessList(mgr.GetFirstTopLevel(), &input, mgr.GetFocusWindow(), tagPOINT{mouseX, mouseY},
                                 tagPOINT{0, 0}, draw);
    }
    // A fresh press of a key in one frame, released in the next.
    void Tap(uint8_t vk) {
        tables.keyPressed[vk] = 1;
        tables.keyDown[vk] = 1;
        Frame();
        tables.keyDown[vk] = 0;
        tables.keyReleased[vk] = 1;
        Frame();
    }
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
    void Wheel(int32_t amount) {
        tables.wheel = amount;
        Frame();
    }
    void MoveMouse(int32_t x, int32_t y) {
        mouseX = x;
        mouseY = y;
        Frame();
    }

    QRKHostContext* previousHost = nullptr;
    QRKHostContext host;
    CQRKErrorQueue queue;
    QRKHostInputTables tables;
    CQRKInputMgr input;
    CQRKWndMgr mgr;
    int32_t mouseX = 300;
    int32_t mouseY = 230;
};

void SendWheel(List& list, int32_t amount) {
    int32_t point[2] = {list.GetX() + 1, list.GetY() + 1};
    list.OnMessage(nullptr, kQRKMsgWheel, amount, 0, point);
}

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
    list.cursor = 5;
    list.topRow = 3;
    list.GetCache().FillRect(0, 0, 100, 60, 0xFF123456u);
    Frame();
    EXPECT_EQ(list.cursor, 0);
    EXPECT_FALSE(list.GetScrollBar().IsCreated());
    ASSERT_TRUE(list.GetCursorWindow().IsCreated());
    // The exposed strip of an empty list is cleared.
    for (int32_t y = 0; y < 60; y += 7)
        for (int32_t x = 0; x < 100; x += 9) ASSERT_EQ(*list.GetCache().PixelAt(x, y), 0u) << x << "," << y;
    list.scrollPos = 40;
    list.ScrollToCursor();
    EXPECT_EQ(list.scrollPos, 0);
    EXPECT_EQ(list.topRow, 0);

    // Every key leaves the cursor at 0; the cursor window stays where it is.
    list.GetCursorWindow().MoveWindow(7, 9);
    for (uint8_t vk : {kVkDown, kVkUp, kVkPageDown, kVkPageUp, kVkLeft, kVkRight}) {
        Tap(vk);
        EXPECT_EQ(list.cursor, 0) << int(vk);
    }
    EXPECT_TRUE(list.GetCursorWindow().IsCreated());
    EXPECT_EQ(list.GetCursorWindow().GetX(), 7);
    EXPECT_EQ(list.GetCursorWindow().GetY(), 9);
    Tap(kVkReturn);
    EXPECT_FALSE(list.decided) << "single selection decides nothing without a row";
    list.SetListMode(List::kSelectCursorOnly);
    Tap(kVkReturn);
    EXPECT_TRUE(list.decided);

    // Without a selection mode the line step of pixel scrolling does nothing.
    list.SetListMode(List::kSelectNone);
    list.scrollPos = 0;
    list.CursorDown(true);
    EXPECT_EQ(list.scrollPos, 0);
    Frame();
    EXPECT_FALSE(list.GetCursorWindow().IsCreated()) << "no cursor window without a selection mode";
}

TEST_F(ListWidget, SelectedCountEqualsSelectedBitsAfterRandomOperations) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 80, 80));
    std::mt19937 rng(12345);
    for (int32_t step = 0; step < 4000; ++step) {
        const int32_t n = list.GetRowCount();
        const int32_t index = int32_t(rng() % uint32_t(n + 2)) - 1;  // includes -1 and n
        switch (rng() % 9) {
            case 0:
            case 1:
                AddFillRow(list, 5, 0x112233, rng() & 3);
                break;
            case 2:
                EXPECT_EQ(list.SelectOnly(index), index >= 0 && index < n);
                break;
            case 3:
                EXPECT_EQ(list.SetSelected(index, (rng() & 1) != 0), index >= 0 && index < n);
                break;
            case 4:
            case 5:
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

TEST_F(ListWidget, HeldKeyRepeatsButWrapsOnlyOnAFreshPress) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    AddRows(list, {10, 10, 10});
    list.SetListMode(List::kSelectSingle | List::kModeWrap);
    list.SetFocus();
    list.cursor = 1;
    Frame();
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
    Tap(kVkDown);
    EXPECT_EQ(list.cursor, 0) << "a fresh press wraps";
}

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
        EXPECT_EQ(list.TrailingPageRows(), 0);
        EXPECT_EQ(list.TrailingPageLines().lines, 0);
        list.cursor = 1;
        list.ScrollToCursor();
        Frame();
        const int32_t top = list.topRow;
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
        Wheel(-100000);
        tables.wheel = 0;
        EXPECT_EQ(list.scrollPos, unit == 1 ? 40 : 90) << unit;
        if (unit == 1) {
            EXPECT_EQ(list.topRow, 2);
            list.topRow = 3;
            list.SetListMode(List::kSelectNone);
            Frame();
            EXPECT_EQ(list.topRow, 2);
            EXPECT_EQ(list.scrollPos, 40);
        }
        mouseX = 300;
        mouseY = 230;
    }
    // Without a selection mode, pixel scrolling pages the view by H.
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    AddRows(list, {20, 20, 150});
    list.SetFocus();
    Frame();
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
        tables.wheel = 0;
    }
}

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
            const uint32_t bits = cancel ? c.modeBits << 2 : c.modeBits;
            list.SetListMode(List::kSelectCursorOnly | bits);
            list.SetFocus();
            const uint8_t vk = cancel ? kVkEscape : kVkReturn;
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

TEST_F(ListWidget, DecidingSelectsTogglesOrRefuses) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    AddFillRow(list, 10, 1);
    AddFillRow(list, 10, 2, 0);  // not selectable
    AddFillRow(list, 10, 3, kSelectable | List::kRowSelected);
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
        Tap(kVkDown);
        Tap(kVkPageDown);
        EXPECT_EQ(list.cursor, 5) << columns;
        SendWheel(list, 100);
        Click(20, 5);
        EXPECT_EQ(list.GetCursorWindow().GetWidth(), 84) << "one column beside the bar";
        list.Close();
        mouseX = 300;
        mouseY = 230;
        Frame();
    }
}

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
    SendWheel(list, -2000000000);
    Frame();
    EXPECT_EQ(list.topRow, 1) << "rows 1 to 4 all sit at the bound with no height";
    list.Close();
}

TEST_F(ListWidget, ReusedRowStartsInItsConstructedState) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    QRKWDRFillInfo selectedFill, normalFill;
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
    EXPECT_EQ(selectedFill.GetHead(), nullptr) << "the owner's state resource is let go at once";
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
    EXPECT_EQ(*list.GetCache().PixelAt(5, 5), 0xFF00FF00u);
    EXPECT_EQ(*list.GetCache().PixelAt(5, 20), 0u) << "nothing of the old 40-pixel row is left";
    list.Close();
}

TEST_F(ListWidget, TooFewLogicalInputsRefuseTheKeysWithOneReport) {
    List list;
    ASSERT_TRUE(Create(list, 0, 0, 100, 100));
    AddRows(list, {10, 10, 10});
    list.SetListMode(List::kSelectSingle);
    CQRKInputMgr small;
    small.SetupStandardInputs(12, false);  // inputs 0 to 11: page down is missing
    small.SetHostTables(&tables);
    const uint32_t before = queue.GetReportCount();
    list.HandleKeys(&small);
    list.HandleKeys(&small);
    EXPECT_EQ(queue.GetReportCount(), before + 1);
    // As the focused list of a manager bound to it: no keys, no throw.
    mgr.SetInputMgr(&small);
    list.SetFocus();
    small.AddBinding(List::kInputDown, QRKBinding(kQRKDeviceKeyboard, kVkDown));
    tables.keyPressed[kVkDown] = tables.keyDown[kVkDown] = 1;
    small.ClearFrameFlags();
    small.Update();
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
            QRKWDRFillInfo& icon = list.GetAt(s.changed)->content.Icon();
            icon.colour ^= 0xFFFFFF;
            icon.Changes().Increment();
        }
        Frame(s.draw);
        EXPECT_EQ(counter.draws, s.draws) << s.name;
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
    EXPECT_EQ(list.GetScrollBar().GetX(), 84);
    EXPECT_TRUE(list.ResizeWindow(0, 0, 140, 30));
    EXPECT_EQ(list.GetScrollBar().GetX(), 124);
    EXPECT_EQ(list.GetScrollBar().GetHeight(), 30);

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

}  // namespace
