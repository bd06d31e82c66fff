// libFuzzer target for the method editor's rows and panel over a factor that
// a document supplies.
//
// The input's first byte picks the selected element (as a signed byte), its
// second whether a gradient's point list is raised; the rest (up to a NUL) is
// the text of one factor. A factor that reads is bound to the editor of a
// headless editor scene, its rows laid out and its panel painted, as a frame
// of the program does when the user selects it; then the same again with the
// pointer over the value-drag box. Whatever the kind, option word, names,
// font text, steps, points or entries, nothing may read or write
// out of bounds (AddressSanitizer) or overflow (UndefinedBehaviorSanitizer).
#include <cstdint>
#include <cstring>
#include <string>

#include "bench/EditorBenchSupport.h"
#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"

namespace {

struct PanelFuzzEditor {
    benchsupport::Editor editor;
    QDXObject* object = nullptr;
    PanelFuzzEditor() {
        SC_Main& s = *editor.scene;
        editor.ok &= s.document.AddObjectFromText("Panel", "Render(640,480,0,array(Fill(0,0,1,1,0,255)))");
        editor.ok &= s.document.AddObjectFromText("Sprite", "Render(64,48,0,array(Fill(0,0,1,1,ff,255)))");
        object = s.document.FindObject("Panel");
        editor.ok &= object != nullptr;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PanelFuzzEditor* fuzz = new PanelFuzzEditor();
    if (!fuzz->editor.ok || size < 2) return 0;
    const int32_t selected = int8_t(data[0]);
    const int32_t raised = data[1] & 1;
    const char* text = reinterpret_cast<const char*>(data + 2);
    const std::string factorText(text, strnlen(text, size - 2));

    SC_Main& s = *fuzz->editor.scene;
    QDXObject& object = *fuzz->object;
    QDXFactor& factor = *object.Factors.GetAt(0);
    if (!factor.ParseText(factorText.c_str())) {
        factor.ParseText("Fill(0,0,1,1,0,255)");
        return 0;
    }
    QRKWFactorMethodWnd& method = s.methodWnd;
    if (!s.Bind(&object, 0)) return 0;
    method.SelectedRow = selected;
    method.GradientListRaised = raised;
    method.RebuildRows = true;
    const tagPOINT away{10, 10};
    const tagPOINT overDragBox{method.GetX() + 185, method.GetY() + 15};
    method.Process(&s.inputMgr, &method, away, tagPOINT{0, 0}, true);
    method.Process(&s.inputMgr, &method, overDragBox, tagPOINT{0, 0}, true);
    method.Process(&s.inputMgr, &method, away, tagPOINT{0, 0}, true);

    // The next input starts from a plain factor again.
    factor.ParseText("Fill(0,0,1,1,0,255)");
    s.Bind(&object, 0);
    return 0;
}
