// The editor scene over a host on the fake window: what Enter makes (windows
// and their places, objects, skin, inputs), how the frame follows the client
// size, the keyboard shortcuts, the command line and the end of a drag whose
// button was released outside the window.
#include "editor/Scene.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/EditorCommands.h"
#include "editor/SceneTables.h"
#include "tests/editor/EditorTestSupport.h"
#include "windows/widgets/FrameWindow.h"

namespace editortest {
namespace {

using namespace editor_cmd;

void ExpectRect(IQRKWnd& window, int32_t x, int32_t y, int32_t w, int32_t h, const char* name) {
    ASSERT_TRUE(window.IsCreated()) << name;
    const tagRECT r = RectOf(window);
    EXPECT_EQ(r.left, x) << name;
    EXPECT_EQ(r.top, y) << name;
    EXPECT_EQ(r.right - r.left, w) << name;
    EXPECT_EQ(r.bottom - r.top, h) << name;
}

// Where the windows are for a client area W x H, and whether they show.
void ExpectLayout(SC_Main& s, int32_t W, int32_t H) {
    ExpectRect(s.rootWnd, 0, 0, W, H, "root");
    ExpectRect(s.drawWnd, 0, 35, W - 200, H - 70, "draw area");
    ExpectRect(s.modeWnd, 0, 0, W - 200, 35, "mode bar");
    ExpectRect(s.helpWnd, 0, H - 35, W - 200, 35, "help bar");
    ExpectRect(s.methodWnd, W - 200, 95, 200, H - 95, "method editor");
    ExpectRect(s.factorWnd, W - 200, 35, 200, 60, "factor list");
    ExpectRect(s.objectWnd, W - 200, 0, 200, 35, "object window");
    ExpectRect(s.modelListWnd.GetListWindow(), 0, 0, W, H, "model-list frame");
    ExpectRect(s.modelListWnd, 5, H - 30, W - 10, 25, "model-list window");
    ExpectRect(s.palettePreviewWnd, W - 200, 0, 200, 600, "colour preview editor");
    ExpectRect(s.palettePreviewWnd2, W - 200, 0, 200, 600, "HSVL preview editor");
}

TEST_F(EditorSceneTest, EnterCreatesEveryWindowAtItsPlace) {
    Enter("", 800, 625);
    SC_Main& s = *scene;
    ExpectLayout(s, 800, 625);
    ExpectRect(s.objectListPopup, 0, 0, 200, 50, "object-list popup");
    ExpectRect(s.objectListPopup.GetList(), 5, 5, 190, 40, "object-list popup's list");
    ExpectRect(s.paletteWnd, 0, 0, 640, 600, "palette editor");
    ExpectRect(s.colorLogWnd, 0, 0, 100, 100, "colour-history picker");
    ExpectRect(s.colorLogWnd.GetList(), 5, 5, 90, 90, "colour-history list");
    ExpectRect(s.gridSelectWnd, 0, 0, 100, 100, "grid select");
    ExpectRect(s.factorInfoWnd, 0, 0, 100, 70, "factor info");
    ExpectRect(s.modelListWnd.GetNameField(), 1, 1, 200, 25, "model-list name field");
    ExpectRect(s.drawWnd.GetVerticalBar(), 584, 0, 16, 539, "vertical bar");
    ExpectRect(s.drawWnd.GetHorizontalBar(), 0, 539, 584, 16, "horizontal bar");

    // Shown: the panels of the screen; hidden: popups and sub-editors.
    for (IQRKWnd* w : {static_cast<IQRKWnd*>(&s.rootWnd), static_cast<IQRKWnd*>(&s.drawWnd),
                       static_cast<IQRKWnd*>(&s.modeWnd), static_cast<IQRKWnd*>(&s.helpWnd),
                       static_cast<IQRKWnd*>(&s.methodWnd), static_cast<IQRKWnd*>(&s.factorWnd),
                       static_cast<IQRKWnd*>(&s.objectWnd)})
        EXPECT_TRUE(w->IsVisible());
    for (IQRKWnd* w : {static_cast<IQRKWnd*>(&s.objectListPopup), static_cast<IQRKWnd*>(&s.paletteWnd),
                       static_cast<IQRKWnd*>(&s.palettePreviewWnd), static_cast<IQRKWnd*>(&s.palettePreviewWnd2),
                       static_cast<IQRKWnd*>(&s.colorLogWnd), static_cast<IQRKWnd*>(&s.gridSelectWnd),
                       static_cast<IQRKWnd*>(&s.factorInfoWnd), static_cast<IQRKWnd*>(&s.modelListWnd.GetListWindow()),
                       static_cast<IQRKWnd*>(&s.modeWnd.modeList), static_cast<IQRKWnd*>(&s.helpWnd.zoomList)})
        EXPECT_FALSE(w->IsVisible());
    // The root is at the bottom, the draw area above it.
    EXPECT_EQ(s.wndMgr.FindWindowAt(300, 300), &s.drawWnd);
    EXPECT_EQ(s.wndMgr.FindWindowAt(700, 610), &s.methodWnd);
    EXPECT_EQ(s.rootWnd.colour, 0xB0B0B0u);

    Frames(2);
    EXPECT_TRUE(Boxes().empty()) << "no error reported";
}

TEST_F(EditorSceneTest, EnterMakesTheDefaultObjectsAndState) {
    Enter();
    SC_Main& s = *scene;
    QDXObject* master = s.document.FindObject("Master");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->Kind, QDXObject::kVector);
    EXPECT_EQ(master->Width, 640);
    EXPECT_EQ(master->Height, 480);
    QDXObject* copied = s.document.FindObject(SC_Main::kCopiedImageName);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Kind, QDXObject::kBuiltIn);
    EXPECT_EQ(copied->CallbackContext, &s);
    ASSERT_NE(s.scratchDocument.FindObject("Predict"), nullptr);
    EXPECT_STREQ(s.objectWnd.currentObject.GetText(), "Master");
    EXPECT_EQ(s.objectWnd.redraw, 1);
    EXPECT_EQ(s.GetCurrentObject(), master);
    EXPECT_EQ(s.zoom, 100);
    EXPECT_EQ(s.UndoJournal().GetCapacity(), SC_Main::kJournalCapacity);
    EXPECT_EQ(s.RedoJournal().GetCapacity(), SC_Main::kJournalCapacity);
    EXPECT_STREQ(s.PasteSourceName.GetText(), SC_Main::kCopiedImageName);
    EXPECT_EQ(s.PasteFlags, 0x100u);
    EXPECT_EQ(s.PasteDensity, 255);
    // The object list: "Master" first.
    ASSERT_GE(s.objectListPopup.GetList().GetRowCount(), 1);
    EXPECT_STREQ(s.objectListPopup.GetItem(0)->content.Text().GetText(), "Master");
    // The mode bar shows "選択のみ", the help bar's zoom list 100 percent.
    EXPECT_EQ(s.modeWnd.GetDisplayMode(), QRKWModeWnd::kModeSelected);
    EXPECT_EQ(QRKWHelpWnd::ZoomRowPercent(s.helpWnd.zoomList.GetFirstSelected()), 100);
    // The method editor's pens refer to Palette1 entries 0..49.
    EXPECT_EQ(s.methodWnd.PenCodes[0], 0x40000000u);
    EXPECT_EQ(s.methodWnd.PenCodes[49], 0x40310000u);
    EXPECT_EQ(s.methodWnd.PenColors[7] >> 24, 0xFFu);
    EXPECT_EQ(s.methodWnd.ReplacePenB, 1);
    // An empty command line starts a new document.
    EXPECT_EQ(shell.fileNews, 1);
    EXPECT_TRUE(shell.loaded.empty());
}

