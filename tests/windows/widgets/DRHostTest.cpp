// The resource host: what a render leaves in the cache (mirrors, channel
// inversion, item draws, failing draws, the colour matrix) against the
// resource drawn directly; when a change is rendered (drawing frames,
// visibility, off screen, inactive, painting a window that owes a redraw,
// part flags of a partial change, a real composite redrawing one part);
// connection and reset; the opacity mask's effect on the windows below.
#include "windows/widgets/DRHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/draw/FillInfo.h"
#include "host/draw/IconTextInfo.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/WndMgr.h"
#include "windows/widgets/FillWindow.h"

namespace {

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);

// The pattern a fake resource draws: every pixel names its place in the
// drawn rectangle and the item (0xFF for a whole draw), with an alpha that
// varies, so a mirror or an inversion shows in every byte.
constexpr uint32_t PatternPixel(int32_t x, int32_t y, int32_t item) {
    return (uint32_t(0x40 + (x + y) % 0xB0) << 24) | (uint32_t(item & 0xFF) << 16) | (uint32_t(x & 0xFF) << 8) |
           uint32_t(y & 0xFF);
}

// A resource that records how it is used.
class FakeResource : public IQRKDrawResource {
public:
    bool refuse = false;
    bool fail = false;
    bool opaque = false;      // draw the pattern fully opaque
    int32_t changeParts = 0;  // reported in place of 1 when it changed (a composite's part bits)
    int32_t draws = 0;
    int32_t itemDraws = 0;
    uint32_t lastParts = 0xFFFFFFFFu;
    int32_t lastItem = -2;
    int32_t lastW = -1, lastH = -1;
    CQRKChangeCounter changes;

    bool OnConnect(CQRKDRConnector& c) override { return !refuse && changes.OnConnect(c); }
    bool PollChange(CQRKDRConnector& c, bool allow, int32_t& changed, uint8_t&) override {
        int32_t any = 0;
        changes.PollChange(c, allow, any);
        if (any != 0) changed = changeParts != 0 ? changeParts : 1;
        return true;
    }
    bool Draw(int32_t x, int32_t y, int32_t w, int32_t h, CSprite& target, uint32_t parts,
              CQRKDRConnector*) override {
        ++draws;
        lastParts = parts;
        return Pattern(x, y, w, h, target, 0xFF);
    }
    bool DrawItem(int32_t item, int32_t x, int32_t y, int32_t w, int32_t h, CSprite& target) override {
        ++itemDraws;
        lastItem = item;
        return Pattern(x, y, w, h, target, item);
    }

private:
    bool Pattern(int32_t x, int32_t y, int32_t w, int32_t h, CSprite& target, int32_t item) {
        lastW = w;
        lastH = h;
        if (fail) return false;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                *target.PixelAt(x + i, y + j) = PatternPixel(i, j, item) | (opaque ? 0xFF000000u : 0u);
        return true;
    }
};

std::vector<uint32_t> Pixels(const CSprite& s) {
    std::vector<uint32_t> v;
    for (int32_t y = 0; y < s.GetHeight(); ++y)
        for (int32_t x = 0; x < s.GetWidth(); ++x) v.push_back(*s.PixelAt(x, y));
    return v;
}

class DRHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitRasterLibrary(1); }
    void SetUp() override { ASSERT_TRUE(mgr.SetScreenSize(64, 64)); }

    bool Make(IQRKWnd& w, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t mode = kCopy,
              bool visible = true) {
        return w.NewWindow(x, y, width, height, &mgr, nullptr, kQRKLinkTopLevel, mode, 0, visible, 255);
    }
    // One frame of the window's own pass, as the scene runs it.
    static void Frame(QRKWDRHost& host, bool drawFrame = true, tagPOINT origin = {0, 0}) {
        host.Process(nullptr, nullptr, {0, 0}, origin, drawFrame);
    }

    CQRKWndMgr mgr;
};

