// The method editor's frame: the clicks on its header rows, the category,
// type and option lists with what a picked row does to the factor, the
// object-list pick, the value drag of the whole factor, the text edit, the
// size-fit keys and the poll of the pooled widgets' changes.
//
// Every change is written straight into the factor record and committed at
// once (CommitFactorEdit) with a short tag that names its source; commits in
// a row with one tag merge into one undo step. The widgets' changes of one
// frame make one commit, tagged by the last widget found.
//
// The value drag and the text edit count as open interactions of the main
// dialog (its busy count) and the drag hides and pins the cursor; both are
// held by guards that give them back on every way out: the button released,
// the focus lost, DropInteraction, the editor's destruction.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/EditorInputs.h"
#include "editor/MoveSteps.h"
#include "editor/Scene.h"
#include "editor/method/ClickTargets.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "foundation/util/Saturate.h"
#include "host/InputMgr.h"

namespace {

// Logical inputs read here.
namespace in = editor_input;

// What each popup state shows and what a pick in it does.
enum class PickEffect : uint8_t { kCategory, kType, kStepType, kPointMode, kOption, kExInfoMode };

struct PopupState {
    // The state, the list and, for a type list, the kind row's target that
    // opens it (the other lists are opened from rows of their own).
    QRKWFactorMethodWnd::TypeListPopup popup;
    PickEffect effect;
    FactorTypeList types;  // kType
    journal::MergeTag tag;
};

// The tag of a pick in list n: "ml1" ... "ml16".
constexpr journal::MergeTag ListTag(int32_t n) { return {journal::Tag::kTypeList, n}; }

using M = QRKWFactorMethodWnd;
constexpr MethodTarget kNarrow = MethodTarget::kKindRow, kWide = MethodTarget::kKindRowWide,
                       kShapeRow = MethodTarget::kKindRowShape;
constexpr PopupState kPopupStates[] = {
    {{M::kCategoryPopup, &M::CategoryList, kNarrow}, PickEffect::kCategory, FactorTypeList::kDraw, ListTag(1)},
    {{M::kDrawTypePopup, &M::DrawTypeList, kNarrow}, PickEffect::kType, FactorTypeList::kDraw, ListTag(2)},
    {{M::kShapeTypePopup, &M::ShapeTypeList, kShapeRow}, PickEffect::kType, FactorTypeList::kShape, ListTag(3)},
    {{M::kShapeAlphaTypePopup, &M::ShapeAlphaTypeList, kShapeRow}, PickEffect::kType, FactorTypeList::kShapeAlpha, journal::Tag::kShapeAlphaList},
    {{M::kStepTypePopup, &M::StepTypeList, kNarrow}, PickEffect::kStepType, FactorTypeList::kDraw, ListTag(4)},
    {{M::kGradientTypePopup, &M::GradientTypeList, kNarrow}, PickEffect::kType, FactorTypeList::kGradient, ListTag(5)},
    {{M::kPointModePopup, &M::PointModeList, kNarrow}, PickEffect::kPointMode, FactorTypeList::kDraw, ListTag(6)},
    {{M::kFillTypePopup, &M::FillTypeList, kWide}, PickEffect::kType, FactorTypeList::kFill, ListTag(7)},
    {{M::kEffectTypePopup, &M::EffectTypeList, kNarrow}, PickEffect::kType, FactorTypeList::kEffect, ListTag(8)},
    {{M::kTextTypePopup, &M::TextTypeList, kWide}, PickEffect::kType, FactorTypeList::kText, ListTag(9)},
    {{M::kBlendTypePopup, &M::BlendTypeList, kWide}, PickEffect::kType, FactorTypeList::kBlend, ListTag(10)},
    {{M::kSpecialTypePopup, &M::SpecialTypeList, kNarrow}, PickEffect::kType, FactorTypeList::kSpecial, ListTag(11)},
    {{M::kColorSpaceTypePopup, &M::ColorSpaceTypeList, kNarrow}, PickEffect::kType, FactorTypeList::kColorSpace, ListTag(12)},
    {{M::kChannelTypePopup, &M::ChannelTypeList, kNarrow}, PickEffect::kType, FactorTypeList::kChannel, ListTag(13)},
    {{M::kColorModelPopup, &M::ColorModelList, kNarrow}, PickEffect::kOption, FactorTypeList::kDraw, ListTag(14)},
    {{M::kOperandModePopup, &M::OperandModeList, kNarrow}, PickEffect::kOption, FactorTypeList::kDraw, ListTag(15)},
    {{M::kColorSpaceOpTypePopup, &M::ColorSpaceOpTypeList, kNarrow}, PickEffect::kType, FactorTypeList::kColorSpaceOp,
     ListTag(16)},
    {{M::kExInfoModePopup, &M::DrawTypeList, kNarrow}, PickEffect::kExInfoMode, FactorTypeList::kDraw, journal::Tag::kExInfoMode},
};

const PopupState* FindPopupState(int32_t state) noexcept {
    for (const PopupState& p : kPopupStates)
        if (p.popup.state == state) return &p;
    return nullptr;
}


// The first four x and y values times 16, saturated: kinds from 200 on hold
// whole pixels up to 2^31 - 1 read from a document.
template <class Apply>
void ForGeometry(QDXFactor& f, Apply apply) {
    apply(f.X1), apply(f.X2), apply(f.X3), apply(f.X4), apply(f.Y1), apply(f.Y2), apply(f.Y3), apply(f.Y4);
}
void ScaleGeometryUp(QDXFactor& f) {
    ForGeometry(f, [](auto& v) { v = SaturateToInt32(int64_t{int32_t(v)} * 16); });
}
void ScaleGeometryDown(QDXFactor& f) {
    ForGeometry(f, [](auto& v) { v = int32_t(v) / 16; });
}


}  // namespace

