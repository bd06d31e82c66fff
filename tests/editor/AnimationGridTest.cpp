// The draw area's animation preview and grid: reading and writing their
// per-document settings (with the bounds that keep documents from stalling
// or overflowing the view), the "Q" and ";" commands with their menu check
// marks, the preview's scenes frame by frame and its box in the cache.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/EditorCommands.h"
#include "editor/Scene.h"
#include "editor/panels/DrawWnd.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

using Ini = CIniExCtrl_base<32, 32, 64>;
using Anim = QRKWDrawWnd::AnimationSettings;

constexpr uint32_t kPreviewItem = 4;
constexpr uint32_t kGridItem = 6;

// A pixel that tells its own place: x in bits 10-19, y in bits 0-9.
uint32_t SheetPixel(int32_t x, int32_t y) { return 0xFF000000u | (uint32_t(x) << 10) | uint32_t(y); }
int32_t SheetX(uint32_t c) { return int32_t((c >> 10) & 0x3FF); }
int32_t SheetY(uint32_t c) { return int32_t(c & 0x3FF); }

class AnimationGridTest : public EditorSceneTest {
protected:
    // A draw area of 600 x 500 showing a 100 x 100 object.
    void EnterWithObject() {
        Enter("", 800, 570);
        ASSERT_EQ(scene->drawWnd.GetWidth(), 600);
        QDXObject* shown = MakeBitmapObject(*scene, "Shown", 100, 100, [](int32_t, int32_t) { return 0xFF808080u; });
        scene->factorWnd.AttachObject(shown);
        Frames(1);
    }
    Ini& Settings() { return scene->documentSettings; }
    // The section as the main dialog prepares it: empty, created under the root.
    void FreshSection(const char* name) {
        Settings().Clear();
        Settings().ChangeSection("/");
        Settings().AddSection(name);
    }
    void Set(const std::string& path, const char* value) { ASSERT_NE(Settings().SetString(path.c_str(), value), nullptr); }
    const char* Get(const std::string& path) {
        const Ini::Value* v = Settings().FindValue(path.c_str());
        return v != nullptr ? v->GetText() : nullptr;
    }
    bool ViewChecked(uint32_t position) { return shell.IsChecked(editor_cmd::kMenuView, position); }

    // The scene shown in the preview box: its top-left pixel over the step.
    int32_t BoxScene(int32_t step) {
        QRKWDrawWnd& d = scene->drawWnd;
        const int32_t bx = d.GetWidth() - d.animation.outputWidth -
                           (d.GetVerticalBar().IsVisible() ? d.GetVerticalBar().GetWidth() : 0);
        const int32_t by = d.GetHeight() - d.animation.outputHeight -
                           (d.GetHorizontalBar().IsVisible() ? d.GetHorizontalBar().GetHeight() : 0);
        return SheetX(*d.GetCache().PixelAt(bx, by)) / step;
    }
    // A sheet of 20 scenes, each 10 pixels wide, previewed 1:1.
    void PrepareSheet(int32_t scenes, int32_t frames, bool roundTrip) {
        if (scene->document.FindObject("Sheet") == nullptr)
            MakeBitmapObject(*scene, "Sheet", 200, 40, SheetPixel);
        Anim& a = scene->drawWnd.animation;
        a.objectName.Assign("Sheet");
        a.sourceWidth = a.outputWidth = 10;
        a.sourceHeight = a.outputHeight = 10;
        a.stepX = 10;
        a.stepY = 0;
        a.sceneCount = scenes;
        a.framesPerScene = frames;
        a.roundTrip = roundTrip;
    }
};

// ---------------------------------------------------------------------------
// Reading

