// CQDXSelectDlg: the object selection dialog of another document.
#include "app/dialog/QDXSelectDlg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/util/Utilities.h"
#include "platform/MessageBox.h"

namespace qdx_select_dlg {

using platform::DialogControl;
using platform::DialogControlKind;

constexpr char kTitle[] = "QDX\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xCC\x91I\x91\xF0";  // QDXオブジェクトの選択
constexpr char kCancelText[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";  // キャンセル
constexpr char kStaticText[] = "\x83X\x83^\x83""e\x83""B\x83""b\x83N";  // スタティック

constexpr DialogControl kControls[] = {
    {DialogControlKind::kDefaultButton, platform::IDOK, "OK", 303, 223, 50, 14},
    {DialogControlKind::kButton, platform::IDCANCEL, kCancelText, 357, 223, 50, 14},
    {DialogControlKind::kSortedListBox, CQDXSelectDlg::kObjectList, "", 6, 6, 90, 210},
    {DialogControlKind::kStatic, CQDXSelectDlg::kStatusLine, kStaticText, 7, 229, 191, 8},
    {DialogControlKind::kPicture, CQDXSelectDlg::kPreviewFrame, "", 103, 7, 304, 209},
};

constexpr platform::DialogTemplate kTemplate{CQDXSelectDlg::kTemplateId, kTitle, 414, 244, kControls};

// 指定されたファイルを開けません。
constexpr char kCannotOpen[] =
    "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83t\x83@\x83""C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9"
    "\x82\xF1\x81""B";
constexpr char kNotSelected[] = "\x96\xA2\x91I\x91\xF0";  // 未選択
constexpr char kSizeFormat[] = "\x91\xE5\x82\xAB\x82\xB3\x81""F%d x %d";  // 大きさ：%d x %d
// 指定したオブジェクトは以下の理由で描画できませんでした。\n
constexpr char kCannotDraw[] =
    "\x8Ew\x92\xE8\x82\xB5\x82\xBD\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xCD\x88\xC8\x89\xBA\x82\xCC\x97\x9D\x97R\x82"
    "\xC5\x95`\x89\xE6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81""B\n";
constexpr char kInvalid[] = "\x96\xB3\x8C\xF8";  // 無効
// オブジェクトを選択してください。
constexpr char kChooseObject[] =
    "\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xF0\x91I\x91\xF0\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81""B";

// Behind the object, and where no object is drawn.
constexpr uint32_t kPreviewGrey = 0x00CCCCCC;

// The reference "path?object" cuts at the first "?", so a path holding one
// would name another file (or none) when the reference is read back. No trail
// byte of code page 932 is 0x3F, so a plain byte search finds only real ones.
bool CanMakeReference(const char* path) { return std::strchr(path, '?') == nullptr; }

// The selected entry's text; false without a selection.
bool SelectedName(platform::IDialogControls& controls, std::string& name) {
    const int32_t index = controls.GetSelection(CQDXSelectDlg::kObjectList);
    return index >= 0 && controls.GetItemText(CQDXSelectDlg::kObjectList, index, name);
}

}  // namespace qdx_select_dlg

const platform::DialogTemplate& CQDXSelectDlg::Template() { return qdx_select_dlg::kTemplate; }

int32_t CQDXSelectDlg::DoModalForFile(const char* path) {
    using namespace qdx_select_dlg;
    ReferenceText.Free();
    if (path == nullptr || !CanMakeReference(path) || m_document.LoadFile(path) != 0) {
        ShowMessageBox(kCannotOpen, platform::MB_OK);
        return platform::IDCANCEL;
    }
    ReferenceText.Assign(path);
    const int32_t result = m_runner != nullptr ? m_runner->RunModal(Template(), *this) : 0;
    if (result != platform::IDOK) {
        // Cancelled, or no dialog could be shown: no reference either way.
        ReferenceText.Free();
        return platform::IDCANCEL;
    }
    return platform::IDOK;
}

void CQDXSelectDlg::FitPreview(int32_t cw, int32_t ch, int32_t pw, int32_t ph, int32_t& width,
                               int32_t& height) noexcept {
    width = cw;
    height = ch;
    if (pw > 0 && ph > 0) {
        const double rx = static_cast<double>(cw) / pw;
        const double ry = static_cast<double>(ch) / ph;
        if (rx > ry && rx > 1.0) {
            // ch / rx < ch: the truncation stays within 32 bits.
            height = static_cast<int32_t>(ch / rx);
            width = pw;
        } else if (rx <= ry && ry > 1.0) {
            width = static_cast<int32_t>(cw / ry);
            height = ph;
        }
    } else {
        width = height = 0;
    }
    width = std::min(width, cw);
    height = std::min(height, ch);
}

void CQDXSelectDlg::OnInitDialog(platform::IDialogControls& controls) {
    using namespace qdx_select_dlg;
    controls.ClearItems(kObjectList);
    m_document.Objects.ForEach(
        [&controls](const char* name, QDXObject&) { controls.AddItem(kObjectList, name); });
    controls.SetText(kStatusLine, kNotSelected);

    m_drawnName.Free();
    m_preview.Release();
    int32_t width = 0;
    int32_t height = 0;
    if (controls.GetControlSize(kPreviewFrame, width, height) && m_preview.CreateWithinLimits(width, height, true))
        ShowPreview(controls);
}

void CQDXSelectDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    using namespace qdx_select_dlg;
    if (id == kObjectList) {
        if (notification == platform::kSelectionChanged) OnSelectionChanged(controls);
        return;
    }
    if (notification != platform::kButtonClicked) return;
    if (id == platform::IDOK) {
        std::string name;
        if (!SelectedName(controls, name)) {
            ShowMessageBox(kChooseObject, platform::MB_OK);
            return;
        }
        ReferenceText.Append("?");
        ReferenceText.Append(name.c_str());
        controls.End(platform::IDOK);
    } else if (id == platform::IDCANCEL) {
        ReferenceText.Free();
        controls.End(platform::IDCANCEL);
    }
}