void QRKWFactorMethodWnd::SelectOnlyOrNone(QRKWTempListWindow<QRKWFrame>& window, int32_t row) {
    QRKWSpriteIconList& list = window.GetList();
    if (row >= 0 && row < list.GetRowCount()) {
        list.SelectOnly(row);
        return;
    }
    for (int32_t first = list.GetFirstSelected(); first >= 0; first = list.GetFirstSelected())
        if (!list.SetSelected(first, false)) break;
}

// ---------------------------------------------------------------------------
// The frame

int32_t QRKWFactorMethodWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                     bool drawFrame) {
    const int32_t result = ProcessEditor(input, focus, mouse, origin, drawFrame);
    // The fields were processed (and painted) before the editing above set
    // the values they show: they paint those in this frame, not the next.
    if (drawFrame) {
        for (QRKWEditWnd1& field : EditWnd1Pool)
            if (field.IsVisible()) field.PaintPending();
        for (QRKWEditWnd2& field : EditWnd2Pool)
            if (field.IsVisible()) field.PaintPending();
    }
    return result;
}

int32_t QRKWFactorMethodWnd::ProcessEditor(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                           bool drawFrame) {
    int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    const bool hasFocus = focus == this;
    if (hasFocus) result |= 1;
    if (!m_active || m_manager == nullptr || input == nullptr) return result;
    // The area tools own the frame while one runs, whatever the object; a
    // bitmap shows its pen panel, the other objects without factors their
    // bare frame (BitmapToolPanel.cpp, BitmapPenPanel.cpp).
    if (m_scene.GetBitmapTool() != SC_Main::BitmapTool::kIdle) {
        tagPOINT point = mouse;
        ParentToClient(&point);
        ProcessBitmapTools(*input, point, hasFocus, drawFrame);
        return result;
    }
    if (m_object == nullptr) return result;
    if (m_object->Kind != QDXObject::kVector) {
        tagPOINT point = mouse;
        ParentToClient(&point);
        ProcessOtherObject(*input, point, hasFocus, drawFrame);
        return result;
    }
    // The editor is inert while the palette editor is open.
    if (m_scene.paletteWnd.IsShown() || m_factor == nullptr) return result;

    tagPOINT point = mouse;
    ParentToClient(&point);
    const bool overDragBox = HitsMethodTarget(MethodTarget::kDragBox, point.x, point.y);
    if (overDragBox != HoverDragBox) {
        HoverDragBox = overDragBox;
        m_redraw = true;
    }

    ProcessElementRows(*input, point);
    ProcessSizeFitKeys(*input);
    ProcessGridSelectKey(*input);

    switch (Interaction) {
    case kIdle:
        if (hasFocus && input->TakePressedOrDouble(in::kLeftButton)) ClickIdle(point.x, point.y);
        break;
    case kSourceObjectPick:
    case kTemplateNamePick + 1: case kTemplateNamePick + 2: case kTemplateNamePick + 3: case kTemplateNamePick + 4:
    case kTargetNamePick + 1: case kTargetNamePick + 2: case kTargetNamePick + 3: case kTargetNamePick + 4:
        StepObjectListPick();
        break;
    case kValueDragByMouse:
    case kValueDragByKeys:
        StepValueDrag(*input, hasFocus);
        break;
    case kTextEditing:
        StepTextEdit();
        break;
    default:
        StepListPopup();
        break;
    }

    if (IsPathKind(m_factor->Kind) && input->TakePressed(in::kSpace)) {
        InsertPathStepAfter(SelectedRow);
        m_redraw = true;
        BuildParameterRows();
        RebuildRows = false;
    }

    // The popup colour editor of a gradient point writes PointColor; the
    // point takes it before the change is committed, so that the render and
    // the journal see the colour just set.
    SyncPointColor(*m_factor);
    PollWidgetChanges();

    if (RebuildRows) {
        BuildParameterRows();
        RebuildRows = false;
        m_redraw = true;
    }
    if (m_redraw && drawFrame) DrawPanel();
    return result;
}