TEST_F(EditorSceneTest, SkinComesFromTheInterfaceImages) {
    Enter();
    SC_Main& s = *scene;
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(s.frameTiles[i].GetWidth(), 16);
        EXPECT_EQ(*s.frameTiles[i].PixelAt(7, 7), kTileColours[i]) << "tile " << i;
    }
    ASSERT_EQ(s.parts.GetWidth(), 48);
    EXPECT_EQ(*s.parts.PixelAt(40, 20), kPartsColour | 0xFF000000u) << "parts made opaque";
    EXPECT_EQ(s.listCursorFrame.GetLayers()[0].reference.GetSprite(), &s.frameTiles[0]);
    EXPECT_EQ(s.defaultFrame.GetLayers()[0].reference.GetSprite(), &s.frameTiles[1]);
    EXPECT_EQ(s.thumbFrame.GetLayers()[0].reference.GetSprite(), &s.frameTiles[2]);
    EXPECT_EQ(s.thumbFrame.GetLayers()[0].x1, 2);
    EXPECT_EQ(s.thumbFrame.GetLayers()[0].x2, 14);
    EXPECT_EQ(s.defaultFrame.GetLayers()[0].flags, 5u);
    EXPECT_EQ(s.pieces[4].sourceX, 32);
    EXPECT_EQ(s.pieces[4].sourceY, 0);

    // Frames and bars made from now on show the skin.
    EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), &s.defaultFrame);
    EXPECT_EQ(QRKWScrollBar::Defaults().thumb, &s.thumbFrame);
    EXPECT_EQ(QRKWScrollBar::Defaults().firstArrow, &s.pieces[2]);
    EXPECT_EQ(QRKWHScrollBar::Defaults().track, &s.pieces[4]);
    EXPECT_EQ(s.drawWnd.GetVerticalBar().Thumb().GetResource(), &s.thumbFrame);
    EXPECT_EQ(s.objectListPopup.GetFrame().GetDrawResource(), &s.defaultFrame);

    // Gone with the scene: nothing made later connects a resource that is gone.
    scene.reset();
    EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), nullptr);
    EXPECT_EQ(QRKWScrollBar::Defaults().thumb, nullptr);
    EXPECT_EQ(QRKWHScrollBar::Defaults().thumb, nullptr);
}

