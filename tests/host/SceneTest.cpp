// Scenes: change, push, pop and quit with their Enter/Leave calls, the order of
// the per-frame calls, and the start-up scene.
#include <gtest/gtest.h>

#include "host/StartupScene.h"
#include "host/text/TileFont.h"
#include "platform/fonts/FontEngine.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/host/HostFixture.h"

namespace hosttest {
namespace {

using Scenes = HostTest;
using Log = std::vector<std::string>;

// Changing to the scene that is already current is not skipped: it is left and entered again, and
// a change never touches the stack, which stays empty.
TEST_F(Scenes, ChangingToTheCurrentSceneLeavesAndEntersIt) {
    LogScene a("A", &log);
    host->ChangeScene(&a);
    host->ChangeScene(&a);
    EXPECT_EQ(log, (Log{"A.Enter", "A.Leave", "A.Enter"}));
    EXPECT_EQ(host->GetSceneStackCount(), 0u);
}

TEST_F(Scenes, PushEntersTheNewScenePopLeavesItAndResumesTheOld) {
    LogScene a("A", &log);
    LogScene b("B", &log);
    host->ChangeScene(&b);
    log.clear();
    // Pushing enters A without leaving B, and popping leaves A without entering B again, so the
    // log holds only A's two calls while B comes back as the current scene.
    host->PushScene(&a);
    EXPECT_EQ(host->GetCurrentScene(), &a);
    EXPECT_EQ(host->GetSceneStackCount(), 1u);
    host->PopScene();
    EXPECT_EQ(log, (Log{"A.Enter", "A.Leave"}));
    EXPECT_EQ(host->GetCurrentScene(), &b);
    EXPECT_EQ(host->GetSceneStackCount(), 0u);
}

TEST_F(Scenes, PopOnAnEmptyStackChangesNothing) {
    LogScene a("A", &log);
    host->ChangeScene(&a);
    log.clear();
    // With nothing pushed there is no scene to return to, so the pop neither leaves the current
    // scene nor replaces it.
    host->PopScene();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(host->GetCurrentScene(), &a);
}

TEST_F(Scenes, StackedScenesGetPreUpdateAndDrawButNotUpdate) {
    LogScene a("A", &log);
    LogScene b("B", &log);
    LogScene c("C", &log);
    // C starts as the first scene with empty settings text; B and then A are pushed over it, so A
    // is on top.
    Start("", &c);
    host->PushScene(&b);
    host->PushScene(&a);
    log.clear();
    RunFrames(1);
    // One frame calls PreUpdate on every scene from the bottom of the stack up and Update on the
    // top scene only. It then calls Draw again from the bottom up, so the top scene is drawn last,
    // over the others.
    EXPECT_EQ(log, (Log{"C.PreUpdate", "B.PreUpdate", "A.PreUpdate", "A.Update", "C.Draw", "B.Draw", "A.Draw"}));
}

TEST_F(Scenes, QuitLeavesEverySceneOnceAndRunsNoMoreFrames) {
    LogScene a("A", &log);
    LogScene b("B", &log);
    Start("", &b);
    host->PushScene(&a);
    log.clear();
    // Quit leaves the scenes from the top down, A before B, each once. It also kills the host's
    // timer and ends the window with IDCANCEL.
    host->Quit();
    EXPECT_EQ(log, (Log{"A.Leave", "B.Leave"}));
    EXPECT_EQ(window.killedTimers, (std::vector<uint32_t>{7}));
    EXPECT_EQ(window.endResults, (std::vector<int32_t>{platform::IDCANCEL}));
    EXPECT_TRUE(host->IsClosing());

    // The close box afterwards, and a frame message still queued: nothing
    // more happens.
    window.Send(platform::WM_CLOSE);
    window.Send(platform::WM_HOST_FRAME);
    // Neither message adds a Leave or a second end result, so the quit runs only once.
    EXPECT_EQ(log, (Log{"A.Leave", "B.Leave"}));
    EXPECT_EQ(window.endResults.size(), 1u);
}

TEST_F(Scenes, TheCloseBoxGoesThroughTheVirtualQuit) {
    struct Refusing : CQRKWindowCtrl {
        using CQRKWindowCtrl::CQRKWindowCtrl;
        // The override counts the request and never calls the base Quit, so no scene is left and
        // the host does not start closing.
        void Quit() override { ++asked; }
        int32_t asked = 0;
    };
    // The fixture's host is destroyed before the replacement is built on the same window; r keeps
    // a raw pointer so the count can still be read after ownership moves into host.
    host.reset();
    auto refusing = std::make_unique<Refusing>(window);
    Refusing* r = refusing.get();
    host = std::move(refusing);
    LogScene a("A", &log);
    Start("", &a);
    log.clear();
    // The close box reaches the override exactly once, and with the base Quit never run, the log
    // stays empty and the host is not closing.
    window.Send(platform::WM_CLOSE);
    EXPECT_EQ(r->asked, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(host->IsClosing());
}

// ---- the start-up scene ----

using Startup = HostTest;

// Reads each row through PixelAt(0, y) and indexes only within the sprite's width. A sprite with
// zero width or height has no pixel to fail, so it answers true.
bool AllPixelsAre(const CSprite& sprite, uint32_t value) {
    for (int32_t y = 0; y < sprite.GetHeight(); ++y) {
        const uint32_t* row = sprite.PixelAt(0, y);
        for (int32_t x = 0; x < sprite.GetWidth(); ++x) {
            if (row[x] != value) return false;
        }
    }
    return true;
}

TEST_F(Startup, ClientAreaAndBackBuffer) {
    struct Row {
        const char* name;
        const char* settings;
        int32_t width, height;
        bool moved;
    } rows[] = {
        // Both sides are replaced, not only the short one.
        {"800x500", "WndSize=800\nWndSizeY=500\n", 640, 600, true},
        {"600x700", "WndSize=600\nWndSizeY=700\n", 640, 600, true},
        {"default 640x625", "", 640, 625, false},
        {"1024x768", "WndSize=1024\nWndSizeY=768\n", 1024, 768, false},
    };
    for (const Row& r : rows) {
        // Each row builds a fresh host and zeroes the centring count, so centres counts only this
        // row's start-up; it is expected to be 1 exactly where the stored size was replaced.
        host.reset();
        host = std::make_unique<CQRKWindowCtrl>(window);
        window.centres = 0;
        SC_Startup startup(*host, nullptr);
        Start(r.settings, &startup);
        EXPECT_EQ(host->GetClientWidth(), r.width) << r.name;
        EXPECT_EQ(host->GetClientHeight(), r.height) << r.name;
        EXPECT_EQ(window.ClientRect().Width(), r.width) << r.name;
        EXPECT_EQ(window.ClientRect().Height(), r.height) << r.name;
        EXPECT_EQ(window.centres, r.moved ? 1 : 0) << r.name;
        // The back buffer is made again at the client size, opaque white.
        const CSpriteView& buffer = host->GetBackBuffer();
        EXPECT_EQ(buffer.GetWidth(), r.width) << r.name;
        EXPECT_EQ(buffer.GetHeight(), r.height) << r.name;
        EXPECT_EQ(host->GetBackBufferWidth(), r.width) << r.name;
        EXPECT_EQ(host->GetBackBufferHeight(), r.height) << r.name;
        // 0xFFFFFFFF has all four bytes set: white at full alpha.
        EXPECT_TRUE(AllPixelsAre(buffer, 0xFFFFFFFFu)) << r.name;
        EXPECT_TRUE(buffer.HasGdiObjects()) << r.name;
    }
}

TEST_F(Startup, TheTenthUpdateHandsOverAndPausedFramesDoNotCount) {
    LogScene editor("E", &log);
    SC_Startup startup(*host, &editor);
    Start("", &startup);
    // Nine single frames each count one update, and the start-up scene stays current through all
    // of them.
    for (int32_t i = 0; i < 9; ++i) RunFrames(1);
    EXPECT_EQ(host->GetCurrentScene(), &startup);
    EXPECT_EQ(startup.GetUpdateCount(), 9);

    // Deactivating the window pauses the host: the three frames run while inactive leave the count
    // at 9 and log nothing.
    window.Send(platform::WM_ACTIVATE, platform::WA_INACTIVE);
    RunFrames(3);
    EXPECT_EQ(startup.GetUpdateCount(), 9);
    EXPECT_TRUE(log.empty());
    window.Send(platform::WM_ACTIVATE, platform::WA_ACTIVE);

    // The tenth counted update changes to the editor; the log has no E.Update, so a scene entered
    // during a frame is not updated in that frame.
    RunFrames(1);
    EXPECT_EQ(host->GetCurrentScene(), &editor);
    // The editor is entered inside the tenth frame and drawn in it.
    EXPECT_EQ(log, (Log{"E.Enter", "E.Draw"}));
}

TEST_F(Startup, UpdatesPresentTheWhiteBackBufferOnDrawingFrames) {
    SC_Startup startup(*host, nullptr);
    // With DrawRate=50 the first frame does not present and the second does; device[0] starts at 0
    // because nothing has been presented yet.
    Start("DrawRate=50\n", &startup);
    const uint32_t* device = window.DevicePixels();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device[0], 0u);
    RunFrames(1);  // not a drawing frame
    EXPECT_EQ(device[0], 0u);
    RunFrames(1);
    EXPECT_EQ(device[0], 0xFFFFFFFFu);
    // Indices 639 and 624 * stride are the last pixel of the first row and the first pixel of the
    // last row of the 640 x 625 buffer. Index 640 lies just past the first row and stays
    // unwritten.
    EXPECT_EQ(device[639], 0xFFFFFFFFu);
    EXPECT_EQ(device[624 * window.DeviceStride()], 0xFFFFFFFFu);
    EXPECT_EQ(device[640], 0u);
}

TEST_F(Startup, EnterCreatesTheHostsTileFontWithTheInterfaceFace) {
    // The face name stands for an installed Japanese face through the font
    // service's aliases; without one there is nothing to check here.
    platform::FontEngine engine;
    if (!engine.FaceCoversLanguage("メイリオ", "ja")) GTEST_SKIP() << "no Japanese face installed";

    // The font is not created before start-up; entering the start-up scene creates it and
    // publishes it in the current host context.
    EXPECT_FALSE(host->GetTileFont().IsCreated());
    SC_Startup startup(*host, nullptr);
    Start("", &startup);
    CQRKTileFontCore& font = host->GetTileFont();
    ASSERT_TRUE(font.IsCreated());
    EXPECT_EQ(QRKCurrentHost()->tileFont, &font);
    EXPECT_EQ(font.GetCellWidth(), 23);
    EXPECT_EQ(font.GetCellHeight(), 23);
    EXPECT_EQ(font.GetFlags(), 0x100u) << "proportional advances, no supersampling, no default effect";
    // Text is drawn black, with white as the effect colour.
    EXPECT_EQ(font.GetGlyphRenderer().TextColour, 0x000000u);
    EXPECT_EQ(font.GetGlyphRenderer().EffectColour, 0xFFFFFFu);

    // Proportional: "i" advances less than "W".
    EXPECT_LT(font.GetWidthTable()[int('i')], font.GetWidthTable()[int('W')]);
    // Japanese text renders and draws dark pixels onto the white back buffer.
    const char kJapanese[] = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語
    CSpriteView& buffer = host->GetBackBuffer();
    platform::Rect bounds{};
    ASSERT_TRUE(font.DrawRichTextA(kJapanese, buffer, 10, 10, 200, 40, CQRKTileFontCore::kTypeAlphaC, &bounds,
                                   nullptr, 255));
    // The drawn bounds must be over 30 pixels wide for the three characters, and at least one
    // back-buffer pixel must no longer be white.
    EXPECT_GT(bounds.right - bounds.left, 3 * 10);
    EXPECT_FALSE(AllPixelsAre(buffer, 0xFFFFFFFFu));
}

TEST_F(Startup, TheInterfaceFaceIsMeiryo) {
    // "メイリオ" in code page 932.
    EXPECT_STREQ(SC_Startup::InterfaceFace(), "\x83\x81\x83\x43\x83\x8A\x83I");
}

}  // namespace
}  // namespace hosttest
