// The manager's per-frame input step (focus by click, mouse-move and wheel
// messages, polling), the mouse position windows read through the host, and
// the frame's pass over the whole tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ErrorQueue.h"
#include "host/HostContext.h"
#include "host/HostInput.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/host/FakeHostWindow.h"
#include "windows/WndMgr.h"

namespace {

constexpr uint32_t kWheelInput = 3;

struct Message {
    std::string to;
    uint32_t code;
    int32_t first;
    int32_t x, y;
    bool operator==(const Message&) const = default;
};

void PrintTo(const Message& m, std::ostream* os) {
    *os << m.to << " " << std::hex << m.code << std::dec << " " << m.first << " (" << m.x << ", " << m.y << ")";
}

// Logs the mouse messages it receives, counts hit queries and process calls
// and answers focus requests as told.
class InputWnd : public IQRKWnd {
public:
    InputWnd(std::string name, std::vector<Message>* log, std::vector<std::string>* order = nullptr)
        : m_name(std::move(name)), m_log(log), m_order(order) {}
    int32_t focusAnswer = 1;
    int32_t clientQueries = 0;  // every hit test that reaches the window asks

    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override {
        if (code == kQRKMsgMouseMoved || code == kQRKMsgWheel)
            m_log->push_back({m_name, code, first, point ? point[0] : -999, point ? point[1] : -999});
        return IQRKWnd::OnMessage(sender, code, first, second, point);
    }
    int32_t OnGetFocus(IQRKWnd*, IQRKWnd**) override { return focusAnswer; }
    bool IsPointInClient(tagPOINT point) override {
        ++clientQueries;
        return IQRKWnd::IsPointInClient(point);
    }
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override {
        if (m_order != nullptr) {
            m_order->push_back(m_name + "@" + std::to_string(mouse.x) + "," + std::to_string(mouse.y) + "/" +
                               std::to_string(origin.x) + "," + std::to_string(origin.y) + (drawFrame ? "" : "-"));
        }
        if (input != nullptr) lastInput = input;
        lastFocus = focus;
        return IQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    }
    CQRKInputMgr* lastInput = nullptr;
    IQRKWnd* lastFocus = nullptr;

private:
    std::string m_name;
    std::vector<Message>* m_log;
    std::vector<std::string>* m_order;
};

// A: top level at (4, 4, 40, 40) with the child C at (8, 8, 8, 8) of its
// client area (screen 12..19); B: top level at (44, 0, 20, 64), above A.
class WndMgrInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitRasterLibrary(1); }
    void SetUp() override {
        ASSERT_TRUE(mgr.SetScreenSize(64, 64));
        mgr.SetErrorQueue(&queue);
        input.SetHostTables(&tables);
        input.SetupStandardInputs(0, true);
        mgr.SetInputMgr(&input);
        mgr.SetClickInput(4);
        ASSERT_TRUE(Open(a, 4, 4, 40, 40, nullptr, kQRKLinkTopLevel));
        ASSERT_TRUE(Open(c, 8, 8, 8, 8, &a, kQRKLinkChild));
        ASSERT_TRUE(Open(b, 44, 0, 20, 64, nullptr, kQRKLinkTopLevel));
    }
    bool Open(IQRKWnd& w, int32_t x, int32_t y, int32_t cx, int32_t cy, IQRKWnd* rel, int32_t link) {
        return w.NewWindow(x, y, cx, cy, &mgr, rel, link, draw_mode::Code(draw_mode::kCopy), 0, true, 255);
    }
    // B heads the tree: every hit test asks it first, whatever the point.
    int32_t HitTests() const { return b.clientQueries; }

    CQRKErrorQueue queue;
    QRKHostInputTables tables;
    CQRKInputMgr input;
    std::vector<Message> log;
    InputWnd a{"A", &log}, b{"B", &log}, c{"C", &log};
    CQRKWndMgr mgr;  // after the windows: it closes them before they go
};

