// CRenameDropDlg: bulk adding of image links and of the objects of other
// documents.
#include "app/dialog/RenameDropDlg.h"

#include <cstring>
#include <memory>
#include <string>

#include "app/dialog/DataExchange.h"
#include "app/dialog/DialogTexts.h"
#include "app/dialog/DropFiles.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "document/model/QDXCtrl.h"
#include "foundation/containers/StrArray.h"
#include "foundation/pattern/StrRegexMatch.h"
#include "foundation/strings/UStr.h"
#include "foundation/util/Utilities.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"

namespace rename_drop_dlg {

using platform::DialogControl;
using platform::DialogControlKind;

constexpr char kTitle[] = "\x8AO\x95\x94\x89\xE6\x91\x9C\x83\x8A\x83\x93\x83N/\x8AO\x95\x94QDX\x93\xE0\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x88\xEA\x90\xC4\x92\xC7\x89\xC1";  // 外部画像リンク/外部QDX内オブジェクトの一斉追加
// 追加する画像ファイルまたはQDXファイルをこのダイアログにドロップしてください。\n
// 命名規則を指定して実行を押すと命名規則に沿って\n
// 画像は外部リンクオブジェクトとして、QDXはファイル内の全オブジェクトが一斉追加されます。
constexpr char kHelpText[] =
    "\x92\xC7\x89\xC1\x82\xB7\x82\xE9\x89\xE6\x91\x9C\x83t\x83@\x83" "C\x83\x8B\x82\xDC\x82\xBD\x82\xCDQDX\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x82\xB1\x82\xCC\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xC9\x83h\x83\x8D\x83" "b\x83v\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n"
    "\x96\xBD\x96\xBC\x8BK\x91\xA5\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x8E\xC0\x8Ds\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x96\xBD\x96\xBC\x8BK\x91\xA5\x82\xC9\x89\x88\x82\xC1\x82\xC4\n"
    "\x89\xE6\x91\x9C\x82\xCD\x8AO\x95\x94\x83\x8A\x83\x93\x83N\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xC6\x82\xB5\x82\xC4\x81" "AQDX\x82\xCD\x83t\x83@\x83" "C\x83\x8B\x93\xE0\x82\xCC\x91S\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xAA\x88\xEA\x90\xC4\x92\xC7\x89\xC1\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81" "B";
constexpr char kRulesGroup[] = "\x96\xBD\x96\xBC\x8BK\x91\xA5";  // 命名規則
constexpr char kRuleLabel[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x96\xBC(\\d\x82\xCD\x94\xD4\x8D\x86\x81" "A\\s\x82\xCD\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xC9\x92u\x8A\xB7\x82\xB3\x82\xEA\x82\xDC\x82\xB7)";  // オブジェクト名(\dは番号、\sはファイル名に置換されます)
constexpr char kClashGroup[] = "\x8A\xF9\x91\xB6\x82\xCC\x83I\x83u\x83W\x83" "F\x83N\x83g\x96\xBC\x82\xC6\x94\xED\x82\xC1\x82\xBD\x8F\xEA\x8D\x87\x82\xCC\x8F\x88\x97\x9D";  // 既存のオブジェクト名と被った場合の処理
constexpr char kOverwriteText[] = "\x8F\xE3\x8F\x91\x82\xAB\x82\xB7\x82\xE9";  // 上書きする
constexpr char kAskText[] = "\x8Am\x94" "F\x82\xB7\x82\xE9";  // 確認する
constexpr char kSkipText[] = "\x92\xC7\x89\xC1\x82\xB5\x82\xC8\x82\xA2";  // 追加しない
constexpr char kRunText[] = "\x8E\xC0\x8Ds";  // 実行
constexpr char kListLabel[] = "\x92\xC7\x89\xC1\x82\xB7\x82\xE9\x83t\x83@\x83" "C\x83\x8B\x83\x8A\x83X\x83g";  // 追加するファイルリスト
constexpr char kFirstNumberLabel[] = "1\x8C\xC2\x96\xDA\x82\xC9\x83h\x83\x8D\x83" "b\x83v\x82\xB5\x82\xBD\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x94\xD4\x8D\x86";  // 1個目にドロップしたファイルの番号
constexpr char kCancelText[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";  // キャンセル
constexpr char kImageLabel[] = "\x89\xE6\x91\x9C";  // 画像

constexpr DialogControl kControls[] = {
    {DialogControlKind::kStatic, -1, kHelpText, 7, 7, 293, 25},
    {DialogControlKind::kGroupBox, -1, kRulesGroup, 7, 119, 304, 81},
    {DialogControlKind::kStatic, -1, kRuleLabel, 12, 155, 188, 8},
    {DialogControlKind::kEdit, CRenameDropDlg::kImageRule, "", 36, 167, 265, 14},
    {DialogControlKind::kGroupBox, -1, kClashGroup, 7, 205, 143, 55},
    {DialogControlKind::kRadioButton, CRenameDropDlg::kOverwrite, kOverwriteText, 18, 218, 51, 10},
    {DialogControlKind::kRadioButton, CRenameDropDlg::kAsk, kAskText, 18, 230, 45, 10},
    {DialogControlKind::kRadioButton, CRenameDropDlg::kSkip, kSkipText, 18, 242, 51, 10},
    {DialogControlKind::kDefaultButton, platform::IDOK, kRunText, 200, 246, 50, 14},
    {DialogControlKind::kStatic, -1, kListLabel, 7, 41, 68, 8},
    {DialogControlKind::kListBox, CRenameDropDlg::kFileList, "", 7, 52, 304, 62},
    {DialogControlKind::kEdit, CRenameDropDlg::kFirstNumber, "", 138, 136, 40, 14},
    {DialogControlKind::kStatic, -1, kFirstNumberLabel, 12, 138, 107, 8},
    {DialogControlKind::kButton, platform::IDCANCEL, kCancelText, 255, 246, 50, 14},
    {DialogControlKind::kStatic, -1, kImageLabel, 11, 170, 17, 8},
    {DialogControlKind::kStatic, -1, "QDX", 11, 185, 14, 8},
    {DialogControlKind::kEdit, CRenameDropDlg::kDocumentRule, "", 36, 182, 265, 14},
};

constexpr platform::DialogTemplate kTemplate{CRenameDropDlg::kTemplateId, kTitle, 318, 267, kControls, true};

// The defaults a new dialog shows.
constexpr char kDefaultImageRule[] = "Drop\\d";
constexpr char kDefaultDocumentRule[] = "\\s";

// The questions and messages of a run ("%s" the full path for the reading
// failures, the object name otherwise).
constexpr char kNoRule[] = "\x96\xBD\x96\xBC\x8BK\x91\xA5\x82\xAA\x90\xDD\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // 命名規則が設定されていません。
constexpr char kCannotRead[] = "%s\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";  // %sを読み込めませんでした。
constexpr char kOverwriteQuestion[] = "%s\x82\xCD\x8A\xF9\x82\xC9\x93o\x98^\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\n\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // %sは既に登録されています。\n上書きしますか？

// Paths of this many bytes or fewer name no file worth looking at.
constexpr size_t kShortestPath = 3;

enum class ClashMode { kOverwrite, kAsk, kSkip };

// One run of "実行" over the list, on the owner's document and journal.
class BulkRun {
public:
    BulkRun(SC_Main& scene, const char* imageRule, const char* documentRule, ClashMode mode)
        : m_scene(scene), m_document(scene.document), m_imageRule(imageRule), m_documentRule(documentRule),
          m_mode(mode) {}

    // One row each; false when an answer stopped the run.
    bool ImageRow(const char* path, int32_t number);
    bool DocumentRow(const char* path, int32_t number);

    // Whether an object was added or changed: the object list is built again.
    bool Changed() const noexcept { return m_changed; }

private:
    enum class Decision { kNext, kStop, kOverwrite };

    int32_t Ask(const char* format, const char* argument, uint32_t buttons) {
        CStr_base<64> text;
        text.Format(format, argument);
        return ShowMessageBox(text.GetText(), buttons);
    }
    // An OK/Cancel question: true (go on) for OK only.
    bool GoOn(const char* format, const char* argument) {
        return Ask(format, argument, platform::MB_OKCANCEL) == platform::IDOK;
    }
    bool RegisterFailed(const char* name) { return GoOn(dialog_text::kRegisterFailed, name); }

    QDXObject* Find(const char* name) { return m_document.FindObject(name); }
    Decision ForTakenName(const char* name, const QDXObject& existing);
    bool AddNew(const char* name, const char* definition, const char* prefix);
    bool Overwrite(QDXObject& object, const char* definition, const char* prefix);

    SC_Main& m_scene;
    CQDXCtrl& m_document;
    const char* m_imageRule;
    const char* m_documentRule;
    ClashMode m_mode;
    bool m_changed = false;
};

BulkRun::Decision BulkRun::ForTakenName(const char* name, const QDXObject& existing) {
    if (m_mode == ClashMode::kSkip)
        return GoOn(dialog_text::kAlreadyRegistered, name) ? Decision::kNext : Decision::kStop;
    // A built-in has no definition to keep for undo nor one to replace.
    if (existing.Kind == QDXObject::kBuiltIn) return RegisterFailed(name) ? Decision::kNext : Decision::kStop;
    if (m_mode == ClashMode::kAsk) {
        switch (Ask(kOverwriteQuestion, name, platform::MB_YESNOCANCEL)) {
            case platform::IDYES:
                return Decision::kOverwrite;
            case platform::IDNO:
                return Decision::kNext;
            default:
                return Decision::kStop;
        }
    }
    return Decision::kOverwrite;
}

bool BulkRun::AddNew(const char* name, const char* definition, const char* prefix) {
    if (!m_document.AddObjectFromText(name, definition)) return false;
    if (prefix != nullptr)
        if (QDXObject* added = Find(name); added != nullptr) added->PrefixReferences(prefix);
    m_document.InvalidateDependents(name);
    m_scene.RecordEdit(journal::NewObjectRecord(name));
    m_changed = true;
    return true;
}

bool BulkRun::Overwrite(QDXObject& object, const char* definition, const char* prefix) {
    if (!CRenameDropDlg::OverwriteObject(m_scene, object, definition, prefix)) return false;
    m_changed = true;
    return true;
}

bool BulkRun::ImageRow(const char* path, int32_t number) {
    if (!IsReadableImageFile(path)) return GoOn(kCannotRead, path);
    CStr_base<64> title;
    ExtractFileTitle(path, title);
    CStr_base<64> name;
    CRenameDropDlg::ApplyRule(m_imageRule, number, title.GetText(), name);
    // A path the link's quoted text cannot hold is refused whole.
    CStr_base<64> definition;
    if (!MakeLinkPathDefinition(path, definition)) return RegisterFailed(name.GetText());
    QDXObject* existing = Find(name.GetText());
    if (existing == nullptr)
        return AddNew(name.GetText(), definition.GetText(), nullptr) || RegisterFailed(name.GetText());
    switch (ForTakenName(name.GetText(), *existing)) {
        case Decision::kNext:
            return true;
        case Decision::kStop:
            return false;
        case Decision::kOverwrite:
            break;
    }
    return Overwrite(*existing, definition.GetText(), nullptr) || RegisterFailed(name.GetText());
}

bool BulkRun::DocumentRow(const char* path, int32_t number) {
    auto source = std::make_unique<CQDXCtrl>();
    if (source->LoadFile(path) != 0) return GoOn(kCannotRead, path);
    CStr_base<64> title(path);
    title.MakeFileTitle();
    CStr_base<64> prefix;
    CRenameDropDlg::ApplyRule(m_documentRule, number, title.GetText(), prefix);
    prefix.Append("!");

    CStrArray_base<64> names;
    source->Objects.GetKeys(names);
    const uint32_t count = names.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const char* sourceName = names.GetAt(i)->GetText();
        QDXObject* object = source->FindObject(sourceName);
        if (object == nullptr || object->Kind == QDXObject::kBuiltIn) continue;
        CStr_base<64> name(prefix);
        name.Append(sourceName);
        // Links keep naming the same files from the edited document.
        object->MakeLinkPathAbsolute();

        QDXObject* existing = Find(name.GetText());
        if (existing != nullptr) {
            const Decision decision = ForTakenName(name.GetText(), *existing);
            if (decision == Decision::kStop) return false;
            if (decision == Decision::kNext) continue;
        }
        // A definition that cannot be written (or a link path the document
        // cannot hold) adds nothing: the object is left out.
        CStr_base<16384> definition;
        const bool linked = object->Kind == QDXObject::kImageLink || object->Kind == QDXObject::kDocumentLink;
        const bool written =
            (!linked || IsStorableLinkPath(object->LinkPath.GetText())) && object->WriteText(definition);
        const bool done = written && (existing == nullptr
                                          ? AddNew(name.GetText(), definition.GetText(), prefix.GetText())
                                          : Overwrite(*existing, definition.GetText(), prefix.GetText()));
        if (!done && !RegisterFailed(name.GetText())) return false;
    }
    return true;
}

}  // namespace rename_drop_dlg

const platform::DialogTemplate& CRenameDropDlg::Template() { return rename_drop_dlg::kTemplate; }

int32_t CRenameDropDlg::DoModal() {
    if (Owner == nullptr || Owner->Services().dialogs == nullptr) return 0;
    return Owner->Services().dialogs->RunModal(Template(), *this);
}

void CRenameDropDlg::OnInitDialog(platform::IDialogControls& controls) {
    controls.ClearItems(kFileList);
    controls.SetText(kImageRule, rename_drop_dlg::kDefaultImageRule);
    controls.SetText(kFirstNumber, "0");
    controls.SetText(kDocumentRule, rename_drop_dlg::kDefaultDocumentRule);
    controls.SetChecked(kOverwrite, true);
}

void CRenameDropDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    if (notification != platform::kButtonClicked) return;
    if (id == platform::IDOK) OnBnClickedOk(controls);
    else if (id == platform::IDCANCEL) controls.End(platform::IDCANCEL);
}

