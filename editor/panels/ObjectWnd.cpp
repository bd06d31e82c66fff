// The object window: its operations menu, the per-frame procedure (the object
// pick, the menu entry, the clicks), the deletion of the current object and
// its painting.
#include "editor/panels/ObjectWnd.h"

#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "editor/method/FactorBinding.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/FrameRect.h"
#include "editor/panels/PanelLists.h"
#include "foundation/util/Utilities.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "platform/MessageBox.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

constexpr const char* kMenuTexts[QRKWObjectWnd::kMenuRows] = {
    "\x92\xC7\x89\xC1",                                  // 追加
    "\x90\xDD\x92\xE8\x95\xCF\x8DX",                     // 設定変更
    "\x88\xCB\x91\xB6\x8A\xD6\x8CW\x83\x8A\x83X\x83g",  // 依存関係リスト
    "\x82\xB1\x82\xEA\x82\xF0\x8D\xED\x8F\x9C",          // これを削除
};

constexpr char kOperationsLabel[] = "\x91\x80\x8D\xEC";  // 操作

// "Master オブジェクトを削除することはできません。"
constexpr char kMasterNotDeletable[] =
    "Master \x83I\x83u\x83W\x83""F\x83N\x83g\x82\xF0\x8D\xED\x8F\x9C\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xCD\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81""B";
// "このオブジェクトを削除することはできません。"
constexpr char kObjectNotDeletable[] =
    "\x82\xB1\x82\xCC\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xF0\x8D\xED\x8F\x9C\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xCD"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81""B";

// "このオブジェクトの設定を変更することはできません。"
constexpr char kObjectNotChangeable[] =
    "\x82\xB1\x82\xCC\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xCC\x90\xDD\x92\xE8\x82\xF0\x95\xCF\x8DX\x82\xB7"
    "\x82\xE9\x82\xB1\x82\xC6\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81""B";

// The name field and the "操作" button of the header row (y 5..29).
constexpr int32_t kHeaderTop = 5;
constexpr int32_t kHeaderBottom = 29;
constexpr int32_t kNameLeft = 5;
constexpr int32_t kNameRight = 154;
constexpr int32_t kButtonLeft = 155;
constexpr int32_t kButtonRight = 194;


}  // namespace

const char* QRKWObjectWnd::MenuText(int32_t row) noexcept {
    return row >= 0 && row < kMenuRows ? kMenuTexts[row] : nullptr;
}

bool QRKWObjectWnd::Setup() {
    // The menu marks no row as chosen: the cursor frame alone shows where
    // the user is.
    QRKWPanelListStyle style = m_scene.PanelListStyle();
    style.selectedRow = nullptr;
    QRKWSpriteIconList& list = menuWnd.GetList();
    ConfigurePanelList(list, style, true, 1);
    for (const char* text : kMenuTexts) AddTextRow(list, text, 0, 150, -1);
    return true;
}

bool QRKWObjectWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                              IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                              bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    if (!menuWnd.CreateFramed(40, 5, 155, 118, 5, 5, 145, 108, manager, this, kQRKLinkAttached,
                              draw_mode::Code(draw_mode::kCopy), draw_mode::Code(draw_mode::kAlpha), 0, false, 128,
                              128)) {
        Close();
        return false;
    }
    return true;
}

int32_t QRKWObjectWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                               bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || m_manager == nullptr) return result;
    tagPOINT point = mouse;
    ParentToClient(&point);

    if (mode == kListOpen) {
        FollowObjectList();
    } else if (mode == kMenuOpen) {
        FollowMenu();
    }

    // A click, not the focus alone: the focus comes back to this window when
    // a popup it opened hides, with the mouse often still over the header
    // (the object list opens over it), and would open the list again at once.
    if (mode == kIdle && focus == this && input != nullptr && point.y >= kHeaderTop && point.y <= kHeaderBottom &&
        point.x >= kNameLeft && point.x <= kButtonRight && input->TakePressedOrDouble(kInputClick))
        Click(point.x);

    if (redraw && drawFrame) PaintPanel();
    return result;
}