TEST_F(WndMgrInput, ClicksMoveTheFocus) {
    enum Press { kNone, kLeft, kRight, kDouble };
    struct Case {
        const char* name;
        uint32_t clickInput;
        Press press;
        int32_t x, y;
        IQRKWnd* before;
        IQRKWnd* after;
        int32_t state;
    };
    b.focusAnswer = 0;
    const Case cases[] = {
        {"no click", 4, kNone, 14, 14, nullptr, nullptr, 0},
        {"left press on the child", 4, kLeft, 14, 14, nullptr, &c, 1},
        {"right press, any button", 4, kRight, 6, 6, nullptr, &a, 1},
        {"double click", 4, kDouble, 6, 6, &c, &a, 1},
        {"press on the focus window", 4, kLeft, 6, 6, &a, &a, 0},
        {"press on no window", 4, kLeft, 2, 60, &a, &a, 0},
        {"press on a window that refuses", 4, kLeft, 50, 50, &a, &a, 0},
        {"right press, left-button click input", 0, kRight, 6, 6, &c, &c, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        mgr.SetOptions(CQRKWndMgr::kFocusByClick | CQRKWndMgr::kPollInput);
        mgr.SetClickInput(k.clickInput);
        if (k.before != nullptr) {
            ASSERT_TRUE(mgr.SetFocusWindow(k.before));
        }
        tables.Clear();
        if (k.press == kLeft) tables.mouse[0].pressed = tables.mouse[0].down = 1;
        if (k.press == kRight) tables.mouse[1].pressed = tables.mouse[1].down = 1;
        if (k.press == kDouble) tables.mouse[0].doubleClicked = tables.mouse[0].down = 1;
        EXPECT_TRUE(mgr.ProcessInput(k.x, k.y));
        EXPECT_EQ(mgr.GetFocusWindow(), k.after);
        EXPECT_EQ(mgr.GetFocusChangeState(), k.state);
        // The click is read, not taken: the windows still see it this frame.
        if (k.press == kLeft) {
            EXPECT_TRUE(input.PeekPressed(0));
        }
        // A frame with every button up, so the next case presses anew.
        tables.Clear();
        input.ClearFrameFlags();
        input.Update();
        while (mgr.GetFocusWindow() != nullptr) mgr.ReleaseFocus();
    }
    EXPECT_TRUE(log.empty()) << "no mouse messages without option bit 2";
}

TEST_F(WndMgrInput, MouseMovesAndTheWheelSendMessagesToTheWindowUnderThePoint) {
    mgr.SetOptions(CQRKWndMgr::kMouseMessages | CQRKWndMgr::kPollInput);
    struct Frame {
        const char* name;
        int32_t x, y;
        int32_t wheel;
        bool hitTest;
        std::vector<Message> messages;
    };
    const uint32_t kMove = kQRKMsgMouseMoved, kWheel = kQRKMsgWheel;
    const Frame frames[] = {
        // The point in the found window's frame (A's client area); a child's
        // mouse messages bubble to its parent in the parent's frame.
        {"first point", 14, 14, 0, true, {{"C", kMove, 0, 10, 10}, {"A", kMove, 0, 14, 14}}},
        {"still, wheel at rest", 14, 14, 0, false, {}},
        {"still, wheel", 14, 14, 120, true, {{"C", kWheel, 120, 10, 10}, {"A", kWheel, 120, 14, 14}}},
        {"moved with the wheel", 50, 10, -240, true, {{"B", kMove, 0, 50, 10}, {"B", kWheel, -240, 50, 10}}},
        {"moved onto no window", 2, 60, 0, true, {}},
        {"still there", 2, 60, 0, false, {}},
        {"onto A itself", 6, 40, 0, true, {{"A", kMove, 0, 6, 40}}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        log.clear();
        const int32_t tests = HitTests();
        tables.Clear();
        tables.wheel = f.wheel;
        EXPECT_TRUE(mgr.ProcessInput(f.x, f.y));
        EXPECT_EQ(input.GetAnalog(kWheelInput), f.wheel);
        EXPECT_EQ(log, f.messages);
        EXPECT_EQ(HitTests() > tests, f.hitTest);
    }
}

TEST_F(WndMgrInput, PollingFrozenInputsAndAMissingInputManager) {
    // Frozen: the step stops before anything reads the inputs.
    mgr.SetOptions(CQRKWndMgr::kPollInput | CQRKWndMgr::kFocusByClick | CQRKWndMgr::kMouseMessages);
    tables.mouse[0].pressed = tables.mouse[0].down = 1;
    input.SetFrozen(true);
    EXPECT_FALSE(mgr.ProcessInput(6, 6));
    EXPECT_EQ(mgr.GetFocusWindow(), nullptr);
    EXPECT_TRUE(log.empty());
    input.SetFrozen(false);

    // Without the polling bit the owner polls: a press already read stays.
    mgr.SetOptions(CQRKWndMgr::kFocusByClick);
    tables.mouse[0].pressed = tables.mouse[0].down = 1;  // the frozen poll took the edge
    input.ClearFrameFlags();
    ASSERT_TRUE(input.Update());
    tables.Clear();
    EXPECT_TRUE(mgr.ProcessInput(6, 6));
    EXPECT_EQ(mgr.GetFocusWindow(), &a);

    // The focus-change state is the frame's own.
    ASSERT_TRUE(mgr.SetFocusWindow(&b));
    EXPECT_EQ(mgr.GetFocusChangeState(), CQRKWndMgr::kFocusChanged);
    input.ClearFrameFlags();
    EXPECT_TRUE(mgr.ProcessInput(6, 6));
    EXPECT_EQ(mgr.GetFocusChangeState(), CQRKWndMgr::kFocusUnchanged);

    // No input manager: each step that needs one reports it and goes on;
    // mouse messages need none.
    struct Case {
        uint8_t options;
        uint32_t reports;
    };
    const Case cases[] = {
        {CQRKWndMgr::kPollInput, 1},
        {CQRKWndMgr::kFocusByClick, 1},
        {CQRKWndMgr::kPollInput | CQRKWndMgr::kFocusByClick, 2},
        {CQRKWndMgr::kMouseMessages, 0},
    };
    mgr.SetInputMgr(nullptr);
    int32_t x = 20;
    for (const Case& k : cases) {
        mgr.SetOptions(k.options);
        log.clear();
        const uint32_t before = queue.GetReportCount();
        EXPECT_TRUE(mgr.ProcessInput(x, 30)) << int(k.options);
        EXPECT_EQ(queue.GetReportCount() - before, k.reports) << int(k.options);
        EXPECT_EQ(log.size(), (k.options & CQRKWndMgr::kMouseMessages) ? 1u : 0u) << int(k.options);
        ++x;
    }
}

TEST_F(WndMgrInput, AnEmptyTreeOnlyPolls) {
    CQRKWndMgr empty;
    ASSERT_TRUE(empty.SetScreenSize(64, 64));
    empty.SetErrorQueue(&queue);
    empty.SetOptions(CQRKWndMgr::kFocusByClick | CQRKWndMgr::kMouseMessages | CQRKWndMgr::kPollInput);
    empty.SetInputMgr(&input);
    tables.mouse[0].pressed = tables.mouse[0].down = 1;
    EXPECT_TRUE(empty.ProcessInput(5, 5));
    EXPECT_TRUE(input.PeekPressed(0)) << "polled";
    empty.SetInputMgr(nullptr);
    const uint32_t before = queue.GetReportCount();
    EXPECT_TRUE(empty.ProcessInput(5, 5));
    EXPECT_EQ(queue.GetReportCount() - before, 1u) << "only the polling step needed the inputs";
}

// ---- the mouse position through the host ----

class WndMgrMouse : public WndMgrInput {
protected:
    void SetUp() override {
        WndMgrInput::SetUp();
        previous = QRKCurrentHost();
        context.host = &host;
        context.errorQueue = &queue;
        QRKPublishHost(&context);
    }
    void TearDown() override { QRKPublishHost(previous); }

    hosttest::FakeHostWindow window;
    CQRKWindowCtrl host{window};
    QRKHostContext context;
    QRKHostContext* previous = nullptr;
};

TEST_F(WndMgrMouse, WindowsReadTheCursorInScreenCoordinates) {
    struct Case {
        const char* name;
        bool stored;
        bool readable;
        int32_t bufferWidth;  // the client area is 640 x 625
        int32_t originX, originY;
        bool result;
        int32_t x, y;
    };
    const Case cases[] = {
        {"the cursor", false, true, 640, 0, 0, true, 100, 50},
        {"minus the origin", false, true, 640, 30, -10, true, 70, 60},
        {"scaled to the back buffer", false, true, 1280, 0, 0, true, 200, 50},
        {"unreadable cursor", false, false, 640, 0, 0, false, 0, 0},
        {"the stored point", true, false, 640, 30, -10, true, 7 - 30, 9 + 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        window.cursorX = 100;
        window.cursorY = 50;
        window.cursorReadable = k.readable;
        host.SetBackBufferSize(k.bufferWidth, 625);
        mgr.SetOptions(k.stored ? CQRKWndMgr::kStoredMousePoint : 0);
        mgr.SetStoredMousePoint(7, 9);
        mgr.SetOrigin(k.originX, k.originY);
        tagPOINT p{-5, -5};
        EXPECT_EQ(CQRKWnd::GetMousePos(&c, &p), k.result);
        if (k.result) {
            EXPECT_EQ(p.x, k.x);
            EXPECT_EQ(p.y, k.y);
        }
        const tagPOINT frame = mgr.FrameMousePoint();
        EXPECT_EQ(frame.x, k.result ? k.x : -1);
        EXPECT_EQ(frame.y, k.result ? k.y : -1);
    }
    InputWnd closed{"closed", &log};
    tagPOINT p{};
    EXPECT_FALSE(CQRKWnd::GetMousePos(&closed, &p)) << "a window that is not created has no manager";
    EXPECT_FALSE(CQRKWnd::GetMousePos(nullptr, &p));
}

TEST_F(WndMgrMouse, SetUpStartsFromTheCursor) {
    window.cursorX = 33;
    window.cursorY = 22;
    CQRKWndMgr m;
    ASSERT_TRUE(m.SetUp(64, 64, &input));
    EXPECT_EQ(m.GetOptions(), CQRKWndMgr::kFocusByClick | CQRKWndMgr::kMouseMessages);
    EXPECT_EQ(m.GetInputMgr(), &input);
    // The cursor was the last mouse point: a window there gets no move message.
    InputWnd w{"W", &log};
    ASSERT_TRUE(w.NewWindow(0, 0, 64, 64, &m, nullptr, kQRKLinkTopLevel, draw_mode::Code(draw_mode::kCopy), 0, true,
                            255));
    EXPECT_TRUE(m.ProcessInput(33, 22));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(m.ProcessInput(34, 22));
    EXPECT_EQ(log.size(), 1u);
}

// ---- the frame ----

// Every window of the tree, top level and below, is processed once per frame,
// each list from its tail (lowest) to its head, a window's lists after its
// later siblings, with the mouse point and origin of the list's frame.
TEST_F(WndMgrMouse, TheFrameProcessesEveryWindowOnceInStackingOrder) {
    std::vector<std::string> order;
    CQRKWndMgr m;
    ASSERT_TRUE(m.SetUp(64, 64, &input));
    m.SetOptions(0);
    window.cursorX = 30;
    window.cursorY = 20;
    InputWnd t1{"t1", &log, &order}, t2{"t2", &log, &order}, t3{"t3", &log, &order};
    InputWnd t1c1{"t1c1", &log, &order}, t1c2{"t1c2", &log, &order}, t1o{"t1o", &log, &order};
    InputWnd t1a{"t1a", &log, &order}, t1c1c{"t1c1c", &log, &order}, t3c{"t3c", &log, &order};
    const auto open = [&](IQRKWnd& w, int32_t x, int32_t y, IQRKWnd* rel, int32_t link) {
        return w.NewWindow(x, y, 10, 10, &m, rel, link, draw_mode::Code(draw_mode::kCopy), 0, true, 255);
    };
    // Top level, head first: t1, t2, t3.
    ASSERT_TRUE(open(t3, 0, 0, nullptr, kQRKLinkTopLevel));
    ASSERT_TRUE(open(t2, 0, 0, nullptr, kQRKLinkTopLevel));
    ASSERT_TRUE(open(t1, 10, 5, nullptr, kQRKLinkTopLevel));
    ASSERT_TRUE(open(t1c2, 3, 3, &t1, kQRKLinkChild));
    ASSERT_TRUE(open(t1c1, 1, 2, &t1, kQRKLinkChild));  // head of t1's children
    ASSERT_TRUE(open(t1c1c, 0, 0, &t1c1, kQRKLinkChild));
    ASSERT_TRUE(open(t1o, 0, 0, &t1, kQRKLinkOwned));
    ASSERT_TRUE(open(t1a, 0, 0, &t1, kQRKLinkAttached));
    ASSERT_TRUE(open(t3c, 0, 0, &t3, kQRKLinkChild));
    t3.ShowWindow(false);  // a hidden window's children wait
    ASSERT_TRUE(m.SetFocusWindow(&t2));

    EXPECT_TRUE(m.ProcessFrame(false));
    const std::vector<std::string> expected = {
        "t3@30,20/0,0-",   "t2@30,20/0,0-",    "t1@30,20/0,0-",    "t1c2@20,15/10,5-", "t1c1@20,15/10,5-",
        "t1c1c@19,13/11,7-", "t1o@20,15/10,5-", "t1a@30,20/0,0-",
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(t1c1c.lastInput, &input);
    EXPECT_EQ(t1c1c.lastFocus, &t2);

    // A frozen input manager stops the frame before the pass.
    order.clear();
    m.SetOptions(CQRKWndMgr::kPollInput);
    input.SetFrozen(true);
    EXPECT_FALSE(m.ProcessFrame(true));
    EXPECT_TRUE(order.empty());
    input.SetFrozen(false);
    EXPECT_TRUE(m.ProcessFrame(true));
    EXPECT_EQ(order.size(), expected.size());
    EXPECT_EQ(order.front(), "t3@30,20/0,0");
}

}  // namespace
