/*
 * Implements the text field template that wraps an edit core in a cached window. CreateEdit lays
 * out the core, the optional bars and the status line, and connects the fill background. Each
 * frame, Process routes the mouse to the core and keeps the bars in step with the core's view. It
 * then repaints the cache when the core or the background asks for it, and toggles the caret by
 * inverting its pixels. OnGetFocus installs EditTextInputHook as the host's text-input hook, so
 * key and input-method messages reach the core; OnKillFocus and the destructor give it back.
 */
#include "windows/widgets/EditWidget.h"

#include <algorithm>

#include "host/HostContext.h"
#include "host/InputMgr.h"
#include "host/text/TileFont.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/WndMgr.h"

namespace {

// Shift and Control are left untouched by ReleaseKeys, so modifier state survives a change of
// focus.
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
// Red, green and blue: the caret inverts them.
constexpr uint32_t kInvertColours = 7;

}  // namespace

template <class TBackground, class TCore>
QRKWEdit_base<TBackground, TCore>::QRKWEdit_base() {
    m_background.colour = 0;
    m_background.mode = QRKWDRFillInfo::kDefaultMode;
    m_background.level = 128;
}

template <class TBackground, class TCore>
QRKWEdit_base<TBackground, TCore>::~QRKWEdit_base() {
    // Gives the hook back so the host never calls into a destroyed field.
    ReleaseHook();
}

template <class TBackground, class TCore>
CQRKWindowCtrl* QRKWEdit_base<TBackground, TCore>::Host() noexcept {
    const QRKHostContext* context = QRKCurrentHost();
    // With no current host, callers get null and skip the hook, the key tables and the zoom.
    return context != nullptr ? context->host : nullptr;
}

template <class TBackground, class TCore>
void QRKWEdit_base<TBackground, TCore>::ReleaseKeys(CQRKWindowCtrl& host) noexcept {
    QRKHostInputTables& tables = host.GetInputTables();
    // A key still pressed is turned into a release, so the scene sees it go up instead of staying
    // stuck; the pressed and down states are then cleared for all 256 codes.
    for (uint32_t k = 0; k < 256; ++k) {
        if (k == kVkShift || k == kVkControl) continue;
        if (tables.keyPressed[k] != 0) tables.keyReleased[k] = 1;
        tables.keyPressed[k] = 0;
        tables.keyDown[k] = 0;
    }
}

template <class TBackground, class TCore>
void QRKWEdit_base<TBackground, TCore>::ReleaseHook() {
    CQRKWindowCtrl* host = Host();
    // Acts only when the hook's data is this field, so another field's hook is left alone.
    if (host == nullptr || host->GetTextInputHookData() != this) return;
    if (host->IsTextInputHookActive()) ReleaseKeys(*host);
    host->SetTextInputHookActive(false);
    host->SetTextInputHook(nullptr, nullptr);
}

