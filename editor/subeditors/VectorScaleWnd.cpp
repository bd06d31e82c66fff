/*
 * Edits the coordinate and thickness scales of a vector object through fields bound straight to
 * the object's scale values, so a drag or a typed value changes the object at once. Open binds the
 * fields and keeps the object's text. Each frame, Process collects the fields' change marks,
 * copies the x scale onto the y scale, and journals a record built from the kept text, then sets
 * `changed`. The popup shuts through CloseSteps on a click in the close button or when the base
 * Process clears bit 0. Any pending change is journalled first.
 */
#include "editor/subeditors/VectorScaleWnd.h"

#include "document/model/QDXObject.h"
#include "editor/Scene.h"
#include "host/InputMgr.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

constexpr uint32_t kInputClick = 0;

constexpr char kCoordinate[] = "\x8D\xC0\x95W";  // 座標
constexpr char kThickness[] = "\x91\xBE\x82\xB3";  // 太さ
constexpr char kTitle[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x94{\x97\xA6";  // オブジェクト倍率
constexpr char kClose[] = "\x95\xC2\x82\xB6\x82\xE9";  // 閉じる

}  // namespace

QRKWVectorScaleWnd::QRKWVectorScaleWnd(SC_Main& scene)
    : QRKWSubEditorPopup(scene), CoordinateField(scene), YScaleField(scene), ThicknessField(scene) {}

bool QRKWVectorScaleWnd::Setup() {
    struct Row {
        QRKWEditWnd1* field;
        const char* label;
    };
    // YScaleField gets the same step and range as the two shown fields, with an empty label,
    // although Create never makes a window for it.
    for (const Row& r : {Row{&CoordinateField, kCoordinate}, Row{&YScaleField, ""}, Row{&ThicknessField, kThickness}}) {
        QRKWEditWnd1& f = *r.field;
        f.SetLabel(r.label);
        f.SetUnit(2);
        f.SetStep(0.01);
        f.Min = 0.01;
        f.Max = 100.0;
        f.BoundInt = nullptr;
        f.BoundDouble = nullptr;
        f.BoundByte = nullptr;
        f.ZoomScaledDrag = false;
    }
    changed = 0;
    return true;
}

bool QRKWVectorScaleWnd::Create(int32_t x, int32_t y, int32_t w, int32_t h, CQRKWndMgr* manager, IQRKWnd* parent,
                                int32_t linkType) {
    Setup();
    if (!CreatePopupWindow(x, y, w, h, manager, parent, linkType)) return false;
    constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
    if (!CoordinateField.NewWindow(5, 30, 190, 23, manager, this, kQRKLinkChild, kCopy, 0, true, 128) ||
        !ThicknessField.NewWindow(5, 55, 190, 23, manager, this, kQRKLinkChild, kCopy, 0, true, 128)) {
        Close();
        return false;
    }
    redraw = 1;
    return true;
}

bool QRKWVectorScaleWnd::Open(QDXObject* opened) {
    if (opened == nullptr || !BeginOpen(false)) return false;
    object = opened;
    CoordinateField.BoundDouble = &opened->ScaleX;
    YScaleField.BoundDouble = &opened->ScaleY;
    ThicknessField.BoundDouble = &opened->ScaleThickness;
    CoordinateField.SetValue(opened->ScaleX);
    YScaleField.SetValue(opened->ScaleY);
    ThicknessField.SetValue(opened->ScaleThickness);
    // A change left from the last opening is not an edit of this object.
    CoordinateField.Changed = YScaleField.Changed = ThicknessField.Changed = 0;
    m_scene.drawWnd.redrawRequest = 1;
    // When the object cannot write its text, the kept text is cleared instead of keeping the
    // previous opening's text.
    if (!opened->WriteText(openingText)) openingText.Assign("");
    changed = 0;
    return true;
}

bool QRKWVectorScaleWnd::TakeFieldChanges() {
    const bool coordinate = CoordinateField.Changed != 0;
    const bool thickness = ThicknessField.Changed != 0;
    CoordinateField.Changed = 0;
    ThicknessField.Changed = 0;
    // The two coordinate scales always move together.
    if (coordinate && object != nullptr) object->ScaleY = object->ScaleX;
    return coordinate || thickness;
}

void QRKWVectorScaleWnd::Journal() {
    if (object == nullptr) return;
    m_scene.RecordEdit(journal::ModObjectRecord(object->Name.GetText(), openingText.GetText()),
                       journal::Tag::kObjectScale);
    redraw = 1;
    // `changed` stays set for the factor list to take; `redraw` repaints the popup on the next
    // frame.
    changed = 1;
}

void QRKWVectorScaleWnd::CloseEditor() {
    if (open == 0) return;
    // A drag or typing in a field ends first: what it changed is journalled
    // with the rest.
    for (QRKWEditWnd1* field : {&CoordinateField, &YScaleField, &ThicknessField}) field->EndInteraction();
    if (TakeFieldChanges()) Journal();
    CloseSteps();
}

int32_t QRKWVectorScaleWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                    bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || !m_visible) return result;
    // Bit 0 of the base result keeps the popup alive. When it is clear, the else branch journals
    // any last change and the popup closes.
    if ((result & 1) != 0) {
        tagPOINT point = mouse;
        ParentToClient(&point);
        // Changes are collected before the close test, so an edit made in the same frame as the
        // closing click is still journalled.
        const bool edited = TakeFieldChanges();
        // The hit box 135..189 by 85..109, in client coordinates, is the button PaintPopup draws
        // at (135, 85)-(190, 109). The click is taken only while this popup has the focus.
        const bool closeClicked = focus == this && input != nullptr && input->TakePressedOrDouble(kInputClick) &&
                                  point.x >= 135 && point.x <= 189 && point.y >= 85 && point.y <= 109;
        if (edited) Journal();
        if (!closeClicked) {
            if (redraw && drawFrame) PaintPopup();
            return result;
        }
    } else if (TakeFieldChanges()) {
        // A drag that the focus loss ended reports its last change now; it
        // is journalled before the popup goes.
        Journal();
    }
    CloseSteps();
    return 0;
}

void QRKWVectorScaleWnd::PaintPopup() {
    // With no cache image nothing is painted and `redraw` stays set, so painting is tried again on
    // the next frame.
    if (!GetCache().HasImage()) return;
    PaintBackground();
    PaintText(kTitle, 5, 5, 190, 23);
    PaintButton(135, 85, 190, 109, 22, kClose, 86);
    Invalidate();
    redraw = 0;
}
