#pragma once
// QRKWEdit: the text field of the window system.
//
// A cached window over an embedded edit core (windows/edit/EditCore.h) with a
// colour-fill background, optional vertical and horizontal scroll bars and an
// optional status line. Each frame it hands the mouse to the core, keeps the
// bars in step with the core's view, redraws its cache when the core or the
// background asks for it and blinks the caret. While it has the focus it owns
// the host's text-input hook: keys, characters and the input method reach the
// core through it. The field draws the input method's composition text
// itself, at the caret, underlined.
//
// Owners read the text with the core's GetText when PollCommitted reports a
// change, and replace it with the core's SetText followed by PollCommitted.
//
// Layout (W x H, bars 16 pixels, status line S high): the text area at (0, 0)
// of (W - 16 with a vertical bar) x (H - S - 16 with a horizontal bar); the
// vertical bar right of it, the horizontal bar below it, the status line
// along the bottom.
#include <cstdint>

#include "foundation/strings/Str.h"
#include "host/WindowCtrl.h"
#include "host/draw/FillInfo.h"
#include "windows/Window.h"
#include "windows/edit/EditCore.h"
#include "windows/edit/EditHost.h"
#include "windows/widgets/ScrollBar.h"

template <class TBackground, class TCore>
class QRKWEdit_base : public CQRKWnd {
public:
    static constexpr int32_t kBarThickness = 16;
    // Counted frames between two caret toggles.
    static constexpr uint32_t kBlinkFrames = 30;

    QRKWEdit_base();
    // A field destroyed while it holds the host's text-input hook gives the
    // hook back, so the host never calls into a destroyed field.
    ~QRKWEdit_base() override;

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    int32_t OnGetFocus(IQRKWnd* previous, IQRKWnd** delegate) override;
    bool OnKillFocus() override;
    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override;
    bool Close() override;
    bool MoveWindow(int32_t x, int32_t y) override;
    bool ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool KillFocus() override;
    bool ResetContents() override;

    // Creates the field with an empty text. A null font means the host's
    // interface font. False (the window closed again) for too small a size or
    // when the window, the core, a bar or the background cannot be made.
    virtual bool CreateEdit(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                            IQRKWnd* parent, int32_t linkType, uint32_t drawMode, bool multiLine, bool verticalBar,
                            bool horizontalBar, CQRKTileFontCore* font, uint32_t focusRouting, bool visible,
                            uint8_t level, uint32_t undoCapacity, bool statusLine);

    // Whether the text changed since the last call (then cleared).
    bool PollCommitted();

    // The function the field registers as the host's text-input hook.
    static void EditTextInputHook(CQRKWindowCtrl* host, const platform::WindowMessage& message, void* widget);

    void SetSelectAllOnFocus(bool on) noexcept { m_selectAllOnFocus = on; }
    bool GetSelectAllOnFocus() const noexcept { return m_selectAllOnFocus; }
    TBackground& GetBackground() noexcept { return m_background; }
    QRKWScrollBar& GetVerticalBar() noexcept { return m_verticalBar; }
    QRKWHScrollBar& GetHorizontalBar() noexcept { return m_horizontalBar; }
    bool HasVerticalBar() const noexcept { return m_hasVerticalBar; }
    bool HasHorizontalBar() const noexcept { return m_hasHorizontalBar; }
    int32_t GetStatusHeight() const noexcept { return m_statusHeight; }
    uint32_t GetBlinkCounter() const noexcept { return m_blink; }
    // The input method's text being composed (code page 932), drawn at the caret.
    const CStr_base<64>& GetCompositionText() const noexcept { return m_composition; }

    // The core: owners call it directly.
    TCore core;

protected:
    // The host whose hook, key tables and sizes the field uses.
    static CQRKWindowCtrl* Host() noexcept;
    // Gives the hook back and releases the keys, when the hook is this field's.
    void ReleaseHook();
    // Releases the host's keys (Shift and Ctrl excepted) so that the scene
    // does not see keys that the field takes over or leaves.
    static void ReleaseKeys(CQRKWindowCtrl& host) noexcept;
    void UpdateVerticalRange();
    void DrawComposition(tagPOINT caret, int32_t& caretX);

    TBackground m_background;
    CQRKDRConnector m_connector;
    QRKWScrollBar m_verticalBar;
    QRKWHScrollBar m_horizontalBar;
    bool m_hasVerticalBar = false;
    bool m_hasHorizontalBar = false;
    int32_t m_statusHeight = 0;
    uint32_t m_blink = 0;
    tagPOINT m_lastMouse{-1, -1};
    bool m_committed = false;
    bool m_selectAllOnFocus = false;
    CStr_base<64> m_composition;
    CStr_base<64> m_scratch;
    // The host window's clipboard, handed to the core when it has none.
    QRKEditHostClipboard m_clipboard;
};

class QRKWEdit final : public QRKWEdit_base<QRKWDRFillInfo, CQRKEditCore> {
public:
    QRKWEdit() = default;
    ~QRKWEdit() override = default;
};

extern template class QRKWEdit_base<QRKWDRFillInfo, CQRKEditCore>;
