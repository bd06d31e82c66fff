#pragma once
// CQDXSelectDlg: "QDXオブジェクトの選択" (template 133), the second step of
// every "QDXファイル" source of the object properties dialog. It loads a
// document file into a document of its own, lists its objects (sorted by the
// list), draws the selected one into a preview over the background colour
// (shrunk to fit, anchored top-left, never enlarged; rendered once per change
// of selection) and on OK gives the reference text "path?object".
#include <cstdint>

#include "document/model/QDXCtrl.h"
#include "foundation/strings/Str.h"
#include "platform/ModalDialog.h"
#include "raster/surface/sprite/Sprite.h"

class CQDXSelectDlg final : public platform::IDialogHandler {
public:
    static constexpr int32_t kTemplateId = 133;
    // Control ids.
    static constexpr int32_t kObjectList = 1015;
    static constexpr int32_t kStatusLine = 1016;
    static constexpr int32_t kPreviewFrame = 1017;

    static const platform::DialogTemplate& Template();

    explicit CQDXSelectDlg(platform::IDialogRunner* runner) noexcept : m_runner(runner) {}

    // The colour behind the object in the preview (0xRRGGBB, alpha byte 0);
    // set before DoModalForFile.
    uint32_t BackgroundColor = 0xFFFFFF;

    // Loads the file (code page 932 path) and runs the dialog: 1 after OK,
    // with ReferenceText "path?object"; 2 after Cancel, when the file cannot
    // be opened (after its message) or no dialog can be shown. A path holding
    // "?" cannot be told apart from the object name in a reference and is
    // refused as a file that cannot be opened.
    int32_t DoModalForFile(const char* path);
    // While the dialog runs the loaded file's path; after OK the reference;
    // after Cancel empty.
    CStr_base<64> ReferenceText;

    // ---- the handler ----
    void OnInitDialog(platform::IDialogControls& controls) override;
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override;

    // The size the preview draws a canvas of cw x ch at in a preview of
    // pw x ph: shrunk by the larger ratio when it does not fit, never
    // enlarged, limited to the canvas.
    static void FitPreview(int32_t cw, int32_t ch, int32_t pw, int32_t ph, int32_t& width, int32_t& height) noexcept;

    // For tests: the preview's pixels and the object they show.
    const CSprite& Preview() const noexcept { return m_preview; }
    const CStr_base<64>& DrawnName() const noexcept { return m_drawnName; }
    CQDXCtrl& Document() noexcept { return m_document; }

private:
    // Draws the newly selected object into the preview and shows it.
    void OnSelectionChanged(platform::IDialogControls& controls);
    // The preview grey, then the object over the background colour, and the
    // status line; a failure's message and "無効" otherwise.
    void DrawPreview(platform::IDialogControls& controls, const char* name);
    // Hands the preview's pixels to the picture control.
    void ShowPreview(platform::IDialogControls& controls);

    platform::IDialogRunner* m_runner;
    CQDXCtrl m_document;
    CSprite m_preview;
    CStr_base<64> m_drawnName;
};
