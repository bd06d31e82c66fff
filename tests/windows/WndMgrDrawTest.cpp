// The manager's Draw: the background modes, copying only on change, the
// empty tree, and the screen areas that moves, z-order changes and closing
// leave behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/windows/DirtyRectCount.h"
#include "windows/WndMgr.h"

namespace {

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGrey = 0xFF808080u;

// A cached window of one colour.
class ColourWnd : public CQRKWnd {
public:
    bool Open(CQRKWndMgr& mgr, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
              IQRKWnd* relative = nullptr, int32_t link = kQRKLinkTopLevel) {
        if (!NewWindow(x, y, w, h, &mgr, relative, link, kCopy, 0, true, 255)) return false;
        m_cache.FillRect(0, 0, w, h, colour);
        return true;
    }
};

class WndMgrDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitRasterLibrary(1); }
    void SetUp() override {
        ASSERT_TRUE(mgr.SetScreenSize(64, 48));
        ASSERT_TRUE(target.Create(64, 48, true));
        target.FillRect(0, 0, 64, 48, kPattern);
    }
    // One frame as the owner runs it.
    bool Frame(bool copyOnlyWhenChanged = true) {
        mgr.ProcessFrame(true);
        return mgr.Draw(0, 0, target, 0, 0, 64, 48, copyOnlyWhenChanged);
    }
    uint32_t Screen(int32_t x, int32_t y) { return *mgr.GetScreen().PixelAt(x, y); }
    uint32_t Target(int32_t x, int32_t y) { return *target.PixelAt(x, y); }

    static constexpr uint32_t kPattern = 0xFF123456u;
    CQRKWndMgr mgr;
    CSprite target;
};

TEST_F(WndMgrDraw, BackgroundModesPaintTheCellsNoWindowCovers) {
    struct Case {
        const char* name;
        int32_t mode;
        uint32_t colour;
        uint32_t uncovered;       // a pixel no window covers, after the first frame
        bool secondFrameChanged;  // nothing invalidated in between
    };
    const Case cases[] = {
        {"none: the opening white stays", CQRKWndMgr::kBackgroundNone, 0x00ABCDEF, 0xFFFFFFFF, false},
        {"fill: colour, alpha kept", CQRKWndMgr::kBackgroundFill, 0x77ABCDEF, 0xFFABCDEF, false},
        {"copy: from the target, every frame", CQRKWndMgr::kBackgroundCopy, 0, kPattern, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQRKWndMgr m;
        ASSERT_TRUE(m.SetScreenSize(64, 48));
        m.SetBackground(c.mode, c.colour);
        target.FillRect(0, 0, 64, 48, kPattern);
        ColourWnd w;
        ASSERT_TRUE(w.Open(m, 16, 16, 16, 16, kRed));
        m.ProcessFrame(true);
        EXPECT_TRUE(m.Draw(0, 0, target, 0, 0, 64, 48, true));
        EXPECT_EQ(*target.PixelAt(2, 2), c.uncovered);
        EXPECT_EQ(*target.PixelAt(20, 20), kRed);
        // Copied only on change: an unchanged frame leaves the target alone.
        *target.PixelAt(40, 40) = kGrey;
        EXPECT_EQ(m.Draw(0, 0, target, 0, 0, 64, 48, true), c.secondFrameChanged);
        if (c.secondFrameChanged) {
            EXPECT_EQ(*target.PixelAt(40, 40), kGrey) << "copied from the target and back";
        } else {
            EXPECT_EQ(*target.PixelAt(40, 40), kGrey);
            // Without the flag the screen is copied all the same.
            EXPECT_FALSE(m.Draw(0, 0, target, 0, 0, 64, 48, false));
            EXPECT_EQ(*target.PixelAt(40, 40), *m.GetScreen().PixelAt(40, 40));
        }
    }
}

TEST_F(WndMgrDraw, CopyModeReadsTheTargetAtTheDrawOffset) {
    mgr.SetBackground(CQRKWndMgr::kBackgroundCopy, 0);
    CSprite big;
    ASSERT_TRUE(big.Create(100, 80, true));
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 100; ++x) *big.PixelAt(x, y) = 0xFF000000u | uint32_t(x << 8 | y);
    ColourWnd w;
    ASSERT_TRUE(w.Open(mgr, 0, 0, 8, 8, kRed));
    mgr.ProcessFrame(true);
    // The screen's (sx, sy) = (4, 2) lands at (20, 10) of the target; the
    // background of screen cell (c, r) comes from (16c + 16, 16r + 8).
    EXPECT_TRUE(mgr.Draw(20, 10, big, 4, 2, 40, 30, true));
    EXPECT_EQ(*mgr.GetScreen().PixelAt(33, 17), 0xFF000000u | uint32_t((33 + 16) << 8 | (17 + 8)));
    EXPECT_EQ(*big.PixelAt(20 + 29, 10 + 15), 0xFF000000u | uint32_t((33 + 16) << 8 | (17 + 8)));
    EXPECT_EQ(*big.PixelAt(20 + 3, 10 + 5), kRed) << "screen (7, 7)";
}