template <class TBackground, class TCore>
bool QRKWEdit_base<TBackground, TCore>::CreateEdit(int32_t x, int32_t y, int32_t width, int32_t height,
                                                   CQRKWndMgr* manager, IQRKWnd* parent, int32_t linkType,
                                                   uint32_t drawMode, bool multiLine, bool verticalBar,
                                                   bool horizontalBar, CQRKTileFontCore* font, uint32_t focusRouting,
                                                   bool visible, uint8_t level, uint32_t undoCapacity,
                                                   bool statusLine) {
    // Each bar takes 16 pixels; for example, a width of 100 with a vertical bar leaves 84 for the
    // text.
    const int32_t v = verticalBar ? kBarThickness : 0;
    const int32_t b = horizontalBar ? kBarThickness : 0;
    if (width < v || height < b) return false;
    // A null font falls back to the host's tile font; with neither, the cell height is 0.
    if (font == nullptr && QRKCurrentHost() != nullptr) font = QRKCurrentHost()->tileFont;
    const int32_t cell = font != nullptr ? font->GetCellHeight() : 0;
    // A status line needs room for the horizontal bar plus one cell; the check is done in 64 bits
    // so the sum cannot overflow.
    if (statusLine && int64_t{height} < int64_t{b} + cell) return false;
    if (!NewWindow(x, y, width, height, manager, parent, linkType, drawMode, focusRouting, visible, level))
        return false;
    // For example, a height of 200 with a 16-pixel cell and a horizontal bar gives a text height
    // of 168.
    const int32_t textHeight = height - (statusLine ? cell : 0) - b;
    const int32_t textWidth = width - v;
    tagPOINT screen{0, 0};
    GetScreenPos(&screen);
    // The core is placed in screen coordinates, so it gets the window's screen position.
    if (!core.Create(font, screen.x, screen.y, textWidth, textHeight, "", multiLine, undoCapacity)) {
        Close();
        return false;
    }
    // Only a core without a clipboard gets one: m_clipboard is pointed at the host window's text
    // clipboard.
    if (core.GetClipboard() == nullptr) {
        if (CQRKWindowCtrl* host = Host(); host != nullptr && host->GetWindow().GetTextClipboard() != nullptr) {
            m_clipboard.SetTarget(host->GetWindow().GetTextClipboard());
            core.SetClipboard(&m_clipboard);
        }
    }
    if (verticalBar) {
        if (!m_verticalBar.NewWindow(width - kBarThickness, 0, kBarThickness, textHeight, manager, this,
                                     kQRKLinkChild, drawMode, 0, visible, level)) {
            Close();
            return false;
        }
        const int32_t lineHeight = core.GetLineHeight();
        // For example, a text height of 168 with 16-pixel lines gives 10 rows: a range of 0 to 9
        // and a page of 10. A line height of 0 gives 0 rows and sets no page.
        const int32_t rows = lineHeight > 0 ? textHeight / lineHeight : 0;
        m_verticalBar.SetRange(0, rows - 1);
        m_verticalBar.SetPos(0);
        if (rows > 0) m_verticalBar.SetPage(rows);
    }
    if (horizontalBar) {
        if (!m_horizontalBar.NewWindow(0, textHeight, textWidth, kBarThickness, manager, this, kQRKLinkChild,
                                       drawMode, 0, visible, level)) {
            Close();
            return false;
        }
        // The range starts at the bar's width; Process widens it to the widest line at the next
        // redraw.
        m_horizontalBar.SetRange(0, m_horizontalBar.GetWidth());
        m_horizontalBar.SetPos(0);
        m_horizontalBar.SetPage(m_horizontalBar.GetWidth());
        m_horizontalBar.SetLineStep(10);
    }
    if (!m_connector.Connect(&m_background)) {
        Close();
        return false;
    }
    // These flags are set only once every part has been created.
    m_hasVerticalBar = verticalBar;
    m_hasHorizontalBar = horizontalBar;
    m_statusHeight = statusLine ? cell : 0;
    m_blink = 0;
    // (-1, -1) matches no real point, so the first mouse position always reaches the core.
    m_lastMouse = tagPOINT{-1, -1};
    m_composition.SetLength(0);
    return true;
}

template <class TBackground, class TCore>
void QRKWEdit_base<TBackground, TCore>::UpdateVerticalRange() {
    if (!m_hasVerticalBar) return;
    // The maximum is page plus line count minus 2. For example, a page of 10 and 25 lines give a
    // maximum of 33, so the position can reach 24, the last line's index.
    m_verticalBar.SetRange(0, static_cast<int32_t>(std::clamp<int64_t>(
                                  int64_t{m_verticalBar.GetPage()} + core.GetLineCount() - 2, 0, INT32_MAX - 1)));
}

template <class TBackground, class TCore>
bool QRKWEdit_base<TBackground, TCore>::PollCommitted() {
    // Also picks up changes that Process has not yet seen, such as a SetText made since the last
    // frame.
    if (core.IsTextChanged()) {
        core.SetTextChanged(false);
        m_committed = true;
        UpdateVerticalRange();
    }
    const bool committed = m_committed;
    m_committed = false;
    return committed;
}

