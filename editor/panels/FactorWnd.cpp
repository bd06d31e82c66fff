// The factor list: its rows, its presentations, the per-frame procedure, the
// buttons and the visibility switch, and its painting. The factor clipboard
// and the object move are in FactorWndMove.cpp.
#include "editor/panels/FactorWnd.h"

#include <algorithm>

#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/ButtonCaptions.h"
#include "editor/panels/FrameRect.h"
#include "editor/panels/PanelLists.h"
#include "foundation/util/Utilities.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "platform/MessageBox.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

// Draw-mode codes passed to the list window and to the row icons.
constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);

// "ファクターの追加に失敗しました"
constexpr char kAddFailed[] =
    "\x83t\x83@\x83N\x83^\x81[\x82\xCC\x92\xC7\x89\xC1\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "ファクターの複製に失敗しました"
constexpr char kDuplicateFailed[] =
    "\x83t\x83@\x83N\x83^\x81[\x82\xCC\x95\xA1\x90\xBB\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "これ以上オブジェクト内にファクターを増やせません。"
constexpr char kFactorLimitReached[] =
    "\x82\xB1\x82\xEA\x88\xC8\x8F\xE3\x83I\x83u\x83W\x83\x46\x83N\x83g\x93\xE0\x82\xC9\x83t\x83@\x83N\x83^\x81[\x82"
    "\xF0\x91\x9D\x82\xE2\x82\xB9\x82\xDC\x82\xB9\x82\xF1\x81\x42";

// Header and button captions.
constexpr char kExpandCaption[] = "\x81\xAB\x93W\x8A" "J";                 // ↓展開
constexpr char kFoldCaption[] = "\x81\xAA\x8F\xF4\x82\xDE";                  // ↑畳む
constexpr char kVisibilityCaption[] = "%lc\x95\x5C\x8E\xA6\x90\xD8\x91\xD6";  // %lc表示切替

// A row: icon (0, 0) 20 x 22, text at x 21, 150 wide, one pixel up.
constexpr QRKWListRowLayout kRowLayout{0, 20, 0, 22, 21, 150, -1};
// The factor-visible icon: a rectangle of the "parts" image.
constexpr int32_t kIconX = 60;
// The icon's source rectangle in the parts image; the factor info rows use the same 60, 80 corner.
constexpr int32_t kIconY = 80;
constexpr int32_t kIconWidth = 20;
constexpr int32_t kIconHeight = 22;
// A row's height in the collapsed popup, and the popup's frame around the rows.
constexpr int32_t kRowPitch = 27;
// The collapsed popup's height is n * kRowPitch + kPopupFrame, so 4 factors give 118.
constexpr int32_t kPopupFrame = 10;

// The button row, left to right: frame x range in 1/16 pixel, the fill and
// text x and width in pixels.
struct ButtonPlace {
    // frameLeft and frameRight go to DrawFrameRectOnSprite in 1/16 pixel: 96 and 720 are pixels 6
    // and 45, around the fill at x 7 that is 37 wide.
    int32_t frameLeft, frameRight;
    int32_t x, width;
};
// The five buttons match Click's ranges: Add or Duplicate up to x 46, Delete up to 87, Insert up
// to 128, Up up to 151 and Down up to 174; the last frame ends at 2768 / 16 = 173.
constexpr ButtonPlace kButtons[5] = {
    {96, 720, 7, 37}, {752, 1376, 48, 37}, {1408, 2032, 89, 37}, {2064, 2400, 130, 19}, {2432, 2768, 153, 19},
};

// Kinds whose factors hold numbers of other factors of their list: moving one
// changes what the method editor shows for it.
bool HoldsFactorNumbers(uint32_t kind) noexcept { return kind == 12 || kind == 112 || kind == 1105 || kind == 1106; }

}  // namespace

// The factor text that a new, non-duplicate factor is made from.
const char* const QRKWFactorWnd::kDefaultFactor = "Fill(0,0,1,1,0,255)";

