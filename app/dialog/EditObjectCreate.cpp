// CEditObjectDlg, new mode: OK creates the object of the chosen kind from the
// chosen source and journals it. Also the routines both modes share: opening
// the document a reference names, loading the image a path names or a link
// points to, copying a bitmap's pen palette (from this document or another),
// and taking back the newest record without a trace.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/dialog/DataExchange.h"
#include "app/dialog/DropFiles.h"
#include "app/dialog/EditObjectDlg.h"
#include "app/dialog/EditObjectTexts.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "document/model/QDXCtrl.h"
#include "document/text/ObjectText.h"
#include "editor/Scene.h"
#include "editor/method/FactorBinding.h"
#include "foundation/containers/StrArray.h"
#include "foundation/util/Utilities.h"
#include "imagefiles/ImageFiles.h"
#include "platform/MessageBox.h"
#include "raster/surface/sprite/Sprite.h"

namespace edit_object_create {

constexpr char kAddFailed[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x92\xC7\x89\xC1\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // オブジェクトの追加に失敗しました。
constexpr char kNoMemory[] = "\x83\x81\x83\x82\x83\x8A\x82\xCC\x8Am\x95\xDB\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // メモリの確保に失敗しました。
constexpr char kContentFailed[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x93\xE0\x97" "e\x90\xDD\x92\xE8\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // オブジェクトの内容設定に失敗しました。
constexpr char kChooseSource[] = "\x83R\x83s\x81[\x8C\xB3\x82\xCC\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xF0\x91I\x91\xF0\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";  // コピー元のオブジェクトを選択してください。

// The placeholder definition of a 1 x 1 object, which a picture then sizes.
constexpr char kUnitDefinition[] = "Render(1,1,0,array(Fill(0,0,1,1,0,255))";

using namespace edit_object_text;

void Show(const char* text) { ShowMessageBox(text, platform::MB_OK); }

// A field read as a signed decimal number; 0 for anything else, which every
// size check refuses.
int32_t ReadInteger(platform::IDialogControls& controls, int32_t id) {
    std::string text;
    return controls.GetText(id, text) ? FieldIntegerOrZero(text) : 0;
}

// The settings another document carries, read as an opened document's are:
// what does not parse is left out, and the palette section's old name is
// taken as the new one.
void ReadDocumentSettings(CQDXCtrl& document, CIniExCtrl_base<32, 32, 64>& settings) {
    settings.Parse(document.MetaData.GetText(), true);
    settings.ChangeSection("/");
    auto& sections = settings.GetRoot()->sections;
    if (sections.Find(kOldBitmapPaletteSection) != nullptr && sections.Find(kBitmapPaletteSection) == nullptr)
        sections.RenameKey(kOldBitmapPaletteSection, kBitmapPaletteSection);
}

// The creation's first steps: the object made from its definition, found
// again and journalled. Null after the add failure's message.
QDXObject* CreateRecorded(SC_Main& scene, const char* name, const char* definition) {
    if (!scene.document.AddObjectFromText(name, definition)) {
        Show(kAddFailed);
        return nullptr;
    }
    QDXObject* object = scene.document.FindObject(name);
    if (object == nullptr) {
        Show(kAddFailed);
        return nullptr;
    }
    scene.RecordEdit(journal::NewObjectRecord(name));
    return object;
}

// A copy of `source`'s definition created and journalled; null after the add
// failure's message.
QDXObject* CreateCopy(SC_Main& scene, const char* name, QDXObject& source) {
    CStr_base<16384> text;
    if (!source.WriteText(text)) {
        Show(kAddFailed);
        return nullptr;
    }
    return CreateRecorded(scene, name, text.GetText());
}

// The new object becomes a bitmap with a cleared canvas of width x height;
// false (nothing else changed) when the canvas is refused.
bool MakeBitmapCanvas(QDXObject& object, int32_t width, int32_t height) {
    try {
        if (!object.CreateSurface(width, height)) return false;
    } catch (const std::bad_alloc&) {
        // A canvas that cannot be had is a refusal, not the program's end.
        return false;
    }
    // A bitmap has no recipe: the placeholder's factor goes.
    object.Factors.RemoveAll();
    object.Kind = QDXObject::kBitmap;
    return true;
}

// The new object's canvas becomes `picture` at its size: false (nothing
// copied) when the canvas is refused.
bool TakePicture(QDXObject& object, const CSprite& picture) {
    const int32_t width = picture.GetWidth();
    const int32_t height = picture.GetHeight();
    if (!MakeBitmapCanvas(object, width, height)) return false;
    object.Canvas.DrawCopy(0, 0, picture, 0, 0, width, height);
    object.RenderState = QDXObject::kImageReady;
    return true;
}

// A placeholder created and journalled, then made a bitmap of `picture`;
// null after the message (the record taken back and `failure` shown when the
// canvas is refused).
QDXObject* CreatePicture(CEditObjectDlg& dialog, const char* name, const CSprite& picture, const char* failure) {
    QDXObject* created = CreateRecorded(dialog.Scene(), name, kUnitDefinition);
    if (created == nullptr) return nullptr;
    if (!TakePicture(*created, picture)) {
        dialog.Revert();
        Show(failure);
        return nullptr;
    }
    return created;
}

// The bitmap operations: the new object made from the source the radio
// buttons name and journalled; null after a message, with the document as
// before.
QDXObject* CreateBitmap(CEditObjectDlg& dialog, platform::IDialogControls& controls, const char* name) {
    using D = CEditObjectDlg;
    SC_Main& scene = dialog.Scene();
    CQDXCtrl& document = scene.document;
    QDXObject* created = nullptr;

    if (controls.IsChecked(D::kSourceObject)) {
        // The recipes are drawn afresh, so the copy shows what the editor
        // would draw now.
        document.InvalidateObjects(false);
        const std::string sourceName = D::SelectedEntry(controls, D::kSourceObjectList);
        QDXObject* source = sourceName.empty() ? nullptr : document.FindObject(sourceName.c_str());
        CStr_base<64> error;
        if (source == nullptr || !source->Render(false, &error)) {
            CStr_base<64> message(kCannotDrawBecause);
            message.Append(error.GetText());
            Show(message.GetText());
            return nullptr;
        }
        const bool sourceIsBitmap = source->Kind == QDXObject::kBitmap;
        CStr_base<64> definition;
        definition.Format(kSizedDefinition, source->Canvas.GetWidth(), source->Canvas.GetHeight());
        if ((created = CreateRecorded(scene, name, definition.GetText())) == nullptr) return nullptr;
        // Found again: the insertion may have moved the document's objects.
        source = document.FindObject(sourceName.c_str());
        if (source == nullptr || !TakePicture(*created, source->Canvas)) {
            dialog.Revert();
            Show(kNoMemory);
            return nullptr;
        }
        if (sourceIsBitmap) dialog.CopyBitmapPalette(scene.documentSettings, sourceName.c_str(), name);
        return created;
    }

    if (controls.IsChecked(D::kSourceImage)) {
        CSprite image;
        if (!D::LoadImageOfField(controls, D::kSourceImagePath, image)) return nullptr;
        return CreatePicture(dialog, name, image, kContentFailed);
    }

    if (controls.IsChecked(D::kSourceDocument)) {
        CStr_base<64> sourceName;
        const std::unique_ptr<CQDXCtrl> other =
            dialog.OpenReferencedDocument(controls, D::kSourceDocumentReference, sourceName);
        if (other == nullptr) return nullptr;
        QDXObject* source = other->FindObject(sourceName.GetText());
        if (source == nullptr || !source->Render(false, nullptr)) {
            Show(kCannotDrawSource);
            return nullptr;
        }
        if ((created = CreatePicture(dialog, name, source->Canvas, kNoMemoryToAdd)) == nullptr) return nullptr;
        if (source->Kind == QDXObject::kBitmap) dialog.CopyOtherDocumentPalette(*other, sourceName.GetText(), name);
        return created;
    }

    if (controls.IsChecked(D::kSourceClipboard)) {
        IClipboardBitmap* clipboard = dialog.Owner->GetEditorShell().GetClipboardBitmap();
        CSprite picture;
        if (clipboard == nullptr || !LoadFromClipboard(picture, *clipboard)) {
            Show(kClipboardFailed);
            return nullptr;
        }
        return CreatePicture(dialog, name, picture, kChangeFailed);
    }

    // A blank, transparent canvas of the size asked for.
    int32_t width = 0;
    int32_t height = 0;
    if (!D::ReadSize(controls, D::kBitmapWidth, D::kBitmapHeight, width, height)) return nullptr;
    CStr_base<64> definition;
    definition.Format(kSizedDefinition, width, height);
    if ((created = CreateRecorded(scene, name, definition.GetText())) == nullptr) return nullptr;
    if (!MakeBitmapCanvas(*created, width, height)) {
        dialog.Revert();
        Show(kNoMemory);
        return nullptr;
    }
    created->Canvas.FillAllIfReady(0x00000000);
    created->RenderState = QDXObject::kImageReady;
    return created;
}

}  // namespace edit_object_create

// ---------------------------------------------------------------------------
// Shared routines

bool CEditObjectDlg::SplitDocumentReference(const char* reference, CStr_base<64>& file, CStr_base<64>& object) {
    CStrArray_base<64> parts;
    if (parts.Split(reference, "?") != 2) return false;
    file.Assign(parts.GetAt(0)->GetText());
    object.Assign(parts.GetAt(1)->GetText());
    return true;
}

bool CEditObjectDlg::LoadDocumentReference(const char* reference, CQDXCtrl& document, CStr_base<64>& objectName) {
    CStr_base<64> file;
    if (!SplitDocumentReference(reference, file, objectName)) return false;
    return document.LoadFile(file.GetText()) == 0;
}

std::unique_ptr<CQDXCtrl> CEditObjectDlg::OpenReferencedDocument(platform::IDialogControls& controls, int32_t field,
                                                                 CStr_base<64>& objectName) {
    using namespace edit_object_create;
    std::string reference;
    controls.GetText(field, reference);
    if (reference.empty()) {
        Show(kNoSourceFile);
        return nullptr;
    }
    auto other = std::make_unique<CQDXCtrl>();
    other->SetObjectRenderer(Document().GetObjectRenderer());
    if (!LoadDocumentReference(reference.c_str(), *other, objectName)) {
        Show(kCannotRead);
        return nullptr;
    }
    return other;
}

std::string CEditObjectDlg::SelectedEntry(platform::IDialogControls& controls, int32_t list) {
    std::string text;
    if (!controls.GetItemText(list, controls.GetSelection(list), text)) text.clear();
    return text;
}

bool CEditObjectDlg::ReadSize(platform::IDialogControls& controls, int32_t widthField, int32_t heightField,
                              int32_t& width, int32_t& height) {
    using namespace edit_object_create;
    width = ReadInteger(controls, widthField);
    height = ReadInteger(controls, heightField);
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        Show(kBadSize);
        return false;
    }
    return true;
}

bool CEditObjectDlg::LoadImageOfField(platform::IDialogControls& controls, int32_t field, CSprite& image) {
    using namespace edit_object_create;
    std::string path;
    controls.GetText(field, path);
    if (path.empty()) {
        Show(kNoSourceFile);
        return false;
    }
    if (!LoadImageFile(path.c_str(), image)) {
        Show(kCannotRead);
        return false;
    }
    return true;
}

bool CEditObjectDlg::ReadDocumentLink(platform::IDialogControls& controls, CStr_base<16384>& definition) {
    using namespace edit_object_create;
    std::string reference;
    controls.GetText(kLinkDocumentReference, reference);
    if (reference.empty()) {
        Show(kNoSourceFile);
        return false;
    }
    // Only a reference that cuts into a file and an object at its one "?",
    // and holds no quote, can be stored and drawn again.
    CStr_base<64> file;
    CStr_base<64> object;
    if (!IsStorableLinkPath(reference.c_str()) || !SplitDocumentReference(reference.c_str(), file, object)) {
        Show(kCannotRead);
        return false;
    }
    return WriteLinkDefinition(QDXObject::kDocumentLink, reference.c_str(), definition);
}

bool CEditObjectDlg::LoadLinkedImage(const char* linkPath, CSprite& canvas) {
    // Resolved as the renderer resolves the link, so that what is checked
    // here is what will be drawn; the process's folder is never changed.
    CStr_base<64> fullPath;
    if (!Document().ResolveExternalPath(linkPath, fullPath, nullptr)) return false;
    CSprite image;
    if (!LoadImageFile(fullPath.GetText(), image)) return false;
    canvas = std::move(image);
    return true;
}

bool CEditObjectDlg::CopyBitmapPalette(CIniExCtrl_base<32, 32, 64>& source, const char* sourceName,
                                       const char* destinationName) {
    CIniExCtrl_base<32, 32, 64>& settings = Scene().documentSettings;
    EnsureBitmapPaletteSection(source);
    EnsureBitmapPaletteSection(settings);
    CStr_base<64> sourceKey;
    CStr_base<64> destinationKey;
    BitmapPaletteKey(sourceName, sourceKey);
    BitmapPaletteKey(destinationName, destinationKey);
    // Copied before anything is written: the source may be this very tree.
    const CStr_base<64>* sourceValue = source.FindValue(sourceKey.GetText());
    const CStr_base<64> copied(sourceValue != nullptr ? sourceValue->GetText() : "");
    const CStr_base<64>* oldValue = settings.FindValue(destinationKey.GetText());
    const CStr_base<64> replaced(oldValue != nullptr ? oldValue->GetText() : "");
    Scene().RecordEdit(journal::MetaEntryRecord(destinationKey.GetText(), replaced.GetText()));
    settings.SetString(destinationKey.GetText(), copied.GetText());
    return true;
}

bool CEditObjectDlg::CopyOtherDocumentPalette(CQDXCtrl& other, const char* sourceName, const char* destinationName) {
    CIniExCtrl_base<32, 32, 64> settings;
    edit_object_create::ReadDocumentSettings(other, settings);
    return CopyBitmapPalette(settings, sourceName, destinationName);
}

void CEditObjectDlg::Revert() {
    SC_Main& scene = Scene();
    scene.RevertLast();
}

// ---------------------------------------------------------------------------
// New mode

bool CEditObjectDlg::CreateObject(platform::IDialogControls& controls, const char* name, Operation operation) {
    using namespace edit_object_create;
    if (Owner == nullptr) return false;
    SC_Main& scene = Scene();
    CQDXCtrl& document = scene.document;
    QDXObject* created = nullptr;

    switch (operation) {
        case Operation::Vector: {
            int32_t width = 0;
            int32_t height = 0;
            if (!ReadSize(controls, kVectorWidth, kVectorHeight, width, height)) return false;
            CStr_base<64> definition;
            definition.Format(kSizedDefinition, width, height);
            if (!document.AddObjectFromText(name, definition.GetText())) {
                Show(kAddFailed);
                return false;
            }
            created = document.FindObject(name);
            if (created == nullptr) return false;
            created->FastDraw = !controls.IsChecked(kHighQuality);
            scene.RecordEdit(journal::NewObjectRecord(name));
            break;
        }
        case Operation::Bitmap:
            created = CreateBitmap(*this, controls, name);
            if (created == nullptr) return false;
            created->CompleteSave = controls.IsChecked(kCompleteSave);
            break;
        case Operation::ImageLink: {
            std::string path;
            controls.GetText(kLinkImagePath, path);
            if (path.empty()) {
                Show(kNoLinkFile);
                return false;
            }
            // A quote ends the stored path early: such a link could not be
            // read back.
            if (!IsStorableLinkPath(path.c_str())) {
                Show(kCannotRead);
                return false;
            }
            if (!document.AddObjectFromText(name, kUnitDefinition)) {
                Show(kAddFailed);
                return false;
            }
            created = document.FindObject(name);
            if (created == nullptr || !LoadLinkedImage(path.c_str(), created->Canvas)) {
                document.DeleteObject(name);
                Show(kCannotRead);
                return false;
            }
            scene.RecordEdit(journal::NewObjectRecord(name));
            created->Factors.RemoveAll();
            created->LinkPath.Assign(path.c_str());
            created->Kind = QDXObject::kImageLink;
            created->RenderState = QDXObject::kImageReady;
            break;
        }
        case Operation::DocumentLink: {
            CStr_base<16384> definition;
            if (!ReadDocumentLink(controls, definition)) return false;
            if (!document.AddObjectFromText(name, definition.GetText())) {
                Show(kAddFailed);
                return false;
            }
            if (!document.RenderObject(name, nullptr, false, nullptr)) {
                document.DeleteObject(name);
                Show(kCannotRead);
                return false;
            }
            created = document.FindObject(name);
            if (created == nullptr) return false;
            scene.RecordEdit(journal::NewObjectRecord(name));
            created->RenderState = QDXObject::kImageReady;
            break;
        }
        case Operation::CopyObject: {
            const std::string sourceName = SelectedEntry(controls, kCopyObjectList);
            QDXObject* source = sourceName.empty() ? nullptr : document.FindObject(sourceName.c_str());
            if (source == nullptr) {
                Show(kChooseSource);
                return false;
            }
            if ((created = CreateCopy(scene, name, *source)) == nullptr) return false;
            if (created->Kind == QDXObject::kBitmap)
                CopyBitmapPalette(scene.documentSettings, sourceName.c_str(), name);
            break;
        }
        case Operation::CopyOtherDocument: {
            CStr_base<64> sourceName;
            const std::unique_ptr<CQDXCtrl> other =
                OpenReferencedDocument(controls, kCopyDocumentReference, sourceName);
            if (other == nullptr) return false;
            QDXObject* source = other->FindObject(sourceName.GetText());
            if (source == nullptr) {
                Show(kCannotReadObject);
                return false;
            }
            // Taken as it is: names its factors use and relative link paths
            // keep meaning what they say in the edited document.
            if ((created = CreateCopy(scene, name, *source)) == nullptr) return false;
            if (created->Kind == QDXObject::kBitmap) CopyOtherDocumentPalette(*other, sourceName.GetText(), name);
            break;
        }
        case Operation::None:
            return false;
    }

    Object = document.FindObject(name);
    document.InvalidateDependents(name);
    scene.BuildObjectList();
    return true;
}