template <class TBackground, class TCore>
int32_t QRKWEdit_base<TBackground, TCore>::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse,
                                                   tagPOINT origin, bool drawFrame) {
    tagPOINT point = mouse;
    ParentToClient(&point);
    // A focused field lets its bars handle the mouse over them.
    IQRKWnd* passed = focus;
    // The bars get the mouse only while the core is not dragging, so a selection dragged over a
    // bar keeps going to the core.
    if (focus == this && core.GetDragMode() == 0) {
        if (m_hasVerticalBar && m_verticalBar.PtInWindow(point))
            passed = &m_verticalBar;
        else if (m_hasHorizontalBar && m_horizontalBar.PtInWindow(point))
            passed = &m_horizontalBar;
    }
    int32_t result = IQRKWnd::Process(input, passed, mouse, origin, drawFrame);
    // Bit 0 of the result tells the caller this field took the focus pass.
    if (passed == this) result |= 1;
    if (!m_active) return result;

    CQRKWindowCtrl* host = Host();
    bool active = false;
    // Mouse handling runs when this field was passed the focus or the base pass reported bit 0.
    if (passed == this || (result & 1) != 0) {
        // The zoom is client size over back-buffer size; for example, a client 1280 wide over a
        // 640 back buffer gives 2.0. The guard avoids division by zero.
        if (host != nullptr && host->GetBackBufferWidth() > 0 && host->GetBackBufferHeight() > 0)
            core.SetZoom(static_cast<double>(host->GetClientWidth()) / host->GetBackBufferWidth(),
                         static_cast<double>(host->GetClientHeight()) / host->GetBackBufferHeight());
        // The modifiers of this frame's clicks.
        const bool shift = input != nullptr && input->IsModifierDown(kQRKInputShift);
        const bool ctrl = input != nullptr && input->IsModifierDown(kQRKInputCtrl);
        // The core sees a mouse move only when the point has changed.
        if (point.x != m_lastMouse.x || point.y != m_lastMouse.y) {
            m_lastMouse = point;
            core.OnMouseMove(point.x, point.y);
        }
        if (input != nullptr) {
            const int32_t x = point.x, y = point.y;
            if (input->TakePressed(0)) core.OnLButtonDown(x, y, shift, ctrl);
            if (input->TakeDouble(0)) core.OnLButtonDblClk(x, y, shift, ctrl);
            if (input->TakeReleased(0)) core.OnLButtonUp(x, y, shift, ctrl);
            if (input->TakePressed(1)) core.OnRButtonDown(x, y, shift, ctrl);
            if (input->TakeDouble(1)) core.OnRButtonDblClk(x, y, shift, ctrl);
            if (input->TakeReleased(1)) core.OnRButtonUp(x, y, shift, ctrl);
            if (input->TakePressed(2)) core.OnMButtonDown(x, y, shift, ctrl);
            if (input->TakeDouble(2)) core.OnMButtonDblClk(x, y, shift, ctrl);
            if (input->TakeReleased(2)) core.OnMButtonUp(x, y, shift, ctrl);
        }
        // The blink counter advances only on frames that handled input.
        ++m_blink;
        active = true;
    }
    // The core runs every frame, whether or not the field is active.
    core.OnProcess(active);
    if (core.IsTextChanged()) {
        core.SetTextChanged(false);
        m_committed = true;
        UpdateVerticalRange();
    }
    if (m_hasVerticalBar) {
        const int64_t top = core.GetTopLine();
        // The bar follows the core's top line only when that line is within the bar's valid
        // positions, and only when it differs.
        if (top >= m_verticalBar.GetMin() &&
            top <= int64_t{m_verticalBar.GetMax()} - m_verticalBar.GetPage() + 1 && top != m_verticalBar.GetPos())
            m_verticalBar.SetPos(static_cast<int32_t>(top));
    }
    int32_t changed = 0;
    uint8_t spare = 0;
    // The background is polled even on frames that do not draw; its change bits select the parts
    // to redraw.
    if (m_connector.IsLinked()) m_background.PollChange(m_connector, drawFrame, changed, spare);
    // A frame that does not draw updates state but leaves the cache untouched.
    if (!drawFrame) return result;

    const bool redraw = core.NeedsRedraw() || changed != 0;
    // Without a redraw, the caret toggles only after 30 counted frames. Inverting the same pixels
    // again flips the caret back.
    if (m_blink < kBlinkFrames && !redraw) return result;
    const int32_t width = m_cache.GetWidth(), height = m_cache.GetHeight();
    if (redraw) {
        core.SetRedraw(false);
        // Layers go in order, each over the last: the background, the text, then the status line.
        m_background.Draw(0, 0, width, height, m_cache, static_cast<uint32_t>(changed), &m_connector);
        core.DrawContents(0, 0, m_cache, true);
        if (m_statusHeight != 0) {
            core.FormatStatus();
            core.DrawStatus(0, height - m_statusHeight, m_cache, true);
        }
        if (m_hasHorizontalBar) {
            // The range runs 30 pixels past the widest line, and the page is the cache width.
            m_horizontalBar.SetRange(0, static_cast<int32_t>(std::min<int64_t>(int64_t{core.GetWidestLine()} + 30,
                                                                                INT32_MAX - 1)));
            m_horizontalBar.SetPage(width);
            const int64_t offset = core.GetHorizontalOffset();
            if (offset >= m_horizontalBar.GetMin() &&
                offset <= int64_t{m_horizontalBar.GetMax()} - m_horizontalBar.GetPage() + 1)
                m_horizontalBar.SetPos(static_cast<int32_t>(offset));
        }
    }
    tagPOINT caret{0, 0};
    // The caret is drawn only for the manager's focus window and only when the core gives a caret
    // point.
    if (m_manager != nullptr && m_manager->GetFocusWindow() == this &&
        core.GetCaretPoint(core.GetCaretLine(), core.GetCaretColumn(), caret)) {
        int32_t caretX = caret.x;
        // The composition text is part of the body: drawn with it, never toggled.
        if (redraw && !m_composition.IsEmpty()) DrawComposition(caret, caretX);
        if (IsRasterReady())
            m_cache.InvertChannels(caretX, caret.y, 3, core.GetLineHeight(), kInvertColours);
    }
    // The counter restarts after each redraw or toggle.
    m_blink = 0;
    Invalidate();
    return result;
}