QRKWFactorWnd::~QRKWFactorWnd() {
    m_pin.Release();
    m_busy.Lower();
}

// ---------------------------------------------------------------------------
// Creation

bool QRKWFactorWnd::Setup() {
    ConfigurePanelList(listWindow.GetList(), m_scene.PanelListStyle(), true, 1);
    // A change flag left from before is cleared, so StepScalePopup does not act on a change the
    // popup never made.
    m_scene.vectorScaleWnd.changed = 0;
    return true;
}

bool QRKWFactorWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                              IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                              bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    // The list and the scale popup are created under this window; if either fails, the window
    // closes and reports false.
    if (!listWindow.CreateFramed(5, 5, 190, 91, 5, 5, 180, 81, manager, this, kQRKLinkAttached, kCopy, kAlpha, 0, false,
                                 128, 128) ||
        !m_scene.vectorScaleWnd.Create(0, 5, 200, 115, manager, this, kQRKLinkOwned)) {
        Close();
        return false;
    }
    // redraw makes the next drawing frame of Process paint the panel.
    redraw = 1;
    return true;
}

int32_t QRKWFactorWnd::ClientWidth() { return m_scene.Host().GetClientWidth(); }
int32_t QRKWFactorWnd::ClientHeight() { return m_scene.Host().GetClientHeight(); }

// ---------------------------------------------------------------------------
// Rows

bool QRKWFactorWnd::AttachObject(QDXObject* object) {
    // A running move is ended without keeping it and any open list mode is closed before the
    // object changes under them. The rows are then rebuilt and factor 0 is selected, which binds
    // the object even when it has no factors.
    DropInteraction();
    attachedObject = object;
    RebuildList();
    SelectFactor(0);
    return true;
}

void QRKWFactorWnd::SettleInteraction() {
    // A move is ended keeping its result, where DropInteraction would discard it; any mode that
    // remains is then dropped.
    if (mode == kMoveByMouse || mode == kMoveByKeys) EndMove(true);
    DropInteraction();
}

void QRKWFactorWnd::DropInteraction() {
    if (mode == kMoveByMouse || mode == kMoveByKeys) EndMove(false);
    // List modes go back to single selection with their flags cleared, so the next frame reads no
    // old pick; the list stays on screen only while the panel is expanded.
    if (mode == kListPopup || mode == kMultiSelect) {
        QRKWSpriteIconList& list = listWindow.GetList();
        list.SetListMode(QRKWSpriteIconList::kSelectSingle);
        list.decided = false;
        list.cancelled = false;
        listWindow.keepOpen = expanded ? 1 : 0;
        if (!expanded && listWindow.IsCreated()) listWindow.Hide();
    }
    mode = kIdle;
}

void QRKWFactorWnd::SetRowIcon(int32_t row, bool enabled) {
    QRKWDRSpriteInfo& icon = listWindow.GetItem(row)->content.Icon();
    // A disabled factor's row has no icon. An enabled one shows the parts rectangle, and its
    // change count is raised so the new source is picked up.
    if (!enabled) {
        icon.Reset();
        return;
    }
    icon.SetSprite(CQRKSpriteMgr(&m_scene.parts), kCopy, 128);
    icon.sourceX = kIconX;
    icon.sourceY = kIconY;
    icon.sourceWidth = kIconWidth;
    icon.sourceHeight = kIconHeight;
    icon.Changes().Increment();
}

void QRKWFactorWnd::SetRowFromFactor(int32_t row) {
    // Row i shows factor i; attachedObject must be set and row must be in range.
    const QDXFactor& factor = *attachedObject->Factors.GetAt(uint32_t(row));
    SetRowIcon(row, factor.Enabled);
    FormatRowText(listWindow.GetItem(row)->content.Text(), factor);
}

