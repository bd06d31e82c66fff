// The editor scene: construction, Enter (keys, skin, windows, default objects,
// settings, command line), the frame (input, shortcuts, the windows' frame,
// following the client size, composition) and Leave.
#include "editor/EditorInputs.h"
#include "editor/Scene.h"

#include <algorithm>

#include "editor/EditorCommands.h"
#include "editor/SceneTables.h"
#include "foundation/util/Utilities.h"
#include "host/AssetLoader.h"
#include "host/WindowCtrl.h"
#include "platform/HostWindow.h"
#include "platform/MenuBar.h"
#include "platform/MessageBox.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// The draw-mode codes are worked out once, at compile time, and passed wherever the skin and the
// windows need a mode.
constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);
constexpr uint32_t kMixBlend = draw_mode::Code(draw_mode::kMixBlend);

// Logical inputs of the standard set read here.
constexpr uint32_t kInputDecide = editor_input::kDecide;
// Read by RunShortcuts for the table rows that act only while Ctrl is held.
constexpr uint32_t kInputCtrl = editor_input::kCtrl;
// The Windows virtual-key code of the space bar.
constexpr uint32_t kVkSpace = 0x20;

// The definition of the scratch object the predictions are drawn through.
constexpr char kPredictDefinition[] = "Render(1,1,0,array(Diagram(0,0,0,qdxpath(Line(1,1)))))";

// "設定を保存できませんでした"
constexpr char kSettingsNotSaved[] =
    "\x90\xDD\x92\xE8\x82\xF0\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";

// A layer of a frame resource on a 16 x 16 tile: cut lines left, right, top,
// bottom, stretched and copied (flags 5).
void SetFrameTile(QRKWDRFrameInfo& frame, CSprite& tile, int32_t low, int32_t high) {
    // A frame that already has layers keeps them, and its first layer is overwritten, so building
    // the skin again adds no layer.
    if (frame.GetLayerCount() == 0) frame.AllocateLayers(1);
    QRKWDRFrameInfo::FrameLayer& layer = frame.GetLayers()[0];
    layer.reference.AttachSprite(&tile);
    // The same cut lines on both axes: with low 4 and high 12, a 16 x 16 tile keeps 4-pixel
    // corners and an 8-pixel middle that is stretched; the thumb's 2 and 14 leave 2-pixel corners
    // and a 12-pixel middle.
    layer.x1 = low;
    layer.x2 = high;
    layer.y1 = low;
    layer.y2 = high;
    layer.flags = QRKWDRFrameInfo::FrameLayer::kStretch |
                  (QRKWDRFrameInfo::FrameLayer::kCopy << QRKWDRFrameInfo::FrameLayer::kBlendShift);
    // Bumps the resource's change count after its layer is rewritten.
    frame.Changes().Increment();
}

}  // namespace

const char* const SC_Main::kMasterName = "Master";
const char* const SC_Main::kMasterDefinition = "Render(640,480,0,array(Fill(0,0,1,1,0,255))";
const char* const SC_Main::kNoMemoryMessage =
    "\x83\x81\x83\x82\x83\x8A\x95\x73\x91\xAB\x82\xCC\x82\xBD\x82\xDF\x81\x41\x8F\x88\x97\x9D\x82\xC5\x82\xAB\x82"
    "\xDC\x82\xB9\x82\xF1\x81\x42";
// "(コピーした画像)"
const char* const SC_Main::kCopiedImageName = "(\x83R\x83s\x81[\x82\xB5\x82\xBD\x89\xE6\x91\x9C)";
// The name of the object that Enter puts into scratchDocument.
const char* const SC_Main::kPredictObjectName = "Predict";