// The cache after the first drawing frame, pixel by pixel, against the
// pattern read through the mirror and XORed with the inverted channels.
TEST_F(DRHostTest, RenderLeavesTheResourcePostProcessedInTheCache) {
    struct Case {
        const char* name;
        int32_t width, height;
        int32_t mirror, invert, item;
        bool fail, clear;
    };
    const Case cases[] = {
        {"plain", 16, 16, 0, 0, -1, false, false},
        {"left-right, odd width", 37, 5, 1, 0, -1, false, false},
        {"top-bottom, odd height", 6, 23, 2, 0, -1, false, false},
        {"both, odd sizes (the middle row turns too)", 7, 9, 3, 0, -1, false, false},
        {"mirror type taken AND 3: 5 is left-right", 8, 3, 5, 0, -1, false, false},
        {"mirror type taken AND 3: 4 is none", 8, 3, 4, 0, -1, false, false},
        {"one pixel, both", 1, 1, 3, 0, -1, false, false},
        {"invert red and alpha", 9, 4, 0, 4 | 8, -1, false, false},
        {"invert mask taken AND 15", 9, 4, 0, 0x10 | 1, -1, false, false},
        {"mirror and invert", 11, 6, 3, 2, -1, false, false},
        {"item 3 through DrawItem", 12, 5, 1, 0, 3, false, false},
        {"a failing draw leaves the cache transparent", 12, 5, 1, 15, -1, true, false},
        {"a failing draw with clear-before-draw", 12, 5, 0, 0, -1, true, true},
        {"clear-before-draw", 10, 10, 2, 1, -1, false, true},
    };
    for (const Case& c : cases) {
        FakeResource resource;
        resource.fail = c.fail;
        QRKWDRHost host;
        host.SetMirrorType(c.mirror);
        host.SetInvertMask(c.invert);
        host.SetItemIndex(c.item);
        host.SetClearBeforeDraw(c.clear);
        ASSERT_TRUE(host.SetDrawResource(&resource)) << c.name;
        ASSERT_TRUE(Make(host, 0, 0, c.width, c.height)) << c.name;
        Frame(host);
        EXPECT_EQ(resource.draws + resource.itemDraws, 1) << c.name;
        EXPECT_EQ(c.item < 0 ? resource.lastParts : uint32_t(resource.lastItem),
                  c.item < 0 ? 0u : uint32_t(c.item))
            << c.name;
        EXPECT_EQ(resource.lastW, c.width) << c.name;
        EXPECT_EQ(resource.lastH, c.height) << c.name;
        const int32_t m = c.mirror & 3;
        const uint32_t invert = uint32_t(c.invert) & 15u;
        const uint32_t xorBytes = ((invert & 1) ? 0xFFu : 0u) | ((invert & 2) ? 0xFF00u : 0u) |
                                  ((invert & 4) ? 0xFF0000u : 0u) | ((invert & 8) ? 0xFF000000u : 0u);
        const CSprite& cache = host.GetCache();
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t px = (m & 1) ? c.width - 1 - x : x;
                const int32_t py = (m & 2) ? c.height - 1 - y : y;
                const uint32_t expected = c.fail ? 0u : PatternPixel(px, py, c.item < 0 ? 0xFF : c.item) ^ xorBytes;
                ASSERT_EQ(*cache.PixelAt(x, y), expected) << c.name << " at " << x << "," << y;
            }
        EXPECT_FALSE(host.IsRedrawPending()) << c.name;
        EXPECT_GT(host.DirtyRects().GetCount(), 0u) << c.name;
        host.Close();
    }
}