bool QRKWFactorWnd::RebuildList() {
    // Rows are rebuilt one per factor in order, so a row index is a factor index; Layout then
    // sizes the popup for the new count.
    listWindow.DeleteAllItems();
    if (attachedObject != nullptr) {
        const uint32_t count = attachedObject->Factors.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            QRKWSpriteIconList::ListFactor* row =
                listWindow.AddRow(QRKWSpriteIconList::kRowSelectable, nullptr, nullptr, nullptr);
            row->SetLayout(kRowLayout, nullptr, nullptr);
            SetRowFromFactor(int32_t(i));
        }
    }
    redraw = 1;
    Layout();
    return true;
}

bool QRKWFactorWnd::FormatRowText(QRKWDRFontInfo& text, const QDXFactor& factor) {
    // The colour tells what the factor does to the pixels; a ghost does what
    // the factor it repeats does, so it takes that one's colour, while its
    // category stays its own.
    const QDXFactor* coloured = &factor;
    if (factor.Kind == QDXFactor::kGhostFactor) {
        QDXObject* source = m_scene.document.FindObject(factor.SourceName.GetText());
        if (source != nullptr && factor.RefNumber1 >= 0 && uint32_t(factor.RefNumber1) < source->Factors.GetCount())
            coloured = source->Factors.GetAt(uint32_t(factor.RefNumber1));
    }
    CStr_base<64> line;
    // The colour mark comes from the coloured factor, and the category name from the factor's own
    // kind.
    line.Assign(FactorTypeColorMark(coloured->Kind));
    line.Append(FactorCategoryName(QRKWFactorMethodWnd::FactorTypeCategory(factor.Kind)));
    text.SetText(line.GetText());
    return true;
}

bool QRKWFactorWnd::RefreshSelectedRow() {
    const int32_t row = listWindow.GetFirstSelected();
    // Both the factor count and the row count bound the row, since the two may differ.
    if (attachedObject != nullptr && row >= 0 && uint32_t(row) < attachedObject->Factors.GetCount() &&
        row < listWindow.GetList().GetRowCount())
        FormatRowText(listWindow.GetItem(row)->content.Text(), *attachedObject->Factors.GetAt(uint32_t(row)));
    redraw = 1;
    return true;
}

bool QRKWFactorWnd::SelectFactor(int32_t index) {
    listWindow.SelectRow(index);
    // A bitmap has no rows: binding it reads its pen palette all the same.
    if (attachedObject != nullptr) m_scene.Bind(attachedObject, index);
    // Every selection releases a temporary draw object and resets the bitmap tool.
    if (m_scene.drawWnd.HasTemporaryObject()) m_scene.drawWnd.ReleaseTemporaryObject();
    m_scene.SetBitmapTool(SC_Main::BitmapTool::kIdle);
    redraw = 1;
    return true;
}