void QRKWObjectWnd::FollowObjectList() {
    SC_Main& scene = m_scene;
    if (!scene.ActivateObjectListRow()) {
        QRKWSpriteIconList& list = scene.objectListPopup.GetList();
        if (!list.cancelled) return;
        list.cancelled = false;
    } else {
        CStr_base<64> picked;
        if (scene.GetSelectedObjectName(&picked) && picked != currentObject.GetText()) {
            // A name that no longer names an object (the document changed
            // under the open list) changes nothing.
            if (QDXObject* object = scene.document.FindObject(picked.GetText()); object != nullptr) {
                const QDXObject* current = scene.document.FindObject(currentObject.GetText());
                if (current != nullptr && current->Kind == QDXObject::kBitmap) scene.methodWnd.SaveBitmapPalette();
                scene.factorWnd.AttachObject(object);
                SetCurrentObject(picked.GetText());
                scene.UpdateFactorWndVisibility();
            }
        }
        scene.targetSlot = -1;
    }
    scene.objectPickRequester = nullptr;
    mode = kIdle;
    scene.drawWnd.redrawRequest = 1;
}

void QRKWObjectWnd::FollowMenu() {
    QRKWSpriteIconList& list = menuWnd.GetList();
    if (list.decided) {
        list.decided = false;
        const QDXObject* current = m_scene.document.FindObject(currentObject.GetText());
        if (current != nullptr && current->Kind == QDXObject::kBitmap) m_scene.methodWnd.SaveBitmapPalette();
        switch (menuWnd.GetFirstSelected()) {
            case kMenuAdd: AddObject(); break;
            case kMenuSettings: ChangeCurrentObject(); break;
            case kMenuDependencies: ShowDependencies(); break;
            case kMenuDelete: DeleteCurrentObject(); break;
            default: break;
        }
        redraw = 1;
        mode = kIdle;
    } else if (list.cancelled) {
        list.cancelled = false;
        mode = kIdle;
    }
}

void QRKWObjectWnd::Click(int32_t x) {
    SC_Main& scene = m_scene;
    if (x >= kNameLeft && x <= kNameRight) {
        if (scene.objectPickRequester != nullptr) return;
        scene.OpenObjectListAt(currentObject.GetText(), -1, 0);
        scene.objectPickRequester = this;
        mode = kListOpen;
        scene.objectListPopup.Popup();
        scene.drawWnd.redrawRequest = 1;
        return;
    }
    if (x >= kButtonLeft && x <= kButtonRight) {
        mode = kMenuOpen;
        menuWnd.MoveWindow(m_x + 40, m_y + 5);
        menuWnd.Popup();
    }
}

bool QRKWObjectWnd::AddObject() {
    SC_Main& scene = m_scene;
    // The dialog may copy the current bitmap: it must see it as it is, not
    // with a selection or paste that was never committed.
    scene.SettleEditor();
    CStr_base<64> name;
    if (!scene.Shell().RunObjectDialog(nullptr, name)) return false;
    QDXObject* object = scene.document.FindObject(name.GetText());
    if (object == nullptr) return false;
    Show(*object);
    return true;
}

bool QRKWObjectWnd::ChangeCurrentObject() {
    SC_Main& scene = m_scene;
    QDXObject* object = scene.document.FindObject(currentObject.GetText());
    if (object == nullptr) return false;
    if (object->Kind == QDXObject::kBuiltIn) {
        ShowMessageBox(kObjectNotChangeable, platform::MB_OK);
        return false;
    }
    // What the dialog records and changes is the object as the user sees it
    // at rest: a floating paste ends first, or releasing it later would put
    // the old pixels over the dialog's new picture.
    scene.SettleEditor();
    // The name shown, kept apart: the dialog may rename the object.
    const CStr_base<64> before(currentObject);
    CStr_base<64> name;
    if (!scene.Shell().RunObjectDialog(object, name)) return false;
    object = scene.document.FindObject(name.GetText());
    if (object == nullptr) return false;
    if (object->Kind == QDXObject::kBitmap && before != name.GetText()) MoveBitmapPalette(before.GetText(), name.GetText());
    Show(*object);
    if (!object->IsReadyBitmap()) object->RenderState = QDXObject::kNotDrawn;
    return true;
}

bool QRKWObjectWnd::ShowDependencies() {
    QDXObject* object = m_scene.document.FindObject(currentObject.GetText());
    if (object == nullptr) return false;
    m_scene.Shell().RunDependencyDialog(*object);
    return true;
}

void QRKWObjectWnd::Show(QDXObject& object) {
    SC_Main& scene = m_scene;
    scene.OpenObjectListAt(object.Name.GetText(), -1, 0);
    SetCurrentObject(object.Name.GetText());
    scene.factorWnd.AttachObject(&object);
    scene.UpdateFactorWndVisibility();
    scene.drawWnd.repredictRequest = 1;
    scene.drawWnd.redrawRequest = 1;
}

