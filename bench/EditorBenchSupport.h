#pragma once
// The editor scene entered over the host on a fake window (no Qt, no screen),
// for the editor's benchmarks: a 1920 x 1080 client area (draw area 1720 x
// 1010), the test tile font of 23 x 23 cells, a settings folder of its own
// (nothing of the user's is read) and a scripted cursor for value drags.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/EditorShell.h"
#include "editor/Scene.h"
#include "host/WindowCtrl.h"
#include "host/text/TileFont.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/host/FakeHostWindow.h"
#include "tests/host/text/TileFontTestSupport.h"
#include "tests/support/FakeDesktop.h"

namespace benchsupport {

class BenchShell : public IEditorShell {
public:
    CQRKWindowCtrl* host = nullptr;
    testsupport::FakeCursor cursor;
    int32_t busy = 0;
    bool modified = false;
    CQRKWindowCtrl& GetHost() override { return *host; }
    platform::IMenuBar* GetMenuBar() override { return nullptr; }
    platform::ICursor* GetCursor() override { return &cursor; }
    int32_t& BusyCount() override { return busy; }
    void SetModified(bool m) override { modified = m; }
    bool IsModified() override { return modified; }
    void OnCommand(uint32_t) override {}
    void LoadDocument(const char*) override {}
    void OnFileNew() override {}
    const char* GetCommandLine() override { return ""; }
};

// The host's draw decision belongs to its frame loop, which the benchmarks do
// not run: every frame here is a drawing frame.
class DrawingHost : public CQRKWindowCtrl {
public:
    using CQRKWindowCtrl::CQRKWindowCtrl;
    bool IsDrawFrame() override { return true; }
};

// A drawing host on `window` (its settings must give a client area of
// width x height) with the tile font and back buffer the scene needs, and a
// fresh editor scene entered on it. False when a step did not give what it
// should.
inline bool StartEditorScene(hosttest::FakeHostWindow& window, std::unique_ptr<CQRKWindowCtrl>& host,
                             BenchShell& shell, std::unique_ptr<SC_Main>& scene, int32_t width, int32_t height) {
    bool ok = true;
    window.workArea = platform::Rect{0, 0, 4000, 3000};
    host = std::make_unique<DrawingHost>(window);
    shell.host = host.get();
    host->Initialize();
    ok &= host->GetClientWidth() == width && host->GetClientHeight() == height;
    ok &= tilefont_test::MakeFont(host->GetTileFont(), 23, 23, 0x100);
    CSpriteView& buffer = host->GetBackBuffer();
    buffer.Release();
    ok &= buffer.Create(width, height, true);
    buffer.CreateGdiObjects(window.GetClientDevice());
    host->SetBackBufferSize(width, height);
    scene = std::make_unique<SC_Main>(shell);
    host->ChangeScene(scene.get());
    return ok;
}

struct Editor {
    static constexpr int32_t kWidth = 1920;
    static constexpr int32_t kHeight = 1080;

    hosttest::FakeHostWindow window;
    std::unique_ptr<CQRKWindowCtrl> host;
    BenchShell shell;
    std::unique_ptr<SC_Main> scene;
    bool ok = true;

    Editor() {
        // One settings folder per process, removed when the process ends.
        struct SettingsFolder {
            std::string path;
            SettingsFolder() {
                std::string pattern = "/tmp/oc-editor-bench-XXXXXX";
                if (mkdtemp(pattern.data()) == nullptr) return;
                const std::string settings = pattern + "/outlinecrafter";
                mkdir(settings.c_str(), 0700);
                if (FILE* f = std::fopen((settings + "/outlinecrafter.ini").c_str(), "wb")) {
                    std::fprintf(f, "WndSize=%d\nWndSizeY=%d\n", int(kWidth), int(kHeight));
                    std::fclose(f);
                }
                path = pattern;
            }
            ~SettingsFolder() {
                std::error_code error;
                if (!path.empty()) std::filesystem::remove_all(path, error);
            }
        };
        static SettingsFolder settingsFolder;
        const std::string& folder = settingsFolder.path;
        ok &= !folder.empty();
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        ok &= StartEditorScene(window, host, shell, scene, kWidth, kHeight);
        ok &= scene->drawWnd.GetWidth() == kWidth - 200;
        for (int32_t i = 0; i < 40; ++i) scene->Update();
    }
    ~Editor() {
        scene.reset();
        host.reset();
    }
};

// The reference line of the editor's widget benchmarks: 100 characters of
// rich text (the rich-text bench's line) drawn by the scene's tile font.
struct LongTextLine {
    std::string text;
    CSprite target;
    explicit LongTextLine(bool& ok) {
        while (text.size() < 100) text += "File Edit 12.5% View Object-A ";
        text.resize(100);
        ok &= target.Create(2000, 40, false);
    }
    void Draw(CQRKTileFontCore& font) {
        target.FillRect(0, 0, 2000, 40, 0);
        font.DrawRichTextA(text.c_str(), target, 0, 0, 2000, 40, 2, nullptr, nullptr, 128);
    }
};

}  // namespace benchsupport
