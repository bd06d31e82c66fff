// CRasterizeDlg: the rasterize-and-export dialog.
#include "app/dialog/RasterizeDlg.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/dialog/OutlinecrafterDlg.h"
#include "document/model/QDXCtrl.h"
#include "editor/ObjectList.h"
#include "foundation/containers/StrArray.h"
#include "foundation/pattern/StrRegexMatch.h"
#include "foundation/strings/UStr.h"
#include "foundation/util/Utilities.h"
#include "imagefiles/GdiPlus.h"
#include "imagefiles/ImageFiles.h"
#include "imagefiles/rcg/RcgContainer.h"
#include "platform/Cp932.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace rasterize_dlg {

using platform::DialogControl;
using platform::DialogControlKind;

constexpr char kTitle[] = "\x83\x89\x83X\x83^\x83\x89\x83" "C\x83Y(\x89\xE6\x91\x9C\x82\xC6\x82\xB5\x82\xC4\x95\xDB\x91\xB6)";  // ラスタライズ(画像として保存)
constexpr char kCancelText[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";  // キャンセル
constexpr char kFormatLabel[] = "\x95\xDB\x91\xB6\x8C`\x8E\xAE";  // 保存形式
constexpr char kAlphaMaskText[] = "AlphaMask Bitmap\x82\xF0\x8D\xEC\x90\xAC\x82\xB7\x82\xE9";  // AlphaMask Bitmapを作成する
constexpr char kObjectLabel[] = "\x95\xDB\x91\xB6\x82\xB7\x82\xE9\x83I\x83u\x83W\x83" "F\x83N\x83g";  // 保存するオブジェクト

constexpr DialogControl kControls[] = {
    {DialogControlKind::kDefaultButton, 1, "OK", 84, 66, 50, 14},
    {DialogControlKind::kButton, 2, kCancelText, 144, 66, 50, 14},
    {DialogControlKind::kStatic, -1, kFormatLabel, 6, 30, 42, 8},
    {DialogControlKind::kDropDownList, CRasterizeDlg::kFormatList, "", 48, 30, 144, 101},
    {DialogControlKind::kCheckBox, CRasterizeDlg::kAlphaMaskCheck, kAlphaMaskText, 6, 48, 114, 10},
    {DialogControlKind::kDropDownList, CRasterizeDlg::kObjectList, "", 72, 6, 120, 156},
    {DialogControlKind::kStatic, -1, kObjectLabel, 6, 6, 64, 8},
};

constexpr platform::DialogTemplate kTemplate{CRasterizeDlg::kTemplateId, kTitle, 202, 87, kControls};

// The formats' messages.
constexpr char kPngFailed[] = "PNG\x89\xE6\x91\x9C\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // PNG画像の保存に失敗しました。
constexpr char kBmpFailed[] = "BMP\x89\xE6\x91\x9C\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // BMP画像の保存に失敗しました。
constexpr char kJpegFailed[] = "JPEG\x89\xE6\x91\x9C\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // JPEG画像の保存に失敗しました。
constexpr char kRcgFailed[] = "RCG\x89\xE6\x91\x9C\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // RCG画像の保存に失敗しました。
constexpr char kWebPFailed[] = "WebP\x89\xE6\x91\x9C\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // WebP画像の保存に失敗しました。

// The save dialog's filters.
constexpr char kPngFilter[] = "PNG \x83" "C\x83\x81\x81[\x83W(*.png)|*.png|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // PNG イメージ(*.png)|*.png|全てのファイル(*.*)|*.*||
constexpr char kBmpFilter[] = "Bitmap \x83" "C\x83\x81\x81[\x83W(*.bmp)|*.bmp|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // Bitmap イメージ(*.bmp)|*.bmp|全てのファイル(*.*)|*.*||
constexpr char kJpegFilter[] = "JPEG \x83" "C\x83\x81\x81[\x83W(*.jpg)|*.jpg;*.jpeg|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // JPEG イメージ(*.jpg)|*.jpg;*.jpeg|全てのファイル(*.*)|*.*||
constexpr char kRcgFilter[] = "RCG \x83" "C\x83\x81\x81[\x83W(*.rcg)|*.rcg|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // RCG イメージ(*.rcg)|*.rcg|全てのファイル(*.*)|*.*||
constexpr char kWebPLosslessFilter[] = "WebP(Lossless) \x83" "C\x83\x81\x81[\x83W(*.webp)|*.webp|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // WebP(Lossless) イメージ(*.webp)|*.webp|全てのファイル(*.*)|*.*||
constexpr char kWebPQualityFilter[] = "WebP(\x95i\x8E\xBF\x97" "D\x90\xE6) \x83" "C\x83\x81\x81[\x83W(*.webp)|*.webp|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // WebP(品質優先) イメージ(*.webp)|*.webp|全てのファイル(*.*)|*.*||
constexpr char kWebPFilter[] = "WebP \x83" "C\x83\x81\x81[\x83W(*.webp)|*.webp|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // WebP イメージ(*.webp)|*.webp|全てのファイル(*.*)|*.*||
constexpr char kWebPSizeFilter[] = "WebP(\x83T\x83" "C\x83Y\x97" "D\x90\xE6) \x83" "C\x83\x81\x81[\x83W(*.webp)|*.webp|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // WebP(サイズ優先) イメージ(*.webp)|*.webp|全てのファイル(*.*)|*.*||
constexpr char kWebPSmallestFilter[] = "WebP(\x83T\x83" "C\x83Y\x8D\xC5\x97" "D\x90\xE6) \x83" "C\x83\x81\x81[\x83W(*.webp)|*.webp|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // WebP(サイズ最優先) イメージ(*.webp)|*.webp|全てのファイル(*.*)|*.*||

using W = CRasterizeDlg::Writer;
// The list's index is this table's index: OnInitDialog adds each listText in this order and
// OnBnClickedOk reads Formats()[selection], so a row moved here moves its list entry too. Only
// WebP rows pass quality on, through WriteCanvas to SaveWebPFile, so the 0.0f of the first four
// rows is never read; the five WebP rows share the "webp" extension and one failure message.
constexpr CRasterizeDlg::Format kFormats[] = {
    {"PNG", "png", kPngFilter, kPngFailed, W::Png, 0.0f},
    {"Bitmap", "bmp", kBmpFilter, kBmpFailed, W::Bmp, 0.0f},
    {"JPEG", "jpg", kJpegFilter, kJpegFailed, W::Jpeg, 0.0f},
    {"RCG", "rcg", kRcgFilter, kRcgFailed, W::Rcg, 0.0f},
    {"WebP(Lossless)", "webp", kWebPLosslessFilter, kWebPFailed, W::WebP, kWebPLossless},
    {"WebP(\x95i\x8E\xBF\x97" "D\x90\xE6)", "webp", kWebPQualityFilter, kWebPFailed, W::WebP, 100.0f},  // WebP(品質優先)
    {"WebP", "webp", kWebPFilter, kWebPFailed, W::WebP, 75.0f},
    {"WebP(\x83T\x83" "C\x83Y\x97" "D\x90\xE6)", "webp", kWebPSizeFilter, kWebPFailed, W::WebP, 40.0f},  // WebP(サイズ優先)
    {"WebP(\x83T\x83" "C\x83Y\x8D\xC5\x97" "D\x90\xE6)", "webp", kWebPSmallestFilter, kWebPFailed, W::WebP, 0.0f},  // WebP(サイズ最優先)
};

// The alpha mask's own messages.
constexpr char kRenderFailed[] =
    "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCD\x88\xC8\x89\xBA\x82\xCC\x97\x9D\x97R\x82\xC9\x82\xE6\x82\xE8\x95`\x89\xE6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\n"
    "\x95`\x89\xE6\x82\xC5\x82\xAB\x82\xE9\x82\xE6\x82\xA4\x82\xC9\x8F" "C\x90\xB3\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x8D\xC4\x8E\x8E\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n\n";
// 指定されたオブジェクトは以下の理由により描画できませんでした。\n描画できるように修正してから再試行してください。\n\n
constexpr char kNoMemory[] = "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xC8\x82\xA2\x82\xBD\x82\xDF\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";  // メモリが足りないため保存できません
constexpr char kImageTitle[] = "\x89\xE6\x91\x9C\x82\xCC\x95\xDB\x91\xB6\x90\xE6\x82\xCC\x91I\x91\xF0";  // 画像の保存先の選択
constexpr char kMaskTitle[] = "\x83" "A\x83\x8B\x83t\x83@\x83}\x83X\x83N\x82\xCC\x95\xDB\x91\xB6\x90\xE6\x82\xCC\x91I\x91\xF0";  // アルファマスクの保存先の選択

// The record type of 32-bit ARGB images in an RCG container, and the coding
// level the export uses.
constexpr uint16_t kRcgArgbRecord = 2;
constexpr int32_t kRcgCodingLevel = 3;

// Every message of this dialog is a plain box with a single OK button, and none of them changes
// what the caller does next.
void Show(const char* text) { ShowMessageBox(text, platform::MB_OK); }

// The canvas's pixels as rows exactly width x 4 bytes apart, as the PNG and
// JPEG writers take them: the canvas itself when it is packed, else a copy.
const void* PackedPixels(const CSprite& canvas, std::vector<uint32_t>& copy) {
    // The stride is compared with the width in pixels, so the canvas is used as it stands only
    // when its rows have no padding.
    const int32_t width = canvas.GetWidth();
    if (canvas.GetStride() == width) return canvas.GetPixels();
    const int32_t height = canvas.GetHeight();
    // For a canvas 100 wide with a stride of 128 and 50 rows high, copy holds 5000 pixels, and
    // each row's 400 bytes are copied from PixelAt(0, y). The size_t casts keep width times height
    // from overflowing 32 bits. The returned pointer is copy's data, so the caller's vector must
    // outlive the write.
    copy.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(copy.data() + size_t(y) * size_t(width), canvas.PixelAt(0, y), size_t(width) * 4);
    return copy.data();
}

}  // namespace rasterize_dlg

