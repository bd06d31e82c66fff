// The mode bar and the help bar in the running scene: the display-mode list
// and the zoom list picked by click and key, the sensitivity button's cycle
// with the menu's checks, the mouse tracking, the status line's texts (the
// measuring mark, the mouse outside the draw area, the path step's length)
// and what the bars paint.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "editor/EditorCommands.h"
#include "editor/Scene.h"
#include "editor/SceneTables.h"
#include "editor/panels/HelpWnd.h"
#include "editor/panels/ModeWnd.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

constexpr uint8_t kVkReturn = 0x0D;
constexpr uint32_t kGrey = 0xFFF0F0F0u;

// The client area is 800 x 625: the bars are 600 wide, the mode bar at the
// top, the help bar at y 590, the draw area between them.
constexpr int32_t kBarWidth = 600;
constexpr int32_t kHelpTop = 590;

class BarsTest : public EditorSceneTest {
protected:
    void EnterScene() {
        Enter("", 800, 625);
        Frames(1);
        ASSERT_EQ(scene->modeWnd.GetWidth(), kBarWidth);
        ASSERT_EQ(scene->helpWnd.GetY(), kHelpTop);
    }
    void MoveMouse(int32_t x, int32_t y) {
        window.cursorX = x;
        window.cursorY = y;
        window.Send(platform::WM_MOUSEMOVE, 0, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
    }
    void Click(int32_t x, int32_t y) {
        MoveMouse(x, y);
        window.Send(platform::WM_LBUTTONDOWN, 1, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
        window.Send(platform::WM_LBUTTONUP, 0, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
    }
    // A recipe object holding one factor, made current; the method editor is
    // bound to that factor with `step` selected.
    QDXFactor* BindPathFactor(const char* factorText, int32_t step, double scale = 1.0) {
        const std::string definition = std::string("Render(640,480,0,array(") + factorText + "))";
        const std::string name = "P" + std::to_string(++m_objects);
        EXPECT_TRUE(scene->document.AddObjectFromText(name.c_str(), definition.c_str()));
        QDXObject* object = scene->document.FindObject(name.c_str());
        EXPECT_NE(object, nullptr);
        if (object == nullptr) return nullptr;
        object->ScaleX = object->ScaleY = scale;
        scene->factorWnd.AttachObject(object);
        QDXFactor* factor = object->Factors.GetAt(0);
        EXPECT_TRUE(scene->Bind(object, 0));
        scene->methodWnd.SelectedRow = step;
        return factor;
    }
    std::string Status() {
        CStr_base<64> text;
        scene->helpWnd.BuildStatusText(text);
        return text.GetText();
    }

private:
    int32_t m_objects = 0;
};

// ---------------------------------------------------------------------------
// The mode bar

TEST_F(BarsTest, ModeListPicksTheDisplayModeAndTheTraceViewRendersItsObject) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWModeWnd& bar = s.modeWnd;
    ASSERT_EQ(bar.GetDisplayMode(), QRKWModeWnd::kModeSelected);

    Click(50, 15);
    ASSERT_EQ(bar.popupState, QRKWModeWnd::kModeListOpen);
    EXPECT_TRUE(bar.modeList.IsVisible());
    s.drawWnd.sideErrorText.Assign("old");
    bar.modeList.GetList().cursor = QRKWModeWnd::kModeTrace;
    PressKey(kVkReturn);
    EXPECT_EQ(bar.GetDisplayMode(), QRKWModeWnd::kModeTrace);
    EXPECT_EQ(bar.popupState, QRKWModeWnd::kIdle);
    EXPECT_FALSE(bar.modeList.IsVisible()) << "the list hides with the pick";
    EXPECT_STREQ(s.drawWnd.sideErrorText.GetText(), "") << "the trace object was rendered afresh";
    // The trace name field: grey to the bar's right end.
    EXPECT_EQ(*bar.GetCache().PixelAt(kBarWidth - 8, 28), kGrey);

    // Back to "最終描画": the trace field goes; Esc on the open list changes nothing.
    Click(50, 15);
    bar.modeList.GetList().cursor = QRKWModeWnd::kModeFinal;
    PressKey(kVkReturn);
    EXPECT_EQ(bar.GetDisplayMode(), QRKWModeWnd::kModeFinal);
    EXPECT_NE(*bar.GetCache().PixelAt(kBarWidth - 8, 28), kGrey);
    Click(50, 15);
    ASSERT_EQ(bar.popupState, QRKWModeWnd::kModeListOpen);
    bar.modeList.GetList().cursor = QRKWModeWnd::kModeTrace;
    s.drawWnd.redrawRequest = 0;
    PressKey(0x1B);
    EXPECT_EQ(bar.popupState, QRKWModeWnd::kIdle);
    EXPECT_EQ(bar.GetDisplayMode(), QRKWModeWnd::kModeFinal);
    EXPECT_FALSE(bar.modeList.IsVisible());
}

TEST_F(BarsTest, ModeBarPaintsItsSwatchesAndTheModeField) {
    EnterScene();
    QRKWModeWnd& bar = scene->modeWnd;
    bar.bgColor = 0x123456;
    bar.frameColor = 0x654321;
    bar.redraw = 1;
    Frames(1);
    EXPECT_EQ(bar.redraw, 0);
    const CSprite& cache = bar.GetCache();
    EXPECT_EQ(*cache.PixelAt(150, 5), 0xFF123456u);
    EXPECT_EQ(*cache.PixelAt(179, 29), 0xFF123456u);
    EXPECT_EQ(*cache.PixelAt(215, 5), 0xFF654321u);
    EXPECT_EQ(*cache.PixelAt(244, 29), 0xFF654321u);
    EXPECT_EQ(*cache.PixelAt(114, 29), kGrey) << "the mode field";
    EXPECT_EQ(*cache.PixelAt(2, 2), kTileColours[1]) << "the default frame behind";
}

// ---------------------------------------------------------------------------
// The help bar

// The button runs the eighth-sensitivity command only while the quarter one
// is on, then the quarter one: 1, 4, 8, F, 1, the menu's checks following.
TEST_F(BarsTest, SensitivityButtonCyclesWithTheMenuChecks) {
    EnterScene();
    SC_Main& s = *scene;
    // The dialog's handlers: flip the switch and its check mark, redraw the bar.
    shell.onCommand = [&s, this](uint32_t id) {
        for (const SceneSwitch& row : kSceneSwitches)
            if (row.command == id && row.field != nullptr) {
                s.*row.field = s.*row.field != 0 ? 0 : 1;
                shell.menu.CheckItem(row.menuPopup, row.menuPosition, s.*row.field != 0);
            }
        s.helpWnd.redraw = 1;
    };
    const struct {
        const char* label;
        bool quarter, eighth;
        std::vector<uint32_t> commands;  // run by the click that led here
    } steps[] = {
        {"4", true, false, {32812}},
        {"8", false, true, {32814, 32812}},
        {"F", true, true, {32812}},
        {"1", false, false, {32814, 32812}},
    };
    EXPECT_STREQ(s.helpWnd.SensitivityLabel(), "1");
    for (const auto& step : steps) {
        shell.commands.clear();
        Click(kBarWidth - 12, kHelpTop + 15);
        EXPECT_EQ(shell.commands, step.commands) << step.label;
        EXPECT_STREQ(s.helpWnd.SensitivityLabel(), step.label);
        EXPECT_EQ(shell.IsChecked(editor_cmd::kMenuEdit, 3), step.quarter) << step.label;
        EXPECT_EQ(shell.IsChecked(editor_cmd::kMenuEdit, 4), step.eighth) << step.label;
        EXPECT_EQ(s.helpWnd.redraw, 0) << "painted in the same frame";
    }
}

TEST_F(BarsTest, ZoomRowPickAppliesItsPercentKeepingTheViewCentre) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWDrawWnd& d = s.drawWnd;
    QDXObject* object = MakeBitmapObject(s, "Tall", 640, 2000, [](int32_t, int32_t) { return 0xFF808080u; });
    s.factorWnd.AttachObject(object);
    Frames(2);
    ASSERT_TRUE(d.GetVerticalBar().SetPos(900));
    d.redrawRequest = 1;
    Frames(1);
    const int32_t pageX = d.GetHorizontalBar().GetPage(), pageY = d.GetVerticalBar().GetPage();
    const int64_t centreX = int64_t{d.GetScrollX()} + pageX / 2, centreY = int64_t{d.GetScrollY()} + pageY / 2;

    Click(kBarWidth - 50, kHelpTop + 15);
    QRKWHelpWnd& bar = s.helpWnd;
    ASSERT_EQ(bar.popupState, QRKWHelpWnd::kZoomListOpen);
    ASSERT_TRUE(bar.zoomList.IsVisible());
    tagRECT r = RectOf(bar.zoomList);
    EXPECT_EQ(r.left, kBarWidth - 170);
    EXPECT_EQ(r.top, -110) << "above the bar";
    bar.zoomList.GetList().cursor = QRKWHelpWnd::ZoomRowOf(200);
    PressKey(kVkReturn);
    EXPECT_EQ(s.zoom, 200);
    EXPECT_EQ(bar.popupState, QRKWHelpWnd::kIdle);
    EXPECT_FALSE(bar.zoomList.IsVisible());
    EXPECT_NEAR(int64_t{d.GetScrollX()} + pageX / 2, 2 * centreX, 2);
    EXPECT_NEAR(int64_t{d.GetScrollY()} + pageY / 2, 2 * centreY, 2);

    // A cancelled list leaves the zoom.
    Click(kBarWidth - 50, kHelpTop + 15);
    ASSERT_EQ(bar.popupState, QRKWHelpWnd::kZoomListOpen);
    PressKey(0x1B);
    EXPECT_EQ(bar.popupState, QRKWHelpWnd::kIdle);
    EXPECT_EQ(s.zoom, 200);
}

TEST_F(BarsTest, TheMouseIsTrackedOnlyOverTheDrawArea) {
    EnterScene();
    QRKWHelpWnd& bar = scene->helpWnd;
    MoveMouse(100, 135);
    EXPECT_EQ(bar.lastMouseX, 100);
    EXPECT_EQ(bar.lastMouseY, 135 - kHelpTop) << "in the bar's coordinates";
    EXPECT_EQ(bar.redraw, 0) << "painted in the same frame";
    MoveMouse(700, 300);
    EXPECT_EQ(bar.lastMouseX, QRKWHelpWnd::kMouseOutside);
    MoveMouse(50, kHelpTop + 10);
    EXPECT_EQ(bar.lastMouseX, QRKWHelpWnd::kMouseOutside) << "the bar itself is not the draw area";
}

// The status line as the bar builds it: the mouse at editor (100, 135) shows
// image pixel (100, 100) at 100 percent, unscrolled.
TEST_F(BarsTest, StatusLineTexts) {
    // "相対(" and ") 絶対"
    const std::string rel = "\x91\x8A\x91\xCE(", abs = "\x81\x8B) \x90\xE2\x91\xCE";
    const struct {
        const char* name;
        bool markOn;
        int32_t markX, markY;
        bool over;  // the mouse over the draw area, else over the right column
        const char* factor;  // the bound factor, or null
        int32_t step;
        std::string expected;
        double scale = 1.0;  // the current object's x and y scale
    } cases[] = {
        {"mark off", false, 0, 0, true, nullptr, 0, "(100,100) "},
        {"mark on", true, 97, 96, true, nullptr, 0, rel + "3,4,5.000,53.13" + abs + "(100,100) "},
        {"mark on, negative angle", true, 103, 104, true, nullptr, 0, rel + "-3,-4,5.000,-126.87" + abs + "(100,100) "},
        {"mark on, mouse outside", true, 97, 96, false, nullptr, 0, ""},
        {"mark off, mouse outside", false, 0, 0, false, nullptr, 0, ""},
        {"Line (0, 0) to (160, 0)", true, 0, 0, false, "DiagramA(0,0,qdxpath(Line(160,0)))", 0, "10.00Px"},
        {"step after a Return starts at the step before the last", false, 0, 0, true,
         "DiagramA(0,0,qdxpath(Line(160,0),Line(320,0),Return,Line(160,480)))", 3, "(100,100) 30.00Px"},
        {"step after a Tip starts at the last step", false, 0, 0, false,
         "DiagramA(0,0,qdxpath(Line(160,0),Line(320,0),Tip,Line(320,480)))", 3, "30.00Px"},
        {"from the factor's start point", false, 0, 0, false, "DiagramA(16,32,qdxpath(Jump(16,352)))", 0, "20.00Px"},
        {"the object's scale", false, 0, 0, false, "DiagramA(16,32,qdxpath(Jump(16,352)))", 0, "40.00Px", 2.0},
        {"a Return has no length", false, 0, 0, false, "DiagramA(0,0,qdxpath(Line(160,0),Return))", 1, ""},
        {"a row beyond the steps has none", false, 0, 0, false, "DiagramA(0,0,qdxpath(Line(160,0)))", 5, ""},
        {"not a path kind", false, 0, 0, false, "Fill(0,0,1,1,0,255)", 0, ""},
    };
    EnterScene();
    SC_Main& s = *scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.drawWnd.markOn = c.markOn;
        s.drawWnd.markX = c.markX;
        s.drawWnd.markY = c.markY;
        s.Unbind();
        if (c.factor != nullptr) BindPathFactor(c.factor, c.step, c.scale);
        MoveMouse(c.over ? 100 : 700, c.over ? 135 : 300);
        // The frames laid out the rows, which clamp the selection to the
        // steps; the bar must still cope with a row beyond them.
        if (c.factor != nullptr) s.methodWnd.SelectedRow = c.step;
        EXPECT_EQ(Status(), c.expected);
    }
}

