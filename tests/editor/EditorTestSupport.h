#pragma once
// The editor scene run as the program runs it, without Qt: a host over the
// fake window (its own settings file, a message-box presenter that records),
// the interface font over the synthetic face of exact boxes, interface images
// "frames" and "parts" of known colours in a picture folder of the test, and a
// fake main dialog (IEditorShell) with a plain menu bar that records what the
// scene asks of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorShell.h"
#include "editor/Scene.h"
#include "host/HostContext.h"
#include "host/WindowCtrl.h"
#include "platform/image/ImageCodec.h"
#include "tests/host/HostFixture.h"
#include "tests/host/text/TileFontTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/PngBytes.h"

namespace editortest {

// The dialog as the scene sees it.
class FakeEditorShell : public IEditorShell {
public:
    CQRKWindowCtrl* host = nullptr;
    testsupport::FakeMenuBar menu;
    bool hasMenu = true;
    testsupport::FakeCursor cursor;
    bool withCursor = true;
    testsupport::FakeFontDialog fontDialog;
    testsupport::FakeWaitCursor waitCursor;
    int32_t busy = 0;
    bool modified = false;
    std::vector<uint32_t> commands;
    std::vector<std::string> loaded;
    int32_t fileNews = 0;
    std::string commandLine;
    // Run for every command after it is recorded (a test's stand-in handler).
    std::function<void(uint32_t)> onCommand;
    // The system clipboard's bitmap; null: no clipboard.
    IClipboardBitmap* clipboard = nullptr;
    // The object dialog's stand-in (null: cancelled); each run's object is
    // recorded (null for a new object).
    std::function<bool(QDXObject*, CStr_base<64>&)> objectDialog;
    std::vector<QDXObject*> objectDialogRuns;
    // The objects the dependency list was shown for.
    std::vector<QDXObject*> dependencyRuns;

    FakeEditorShell() { menu.BuildPlain(4, 12); }

    CQRKWindowCtrl& GetHost() override { return *host; }
    platform::IMenuBar* GetMenuBar() override { return hasMenu ? &menu : nullptr; }
    platform::ICursor* GetCursor() override { return withCursor ? &cursor : nullptr; }
    platform::IFontDialog* GetFontDialog() override { return &fontDialog; }
    platform::IWaitCursor* GetWaitCursor() override { return &waitCursor; }
    IClipboardBitmap* GetClipboardBitmap() override { return clipboard; }
    bool RunObjectDialog(QDXObject* object, CStr_base<64>& name) override {
        objectDialogRuns.push_back(object);
        return objectDialog ? objectDialog(object, name) : false;
    }
    void RunDependencyDialog(QDXObject& object) override { dependencyRuns.push_back(&object); }
    int32_t& BusyCount() override { return busy; }
    void SetModified(bool m) override { modified = m; }
    bool IsModified() override { return modified; }
    void OnCommand(uint32_t id) override {
        commands.push_back(id);
        if (onCommand) onCommand(id);
    }
    void LoadDocument(const char* path) override { loaded.emplace_back(path); }
    void OnFileNew() override { ++fileNews; }
    const char* GetCommandLine() override { return commandLine.c_str(); }