TEST_F(AnimationGridTest, AnimationKeysReadByTheirRules) {
    Enter();
    struct Case {
        const char* key;
        const char* value;  // null: the key is missing
        int32_t Anim::*member;
        int32_t expected;
    };
    const Case cases[] = {
        {"zoomlv", "5", &Anim::zoom, 100},
        {"zoomlv", "900", &Anim::zoom, 100},
        {"zoomlv", "10", &Anim::zoom, 10},
        {"zoomlv", "800", &Anim::zoom, 800},
        {"zoomlv", "x", &Anim::zoom, 100},
        {"srcwidth", "0", &Anim::sourceWidth, 32},
        {"srcheight", "-3", &Anim::sourceHeight, 48},
        {"srcheight", "70", &Anim::sourceHeight, 70},
        {"animeframe", "0", &Anim::framesPerScene, 1},
        {"animeframe", nullptr, &Anim::framesPerScene, 30},
        {"animeframe", " 12abc", &Anim::framesPerScene, 12},
        {"scenecnt", "-2", &Anim::sceneCount, 1},
        {"diffx", nullptr, &Anim::stepX, 32},
        {"diffx", "-70000", &Anim::stepX, -70000},
        {"diffy", nullptr, &Anim::stepY, 0},
        {"outwidth", "0", &Anim::outputWidth, 32},
        {"outheight", nullptr, &Anim::outputHeight, 48},
        {"x", "junk", &Anim::x, 0},
        // Counts so large that the round trip's frame total would pass 2^31
        // are held to 32768.
        {"scenecnt", "100000", &Anim::sceneCount, 32768},
        {"animeframe", "2147483647", &Anim::framesPerScene, 32768},
    };
    QRKWDrawWnd& d = scene->drawWnd;
    for (const Case& c : cases) {
        FreshSection("AnimationTest");
        if (c.value != nullptr) Set(std::string("/AnimationTest/") + c.key, c.value);
        d.animation.frameCounter = 9;
        ASSERT_TRUE(d.LoadAnimationTestSettings());
        EXPECT_EQ(d.animation.*c.member, c.expected) << c.key << " = " << (c.value ? c.value : "(missing)");
        EXPECT_EQ(d.animation.frameCounter, 0);
    }
}

TEST_F(AnimationGridTest, FlagsNameAndPresets) {
    Enter();
    QRKWDrawWnd& d = scene->drawWnd;
    struct Case {
        const char* key;
        const char* value;
        bool Anim::*member;
        bool expected;
    };
    const Case cases[] = {
        {"syncscroll", "TRUE", &Anim::syncScroll, false},  {"syncscroll", "true ", &Anim::syncScroll, false},
        {"syncscroll", "true", &Anim::syncScroll, true},   {"synccenter", nullptr, &Anim::syncCentre, true},
        {"synccenter", "false", &Anim::syncCentre, false}, {"roundtrip", "true", &Anim::roundTrip, true},
    };
    for (const Case& c : cases) {
        FreshSection("AnimationTest");
        if (c.value != nullptr) Set(std::string("/AnimationTest/") + c.key, c.value);
        ASSERT_TRUE(d.LoadAnimationTestSettings());
        EXPECT_EQ(d.animation.*c.member, c.expected) << c.key << " = " << (c.value ? c.value : "(missing)");
    }

    // The presets list stops at the first missing index; the name falls back.
    FreshSection("AnimationTest");
    Set("/AnimationTest/presets[0]", "walk");
    Set("/AnimationTest/presets[1]", "run");
    Set("/AnimationTest/presets[3]", "lost");
    d.animation.presets.Add("old");
    d.animation.objectName.Assign("Other");
    ASSERT_TRUE(d.LoadAnimationTestSettings());
    ASSERT_EQ(d.animation.presets.GetCount(), 2u);
    EXPECT_STREQ(d.animation.presets.GetAt(0)->GetText(), "walk");
    EXPECT_STREQ(d.animation.presets.GetAt(1)->GetText(), "run");
    EXPECT_STREQ(d.animation.objectName.GetText(), "Master");

    // Without the section nothing is read and nothing changes.
    Settings().Clear();
    d.animation.zoom = 250;
    EXPECT_FALSE(d.LoadAnimationTestSettings());
    EXPECT_FALSE(d.SaveAnimationTestSettings());
    EXPECT_EQ(d.animation.zoom, 250);
    EXPECT_EQ(d.animation.presets.GetCount(), 2u);
}