// Every window is built with a reference to this scene; m_shell is declared after the windows, so
// it is also initialised after them.
SC_Main::SC_Main(IEditorShell& shell)
    : modeWnd(*this),
      helpWnd(*this),
      objectWnd(*this),
      factorWnd(*this),
      vectorScaleWnd(*this),
      methodWnd(*this),
      gridSelectWnd(*this),
      modelListWnd(*this),
      paletteWnd(*this),
      palettePreviewWnd(*this),
      palettePreviewWnd2(*this),
      factorInfoWnd(*this),
      drawWnd(*this),
      m_shell(shell) {
    // The paste source starts as the built-in copied-image object, which Enter makes under this
    // same name.
    PasteSourceName.Assign(kCopiedImageName);
    // The guard learns its scene here, so that its destructor can compare the class-wide defaults
    // with this scene's thumbFrame.
    m_scrollBarDefaults.scene = this;
}

SC_Main::~SC_Main() = default;

// m_scrollBarDefaults is the last member declared, so it is destroyed first, while thumbFrame and
// pieces still exist.
SC_Main::ScrollBarDefaultsGuard::~ScrollBarDefaultsGuard() {
    if (scene == nullptr) return;
    QRKWScrollBarDefaults& vertical = QRKWScrollBar::Defaults();
    // Defaults are reset only while they still name this scene's thumb; defaults that something
    // else installed are left alone.
    if (vertical.thumb == &scene->thumbFrame) vertical = QRKWScrollBarDefaults{};
    QRKWScrollBarDefaults& horizontal = QRKWHScrollBar::Defaults();
    if (horizontal.thumb == &scene->thumbFrame) horizontal = QRKWScrollBarDefaults{};
}

// ---------------------------------------------------------------------------
// Enter

void SC_Main::Enter() {
    CQRKWindowCtrl& host = Host();
    // Set first, so IsEntered is already true for everything the rest of Enter calls.
    m_entered = true;

    scratchDocument.AddObjectFromText(kPredictObjectName, kPredictDefinition);
    CreateJournals();
    zoom = 100;

    SetUpInputs();

    // The first layout comes from the back buffer's size, not the client's; Update compares the
    // two later and relays out when they differ.
    const int32_t width = host.GetBackBufferWidth();
    const int32_t height = host.GetBackBufferHeight();
    wndMgr.SetErrorQueue(&host.GetErrorQueue());
    if (!wndMgr.SetUp(width, height, &inputMgr)) {
        // The screen is made at the next change of the client size; the
        // windows read their inputs from the start all the same.
        wndMgr.SetInputMgr(&inputMgr);
        wndMgr.SetOptions(CQRKWndMgr::kFocusByClick | CQRKWndMgr::kMouseMessages);
        wndMgr.SetClickInput(4);
    }

    // The skin comes before the windows: the lists take PanelListStyle's fills and frame, and the
    // scroll-bar defaults must be in place before any bar is made.
    BuildSkin();
    CreateWindows(width, height);

    // The default objects are made after the windows exist, and before BuildObjectList, so the
    // first list shows them.
    document.AddObjectFromText(kMasterName, kMasterDefinition);
    document.CreateBuiltInObject(kCopiedImageName, &SC_Main::RenderCopiedImageObject, this);
    objectWnd.SetCurrentObject(kMasterName);
    // Attaching "Master" to the factor list is what makes it the current object
    // (GetCurrentObject).
    factorWnd.AttachObject(document.FindObject(kMasterName));
    BuildObjectList();

    // The settings are read once the windows exist, because reading them also sets the menu check
    // marks.
    ReadSettings();
    // The command line comes last, so a document it loads replaces the defaults made above.
    TakeCommandLine();
}

void SC_Main::SetUpInputs() {
    inputMgr.SetupStandardInputs(kEditorInputs, true);
    inputMgr.SetHostTables(&Host().GetInputTables());
    // Space would pick rows of the lists that have the focus: the decide
    // input keeps Enter alone.
    inputMgr.RemoveBinding(kInputDecide, QRKBinding(kQRKDeviceKeyboard, kVkSpace));
    // Each key of kEditorInputKeys is bound to its own logical input, counted up from
    // kFirstEditorInput.
    for (uint32_t i = 0; i < kEditorInputKeyCount; ++i)
        inputMgr.AddBinding(kFirstEditorInput + i, QRKBinding(kQRKDeviceKeyboard, kEditorInputKeys[i]));
}