// The span covers the static table, so it stays valid for the program's life.
std::span<const CRasterizeDlg::Format> CRasterizeDlg::Formats() { return rasterize_dlg::kFormats; }

const platform::DialogTemplate& CRasterizeDlg::Template() { return rasterize_dlg::kTemplate; }

// Without an owner or a dialog runner nothing is shown and 0 is returned; otherwise the runner's
// result is returned unchanged.
int32_t CRasterizeDlg::DoModal() {
    if (Owner == nullptr || Owner->Services().dialogs == nullptr) return 0;
    return Owner->Services().dialogs->RunModal(Template(), *this);
}

// Without an owner the lists stay empty; OK then returns at once, so only Cancel closes the
// dialog.
void CRasterizeDlg::OnInitDialog(platform::IDialogControls& controls) {
    if (Owner == nullptr) return;
    SC_Main& editor = Owner->GetEditorScene();
    CStr_base<64> current;
    current.Assign(editor.objectWnd.currentObject.GetText());

    // "Master", then the recipes, the bitmaps and the image links, each sorted
    // by bytes; links to other documents and the built-ins are not offered.
    CStrArray_base<64> names;
    ListObjectNames(editor.document, [](int32_t kind) { return kind == QDXObject::kImageLink; }, names);
    controls.ClearItems(kObjectList);
    // Defaults to the first entry; the index AddItem returns is used rather than a loop counter,
    // so the preselection stays right even if the list control places entries itself.
    int32_t selection = 0;
    for (const CStr_base<64>* name : names) {
        const int32_t index = controls.AddItem(kObjectList, name->GetText());
        // The selection moves to the entry whose text equals the editor's current object byte for
        // byte.
        if (selection == 0 && index >= 0 && std::strcmp(name->GetText(), current.GetText()) == 0) selection = index;
    }
    controls.SetSelection(kObjectList, selection);

    controls.ClearItems(kFormatList);
    // PNG, the first row of the table, is preselected.
    for (const Format& format : Formats()) controls.AddItem(kFormatList, format.listText);
    controls.SetSelection(kFormatList, 0);

    // Appended after the selection was made, so it is never preselected.
    controls.AddItem(kObjectList, SC_Main::kCopiedImageName);
}

void CRasterizeDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    // Only button clicks act. List selections and the check box are read when OK is pressed, so
    // changing them triggers nothing.
    if (notification != platform::kButtonClicked) return;
    if (id == platform::IDOK) OnBnClickedOk(controls);
    else if (id == platform::IDCANCEL) OnBnClickedCancel(controls);
}

// Examples: "a!b!c" gives "c", "abc" gives "abc", and "a!" gives an empty name. For "Master" the
// name comes from the document path instead.
void CRasterizeDlg::DefaultFileName(const char* objectName, const char* documentPath, CStr_base<64>& out) {
    if (std::strcmp(objectName, SC_Main::kMasterName) == 0) {
        if (documentPath == nullptr || documentPath[0] == 0) out.Assign("");
        else ExtractFileTitle(documentPath, out);
        return;
    }
    // The part after the last group separator; a trail byte that equals "!"
    // is part of its character.
    const char* start = objectName;
    for (const char* p = objectName; *p != 0; ++p) {
        // A lead byte makes the loop skip the byte after it, so a trail byte that equals "!" never
        // counts as a separator.
        if (platform::IsCp932LeadByte(static_cast<unsigned char>(*p))) {
            // A lead byte just before the terminator ends the scan, so ++p cannot step past the
            // string's end; the last separator found still counts.
            if (p[1] == 0) break;
            ++p;
        } else if (*p == '!') {
            start = p + 1;
        }
    }
    out.Assign(start);
}

