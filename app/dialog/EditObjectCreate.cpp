// CEditObjectDlg, new mode: OK creates the object of the chosen kind from the
// chosen source and journals it. Also the routines both modes share: reading
// a document reference, loading a linked image, copying a bitmap's pen
// palette, and taking back the newest record without a trace.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/dialog/EditObjectDlg.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "editor/method/FactorBinding.h"
#include "foundation/containers/StrArray.h"
#include "foundation/util/Utilities.h"
#include "imagefiles/ImageFiles.h"
#include "platform/MessageBox.h"
#include "raster/surface/sprite/Sprite.h"

namespace edit_object_create {

constexpr char kBadSize[] = "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x91\xE5\x82\xAB\x82\xB3\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\x81" "B\n1\x81`6000\x82\xCC\x94\xCD\x88\xCD\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";  // 指定された大きさが無効です。\n1～6000の範囲を指定してください。
constexpr char kAddFailed[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x92\xC7\x89\xC1\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // オブジェクトの追加に失敗しました。
constexpr char kNoSourceFile[] = "\x83R\x83s\x81[\x8C\xB3\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";  // コピー元のファイル名を指定してください。
constexpr char kNoLinkFile[] = "\x83\x8A\x83\x93\x83N\x90\xE6\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";  // リンク先のファイル名を指定してください。
constexpr char kCannotRead[] = "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";  // 指定されたファイルを読み込めませんでした。
constexpr char kCannotDrawHere[] = "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCD\x88\xC8\x89\xBA\x82\xCC\x97\x9D\x97R\x82\xC5\x95`\x89\xE6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\n\x95`\x89\xE6\x82\xC5\x82\xAB\x82\xE9\x82\xE6\x82\xA4\x82\xC9\x8AY\x93\x96\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x90\xDD\x92\xE8\x82\xF0\x8C\xA9\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n\n";  // 指定されたオブジェクトは以下の理由で描画できませんでした。\n描画できるように該当オブジェクトの設定を見直してください。\n\n
constexpr char kCannotDrawOther[] = "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xF0\x95`\x89\xE6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";  // 指定されたオブジェクトを描画できませんでした。
constexpr char kCannotReadObject[] = "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";  // 指定されたオブジェクトを読み込めませんでした。
constexpr char kClipboardFailed[] = "\x83N\x83\x8A\x83" "b\x83v\x83{\x81[\x83h\x82\xA9\x82\xE7\x89\xE6\x91\x9C\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";  // クリップボードから画像を読み込めませんでした。
constexpr char kNoMemory[] = "\x83\x81\x83\x82\x83\x8A\x82\xCC\x8Am\x95\xDB\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // メモリの確保に失敗しました。
constexpr char kContentFailed[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x93\xE0\x97" "e\x90\xDD\x92\xE8\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // オブジェクトの内容設定に失敗しました。
constexpr char kNoMemoryToAdd[] = "\x83\x81\x83\x82\x83\x8A\x95s\x91\xAB\x82\xCC\x82\xBD\x82\xDF\x81" "A\x92\xC7\x89\xC1\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";  // メモリ不足のため、追加できませんでした。
constexpr char kChangeFailed[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x95\xCF\x8DX\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // オブジェクトの変更に失敗しました。
constexpr char kChooseSource[] = "\x83R\x83s\x81[\x8C\xB3\x82\xCC\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xF0\x91I\x91\xF0\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";  // コピー元のオブジェクトを選択してください。

// The placeholder definitions an object starts from (the parser accepts the
// missing closing parenthesis of "Render(").
constexpr char kSizedDefinition[] = "Render(%d,%d,0,array(Fill(0,0,1,1,0,255))";
constexpr char kUnitDefinition[] = "Render(1,1,0,array(Fill(0,0,1,1,0,255))";
constexpr int32_t kMaxSide = 6000;
constexpr char kBitmapPaletteSection[] = "BitmapPalette";
constexpr char kOldBitmapPaletteSection[] = "BitmapPallet";

void Show(const char* text) { ShowMessageBox(text, platform::MB_OK); }

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A field read as a signed decimal number (blanks around it allowed); 0 for
// anything else, which every size check refuses.
int32_t ReadInteger(platform::IDialogControls& controls, int32_t id) {
    std::string text;
    if (!controls.GetText(id, text)) return 0;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t digits = i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{INT32_MAX} + 1) return 0;
    }
    if (i == digits) return 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i != text.size()) return 0;
    value = negative ? -value : value;
    return value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

// Width and height from two fields, each 1 to 6000; false after the message.
bool ReadSize(platform::IDialogControls& controls, int32_t widthId, int32_t heightId, int32_t& width,
              int32_t& height) {
    width = ReadInteger(controls, widthId);
    height = ReadInteger(controls, heightId);
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        Show(kBadSize);
        return false;
    }
    return true;
}

QDXObject* FindLiteral(CQDXCtrl& document, const char* name) { return document.FindObject(name, nullptr, "_PrevObject"); }

// The selected entry's text of a list; empty when none is selected.
std::string SelectedText(platform::IDialogControls& controls, int32_t id) {
    std::string text;
    if (!controls.GetItemText(id, controls.GetSelection(id), text)) text.clear();
    return text;
}

bool HoldsQuote(const char* text) noexcept { return std::strchr(text, '"') != nullptr; }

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
    QDXObject* object = FindLiteral(scene.document, name);
    if (object == nullptr) {
        Show(kAddFailed);
        return nullptr;
    }
    scene.RecordEdit(SC_Main::kJournalNewObject, name, 0, "", nullptr);
    return object;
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
        const std::string sourceName = SelectedText(controls, D::kSourceObjectList);
        QDXObject* source = sourceName.empty() ? nullptr : FindLiteral(document, sourceName.c_str());
        CStr_base<64> error;
        if (source == nullptr || !source->Render(false, &error)) {
            CStr_base<64> message(kCannotDrawHere);
            message.Append(error.GetText());
            Show(message.GetText());
            return nullptr;
        }
        const bool sourceIsBitmap = source->Kind == QDXObject::kBitmap;
        CStr_base<64> definition;
        definition.Format(kSizedDefinition, source->Canvas.GetWidth(), source->Canvas.GetHeight());
        if ((created = CreateRecorded(scene, name, definition.GetText())) == nullptr) return nullptr;
        // Found again: the insertion may have moved the document's objects.
        source = FindLiteral(document, sourceName.c_str());
        if (source == nullptr || !TakePicture(*created, source->Canvas)) {
            dialog.Revert();
            Show(kNoMemory);
            return nullptr;
        }
        if (sourceIsBitmap) dialog.CopyBitmapPalette(scene.documentSettings, sourceName.c_str(), name);
        return created;
    }

    if (controls.IsChecked(D::kSourceImage)) {
        std::string path;
        controls.GetText(D::kSourceImagePath, path);
        if (path.empty()) {
            Show(kNoSourceFile);
            return nullptr;
        }
        CSprite image;
        if (!LoadImageFile(path.c_str(), image)) {
            Show(kCannotRead);
            return nullptr;
        }
        if ((created = CreateRecorded(scene, name, kUnitDefinition)) == nullptr) return nullptr;
        if (!TakePicture(*created, image)) {
            dialog.Revert();
            Show(kContentFailed);
            return nullptr;
        }
        return created;
    }

    if (controls.IsChecked(D::kSourceDocument)) {
        std::string reference;
        controls.GetText(D::kSourceDocumentReference, reference);
        if (reference.empty()) {
            Show(kNoSourceFile);
            return nullptr;
        }
        // Destroyed on every way out.
        auto other = std::make_unique<CQDXCtrl>();
        other->SetObjectRenderer(document.GetObjectRenderer());
        CStr_base<64> sourceName;
        if (!D::LoadDocumentReference(reference.c_str(), *other, sourceName)) {
            Show(kCannotRead);
            return nullptr;
        }
        QDXObject* source = FindLiteral(*other, sourceName.GetText());
        if (source == nullptr || !source->Render(false, nullptr)) {
            Show(kCannotDrawOther);
            return nullptr;
        }
        if ((created = CreateRecorded(scene, name, kUnitDefinition)) == nullptr) return nullptr;
        if (!TakePicture(*created, source->Canvas)) {
            dialog.Revert();
            Show(kNoMemoryToAdd);
            return nullptr;
        }
        if (source->Kind == QDXObject::kBitmap) {
            CIniExCtrl_base<32, 32, 64> settings;
            ReadDocumentSettings(*other, settings);
            dialog.CopyBitmapPalette(settings, sourceName.GetText(), name);
        }
        return created;
    }

    if (controls.IsChecked(D::kSourceClipboard)) {
        IClipboardBitmap* clipboard = dialog.Owner->GetEditorShell().GetClipboardBitmap();
        CSprite picture;
        if (clipboard == nullptr || !LoadFromClipboard(picture, *clipboard)) {
            Show(kClipboardFailed);
            return nullptr;
        }
        if ((created = CreateRecorded(scene, name, kUnitDefinition)) == nullptr) return nullptr;
        if (!TakePicture(*created, picture)) {
            dialog.Revert();
            Show(kChangeFailed);
            return nullptr;
        }
        return created;
    }

    // A blank, transparent canvas of the size asked for.
    int32_t width = 0;
    int32_t height = 0;
    if (!ReadSize(controls, D::kBitmapWidth, D::kBitmapHeight, width, height)) return nullptr;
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
    Scene().RecordEdit(SC_Main::kJournalModMetaEntry, destinationKey.GetText(), 0, replaced.GetText(), nullptr);
    settings.SetString(destinationKey.GetText(), copied.GetText());
    return true;
}

