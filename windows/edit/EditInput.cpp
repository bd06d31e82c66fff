// Keyboard, character, IME and mouse input of the edit core.
//
// The handlers here turn input into caret moves and into the edits of
// EditCore.cpp; every edit takes its own undo records there. Keys, characters
// and the IME arrive through HandleMessage, which the edit widget's
// text-input hook calls from the host's window procedure; the mouse arrives
// from the widget's frame, in text-area coordinates.
//
// Mouse drags: a left press on a point starts a selection drag (mode 1) that
// follows the pointer from the anchor, auto-scrolling once per move while the
// pointer is more than 16 pixels outside the text area; a left press inside
// a selection (mode 2) lets the caret follow the pointer, and a release
// outside the selection drops the selected text there (moved, or copied with
// Ctrl).
#include <algorithm>

#include "host/ErrorQueue.h"
#include "host/HostContext.h"
#include "host/WindowCtrl.h"
#include "host/text/TileFont.h"
#include "platform/Cp932.h"
#include "windows/edit/EditCore.h"
#include "windows/edit/EditHost.h"

namespace {

constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkPrior = 0x21;
constexpr uint32_t kVkNext = 0x22;
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVkApps = 0x5D;

// The composition message carries the committed result.
constexpr int64_t kGcsResultStr = 0x800;

// "IMEの確定文字列が長すぎるため入力できません" (the IME's result is too long to be inserted).
constexpr char kImeResultTooLong[] =
    "IME\x82\xcc\x8a\x6d\x92\xe8\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9\x82\xbd\x82\xdf"
    "\x93\xfc\x97\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

// (line, column) order.
constexpr bool Before(uint32_t l1, uint32_t c1, uint32_t l2, uint32_t c2) noexcept {
    return l1 < l2 || (l1 == l2 && c1 < c2);
}

// Shift and Ctrl as the host's key tables hold them now; both up without a host.
void ReadModifiers(bool& shift, bool& ctrl) noexcept {
    shift = ctrl = false;
    const QRKHostContext* context = QRKCurrentHost();
    if (context == nullptr || context->host == nullptr) return;
    const QRKHostInputTables& tables = context->host->GetInputTables();
    shift = tables.keyDown[kVkShift] != 0;
    ctrl = tables.keyDown[kVkControl] != 0;
}

void ReportToHost(const char* text) {
    const QRKHostContext* context = QRKCurrentHost();
    if (context != nullptr && context->errorQueue != nullptr) context->errorQueue->ReportError(text, false);
}

// A pixel coordinate of the back buffer turned into the client area's by a
// zoom factor, truncated and held within int32.
int32_t ZoomToClient(int64_t value, double zoom) noexcept {
    const double v = static_cast<double>(value) * zoom;
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Up and Down: the caret to the row above or below (the line beside the
// view at its edge), keeping its pixel x.
bool MoveCaretVertically(CQRKEditCore& core, int32_t direction, bool shift) {
    if (!core.IsMultiLine()) return false;
    if (core.ScrollToCaret()) core.RebuildRows();
    const CArrayAuto<unsigned long>& rows = core.GetRows();
    const uint32_t count = rows.GetCount();
    uint32_t r = 0;
    while (r < count && *rows.GetAt(r) != core.GetCaretLine()) ++r;
    tagPOINT point{0, 0};
    if (r == count || !core.GetCaretPoint(core.GetCaretLine(), core.GetCaretColumn(), point)) return false;
    int64_t target;
    if (direction < 0)
        target = r > 0 ? int64_t(*rows.GetAt(r - 1)) : core.GetLineAboveView();
    else
        target = r + 1 < count ? int64_t(*rows.GetAt(r + 1)) : core.GetLineBelowView();
    if (target < 0 || target >= int64_t{core.GetLineCount()}) return false;
    const uint32_t oldLine = core.GetCaretLine(), oldColumn = core.GetCaretColumn();
    core.SetCaretLine(static_cast<uint32_t>(target));
    core.ScrollToCaret();
    core.RebuildRows();
    uint32_t column = 0;
    if (core.HitTestColumn(core.GetCaretLine(), point.x, column)) core.MoveCaret(core.GetCaretLine(), column);
    core.ApplyCaretSelection(oldLine, oldColumn, shift);
    return true;
}

// PageUp and PageDown: the view by its rows less one, the caret to the same
// point of the view; the selection stays.
bool MoveCaretByPage(CQRKEditCore& core, int32_t direction) {
    if (!core.IsMultiLine()) return false;
    if (core.ScrollToCaret()) core.RebuildRows();
    tagPOINT point{0, 0};
    const int32_t lineHeight = core.GetLineHeight();
    if (lineHeight <= 0 || !core.GetCaretPoint(core.GetCaretLine(), core.GetCaretColumn(), point)) return false;
    const int64_t page = std::max<int64_t>(int64_t{core.GetHeight() / lineHeight} - 1, 0);
    const int64_t last = std::max<int64_t>(int64_t{core.GetLineCount()} - 1, 0);
    core.SetTopLine(static_cast<int32_t>(std::clamp<int64_t>(int64_t{core.GetTopLine()} + direction * page, 0, last)));
    core.RebuildRows();
    uint32_t line = 0, column = 0;
    if (core.HitTest(point.x, point.y, line, column)) core.MoveCaret(line, column);
    core.SetRedraw(true);
    return true;
}

// Places the composition window at the caret ((0, 0) of the text area when
// the caret cannot be seen), in the host window's client pixels.
void PlaceCompositionWindow(CQRKEditCore& core, IQRKEditIme* window) {
    tagPOINT point{0, 0};
    if (!core.GetCaretPoint(core.GetCaretLine(), core.GetCaretColumn(), point)) {
        if (core.ScrollToCaret()) core.RebuildRows();
        if (!core.GetCaretPoint(core.GetCaretLine(), core.GetCaretColumn(), point)) point = tagPOINT{0, 0};
    }
    if (window == nullptr) return;
    window->SetCompositionPoint(ZoomToClient(int64_t{core.GetScreenX()} + point.x, core.GetZoomX()),
                                ZoomToClient(int64_t{core.GetScreenY()} + point.y, core.GetZoomY()));
}

}  // namespace

// ---------------------------------------------------------------------------
// The dispatcher

bool CQRKEditCore::HandleMessage(IQRKEditIme* window, const platform::WindowMessage& message) {
    switch (message.code) {
    case platform::WM_KEYDOWN:
    case platform::WM_KEYUP: {
        bool shift = false, ctrl = false;
        ReadModifiers(shift, ctrl);
        const uint32_t key = static_cast<uint32_t>(message.wParam) & 0xFF;
        return message.code == platform::WM_KEYDOWN ? OnKeyDown(key, shift, ctrl) : OnKeyUp(key, shift, ctrl);
    }
    case platform::WM_CHAR:
        // One UTF-16 unit. Only the ASCII range and the Ctrl codes mean
        // anything here; a character beyond one byte must not be read by its
        // low byte (U+3001 would otherwise select everything).
        if (message.wParam > 0xFF) return false;
        return OnChar(static_cast<uint32_t>(message.wParam));
    case platform::WM_IME_STARTCOMPOSITION:
        OnImeStartComposition(window);
        return true;
    case platform::WM_IME_ENDCOMPOSITION:
        OnImeEndComposition();
        return true;
    case platform::WM_IME_COMPOSITION:
        OnImeComposition(window, static_cast<uint64_t>(message.wParam), static_cast<int64_t>(message.lParam));
        return true;
    case platform::WM_IME_NOTIFY:
        OnImeNotify();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Keys

void CQRKEditCore::ApplyCaretSelection(uint32_t oldLine, uint32_t oldColumn, bool extend) {
    if (extend) {
        if (!HasSelection()) {
            if (Before(m_caretLine, m_caretColumn, oldLine, oldColumn))
                SetSelection(m_caretLine, m_caretColumn, oldLine, oldColumn);
            else
                SetSelection(oldLine, oldColumn, m_caretLine, m_caretColumn);
        } else if (m_selEndLine == oldLine && m_selEndColumn == oldColumn) {
            m_selEndLine = m_caretLine;
            m_selEndColumn = m_caretColumn;
        } else {
            m_selStartLine = m_caretLine;
            m_selStartColumn = m_caretColumn;
        }
        NormalizeSelection();
    } else {
        ClearSelection();
    }
    if (ScrollToCaret()) RebuildRows();
    m_redraw = true;
}

bool CQRKEditCore::OnKeyDown(uint32_t key, bool shift, bool /*ctrl*/) {
    const uint32_t oldLine = m_caretLine, oldColumn = m_caretColumn;
    switch (key) {
    case kVkLeft:
        if (m_caretColumn > 0)
            MoveCaret(m_caretLine, int64_t{m_caretColumn} - 1);
        else if (m_caretLine > 0)
            MoveCaret(int64_t{m_caretLine} - 1, LineAt(m_caretLine - 1).GetLength());
        ApplyCaretSelection(oldLine, oldColumn, shift);
        return true;
    case kVkRight: {
        const CStr_base<64>& line = LineAt(m_caretLine);
        const uint32_t length = static_cast<uint32_t>(line.GetLength());
        if (m_caretColumn < length) {
            const bool lead = platform::IsCp932LeadByte(static_cast<unsigned char>(line.GetText()[m_caretColumn]));
            MoveCaret(m_caretLine, int64_t{m_caretColumn} + (lead ? 2 : 1));
        } else if (m_caretLine + 1 < GetLineCount()) {
            MoveCaret(int64_t{m_caretLine} + 1, 0);
        }
        ApplyCaretSelection(oldLine, oldColumn, shift);
        return true;
    }
    case kVkHome:
        MoveCaret(m_caretLine, 0);
        ApplyCaretSelection(oldLine, oldColumn, shift);
        return true;
    case kVkEnd:
        MoveCaret(m_caretLine, LineAt(m_caretLine).GetLength());
        ApplyCaretSelection(oldLine, oldColumn, shift);
        return true;
    case kVkUp:
    case kVkDown:
        return MoveCaretVertically(*this, key == kVkUp ? -1 : 1, shift);
    case kVkPrior:
    case kVkNext:
        return MoveCaretByPage(*this, key == kVkPrior ? -1 : 1);
    case kVkBack:
        return DeleteBackward(shift);
    case kVkDelete:
        return DeleteForward(shift);
    case kVkTab:
        return TypeTab(shift);
    case kVkReturn:
        // A single line has no break to make: Return asks the owner to end
        // the edit.
        if (!m_multiLine) enterPressed = 1;
        return m_multiLine && BreakLine(shift);
    default:
        return false;
    }
}

bool CQRKEditCore::OnKeyUp(uint32_t key, bool /*shift*/, bool /*ctrl*/) {
    if (key == kVkApps) ShowContextMenu(0, 0);
    return true;
}

bool CQRKEditCore::OnChar(uint32_t code) {
    switch (code) {
    case 1:
        SelectAll();
        return true;
    case 3:
        Copy();
        return true;
    case 22:
        Paste();
        return true;
    case 24:
        Cut();
        return true;
    case 25:
        Redo();
        return true;
    case 26:
        Undo();
        return true;
    default:
        break;
    }
    // Backspace, Tab, Return and Escape are the key handler's; bytes above
    // 126 come only through the IME.
    if (code < 32 || code > 126) return false;
    TypeChar(static_cast<char>(code));
    return true;
}

// ---------------------------------------------------------------------------
// IME

void CQRKEditCore::OnImeStartComposition(IQRKEditIme* window) {
    PlaceCompositionWindow(*this, window);
    if (m_compositionFontPending && window != nullptr && m_font != nullptr && m_font->IsCreated()) {
        // The face's pixel height in the back buffer (the cell is the face's
        // height plus 4), in client pixels.
        const int32_t height = std::max(m_font->GetCellHeight() - 4, 1);
        window->SetCompositionFontHeight(std::max(ZoomToClient(height, m_zoomY), 1));
        m_compositionFontPending = false;
    }
    m_composing = true;
}

void CQRKEditCore::OnImeComposition(IQRKEditIme* window, uint64_t /*wParam*/, int64_t lParam) {
    if ((lParam & kGcsResultStr) == 0 || window == nullptr) return;
    CUStr_base<64> result;
    if (!window->GetResultString(result)) return;
    if (result.GetLength() > kQRKEditImeResultLimit) {
        // Refused whole rather than cut at an arbitrary unit.
        ReportToHost(kImeResultTooLong);
        return;
    }
    if (result.IsEmpty()) return;
    CStr_base<64> text;
    if (!text.FromWide(result.GetText(), false)) return;
    // A single-line field takes no line break: the selection stays rather
    // than being deleted for an insertion that would be refused.
    if (!m_multiLine && (text.FindChar('\n', 0) >= 0 || text.FindChar('\r', 0) >= 0)) return;
    // Nor does a result that would pair with a stray lead byte where it goes.
    const bool selection = HasSelection();
    if (PairsWithStrayLead(selection ? m_selStartLine : m_caretLine, selection ? m_selStartColumn : m_caretColumn,
                           text.GetText()))
        return;
    if (selection && !DeleteSelection()) return;
    InsertText(m_caretLine, m_caretColumn, text.GetText());
    if (ScrollToCaret()) RebuildRows();
    PlaceCompositionWindow(*this, window);
}

void CQRKEditCore::OnImeEndComposition() { m_composing = false; }

bool CQRKEditCore::IsComposing() { return m_composing; }

void CQRKEditCore::OnImeNotify() {}

// ---------------------------------------------------------------------------
// Mouse

bool CQRKEditCore::OnLButtonDown(int32_t x, int32_t y, bool shift, bool /*ctrl*/) {
    uint32_t line = 0, column = 0;
    if (!HitTest(x, y, line, column)) return false;
    m_redraw = true;
    if (shift) {
        if (!HasSelection())
            SetSelection(m_caretLine, m_caretColumn, line, column);
        else if (m_caretLine == m_selEndLine && m_caretColumn == m_selEndColumn)
            m_selEndLine = line, m_selEndColumn = column;
        else
            m_selStartLine = line, m_selStartColumn = column;
        MoveCaret(line, column);
        NormalizeSelection();
    } else if (!HasSelection()) {
        MoveCaret(line, column);
        m_dragMode = 1;
    } else {
        MoveCaret(line, column);
        if (!Before(line, column, m_selStartLine, m_selStartColumn) &&
            Before(line, column, m_selEndLine, m_selEndColumn)) {
            // Inside the selection: its text may be dragged away.
            m_dragMode = 2;
            SetDragAnchor(line, column);
            return true;
        }
        ClearSelection();
        m_dragMode = 1;
    }
    SetDragAnchor(line, column);
    if (ScrollToCaret()) RebuildRows();
    return true;
}

bool CQRKEditCore::OnLButtonDblClk(int32_t x, int32_t y, bool shift, bool ctrl) {
    return OnLButtonDown(x, y, shift, ctrl);
}

bool CQRKEditCore::OnMouseMove(int32_t x, int32_t y) {
    if (m_dragMode == 0) return true;
    const int32_t lineHeight = GetLineHeight();
    const int32_t lastLine = static_cast<int32_t>(GetLineCount()) - 1;
    // Auto-scroll by one step per move while the pointer is well outside.
    if (y < -16) {
        SetTopLine(std::max(m_topLine - 1, 0));
        RebuildRows();
        y = 0;
    } else if (int64_t{y} >= int64_t{m_height} + 16) {
        SetTopLine(std::max(std::min(m_topLine + 1, lastLine), 0));
        RebuildRows();
        y = m_height - lineHeight;
    }
    uint32_t line = 0, column = 0;
    if (x < -16) {
        SetHorizontalOffset(std::max(m_offsetX - 16, 0));
        x = 0;
    } else if (int64_t{x} >= int64_t{m_width} + 16) {
        int64_t offset = int64_t{m_offsetX} + 16;
        x = m_width - 16;
        m_offsetX = static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX));
        if (HitTest(x, y, line, column)) {
            const CStr_base<64>& text = LineAt(line);
            const int64_t limit = std::max<int64_t>(
                int64_t{MeasureX(text.GetText(), static_cast<uint32_t>(text.GetLength()))} - 20, 0);
            offset = std::min(offset, limit);
        }
        SetHorizontalOffset(static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX)));
    }
    if (x < 0 || !HitTest(x, y, line, column)) return false;
    if (line != m_caretLine) {
        MoveCaret(line, column);
        if (ScrollToCaret()) RebuildRows();
        m_redraw = true;
    } else if (column != m_caretColumn) {
        MoveCaret(line, column);
        ScrollToCaret();
        m_redraw = true;
    }
    if (m_dragMode == 1) {
        if (Before(line, column, m_dragLine, m_dragColumn))
            SetSelection(line, column, m_dragLine, m_dragColumn);
        else
            SetSelection(m_dragLine, m_dragColumn, line, column);
        m_redraw = true;
    }
    return true;
}