void SC_Main::BuildSkin() {
    // The list selection is blue, blended over the row; the disabled rows are grey, copied at
    // level 128.
    listSelectionFill.colour = 0x0000FF;
    listSelectionFill.mode = kMixBlend;
    listSelectionFill.level = 64;
    listSelectionFill.Changes().Increment();
    listDisabledFill.colour = 0x888888;
    listDisabledFill.mode = kCopy;
    listDisabledFill.level = 128;
    listDisabledFill.Changes().Increment();

    // A missing image leaves the tiles opaque white and the pieces empty.
    CSprite frames;
    // The local sprite only lends pixels to the tiles cut below and is released when BuildSkin
    // returns.
    LoadBitmapAsset("frames", &frames);
    const auto cutTile = [&frames](CSprite& tile, int32_t x) {
        // Until the raster library is ready no tile is made, and the frames point at empty
        // sprites.
        if (!IsRasterReady()) return;
        // Released before Create, so that the tile is made afresh each time it is cut.
        tile.Release();
        if (!tile.Create(16, 16, true)) return;
        tile.DrawCopy(0, 0, frames, x, 0, 16, 16);
    };

    // The tiles sit side by side in "frames": tile 0 at x 0 (list cursor), tile 1 at x 16 (default
    // frame) and tile 2 at x 32 (scroll thumb).
    cutTile(frameTiles[0], 0);
    SetFrameTile(listCursorFrame, frameTiles[0], 4, 12);

    LoadBitmapAsset("parts", &parts);
    // Every pixel of "parts" is made fully opaque before the pieces are cut from it.
    if (IsRasterReady()) parts.FillRectA(0, 0, parts.GetWidth(), parts.GetHeight(), 255);
    // Horizontal bar: first arrow (0, 0), second (16, 0), track (32, 0);
    // vertical bar: first arrow (0, 16), second (16, 16), track (32, 16).
    static constexpr int32_t kPieceOrigins[6][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}, {32, 0}, {32, 16}};
    // Piece i takes the origin at row i of the table, so pieces 0, 1 and 4 belong to the
    // horizontal bar and pieces 2, 3 and 5 to the vertical one.
    for (int32_t i = 0; i < 6; ++i) {
        QRKWDRSpriteInfo& piece = pieces[i];
        piece.SetSprite(CQRKSpriteMgr(&parts), kCopy, 128);
        piece.sourceX = kPieceOrigins[i][0];
        piece.sourceY = kPieceOrigins[i][1];
        piece.sourceWidth = 16;
        piece.sourceHeight = 16;
        piece.Changes().Increment();
    }

    cutTile(frameTiles[2], 32);
    SetFrameTile(thumbFrame, frameTiles[2], 2, 14);
    // Each defaults record lists the first arrow, the track, the thumb and the second arrow, in
    // that order.
    QRKWScrollBar::Defaults() = QRKWScrollBarDefaults{&pieces[2], &pieces[5], &thumbFrame, &pieces[3]};
    QRKWHScrollBar::Defaults() = QRKWScrollBarDefaults{&pieces[0], &pieces[4], &thumbFrame, &pieces[1]};

    cutTile(frameTiles[1], 16);
    SetFrameTile(defaultFrame, frameTiles[1], 4, 12);
    // Any earlier registration ends before the new one for defaultFrame begins.
    m_defaultFrameRegistration.reset();
    m_defaultFrameRegistration.emplace(&defaultFrame);
}