void CEditObjectDlg::Revert() {
    SC_Main& scene = Scene();
    if (scene.Undo()) scene.redoJournal.PopBack();
}

// ---------------------------------------------------------------------------
// New mode

bool CEditObjectDlg::CreateObject(platform::IDialogControls& controls, const char* name, Operation operation) {
    using namespace edit_object_create;
    if (Owner == nullptr) return false;
    SC_Main& scene = Scene();
    CQDXCtrl& document = scene.document;
    CStr_base<64> definition;
    QDXObject* created = nullptr;

    switch (operation) {
        case Operation::Vector: {
            int32_t width = 0;
            int32_t height = 0;
            if (!ReadSize(controls, kVectorWidth, kVectorHeight, width, height)) return false;
            definition.Format(kSizedDefinition, width, height);
            if (!document.AddObjectFromText(name, definition.GetText())) {
                Show(kAddFailed);
                return false;
            }
            created = FindLiteral(document, name);
            if (created == nullptr) return false;
            created->FastDraw = !controls.IsChecked(kHighQuality);
            scene.RecordEdit(SC_Main::kJournalNewObject, name, 0, "", nullptr);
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
            if (HoldsQuote(path.c_str())) {
                Show(kCannotRead);
                return false;
            }
            if (!document.AddObjectFromText(name, kUnitDefinition)) {
                Show(kAddFailed);
                return false;
            }
            created = FindLiteral(document, name);
            if (created == nullptr || !LoadLinkedImage(path.c_str(), created->Canvas)) {
                document.DeleteObject(name);
                Show(kCannotRead);
                return false;
            }
            scene.RecordEdit(SC_Main::kJournalNewObject, name, 0, "", nullptr);
            created->Factors.RemoveAll();
            created->LinkPath.Assign(path.c_str());
            created->Kind = QDXObject::kImageLink;
            created->RenderState = QDXObject::kImageReady;
            break;
        }
        case Operation::DocumentLink: {
            std::string reference;
            controls.GetText(kLinkDocumentReference, reference);
            if (reference.empty()) {
                Show(kNoSourceFile);
                return false;
            }
            // Only a reference that cuts into a file and an object at its one
            // "?", and holds no quote, can be stored and drawn again.
            CStr_base<64> file;
            CStr_base<64> object;
            if (HoldsQuote(reference.c_str()) || !SplitDocumentReference(reference.c_str(), file, object)) {
                Show(kCannotRead);
                return false;
            }
            definition.Assign("QDXLinkPath(\"").Append(reference.c_str()).Append("\")");
            CStr_base<64> scratch;
            definition.ReplaceAll("\\", "\\\\", scratch);
            if (!document.AddObjectFromText(name, definition.GetText())) {
                Show(kAddFailed);
                return false;
            }
            if (!document.RenderObject(name, nullptr, false, nullptr)) {
                document.DeleteObject(name);
                Show(kCannotRead);
                return false;
            }
            created = FindLiteral(document, name);
            if (created == nullptr) return false;
            scene.RecordEdit(SC_Main::kJournalNewObject, name, 0, "", nullptr);
            created->RenderState = QDXObject::kImageReady;
            break;
        }
        case Operation::CopyObject: {
            const std::string sourceName = SelectedText(controls, kCopyObjectList);
            QDXObject* source = sourceName.empty() ? nullptr : FindLiteral(document, sourceName.c_str());
            if (source == nullptr) {
                Show(kChooseSource);
                return false;
            }
            CStr_base<16384> text;
            if (!source->WriteText(text)) {
                Show(kAddFailed);
                return false;
            }
            created = CreateRecorded(scene, name, text.GetText());
            if (created == nullptr) return false;
            if (created->Kind == QDXObject::kBitmap)
                CopyBitmapPalette(scene.documentSettings, sourceName.c_str(), name);
            break;
        }
        case Operation::CopyOtherDocument: {
            std::string reference;
            controls.GetText(kCopyDocumentReference, reference);
            if (reference.empty()) {
                Show(kNoSourceFile);
                return false;
            }
            auto other = std::make_unique<CQDXCtrl>();
            other->SetObjectRenderer(document.GetObjectRenderer());
            CStr_base<64> sourceName;
            if (!LoadDocumentReference(reference.c_str(), *other, sourceName)) {
                Show(kCannotRead);
                return false;
            }
            QDXObject* source = FindLiteral(*other, sourceName.GetText());
            if (source == nullptr) {
                Show(kCannotReadObject);
                return false;
            }
            // Taken as it is: names its factors use and relative link paths
            // keep meaning what they say in the edited document.
            CStr_base<16384> text;
            if (!source->WriteText(text)) {
                Show(kAddFailed);
                return false;
            }
            created = CreateRecorded(scene, name, text.GetText());
            if (created == nullptr) return false;
            if (created->Kind == QDXObject::kBitmap) {
                CIniExCtrl_base<32, 32, 64> settings;
                ReadDocumentSettings(*other, settings);
                CopyBitmapPalette(settings, sourceName.GetText(), name);
            }
            break;
        }
        case Operation::None:
            return false;
    }

    Object = FindLiteral(document, name);
    document.InvalidateDependents(name);
    scene.BuildObjectList();
    return true;
}
