// libFuzzer target for the animation preview's and the grid's per-document
// settings, which a document's metadata carries.
//
// The input (up to its first NUL) is lines of "key=value": those before a
// line "--" go into the section "/AnimationTest", the rest into "/GridInfo".
// The draw area reads both, switches the preview and the grid on and draws
// three frames of a headless editor scene over a bitmap, the preview playing
// an object the settings may name. Whatever the values, the read settings
// stay inside the bounds the view relies on (a mismatch aborts), and nothing
// may read or write out of bounds (AddressSanitizer), overflow
// (UndefinedBehaviorSanitizer) or stall.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/EditorBenchSupport.h"
#include "document/model/QDXObject.h"

namespace {

struct ViewFuzzEditor {
    benchsupport::Editor editor;
    ViewFuzzEditor() {
        SC_Main& s = *editor.scene;
        editor.ok &= s.document.AddObjectFromText("Sheet", "Render(200,120,0,array(Fill(0,0,1,1,ff8040,255)))");
        QDXObject* sheet = s.document.FindObject("Sheet");
        editor.ok &= sheet != nullptr;
        if (!editor.ok) return;
        s.factorWnd.AttachObject(sheet);
        s.UpdateFactorWndVisibility();
        s.Update();
    }
};

void Fill(CIniExCtrl_base<32, 32, 64>& settings, const char* section, const std::string& lines) {
    settings.ChangeSection("/");
    settings.AddSection(section);
    const std::string root = std::string("/") + section + "/";
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0 || eq > 40) continue;
        const std::string key = line.substr(0, eq);
        if (key.find_first_of("/[]") != std::string::npos) continue;
        settings.SetString((root + key).c_str(), line.substr(eq + 1, 200).c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ViewFuzzEditor* fuzz = new ViewFuzzEditor();
    if (!fuzz->editor.ok) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const std::string input(text, strnlen(text, size));
    const size_t split = input.find("\n--\n");
    SC_Main& s = *fuzz->editor.scene;
    CIniExCtrl_base<32, 32, 64>& settings = s.documentSettings;
    settings.Clear();
    Fill(settings, "AnimationTest", input.substr(0, split));
    Fill(settings, "GridInfo", split == std::string::npos ? std::string() : input.substr(split + 4));

    QRKWDrawWnd& draw = s.drawWnd;
    draw.LoadAnimationTestSettings();
    draw.LoadGridSettings();
    const QRKWDrawWnd::AnimationSettings& a = draw.animation;
    const QRKWDrawWnd::GridSettings& g = draw.grid;
    if (a.zoom < 10 || a.zoom > 800 || a.sceneCount < 1 || a.framesPerScene < 1 || a.sourceWidth < 1 ||
        a.sourceHeight < 1 || a.outputWidth < 1 || a.outputHeight < 1)
        std::abort();
    if (g.stepX < 0 || g.stepX > 8192 || g.stepY < 0 || g.stepY > 8192 || g.offsetX < 0 || g.offsetX > 8192 ||
        g.offsetY < 0 || g.offsetY > 8192)
        std::abort();

    draw.animation.on = true;
    draw.grid.enabled = true;
    for (int32_t i = 0; i < 3; ++i) {
        draw.redrawRequest = 1;
        s.Update();
    }
    draw.animation.on = false;
    draw.grid.enabled = false;
    return 0;
}
