// CEditObjectDlg: the object properties dialog's frame: its template, how it
// is filled in both modes, the browse buttons and the first steps of OK (the
// name's checks and the choice of the operation).
#include "app/dialog/EditObjectDlg.h"

#include <cstring>
#include <string>

#include "app/dialog/EditObjectTexts.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "app/dialog/QDXSelectDlg.h"
#include "document/model/QDXCtrl.h"
#include "editor/ObjectList.h"
#include "editor/Scene.h"
#include "foundation/containers/StrArray.h"
#include "foundation/util/Utilities.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"

namespace edit_object_dlg {

using namespace edit_object_text;
using platform::DialogControl;
using platform::DialogControlKind;

constexpr char kTitle[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x8A\xEE\x96{\x8F\xEE\x95\xF1\x82\xCC\x95\xD2\x8FW";  // オブジェクト基本情報の編集
constexpr char kCancelText[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";  // キャンセル
constexpr char kNameLabel[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x96\xBC";  // オブジェクト名
constexpr char kNameNote[] = "\x92\x8D\x81" "F\x83I\x83u\x83W\x83" "F\x83N\x83g\x96\xBC\x82\xC9\x82\xCD \\ / = ' \" , * ? \x82\xCC\x95\xB6\x8E\x9A\x82\xCD\x8Eg\x82\xA6\x82\xDC\x82\xB9\x82\xF1";  // 注：オブジェクト名には \ / = ' " , * ? の文字は使えません
constexpr char kKindGroup[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x8E\xED\x97\xDE";  // オブジェクトの種類
constexpr char kVectorText[] = "\x83x\x83N\x83^\x83I\x83u\x83W\x83" "F\x83N\x83g";  // ベクタオブジェクト
constexpr char kBitmapText[] = "\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x83I\x83u\x83W\x83" "F\x83N\x83g";  // ビットマップオブジェクト
constexpr char kLinkText[] = "\x8AO\x95\x94\x83\x8A\x83\x93\x83N\x83I\x83u\x83W\x83" "F\x83N\x83g";  // 外部リンクオブジェクト
constexpr char kCopyText[] = "QDX\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xF0\x83R\x83s\x81[\x82\xB7\x82\xE9";  // QDXオブジェクトをコピーする
constexpr char kWidthLabel[] = "\x91\xE5\x82\xAB\x82\xB3    \x95\x9D\x81" "F";  // 大きさ    幅：
constexpr char kHeightLabel[] = "\x8D\x82\x82\xB3\x81" "F";  // 高さ：
constexpr char kSourceGroup[] = "\x83R\x83s\x81[\x8C\xB3\x82\xCC\x83I\x83u\x83W\x83" "F\x83N\x83g";  // コピー元のオブジェクト
constexpr char kBlankText[] = "\x83r\x83" "b\x83g\x83}\x83" "b\x83v";  // ビットマップ
constexpr char kObjectText[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g";  // オブジェクト
constexpr char kImageFileText[] = "\x89\xE6\x91\x9C\x83t\x83@\x83" "C\x83\x8B";  // 画像ファイル
constexpr char kDocumentText[] = "QDX\x83t\x83@\x83" "C\x83\x8B";  // QDXファイル
constexpr char kClipboardText[] = "OS\x82\xCC\x83N\x83\x8A\x83" "b\x83v\x83{\x81[\x83h\x82\xCC\x89\xE6\x91\x9C";  // OSのクリップボードの画像
constexpr char kBrowseText[] = "\x8EQ\x8F\xC6...";  // 参照...
constexpr char kLinkGroup[] = "\x83\x8A\x83\x93\x83N\x90\xE6\x82\xCC\x83I\x83u\x83W\x83" "F\x83N\x83g";  // リンク先のオブジェクト
constexpr char kHighQualityText[] = "\x8D\x82\x95i\x8E\xBF\x89\xBB\x8F\x88\x97\x9D\x82\xF0\x97L\x8C\xF8\x82\xC9\x82\xB7\x82\xE9";  // 高品質化処理を有効にする
constexpr char kCompleteSaveText[] = "\x93\xA7\x96\xBE\x83s\x83N\x83Z\x83\x8B\x82\xCC\x8F\xEE\x95\xF1\x82\xE0\x8A\xDC\x82\xDF\x8A\xAE\x91S\x82\xC9\x95\xDB\x91\xB6\x82\xB7\x82\xE9";  // 透明ピクセルの情報も含め完全に保存する
constexpr char kEnterName[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x96\xBC\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";  // オブジェクト名を入力してください
constexpr char kInvalidName[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x96\xBC\x82\xC9\x96\xB3\x8C\xF8\x82\xC8\x95\xB6\x8E\x9A\x82\xAA\x8A\xDC\x82\xDC\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7";  // オブジェクト名に無効な文字が含まれています
constexpr char kImageFilter[] = "\x91\xCE\x89\x9E\x82\xB7\x82\xE9\x89\xE6\x91\x9C\x83t\x83@\x83" "C\x83\x8B|*.jpg;*.jpeg;*.png;*.bmp;*.webp|JPEG \x83" "C\x83\x81\x81[\x83W(*.jpg,*.jpeg)|*.jpg;*.jpeg|PNG \x83" "C\x83\x81\x81[\x83W(*.png)|*.png|WebP \x83" "C\x83\x81\x81[\x83W(*.webp)|*.webp|\x83r\x83" "b\x83g\x83}\x83" "b\x83v \x83" "C\x83\x81\x81[\x83W(*.bmp)|*.bmp|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // 対応する画像ファイル|*.jpg;*.jpeg;*.png;*.bmp;*.webp|JPEG イメージ(*.jpg,*.jpeg)|*.jpg;*.jpeg|PNG イメージ(*.png)|*.png|WebP イメージ(*.webp)|*.webp|ビットマップ イメージ(*.bmp)|*.bmp|全てのファイル(*.*)|*.*||
constexpr char kDocumentFilter[] = "QDX \x83t\x83@\x83" "C\x83\x8B(*.qdx)|*.qdx|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||";  // QDX ファイル(*.qdx)|*.qdx|全てのファイル(*.*)|*.*||

using K = DialogControlKind;
using D = CEditObjectDlg;
// In tab order. The labels and frames between them cut the radio buttons into
// four runs: the kind, the bitmap's source, the link's target and the copy's
// source.
constexpr DialogControl kControls[] = {
    {K::kDefaultButton, 1, "OK", 204, 336, 50, 14},
    {K::kButton, 2, kCancelText, 258, 336, 50, 14},
    {K::kStatic, -1, kNameLabel, 6, 6, 54, 8},
    {K::kEdit, D::kName, "", 60, 6, 198, 12},
    {K::kStatic, -1, kNameNote, 60, 18, 178, 8},
    {K::kGroupBox, -1, kKindGroup, 6, 30, 306, 302},
    {K::kRadioButton, D::kVectorKind, kVectorText, 18, 42, 114, 8},
    {K::kRadioButton, D::kBitmapKind, kBitmapText, 18, 66, 114, 8},
    {K::kRadioButton, D::kLinkKind, kLinkText, 18, 202, 114, 8},
    {K::kRadioButton, D::kCopyKind, kCopyText, 18, 269, 114, 8},
    {K::kStatic, -1, kWidthLabel, 30, 54, 40, 8},
    {K::kEdit, D::kVectorWidth, "", 72, 52, 30, 12},
    {K::kStatic, -1, kHeightLabel, 108, 54, 18, 8},
    {K::kEdit, D::kVectorHeight, "", 127, 53, 30, 12},
    {K::kGroupBox, -1, kSourceGroup, 30, 92, 276, 100},
    {K::kRadioButton, D::kSourceBlank, kBlankText, 42, 104, 48, 10},
    {K::kRadioButton, D::kSourceObject, kObjectText, 42, 120, 50, 10},
    {K::kRadioButton, D::kSourceImage, kImageFileText, 42, 138, 55, 10},
    {K::kRadioButton, D::kSourceDocument, kDocumentText, 42, 156, 51, 10},
    {K::kRadioButton, D::kSourceClipboard, kClipboardText, 42, 174, 95, 10},
    {K::kStatic, -1, kWidthLabel, 120, 105, 40, 8},
    {K::kEdit, D::kBitmapWidth, "", 162, 103, 30, 12},
    {K::kStatic, -1, kHeightLabel, 198, 105, 18, 8},
    {K::kEdit, D::kBitmapHeight, "", 217, 103, 30, 12},
    {K::kDropDownList, D::kSourceObjectList, "", 108, 120, 192, 216},
    {K::kReadOnlyEdit, D::kSourceImagePath, "", 108, 138, 162, 12},
    {K::kButton, D::kBrowseSourceImage, kBrowseText, 270, 137, 31, 14},
    {K::kReadOnlyEdit, D::kSourceDocumentReference, "", 108, 156, 162, 12},
    {K::kButton, D::kBrowseSourceDocument, kBrowseText, 270, 156, 31, 14},
    {K::kGroupBox, -1, kLinkGroup, 30, 215, 276, 48},
    {K::kRadioButton, D::kLinkImage, kImageFileText, 42, 226, 55, 10},
    {K::kRadioButton, D::kLinkDocument, kDocumentText, 42, 245, 51, 10},
    {K::kReadOnlyEdit, D::kLinkImagePath, "", 108, 226, 162, 12},
    {K::kButton, D::kBrowseLinkImage, kBrowseText, 270, 226, 31, 14},
    {K::kReadOnlyEdit, D::kLinkDocumentReference, "", 108, 245, 162, 12},
    {K::kButton, D::kBrowseLinkDocument, kBrowseText, 270, 245, 31, 14},
    {K::kGroupBox, -1, kSourceGroup, 30, 281, 276, 48},
    {K::kRadioButton, D::kCopyObject, kObjectText, 42, 293, 50, 10},
    {K::kRadioButton, D::kCopyDocument, kDocumentText, 42, 311, 51, 10},
    {K::kDropDownList, D::kCopyObjectList, "", 108, 293, 192, 216},
    {K::kReadOnlyEdit, D::kCopyDocumentReference, "", 108, 311, 162, 12},
    {K::kButton, D::kBrowseCopyDocument, kBrowseText, 270, 311, 31, 14},
    {K::kCheckBox, D::kHighQuality, kHighQualityText, 174, 54, 105, 10},
    {K::kCheckBox, D::kCompleteSave, kCompleteSaveText, 30, 78, 151, 10},
};

// Binds the control table to the template id declared in the class, the title and a 323 by 356
// frame; Template hands out this single instance each time the dialog runs.
constexpr platform::DialogTemplate kTemplate{CEditObjectDlg::kTemplateId, kTitle, 323, 356, kControls};

// The predicate OnInitDialog passes to ListObjectNames; it holds for the image-link and
// document-link kinds and for no other kind.
bool IsLink(int32_t kind) { return kind == QDXObject::kImageLink || kind == QDXObject::kDocumentLink; }

// What Master keeps open: its kind, its size and the quality switch (with OK
// and Cancel). Everything else is disabled while Master is edited.
constexpr int32_t kDisabledForMaster[] = {
    D::kBitmapKind,      D::kLinkKind,          D::kSourceObject,       D::kSourceImage,
    D::kSourceDocument,  D::kLinkImage,         D::kLinkDocument,       D::kCopyKind,
    D::kCopyObject,      D::kCopyDocument,      D::kSourceBlank,        D::kSourceClipboard,
    D::kBrowseSourceImage, D::kBrowseSourceDocument, D::kBrowseLinkImage, D::kBrowseLinkDocument,
    D::kBrowseCopyDocument, D::kName,           D::kBitmapWidth,        D::kBitmapHeight,
    D::kCompleteSave,    D::kSourceObjectList,  D::kCopyObjectList,
};

// Every message of this dialog uses an OK-only box, and the button pressed is not read.
void Show(const char* text) { ShowMessageBox(text, platform::MB_OK); }

// Writes a signed decimal, e.g. a width of 640 becomes "640"; an int32_t needs at most 11
// characters, so the 64-byte buffer always holds it.
void SetNumber(platform::IDialogControls& controls, int32_t id, int32_t value) {
    CStr_base<64> text;
    text.Format("%d", value);
    controls.SetText(id, text.GetText());
}

// Selects the entry that is exactly `name`; none when the list has no such
// entry.
void SelectName(platform::IDialogControls& controls, int32_t id, const char* name) {
    // An entry whose text cannot be read is skipped, not treated as the end of the list. In new
    // mode without a current object the name is empty, so nothing is selected unless a list holds
    // an empty entry.
    const int32_t count = controls.ItemCount(id);
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (controls.GetItemText(id, i, text) && text == name) {
            controls.SetSelection(id, i);
            return;
        }
    }
    controls.SetSelection(id, -1);
}

// Only the six ASCII white-space bytes are compared, with no locale or ctype call, so any byte
// above 0x7F, such as a double-byte lead byte, is never blank.
bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text without white space at either end. No trail byte of a double-byte
// character is a white-space byte, so cutting by bytes never splits one.
std::string Trimmed(const std::string& text) {
    // Example: "  Tree\t" moves begin to 2 and end to 6, giving "Tree". Text of blanks only moves
    // begin up to end and gives an empty string, which OnBnClickedOk refuses as a missing name.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// A file chosen in the open dialog with `filter`; false when cancelled or
// when no program text can name the chosen file (after the read message).
bool ChooseFile(COutlinecrafterDlg& owner, const char* filter, std::string& path) {
    platform::IFileDialogs* files = owner.Services().fileDialogs;
    // Without a file dialog service the choice fails silently: no message is shown.
    if (files == nullptr) return false;
    platform::FileDialogRequest request;
    request.save = false;
    request.defaultExtension = "";
    request.initialName = "";
    // The open dialog accepts only a file that exists, and the read-only check box is hidden.
    request.flags = platform::OFN_FILEMUSTEXIST | platform::OFN_HIDEREADONLY;
    request.filter = filter;
    // Only Chosen reports success; a cancel returns false without a message.
    switch (owner.RunFileDialog(request, path)) {
        case platform::FileDialogResult::Chosen:
            return true;
        case platform::FileDialogResult::NotRepresentable:
            // A link or reference could never name it again.
            Show(kCannotRead);
            return false;
        case platform::FileDialogResult::Cancelled:
            break;
    }
    return false;
}

}  // namespace edit_object_dlg

// The same static template serves every instance of the dialog.
const platform::DialogTemplate& CEditObjectDlg::Template() { return edit_object_dlg::kTemplate; }

// Returning 0 keeps "not run" apart from OK (1) and Cancel, which OnBnClickedCancel ends with 2.
int32_t CEditObjectDlg::DoModal() {
    if (Owner == nullptr || Owner->Services().dialogs == nullptr) return 0;
    return Owner->Services().dialogs->RunModal(Template(), *this);
}

// Owner is dereferenced unchecked; each caller in this file tests Owner before it reaches Scene or
// Document.
SC_Main& CEditObjectDlg::Scene() { return Owner->GetEditorScene(); }

CQDXCtrl& CEditObjectDlg::Document() { return Scene().document; }

// The suffix is always added to `current`, never swapped in for an existing one. Example: with
// "Tree" and "Tree-2" taken, the loop tries "Tree-3" and stops at the first name FindObject does
// not find. A current "Tree-2" yields "Tree-2-2", and an empty current yields "-2".
void CEditObjectDlg::ProposeName(CQDXCtrl& document, const char* current, CStr_base<64>& out) {
    out.Assign(current).Append("-2");
    for (int32_t n = 3; document.FindObject(out.GetText()) != nullptr; ++n)
        out.Format("%s-%d", current, n);
}

void CEditObjectDlg::OnInitDialog(platform::IDialogControls& controls) {
    using namespace edit_object_dlg;
    // The lists are emptied before anything else, so they are left empty even when there is no
    // owner and nothing more is filled.
    controls.ClearItems(kSourceObjectList);
    controls.ClearItems(kCopyObjectList);
    if (Owner == nullptr) return;
    CQDXCtrl& document = Document();

    // Master first, then the recipes, the bitmaps and the links, each group
    // sorted by bytes; the built-ins are not offered.
    CStrArray_base<64> names;
    // Both drop-down lists receive the same names in the same order.
    ListObjectNames(document, IsLink, names);
    for (const CStr_base<64>* name : names)
        for (const int32_t list : {kSourceObjectList, kCopyObjectList}) controls.AddItem(list, name->GetText());
    // The picture copied last in the editor can become a bitmap, not a copy.
    controls.AddItem(kSourceObjectList, SC_Main::kCopiedImageName);

    // Edit mode: every field is filled from the object, and the method returns before the new-mode
    // defaults below.
    if (Object != nullptr) {
        QDXObject& object = *Object;
        controls.SetText(kName, object.Name.GetText());
        // The vector and bitmap size fields get the same values, so switching the kind keeps the
        // size.
        SetNumber(controls, kVectorWidth, object.Width);
        SetNumber(controls, kBitmapWidth, object.Width);
        SetNumber(controls, kVectorHeight, object.Height);
        SetNumber(controls, kBitmapHeight, object.Height);
        // The check box shows the inverse of FastDraw: a checked box means FastDraw is off.
        controls.SetChecked(kHighQuality, !object.FastDraw);
        // A kind of 0 stands for an object kind not matched below. Then no kind button is checked,
        // ChooseOperation returns None, and OK does nothing until the user picks a kind.
        int32_t kind = 0;
        // The link run defaults to the image link; only a document link selects the document
        // button.
        int32_t link = kLinkImage;
        switch (object.Kind) {
            case QDXObject::kVector: kind = kVectorKind; break;
            case QDXObject::kBitmap:
                kind = kBitmapKind;
                // The complete-save box is set from the object only for bitmaps; for other kinds
                // it stays as the template left it.
                controls.SetChecked(kCompleteSave, object.CompleteSave);
                break;
            case QDXObject::kImageLink:
                kind = kLinkKind;
                controls.SetText(kLinkImagePath, object.LinkPath.GetText());
                break;
            case QDXObject::kDocumentLink:
                kind = kLinkKind;
                link = kLinkDocument;
                controls.SetText(kLinkDocumentReference, object.LinkPath.GetText());
                break;
            default: break;
        }
        if (kind != 0) controls.SetChecked(kind, true);
        // The bitmap-source, link and copy runs each get one checked button, so ChooseOperation
        // always finds a choice inside whichever kind is picked.
        controls.SetChecked(kSourceBlank, true);
        controls.SetChecked(link, true);
        controls.SetChecked(kCopyObject, true);
        // The object's own entry, exactly: a name that merely begins another
        // object's would preselect the wrong source.
        SelectName(controls, kSourceObjectList, object.Name.GetText());
        SelectName(controls, kCopyObjectList, object.Name.GetText());
        // For Master even the name field is disabled, so only the kind, the vector size and the
        // quality box remain editable.
        if (object.Name == SC_Main::kMasterName)
            for (const int32_t id : kDisabledForMaster) controls.Enable(id, false);
        return;
    }

    // New-mode defaults: a vector object, a blank bitmap source, an image link, a copy of an
    // object, and high quality on.
    for (const int32_t id : {kVectorKind, kSourceBlank, kLinkImage, kCopyObject, kHighQuality})
        controls.SetChecked(id, true);
    // The current object preselects itself in both lists, seeds the proposed name and gives the
    // default size. Without one, the size fields keep the template's empty text.
    const QDXObject* current = Scene().GetCurrentObject();
    const CStr_base<64> currentName(current != nullptr ? current->Name.GetText() : "");
    SelectName(controls, kSourceObjectList, currentName.GetText());
    SelectName(controls, kCopyObjectList, currentName.GetText());
    CStr_base<64> proposal;
    // With no current object the proposal is "-2", because ProposeName appends to the empty name.
    ProposeName(document, currentName.GetText(), proposal);
    if (current != nullptr) {
        SetNumber(controls, kVectorWidth, current->Width);
        SetNumber(controls, kBitmapWidth, current->Width);
        SetNumber(controls, kVectorHeight, current->Height);
        SetNumber(controls, kBitmapHeight, current->Height);
    }
    controls.SetText(kName, proposal.GetText());
    // The focus goes to the name field so the proposal can be overtyped at once.
    controls.SetFocus(kName);
}

void CEditObjectDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    // Only button clicks are handled; every other notification is ignored.
    if (notification != platform::kButtonClicked) return;
    switch (id) {
        case platform::IDOK: OnBnClickedOk(controls); break;
        case platform::IDCANCEL: OnBnClickedCancel(controls); break;
        // Each browse button writes into the read-only field beside it: two image paths and three
        // document references.
        case kBrowseSourceImage: BrowseImage(controls, kSourceImagePath); break;
        case kBrowseLinkImage: BrowseImage(controls, kLinkImagePath); break;
        case kBrowseSourceDocument: BrowseDocument(controls, kSourceDocumentReference); break;
        case kBrowseLinkDocument: BrowseDocument(controls, kLinkDocumentReference); break;
        case kBrowseCopyDocument: BrowseDocument(controls, kCopyDocumentReference); break;
        default: break;
    }
}

void CEditObjectDlg::BrowseImage(platform::IDialogControls& controls, int32_t field) {
    if (Owner == nullptr) return;
    std::string path;
    // A cancelled or refused choice leaves the field's previous text in place.
    if (edit_object_dlg::ChooseFile(*Owner, edit_object_dlg::kImageFilter, path)) controls.SetText(field, path.c_str());
}

void CEditObjectDlg::BrowseDocument(platform::IDialogControls& controls, int32_t field) {
    if (Owner == nullptr) return;
    std::string path;
    if (!edit_object_dlg::ChooseFile(*Owner, edit_object_dlg::kDocumentFilter, path)) return;
    // The selection dialog opens on the chosen file with the scene's mode-window background
    // colour, and only its OK writes the reference text. Cancelling it discards the file chosen.
    CQDXSelectDlg select(Owner->Services().dialogs);
    select.BackgroundColor = Scene().modeWnd.bgColor;
    if (select.DoModalForFile(path.c_str()) == platform::IDOK) controls.SetText(field, select.ReferenceText.GetText());
}

CEditObjectDlg::Operation CEditObjectDlg::ChooseOperation(platform::IDialogControls& controls) {
    // The tests run in order and the first checked button wins. Example: the link kind with
    // kLinkImage unchecked gives DocumentLink, even when neither link button is checked.
    if (controls.IsChecked(kVectorKind)) return Operation::Vector;
    if (controls.IsChecked(kBitmapKind)) return Operation::Bitmap;
    if (controls.IsChecked(kLinkKind))
        return controls.IsChecked(kLinkImage) ? Operation::ImageLink : Operation::DocumentLink;
    if (controls.IsChecked(kCopyKind))
        return controls.IsChecked(kCopyObject) ? Operation::CopyObject : Operation::CopyOtherDocument;
    return Operation::None;
}

void CEditObjectDlg::OnBnClickedOk(platform::IDialogControls& controls) {
    using namespace edit_object_dlg;
    if (Owner == nullptr) return;
    // The wait cursor is held for the whole handler, including CreateObject or ChangeObject, and
    // is released when the handler returns.
    platform::ScopedWaitCursor wait(Owner->Services().waitCursor);

    std::string text;
    controls.GetText(kName, text);
    // The trimmed text is the name that is checked and passed on, so " Tree " is treated as
    // "Tree".
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty()) {
        Show(kEnterName);
        return;
    }
    // Validity is judged on the trimmed text, so blanks at either end never make a name invalid.
    if (!IsValidObjectName(trimmed.c_str())) {
        Show(kInvalidName);
        return;
    }
    const CStr_base<64> name(trimmed.c_str());
    // Only new mode refuses a name that is already in use. Edit mode skips this test, so keeping
    // the object's own name is not refused here.
    if (Object == nullptr && Document().FindObject(name.GetText()) != nullptr) {
        Show(kNameTaken);
        return;
    }

    const Operation operation = ChooseOperation(controls);
    // With no kind checked, nothing is shown and the dialog stays open.
    if (operation == Operation::None) return;
    const bool done = Object == nullptr ? CreateObject(controls, name.GetText(), operation)
                                        : ChangeObject(controls, name.GetText(), operation);
    // Only a completed operation closes the dialog; after a refusal the user's input stays in
    // place.
    if (done) controls.End(platform::IDOK);
}