void QRKWFactorMethodWnd::PollWidgetChanges() {
    journal::MergeTag tag;
    bool changed = false;
    const auto take = [&](auto& flag, journal::Tag pool, int32_t i) {
        if (!flag) return;
        flag = {};
        tag = journal::MergeTag(pool, i);
        changed = true;
    };
    for (int32_t i = 0; i < kEditWnd1Count; ++i) {
        take(EditWnd1Pool[i].Changed, journal::Tag::kNumericField, i);
        if (i < kEditWnd2Count) take(EditWnd2Pool[i].Changed, journal::Tag::kPairField, i);
        if (i < kColorWndCount) take(ColorWndPool[i].Changed, journal::Tag::kColourEditor, i);
        if (i < kHSVLWndCount) take(HSVLWndPool[i].Changed, journal::Tag::kHSVLEditor, i);
    }
    if (!changed) return;
    CommitFactorEdit(tag, false);
    m_redraw = true;
}

// ---------------------------------------------------------------------------
// The size-fit keys

void QRKWFactorMethodWnd::ProcessSizeFitKeys(CQRKInputMgr& input) {
    QDXFactor& f = *m_factor;
    // A kind without the pair rows leaves the fields unbound: then the key
    // writes nothing, and commits nothing (an empty undo step otherwise).
    const auto setPair = [](QRKWEditWnd2& pair, int32_t a, int32_t b) {
        pair.SetIntValue1(a);
        pair.SetIntValue2(b);
        if (pair.BoundInt1 != nullptr) *pair.BoundInt1 = a;
        if (pair.BoundInt2 != nullptr) *pair.BoundInt2 = b;
        return pair.BoundInt1 != nullptr || pair.BoundInt2 != nullptr;
    };
    if ((RowFlags & 0x40005u) == 0x40005u && input.TakePressed(in::kM)) {
        const bool origin = setPair(EditWnd2Pool[0], 0, 0);
        const bool size = setPair(EditWnd2Pool[2], m_object->Width, m_object->Height);
        if (origin || size) CommitFactorEdit(journal::Tag::kFitSize, false);
        m_redraw = true;
    }
    const bool referencing = IsObjectReferencingFactorType(f);
    if (referencing && input.PeekPressed(in::kN)) {
        if (const QDXObject* source = m_scene.document.FindObject(f.SourceName.GetText()); source != nullptr) {
            input.TakePressed(in::kN);
            if (setPair(EditWnd2Pool[2], source->Width, source->Height)) CommitFactorEdit(journal::Tag::kFitSize2, false);
            m_redraw = true;
        }
    }
    if (FactorKindCellSizeFromSource(f.Kind) && input.PeekPressed(in::kB)) {
        if (const QDXObject* source = m_scene.document.FindObject(f.SourceName.GetText()); source != nullptr) {
            input.TakePressed(in::kB);
            const bool start = setPair(EditWnd2Pool[1], 0, 0);
            const bool size = setPair(EditWnd2Pool[3], source->Width, source->Height);
            if (start || size) CommitFactorEdit(journal::Tag::kFitSize3, false);
            m_redraw = true;
        }
    }
    // Z (the grid select over the source object) is ProcessGridSelectKey.
}