void QRKWObjectWnd::MoveBitmapPalette(const char* from, const char* to) {
    SC_Main& scene = m_scene;
    CIniExCtrl_base<32, 32, 64>& settings = scene.documentSettings;
    EnsureBitmapPaletteSection(settings);
    CStr_base<64> oldKey;
    CStr_base<64> newKey;
    BitmapPaletteKey(from, oldKey);
    BitmapPaletteKey(to, newKey);
    const CStr_base<64>* oldValue = settings.FindValue(oldKey.GetText());
    const CStr_base<64> moved(oldValue != nullptr ? oldValue->GetText() : "");
    const CStr_base<64>* newValue = settings.FindValue(newKey.GetText());
    const CStr_base<64> replaced(newValue != nullptr ? newValue->GetText() : "");
    scene.RecordEdit(journal::MetaEntryRecord(oldKey.GetText(), moved.GetText()));
    scene.RecordEdit(journal::MetaEntryRecord(newKey.GetText(), replaced.GetText()));
    settings.SetString(newKey.GetText(), moved.GetText());
    settings.SetString(oldKey.GetText(), "");
}

bool QRKWObjectWnd::DeleteCurrentObject() {
    SC_Main& scene = m_scene;
    CQDXCtrl& document = scene.document;
    redraw = 1;
    // The name is kept apart: the current name changes before the end.
    const CStr_base<64> name(currentObject);
    if (name == SC_Main::kMasterName) {
        ShowMessageBox(kMasterNotDeletable, platform::MB_OK);
        return false;
    }
    QDXObject* object = document.FindObject(name.GetText());
    if (object == nullptr) return false;
    if (object->Kind == QDXObject::kBuiltIn) {
        ShowMessageBox(kObjectNotDeletable, platform::MB_OK);
        return false;
    }

    // The draw area may hold the bitmap as its temporary object, with a paste
    // floating over it: both are settled while the object still exists, or
    // the next factor selection would copy the saved canvas into freed memory.
    scene.SettleEditor();

    CStr_base<16384> definition;
    object->WriteText(definition);
    scene.RecordEdit(journal::DelObjectRecord(name.GetText(), definition.GetText()));

    // The pen palette goes with the object; the key stays, emptied, so that
    // taking the deletion back can restore its value. A key that was never
    // written has nothing to take back.
    CIniExCtrl_base<32, 32, 64>& settings = scene.documentSettings;
    EnsureBitmapPaletteSection(settings);
    CStr_base<64> key;
    BitmapPaletteKey(name.GetText(), key);
    if (const CStr_base<64>* value = settings.FindValue(key.GetText()); value != nullptr) {
        const CStr_base<64> before(*value);
        scene.RecordEdit(journal::MetaEntryRecord(key.GetText(), before.GetText()));
        settings.SetString(key.GetText(), "");
    }

    document.InvalidateDependents(name.GetText());
    // Nothing may point into the object once it is gone: the method
    // editor's binding and the editor preview's edited factor and set of
    // affected objects are rebuilt by the next binding.
    scene.ForgetObject(object);
    document.DeleteObject(name.GetText());

    scene.BuildObjectList();
    SetCurrentObject(SC_Main::kMasterName);
    scene.factorWnd.AttachObject(document.FindObject(SC_Main::kMasterName));
    scene.UpdateFactorWndVisibility();
    scene.drawWnd.redrawRequest = 1;
    return true;
}

void QRKWObjectWnd::PaintPanel() {
    CSprite& cache = m_cache;
    if (!cache.HasImage()) return;
    CQRKTileFontCore& font = m_scene.Host().GetTileFont();
    m_scene.defaultFrame.DrawFrame(0, 0, cache, 200, 35);
    bar_paint::GreyField(cache, 5, 5, 155, 25);
    CStr_base<64> name;
    bar_paint::EscapePercent(currentObject.GetText(), name);
    bar_paint::Text(font, cache, name.GetText(), 5, 5, 155, 25);
    // The button: a black frame (156, 6)-(194, 29) around a grey field.
    DrawFrameRectOnSprite(cache, 2496, 96, 3104, 464, 32, 0, 0, nullptr, 255);
    bar_paint::GreyField(cache, 157, 7, 36, 22);
    bar_paint::Text(font, cache, kOperationsLabel, 157, 6, 36, 23);
    redraw = 0;
    Invalidate();
}
