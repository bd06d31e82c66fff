// CEditObjectDlg, edit mode: OK applies the chosen kind and source to the
// object the dialog was opened for. The object stays the same QDXObject; its
// definition, canvas, kind and flags change, a ModObject record keeps the old
// definition for undo, and a new name is applied last, with or without the
// references of other objects following it.
//
// Whatever replaces the object's factors (a new definition, a conversion to a
// bitmap or a link, taking a change back) would leave the factor list and the
// method editor pointing at freed factors: the editor lets go of the object
// first and is bound to its new content once the change has settled.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/dialog/DropFiles.h"
#include "app/dialog/EditObjectDlg.h"
#include "app/dialog/EditObjectTexts.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "foundation/util/Utilities.h"
#include "imagefiles/ImageFiles.h"
#include "platform/MessageBox.h"
#include "raster/surface/sprite/Sprite.h"

namespace edit_object_change {

constexpr char kSettingFailed[] = "\x90\xDD\x92\xE8\x95\xCF\x8DX\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // 設定変更に失敗しました。
constexpr char kNoMemoryForSize[] = "\x83\x81\x83\x82\x83\x8A\x95s\x91\xAB\x82\xCC\x82\xBD\x82\xDF\x81" "A\x91\xE5\x82\xAB\x82\xB3\x82\xF0\x95\xCF\x8DX\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";  // メモリ不足のため、大きさを変更できませんでした。
constexpr char kCannotBitmapSelf[] = "\x95\xCF\x8DX\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xF0\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x89\xBB\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // 変更しようとしているオブジェクトをビットマップ化することはできません。
constexpr char kNoAccess[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xC9\x83" "A\x83N\x83Z\x83X\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";  // オブジェクトにアクセスできませんでした。
constexpr char kCopyPaletteQuestion[] = "\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x83p\x83\x8C\x83" "b\x83g\x82\xE0\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // ビットマップパレットもコピーしますか？
constexpr char kCopyOtherPaletteQuestion[] = "\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x83p\x83\x8C\x83" "b\x83g\x82\xE0\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n[\x92\x8D\x88\xD3]\x83t\x83@\x83" "C\x83\x8B\x91S\x91\xCC\x82\xCC\x83p\x83\x8C\x83" "b\x83g\x82\xCD\x83R\x83s\x81[\x82\xB3\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // ビットマップパレットもコピーしますか？\n[注意]ファイル全体のパレットはコピーされません。
constexpr char kRenameQuestion[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x96\xBC\x82\xAA\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81" "B\n\x82\xB1\x82\xCC\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xF0\x8EQ\x8F\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x83\x8A\x83\x93\x83N\x82\xF0\x92\xC7\x90\xD5\x82\xB5\x82\xC4\x8DX\x90V\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // オブジェクト名が変更されました。\nこのオブジェクトを参照しているリンクを追跡して更新しますか？

using namespace edit_object_text;

void Show(const char* text) { ShowMessageBox(text, platform::MB_OK); }

std::string FieldText(platform::IDialogControls& controls, int32_t id) {
    std::string text;
    controls.GetText(id, text);
    return text;
}

// One OK of edit mode.
class Change {
public:
    Change(CEditObjectDlg& dialog, platform::IDialogControls& controls, QDXObject& object)
        : m_dialog(dialog), m_controls(controls), m_scene(dialog.Scene()), m_document(dialog.Document()),
          m_object(object) {
        m_object.WriteText(m_before);
    }
    // However the change ends, an editor that was let go of is bound to what
    // the object now holds.
    ~Change() { Rebind(); }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    bool Vector();
    bool Bitmap();
    bool ImageLink();
    bool DocumentLink();
    bool CopyObject();
    bool CopyOtherDocument();
    bool Finish(const char* name);

private:
    // ---- the bitmap's sources ----
    bool BlankSource();
    bool ObjectSource();
    bool ImageFileSource();
    bool DocumentSource();
    bool ClipboardSource();

    // The ModObject record with the definition from before this OK.
    void Record() {
        m_scene.RecordEdit(journal::ModObjectRecord(m_object.Name.GetText(), m_before.GetText()));
        m_recorded = true;
        m_based = true;
    }
    // Takes the ModObject record back, the editor let go of first: the
    // undo replaces the definition.
    void Revert() {
        LetGo();
        m_dialog.Revert();
        m_recorded = false;
        m_based = false;
    }

    // Nothing keeps pointing into the object's factors: the method editor's
    // binding, the preview's edited factor and set, and the object's cached
    // canvases.
    void LetGo() {
        if (m_scene.factorWnd.GetAttachedObject() != &m_object && m_scene.methodWnd.Object() != &m_object) return;
        m_scene.ForgetObject(&m_object);
        m_object.FreeCacheSprites();
        m_letGo = true;
    }
    // The factor list rebuilt from the object's content, row 0 selected (and
    // bound to the method editor).
    void Rebind() {
        if (!m_letGo) return;
        m_letGo = false;
        if (m_scene.factorWnd.GetAttachedObject() != &m_object) return;
        m_scene.factorWnd.RebuildList();
        m_scene.factorWnd.SelectFactor(0);
    }

    // The object takes another definition whole; a refusal leaves its
    // previous one.
    bool Redefine(const char* text) {
        LetGo();
        return m_object.ReplaceDefinition(text, m_before.GetText());
    }

    // The object takes a copy of `source`'s definition, recorded; false
    // after the message when it cannot.
    bool TakeCopy(QDXObject& source) {
        CStr_base<16384> definition;
        if (!source.WriteText(definition) || !Redefine(definition.GetText())) {
            Show(kChangeFailed);
            return false;
        }
        Rebind();
        Record();
        return true;
    }

    // The object becomes a bitmap showing `picture` at (0, 0) on a canvas of
    // width x height, cleared first; false (nothing changed) when the canvas
    // is refused.
    bool BecomeBitmap(int32_t width, int32_t height, const CSprite& picture) {
        LetGo();
        if (!m_object.CreateSurface(width, height)) return false;
        CSprite& canvas = m_object.Canvas;
        canvas.FillAllIfReady(0x00000000u);
        canvas.DrawCopy(0, 0, picture, 0, 0, picture.GetWidth(), picture.GetHeight());
        canvas.DropOpacityMask();
        // The canvas is now the only copy of the image: a stored text would
        // be written in its place.
        m_object.ImageText.Free();
        m_object.AlphaText.Free();
        m_object.Factors.RemoveAll();
        m_object.LinkPath.Assign("");
        m_object.RenderState = QDXObject::kImageReady;
        m_object.Kind = QDXObject::kBitmap;
        return true;
    }

    // Recorded, the object becomes a bitmap of `picture` at its size; false
    // after the record is taken back and `failure` shown when the canvas is
    // refused.
    bool TakePicture(const CSprite& picture, const char* failure) {
        Record();
        if (!BecomeBitmap(picture.GetWidth(), picture.GetHeight(), picture)) {
            Revert();
            Show(failure);
            return false;
        }
        return true;
    }

    // The picture of `object` copied onto an opaque white sprite of its
    // requested size; false when the sprite is refused.
    static bool CopyPicture(QDXObject& object, CSprite& copy) {
        const CSprite& canvas = object.Canvas;
        int32_t width = object.Width;
        int32_t height = object.Height;
        // A link holds no size of its own: its picture's is the one it shows.
        if (width <= 0 || height <= 0) {
            width = canvas.GetWidth();
            height = canvas.GetHeight();
        }
        if (!copy.CreateWithinLimits(width, height, true)) return false;
        copy.DrawCopy(0, 0, canvas, 0, 0, canvas.GetWidth(), canvas.GetHeight());
        return true;
    }

    // The palette question about `source`: IDYES, IDNO or IDCANCEL; IDNO
    // without asking when it is no bitmap (it has no palette).
    static int32_t AskPalette(const QDXObject& source, const char* question) {
        if (source.Kind != QDXObject::kBitmap) return platform::IDNO;
        const int32_t answer = ShowMessageBox(question, platform::MB_YESNOCANCEL);
        return answer == platform::IDYES || answer == platform::IDNO ? answer : platform::IDCANCEL;
    }

    void CopyPalette(CIniExCtrl_base<32, 32, 64>& source, const char* sourceName) {
        m_dialog.CopyBitmapPalette(source, sourceName, m_object.Name.GetText());
    }
    void CopyOtherPalette(CQDXCtrl& other, const char* sourceName) {
        m_dialog.CopyOtherDocumentPalette(other, sourceName, m_object.Name.GetText());
    }

    CEditObjectDlg& m_dialog;
    platform::IDialogControls& m_controls;
    SC_Main& m_scene;
    CQDXCtrl& m_document;
    QDXObject& m_object;
    CStr_base<16384> m_before;
    // A ModObject record of this OK is in the journal: a later refusal takes
    // it back.
    bool m_recorded = false;
    // Some record of this OK (ModObject or NOP) is in the journal for the
    // rename's record to be chained to.
    bool m_based = false;
    bool m_letGo = false;
};

// ---- 1: vector object ----
bool Change::Vector() {
    int32_t width = 0;
    int32_t height = 0;
    if (!CEditObjectDlg::ReadSize(m_controls, CEditObjectDlg::kVectorWidth, CEditObjectDlg::kVectorHeight, width,
                                  height))
        return false;
    Record();
    const bool fast = !m_controls.IsChecked(CEditObjectDlg::kHighQuality);
    if (m_object.Kind == QDXObject::kVector) {
        m_object.FastDraw = fast;
        m_object.CreateSurface(width, height);
        m_object.RenderState = QDXObject::kNotDrawn;
        return true;
    }
    CStr_base<64> text;
    text.Format(kSizedDefinition, width, height);
    if (!Redefine(text.GetText())) {
        Show(kSettingFailed);
        Revert();
        return false;
    }
    // The reader starts every definition without the switch.
    m_object.FastDraw = fast;
    return true;
}

// ---- 2: bitmap object ----
bool Change::Bitmap() {
    bool done = true;
    if (m_controls.IsChecked(CEditObjectDlg::kSourceBlank))
        done = BlankSource();
    else if (m_controls.IsChecked(CEditObjectDlg::kSourceObject))
        done = ObjectSource();
    else if (m_controls.IsChecked(CEditObjectDlg::kSourceImage))
        done = ImageFileSource();
    else if (m_controls.IsChecked(CEditObjectDlg::kSourceDocument))
        done = DocumentSource();
    else if (m_controls.IsChecked(CEditObjectDlg::kSourceClipboard))
        done = ClipboardSource();
    if (!done) return false;
    if (m_object.Kind == QDXObject::kBitmap) {
        const bool complete = m_controls.IsChecked(CEditObjectDlg::kCompleteSave);
        // The storage form is part of the definition: its change is undone
        // like any other.
        if (complete != m_object.CompleteSave && !m_recorded) Record();
        m_object.CompleteSave = complete;
    }
    return true;
}

bool Change::BlankSource() {
    int32_t width = 0;
    int32_t height = 0;
    if (!CEditObjectDlg::ReadSize(m_controls, CEditObjectDlg::kBitmapWidth, CEditObjectDlg::kBitmapHeight, width,
                                  height))
        return false;
    const bool bitmap = m_object.Kind == QDXObject::kBitmap;
    // A bitmap read from a file is decoded when first drawn: until then its
    // canvas holds nothing to keep.
    const bool drawn = bitmap && m_object.IsReadyBitmap();
    if (bitmap && drawn && m_object.Width == width && m_object.Height == height) return true;

    m_document.InvalidateObjects(false);
    if (!bitmap || !drawn) {
        CStr_base<64> error;
        QDXObject* self = m_document.FindObject(m_object.Name.GetText());
        if (self == nullptr || !self->Render(false, &error)) {
            CStr_base<64> message(kCannotDrawBecause);
            message.AppendString(error);
            Show(message.GetText());
            return false;
        }
        if (bitmap && m_object.Width == width && m_object.Height == height) return true;
    }
    CSprite copy;
    if (!CopyPicture(m_object, copy)) {
        Show(kNoMemoryForSize);
        return false;
    }
    Record();
    if (!BecomeBitmap(width, height, copy)) {
        Show(bitmap ? kNoMemoryForSize : kSettingFailed);
        Revert();
        return false;
    }
    return true;
}

bool Change::ObjectSource() {
    const std::string source = CEditObjectDlg::SelectedEntry(m_controls, CEditObjectDlg::kSourceObjectList);
    if (source == m_object.Name.GetText()) {
        if (m_object.Kind != QDXObject::kBitmap) {
            Show(kCannotBitmapSelf);
            return false;
        }
        m_scene.RecordEdit(journal::NopRecord());
        m_based = true;
        return true;
    }
    QDXObject* found = m_document.FindObject(source.c_str());
    if (found == nullptr) {
        Show(kNoAccess);
        return false;
    }
    const int32_t palette = AskPalette(*found, kCopyPaletteQuestion);
    if (palette == platform::IDCANCEL) return false;
    m_document.InvalidateObjects(false);
    CStr_base<64> error;
    found = m_document.FindObject(source.c_str());
    if (found == nullptr || !found->Render(false, &error)) {
        CStr_base<64> message(kCannotDrawBecause);
        message.AppendString(error);
        Show(message.GetText());
        return false;
    }
    if (!TakePicture(found->Canvas, kChangeFailed)) return false;
    if (palette == platform::IDYES) CopyPalette(m_scene.documentSettings, source.c_str());
    return true;
}

bool Change::ImageFileSource() {
    CSprite image;
    if (!CEditObjectDlg::LoadImageOfField(m_controls, CEditObjectDlg::kSourceImagePath, image)) return false;
    return TakePicture(image, kChangeFailed);
}

bool Change::DocumentSource() {
    CStr_base<64> sourceName;
    const std::unique_ptr<CQDXCtrl> document =
        m_dialog.OpenReferencedDocument(m_controls, CEditObjectDlg::kSourceDocumentReference, sourceName);
    if (document == nullptr) return false;
    CQDXCtrl& other = *document;
    QDXObject* found = other.FindObject(sourceName.GetText());
    if (found == nullptr || !found->Render(false, nullptr)) {
        Show(kCannotDrawSource);
        return false;
    }
    found = other.FindObject(sourceName.GetText());
    if (found == nullptr) {
        Show(kNoAccess);
        return false;
    }
    const int32_t palette = AskPalette(*found, kCopyOtherPaletteQuestion);
    if (palette == platform::IDCANCEL) return false;
    if (!TakePicture(found->Canvas, kNoMemoryToAdd)) return false;
    if (palette == platform::IDYES) CopyOtherPalette(other, sourceName.GetText());
    return true;
}

bool Change::ClipboardSource() {
    CSprite picture;
    IClipboardBitmap* clipboard = m_scene.Shell().GetClipboardBitmap();
    if (clipboard == nullptr || !LoadFromClipboard(picture, *clipboard)) {
        Show(kClipboardFailed);
        return false;
    }
    return TakePicture(picture, kChangeFailed);
}

// ---- 3: link to an image file ----
bool Change::ImageLink() {
    const std::string path = FieldText(m_controls, CEditObjectDlg::kLinkImagePath);
    if (path.empty()) {
        Show(kNoLinkFile);
        return false;
    }
    // The image goes straight into the canvas: whatever the object showed
    // there is drawn again from its unchanged definition after a failure.
    if (!IsStorableLinkPath(path.c_str()) || !m_dialog.LoadLinkedImage(path.c_str(), m_object.Canvas)) {
        Show(kCannotRead);
        m_object.RenderState = QDXObject::kNotDrawn;
        return false;
    }
    Record();
    LetGo();
    m_object.Canvas.DropOpacityMask();
    m_object.Factors.RemoveAll();
    m_object.ImageText.Free();
    m_object.AlphaText.Free();
    m_object.LinkPath.Assign(path.c_str());
    m_object.RenderState = QDXObject::kImageReady;
    m_object.Kind = QDXObject::kImageLink;
    return true;
}

// ---- 4: link to an object of another document ----
bool Change::DocumentLink() {
    CStr_base<16384> definition;
    if (!CEditObjectDlg::ReadDocumentLink(m_controls, definition)) return false;
    if (!Redefine(definition.GetText())) {
        Show(kChangeFailed);
        return false;
    }
    if (!m_document.RenderObject(m_object.Name.GetText(), nullptr, false, nullptr)) {
        // The link that does not draw is not kept: the object reads its
        // previous definition again, so that nothing is lost unrecorded.
        Show(kCannotRead);
        m_object.ReplaceDefinition(m_before.GetText(), m_before.GetText());
        m_object.RenderState = QDXObject::kNotDrawn;
        return false;
    }
    Record();
    m_object.RenderState = QDXObject::kImageReady;
    return true;
}

// ---- 5: copy of an object of this document ----
bool Change::CopyObject() {
    const std::string source = CEditObjectDlg::SelectedEntry(m_controls, CEditObjectDlg::kCopyObjectList);
    QDXObject* found = m_document.FindObject(source.c_str());
    if (found == nullptr) {
        Show(kNoAccess);
        return false;
    }
    if (!TakeCopy(*found)) return false;
    if (m_object.Kind == QDXObject::kBitmap) CopyPalette(m_scene.documentSettings, source.c_str());
    return true;
}

// ---- 6: copy of an object of another document ----
bool Change::CopyOtherDocument() {
    CStr_base<64> sourceName;
    const std::unique_ptr<CQDXCtrl> document =
        m_dialog.OpenReferencedDocument(m_controls, CEditObjectDlg::kCopyDocumentReference, sourceName);
    if (document == nullptr) return false;
    CQDXCtrl& other = *document;
    QDXObject* found = other.FindObject(sourceName.GetText());
    if (found == nullptr) {
        Show(kCannotReadObject);
        return false;
    }
    if (!TakeCopy(*found)) return false;
    if (m_object.Kind == QDXObject::kBitmap) CopyOtherPalette(other, sourceName.GetText());
    return true;
}

// ---- the ending: dependants, the new name, the object list ----
bool Change::Finish(const char* name) {
    Rebind();
    const CStr_base<64> oldName(m_object.Name);
    m_document.InvalidateDependents(oldName.GetText());
    if (oldName != name) {
        m_document.InvalidateDependents(name);
        if (m_document.FindObject(name) != nullptr) {
            if (m_recorded) Revert();
            Show(kNameTaken);
            return false;
        }
        const int32_t answer = ShowMessageBox(kRenameQuestion, platform::MB_YESNOCANCEL);
        if (answer != platform::IDYES && answer != platform::IDNO) {
            if (m_recorded) Revert();
            return false;
        }
        const bool follow = answer == platform::IDYES;
        CStr_base<1024> rewritten;
        if (!m_document.RenameObject(oldName.GetText(), name, follow, &rewritten)) {
            if (m_recorded) Revert();
            Show(kChangeFailed);
            return false;
        }
        QRKWModeWnd& mode = m_scene.modeWnd;
        if (mode.traceName == oldName.GetText()) {
            mode.traceName.Assign(name);
            mode.redraw = 1;
            m_scene.drawWnd.redrawRequest = 1;
        }
        // The rename is undone with the record beneath it: one of its own
        // when nothing else of this OK was recorded, so that the step never
        // takes an earlier, unrelated change along.
        if (!m_based) m_scene.RecordEdit(journal::NopRecord());
        m_scene.RecordEdit(journal::RenameRecord(oldName.GetText(), name, follow, rewritten.GetText()));
    }
    m_scene.BuildObjectList();
    return true;
}

}  // namespace edit_object_change

bool CEditObjectDlg::ChangeObject(platform::IDialogControls& controls, const char* name, Operation operation) {
    if (Owner == nullptr || Object == nullptr || name == nullptr) return false;
    edit_object_change::Change change(*this, controls, *Object);
    bool done = false;
    switch (operation) {
        case Operation::Vector: done = change.Vector(); break;
        case Operation::Bitmap: done = change.Bitmap(); break;
        case Operation::ImageLink: done = change.ImageLink(); break;
        case Operation::DocumentLink: done = change.DocumentLink(); break;
        case Operation::CopyObject: done = change.CopyObject(); break;
        case Operation::CopyOtherDocument: done = change.CopyOtherDocument(); break;
        case Operation::None: done = true; break;
    }
    return done && change.Finish(name);
}