// The colour matrix runs after the draw and before the mirror; a reset
// applier leaves the cache as drawn.
TEST_F(DRHostTest, TheColourMatrixProcessesTheRenderedCache) {
    std::vector<int32_t> halfRed(20, 0);
    halfRed[0] = 0x8000;
    halfRed[6] = halfRed[12] = halfRed[18] = 0x10000;
    FakeResource resource;
    QRKWDRHost host;
    ASSERT_TRUE(host.GetApplier().SetSimpleMatrix(halfRed.data(), 20, 255));
    host.SetMirrorType(1);
    ASSERT_TRUE(host.SetDrawResource(&resource));
    ASSERT_TRUE(Make(host, 0, 0, 13, 7));
    Frame(host);

    CSprite reference;
    ASSERT_TRUE(reference.Create(13, 7, true));
    resource.Draw(0, 0, 13, 7, reference, 0, nullptr);
    SelfMatrixApplier applier;
    ASSERT_TRUE(applier.SetSimpleMatrix(halfRed.data(), 20, 255));
    applier.Apply(reference, 0, 0, 13, 7);
    reference.Mirror(0, 0, 13, 7, 1);
    EXPECT_EQ(Pixels(host.GetCache()), Pixels(reference));
    EXPECT_NE(*host.GetCache().PixelAt(12, 0) & 0xFF0000u, PatternPixel(0, 0, 0xFF) & 0xFF0000u);

    host.GetApplier().Reset();
    host.Refresh();
    Frame(host);
    CSprite plain;
    ASSERT_TRUE(plain.Create(13, 7, true));
    resource.Draw(0, 0, 13, 7, plain, 0, nullptr);
    plain.Mirror(0, 0, 13, 7, 1);
    EXPECT_EQ(Pixels(host.GetCache()), Pixels(plain));
}

// Renders happen on drawing frames of a window that can be seen, once per
// change; a partial change is drawn partially unless a full redraw is owed.
TEST_F(DRHostTest, RendersOncePerChangeWithThePartsThatChanged) {
    FakeResource resource;
    QRKWDRHost host;
    ASSERT_TRUE(host.SetDrawResource(&resource));
    ASSERT_TRUE(Make(host, 0, 0, 20, 20));
    EXPECT_TRUE(host.IsRedrawPending());  // creation refreshes
    Frame(host);
    Frame(host);
    Frame(host);
    EXPECT_EQ(resource.draws, 1);
    EXPECT_EQ(resource.lastParts, 0u);

    resource.changes.Increment();
    Frame(host);
    Frame(host);
    EXPECT_EQ(resource.draws, 2);
    EXPECT_EQ(resource.lastParts, 1u);

    resource.changeParts = 2;  // a composite whose text alone changed
    resource.changes.Increment();
    Frame(host);
    EXPECT_EQ(resource.draws, 3);
    EXPECT_EQ(resource.lastParts, 2u);

    host.Refresh();  // a pending redraw wins over the partial change
    resource.changes.Increment();
    Frame(host);
    EXPECT_EQ(resource.draws, 4);
    EXPECT_EQ(resource.lastParts, 0u);

    // A window showing one item is not polled: only a refresh redraws it.
    host.SetItemIndex(0);
    resource.changes.Increment();
    Frame(host);
    EXPECT_EQ(resource.itemDraws, 0);
    host.Refresh();
    Frame(host);
    EXPECT_EQ(resource.itemDraws, 1);
    EXPECT_EQ(resource.draws, 4);
}

// A real composite: when only its text part changed, only the text is
// drawn again (the icon keeps what it showed even though its colour was
// changed behind the counter's back); a pending redraw draws both.
TEST_F(DRHostTest, ACompositeRedrawsOnlyItsChangedPart) {
    class TextFill : public QRKWDRFillInfo {
    public:
        int32_t GetHeight() override { return 8; }
    };
    QRKWDRIconTextInfo<QRKWDRFillInfo, TextFill> row;
    row.iconWidth = row.iconHeight = 8;
    row.textX = 8;
    row.textWidth = 8;
    row.Icon().colour = 0xC00000;
    row.Text().colour = 0x0000C0;
    QRKWDRHost host;
    ASSERT_TRUE(host.SetDrawResource(&row));
    ASSERT_TRUE(Make(host, 0, 0, 16, 8));
    Frame(host);
    EXPECT_EQ(*host.GetCache().PixelAt(0, 0), 0xFFC00000u);
    EXPECT_EQ(*host.GetCache().PixelAt(8, 0), 0xFF0000C0u);

    row.Icon().colour = 0x00C000;  // not counted: the icon is not redrawn
    row.Text().colour = 0x00C0C0;
    row.Text().Changes().Increment();
    Frame(host);
    EXPECT_EQ(*host.GetCache().PixelAt(0, 0), 0xFFC00000u);
    EXPECT_EQ(*host.GetCache().PixelAt(8, 0), 0xFF00C0C0u);

    host.Refresh();
    row.Text().Changes().Increment();
    Frame(host);
    EXPECT_EQ(*host.GetCache().PixelAt(0, 0), 0xFF00C000u);
    EXPECT_EQ(*host.GetCache().PixelAt(15, 7), 0xFF00C0C0u);
    host.Close();
}