// Without "frames" and "parts" the editor still runs: the tiles stay opaque
// white, the pieces have nothing to show, and frames and bars made later still
// connect the (blank) skin.
TEST_F(EditorSceneTest, MissingInterfaceImagesLeaveABlankSkin) {
    withPictures = false;
    Enter("", 800, 625);
    SC_Main& s = *scene;
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(s.frameTiles[i].GetWidth(), 16) << "tile " << i;
        EXPECT_EQ(*s.frameTiles[i].PixelAt(0, 0), 0xFFFFFFFFu) << "tile " << i;
        EXPECT_EQ(*s.frameTiles[i].PixelAt(15, 15), 0xFFFFFFFFu) << "tile " << i;
    }
    EXPECT_EQ(s.parts.GetWidth(), 0);
    EXPECT_EQ(s.pieces[0].sourceWidth, 16);
    EXPECT_EQ(QRKWFrame::GetDefaultFrameResource(), &s.defaultFrame);
    EXPECT_EQ(s.drawWnd.GetVerticalBar().Thumb().GetResource(), &s.thumbFrame);
    Frames(2);
    ExpectLayout(s, 800, 625);
    EXPECT_EQ(*host->GetBackBuffer().PixelAt(10, 35 + 500) & 0xFFFFFFu, 0xCCCCCCu) << "the draw area is composed";
    // The asset loader reports the files it could not open; nothing else.
    ASSERT_FALSE(Boxes().empty());
    for (const std::u16string& box : Boxes()) EXPECT_NE(box.find(u"frames.png"), std::u16string::npos);
}