TEST_F(BarsTest, StatusLineFollowsZoomAndScroll) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWDrawWnd& d = s.drawWnd;
    ASSERT_TRUE(d.SetZoom(200));
    Frames(1);
    MoveMouse(101, 137);
    const int64_t ix = (int64_t{d.GetScrollX()} + 101) * 100 / 200;
    const int64_t iy = (int64_t{d.GetScrollY()} + 137 - 35) * 100 / 200;
    EXPECT_EQ(Status(), "(" + std::to_string(ix) + "," + std::to_string(iy) + ") ");
}

// The draw area's redraws paint the bar again only when what it shows
// changed: a pixel poked into its cache stays through redraws that change
// nothing it shows, and goes at the first that does (the mouse over the
// draw area, the mark, the zoom, a prediction colour).
TEST_F(BarsTest, DrawAreaRedrawsPaintTheBarOnlyWhenWhatItShowsChanged) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWHelpWnd& bar = s.helpWnd;
    QRKWDrawWnd& d = s.drawWnd;
    const std::function<void()> changes[] = {
        [this] { MoveMouse(101, 137); },
        [&d] { d.markOn = !d.markOn; },
        [&s, &d] { ASSERT_TRUE(d.SetZoom(s.zoom == 200 ? 100 : 200)); },
        [&bar] { bar.predictColors[1] ^= 0x102030u; },
    };
    uint32_t* poked = bar.GetCache().PixelAt(kBarWidth - 40, 2);
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE("change " + std::to_string(i));
        Frames(2);
        *poked = 0xFF0000FEu;
        d.redrawRequest = 1;
        Frames(2);
        EXPECT_EQ(*poked, 0xFF0000FEu) << "painted again with nothing changed";
        changes[i]();
        d.redrawRequest = 1;
        Frames(1);
        EXPECT_NE(*poked, 0xFF0000FEu) << "not painted again";
    }
}