// A change the window cannot show now is not consumed and is drawn exactly
// once, as a change, when the window can show it again; showing a hidden
// window refreshes it, so that render draws everything.
TEST_F(DRHostTest, AChangeThatCannotBeShownWaits) {
    using Step = void (*)(QRKWDRHost&, bool& drawFrame, tagPOINT& origin);
    struct Case {
        const char* name;
        Step block, unblock;
        int32_t drawsWhileBlocked;
        uint32_t parts;  // of the render of the change
    };
    const Step none = [](QRKWDRHost&, bool&, tagPOINT&) {};
    const Case cases[] = {
        {"not a drawing frame", [](QRKWDRHost&, bool& d, tagPOINT&) { d = false; },
         [](QRKWDRHost&, bool& d, tagPOINT&) { d = true; }, 0, 1},
        {"hidden", [](QRKWDRHost& h, bool&, tagPOINT&) { h.ShowWindow(false); },
         [](QRKWDRHost& h, bool&, tagPOINT&) { h.ShowWindow(true); }, 0, 0},
        {"moved off the screen", [](QRKWDRHost& h, bool&, tagPOINT&) { h.MoveWindow(64, 0); },
         [](QRKWDRHost& h, bool&, tagPOINT&) { h.MoveWindow(10, 10); }, 0, 1},
        {"off the screen by its frame's origin", [](QRKWDRHost&, bool&, tagPOINT& o) { o = {-30, 0}; },
         [](QRKWDRHost&, bool&, tagPOINT& o) { o = {0, 0}; }, 0, 1},
        {"one column inside the left edge", [](QRKWDRHost&, bool&, tagPOINT& o) { o = {-29, 0}; }, none, 1, 1},
        {"one row inside the bottom edge", [](QRKWDRHost&, bool&, tagPOINT& o) { o = {0, 53}; }, none, 1, 1},
        {"inactive: not even polled", [](QRKWDRHost& h, bool&, tagPOINT&) { h.SetActive(false); },
         [](QRKWDRHost& h, bool&, tagPOINT&) { h.SetActive(true); }, 0, 1},
    };
    for (const Case& c : cases) {
        FakeResource resource;
        QRKWDRHost host;
        ASSERT_TRUE(host.SetDrawResource(&resource)) << c.name;
        ASSERT_TRUE(Make(host, 10, 10, 20, 20)) << c.name;
        bool drawFrame = true;
        tagPOINT origin{0, 0};
        Frame(host);
        ASSERT_EQ(resource.draws, 1) << c.name;
        c.block(host, drawFrame, origin);
        resource.changes.Increment();
        Frame(host, drawFrame, origin);
        Frame(host, drawFrame, origin);
        EXPECT_EQ(resource.draws, 1 + c.drawsWhileBlocked) << c.name;
        c.unblock(host, drawFrame, origin);
        Frame(host, drawFrame, origin);
        Frame(host, drawFrame, origin);
        EXPECT_EQ(resource.draws, 2) << c.name;
        EXPECT_EQ(resource.lastParts, c.parts) << c.name;
        host.Close();
    }
}