bool CRasterizeDlg::WriteCanvas(const Format& format, const CSprite& canvas, const char* path) {
    switch (format.writer) {
        case Writer::Png:
        case Writer::Jpeg: {
            // PNG and JPEG refuse an empty or unready canvas here; BMP checks only that the raster
            // library is ready, and RCG and WebP leave every check to their writers.
            if (!IsRasterReady() || !canvas.HasImage() || canvas.GetWidth() <= 0 || canvas.GetHeight() <= 0)
                return false;
            try {
                // The writers take UTF-16: characters without a code page 932
                // form travel as escapes in the program's paths.
                CUStr_base<64> wide;
                // A path that cannot be read as code page 932 fails the write before any file is
                // touched.
                if (!wide.FromCP932(path, false)) return false;
                wide.DecodeEscapes();
                std::vector<uint32_t> copy;
                // copy is declared in this block, so the packed rows it may hold live until the
                // save call returns.
                const void* pixels = rasterize_dlg::PackedPixels(canvas, copy);
                return format.writer == Writer::Png
                           ? GDIPlusDLL::SavePng32(wide.GetText(), pixels, canvas.GetWidth(), canvas.GetHeight())
                           : GDIPlusDLL::SaveJpeg32(wide.GetText(), pixels, canvas.GetWidth(), canvas.GetHeight());
            } catch (...) {
                // No memory for the path or the packed rows.
                return false;
            }
        }
        case Writer::Bmp:
            return IsRasterReady() && SaveBMP(canvas, path);
        case Writer::Rcg:
            return SaveRcgFile(path, &canvas, 1, rasterize_dlg::kRcgArgbRecord, GetSingleSprite,
                               rasterize_dlg::kRcgCodingLevel);
        case Writer::WebP:
            return SaveWebPFile(canvas, path, format.quality);
    }
    // Reached only by a writer value outside the enum.
    return false;
}

bool CRasterizeDlg::MakeAlphaMask(const CSprite& canvas, CSprite& mask) {
    const int32_t width = canvas.GetWidth();
    const int32_t height = canvas.GetHeight();
    // The checks come before Release, so a refusal for size or readiness leaves `mask` as the
    // caller passed it.
    if (width <= 0 || height <= 0 || !IsSpriteSizeAllowed(width, height) || !IsRasterReady()) return false;
    mask.Release();
    try {
        // Create failing without throwing also returns false, with the mask already released.
        if (!mask.Create(width, height, true)) return false;
    } catch (const std::bad_alloc&) {
        // A mask that cannot be had is a refusal, not the program's end.
        mask.Release();
        return false;
    }
    // The canvas is copied first and then its alpha is turned to grey over the whole area, so the
    // mask has the canvas's exact size.
    mask.DrawCopy(0, 0, canvas, 0, 0, width, height);
    mask.AlphaToGray(0, 0, width, height);
    return true;
}

bool CRasterizeDlg::AskForPath(const char* extension, const char* initialName, const char* filter,
                               const char* title, CStr_base<64>& path) {
    // Owner is used here without a check; the only caller, OnBnClickedOk, has already returned
    // when it is null.
    platform::IFileDialogs* files = Owner->Services().fileDialogs;
    if (files == nullptr) return false;
    platform::FileDialogRequest request;
    request.save = true;
    request.defaultExtension = extension;
    request.initialName = initialName;
    // The save dialog hides the read-only box and asks before it overwrites an existing file.
    request.flags = platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT;
    request.filter = filter;
    request.title = title;
    std::string chosen;
    switch (Owner->RunFileDialog(request, chosen)) {
        // A name that code page 932 cannot hold is still accepted, because its escaped form is
        // decoded back before the PNG and JPEG writers open the file.
        case platform::FileDialogResult::Chosen:
        case platform::FileDialogResult::NotRepresentable:
            // An export only names its file: the escapes of characters code
            // page 932 lacks lead the writers to the very file chosen.
            path.Assign(chosen.c_str());
            return true;
        case platform::FileDialogResult::Cancelled:
            break;
    }
    return false;
}