TEST_F(EditorSceneTest, EditorKeysReachTheirInputs) {
    Enter();
    const struct {
        uint32_t input;
        uint8_t key;
    } keys[] = {{41, 'O'},  {42, 'A'},  {43, 'S'},  {44, 'D'},  {45, 'F'},  {46, 'I'},  {47, 'P'},  {48, 'J'},
                {49, 'K'},  {50, 'L'},  {51, 'Z'},  {52, 'Y'},  {53, 'G'},  {54, 'V'},  {55, 'N'},  {56, 'M'},
                {57, 0xBC}, {58, 0xBE}, {59, 'B'},  {60, 0xBF}, {61, 'E'},  {62, 'R'},  {63, 'T'},  {64, 'C'},
                {65, 'H'},  {66, 'X'},  {67, 'Q'},  {68, 0xBB}, {69, 0x2E}};
    ASSERT_EQ(scene->inputMgr.GetInputCount(), 70u);
    for (const auto& k : keys) {
        window.Send(platform::WM_KEYDOWN, k.key);
        Frames(1);
        EXPECT_TRUE(scene->inputMgr.IsHeld(k.input)) << "input " << k.input;
        window.Send(platform::WM_KEYUP, k.key);
        Frames(1);
    }
    // Space no longer decides; Enter still does.
    window.Send(platform::WM_KEYDOWN, 0x20);
    Frames(1);
    EXPECT_FALSE(scene->inputMgr.IsHeld(9));
    window.Send(platform::WM_KEYUP, 0x20);
    window.Send(platform::WM_KEYDOWN, 0x0D);
    Frames(1);
    EXPECT_TRUE(scene->inputMgr.IsHeld(9));
    window.Send(platform::WM_KEYUP, 0x0D);
}