void SC_Main::CreateWindows(int32_t width, int32_t height) {
    // The same layout function as PlaceWindows, so the first placement matches what a later resize
    // gives.
    const SceneLayout layout = ComputeSceneLayout(width, height);
    CQRKWndMgr* mgr = &wndMgr;
    const auto create = [mgr](IQRKWnd& window, const ScenePlacement& at, bool shown) {
        return window.NewWindow(at.x, at.y, at.width, at.height, mgr, nullptr, kQRKLinkTopLevel, kCopy, 0, shown, 128);
    };

    rootWnd.colour = 0xB0B0B0;
    rootWnd.Invalidate();
    create(rootWnd, layout.root, true);

    drawWnd.Setup();
    create(drawWnd, layout.drawArea, true);

    modeWnd.Setup();
    create(modeWnd, layout.modeBar, true);

    helpWnd.Setup();
    create(helpWnd, layout.helpBar, true);

    // No object pick is pending when the windows are first made.
    objectPickRequester = nullptr;
    // Setup fills the lists and sub-editors the editor made: one that could
    // not be made (its creation reported the failure) stays unmade and unset,
    // and the scene runs on without it.
    if (create(methodWnd, layout.methodEditor, true)) methodWnd.Setup();

    factorWnd.Setup();
    create(factorWnd, layout.factorList, true);

    objectWnd.Setup();
    create(objectWnd, layout.objectWindow, true);

    // The popup is styled first and then created hidden; it is shown only when a pick opens it.
    ConfigurePanelList(objectListPopup.GetList(), PanelListStyle(), true, 1);
    objectListPopup.CreateFramed(0, 0, 200, 50, 5, 5, 190, 40, mgr, nullptr, kQRKLinkTopLevel, kCopy, kAlpha, 0, false,
                                 128, 128);

    modelListWnd.Create(mgr, layout.modelList.width, layout.modelList.height);
    modelListWnd.Setup();

    paletteWnd.Setup();
    paletteWnd.selection = 0x40000000;
    paletteWnd.redraw = 1;
    // The palette editor is made hidden at a fixed 640 x 600.
    create(paletteWnd, ScenePlacement{0, 0, 640, 600}, false);

    palettePreviewWnd.Setup();
    create(palettePreviewWnd, layout.palettePreview, false);
    palettePreviewWnd2.Setup();
    palettePreviewWnd2.model = 0;
    // Both preview editors share one placement, and PlaceWindows moves them together.
    create(palettePreviewWnd2, layout.palettePreview, false);

    // The colour log's list is styled only when its window could be made.
    if (colorLogWnd.CreateFramed(0, 0, 100, 100, 5, 5, 90, 90, mgr, nullptr, kQRKLinkTopLevel, kCopy, kAlpha, 0, false,
                                 128, 128))
        ConfigurePanelList(colorLogWnd.GetList(), PanelListStyle(), false, 1);

    create(gridSelectWnd, ScenePlacement{0, 0, 100, 100}, false);

    factorInfoWnd.Create(mgr);
}

void SC_Main::TakeCommandLine() {
    CStr_base<64> path;
    // With no path on the command line a new document starts; otherwise the shell loads the path.
    if (!ParseCommandLinePath(m_shell.GetCommandLine(), path)) {
        m_shell.OnFileNew();
        return;
    }
    m_shell.LoadDocument(path.GetText());
}

// ---------------------------------------------------------------------------
// Update

void SC_Main::Update() {
    CQRKWindowCtrl& host = Host();
    // The last frame's flags are cleared before this frame's input is read.
    inputMgr.ClearFrameFlags();
    inputMgr.Update();

    // A drag whose button was released outside the window: the host still
    // records the button as down although nothing holds the capture.
    if (!host.GetWindow().HasCapture() && host.GetInputTables().mouse[0].down != 0) {
        platform::WindowMessage up;
        up.code = platform::WM_LBUTTONUP;
        // The made-up button-up goes through PreTranslateMessage first, as a real message would;
        // when that handles it, WindowProc never sees it.
        if (!host.PreTranslateMessage(up)) host.WindowProc(up);
        rootWnd.SetFocus();
    }

    // Each shortcut row whose condition holds takes its press with TakePressed before the window
    // manager's frame runs.
    RunShortcuts();

    const bool drawFrame = host.IsDrawFrame();
    wndMgr.ProcessFrame(drawFrame);
    // Input and the windows' frame run every frame; layout and composition run only on draw
    // frames.
    if (!drawFrame) return;

    // For example, a client of 800 x 600 over a back buffer of 640 x 480 leads to FollowClientSize
    // before anything is composed.
    if (host.GetClientWidth() != host.GetBackBufferWidth() || host.GetClientHeight() != host.GetBackBufferHeight()) {
        // Minimised: nothing is composed until the window has a width again.
        if (host.GetClientWidth() == 0) return;
        FollowClientSize();
    }
    CSpriteView& buffer = host.GetBackBuffer();
    // Presenting is requested only when the window manager reports that it drew.
    if (wndMgr.Draw(0, 0, buffer, 0, 0, buffer.GetWidth(), buffer.GetHeight(), true)) host.RequestPresent();
}