bool QRKWFactorWnd::Layout() {
    if (!listWindow.IsCreated()) return true;
    const int32_t W = ClientWidth();
    const int32_t H = ClientHeight();
    if (expanded) {
        // When expanded, the list has a fixed 190 x 465 place at the right edge of the client
        // area.
        listWindow.ResizeWindow(W - 195, 65, 190, 465);
        return true;
    }
    const int64_t n = attachedObject != nullptr ? attachedObject->Factors.GetCount() : 0;
    if (n > 0) {
        // Collapsed, the popup grows with the factors up to the client height less 35. 5 factors
        // give 145; in a 100-high client the cap is 65, and a negative cap becomes 0. With no
        // factors the size is left as it was.
        const int64_t height = std::min<int64_t>(n * kRowPitch + kPopupFrame, int64_t{H} - 35);
        listWindow.ResizeWindow(W - 200, 35, 200, int32_t(std::max<int64_t>(height, 0)));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Shared steps of the edits

void QRKWFactorWnd::ResetRenderState() {
    QDXObject& object = *attachedObject;
    // A ready bitmap keeps its state; anything else is marked as not drawn, so its next draw
    // starts over.
    if (object.IsReadyBitmap()) return;
    object.RenderState = QDXObject::kNotDrawn;
}

bool QRKWFactorWnd::WriteObjectText(CStr_base<16384>& out) { return attachedObject->WriteText(out); }

bool QRKWFactorWnd::RecordObjectBeforeChange(bool withGhostReferrers) {
    CStr_base<16384> before;
    // The whole object is written as text before the change; if that fails the caller stops, so no
    // change happens without its record.
    if (!WriteObjectText(before)) return false;
    m_scene.RecordEdit(journal::ModObjectRecord(attachedObject->Name.GetText(), before.GetText()));
    // On request, objects whose ghosts refer to this one are recorded as well.
    if (withGhostReferrers) m_scene.RecordGhostReferrers(attachedObject, true);
    return true;
}

void QRKWFactorWnd::RenderAfterListChange(int32_t index) {
    CQDXCtrl& document = m_scene.document;
    // The object is drawn again for the given index and then re-rendered with its affected
    // objects; the previewed factor is forgotten because the list has changed.
    m_scene.RedrawObject(attachedObject->Name.GetText(), index);
    attachedObject->RenderEditable(document.AffectedObjects, true, nullptr);
    m_scene.drawWnd.ForgetPreviewedFactor();
}

void QRKWFactorWnd::ShowMessage(const char* text) { ShowMessageBox(text, platform::MB_OK); }

void QRKWFactorWnd::RefreshMethodText() {
    QRKWFactorMethodWnd& method = m_scene.methodWnd;
    if (method.Factor() == nullptr) return;
    CStr_base<1024> text;
    // BeforeText is refreshed so that the method editor's next commit compares against the
    // factor's current text.
    if (method.Factor()->WriteText(text)) method.BeforeText.AssignString(text);
}

// ---------------------------------------------------------------------------
// The visibility switch

bool QRKWFactorWnd::ToggleFactorEnabled(int32_t index) {
    QDXObject* object = attachedObject;
    if (object == nullptr || index < 0 || uint32_t(index) >= object->Factors.GetCount()) return false;
    QDXFactor* factor = object->Factors.GetAt(uint32_t(index));
    if (factor == nullptr) return false;
    const int32_t selected = listWindow.GetFirstSelected();
    // The selected factor is journalled through the method editor's commit,
    // which keeps its text from before the change; any other as the object.
    if (index != selected && !RecordObjectBeforeChange(false)) return false;
    factor->Enabled = !factor->Enabled;
    SetRowIcon(index, factor->Enabled);
    ResetRenderState();
    // Dependent objects are invalidated. The commit then journals the selected factor, and the
    // redraw uses the selected index whatever index was toggled.
    m_scene.document.InvalidateDependents(object->Name.GetText());
    if (index == selected) m_scene.methodWnd.CommitFactorEdit(journal::kNoTag, false);
    RenderAfterListChange(selected);
    redraw = 1;
    return true;
}

// ---------------------------------------------------------------------------
// The frame

int32_t QRKWFactorWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                               bool drawFrame) {
    int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    const bool hasFocus = focus == this;
    // Holding the focus sets bit 0 of the result.
    if (hasFocus) result |= 1;
    // The rest of the frame runs only for an attached vector object with input and a manager;
    // everything else gets only the base processing.
    if (!m_active || m_manager == nullptr || input == nullptr || attachedObject == nullptr ||
        attachedObject->Kind != QDXObject::kVector)
        return result;
    tagPOINT point = mouse;
    ParentToClient(&point);

    // ctrlMirror follows the Ctrl key each frame, and a change triggers a repaint, since the
    // button captions depend on it.
    if ((input->IsModifierDown(kInputCtrl) ? 1 : 0) != ctrlMirror) {
        ctrlMirror ^= 1;
        redraw = 1;
    }
    const int32_t top = HandleTop();
    // The move handle is the 16 x 16 square at x 175..190 from HandleTop; hovering over it changes
    // its sprite in PaintPanel.
    const uint8_t hover = point.x >= 175 && point.x <= 190 && point.y >= top && point.y <= top + 15 ? 1 : 0;
    if (hover != handleHover) {
        handleHover = hover;
        redraw = 1;
    }

    switch (mode) {
    case kListPopup:
        StepListPopup(*input, point);
        break;
    case kMultiSelect:
        StepMultiSelect(*input);
        break;
    case kMoveByMouse:
    case kMoveByKeys:
        StepMove(*input, hasFocus);
        break;
    case kScalePopup:
        StepScalePopup();
        break;
    default:
        break;
    }

    // Ctrl with the scale input opens the scale popup, and only from idle; the press is peeked,
    // not taken.
    if (mode == kIdle && ctrlMirror && input->PeekPressed(kInputScale) &&
        m_scene.vectorScaleWnd.Open(attachedObject))
        mode = kScalePopup;

    QRKWSpriteIconList& list = listWindow.GetList();
    // In the expanded list, a pick binds the chosen factor at once.
    if (expanded && list.decided) {
        list.decided = false;
        m_scene.Bind(attachedObject, listWindow.GetFirstSelected());
        redraw = 1;
    }

    // Clicks are taken only while this window has the focus.
    if (hasFocus && input->TakePressedOrDouble(kInputLeftButton)) Click(point.x, point.y);

    // Painting waits for a drawing frame, and redraw stays set until then.
    if (redraw && drawFrame) {
        PaintPanel();
        redraw = 0;
        Invalidate();
    }
    return result;
}

void QRKWFactorWnd::StepListPopup(CQRKInputMgr& input, tagPOINT point) {
    QRKWSpriteIconList& list = listWindow.GetList();
    // Holding Ctrl turns the popup into multiple selection and keeps it open.
    if (ctrlMirror) {
        mode = kMultiSelect;
        list.SetListMode(QRKWSpriteIconList::kSelectMultiple);
        listWindow.keepOpen = 1;
    }
    // The visibility input toggles the factor under the list cursor without closing the popup.
    if (input.TakePressed(kInputVisibility)) ToggleFactorEnabled(list.cursor);
    if (list.decided) {
        list.decided = false;
        const int32_t row = listWindow.GetFirstSelected();
        if (input.IsHeld(kInputLeftButton) && point.x <= 24) {
            // A click on the icon column switches that factor and leaves the
            // choice open on the factor being edited.
            listWindow.SelectRow(m_scene.methodWnd.FactorIndex());
            ToggleFactorEnabled(row);
            listWindow.Popup();
        } else {
            // Any other pick binds the chosen factor and ends the popup.
            m_scene.Bind(attachedObject, row);
            mode = kIdle;
            redraw = 1;
        }
    } else if (list.cancelled) {
        list.cancelled = false;
        mode = kIdle;
    }
}

void QRKWFactorWnd::StepMultiSelect(CQRKInputMgr& input) {
    QRKWSpriteIconList& list = listWindow.GetList();
    // Cancelling restores single selection on the factor being edited and ends the mode.
    if (list.cancelled) {
        list.cancelled = false;
        list.SetListMode(QRKWSpriteIconList::kSelectSingle);
        listWindow.SelectRow(m_scene.methodWnd.FactorIndex());
        listWindow.keepOpen = 0;
        mode = kIdle;
        return;
    }
    // Releasing Ctrl goes back to the single-selection popup, again on the edited factor, with
    // stale picks cleared.
    if (!ctrlMirror) {
        mode = kListPopup;
        list.SetListMode(QRKWSpriteIconList::kSelectSingle);
        listWindow.SelectRow(m_scene.methodWnd.FactorIndex());
        list.decided = false;
        list.cancelled = false;
        listWindow.keepOpen = 0;
        return;
    }
    // At most one clipboard action is taken per frame; paste needs a non-empty clipboard and is
    // passed the Shift state.
    if (input.TakePressed(kInputCopy)) {
        CopySelectedFactors();
    } else if (input.TakePressed(kInputCut)) {
        CutSelectedFactors();
    } else if (input.TakePressed(kInputVisibility) && !m_scene.factorClipboard.IsEmpty()) {
        PasteFactors(input.IsModifierDown(kInputShift));
    }
}

void QRKWFactorWnd::StepScalePopup() {
    QRKWVectorScaleWnd& popup = m_scene.vectorScaleWnd;
    // The change of the popup's closing frame (a typed value the close click
    // or the focus loss ended) is shown before the mode ends.
    if (popup.changed != 0) {
        popup.changed = 0;
        ResetRenderState();
        m_scene.document.InvalidateDependents(attachedObject->Name.GetText());
        m_scene.drawWnd.repredictRequest = 1;
        m_scene.RedrawObject(attachedObject->Name.GetText(), listWindow.GetFirstSelected());
    }
    // The mode ends once the popup is hidden.
    if (!popup.IsShown()) mode = kIdle;
}

// ---------------------------------------------------------------------------
// Clicks

void QRKWFactorWnd::Click(int32_t x, int32_t y) {
    const int32_t top = HandleTop();
    // Header row, y 5..29: collapsed, x 5..145 opens the list popup at this window's position; x
    // 146..194 folds or expands; expanded, x 5..99 toggles the selected factor's visibility.
    if (y >= 5 && y <= 29) {
        if (!expanded && x >= 5 && x <= 145) {
            mode = kListPopup;
            listWindow.MoveWindow(m_x, m_y);
            listWindow.Popup();
        } else if (x >= 146 && x <= 194) {
            if (expanded)
                Fold();
            else
                Expand();
        } else if (expanded && x >= 5 && x <= 99) {
            ToggleFactorEnabled(listWindow.GetFirstSelected());
        }
        return;
    }
    // The move handle is tested before the button row, whose y range contains it.
    if (y >= top && y <= top + 15 && x >= 175 && x <= 190) {
        BeginMove();
        return;
    }
    // Button row: y from top - 3 to top + 19 and x from 6. The ranges match kButtons, and x past
    // 174 hits nothing.
    if (y < top - 3 || y > top + 19 || x < 6) return;
    if (x <= 46)
        AddFactor(ctrlMirror != 0);
    else if (x <= 87)
        DeleteSelectedFactor();
    else if (x <= 128)
        InsertFactor(ctrlMirror != 0);
    else if (x <= 151)
        MoveSelectedFactor(true);
    else if (x <= 174)
        MoveSelectedFactor(false);
}

void QRKWFactorWnd::Expand() {
    // keepOpen keeps the expanded list shown, and the panel grows to 200 x 530 to frame it.
    listWindow.keepOpen = 1;
    expanded = 1;
    listWindow.ShowWindow(true);
    listWindow.ResizeWindow(ClientWidth() - 195, 65, 190, 465);
    redraw = 1;
    ResizeWindow(m_x, m_y, 200, 530);
}

void QRKWFactorWnd::Fold() {
    // Folding hides the list, lays it out as the popup and shrinks the panel to 200 x 60.
    listWindow.keepOpen = 0;
    listWindow.Hide();
    expanded = 0;
    Layout();
    redraw = 1;
    ResizeWindow(m_x, m_y, 200, 60);
}

void QRKWFactorWnd::AddFactor(bool duplicate) {
    QDXObject& object = *attachedObject;
    // kFactorLimit caps the factors of one object; reaching it shows a message and changes
    // nothing.
    if (object.Factors.GetCount() >= kFactorLimit) {
        ShowMessage(kFactorLimitReached);
        return;
    }
    CStr_base<1024> text;
    text.Assign(kDefaultFactor);
    // A duplicate copies the selected factor's text; with no valid selection nothing happens.
    if (duplicate) {
        const int32_t s = listWindow.GetFirstSelected();
        if (s < 0 || uint32_t(s) >= object.Factors.GetCount()) return;
        if (!object.Factors.GetAt(uint32_t(s))->WriteText(text)) {
            ShowMessage(kDuplicateFailed);
            return;
        }
    }
    // Inserted after the last factor rather than appended: a reference past
    // the end (left by an earlier deletion) is moved on as the redo's
    // insertion moves it, instead of coming to name the new factor, so that
    // undo and redo give back this very document.
    if (!object.InsertFactor(object.Factors.GetCount(), text.GetText())) {
        ShowMessage(duplicate ? kDuplicateFailed : kAddFailed);
        return;
    }
    // The new factor is the last one; the record is made only after the insert has succeeded.
    const int32_t last = int32_t(object.Factors.GetCount()) - 1;
    m_scene.RecordEdit(journal::NewFactorRecord(object.Name.GetText(), uint32_t(last)));
    m_scene.document.InvalidateDependents(object.Name.GetText());
    RebuildList();
    SelectFactor(last);
    redraw = 1;
}

void QRKWFactorWnd::InsertFactor(bool duplicate) {
    QDXObject& object = *attachedObject;
    if (object.Factors.GetCount() >= kFactorLimit) {
        ShowMessage(kFactorLimitReached);
        return;
    }
    const int32_t s = listWindow.GetFirstSelected();
    const char* failed = duplicate ? kDuplicateFailed : kAddFailed;
    CStr_base<1024> text;
    text.Assign(kDefaultFactor);
    if (duplicate) {
        if (s < 0 || uint32_t(s) >= object.Factors.GetCount()) return;
        if (!object.Factors.GetAt(uint32_t(s))->WriteText(text)) {
            ShowMessage(failed);
            return;
        }
    }
    // Journalled once the factor is in: a refused insert leaves the journals
    // (and the redo history the record would have cleared) as they were.
    const uint32_t at = uint32_t(s + 1);
    if (!object.InsertFactor(at, text.GetText())) {
        ShowMessage(failed);
        return;
    }
    m_scene.RecordEdit(journal::NewFactorRecord(object.Name.GetText(), at));
    m_scene.document.InvalidateDependents(object.Name.GetText());
    RebuildList();
    SelectFactor(int32_t(at));
    redraw = 1;
}

void QRKWFactorWnd::DeleteSelectedFactor() {
    QDXObject& object = *attachedObject;
    // The last remaining factor cannot be deleted.
    if (listWindow.GetList().GetRowCount() <= 1) return;
    int32_t s = listWindow.GetFirstSelected();
    if (s < 0 || uint32_t(s) >= object.Factors.GetCount()) return;
    // The object and its ghost referrers are recorded before the deletion, since ghosts name
    // factors by number through RefNumber1 and a deletion shifts those numbers.
    if (!RecordObjectBeforeChange(true)) return;
    object.DeleteFactor(uint32_t(s));
    m_scene.document.InvalidateDependents(object.Name.GetText());
    // Deleting the last factor selects the new last one: count 4 with s 3 leaves count 3, so s
    // becomes 2.
    if (uint32_t(s) == object.Factors.GetCount()) --s;
    RebuildList();
    SelectFactor(s);
    redraw = 1;
}

void QRKWFactorWnd::MoveSelectedFactor(bool up) {
    QDXObject& object = *attachedObject;
    const int32_t s = listWindow.GetFirstSelected();
    const int32_t count = int32_t(object.Factors.GetCount());
    // Up on the first factor or down on the last does nothing.
    if (s < 0 || s >= count || (up ? s == 0 : s >= count - 1)) return;
    const int32_t to = up ? s - 1 : s + 1;
    if (!(up ? object.SwapFactorWithPrevious(uint32_t(s)) : object.SwapFactorWithNext(uint32_t(s)))) return;
    // The move is recorded only after a successful swap.
    m_scene.RecordEdit(journal::MoveFactorRecord(object.Name.GetText(), uint32_t(s), up));
    // Both swapped rows are refreshed from their factors.
    SetRowFromFactor(to);
    SetRowFromFactor(s);
    listWindow.SelectRow(to);
    redraw = 1;
    m_scene.document.InvalidateDependents(object.Name.GetText());
    m_scene.drawWnd.repredictRequest = 1;
    m_scene.RedrawObject(object.Name.GetText(), to);
    // The method editor stays on the factor it edits, now at its new place.
    QRKWFactorMethodWnd& method = m_scene.methodWnd;
    m_scene.FollowBoundFactor(to);
    RefreshMethodText();
    // Editor rows are rebuilt only for the kinds that hold factor numbers.
    if (HoldsFactorNumbers(object.Factors.GetAt(uint32_t(to))->Kind)) method.RebuildRows = true;
}

// ---------------------------------------------------------------------------
// Painting

void QRKWFactorWnd::PaintPanel() {
    CSprite& cache = m_cache;
    // Nothing is painted without a cache image.
    if (!cache.HasImage()) return;
    CQRKTileFontCore& font = m_scene.Host().GetTileFont();
    bar_paint::Background(m_scene.defaultFrame, cache);
    // Frame coordinates are in 1/16 pixel, as in kButtons: 2272..3104 is pixels 142..194, around
    // the fold or expand field at 143.
    const auto frame = [&cache](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        DrawFrameRectOnSprite(cache, left, top, right, bottom, 32, 0, 0, nullptr, 255);
    };
    const auto field = [&cache](int32_t x, int32_t y, int32_t w, int32_t h) {
        cache.FillRectC(x, y, w, h, bar_paint::kFieldFace);
    };

    // Header, and where the button row lies in the presentation.
    int32_t frameTop = 0, frameBottom = 0, fillY = 0, textY = 0;
    // Collapsed, the header shows "index:" and the selected factor's category, then the expand
    // button, and the buttons sit at y 31..54 (496..864 / 16). Expanded, the visibility and fold
    // buttons are drawn, and the button row lies at y 501..524, below the list.
    if (!expanded) {
        field(5, 5, 141, 25);
        const int32_t selected = listWindow.GetFirstSelected();
        CStr_base<64> header;
        // With no selection the header reads "-1:" with no name.
        header.Format("%d:", int(selected));
        if (attachedObject != nullptr && selected >= 0 && uint32_t(selected) < attachedObject->Factors.GetCount())
            header.Append(FactorCategoryName(
                QRKWFactorMethodWnd::FactorTypeCategory(attachedObject->Factors.GetAt(uint32_t(selected))->Kind)));
        bar_paint::Text(font, cache, header.GetText(), 5, 5, 141, 25);
        frame(2272, 96, 3104, 464);
        field(143, 7, 50, 22);
        bar_paint::Text(font, cache, kExpandCaption, 143, 6, 50, 23);
        frameTop = 496, frameBottom = 864, fillY = 32, textY = 31;
    } else {
        frame(96, 96, 1584, 448);
        field(7, 7, 91, 21);
        bar_paint::Text(font, cache, kVisibilityCaption, 8, 6, 90, 23);
        frame(2272, 96, 3104, 448);
        field(143, 7, 50, 21);
        bar_paint::Text(font, cache, kFoldCaption, 143, 6, 50, 23);
        frameTop = 8016, frameBottom = 8384, fillY = 502, textY = 501;
    }

    // Captions follow Ctrl, as Click does: add and insert become their duplicating forms while it
    // is held.
    const char* const captions[5] = {ctrlMirror ? button_captions::kDuplicate : button_captions::kAdd, button_captions::kDelete,
                                     ctrlMirror ? button_captions::kDuplicateInsert : button_captions::kInsert, button_captions::kUp, button_captions::kDown};
    for (int32_t i = 0; i < 5; ++i) {
        const ButtonPlace& b = kButtons[i];
        frame(b.frameLeft, frameTop, b.frameRight, frameBottom);
        field(b.x, fillY, b.width, 21);
        bar_paint::Text(font, cache, captions[i], b.x, textY, b.width, 23);
    }

    // The handle sprite comes from the parts image at x 80 while moving, at 64 under the mouse and
    // at 48 otherwise.
    const int32_t handleX = mode == kMoveByMouse || mode == kMoveByKeys ? 80 : handleHover ? 64 : 48;
    cache.DrawCopy(175, HandleTop(), m_scene.parts, handleX, 32, 16, 16);
}