template <class TBackground, class TCore>
void QRKWEdit_base<TBackground, TCore>::DrawComposition(tagPOINT caret, int32_t& caretX) {
    CQRKTileFontCore* font = core.GetFont();
    if (font == nullptr || !IsRasterReady()) return;
    // "%" is a tag of the rich text: the composition shows it as typed.
    m_scratch.Assign(m_composition.GetText());
    CStr_base<64> work;
    // A literal "%" is doubled so that it is drawn as typed: "a%b" becomes "a%%b".
    m_scratch.ReplaceAll("%", "%%", work);
    const int32_t lineHeight = core.GetLineHeight();
    const platform::Rect extent = font->MeasureRichTextA(m_scratch.GetText());
    // The measured right edge minus 4, never negative, is the width the background and the
    // underline cover.
    const int32_t textWidth = std::max(extent.right - 4, 0);
    const int32_t available = core.GetWidth() - caret.x;
    // With the caret at or past the core's right edge there is no room to draw.
    if (available <= 0) return;
    const int32_t w = std::min(textWidth, available);
    // Over the text after the caret: the background first, the text, then
    // an underline that marks it as not yet committed.
    m_cache.FillRect(caret.x, caret.y, w, lineHeight, 0xFF000000u | (m_background.colour & 0xFFFFFFu));
    font->DrawRichTextA(m_scratch.GetText(), m_cache, caret.x, caret.y, available, lineHeight,
                        CQRKTileFontCore::kTypeAlphaC, nullptr, nullptr, 128);
    m_cache.FillRect(caret.x, caret.y + lineHeight - 1, w, 1, 0xFF000000u);
    // The caret goes right after the composition but stays 3 pixels inside. For example, with the
    // caret at x 100, a core width of 200 and a text width of 120, w is 100 and caretX is 197.
    caretX = caret.x + std::min(w, std::max(available - 3, 0));
}