// With the mark off the prediction colours show as swatches; with it on the
// status line takes their place.
TEST_F(BarsTest, PredictionSwatchesShowOnlyWithoutTheMark) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWHelpWnd& bar = s.helpWnd;
    bar.predictColors[0] = 0x112233;
    bar.predictColors[1] = 0x445566;
    bar.predictColors[2] = 0x778899;
    bar.redraw = 1;
    Frames(1);
    const CSprite& cache = bar.GetCache();
    EXPECT_EQ(*cache.PixelAt(35, 5), 0xFF112233u);
    EXPECT_EQ(*cache.PixelAt(129, 29), 0xFF445566u);
    EXPECT_EQ(*cache.PixelAt(194, 29), 0xFF778899u);
    EXPECT_EQ(*cache.PixelAt(kBarWidth - 26, 29), kGrey) << "the zoom field";
    s.drawWnd.markOn = true;
    bar.redraw = 1;
    Frames(1);
    // The mouse is not over the draw area: the status line is empty.
    EXPECT_EQ(*cache.PixelAt(194, 29), kTileColours[1]);
}

}  // namespace
}  // namespace editortest

namespace editortest {
namespace {

TEST_F(BarsTest, TheDensityFieldShowsOnlyInTheTraceView) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWModeWnd& bar = s.modeWnd;
    EXPECT_FALSE(bar.densityField.IsVisible());
    EXPECT_STREQ(bar.densityField.ValueText.GetText(), "128");
    Click(50, 15);
    bar.modeList.GetList().cursor = QRKWModeWnd::kModeTrace;
    PressKey(kVkReturn);
    EXPECT_TRUE(bar.densityField.IsVisible());
    tagRECT r = RectOf(bar.densityField);
    EXPECT_EQ(r.left, 250);
    EXPECT_EQ(r.right - r.left, 85);
    Click(50, 15);
    bar.modeList.GetList().cursor = QRKWModeWnd::kModeSelectedDensity;
    PressKey(kVkReturn);
    EXPECT_FALSE(bar.densityField.IsVisible());
}

// A document's trace level is shown, not committed: the field raises no
// change and the view is not asked to redraw for it.
TEST_F(BarsTest, SettingTheTraceLevelShowsItInTheDensityField) {
    EnterScene();
    SC_Main& s = *scene;
    s.modeWnd.SetTraceLevel(44);
    EXPECT_EQ(s.modeWnd.traceAlphaLevel, 44);
    EXPECT_STREQ(s.modeWnd.densityField.ValueText.GetText(), "44");
    EXPECT_EQ(s.modeWnd.densityField.Changed, 0);
    // A change of the user's asks the view to redraw.
    s.drawWnd.redrawRequest = 0;
    s.modeWnd.densityField.Changed = 1;
    MoveMouse(300, 300);  // a frame with input runs the windows
    EXPECT_EQ(s.modeWnd.densityField.Changed, 0);
    EXPECT_EQ(s.drawWnd.redrawRequest, 1);
}

TEST_F(BarsTest, SwatchesOpenTheirColourEditors) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWModeWnd& mode = s.modeWnd;
    mode.bgColor = 0x102030;  // as the settings leave it, after Setup
    Click(160, 15);
    ASSERT_TRUE(mode.bgColorWnd.IsVisible());
    EXPECT_EQ(RectOf(mode.bgColorWnd).left, 140);
    EXPECT_EQ(mode.bgColorWnd.Color & 0xFFFFFFu, 0x102030u) << "opens on the colour as it is";
    EXPECT_STREQ(mode.bgColorWnd.Label.GetText(), "\x94\x77\x8C\x69\x90\x46");  // 背景色
    EXPECT_EQ(mode.bgColorWnd.BoundColor, &mode.bgColor);
    EXPECT_EQ(mode.bgColorWnd.BoundRef, nullptr);
    // The open editor covers the guide swatch: a click elsewhere closes it.
    Click(300, 300);
    EXPECT_FALSE(mode.bgColorWnd.IsVisible()) << "a popup editor hides when it loses the focus";
    Click(230, 15);
    ASSERT_TRUE(mode.frameColorWnd.IsVisible());
    EXPECT_EQ(RectOf(mode.frameColorWnd).left, 205);
    EXPECT_STREQ(mode.frameColorWnd.Label.GetText(), "\x83\x4B\x83\x43\x83\x68\x90\x46");  // ガイド色

