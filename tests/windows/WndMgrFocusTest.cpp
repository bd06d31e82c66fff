// The focus rules as a table (routing bytes, the modal window, the old focus
// window's veto, the answers of the negotiation), the hit test's order and
// depth limit, and the manager's destructor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/WndMgr.h"

namespace {

// Answers focus requests and close queries as told; counts what it is asked.
class FocusWnd : public IQRKWnd {
public:
    int32_t focusAnswer = 1;
    IQRKWnd* delegate = nullptr;
    bool killAnswer = true;
    bool refuseChildClose = false;
    bool inClient = true;
    int32_t asked = 0;        // OnGetFocus calls
    int32_t broadcasts = 0;   // focus-changed broadcasts received

    int32_t OnGetFocus(IQRKWnd*, IQRKWnd** out) override {
        ++asked;
        if (out != nullptr) *out = delegate;
        return focusAnswer;
    }
    bool OnKillFocus() override { return killAnswer; }
    bool IsPointInClient(tagPOINT) override { return inClient; }
    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override {
        if (code == kQRKMsgFocusChanged) ++broadcasts;
        if (code == kQRKMsgMayClose && refuseChildClose) return 0;
        return IQRKWnd::OnMessage(sender, code, first, second, point);
    }
};

bool Open(FocusWnd& w, CQRKWndMgr& mgr, IQRKWnd* relative, int32_t link, int32_t x = 0, int32_t y = 0,
          int32_t size = 32, bool visible = true) {
    return w.NewWindow(x, y, size, size, &mgr, relative, link, draw_mode::Code(draw_mode::kCopy), 0, visible, 255);
}

// G (top level) > P (child of G) > W (child of P); X, another top-level
// window, has the focus when each case starts.
struct FocusTree {
    CQRKWndMgr mgr;
    FocusWnd g, p, w, x;
    bool ok = true;
    FocusTree() {
        InitRasterLibrary(1);
        ok &= mgr.SetScreenSize(64, 64);
        ok &= Open(g, mgr, nullptr, kQRKLinkTopLevel);
        ok &= Open(p, mgr, &g, kQRKLinkChild);
        ok &= Open(w, mgr, &p, kQRKLinkChild);
        ok &= Open(x, mgr, nullptr, kQRKLinkTopLevel, 32, 32);
        ok &= mgr.SetFocusWindow(&x);
        ok &= mgr.ProcessInput(-1, -1);  // a new frame: focus-change state 0
        for (FocusWnd* f : {&g, &p, &w, &x}) f->asked = f->broadcasts = 0;
    }
    ~FocusTree() {
        // Windows answer close queries normally again before the manager closes them.
        for (FocusWnd* f : {&g, &p, &w, &x}) f->refuseChildClose = false;
    }
};

TEST(WndMgrFocus, RulesOfSetFocusWindow) {
    enum Who { kNone, kG, kP, kW, kX };
    enum Modal { kNoModal, kModalX, kModalG };
    struct Case {
        const char* name;
        uint32_t gRouting, pRouting;
        int32_t wAnswer, pAnswer, gAnswer;
        bool xKill;
        Modal modal;
        bool result;
        Who focus;
        bool broadcast;
        int32_t xAsked;  // OnGetFocus calls the old focus window gets
    };
    const Case cases[] = {
        {"the window accepts", 0, 0, 1, 1, 1, true, kNoModal, true, kW, true, 0},
        {"parent's child byte 1: the parent takes it", 0, 1, 1, 1, 1, true, kNoModal, true, kP, true, 0},
        {"parent's child byte 2: refused", 0, 2, 1, 1, 1, true, kNoModal, false, kX, false, 0},
        {"the highest ancestor decides: 2 over 1", 2, 1, 1, 1, 1, true, kNoModal, false, kX, false, 0},
        {"the highest ancestor decides: 1 over 2", 1, 2, 1, 1, 1, true, kNoModal, true, kG, true, 0},
        {"a routing byte of another list changes nothing", 0, 0x200, 1, 1, 1, true, kNoModal, true, kW, true, 0},
        {"the old focus window keeps it", 0, 0, 1, 1, 1, false, kNoModal, false, kX, false, 0},
        {"a modal window elsewhere", 0, 0, 1, 1, 1, true, kModalX, false, kX, false, 0},
        {"a modal ancestor", 0, 0, 1, 1, 1, true, kModalG, true, kW, true, 0},
        {"2: passed to the parent", 0, 0, 2, 1, 1, true, kNoModal, true, kP, true, 0},
        {"2 up past the top: nobody has it", 0, 0, 2, 2, 2, true, kNoModal, true, kNone, true, 0},
        {"0: refused, the old focus window takes it up again", 0, 0, 0, 1, 1, true, kNoModal, false, kX, false, 1},
        // Asked as the delegate, then once more to take it up again.
        {"3 to the focus window itself: kept", 0, 0, 3, 1, 1, true, kNoModal, true, kX, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusTree t;
        ASSERT_TRUE(t.ok);
        t.g.SetFocusRouting(c.gRouting);
        t.p.SetFocusRouting(c.pRouting);
        t.w.focusAnswer = c.wAnswer;
        t.w.delegate = &t.x;
        t.p.focusAnswer = c.pAnswer;
        t.g.focusAnswer = c.gAnswer;
        t.x.killAnswer = c.xKill;
        if (c.modal == kModalX) t.mgr.SetModalWindow(&t.x);
        if (c.modal == kModalG) t.mgr.SetModalWindow(&t.g);
        EXPECT_EQ(t.mgr.SetFocusWindow(&t.w), c.result);
        IQRKWnd* const who[] = {nullptr, &t.g, &t.p, &t.w, &t.x};
        EXPECT_EQ(t.mgr.GetFocusWindow(), who[c.focus]);
        EXPECT_EQ(t.w.broadcasts, c.broadcast ? 1 : 0);
        EXPECT_EQ(t.mgr.GetFocusChangeState(), c.broadcast ? CQRKWndMgr::kFocusChanged : 0);
        EXPECT_EQ(t.x.asked, c.xAsked);
        if (c.focus == kNone) {
            EXPECT_EQ(t.x.FocusChainNext(), nullptr) << "the history is dismantled";
            EXPECT_FALSE(t.mgr.ReleaseFocus());
        }
        if (c.focus != kNone && c.focus != kX) {
            // The new focus window is the newest end of the history.
            EXPECT_EQ(who[c.focus]->FocusChainPrev(), &t.x);
            EXPECT_EQ(t.x.FocusChainNext(), who[c.focus]);
        }
        t.mgr.SetModalWindow(nullptr);
    }
}

TEST(WndMgrFocus, RoutingBytesOfTheOwnedAndAttachedLists) {
    struct Case {
        int32_t link;
        uint32_t routing;
        bool result;
        bool toParent;
    };
    const Case cases[] = {
        {kQRKLinkOwned, 0x100, true, true},      {kQRKLinkOwned, 0x200, false, false},
        {kQRKLinkOwned, 0x10001, true, false},   {kQRKLinkAttached, 0x10000, true, true},
        {kQRKLinkAttached, 0x20000, false, false}, {kQRKLinkAttached, 0x202, true, false},
    };
    InitRasterLibrary(1);
    for (const Case& c : cases) {
        CQRKWndMgr mgr;
        ASSERT_TRUE(mgr.SetScreenSize(64, 64));
        FocusWnd parent, window, later;
        ASSERT_TRUE(Open(parent, mgr, nullptr, kQRKLinkTopLevel));
        ASSERT_TRUE(Open(window, mgr, &parent, c.link));
        // The byte is that of the list the window is in, wherever it stands in it.
        ASSERT_TRUE(Open(later, mgr, &parent, c.link));
        parent.SetFocusRouting(c.routing);
        EXPECT_EQ(mgr.SetFocusWindow(&window), c.result) << c.routing;
        IQRKWnd* want = !c.result ? nullptr : c.toParent ? static_cast<IQRKWnd*>(&parent) : &window;
        EXPECT_EQ(mgr.GetFocusWindow(), want) << c.routing;
    }
}

TEST(WndMgrHitTest, ListsBeforeTheWindowAndTheDepthLimit) {
    InitRasterLibrary(1);
    CQRKWndMgr mgr;
    ASSERT_TRUE(mgr.SetScreenSize(64, 64));
    FocusWnd top, child, owned, attached;
    ASSERT_TRUE(Open(top, mgr, nullptr, kQRKLinkTopLevel, 10, 10, 40));
    ASSERT_TRUE(Open(child, mgr, &top, kQRKLinkChild, 0, 0, 20));
    ASSERT_TRUE(Open(owned, mgr, &top, kQRKLinkOwned, 5, 5, 20));
    ASSERT_TRUE(Open(attached, mgr, &top, kQRKLinkAttached, 20, 20, 20));
    struct Case {
        int32_t x, y;
        IQRKWnd* found;
        int32_t lx, ly;
    };
    const Case cases[] = {
        {22, 22, &attached, 22, 22},  // the attached list first, in the window's own frame
        {16, 16, &owned, 6, 6},       // then the owned list, in its client frame
        {11, 11, &child, 1, 1},       // then the child list
        {45, 12, &top, 45, 12},       // then the window itself
    };
    for (const Case& c : cases) {
        int32_t lx = -1, ly = -1;
        EXPECT_EQ(mgr.FindWindowAt(c.x, c.y, &lx, &ly), c.found) << c.x;
        EXPECT_EQ(lx, c.lx) << c.x;
        EXPECT_EQ(ly, c.ly) << c.x;
    }
    // A window that answers false for its client area keeps the hit test out
    // of its child list (not out of its owned list).
    top.inClient = false;
    EXPECT_EQ(mgr.FindWindowAt(11, 11), &top);
    EXPECT_EQ(mgr.FindWindowAt(16, 16), &owned);
    top.inClient = true;

    // A chain of 140 nested children: the search stack holds 127 levels, so
    // the window 127 levels below the top level is the deepest examined.
    std::vector<std::unique_ptr<FocusWnd>> chain;
    IQRKWnd* parent = &child;
    for (int i = 0; i < 140; ++i) {
        chain.push_back(std::make_unique<FocusWnd>());
        ASSERT_TRUE(Open(*chain.back(), mgr, parent, kQRKLinkChild, 0, 0, 4));
        parent = chain.back().get();
    }
    // top is level 0, child level 1, chain[i] level i + 2.
    EXPECT_EQ(mgr.FindWindowAt(11, 11), chain[125].get());
    chain[125]->inClient = false;
    EXPECT_EQ(mgr.FindWindowAt(11, 11), chain[125].get());
    chain[124]->inClient = false;
    EXPECT_EQ(mgr.FindWindowAt(11, 11), chain[124].get());
    top.Close();
}

// A top-level window that will not close when the manager goes is a broken
// invariant: the program stops rather than leave windows pointing at a
// destroyed manager.
void DestroyAManagerWhoseWindowRefusesToClose() {
    InitRasterLibrary(1);
    FocusWnd top, child;  // outlive the manager
    auto mgr = std::make_unique<CQRKWndMgr>();
    Open(top, *mgr, nullptr, kQRKLinkTopLevel);
    Open(child, *mgr, &top, kQRKLinkChild);
    top.refuseChildClose = true;
    mgr.reset();
}

TEST(WndMgrLifetimeDeathTest, AWindowRefusingToCloseStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(DestroyAManagerWhoseWindowRefusesToClose(), "refused to close");
}

}  // namespace