void CRenameDropDlg::OnDropFiles(platform::IDialogControls& controls, std::span<const platform::DroppedFile> files) {
    // Each image is read to know it is one (a large one takes seconds).
    platform::ScopedWaitCursor wait(Owner != nullptr ? Owner->Services().waitCursor : nullptr);
    for (const platform::DroppedFile& file : files) {
        // A name code page 932 cannot hold names no file the program can read.
        if (file.path == nullptr || !file.representable) continue;
        if (std::strlen(file.path) <= rename_drop_dlg::kShortestPath) continue;
        CStr_base<64> path;
        if (!MakeFullPath(file.path, path)) continue;
        // Documents are read only when the list is run; anything else must
        // read as an image now, or it is silently left out.
        if (IsDocumentPath(path.GetText()) || IsReadableImageFile(path.GetText()))
            controls.AddItem(kFileList, path.GetText());
    }
}

void CRenameDropDlg::OnBnClickedOk(platform::IDialogControls& controls) {
    if (Owner != nullptr) RunList(Owner->GetEditorScene(), controls);
}

void CRenameDropDlg::RunList(SC_Main& scene, platform::IDialogControls& controls) {
    using rename_drop_dlg::ClashMode;
    std::string imageRule, documentRule, firstNumber;
    controls.GetText(kImageRule, imageRule);
    if (imageRule.empty()) {
        ShowMessageBox(rename_drop_dlg::kNoRule, platform::MB_OK);
        return;
    }
    controls.GetText(kDocumentRule, documentRule);
    controls.GetText(kFirstNumber, firstNumber);
    const int32_t first = FieldIntegerOrZero(firstNumber);
    const ClashMode mode = controls.IsChecked(kSkip)  ? ClashMode::kSkip
                           : controls.IsChecked(kAsk) ? ClashMode::kAsk
                                                      : ClashMode::kOverwrite;

    rename_drop_dlg::BulkRun run(scene, imageRule.c_str(), documentRule.c_str(), mode);
    bool stopped = false;
    const int32_t rows = controls.ItemCount(kFileList);
    for (int32_t row = 0; row < rows && !stopped; ++row) {
        std::string text;
        if (!controls.GetItemText(kFileList, row, text) || text.size() <= rename_drop_dlg::kShortestPath) continue;
        CStr_base<64> path;
        if (!MakeFullPath(text.c_str(), path)) continue;
        // Every row uses up its number, also one skipped or failing; the sum
        // wraps as a 32-bit count would.
        const auto number = static_cast<int32_t>(static_cast<uint32_t>(first) + static_cast<uint32_t>(row));
        stopped = IsDocumentPath(path.GetText()) ? !run.DocumentRow(path.GetText(), number)
                                                 : !run.ImageRow(path.GetText(), number);
    }
    // Once for the whole run, stopped or not: the list is not shown meanwhile.
    if (run.Changed()) scene.BuildObjectList();
    // A stopped run leaves the dialog open with its list for another run.
    if (!stopped) controls.End(platform::IDOK);
}

