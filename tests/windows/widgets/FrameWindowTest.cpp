// The frame window: its cache against the frame resource drawn directly (at
// sizes around the frame's borders); frames of the three link types composed
// by the manager at their screen places; the default frame resource, picked
// up only while its registration lives, in any order of registrations.
#include "windows/widgets/FrameWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "host/draw/FrameInfo.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/host/draw/DrawTestSupport.h"
#include "windows/WndMgr.h"

namespace {

using Layer = QRKWDRFrameInfo::FrameLayer;

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);
constexpr uint32_t kStretchCopy = 5;  // edge mode 1, blend index 1
constexpr uint32_t kTileCopy = 6;     // edge mode 2, blend index 1

// One layer of a 16 x 16 coordinate sprite with four-pixel borders; a second
// layer, when asked, lays a translucent tiled frame over it.
void BuildPanel(QRKWDRFrameInfo& frame, uint32_t flags, bool secondLayer = false) {
    Layer* layers = frame.AllocateLayers(secondLayer ? 2 : 1);
    drawtest::MakeCoordSprite(layers[0].sprite, 16, 16);
    layers[0].x1 = layers[0].y1 = 4;
    layers[0].x2 = layers[0].y2 = 12;
    layers[0].flags = flags;
    if (secondLayer) {
        drawtest::MakeFilled(layers[1].sprite, 6, 6, 0x80F02010u);
        layers[1].x1 = layers[1].y1 = 2;
        layers[1].x2 = layers[1].y2 = 4;
        layers[1].flags = 2 | (QRKWDRFrameInfo::FrameLayer::kAlpha << QRKWDRFrameInfo::FrameLayer::kBlendShift);
    }
    frame.Changes().Increment();
}

std::vector<uint32_t> Pixels(const CSprite& s, int32_t x = 0, int32_t y = 0, int32_t w = -1, int32_t h = -1) {
    if (w < 0) w = s.GetWidth();
    if (h < 0) h = s.GetHeight();
    std::vector<uint32_t> v;
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i) v.push_back(*s.PixelAt(i, j));
    return v;
}

// What a frame window's cache must hold: the frame drawn over a fresh cache,
// or nothing at all when the frame cannot be drawn at that size.
void DirectDraw(QRKWDRFrameInfo& frame, CSprite& out, int32_t w, int32_t h) {
    out.Release();
    ASSERT_TRUE(out.Create(w, h, true));
    if (!frame.DrawFrame(0, 0, out, w, h)) out.FillRect(0, 0, w, h, 0);
}

class FrameWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitRasterLibrary(1); }
    void SetUp() override { ASSERT_TRUE(mgr.SetScreenSize(96, 96)); }

    bool Make(IQRKWnd& w, int32_t x, int32_t y, int32_t width, int32_t height, IQRKWnd* relative = nullptr,
              int32_t link = kQRKLinkTopLevel, uint32_t mode = kCopy) {
        return w.NewWindow(x, y, width, height, &mgr, relative, link, mode, 0, true, 255);
    }
    void RunFrame() {
        IQRKWnd::ProcessList(mgr.GetFirstTopLevel(), nullptr, nullptr, {0, 0}, {0, 0}, true);
    }

    CQRKWndMgr mgr;
};

TEST_F(FrameWindowTest, TheCacheHoldsTheFrameAsDrawnDirectly) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool secondLayer;
        int32_t width, height;
    };
    const Case cases[] = {
        {"the sprite's own size", kStretchCopy, false, 16, 16},
        {"stretched wide", kStretchCopy, false, 100, 50},
        {"tiled, a shortened last tile", kTileCopy, false, 45, 23},
        {"borders only", kStretchCopy, false, 8, 8},
        {"narrower than the borders: nothing", kStretchCopy, false, 7, 8},
        {"one pixel: nothing", kTileCopy, false, 1, 1},
        {"two layers, the second translucent", kStretchCopy, true, 40, 30},
    };
    for (const Case& c : cases) {
        QRKWDRFrameInfo frame;
        BuildPanel(frame, c.flags, c.secondLayer);
        QRKWFrame window;
        ASSERT_TRUE(window.SetDrawResource(&frame)) << c.name;
        ASSERT_TRUE(Make(window, 0, 0, c.width, c.height)) << c.name;
        RunFrame();
        CSprite reference;
        DirectDraw(frame, reference, c.width, c.height);
        EXPECT_EQ(Pixels(window.GetCache()), Pixels(reference)) << c.name;

        // A resize redraws the frame at the new size over the cleared cache.
        ASSERT_TRUE(window.ResizeWindow(0, 0, c.width + 9, c.height + 5)) << c.name;
        RunFrame();
        CSprite resized;
        ASSERT_TRUE(resized.Create(c.width + 9, c.height + 5, false));
        resized.FillRect(0, 0, c.width + 9, c.height + 5, 0);
        if (!frame.DrawFrame(0, 0, resized, c.width + 9, c.height + 5))
            resized.FillRect(0, 0, c.width + 9, c.height + 5, 0);
        EXPECT_EQ(Pixels(window.GetCache()), Pixels(resized)) << c.name;

        // A changed frame is drawn again; an unchanged one is not.
        frame.GetLayers()[0].sprite.FillRect(0, 0, 16, 16, 0xFF00FF00u);
        RunFrame();
        EXPECT_EQ(Pixels(window.GetCache()), Pixels(resized)) << c.name << ": redrawn without a change";
        frame.Changes().Increment();
        RunFrame();
        CSprite changed;
        ASSERT_TRUE(changed.Create(c.width + 9, c.height + 5, false));
        changed.FillRect(0, 0, c.width + 9, c.height + 5, 0);
        if (!frame.DrawFrame(0, 0, changed, c.width + 9, c.height + 5))
            changed.FillRect(0, 0, c.width + 9, c.height + 5, 0);
        // The cache was not cleared before this draw: the first layer covers it.
        if (!c.secondLayer) {
            EXPECT_EQ(Pixels(window.GetCache()), Pixels(changed)) << c.name;
        }
        window.Close();
    }
}