void CQDXSelectDlg::OnSelectionChanged(platform::IDialogControls& controls) {
    std::string name;
    if (!qdx_select_dlg::SelectedName(controls, name)) return;
    // The picture stays while the selection names the object it shows: the
    // object is drawn once per change of selection, not once per look.
    if (std::strcmp(name.c_str(), m_drawnName.GetText()) == 0) return;
    // Recorded before drawing, so a failure is reported once, not again for
    // the same selection.
    m_drawnName.Assign(name.c_str());
    DrawPreview(controls, name.c_str());
    ShowPreview(controls);
}

void CQDXSelectDlg::DrawPreview(platform::IDialogControls& controls, const char* name) {
    using namespace qdx_select_dlg;
    if (!m_preview.HasImage()) return;
    const int32_t pw = m_preview.GetWidth();
    const int32_t ph = m_preview.GetHeight();
    m_preview.FillRect(0, 0, pw, ph, kPreviewGrey);

    CStr_base<64> error;
    auto* element = m_document.Objects.Find(name);
    QDXObject* object = element != nullptr ? &element->GetValue() : nullptr;
    if (object == nullptr || !object->Render(false, &error)) {
        CStr_base<64> message;
        message.Assign(kCannotDraw);
        message.Append(error.GetText());
        ShowMessageBox(message.GetText(), platform::MB_OK);
        controls.SetText(kStatusLine, kInvalid);
        return;
    }
    const CSprite& canvas = object->Canvas;
    const int32_t cw = canvas.GetWidth();
    const int32_t ch = canvas.GetHeight();
    int32_t width = 0;
    int32_t height = 0;
    FitPreview(cw, ch, pw, ph, width, height);
    // Anchored at the top-left corner, shrunk to fit but never enlarged.
    m_preview.FillRect(0, 0, width, height, BackgroundColor);
    if (canvas.HasImage() && width > 0 && height > 0)
        m_preview.DrawAlphaCStretched(0, 0, width, height, canvas, 0, 0, cw, ch);
    CStr_base<64> status;
    status.Format(kSizeFormat, cw, ch);
    controls.SetText(kStatusLine, status.GetText());
}

void CQDXSelectDlg::ShowPreview(platform::IDialogControls& controls) {
    if (!m_preview.HasImage()) return;
    controls.SetPicture(kPreviewFrame, m_preview.GetPixels(), m_preview.GetWidth(), m_preview.GetHeight(),
                        m_preview.GetStride());
}