TEST_F(AnimationGridTest, GridKeysReadWithinTheDialogsRange) {
    Enter();
    QRKWDrawWnd& d = scene->drawWnd;
    struct Case {
        const char* key;
        const char* value;
        int32_t QRKWDrawWnd::GridSettings::*member;
        int32_t expected;
    };
    using G = QRKWDrawWnd::GridSettings;
    const Case cases[] = {
        {"grid_x", "16", &G::stepX, 16},
        {"grid_x", nullptr, &G::stepX, 1},
        {"grid_x", "abc", &G::stepX, 1},
        {"grid_x", "0", &G::stepX, 0},
        {"grid_y", "8192", &G::stepY, 8192},
        // Steps the dialog never offers read as no grid.
        {"grid_y", "8193", &G::stepY, 0},
        {"grid_x", "-4", &G::stepX, 0},
        {"grid_x", "2147483647", &G::stepX, 0},
        {"offset_x", "100", &G::offsetX, 100},
        {"offset_x", "-1", &G::offsetX, 0},
        {"offset_y", "9000", &G::offsetY, 0},
    };
    for (const Case& c : cases) {
        FreshSection("GridInfo");
        if (c.value != nullptr) Set(std::string("/GridInfo/") + c.key, c.value);
        ASSERT_TRUE(d.LoadGridSettings());
        EXPECT_EQ(d.grid.*c.member, c.expected) << c.key << " = " << (c.value ? c.value : "(missing)");
    }

    // A step out of range from a document draws no grid however far it is
    // zoomed in.
    FreshSection("GridInfo");
    Set("/GridInfo/enable", "true");
    Set("/GridInfo/grid_x", "1000000000");
    Set("/GridInfo/grid_y", "4");
    ASSERT_TRUE(d.LoadGridSettings());
    EXPECT_TRUE(d.grid.enabled);
    EXPECT_TRUE(ViewChecked(kGridItem)) << "the reader sets the check mark";
    CSprite target;
    ASSERT_TRUE(target.Create(64, 64, false));
    EXPECT_FALSE(d.DrawGrid(target, 64, 64, 0, 0, 800, 0x123456));
    EXPECT_TRUE(target.IsRectTransparent(0, 0, 64, 64));

    Set("/GridInfo/enable", "TRUE");
    ASSERT_TRUE(d.LoadGridSettings());
    EXPECT_FALSE(d.grid.enabled);
    EXPECT_FALSE(ViewChecked(kGridItem));
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(AnimationGridTest, GridAndAnimationWrittenAndReadBack) {
    Enter();
    QRKWDrawWnd& d = scene->drawWnd;
    FreshSection("GridInfo");
    Settings().ChangeSection("/");
    Settings().AddSection("AnimationTest");

    d.grid = QRKWDrawWnd::GridSettings{true, true, 3, 7, 16, 24};
    ASSERT_TRUE(d.SaveGridSettings());
    EXPECT_STREQ(Get("/GridInfo/grid_x"), "16");
    EXPECT_STREQ(Get("/GridInfo/backdraw"), "true");
    d.grid = QRKWDrawWnd::GridSettings{};
    ASSERT_TRUE(d.LoadGridSettings());
    EXPECT_TRUE(d.grid.enabled);
    EXPECT_TRUE(d.grid.drawBehind);
    EXPECT_EQ(d.grid.offsetX, 3);
    EXPECT_EQ(d.grid.offsetY, 7);
    EXPECT_EQ(d.grid.stepX, 16);
    EXPECT_EQ(d.grid.stepY, 24);

    Anim& a = d.animation;
    a.objectName.Assign("Walk!Cycle");
    a.x = -5;
    a.y = 6;
    a.sourceWidth = 40;
    a.sourceHeight = 50;
    a.syncScroll = true;
    a.syncCentre = false;
    a.zoom = 300;
    a.sceneCount = 6;
    a.framesPerScene = 4;
    a.stepX = 40;
    a.stepY = -2;
    a.outputWidth = 80;
    a.outputHeight = 100;
    a.roundTrip = true;
    a.presets.Add("one");
    a.presets.Add("two");
    ASSERT_TRUE(d.SaveAnimationTestSettings());
    EXPECT_STREQ(Get("/AnimationTest/synccenter"), "false");
    EXPECT_STREQ(Get("/AnimationTest/presets[1]"), "two");
    a.Reset();
    ASSERT_TRUE(d.LoadAnimationTestSettings());
    EXPECT_STREQ(a.objectName.GetText(), "Walk!Cycle");
    EXPECT_EQ(a.x, -5);
    EXPECT_EQ(a.y, 6);
    EXPECT_EQ(a.sourceWidth, 40);
    EXPECT_EQ(a.sourceHeight, 50);
    EXPECT_TRUE(a.syncScroll);
    EXPECT_FALSE(a.syncCentre);
    EXPECT_EQ(a.zoom, 300);
    EXPECT_EQ(a.sceneCount, 6);
    EXPECT_EQ(a.framesPerScene, 4);
    EXPECT_EQ(a.stepX, 40);
    EXPECT_EQ(a.stepY, -2);
    EXPECT_EQ(a.outputWidth, 80);
    EXPECT_EQ(a.outputHeight, 100);
    EXPECT_TRUE(a.roundTrip);
    ASSERT_EQ(a.presets.GetCount(), 2u);
    EXPECT_STREQ(a.presets.GetAt(1)->GetText(), "two");

    // A shorter list leaves no stale entries behind.
    a.presets.RemoveAll();
    a.presets.Add("only");
    ASSERT_TRUE(d.SaveAnimationTestSettings());
    EXPECT_EQ(Get("/AnimationTest/presets[1]"), nullptr);
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(AnimationGridTest, GridKeysToggleAndCtrlSemicolonSwitchesOn) {
    EnterWithObject();
    QRKWDrawWnd& d = scene->drawWnd;
    FreshSection("GridInfo");
    d.grid.stepX = d.grid.stepY = 5;

    PressKey(0xBB);  // ";"
    EXPECT_TRUE(d.grid.enabled);
    EXPECT_TRUE(ViewChecked(kGridItem));
    EXPECT_STREQ(Get("/GridInfo/enable"), "true") << "every grid command writes the settings";
    PressKey(0xBB);
    EXPECT_FALSE(d.grid.enabled);
    EXPECT_FALSE(ViewChecked(kGridItem));
    EXPECT_STREQ(Get("/GridInfo/enable"), "false");

    // The dialog answers Cancel: the values stay, the grid is switched on,
    // and a second Ctrl+";" leaves it on.
    for (int32_t i = 0; i < 2; ++i) {
        PressKey(0xBB, true);
        EXPECT_TRUE(d.grid.enabled);
        EXPECT_TRUE(ViewChecked(kGridItem));
        EXPECT_EQ(d.grid.stepX, 5);
    }
    // The lines reach the cache: 5-pixel cells at 100 percent.
    EXPECT_EQ(*d.GetCache().PixelAt(0, 2) & 0xFFFFFFu, scene->modeWnd.frameColor & 0xFFFFFFu);
    EXPECT_EQ(*d.GetCache().PixelAt(5, 2) & 0xFFFFFFu, scene->modeWnd.frameColor & 0xFFFFFFu);
    EXPECT_NE(*d.GetCache().PixelAt(3, 2) & 0xFFFFFFu, scene->modeWnd.frameColor & 0xFFFFFFu);
}

TEST_F(AnimationGridTest, QTogglesThePreviewAndCtrlQCancelledChangesNothing) {
    EnterWithObject();
    QRKWDrawWnd& d = scene->drawWnd;
    FreshSection("AnimationTest");

    PressKey('Q', true);
    EXPECT_FALSE(d.animation.on);
    EXPECT_FALSE(ViewChecked(kPreviewItem));
    EXPECT_EQ(Get("/AnimationTest/zoomlv"), nullptr) << "a cancelled dialog writes nothing";

    PressKey('Q');
    EXPECT_TRUE(d.animation.on);
    EXPECT_TRUE(ViewChecked(kPreviewItem));
    EXPECT_EQ(Get("/AnimationTest/zoomlv"), nullptr) << "toggling does not write the settings";
    PressKey('Q');
    EXPECT_FALSE(d.animation.on);
    EXPECT_FALSE(ViewChecked(kPreviewItem));
}

// ---------------------------------------------------------------------------
// The preview

TEST_F(AnimationGridTest, ScenesPlayedFrameByFrame) {
    EnterWithObject();
    struct Case {
        int32_t scenes;
        int32_t frames;
        bool roundTrip;
        std::vector<int32_t> shown;  // the scene in the box after each frame
    };
    const Case cases[] = {
        // Two scenes: the round trip changes nothing.
        {2, 1, true, {1, 0, 1, 0, 1}},
        {3, 1, false, {1, 2, 0, 1, 2, 0}},
        // Four scenes back and forth, two frames each.
        {4, 2, true, {0, 1, 1, 2, 2, 3, 3, 2, 2, 1, 1, 0, 0, 1}},
    };
    QRKWDrawWnd& d = scene->drawWnd;
    for (const Case& c : cases) {
        PrepareSheet(c.scenes, c.frames, c.roundTrip);
        d.animation.on = false;
        ASSERT_TRUE(d.AnimationTestCommand(false));
        ASSERT_TRUE(d.animation.on);
        std::vector<int32_t> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            Frames(1);
            shown.push_back(BoxScene(10));
        }
        EXPECT_EQ(shown, c.shown) << c.scenes << " scenes of " << c.frames << " frames";
    }
}

TEST_F(AnimationGridTest, OneSceneNeverAdvances) {
    EnterWithObject();
    QRKWDrawWnd& d = scene->drawWnd;
    PrepareSheet(1, 1, true);
    d.AnimationTestCommand(false);
    Frames(1);
    EXPECT_EQ(BoxScene(10), 0);
    // A mark in the box stays: no frame draws the box again.
    const int32_t bx = d.GetWidth() - 10 - (d.GetVerticalBar().IsVisible() ? 16 : 0);
    const int32_t by = d.GetHeight() - 10 - (d.GetHorizontalBar().IsVisible() ? 16 : 0);
    d.GetCache().FillRect(bx, by, 1, 1, 0xFF123456u);
    Frames(10);
    EXPECT_EQ(*d.GetCache().PixelAt(bx, by), 0xFF123456u);
    EXPECT_EQ(d.animation.frameCounter, 0) << "the counter wraps at n x f";
}

// A frame that only advances the box composes only the box's area: the
// screen after each frame must be what composing the whole window again
// gives, border included, whether the scene moved or the view was redrawn.
TEST_F(AnimationGridTest, ScreenShowsEveryScene) {
    EnterWithObject();
    QRKWDrawWnd& d = scene->drawWnd;
    PrepareSheet(3, 1, false);
    ASSERT_TRUE(d.AnimationTestCommand(false));
    CSpriteView& buffer = host->GetBackBuffer();
    CSprite whole;
    ASSERT_TRUE(whole.Create(buffer.GetWidth(), buffer.GetHeight(), true));
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < 6; ++i) {
        if (i == 3) d.redrawRequest = 1;
        Frames(1);
        shown.push_back(BoxScene(10));
        d.Invalidate();
        scene->wndMgr.Draw(0, 0, whole, 0, 0, whole.GetWidth(), whole.GetHeight(), false);
        int64_t differing = 0;
        for (int32_t y = 0; y < buffer.GetHeight(); ++y)
            differing += std::memcmp(buffer.PixelAt(0, y), whole.PixelAt(0, y), size_t(buffer.GetWidth()) * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows of the screen left stale after frame " << i;
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 0, 1, 2, 0}));
}