template <class TBackground, class TCore>
int32_t QRKWEdit_base<TBackground, TCore>::OnGetFocus(IQRKWnd*, IQRKWnd**) {
    if (CQRKWindowCtrl* host = Host(); host != nullptr) {
        // Keys are released only when no hook is active yet, so the scene loses its held keys once
        // as the field takes over.
        if (!host->IsTextInputHookActive()) ReleaseKeys(*host);
        host->SetTextInputHook(&EditTextInputHook, this);
        host->SetTextInputHookActive(true);
    }
    core.SetCompositionFontPending(true);
    // The caret shows with the next drawing frame, not a blink later.
    core.SetRedraw(true);
    if (m_selectAllOnFocus) {
        const uint32_t last = core.GetLineCount() - 1;
        core.SetSelection(0, 0, last, static_cast<uint32_t>(core.GetLine(last).GetLength()));
        core.SetRedraw(true);
    }
    return 1;
}

template <class TBackground, class TCore>
bool QRKWEdit_base<TBackground, TCore>::OnKillFocus() {
    CQRKWindowCtrl* host = Host();
    // Closing the input method may commit the composition into this field:
    // the hook is still ours while it does.
    if (core.IsComposing() && host != nullptr) host->GetWindow().CloseIme();
    core.SetComposing(false);
    m_composition.SetLength(0);
    ReleaseHook();
    core.SetRedraw(true);
    return true;
}

template <class TBackground, class TCore>
bool QRKWEdit_base<TBackground, TCore>::KillFocus() {
    // The field's own cleanup runs before the base gives up the focus.
    OnKillFocus();
    return CQRKWnd::KillFocus();
}

template <class TBackground, class TCore>
int32_t QRKWEdit_base<TBackground, TCore>::OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second,
                                                     int32_t* point) {
    // When the parent moves, the field's screen position changes, so the core's origin and rows
    // are rebuilt before the base sees the message.
    if (code == kQRKMsgParentMoved) {
        tagPOINT screen{0, 0};
        GetScreenPos(&screen);
        core.SetScreenOrigin(screen.x, screen.y);
        core.RebuildRows();
        return CQRKWnd::OnMessage(sender, code, first, second, point);
    }
    // Scroll and wheel messages are handled only while input is enabled; otherwise they go to the
    // base.
    if (m_inputEnabled) {
        if (code == kQRKMsgScrollPosition && sender == &m_verticalBar && m_hasVerticalBar) {
            // The vertical bar's position is the core's top line; the rows are rebuilt for the new
            // view.
            core.SetTopLine(first);
            core.RebuildRows();
            return 0;
        }
        if (code == kQRKMsgScrollPosition && sender == &m_horizontalBar && m_hasHorizontalBar) {
            core.SetHorizontalOffset(first);
            core.SetRedraw(true);
            return 0;
        }
        if (code == kQRKMsgWheel) {
            core.OnMouseWheel(first);
            return 0;
        }
    }
    return CQRKWnd::OnMessage(sender, code, first, second, point);
}

template <class TBackground, class TCore>
bool QRKWEdit_base<TBackground, TCore>::Close() {
    const bool closed = CQRKWnd::Close();
    // The background is disconnected only when the window really closed.
    if (closed) m_connector.Disconnect();
    return closed;
}