// ---------------------------------------------------------------------------
// Clicks in the idle state

void QRKWFactorMethodWnd::ClickIdle(int32_t x, int32_t y) {
    const uint32_t k = m_factor->Kind;
    if (HitsMethodTarget(MethodTarget::kCategoryRow, x, y)) OpenTypeList(kCategoryPopup);

    if (HitsMethodTarget(MethodTarget::kDragBox, x, y)) {
        m_dragCursor = m_scene.Shell().GetCursor();
        m_dragPin.Begin(m_dragCursor, kPinX, kPinY);
        SavedCursor = tagPOINT{m_dragPin.SavedX(), m_dragPin.SavedY()};
        m_dragResidualX = m_dragResidualY = 0;
        m_dragBusy.Raise(m_scene.Shell());
        Interaction = kValueDragByMouse;
        m_redraw = true;
    }

    // The kind row opens the kind's type list (the kind table says which).
    if (const FactorKindEditing* kind = FindFactorKindEditing(k); kind != nullptr) {
        const TypeListPopup* popup = FindTypeListPopup(kind->types);
        if (popup != nullptr && HitsMethodTarget(popup->kindRow, x, y)) OpenTypeList(popup->state);
    }

    if ((IsObjectReferencingFactorType(*m_factor) || k == QDXFactor::kGhostFactor) &&
        m_scene.objectPickRequester == nullptr) {
        const int32_t top = ObjectRowTop(k);
        if (HitsMethodTarget(MethodTarget::kSourceObjectRow, x, y - top)) {
            m_scene.OpenObjectListAt(m_factor->SourceName.GetText(), -1, m_y + top);
            m_scene.objectPickRequester = this;
            Interaction = kSourceObjectPick;
            m_scene.objectListPopup.Popup();
            m_scene.drawWnd.redrawRequest = 1;
        }
    }

    // The switches, cycles and popups of single kinds (SingleKindTargets.cpp),
    // for every kind: the table of targets decides which kinds have any, so
    // that every row the panel draws acts.
    ClickSingleKindTargets(x, y);

    ClickElementRows(x, y);
}

// ---------------------------------------------------------------------------
// The lists

const QRKWFactorMethodWnd::TypeListPopup* QRKWFactorMethodWnd::FindTypeListPopup(FactorTypeList types) noexcept {
    for (const PopupState& p : kPopupStates)
        if (p.effect == PickEffect::kType && p.types == types) return &p.popup;
    return nullptr;
}