TEST_F(AnimationGridTest, BoxBorderAndSyncedSource) {
    EnterWithObject();
    QRKWDrawWnd& d = scene->drawWnd;
    scene->modeWnd.bgColor = 0x204060;
    // A 400 x 400 sheet under a 400 x 400 shown object at 100 percent.
    QDXObject* sheet = MakeBitmapObject(*scene, "Sheet", 400, 400, SheetPixel);
    QDXObject* shown = MakeBitmapObject(*scene, "Big", 400, 400, [](int32_t, int32_t) { return 0xFF808080u; });
    scene->factorWnd.AttachObject(shown);
    Frames(1);
    Anim& a = d.animation;
    a.objectName.Assign("Sheet");
    a.outputWidth = a.outputHeight = 20;
    a.sceneCount = 1;
    struct Case {
        bool sync;
        bool centre;
        int32_t zoom;
        int32_t firstX, firstY;  // the image pixel in the box's top-left corner
    };
    const Case cases[] = {
        {false, true, 100, 7, 9},       // the plain rectangle at (x, y)
        {true, true, 100, 197, 199},    // centred on the view's centre (200, 200), moved by (x, y)
        {true, true, 200, 202, 204},    // 10 x 10 source pixels around it
        {true, false, 100, 7, 9},       // the view's top-left corner, moved by (x, y)
    };
    for (const Case& c : cases) {
        a.syncScroll = c.sync;
        a.syncCentre = c.centre;
        a.zoom = c.zoom;
        a.x = 7;
        a.y = 9;
        a.sourceWidth = a.sourceHeight = 20;
        a.on = false;
        d.AnimationTestCommand(false);
        Frames(1);
        const int32_t bx = 600 - 20 - (d.GetVerticalBar().IsVisible() ? 16 : 0);
        const int32_t by = 500 - 20 - (d.GetHorizontalBar().IsVisible() ? 16 : 0);
        const uint32_t corner = *d.GetCache().PixelAt(bx, by);
        EXPECT_EQ(SheetX(corner), c.firstX) << c.sync << c.centre << c.zoom;
        EXPECT_EQ(SheetY(corner), c.firstY) << c.sync << c.centre << c.zoom;
        // Left and top border: black, white, black from the outside in.
        EXPECT_EQ(*d.GetCache().PixelAt(bx - 3, by + 5), 0xFF000000u);
        EXPECT_EQ(*d.GetCache().PixelAt(bx - 2, by + 5), 0xFFFFFFFFu);
        EXPECT_EQ(*d.GetCache().PixelAt(bx + 5, by - 3), 0xFF000000u);
        EXPECT_EQ(*d.GetCache().PixelAt(bx + 5, by - 2), 0xFFFFFFFFu);
    }

    // Transparent pixels show the box's background.
    sheet->Canvas.FillRect(0, 0, 400, 400, 0);
    a.syncScroll = false;
    a.on = false;
    d.AnimationTestCommand(false);
    Frames(1);
    const int32_t bx = 600 - 20 - (d.GetVerticalBar().IsVisible() ? 16 : 0);
    const int32_t by = 500 - 20 - (d.GetHorizontalBar().IsVisible() ? 16 : 0);
    EXPECT_EQ(*d.GetCache().PixelAt(bx + 10, by + 10), 0xFF204060u);
}

TEST_F(AnimationGridTest, HugeSettingsStayInsideTheCache) {
    EnterWithObject();
    QRKWDrawWnd& d = scene->drawWnd;
    PrepareSheet(2, 1, false);
    Anim& a = d.animation;
    // Set directly, past what a document can give: nothing may be drawn
    // outside the cache or overflow on the way.
    a.outputWidth = INT32_MAX;
    a.outputHeight = INT32_MAX - 1;
    a.x = INT32_MAX;
    a.stepX = INT32_MIN;
    a.syncScroll = true;
    a.zoom = 10;
    d.AnimationTestCommand(false);
    Frames(3);
    a.syncScroll = false;
    a.outputWidth = 5;
    a.outputHeight = 5;
    a.sourceWidth = INT32_MAX;
    Frames(3);
    SUCCEED();
}

}  // namespace
}  // namespace editortest