template <class TBackground, class TCore>
bool QRKWEdit_base<TBackground, TCore>::MoveWindow(int32_t x, int32_t y) {
    const bool moved = CQRKWnd::MoveWindow(x, y);
    if (moved) {
        tagPOINT screen{0, 0};
        GetScreenPos(&screen);
        core.SetScreenOrigin(screen.x, screen.y);
        core.RebuildRows();
    }
    return moved;
}

template <class TBackground, class TCore>
bool QRKWEdit_base<TBackground, TCore>::ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t vWidth = m_hasVerticalBar ? m_verticalBar.GetWidth() : 0;
    const int32_t hHeight = m_hasHorizontalBar ? m_horizontalBar.GetHeight() : 0;
    // A resize is refused when the bars and the status line would not fit; the height check is
    // done in 64 bits.
    if (width < vWidth || int64_t{height} < int64_t{hHeight} + m_statusHeight) return false;
    if (!CQRKWnd::ResizeWindow(x, y, width, height)) return false;
    tagPOINT screen{0, 0};
    GetScreenPos(&screen);
    core.SetScreenOrigin(screen.x, screen.y);
    // The core gets the window size minus the bars and the status line.
    core.SetSize(width - vWidth, height - m_statusHeight - hHeight);
    core.RebuildRows();
    if (m_hasVerticalBar) {
        if (!m_verticalBar.ResizeWindow(width - vWidth, 0, vWidth, core.GetHeight())) return false;
        const int32_t lineHeight = core.GetLineHeight();
        // A page is set only when at least one row fits.
        if (lineHeight > 0 && core.GetHeight() / lineHeight > 0) m_verticalBar.SetPage(core.GetHeight() / lineHeight);
    }
    if (m_hasHorizontalBar) {
        if (!m_horizontalBar.ResizeWindow(0, height - hHeight - m_statusHeight, width - vWidth, hHeight))
            return false;
        m_horizontalBar.SetPage(m_horizontalBar.GetWidth());
    }
    core.SetRedraw(true);
    return true;
}

template <class TBackground, class TCore>
bool QRKWEdit_base<TBackground, TCore>::ResetContents() {
    m_background.Reset();
    m_connector.Disconnect();
    m_verticalBar.ResetContents();
    m_horizontalBar.ResetContents();
    // The bar flags are cleared, so the layout no longer reserves room for the bars.
    m_hasVerticalBar = m_hasHorizontalBar = false;
    m_blink = 0;
    m_lastMouse = tagPOINT{0, 0};
    m_committed = false;
    m_selectAllOnFocus = false;
    return true;
}

template <class TBackground, class TCore>
void QRKWEdit_base<TBackground, TCore>::EditTextInputHook(CQRKWindowCtrl* host, const platform::WindowMessage& message,
                                                          void* widget) {
    // The widget pointer is the field that OnGetFocus registered with the hook.
    auto* self = static_cast<QRKWEdit_base*>(widget);
    if (self == nullptr) return;
    // The composition text is the field's to draw; the core sees the result.
    if (message.code == platform::WM_IME_COMPOSITION && (message.lParam & platform::GCS_COMPSTR) != 0) {
        self->m_composition.SetLength(0);
        if (message.text != nullptr && message.textLength > 0) {
            CUStr_base<64> wide;
            wide.AppendN(message.text, std::min(message.textLength, kQRKEditImeResultLimit));
            self->m_composition.FromWide(wide.GetText(), false);
        }
        self->core.SetRedraw(true);
    } else if (message.code == platform::WM_IME_ENDCOMPOSITION && !self->m_composition.IsEmpty()) {
        self->m_composition.SetLength(0);
        self->core.SetRedraw(true);
    }
    // Every message, composition messages included, also goes to the core through an input-method
    // adapter over the host window.
    QRKEditHostIme ime(host != nullptr ? &host->GetWindow() : nullptr, message);
    self->core.HandleMessage(&ime, message);
}

// This instantiation provides the code for QRKWEdit's base.
template class QRKWEdit_base<QRKWDRFillInfo, CQRKEditCore>;