TEST_F(EditorSceneTest, ShortcutsRunTheDialogsCommands) {
    Enter();
    SC_Main& s = *scene;
    QDXObject* master = s.GetCurrentObject();
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(s.document.AddObjectFromText("B", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    QDXObject* bitmap = s.document.FindObject("B");
    bitmap->Kind = QDXObject::kBitmap;

    struct Case {
        const char* name;
        uint8_t key;
        bool ctrl;
        QDXObject* current;
        std::vector<uint32_t> commands;
        // The key's input still pressed after the frame (left for the windows).
        int32_t leftPressed;
    };
    const Case cases[] = {
        {"E on a vector object: quarter sensitivity", 'E', false, master, {kToggleQuarterSensitivity}, -1},
        {"E on a bitmap: nothing, E left for the windows", 'E', false, bitmap, {}, 61},
        {"R on a vector object", 'R', false, master, {kToggleEighthSensitivity}, -1},
        {"T on a bitmap: nothing", 'T', false, bitmap, {}, 63},
        {"1 on a vector object: candidate 1", '1', false, master, {kApplyPrediction1}, -1},
        {"3 on the keypad", 0x63, false, master, {kApplyPrediction3}, -1},
        {"2 on a bitmap: nothing", '2', false, bitmap, {}, 19},
        {"J on any object: the guide", 'J', false, bitmap, {kToggleGuide}, -1},
        {"Ctrl+J acts as J", 'J', true, master, {kToggleGuide}, -1},
        {"K", 'K', false, master, {kToggleTrackFrame}, -1},
        {"L", 'L', false, master, {kToggleTraceOnTop}, -1},
        {"I, O, P: the prediction frames", 'I', false, master, {kTogglePredictFrame1}, -1},
        {"O", 'O', false, master, {kTogglePredictFrame2}, -1},
        {"P", 'P', false, master, {kTogglePredictFrame3}, -1},
        {"Ctrl+Z: undo", 'Z', true, master, {kUndo}, -1},
        {"Z alone: nothing", 'Z', false, master, {}, 51},
        {"Ctrl+Y: redo", 'Y', true, bitmap, {kRedo}, -1},
        {"Y alone: nothing", 'Y', false, master, {}, 52},
    };
    for (const Case& c : cases) {
        s.factorWnd.AttachObject(c.current);
        shell.commands.clear();
        if (c.ctrl) window.Send(platform::WM_KEYDOWN, 0x11);
        window.Send(platform::WM_KEYDOWN, c.key);
        Frames(1);
        EXPECT_EQ(shell.commands, c.commands) << c.name;
        if (c.leftPressed >= 0) {
            EXPECT_TRUE(s.inputMgr.PeekPressed(uint32_t(c.leftPressed))) << c.name;
        }
        window.Send(platform::WM_KEYUP, c.key);
        if (c.ctrl) window.Send(platform::WM_KEYUP, 0x11);
        Frames(1);
        EXPECT_EQ(shell.commands, c.commands) << c.name << ": once per press";
    }
}

// A Ctrl shortcut typed faster than the frames: Ctrl goes down in one frame
// and the key goes down and up and Ctrl up again before the next one (as a
// program that types for the user sends them, all within a millisecond), or
// all four fall between two frames. Either way the key went down while Ctrl
// was down, and the command runs, once. Ctrl let go in a frame before the key
// goes down runs nothing.
TEST_F(EditorSceneTest, ACtrlShortcutFasterThanTheFramesRunsItsCommand) {
    Enter();
    ASSERT_EQ(scene->GetCurrentObject()->Kind, QDXObject::kVector);
    struct Case {
        const char* name;
        bool frameAfterCtrl;
    };
    for (const Case c : {Case{"Ctrl polled in the frame before", true}, Case{"all between two frames", false}}) {
        shell.commands.clear();
        window.Send(platform::WM_KEYDOWN, 0x11);
        if (c.frameAfterCtrl) Frames(1);
        window.Send(platform::WM_KEYDOWN, 'Z');
        window.Send(platform::WM_KEYUP, 'Z');
        window.Send(platform::WM_KEYUP, 0x11);
        Frames(2);
        EXPECT_EQ(shell.commands, std::vector<uint32_t>{kUndo}) << c.name;
    }
    shell.commands.clear();
    window.Send(platform::WM_KEYDOWN, 0x11);
    window.Send(platform::WM_KEYUP, 0x11);
    Frames(1);
    window.Send(platform::WM_KEYDOWN, 'Z');
    window.Send(platform::WM_KEYUP, 'Z');
    Frames(2);
    EXPECT_TRUE(shell.commands.empty()) << "Ctrl let go in the frame before Z";
}

// Every row of the table: with its condition met, its key runs its command,
// and that command alone.
TEST_F(EditorSceneTest, EveryShortcutRowRunsItsCommand) {
    Enter();
    SC_Main& s = *scene;
    ASSERT_EQ(s.GetCurrentObject()->Kind, QDXObject::kVector);
    for (const SceneShortcut& row : kSceneShortcuts) {
        const uint8_t key = row.input >= SC_Main::kFirstEditorInput
                                ? kEditorInputKeys[row.input - SC_Main::kFirstEditorInput]
                                : uint8_t('1' + (row.input - 18));
        shell.commands.clear();
        PressKey(key, row.condition == SceneShortcut::kCtrlHeld);
        EXPECT_EQ(shell.commands, std::vector<uint32_t>{row.command}) << "input " << row.input;
    }
}

TEST_F(EditorSceneTest, CommandLineOpensItsPath) {
    shell.commandLine = "\"C:\\my docs\\a b.qdx\" -x";
    Enter();
    EXPECT_EQ(shell.fileNews, 0);
    ASSERT_EQ(shell.loaded.size(), 1u);
    EXPECT_EQ(shell.loaded[0], "C:\\my docs\\a b.qdx");
}

TEST_F(EditorSceneTest, LayoutFollowsTheClientSize) {
    Enter("", 800, 625);
    SC_Main& s = *scene;
    Frames(1);
    for (const auto& size : {std::pair{1024, 768}, std::pair{640, 625}, std::pair{1921, 1037}}) {
        ResizeClient(size.first, size.second);
        Frames(1);
        EXPECT_EQ(host->GetBackBufferWidth(), size.first);
        EXPECT_EQ(host->GetBackBufferHeight(), size.second);
        EXPECT_EQ(s.wndMgr.GetScreenWidth(), size.first);
        ExpectLayout(s, size.first, size.second);
        EXPECT_EQ(s.wndMgr.GetFocusWindow(), &s.rootWnd);
        EXPECT_EQ(s.modeWnd.redraw, 1);
    }
    EXPECT_TRUE(Boxes().empty());
}

// A client area smaller than the fixed parts (or with no height) gives the
// windows empty sizes, never negative ones: every window stays created and
// takes its place again when the area grows.
TEST_F(EditorSceneTest, TinyClientAreasKeepEveryWindow) {
    Enter("", 800, 625);
    SC_Main& s = *scene;
    Frames(1);
    for (const auto& size : {std::pair{100, 20}, std::pair{700, 0}, std::pair{1, 1}, std::pair{800, 625}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        ResizeClient(size.first, size.second);
        Frames(2);
        EXPECT_EQ(host->GetBackBufferWidth(), size.first);
        EXPECT_EQ(host->GetBackBufferHeight(), size.second);
        for (IQRKWnd* w : {static_cast<IQRKWnd*>(&s.rootWnd), static_cast<IQRKWnd*>(&s.drawWnd),
                           static_cast<IQRKWnd*>(&s.modeWnd), static_cast<IQRKWnd*>(&s.helpWnd),
                           static_cast<IQRKWnd*>(&s.methodWnd), static_cast<IQRKWnd*>(&s.factorWnd),
                           static_cast<IQRKWnd*>(&s.objectWnd), static_cast<IQRKWnd*>(&s.modelListWnd),
                           static_cast<IQRKWnd*>(&s.modelListWnd.GetListWindow()),
                           static_cast<IQRKWnd*>(&s.drawWnd.GetVerticalBar()),
                           static_cast<IQRKWnd*>(&s.drawWnd.GetHorizontalBar())})
            EXPECT_TRUE(w->IsCreated());
    }
    ExpectLayout(s, 800, 625);
    EXPECT_TRUE(Boxes().empty());
}

// A client area the back buffer cannot have (beyond the canvas size rule):
// the buffer stays released and the host keeps its old buffer size, so every
// drawing frame tries again; the windows are laid out for the new area all
// the same, and a size the buffer can have brings the picture back.
TEST_F(EditorSceneTest, ABackBufferThatCannotFollowIsTriedAgain) {
    Enter("", 800, 625);
    SC_Main& s = *scene;
    Frames(1);
    ResizeClient(20000, 300);
    Frames(3);
    EXPECT_EQ(host->GetBackBuffer().GetWidth(), 0);
    EXPECT_EQ(host->GetBackBufferWidth(), 800);
    EXPECT_EQ(host->GetBackBufferHeight(), 625);
    ExpectRect(s.drawWnd, 0, 35, 20000 - 200, 300 - 70, "draw area");
    ExpectRect(s.methodWnd, 20000 - 200, 95, 200, 300 - 95, "method editor");
    ResizeClient(900, 700);
    Frames(2);
    EXPECT_EQ(host->GetBackBuffer().GetWidth(), 900);
    EXPECT_EQ(host->GetBackBufferWidth(), 900);
    EXPECT_EQ(host->GetBackBufferHeight(), 700);
    ExpectLayout(s, 900, 700);
    EXPECT_EQ(*host->GetBackBuffer().PixelAt(10, 35 + 500) & 0xFFFFFFu, 0xCCCCCCu);
}

TEST_F(EditorSceneTest, MinimisedComposesNothingUntilItHasAWidthAgain) {
    Enter("", 800, 625);
    Frames(2);
    ResizeClient(0, 0);
    host->Present();  // clears the changed flag
    Frames(3);
    EXPECT_FALSE(host->IsChanged());
    EXPECT_EQ(host->GetBackBufferWidth(), 800) << "the buffer is left alone";
    ResizeClient(700, 650);
    Frames(1);
    EXPECT_EQ(host->GetBackBufferWidth(), 700);
    EXPECT_EQ(host->GetBackBufferHeight(), 650);
    ExpectLayout(*scene, 700, 650);
}

TEST_F(EditorSceneTest, ComposesIntoTheBackBufferAndPresents) {
    Enter("", 800, 625);
    Frames(1);
    // The draw area (0, 35, 600 x 555) shows "Master", 640 x 480 at 100
    // percent: the horizontal bar shows, and the strip below the image is the
    // outside colour, in the back buffer and on the window.
    CSprite& buffer = host->GetBackBuffer();
    ASSERT_EQ(buffer.GetWidth(), 800);
    EXPECT_EQ(*buffer.PixelAt(10, 35 + 500) & 0xFFFFFFu, 0xCCCCCCu);
    EXPECT_EQ(window.DevicePixels()[(35 + 500) * window.DeviceStride() + 10] & 0xFFFFFFu,
              0xCCCCCCu);
    EXPECT_TRUE(scene->drawWnd.GetHorizontalBar().IsVisible());
    // Frames in which nothing changes compose nothing and present nothing:
    // a pixel written behind the scene's back stays in the buffer and never
    // reaches the window.
    Frames(1);
    *buffer.PixelAt(10, 535) = 0xFF123456u;
    Frames(3);
    EXPECT_EQ(*buffer.PixelAt(10, 535), 0xFF123456u);
    EXPECT_EQ(window.DevicePixels()[535 * window.DeviceStride() + 10] & 0xFFFFFFu, 0xCCCCCCu);
}

TEST_F(EditorSceneTest, ReleasingTheButtonOutsideEndsTheDrag) {
    Enter();
    SC_Main& s = *scene;
    Frames(1);
    // The button went down in the window and came up outside it, where the
    // window no longer had the capture.
    window.cursorX = 300;
    window.cursorY = 300;
    window.Send(platform::WM_LBUTTONDOWN, 0, (300 << 16) | 300);
    Frames(1);
    EXPECT_EQ(s.wndMgr.GetFocusWindow(), &s.drawWnd);
    window.captured = false;
    Frames(1);
    EXPECT_EQ(host->GetInputTables().mouse[0].down, 0);
    EXPECT_EQ(s.wndMgr.GetFocusWindow(), &s.rootWnd);
    Frames(1);
    EXPECT_TRUE(s.inputMgr.PeekReleased(0)) << "the windows see the release";
}

TEST(BusyHold, RaisesOnceAndLowersOnEveryExit) {
    FakeEditorShell shell;
    {
        CBusyHold hold(shell);
        EXPECT_EQ(shell.busy, 1);
        EXPECT_FALSE(hold.Raise(shell)) << "a hold raises once";
        EXPECT_EQ(shell.busy, 1);
        {
            CBusyHold nested(shell);
            EXPECT_EQ(shell.busy, 2);
        }
        EXPECT_EQ(shell.busy, 1);
        hold.Lower();
        hold.Lower();
        EXPECT_EQ(shell.busy, 0);
        EXPECT_TRUE(hold.Raise(shell));
    }
    EXPECT_EQ(shell.busy, 0) << "lowered when the hold goes";
}

}  // namespace
}  // namespace editortest

namespace editortest {

// The method editor cannot be made (its window would be taller than any
// image may be): the failure is reported, the editor is left unmade and is
// not set up as if it had been, and the scene runs on without it.
TEST_F(EditorSceneTest, AMethodEditorThatCannotBeMadeIsReportedAndLeftAlone) {
    Start("WndSize=800\nWndSizeY=625\n");
    ASSERT_TRUE(tilefont_test::MakeFont(host->GetTileFont(), 23, 23, 0x100));
    // A screen taller than any window may be: every window of the column's
    // height fails, as a failed allocation would make it fail.
    host->SetBackBufferSize(800, 17000);
    scene = std::make_unique<SC_Main>(shell);
    const uint32_t reportsBefore = host->GetErrorQueue().GetReportCount();
    host->ChangeScene(scene.get());
    SC_Main& s = *scene;
    EXPECT_FALSE(s.methodWnd.IsCreated());
    EXPECT_GT(host->GetErrorQueue().GetReportCount(), reportsBefore) << "the failure is reported";
    EXPECT_EQ(s.methodWnd.CategoryList.GetList().GetRowCount(), 0) << "an unmade editor is not set up";
    // The scene goes on: frames, a bitmap and a recipe made current.
    Frames(3);
    QDXObject* bitmap = MakeBitmapObject(s, "B", 8, 8, [](int32_t, int32_t) { return 0xFF000000u; });
    s.objectWnd.SetCurrentObject("B");
    s.factorWnd.AttachObject(bitmap);
    Frames(2);
    s.objectWnd.SetCurrentObject(SC_Main::kMasterName);
    s.factorWnd.AttachObject(s.document.FindObject(SC_Main::kMasterName));
    Frames(2);
}

}  // namespace editortest