TEST_F(WndMgrDraw, AnEmptyTreeDrawsNothingButTheFillWhenAskedToCopy) {
    struct Case {
        int32_t mode;
        bool copyOnlyWhenChanged;
        uint32_t expected;
    };
    const Case cases[] = {
        {CQRKWndMgr::kBackgroundFill, false, 0xFFABCDEF},
        {CQRKWndMgr::kBackgroundFill, true, kPattern},
        {CQRKWndMgr::kBackgroundNone, false, kPattern},
        {CQRKWndMgr::kBackgroundCopy, false, kPattern},
    };
    for (const Case& c : cases) {
        CQRKWndMgr m;
        ASSERT_TRUE(m.SetScreenSize(64, 48));
        m.SetBackground(c.mode, 0x00ABCDEF);
        // Nothing to repaint yet: the opening screen is drawn with the first window.
        m.Draw(0, 0, target, 0, 0, 64, 48, true);
        target.FillRect(0, 0, 64, 48, kPattern);
        EXPECT_FALSE(m.Draw(4, 4, target, 0, 0, 8, 8, c.copyOnlyWhenChanged)) << c.mode;
        EXPECT_EQ(*target.PixelAt(5, 5), c.expected) << c.mode;
        EXPECT_EQ(*target.PixelAt(20, 20), kPattern) << c.mode;
    }
}

// Closing the last window leaves its area to repaint: the empty tree must
// still paint the background there, not keep the closed window's picture.
TEST_F(WndMgrDraw, ClosingTheLastWindowRepaintsItsArea) {
    mgr.SetBackground(CQRKWndMgr::kBackgroundFill, 0x0000FF00);
    ColourWnd w;
    ASSERT_TRUE(w.Open(mgr, 16, 16, 16, 16, 0x80FF0000u));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(20, 20), 0x80FF0000u);
    ASSERT_TRUE(w.Close());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(20, 20), 0x8000FF00u) << "the colour of the fill; the alpha the window left";
    EXPECT_FALSE(Frame());
}

// Owned windows live in their owner's client frame but are drawn wherever
// they are: moving or restacking the owner must repaint them too.
TEST_F(WndMgrDraw, OwnedWindowsOutsideTheirOwnerFollowItsMovesAndStacking) {
    mgr.SetBackground(CQRKWndMgr::kBackgroundFill, 0x0000FF00);
    ColourWnd owner, owned, sibling;
    ASSERT_TRUE(owner.Open(mgr, 0, 0, 16, 16, kBlue));
    ASSERT_TRUE(owned.Open(mgr, 32, 0, 16, 16, kRed, &owner, kQRKLinkOwned));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(40, 4), kRed);

    ASSERT_TRUE(owner.MoveWindow(0, 16));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(40, 20), kRed) << "the owned window at its new place";
    EXPECT_EQ(Target(40, 4), 0xFF00FF00u) << "its old place repainted";

    ASSERT_TRUE(owner.ResizeWindow(8, 16, 16, 16));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(44, 20), kRed);
    EXPECT_EQ(Target(35, 20), 0xFF00FF00u);

    // A sibling above covers the owned window; bringing the owner to the
    // front puts its owned window on top as well.
    ASSERT_TRUE(sibling.Open(mgr, 40, 16, 16, 16, kGrey));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(44, 20), kGrey);
    ASSERT_TRUE(owner.BringToFront());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(44, 20), kRed);
    ASSERT_TRUE(owner.SendToBack());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(44, 20), kGrey);
}

}  // namespace