// A panel at (10, 6) holds a child frame, an owned frame reaching out of it
// and an attached frame (in the panel's own frame, the screen): the manager
// composes them above the panel, attached over owned over child, each at its
// screen place.
TEST_F(FrameWindowTest, FramesOfTheThreeLinkTypesComposeAtTheirScreenPlaces) {
    QRKWDRFrameInfo frame;
    BuildPanel(frame, kStretchCopy, true);
    CQRKWnd panel;
    ASSERT_TRUE(Make(panel, 10, 6, 60, 50));
    panel.GetCache().FillRect(0, 0, 60, 50, 0xFF406080u);
    QRKWFrame child, owned, attached;
    for (QRKWFrame* f : {&child, &owned, &attached}) ASSERT_TRUE(f->SetDrawResource(&frame));
    ASSERT_TRUE(Make(child, 4, 4, 30, 20, &panel, kQRKLinkChild, kAlpha));
    ASSERT_TRUE(Make(owned, 40, 30, 40, 40, &panel, kQRKLinkOwned, kAlpha));
    ASSERT_TRUE(Make(attached, 20, 20, 24, 24, &panel, kQRKLinkAttached, kAlpha));
    EXPECT_EQ(child.GetLinkType(), kQRKLinkChild);
    EXPECT_EQ(owned.GetLinkType(), kQRKLinkOwned);
    EXPECT_EQ(attached.GetLinkType(), kQRKLinkAttached);
    RunFrame();
    CSprite target;
    ASSERT_TRUE(target.Create(96, 96, false));
    mgr.Draw(0, 0, target, 0, 0, 96, 96, false);

    CSprite reference;
    ASSERT_TRUE(reference.Create(96, 96, true));
    reference.BlitByMode(10, 6, panel.GetCache(), 0, 0, 60, 50, kCopy, 255, 0, 0);
    struct Placed {
        int32_t x, y, w, h;
    };
    for (const Placed& p : std::array<Placed, 3>{{{14, 10, 30, 20}, {50, 36, 40, 40}, {20, 20, 24, 24}}}) {
        CSprite drawn;
        DirectDraw(frame, drawn, p.w, p.h);
        reference.BlitByMode(p.x, p.y, drawn, 0, 0, p.w, p.h, kAlpha, 255, 0, 0);
    }
    EXPECT_EQ(Pixels(target), Pixels(reference));
    attached.Close();
    owned.Close();
    child.Close();
    panel.Close();
}

