// The factor list's actions that run from its modes: the factor clipboard of
// the multiple selection (copy, cut, paste) and the object move by the handle
// or the arrow keys.
//
// The move. While it runs the cursor is hidden and pinned at (320, 240); each
// frame the distance the user pushed it is consumed in steps of s screen
// pixels, s following the zoom and the sensitivity, so that one step moves
// the object by one unit of what the user sees (one screen pixel's worth of
// sixteenths for an object of shapes alone, at least one image pixel for an
// object that holds pixel-positioned factors). Only the consumed steps are
// taken off the cursor: a slow push adds up instead of being lost. The arrow
// keys move by one screen pixel's worth, shaped by Shift (finer) and Ctrl
// (sixteen times). A move of an object with pixel-positioned factors by
// something other than whole pixels would move its shapes against its pixels,
// so it moves nothing (but still invalidates and redraws).
#include <algorithm>
#include <cstdint>

#include "document/model/QDXCtrl.h"
#include "editor/MoveSteps.h"
#include "editor/Scene.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/panels/FactorWnd.h"
#include "foundation/containers/StrArray.h"
#include "foundation/util/Saturate.h"
#include "foundation/util/Utilities.h"
#include "host/InputMgr.h"
#include "platform/MessageBox.h"

namespace {

// "ファクターの追加に失敗しました"
constexpr char kAddFailed[] =
    "\x83t\x83@\x83N\x83^\x81[\x82\xCC\x92\xC7\x89\xC1\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "ファクターの挿入貼り付けに失敗しました"
constexpr char kPasteFailed[] =
    "\x83t\x83@\x83N\x83^\x81[\x82\xCC\x91}\x93\xFC\x93\x5C\x82\xE8\x95t\x82\xAF\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC"
    "\x82\xB5\x82\xBD";

}  // namespace

// ---------------------------------------------------------------------------
// The factor clipboard

void QRKWFactorWnd::CopySelectedFactors() {
    CStr_base<1024>& clipboard = m_scene.factorClipboard;
    clipboard.Assign("");
    if (attachedObject == nullptr) return;
    QRKWSpriteIconList& list = listWindow.GetList();
    const int32_t rows = std::min<int32_t>(list.GetRowCount(), int32_t(attachedObject->Factors.GetCount()));
    CStr_base<1024> text;
    bool first = true;
    for (int32_t i = 0; i < rows; ++i) {
        if (!list.GetAt(i)->IsSelected()) continue;
        if (!attachedObject->Factors.GetAt(uint32_t(i))->WriteText(text)) continue;
        if (!first) clipboard.AppendChar('\n');
        clipboard.AppendString(text);
        first = false;
    }
}

void QRKWFactorWnd::CutSelectedFactors() {
    QDXObject& object = *attachedObject;
    if (!RecordObjectBeforeChange(true)) return;
    CopySelectedFactors();
    QRKWSpriteIconList& list = listWindow.GetList();
    int32_t cursor = std::max(list.cursor, 0);
    const int32_t rows = std::min<int32_t>(list.GetRowCount(), int32_t(object.Factors.GetCount()));
    for (int32_t i = rows - 1; i >= 0; --i) {
        if (!list.GetAt(i)->IsSelected()) continue;
        object.DeleteFactor(uint32_t(i));
        if (i < cursor) --cursor;
    }
    if (object.Factors.GetCount() == 0 && !object.AppendFactor(kDefaultFactor)) ShowMessage(kAddFailed);
    RebuildList();
    if (cursor >= int32_t(object.Factors.GetCount())) cursor = list.GetRowCount() - 1;
    m_scene.FollowBoundFactor(cursor);
    ResetRenderState();
    m_scene.document.InvalidateDependents(object.Name.GetText());
    SelectFactor(cursor);
    RenderAfterListChange(cursor);
}

void QRKWFactorWnd::PasteFactors(bool atEnd) {
    QDXObject& object = *attachedObject;
    if (!RecordObjectBeforeChange(true)) return;
    const uint32_t at = atEnd ? object.Factors.GetCount() : uint32_t(std::max(listWindow.GetList().cursor, 0));
    CStrArray_base<1024> lines;
    const int32_t n = lines.Split(m_scene.factorClipboard.GetText(), "\n");
    int32_t inserted = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!object.InsertFactor(at + uint32_t(i), lines.GetAt(uint32_t(i))->GetText())) {
            ShowMessage(kPasteFailed);
            break;
        }
        ++inserted;
    }
    RebuildList();
    // The method editor stays on the factor it edits: it moved down by what
    // went in before it (not by the clipboard's line count, which would name
    // another factor once a line was refused).
    QRKWFactorMethodWnd& method = m_scene.methodWnd;
    if (int64_t{at} <= method.FactorIndex()) m_scene.FollowBoundFactor(method.FactorIndex() + inserted);
    RefreshMethodText();
    ResetRenderState();
    m_scene.document.InvalidateDependents(object.Name.GetText());
    listWindow.SelectRow(method.FactorIndex());
    RenderAfterListChange(listWindow.GetFirstSelected());
}

// ---------------------------------------------------------------------------
// The object move