namespace {

// A window destroyed while still in the tree leaves quietly, but its owned
// windows' pictures must not stay behind on the screen.
TEST_F(WndMgrDraw, DestroyingAWindowInTheTreeRepaintsItsOwnedWindows) {
    mgr.SetBackground(CQRKWndMgr::kBackgroundFill, 0x0000FF00);
    ColourWnd keep;
    ASSERT_TRUE(keep.Open(mgr, 48, 32, 16, 16, kGrey));
    {
        ColourWnd owner, owned;
        ASSERT_TRUE(owner.Open(mgr, 0, 0, 16, 16, kBlue));
        ASSERT_TRUE(owned.Open(mgr, 32, 0, 16, 16, kRed, &owner, kQRKLinkOwned));
        EXPECT_TRUE(Frame());
        EXPECT_EQ(Target(40, 4), kRed);
        EXPECT_EQ(Target(4, 4), kBlue);
        // `owned` goes first, then `owner`, which takes nobody with it; the
        // other order is the composite's, below.
    }
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(40, 4), 0xFF00FF00u);
    EXPECT_EQ(Target(4, 4), 0xFF00FF00u);
    {
        auto owned = std::make_unique<ColourWnd>();
        {
            ColourWnd owner;
            ASSERT_TRUE(owner.Open(mgr, 0, 0, 16, 16, kBlue));
            ASSERT_TRUE(owned->Open(mgr, 32, 0, 16, 16, kRed, &owner, kQRKLinkOwned));
            EXPECT_TRUE(Frame());
            EXPECT_EQ(Target(40, 4), kRed);
        }
        EXPECT_FALSE(owned->IsCreated()) << "taken out with its owner";
        EXPECT_TRUE(Frame());
        EXPECT_EQ(Target(40, 4), 0xFF00FF00u);
    }
    EXPECT_EQ(Target(50, 34), kGrey);
}

}  // namespace

namespace {

// A target that holds the previous copy receives only the changed cells: a
// pixel written into it elsewhere stays, while the changed cells match the
// screen. Anything that may have left the target without that copy (another
// target, another rectangle, a copy asked for whatever changed) gets the
// whole rectangle again.
TEST_F(WndMgrDraw, AHeldCopyReceivesOnlyTheChangedCells) {
    ColourWnd w;
    ASSERT_TRUE(w.Open(mgr, 8, 8, 40, 24, kRed));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Target(10, 10), kRed);
    // A mark outside the cells about to change, one inside them.
    *target.PixelAt(60, 44) = kGrey;
    *target.PixelAt(17, 17) = kGrey;
    w.GetCache().FillRect(8, 8, 4, 4, kBlue);  // window (8, 8): screen (16, 16), one cell
    w.InvalidateRect(8, 8, 4, 4);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Target(17, 17), kBlue);
    EXPECT_EQ(Target(21, 21), kRed) << "the rest of the cell comes from the screen";
    EXPECT_EQ(Target(60, 44), kGrey) << "a cell that did not change is not copied";
    for (int32_t y = 16; y < 32; ++y)
        for (int32_t x = 16; x < 32; ++x) ASSERT_EQ(Target(x, y), Screen(x, y)) << x << ", " << y;

    struct Case {
        const char* name;
        bool anotherTarget;
        int32_t width;  // of the copied rectangle
        bool copyOnlyWhenChanged;
    };
    const Case cases[] = {
        {"another target", true, 64, true},
        {"another rectangle", false, 63, true},
        {"a copy whatever changed", false, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSprite other;
        ASSERT_TRUE(other.Create(64, 48, true));
        CSprite& into = c.anotherTarget ? other : target;
        into.FillRect(0, 0, 64, 48, kPattern);
        w.InvalidateRect(0, 0, 1, 1);
        mgr.ProcessFrame(true);
        mgr.Draw(0, 0, into, 0, 0, c.width, 48, c.copyOnlyWhenChanged);
        EXPECT_EQ(*into.PixelAt(40, 28), kRed);
        EXPECT_EQ(*into.PixelAt(2, 2), Screen(2, 2));
        // Back to the usual copy.
        mgr.Draw(0, 0, target, 0, 0, 64, 48, false);
    }
}