// The default frame resource is picked up by frames created while it is
// registered; a frame given a resource first keeps it; once the registration
// is gone new frames show nothing (the registration's owner may be gone
// too), while frames that took the default stay linked until the resource
// itself goes.
TEST_F(FrameWindowTest, TheDefaultFrameIsPickedUpWhileRegistered) {
    auto resource = std::make_unique<QRKWDRFrameInfo>();
    BuildPanel(*resource, kStretchCopy);
    QRKWDRFrameInfo own;
    BuildPanel(own, kTileCopy);

    QRKWFrame before;
    ASSERT_TRUE(Make(before, 0, 0, 20, 20));
    EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), nullptr);
    EXPECT_EQ(before.GetDrawResource(), nullptr);

    QRKWFrame during, keeps, after;
    {
        QRKWFrame::DefaultFrameRegistration registration(resource.get());
        EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), resource.get());
        ASSERT_TRUE(Make(during, 20, 0, 20, 20));
        ASSERT_TRUE(keeps.SetDrawResource(&own));
        ASSERT_TRUE(Make(keeps, 40, 0, 20, 20));
        // Created before the default existed: it keeps showing nothing.
        EXPECT_EQ(before.GetDrawResource(), nullptr);
    }
    EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), nullptr);
    ASSERT_TRUE(Make(after, 60, 0, 20, 20));
    EXPECT_EQ(during.GetDrawResource(), resource.get());
    EXPECT_EQ(keeps.GetDrawResource(), &own);
    EXPECT_EQ(after.GetDrawResource(), nullptr);
    RunFrame();

    CSprite drawn, tiled;
    DirectDraw(*resource, drawn, 20, 20);
    DirectDraw(own, tiled, 20, 20);
    EXPECT_EQ(Pixels(during.GetCache()), Pixels(drawn));
    EXPECT_EQ(Pixels(keeps.GetCache()), Pixels(tiled));
    // No resource: a transparent cache, nothing on the screen.
    EXPECT_EQ(Pixels(before.GetCache()), std::vector<uint32_t>(400, 0u));
    EXPECT_EQ(Pixels(after.GetCache()), std::vector<uint32_t>(400, 0u));

    // The resource goes: its frames are unlinked and keep their picture.
    resource.reset();
    EXPECT_EQ(during.GetDrawResource(), nullptr);
    RunFrame();
    EXPECT_EQ(Pixels(during.GetCache()), Pixels(drawn));
}

// The default's owner (the editor scene: its frame resource and the
// registration beside it) is gone before the next frame is created: that
// frame connects nothing and shows nothing, and nothing reads the freed
// resource.
TEST_F(FrameWindowTest, AFrameCreatedAfterTheDefaultsOwnerWentConnectsNothing) {
    struct SceneLike {
        QRKWDRFrameInfo frame;
        QRKWFrame::DefaultFrameRegistration registration{&frame};
    };
    auto scene = std::make_unique<SceneLike>();
    BuildPanel(scene->frame, kStretchCopy);
    QRKWFrame early, late;
    ASSERT_TRUE(Make(early, 0, 0, 20, 20));
    EXPECT_EQ(early.GetDrawResource(), &scene->frame);
    scene.reset();
    EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), nullptr);
    EXPECT_EQ(early.GetDrawResource(), nullptr);
    ASSERT_TRUE(Make(late, 20, 0, 20, 20));
    EXPECT_EQ(late.GetDrawResource(), nullptr);
    RunFrame();
    EXPECT_EQ(Pixels(late.GetCache()), std::vector<uint32_t>(400, 0u));
}

// A default that refuses the connection: no window, nothing in the tree.
TEST_F(FrameWindowTest, ARefusedDefaultCreatesNoWindow) {
    class Refusing : public QRKWDRFrameInfo {
    public:
        bool OnConnect(CQRKDRConnector&) override { return false; }
    } refusing;
    QRKWFrame::DefaultFrameRegistration registration(&refusing);
    QRKWFrame frame;
    EXPECT_FALSE(Make(frame, 0, 0, 20, 20));
    EXPECT_FALSE(frame.IsCreated());
    EXPECT_EQ(mgr.GetFirstTopLevel(), nullptr);
    // With a resource of its own the frame does not ask the default.
    QRKWDRFrameInfo own;
    ASSERT_TRUE(frame.SetDrawResource(&own));
    EXPECT_TRUE(Make(frame, 0, 0, 20, 20));
    EXPECT_EQ(frame.GetDrawResource(), &own);
    frame.Close();
}

// Registrations nest; whichever goes, the default is the newest one left.
TEST(FrameWindowDefault, RegistrationsEndInAnyOrder) {
    QRKWDRFrameInfo resources[3];
    const std::array<std::array<int32_t, 3>, 6> orders{
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    for (const auto& order : orders) {
        std::unique_ptr<QRKWFrame::DefaultFrameRegistration> live[3];
        for (int32_t i = 0; i < 3; ++i) live[i] = std::make_unique<QRKWFrame::DefaultFrameRegistration>(&resources[i]);
        EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), &resources[2]);
        for (int32_t k = 0; k < 3; ++k) {
            live[order[k]].reset();
            IQRKDrawResource* newest = nullptr;
            for (int32_t i = 0; i < 3; ++i)
                if (live[i] != nullptr) newest = &resources[i];
            EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), newest)
                << "order " << order[0] << order[1] << order[2] << " after " << k + 1;
        }
    }
    // A null registration hides the older default while it lives.
    QRKWFrame::DefaultFrameRegistration outer(&resources[0]);
    {
        QRKWFrame::DefaultFrameRegistration none(nullptr);
        EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), nullptr);
    }
    EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), &resources[0]);
}

}  // namespace