bool CQRKEditCore::OnLButtonUp(int32_t x, int32_t y, bool /*shift*/, bool ctrl) {
    m_redraw = true;
    uint32_t line = 0, column = 0;
    if (!HitTest(x, y, line, column)) {
        m_dragMode = 0;
        return false;
    }
    MoveCaret(line, column);
    if (m_dragMode == 2) {
        const bool inside = !Before(line, column, m_selStartLine, m_selStartColumn) &&
                            Before(line, column, m_selEndLine, m_selEndColumn);
        if (!inside && HasSelection()) {
            DropSelection(line, column, ctrl);
            m_dragMode = 0;
            return true;
        }
        m_dragMode = 0;
        // A click into the selection without dragging clears it.
        if (line == m_dragLine && column == m_dragColumn) ClearSelection();
        return true;
    }
    m_dragMode = 0;
    return true;
}

bool CQRKEditCore::OnRButtonDown(int32_t, int32_t, bool, bool) { return true; }
bool CQRKEditCore::OnRButtonDblClk(int32_t, int32_t, bool, bool) { return true; }

bool CQRKEditCore::OnRButtonUp(int32_t x, int32_t y, bool, bool) {
    ShowContextMenu(x, y);
    return true;
}

bool CQRKEditCore::OnMButtonDown(int32_t, int32_t, bool, bool) { return true; }
bool CQRKEditCore::OnMButtonDblClk(int32_t, int32_t, bool, bool) { return true; }
bool CQRKEditCore::OnMButtonUp(int32_t, int32_t, bool, bool) { return true; }

bool CQRKEditCore::OnMouseWheel(int32_t delta) {
    // 3 lines a notch of 120, truncated towards 0; a positive delta scrolls
    // towards the start.
    const int64_t step = int64_t{delta} * -3 / 120;
    const int64_t last = std::max<int64_t>(int64_t{GetLineCount()} - 1, 0);
    SetTopLine(static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_topLine} + step, 0, last)));
    RebuildRows();
    return true;
}

// The widget's per-frame call; the core keeps no per-frame state of its own.
void CQRKEditCore::OnProcess(bool /*active*/) {}