void QRKWFactorMethodWnd::OpenTypeList(int32_t state) {
    const PopupState* p = FindPopupState(state);
    if (p == nullptr || m_factor == nullptr) return;
    const QDXFactor& f = *m_factor;
    int32_t row = -1;
    switch (p->effect) {
    case PickEffect::kCategory:
        row = int32_t(FactorTypeCategory(f.Kind));
        break;
    case PickEffect::kType:
        row = FactorTypeListRow(p->types, f.Kind);
        break;
    case PickEffect::kStepType:
        if (SelectedRow >= 0 && uint32_t(SelectedRow) < f.Path.GetCount())
            row = FactorOptionListRow(FactorOptionList::kStepType, uint32_t(f.Path.GetAt(uint32_t(SelectedRow))->Type));
        break;
    case PickEffect::kPointMode:
        if (SelectedRow >= 0 && uint32_t(SelectedRow) < f.GradationCount &&
            uint32_t(SelectedRow) < f.GradationPoints.GetCount())
            row = FactorOptionListRow(FactorOptionList::kPointMode,
                                      uint32_t(f.GradationPoints.GetBuffer()[SelectedRow].mode));
        break;
    case PickEffect::kOption:
        row = FactorOptionListRow(state == kColorModelPopup ? FactorOptionList::kColorModel : FactorOptionList::kOperandMode,
                                  f.Options);
        break;
    case PickEffect::kExInfoMode:
        row = f.Options < 10 ? int32_t(f.Options) : -1;
        break;
    }
    QRKWTempListWindow<QRKWFrame>& list = this->*p->popup.list;
    SelectOnlyOrNone(list, row);
    list.Popup();
    Interaction = state;
    m_redraw = true;
}

void QRKWFactorMethodWnd::StepListPopup() {
    const PopupState* p = FindPopupState(Interaction);
    if (p == nullptr) {
        Interaction = kIdle;
        return;
    }
    QRKWTempListWindow<QRKWFrame>& window = this->*p->popup.list;
    QRKWSpriteIconList& list = window.GetList();
    if (list.cancelled) {
        list.cancelled = false;
        list.decided = false;
        Interaction = kIdle;
        m_redraw = true;
        return;
    }
    if (!list.decided) return;
    list.decided = false;
    Interaction = kIdle;
    m_redraw = true;
    const int32_t row = window.GetFirstSelected();
    if (row < 0) return;
    QDXFactor& f = *m_factor;

    switch (p->effect) {
    case PickEffect::kCategory: {
        const FactorCategory* category = GetFactorCategory(uint32_t(row));
        if (category == nullptr) return;
        f.Kind = category->firstKind;
        const int32_t unit = FactorKindCoordUnit(uint32_t(f.Kind));
        if (CoordUnit == 1 && unit == 16) {
            ScaleGeometryUp(f);
        } else if (CoordUnit == 16 && unit == 1) {
            ScaleGeometryDown(f);
        }
        CoordUnit = unit;
        ApplySingleKindDefaults(p->popup.state);
        break;
    }
    case PickEffect::kType: {
        const uint32_t kind = FactorTypeListKind(p->types, row, f.Kind);
        if (kind == 0) return;
        f.Kind = kind;
        ApplySingleKindDefaults(p->popup.state);
        break;
    }
    case PickEffect::kStepType: {
        if (SelectedRow < 0 || uint32_t(SelectedRow) >= f.Path.GetCount()) return;
        QDXPath& step = *f.Path.GetAt(uint32_t(SelectedRow));
        step.Type = int32_t(FactorOptionListValue(FactorOptionList::kStepType, row));
        if ((step.Type == QDXPath::kCircleCurve || step.Type == QDXPath::kArc) && step.X2 == 0 && step.Y2 == 0) {
            step.X2 = step.X;
            step.Y2 = step.Y;
        }
        break;
    }
    case PickEffect::kPointMode:
        if (SelectedRow < 0 || uint32_t(SelectedRow) >= f.GradationCount ||
            uint32_t(SelectedRow) >= f.GradationPoints.GetCount())
            return;
        f.GradationPoints.GetBuffer()[SelectedRow].mode =
            int32_t(FactorOptionListValue(FactorOptionList::kPointMode, row));
        break;
    case PickEffect::kOption:
    case PickEffect::kExInfoMode:
        f.Options = uint32_t(row);
        break;
    }
    CommitFactorEdit(p->tag, true);
    if (p->effect != PickEffect::kExInfoMode) m_scene.factorWnd.RefreshSelectedRow();
}