    // The help bar's swatch groups: each opens the one editor above itself.
    QRKWHelpWnd& help = s.helpWnd;
    const struct {
        int32_t x;
        int32_t index;
        int32_t editorX;
    } groups[] = {{40, 0, 5}, {129, 1, 70}, {165, 2, 135}};
    for (const auto& g : groups) {
        help.predictColors[g.index] = 0x010203u * uint32_t(g.index + 1);
        Click(g.x, kHelpTop + 15);
        ASSERT_TRUE(help.colorWnd.IsVisible()) << g.index;
        const tagRECT r = RectOf(help.colorWnd);
        EXPECT_EQ(r.left, g.editorX);
        EXPECT_EQ(r.top, -70);
        EXPECT_EQ(help.colorWnd.BoundColor, &help.predictColors[g.index]);
        EXPECT_EQ(help.colorWnd.Color & 0xFFFFFFu, help.predictColors[g.index]);
        const std::string caption = "\x97\x5C\x91\xAA\x98\x67" + std::to_string(g.index + 1);  // 予測枠n
        EXPECT_EQ(help.colorWnd.Label.GetText(), caption);
        Click(300, 300);  // the open editor covers the next group
        EXPECT_FALSE(help.colorWnd.IsVisible());
    }
    EXPECT_FALSE(help.colorWnd.AllowPalette);
}