// Every vector object of the edited document is marked stale through the owner's editor scene.
void CRasterizeDlg::InvalidateVectorObjects() { Owner->GetEditorScene().document.InvalidateObjects(false); }

void CRasterizeDlg::OnBnClickedOk(platform::IDialogControls& controls) {
    using namespace rasterize_dlg;
    if (Owner == nullptr) return;
    const int32_t formatIndex = controls.GetSelection(kFormatList);
    // No selection (-1) or an index beyond the table does nothing, and the dialog stays open.
    if (formatIndex < 0 || formatIndex >= static_cast<int32_t>(Formats().size())) return;
    const Format& format = Formats()[static_cast<size_t>(formatIndex)];

    std::string text;
    // Without a readable selection the name is empty, and that empty name is still passed to the
    // render.
    if (!controls.GetItemText(kObjectList, controls.GetSelection(kObjectList), text)) text.clear();
    CStr_base<64> name;
    name.Assign(text.c_str());

    SC_Main& editor = Owner->GetEditorScene();
    CQDXCtrl& document = editor.document;
    // Marked stale before rendering, so the object is drawn anew rather than reusing a canvas from
    // an earlier draw.
    InvalidateVectorObjects();
    CSprite* canvas = nullptr;
    CStr_base<64> error;
    const bool drawn = document.RenderObject(name.GetText(), &canvas, false, &error);
    // Any error text counts as a failure, even when RenderObject returned true and a canvas was
    // given.
    if (!drawn || canvas == nullptr || !error.IsEmpty()) {
        CStr_base<64> message;
        message.Assign(kRenderFailed);
        message.Append(error.GetText());
        Show(message.GetText());
        return;
    }

    CStr_base<64> initialName;
    DefaultFileName(name.GetText(), Owner->DocumentPath.GetText(), initialName);
    CStr_base<64> path;
    // Cancelling the save dialog leaves the dialog open with the choices intact, so OK can be
    // pressed again.
    if (!AskForPath(format.extension, initialName.GetText(), format.filter, kImageTitle, path)) {
        InvalidateVectorObjects();
        return;
    }

    // The wait cursor lasts until this method returns, and so covers the image write and also the
    // mask's save dialog and write.
    platform::ScopedWaitCursor wait(Owner->Services().waitCursor);
    if (!WriteCanvas(format, *canvas, path.GetText())) {
        InvalidateVectorObjects();
        Show(format.failure);
        return;
    }

    // The mask is asked for only after the image was written; cancelling its save dialog keeps the
    // written image but leaves the dialog open.
    if (controls.IsChecked(kAlphaMaskCheck)) {
        CStr_base<64> maskPath;
        if (!AskForPath("bmp", "", kBmpFilter, kMaskTitle, maskPath)) {
            InvalidateVectorObjects();
            return;
        }
        // Looked up again: the object is where the render left it.
        QDXObject* object = document.FindObject(name.GetText());
        CSprite mask;
        // A mask that cannot be made is reported as a lack of memory, whether the object was
        // missing, too large or the library not ready.
        if (object == nullptr || !MakeAlphaMask(object->Canvas, mask)) {
            Show(kNoMemory);
            return;
        }
        if (!SaveBMP(mask, maskPath.GetText())) {
            InvalidateVectorObjects();
            Show(kBmpFailed);
            return;
        }
    }

    InvalidateVectorObjects();
    editor.drawWnd.repredictRequest = 1;
    // A finished export is the only path that closes the dialog with OK.
    controls.End(platform::IDOK);
}

// ---------------------------------------------------------------------------
// The menu command

void COutlinecrafterDlg::OnFileRasterize() {
    // Nothing opens unless the owner reports itself ready for a command.
    if (!ReadyForCommand(false)) return;
    CRasterizeDlg dialog;
    // Owner must be set before DoModal, which does nothing and returns 0 without it.
    dialog.Owner = this;
    dialog.DoModal();
}