void QRKWFactorMethodWnd::StepObjectListPick() {
    SC_Main& scene = m_scene;
    if (scene.ActivateObjectListRow()) {
        CStr_base<64> picked;
        if (scene.GetSelectedObjectName(&picked)) {
            QDXFactor& f = *m_factor;
            journal::MergeTag tag;
            bool write = true;
            if (Interaction == kSourceObjectPick) {
                f.SourceName.AssignString(picked);
                tag = journal::Tag::kSourceObject;
            } else if (Interaction > kTemplateNamePick && Interaction <= kTemplateNamePick + 4) {
                const int32_t k = Interaction - kTemplateNamePick;
                f.TemplateNames[size_t(k - 1)].AssignString(picked);
                tag = journal::MergeTag(journal::Tag::kTemplateName, k);
            } else {
                const int32_t k = Interaction - kTargetNamePick;
                write = SelectedRow >= 0 && uint32_t(SelectedRow) < f.Targets.GetCount();
                if (write) f.Targets.GetAt(uint32_t(SelectedRow))->Names[k - 1].AssignString(picked);
                tag = journal::MergeTag(journal::Tag::kTargetName, k);
            }
            if (write) CommitFactorEdit(tag, true);
        }
    } else {
        QRKWSpriteIconList& list = scene.objectListPopup.GetList();
        if (!list.cancelled) return;
        list.cancelled = false;
    }
    Interaction = kIdle;
    scene.objectPickRequester = nullptr;
    scene.drawWnd.redrawRequest = 1;
    m_redraw = true;
}

// ---------------------------------------------------------------------------
// The value drag