// An edit in a colour editor redraws the bar and the view; the colour stays
// 0x00RRGGBB whatever alpha the editor holds.
TEST_F(BarsTest, AColourEditRedrawsTheBarAndTheView) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWHelpWnd& help = s.helpWnd;
    help.predictColors[0] = 0x000000FF;
    Click(40, kHelpTop + 15);
    ASSERT_TRUE(help.colorWnd.IsVisible());
    s.drawWnd.redrawRequest = 0;
    help.colorWnd.Components[0] = 200;
    help.colorWnd.Fields[0].Changed = 1;
    MoveMouse(45, kHelpTop + 10);
    EXPECT_EQ(help.predictColors[0], 0xC800FFu);
    EXPECT_FALSE(help.colorWnd.Changed) << "taken by the bar";
    EXPECT_EQ(help.redraw, 0);
    EXPECT_EQ(*help.GetCache().PixelAt(40, 10), 0xFFC800FFu) << "the swatch shows it";

    QRKWModeWnd& mode = s.modeWnd;
    Click(160, 15);
    mode.bgColorWnd.Components[1] = 17;
    mode.bgColorWnd.Fields[1].Changed = 1;
    MoveMouse(160, 12);
    EXPECT_EQ(mode.bgColor, 0xFF11FFu);
    EXPECT_EQ(*mode.GetCache().PixelAt(160, 10), 0xFFFF11FFu);
}

}  // namespace
}  // namespace editortest