// A hidden window is drawn whole when it is shown again, and so is every
// window of its child list: while it is hidden, neither it nor they may keep a
// dirty rectangle, for no frame composes them and none would take it. A popup
// shown and hidden over and over (it invalidates its later siblings and all
// their windows each time it shows) must leave nothing behind there; owned
// windows of the hidden one are composed all the same and keep drawing.
TEST_F(WndMgrDraw, WindowsUnderAHiddenOneKeepNoDirtyRectanglesAndShowWholeWithIt) {
    mgr.SetBackground(CQRKWndMgr::kBackgroundFill, 0x0000FF00);
    ColourWnd hidden, child, grandchild, owned, ownedChild, popup;
    ASSERT_TRUE(hidden.Open(mgr, 16, 0, 32, 32, kBlue));
    ASSERT_TRUE(child.Open(mgr, 0, 0, 16, 16, kRed, &hidden, kQRKLinkChild));
    ASSERT_TRUE(grandchild.Open(mgr, 0, 0, 8, 8, kGrey, &child, kQRKLinkChild));
    ASSERT_TRUE(owned.Open(mgr, 32, 16, 16, 16, kRed, &hidden, kQRKLinkOwned));
    ASSERT_TRUE(ownedChild.Open(mgr, 0, 0, 8, 8, kGrey, &owned, kQRKLinkChild));
    ASSERT_TRUE(hidden.ShowWindow(false));
    // The head of the list, above the hidden window.
    ASSERT_TRUE(popup.Open(mgr, 0, 32, 16, 16, kRed));
    ASSERT_TRUE(popup.ShowWindow(false));
    Frame();
    Frame();
    EXPECT_EQ(Target(50, 18), kGrey) << "the owned window's child shows while its owner is hidden";

    for (int32_t i = 0; i < 1000; ++i) {
        ASSERT_TRUE(popup.ShowWindow(true));
        Frame();
        // A change of each window, as a field whose text is set.
        for (ColourWnd* w : {&hidden, &child, &grandchild, &owned, &ownedChild}) w->Invalidate();
        ASSERT_TRUE(popup.ShowWindow(false));
        Frame();
    }
    const struct {
        const char* name;
        const IQRKWnd& window;
    } windows[] = {
        {"the hidden window", hidden},       {"its child", child},
        {"its child's child", grandchild},   {"its owned window", owned},
        {"the owned window's child", ownedChild},
    };
    for (const auto& w : windows) EXPECT_EQ(w.window.DirtyRects().GetCount(), 0u) << w.name;
    EXPECT_EQ(windows_test::DirtyRectCount(mgr), 0u);

    // A window the composition reaches still shows its changes at once,
    // though its owner is hidden.
    ownedChild.GetCache().FillRect(0, 0, 8, 8, kBlue);
    ASSERT_TRUE(ownedChild.Invalidate());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(50, 18), kBlue);

    // The child's cache changed while nothing showed it: shown with its
    // parent, it is drawn whole, as it is now.
    child.GetCache().FillRect(0, 0, 16, 16, 0xFF00FFFFu);
    ASSERT_TRUE(hidden.ShowWindow(true));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Target(20, 20), kBlue);
    EXPECT_EQ(Target(28, 12), 0xFF00FFFFu) << "the child, whole";
    EXPECT_EQ(Target(20, 4), kGrey) << "the child's child";
    EXPECT_EQ(Target(50, 18), kBlue);
}

}  // namespace