    bool IsChecked(uint32_t popup, uint32_t position) { return menu.IsItemChecked(popup, position); }
};

// Colours of the test's interface images.
inline constexpr uint32_t kTileColours[3] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
inline constexpr uint32_t kPartsColour = 0x40A0B0C0u;  // alpha 0x40: the scene makes it opaque

class EditorSceneTest : public hosttest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        shell.host = host.get();
    }
    void TearDown() override {
        // The scene's windows go before the host they took the text hook of.
        scene.reset();
        HostTest::TearDown();
    }

    // Starts the host with the settings text and a client area of width x
    // height, then enters a fresh scene.
    void Enter(const std::string& settings = "", int32_t width = 800, int32_t height = 625) {
        Start("WndSize=" + std::to_string(width) + "\nWndSizeY=" + std::to_string(height) + "\n" + settings);
        ASSERT_TRUE(tilefont_test::MakeFont(host->GetTileFont(), 23, 23, 0x100));
        // The back buffer of the client size, as the start-up scene leaves it.
        CSpriteView& buffer = host->GetBackBuffer();
        buffer.Release();
        ASSERT_TRUE(buffer.Create(host->GetClientWidth(), host->GetClientHeight(), true));
        buffer.CreateGdiObjects(window.GetClientDevice());
        host->SetBackBufferSize(host->GetClientWidth(), host->GetClientHeight());
        if (withPictures) {
            WritePictures();
        } else {
            m_pictureFolder = m_folder + "/nopic/";
            std::filesystem::create_directories(m_pictureFolder);
        }
        QRKCurrentHost()->pictureFolder = m_pictureFolder.c_str();
        scene = std::make_unique<SC_Main>(shell);
        host->ChangeScene(scene.get());
    }

    // n frames of the host, one frame message each.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) RunFrames(1);
    }

    // The client rectangle (x, y, w, h) as the host presented it last.
    std::vector<uint32_t> Presented(int32_t x, int32_t y, int32_t w, int32_t h) const {
        std::vector<uint32_t> shown;
        const uint32_t* device = window.DevicePixels();
        if (device == nullptr) return shown;
        for (int32_t row = 0; row < h; ++row) {
            const uint32_t* at = device + size_t(y + row) * size_t(window.DeviceStride()) + size_t(x);
            shown.insert(shown.end(), at, at + w);
        }
        return shown;
    }

    // A key pressed in one frame (and released in the next).
    // The pointer at client point (x, y), then a frame.
    void ScreenMouseAt(int32_t x, int32_t y) {
        window.cursorX = x;
        window.cursorY = y;
        window.Send(platform::WM_MOUSEMOVE, 0, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
    }
    // The left button down or up where the pointer is, then a frame.
    void Down() {
        window.Send(platform::WM_LBUTTONDOWN, 1, (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX));
        Frames(1);
    }
    void Up() {
        window.Send(platform::WM_LBUTTONUP, 0, (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX));
        Frames(1);
    }
    // A right click at client point (x, y): the pointer there, the button
    // down and up, a frame after each.
    void RightClick(int32_t x, int32_t y) {
        ScreenMouseAt(x, y);
        window.Send(platform::WM_RBUTTONDOWN, 2, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
        window.Send(platform::WM_RBUTTONUP, 0, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
    }
    // One half of a key press, then a frame.
    void KeyDown(uint8_t vk) {
        window.Send(platform::WM_KEYDOWN, vk);
        Frames(1);
    }
    void KeyUp(uint8_t vk) {
        window.Send(platform::WM_KEYUP, vk);
        Frames(1);
    }
    // One frame of the scene, run with the frame loop three frames behind
    // (where the draw area skips its work) or up to time.
    void SceneFrame(bool behind) {
        host->GetPacing().accumulator = behind ? 3 * QRKFramePacing::kFrameUnits : 0;
        scene->Update();
        host->GetPacing().accumulator = 0;
    }
    // A chord typed faster than the frames, as a program that types for the
    // user sends it: the modifiers go down and a frame passes, then
    // `between` (the key or the click) and the modifiers' release come
    // before the next frame, which runs.
    template <class Between>
    void FastChord(std::initializer_list<uint8_t> modifiers, Between between) {
        for (const uint8_t m : modifiers) window.Send(platform::WM_KEYDOWN, m);
        Frames(1);
        between();
        for (const uint8_t m : modifiers) window.Send(platform::WM_KEYUP, m);
        Frames(1);
    }
    void FastChordKey(std::initializer_list<uint8_t> modifiers, uint8_t key) {
        FastChord(modifiers, [&] {
            window.Send(platform::WM_KEYDOWN, key);
            window.Send(platform::WM_KEYUP, key);
        });
    }

    // A modifier let go, and the frame after. The frame that sees it go still
    // reads it down for that frame's keys and clicks (a chord typed faster
    // than the frames); from the next frame on it is up.
    void LetGo(uint8_t modifier) {
        KeyUp(modifier);
        Frames(1);
    }
    void PressKey(uint8_t vk, bool ctrl = false) {
        if (ctrl) window.Send(platform::WM_KEYDOWN, 0x11);
        window.Send(platform::WM_KEYDOWN, vk);
        Frames(1);
        window.Send(platform::WM_KEYUP, vk);
        if (ctrl) window.Send(platform::WM_KEYUP, 0x11);
        Frames(1);
    }

    // The client area becomes width x height, as a user's resize does.
    void ResizeClient(int32_t width, int32_t height) {
        const platform::Rect c = window.ClientRect();
        window.MoveWindow(window.AdjustWindowRect(platform::Rect{c.left, c.top, c.left + width, c.top + height}),
                          true);
    }

    // Texts of the message boxes shown so far (UTF-16 as shown).
    const std::vector<std::u16string>& Boxes() const { return presenter.texts; }

    static std::string Png(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
        const std::string bytes = testsupport::PngBytes(pixels.data(), width, height, width, 6);
        EXPECT_FALSE(bytes.empty());
        return bytes;
    }

    // "frames": three 16 x 16 tiles of one colour each; "parts": 48 x 32.
    void WritePictures() {
        m_pictureFolder = m_folder + "/pic/";
        std::filesystem::create_directories(m_pictureFolder);
        std::vector<uint32_t> frames(48 * 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 48; ++x) frames[size_t(y * 48 + x)] = kTileColours[x / 16];
        testsupport::WriteText(m_pictureFolder + "frames.png", Png(frames, 48, 16));
        testsupport::WriteText(m_pictureFolder + "parts.png", Png(std::vector<uint32_t>(48 * 32, kPartsColour), 48, 32));
    }

    FakeEditorShell shell;
    std::unique_ptr<SC_Main> scene;
    // False: Enter finds no interface images in the picture folder.
    bool withPictures = true;

private:
    std::string m_pictureFolder;
};

// The rectangle of a created window, in its parent's coordinates.
// A ready bitmap object w x h named `name` in the scene's document whose
// pixel (x, y) is pixel(x, y): the editor's views of a known image.
template <class Pixel>
QDXObject* MakeBitmapObject(SC_Main& s, const char* name, int32_t w, int32_t h, Pixel pixel) {
    EXPECT_TRUE(s.document.AddObjectFromText(name, "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    QDXObject* object = s.document.FindObject(name);
    object->Kind = QDXObject::kBitmap;
    object->Factors.RemoveAll();
    EXPECT_TRUE(object->Canvas.RecreateIfReady(w, h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) *object->Canvas.PixelAt(x, y) = pixel(x, y);
    object->Width = w;
    object->Height = h;
    object->RenderState = QDXObject::kImageReady;
    return object;
}

// A new bitmap `name`, w x h of `fill`, made the current object and shown in
// the selected-object display mode, ready to be painted with `tool` and pen
// 3 of colour `pen`, alpha processed (the caller runs the frames that show it).
inline QDXObject* ShowBitmapToPaint(SC_Main& s, const char* name, int32_t w, int32_t h, uint32_t fill, uint32_t pen,
                                    int32_t tool) {
    QDXObject* object = MakeBitmapObject(s, name, w, h, [fill](int32_t, int32_t) { return fill; });
    s.objectWnd.SetCurrentObject(name);
    s.factorWnd.AttachObject(object);
    s.UpdateFactorWndVisibility();
    EXPECT_TRUE(s.modeWnd.modeList.GetList().SelectOnly(QRKWModeWnd::kModeSelected));
    QRKWFactorMethodWnd& m = s.methodWnd;
    m.PenColors[3] = pen;
    m.CurrentPen = 3;
    m.DrawTool = tool;
    m.ProcessAlpha = true;
    return object;
}

inline tagRECT RectOf(IQRKWnd& window) {
    tagRECT r{};
    window.GetRect(&r);
    return r;
}

}  // namespace editortest