// A window that owes a redraw renders it when it is painted: the composition
// of a frame that did not draw still shows the new content.
TEST_F(DRHostTest, PaintingRendersAnOwedRedraw) {
    FakeResource resource;
    resource.opaque = true;
    QRKWDRHost host;
    ASSERT_TRUE(host.SetDrawResource(&resource));
    ASSERT_TRUE(Make(host, 16, 16, 16, 16));
    Frame(host, false);
    EXPECT_EQ(resource.draws, 0);
    EXPECT_TRUE(host.IsRedrawPending());
    CSprite target;
    ASSERT_TRUE(target.Create(64, 64, true));
    mgr.Draw(0, 0, target, 0, 0, 64, 64, false);
    EXPECT_EQ(resource.draws, 1);
    EXPECT_EQ(resource.lastParts, 0u);
    EXPECT_FALSE(host.IsRedrawPending());
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(*target.PixelAt(16 + x, 16 + y), PatternPixel(x, y, 0xFF) | 0xFF000000u) << x << "," << y;
    // The stretched paint renders an owed redraw too.
    resource.changes.Increment();
    Frame(host, false);
    host.Refresh();
    host.PaintStretched(0, 0, 32, 32, target, 0, 0, 16, 16);
    EXPECT_EQ(resource.draws, 2);
    EXPECT_EQ(*target.PixelAt(31, 31), PatternPixel(15, 15, 0xFF) | 0xFF000000u);
    // A hidden window is not painted and renders nothing.
    host.Refresh();
    host.ShowWindow(false);
    host.Paint(0, 0, target, 0, 0, 16, 16);
    EXPECT_EQ(resource.draws, 2);
}

TEST_F(DRHostTest, ConnectingAndDisconnecting) {
    FakeResource first, refusing, second;
    refusing.refuse = true;
    QRKWDRHost host;
    // Before creation: connected, nothing rendered until the first frame.
    EXPECT_TRUE(host.SetDrawResource(&first));
    EXPECT_FALSE(host.IsRedrawPending());
    ASSERT_TRUE(Make(host, 0, 0, 8, 8));
    EXPECT_EQ(first.draws, 0);
    Frame(host);
    EXPECT_EQ(first.draws, 1);

    // A refused connection leaves the host disconnected from the old one too.
    EXPECT_FALSE(host.SetDrawResource(&refusing));
    EXPECT_EQ(host.GetDrawResource(), nullptr);
    EXPECT_EQ(first.GetHead(), nullptr);
    EXPECT_FALSE(host.SetDrawResource(nullptr));

    // A created window owes a full redraw of the new resource.
    EXPECT_TRUE(host.SetDrawResource(&second));
    EXPECT_TRUE(host.IsRedrawPending());
    Frame(host);
    EXPECT_EQ(second.draws, 1);
    EXPECT_EQ(second.lastParts, 0u);

    // With no resource a render leaves a transparent cache.
    host.GetConnector().Disconnect();
    host.Refresh();
    Frame(host);
    EXPECT_EQ(Pixels(host.GetCache()), std::vector<uint32_t>(64, 0u));

    // A resource destroyed while shown unlinks the host, which keeps its
    // picture and polls nothing afterwards.
    auto doomed = std::make_unique<FakeResource>();
    ASSERT_TRUE(host.SetDrawResource(doomed.get()));
    Frame(host);
    const std::vector<uint32_t> shown = Pixels(host.GetCache());
    doomed.reset();
    EXPECT_EQ(host.GetDrawResource(), nullptr);
    Frame(host);
    EXPECT_EQ(Pixels(host.GetCache()), shown);
    host.Close();
}