void QRKWFactorMethodWnd::StepValueDrag(CQRKInputMgr& input, bool hasFocus) {
    const bool quarter = m_scene.detailCtrl != 0;
    const bool eighth = m_scene.detailCtrl2 != 0;
    const int64_t m = quarter && eighth ? 16 : eighth ? 8 : quarter ? 4 : 1;
    const int64_t zoom = std::max<int32_t>(m_scene.zoom, 1);
    const bool sixteenths = FactorKindCoordUnit(uint32_t(m_factor->Kind)) == 16;

    int64_t s = zoom * m / 100;
    if (sixteenths) s /= 16;
    s = std::max<int64_t>(s, 1);

    // The cursor's push in whole steps; what is less than a step stays on
    // the cursor (or, where the display does not move it, in the residue).
    int64_t dx = 0, dy = 0;
    if (m_dragPin.IsHeld()) {
        int32_t mx = 0, my = 0;
        m_dragPin.Motion(mx, my);
        const bool warps = m_dragPin.IsWarping();
        const int64_t ox = warps ? mx : m_dragResidualX + mx;
        const int64_t oy = warps ? my : m_dragResidualY + my;
        dx = ox / s;
        dy = oy / s;
        const int64_t restX = ox - dx * s, restY = oy - dy * s;
        if (!warps) {
            m_dragResidualX = restX;
            m_dragResidualY = restY;
        } else if ((dx != 0 || dy != 0) && m_dragCursor != nullptr &&
                   !m_dragCursor->SetPos(SaturateToInt32(kPinX + restX), SaturateToInt32(kPinY + restY))) {
            m_dragPin.Repin();
        }
    }

    int64_t u = (1600 / zoom) / m;
    if (Interaction == kValueDragByKeys) dx = dy = 0;
    u = std::max<int64_t>(u, sixteenths ? 1 : 16);
    dx *= u;
    dy *= u;

    const int64_t key = 1600 / zoom;
    bool arrow = false;
    if (input.PeekPressed(in::kLeft)) dx = -key, arrow = true;
    if (input.PeekPressed(in::kRight)) dx = key, arrow = true;
    if (input.PeekPressed(in::kUp)) dy = -key, arrow = true;
    if (input.PeekPressed(in::kDown)) dy = key, arrow = true;
    if (arrow) Interaction = kValueDragByKeys;

    if (Interaction == kValueDragByKeys) {
        const bool shift = input.IsModifierDown(in::kShift);
        const bool ctrl = input.IsModifierDown(in::kCtrl);
        dx = editor_move::ShapeStep(dx, shift, ctrl, sixteenths);
        dy = editor_move::ShapeStep(dy, shift, ctrl, sixteenths);
    }

    if (dx != 0 || dy != 0) {
        m_factor->Translate(SaturateToInt32(dx), SaturateToInt32(dy));
        // The rows a new layout would make are the ones shown, with the moved
        // values: laying them out again would repaint and recompose every
        // widget on every frame of the drag.
        CommitFactorEdit(journal::Tag::kFactorMove, false, true);
        ShowMovedRows();
        // The panel is painted again only when it shows what moved.
        if (PanelShowsPosition()) m_redraw = true;
    }

    // The drag began with the left button and ends when it is no longer down:
    // a click released before the drag's first frame ends it there.
    if (!hasFocus || input.TakeReleased(in::kLeftButton) || !input.IsHeld(in::kLeftButton)) EndValueDrag();
}

void QRKWFactorMethodWnd::EndValueDrag() {
    m_dragPin.Release();
    m_dragCursor = nullptr;
    Interaction = kIdle;
    m_dragBusy.Lower();
    m_redraw = true;
}

// ---------------------------------------------------------------------------
// The text edit

bool QRKWFactorMethodWnd::BeginTextEdit(int32_t x, int32_t y) {
    if (Interaction != kIdle || m_factor == nullptr) return false;
    TextEdit.core.SetText(m_factor->Text.GetText());
    TextEdit.PollCommitted();  // the text just set is no confirmation
    TextEdit.core.enterPressed = 0;
    TextEdit.MoveWindow(x, y);
    TextEdit.ShowWindow(true);
    TextEdit.SetFocus();
    m_textBusy.Raise(m_scene.Shell());
    Interaction = kTextEditing;
    return true;
}

void QRKWFactorMethodWnd::StepTextEdit() {
    if (TextEdit.PollCommitted()) {
        CStr_base<64> text;
        if (TextEdit.core.GetText(text)) {
            m_factor->Text.AssignString(text);
            CommitFactorEdit(journal::Tag::kTextEdit, false);
        }
    }
    if (TextEdit.HasFocus() && TextEdit.core.enterPressed == 0) return;
    TextEdit.ShowWindow(false);
    TextEdit.core.enterPressed = 0;
    Interaction = kIdle;
    m_textBusy.Lower();
    m_redraw = true;
}

void QRKWFactorMethodWnd::DropInteraction() {
    if (Interaction == kValueDragByMouse || Interaction == kValueDragByKeys) EndValueDrag();
    if (Interaction == kTextEditing) TextEdit.ShowWindow(false);
    if (const PopupState* p = FindPopupState(Interaction); p != nullptr) (this->*p->popup.list).Hide();
    if (m_scene.objectPickRequester == this) {
        m_scene.objectListPopup.Hide();
        m_scene.objectPickRequester = nullptr;
    }
    m_dragPin.Release();
    m_dragBusy.Lower();
    m_textBusy.Lower();
    Interaction = kIdle;
    m_redraw = true;
}