bool QRKWFactorWnd::BeginMove() {
    // The record of the move needs the object as it was; without it nothing moves.
    if (!WriteObjectText(savedObjectText)) return false;
    mode = kMoveByMouse;
    m_cursor = m_scene.Shell().GetCursor();
    m_pin.Begin(m_cursor, kPinX, kPinY);
    m_residualX = m_residualY = 0;
    redraw = 1;
    m_scene.document.Objects.ForEach([](const char*, QDXObject& object) { object.CacheActive = false; });
    m_busy.Raise(m_scene.Shell());
    return true;
}

void QRKWFactorWnd::ConsumeCursorMotion(int32_t step, int64_t& dx, int64_t& dy) {
    dx = dy = 0;
    if (!m_pin.IsHeld()) return;
    int32_t mx = 0, my = 0;
    m_pin.Motion(mx, my);
    // Where the cursor goes back to the pin, the motion is the whole offset
    // from it; elsewhere it is the motion since the last frame, added to what
    // was not consumed yet.
    const bool warps = m_pin.IsWarping();
    const int64_t ox = warps ? mx : m_residualX + mx;
    const int64_t oy = warps ? my : m_residualY + my;
    // Truncation toward zero: an offset of less than a step is no move.
    dx = ox / step;
    dy = oy / step;
    const int64_t restX = ox - dx * step;
    const int64_t restY = oy - dy * step;
    if (!warps) {
        m_residualX = restX;
        m_residualY = restY;
        return;
    }
    if ((dx != 0 || dy != 0) && m_cursor != nullptr &&
        !m_cursor->SetPos(SaturateToInt32(kPinX + restX), SaturateToInt32(kPinY + restY)))
        m_pin.Repin();  // refused now: measure from where the cursor is
}

void QRKWFactorWnd::StepMove(CQRKInputMgr& input, bool hasFocus) {
    QDXObject& object = *attachedObject;
    const bool quarter = m_scene.detailCtrl != 0;
    const bool eighth = m_scene.detailCtrl2 != 0;
    const int64_t u = quarter && eighth ? 16 : eighth ? 8 : quarter ? 4 : 1;
    const int64_t Z = std::max<int64_t>(m_scene.zoom, 1);
    bool allVector = true;
    for (const QDXFactor* factor : object.Factors) {
        if (FactorKindCoordUnit(uint32_t(factor->Kind)) != 16) {
            allVector = false;
            break;
        }
    }

    const int64_t step = std::max<int64_t>(allVector ? Z * u / 1600 : Z * u / 100, 1);
    int64_t dx = 0, dy = 0;
    ConsumeCursorMotion(int32_t(std::min<int64_t>(step, INT32_MAX)), dx, dy);
    if (mode == kMoveByKeys) dx = dy = 0;
    const int64_t unit = std::max<int64_t>((1600 / Z) / u, allVector ? 1 : 16);
    dx *= unit;
    dy *= unit;

    const int64_t key = 1600 / Z;
    bool arrow = false;
    if (input.TakePressed(kInputLeft)) dx = -key, arrow = true;
    if (input.TakePressed(kInputRight)) dx = key, arrow = true;
    if (input.TakePressed(kInputUp)) dy = -key, arrow = true;
    if (input.TakePressed(kInputDown)) dy = key, arrow = true;
    if (arrow) mode = kMoveByKeys;

    if (arrow || mode == kMoveByKeys) {
        const bool shift = input.IsModifierDown(kInputShift);
        const bool ctrl = input.IsModifierDown(kInputCtrl);
        dx = editor_move::ShapeStep(dx, shift, ctrl, allVector);
        dy = editor_move::ShapeStep(dy, shift, ctrl, allVector);
    }

    if (dx != 0 || dy != 0) {
        const bool wholePixels = dx % 16 == 0 && dy % 16 == 0;
        if (object.Kind == QDXObject::kVector && (wholePixels || allVector)) {
            object.RenderState = QDXObject::kNotDrawn;
            object.CacheActive = false;
            const int32_t mx = SaturateToInt32(dx), my = SaturateToInt32(dy);
            for (QDXFactor* factor : object.Factors) factor->Translate(mx, my);
        }
        ResetRenderState();
        m_scene.document.InvalidateDependents(object.Name.GetText());
        m_scene.methodWnd.RebuildRows = true;
        m_scene.drawWnd.repredictRequest = 1;
    }

    // The move began with the left button and ends when it is no longer down:
    // a click released before the move's first frame ends it there.
    if (!hasFocus || input.TakeReleased(kInputLeftButton) || !input.IsHeld(kInputLeftButton)) EndMove(true);
}

void QRKWFactorWnd::EndMove(bool record) {
    m_pin.Release();
    mode = kIdle;
    redraw = 1;
    if (record && attachedObject != nullptr) {
        QRKWFactorMethodWnd& method = m_scene.methodWnd;
        CStr_base<1024> text;
        if (method.Factor() != nullptr && method.Factor()->WriteText(text)) method.BeforeText.AssignString(text);
        const char* name = attachedObject->Name.GetText();
        m_scene.RecordEdit(journal::ModObjectRecord(name, savedObjectText.GetText()), journal::Tag::kObjectMove);
        m_scene.RedrawObject(name, listWindow.GetFirstSelected());
    }
    m_busy.Lower();
}