void CRenameDropDlg::ApplyRule(const char* rule, int32_t number, const char* fileTitle, CStr_base<64>& out) {
    CStr_base<64> digits;
    digits.Format("%03d", number);
    CStr_base<64> scratch;
    out.Assign(rule);
    out.ReplaceAll("\\d", digits.GetText(), scratch);
    out.ReplaceAll("\\s", fileTitle, scratch);
}

bool CRenameDropDlg::OverwriteObject(SC_Main& scene, QDXObject& object, const char* definition, const char* prefix) {
    // Undo needs the definition the object has now: without it there is no
    // overwrite.
    CStr_base<16384> before;
    if (object.Kind == QDXObject::kBuiltIn || !object.WriteText(before)) return false;
    // Reading a definition frees the object's factors: nothing of the editor
    // may keep pointing at them.
    scene.LetGoOfObject(&object);
    // A refused text leaves the object as it was, so it gets no record.
    if (!object.ReplaceDefinition(definition, before.GetText())) return false;
    if (prefix != nullptr) object.PrefixReferences(prefix);
    object.FreeCacheSprites();
    // The name is copied: the record is written from it after the dependants
    // went stale.
    const CStr_base<64> name(object.Name);
    scene.document.InvalidateDependents(name.GetText());
    scene.RecordEdit(journal::ModObjectRecord(name.GetText(), before.GetText()));
    return true;
}

bool CRenameDropDlg::IsDocumentPath(const char* path) noexcept { return HasDocumentExtension(path); }