void SC_Main::RunShortcuts() {
    for (const SceneShortcut& row : kSceneShortcuts) {
        bool active = true;
        switch (row.condition) {
        case SceneShortcut::kAlways:
            break;
        case SceneShortcut::kVectorObject: {
            const QDXObject* current = GetCurrentObject();
            // The "vector" kind is the recipe object; with no current object the row is inactive.
            active = current != nullptr && current->Kind == QDXObject::kVector;
            break;
        }
        case SceneShortcut::kCtrlHeld:
            active = inputMgr.IsModifierDown(kInputCtrl);
            break;
        }
        if (active && inputMgr.TakePressed(row.input)) m_shell.OnCommand(row.command);
    }
}

void SC_Main::FollowClientSize() {
    CQRKWindowCtrl& host = Host();
    const int32_t width = host.GetClientWidth();
    const int32_t height = host.GetClientHeight();
    CSpriteView& buffer = host.GetBackBuffer();
    // Release throws while the bitmap is selected: a broken invariant.
    buffer.Release();
    // When the new buffer cannot be made, the recorded back-buffer size stays as it was, so the
    // sizes still differ next frame and the resize is tried again.
    if (width >= 0 && height >= 0 && IsSpriteSizeAllowed(width, height) && IsRasterReady() &&
        buffer.Create(width, height, true)) {
        buffer.CreateGdiObjects(host.GetWindow().GetClientDevice());
        host.SetBackBufferSize(width, height);
    }
    // The window manager and the windows follow the new size even when the buffer could not be
    // made.
    wndMgr.SetScreenSize(width, height);
    PlaceWindows(width, height);
    rootWnd.SetFocus();
}

void SC_Main::PlaceWindows(int32_t width, int32_t height) {
    const SceneLayout layout = ComputeSceneLayout(width, height);
    const auto resize = [](IQRKWnd& window, const ScenePlacement& at) {
        window.ResizeWindow(at.x, at.y, at.width, at.height);
    };
    resize(rootWnd, layout.root);
    // The object window and the factor list are only moved and keep their sizes; the factor list
    // then lays out its contents again.
    objectWnd.MoveWindow(layout.objectWindow.x, layout.objectWindow.y);
    factorWnd.MoveWindow(layout.factorList.x, layout.factorList.y);
    factorWnd.Layout();
    resize(methodWnd, layout.methodEditor);
    resize(drawWnd, layout.drawArea);
    resize(helpWnd, layout.helpBar);
    resize(modelListWnd, layout.modelList);
    resize(modeWnd, layout.modeBar);
    modeWnd.redraw = 1;
    palettePreviewWnd.MoveWindow(layout.palettePreview.x, layout.palettePreview.y);
    palettePreviewWnd2.MoveWindow(layout.palettePreview.x, layout.palettePreview.y);
}

// ---------------------------------------------------------------------------
// Leave

void SC_Main::Leave() {
    // WriteSettings fills the settings tree; Save then writes the file, and a failed save shows a
    // message box.
    WriteSettings();
    if (!Host().GetSettings().Save(nullptr)) ShowMessageBox(kSettingsNotSaved, platform::MB_OK);
}