// Reset: every setting back, disconnected, a transparent cache without a
// stale opacity mask, and the screen told to lose the old picture.
TEST_F(DRHostTest, ResetContentsLeavesATransparentDisconnectedHost) {
    FakeResource resource;
    resource.opaque = true;
    QRKWDRHost host;
    host.SetMirrorType(3);
    host.SetInvertMask(1);
    host.SetItemIndex(-1);
    host.SetClearBeforeDraw(true);
    host.SetOpacityMaskEnabled(true);
    std::vector<int32_t> identity(20, 0);
    identity[0] = identity[6] = identity[12] = identity[18] = 0x10000;
    ASSERT_TRUE(host.GetApplier().SetSimpleMatrix(identity.data(), 20, 100));
    ASSERT_TRUE(host.SetDrawResource(&resource));
    QRKWFillWindow below;
    ASSERT_TRUE(Make(below, 0, 0, 64, 64));
    below.colour = 0x123456;
    ASSERT_TRUE(Make(host, 0, 0, 32, 32, kAlpha));
    IQRKWnd::ProcessList(mgr.GetFirstTopLevel(), nullptr, nullptr, {0, 0}, {0, 0}, true);
    CSprite target;
    ASSERT_TRUE(target.Create(64, 64, true));
    target.FillRect(0, 0, 64, 64, 0xFF336699u);
    mgr.Draw(0, 0, target, 0, 0, 64, 64, false);
    ASSERT_NE(host.GetCache().GetOpacityMask(), nullptr);

    EXPECT_TRUE(host.ResetContents());
    EXPECT_EQ(host.GetDrawResource(), nullptr);
    EXPECT_EQ(resource.GetHead(), nullptr);
    EXPECT_FALSE(host.GetClearBeforeDraw());
    EXPECT_FALSE(host.GetOpacityMaskEnabled());
    EXPECT_FALSE(host.IsRedrawPending());
    EXPECT_EQ(host.GetMirrorType(), 0);
    EXPECT_EQ(host.GetInvertMask(), 0);
    EXPECT_EQ(host.GetItemIndex(), -1);
    EXPECT_EQ(host.GetApplier().GetType(), SelfMatrixApplier::kTypeNone);
    EXPECT_EQ(host.GetApplier().GetLevel(), 255);
    EXPECT_EQ(Pixels(host.GetCache()), std::vector<uint32_t>(32 * 32, 0u));
    EXPECT_EQ(host.GetCache().GetOpacityMask(), nullptr);

    resource.changes.Increment();
    Frame(host);
    EXPECT_EQ(resource.draws, 1);
    // The screen shows the window below: the old picture is gone.
    ASSERT_NE(*target.PixelAt(5, 5), 0xFF123456u);
    mgr.Draw(0, 0, target, 0, 0, 64, 64, false);
    EXPECT_EQ(*target.PixelAt(5, 5), 0xFF123456u);
    EXPECT_EQ(*target.PixelAt(31, 31), 0xFF123456u);
    host.Close();
    below.Close();
}

// With the opacity-mask flag an opaque ALPHA host hides the window below it
// cell by cell; without it (or where its content is transparent) the window
// below is composed as usual.
TEST_F(DRHostTest, TheOpacityMaskHidesTheWindowsBelow) {
    class CountingWnd : public CQRKWnd {
    public:
        int32_t paints = 0;
        void Paint(int32_t dx, int32_t dy, CSprite& t, int32_t sx, int32_t sy, int32_t w, int32_t h) override {
            ++paints;
            CQRKWnd::Paint(dx, dy, t, sx, sy, w, h);
        }
    };
    struct Case {
        const char* name;
        bool mask;
        bool opaque;
        int32_t belowPaints;  // cells of the 32 x 32 window below
    };
    const Case cases[] = {
        {"mask, opaque", true, true, 0},
        {"no mask, opaque", false, true, 4},
        {"mask, translucent", true, false, 4},
    };
    for (const Case& c : cases) {
        CQRKWndMgr manager;
        ASSERT_TRUE(manager.SetScreenSize(64, 64));
        FakeResource resource;
        resource.opaque = c.opaque;
        CountingWnd below;
        QRKWDRHost host;
        host.SetOpacityMaskEnabled(c.mask);
        ASSERT_TRUE(host.SetDrawResource(&resource));
        ASSERT_TRUE(below.NewWindow(0, 0, 32, 32, &manager, nullptr, kQRKLinkTopLevel, kCopy, 0, true, 255));
        ASSERT_TRUE(host.NewWindow(0, 0, 32, 32, &manager, nullptr, kQRKLinkTopLevel, kAlpha, 0, true, 255));
        IQRKWnd::ProcessList(manager.GetFirstTopLevel(), nullptr, nullptr, {0, 0}, {0, 0}, true);
        CSprite target;
        ASSERT_TRUE(target.Create(64, 64, true));
        manager.Draw(0, 0, target, 0, 0, 64, 64, false);
        EXPECT_EQ(below.paints, c.belowPaints) << c.name;
        EXPECT_EQ(host.GetCache().GetOpacityMask() != nullptr, c.mask) << c.name;
        host.Close();
        below.Close();
    }
}

}  // namespace
