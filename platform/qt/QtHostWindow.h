#pragma once
// The program's main window on Qt Widgets: one top-level widget holding a menu
// bar (with the system-menu items) and the client area, on which the back
// buffer is shown. It turns the toolkit's events into the window messages of
// platform/HostWindow.h and delivers them to its client (the host) the way a
// dialog's message loop does: every message first to PreTranslateMessage, then,
// unless that consumed it, to WindowProc; a key press that reaches WindowProc
// is translated into character messages, one per UTF-16 unit of its text.
//
// Keys are taken before any widget or the menu bar sees them, so Alt and F10
// never open the menu bar and Tab never moves the focus. Auto-repeated presses
// arrive as key-down messages with bit 30 set (the host records only the
// first; a text field's hook takes every one); auto-repeated releases are
// dropped. A key pressed with Ctrl (and not Alt) on A, C, V, X, Y or Z types
// the control character 1, 3, 22, 24, 25 or 26 whatever text the toolkit
// gives it, so the text fields' shortcuts work on every keyboard layout. The
// input method's events become the composition messages (see
// DeliverInputMethod). The mouse is reported in client coordinates; a button held down
// keeps the mouse on the client area (the toolkit's implicit grab), which is
// what the host's capture asks for. The wheel reports 120 a notch.
//
// The periodic tick runs on the GUI thread: a precise timer wakes the loop,
// and a monotonic clock decides how many periods have passed, so ticks that the
// loop could not deliver in time are delivered late but not lost. The frame
// message is one posted event; at most one is waiting at a time.
//
// Local files dropped on the window reach the client as one WM_DROPFILES with
// their full paths in code page 932, in the order the desktop gave them; a
// name that code page 932 cannot hold comes marked not representable.
//
// Geometry: the frame around the window is the window manager's, measured
// while the window is shown normally; maximised, minimised or full screen,
// the window rectangles and their conversions keep using that frame, so that
// the normal rectangle (GetNormalWindowRect) and the client size of the
// normal window can still be told. The window is shown, and framed by the
// window manager, before the dialog's initialisation places it, so that the
// frame it is placed by is the one it gets. Full screen keeps a maximised
// window's state: back from full screen, it is maximised again.
//
// The window ends when its client calls EndDialog; closing it from the window
// manager asks the client (WM_CLOSE), which may refuse.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/DesktopServices.h"
#include "platform/HostWindow.h"
#include "platform/qt/QtApplicationIcon.h"
#include "platform/qt/QtCursor.h"
#include "platform/qt/QtDialogRunner.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtFontDialog.h"
#include "platform/qt/QtImageClipboard.h"
#include "platform/qt/QtMenuBar.h"
#include "platform/qt/QtTextClipboard.h"
#include "platform/qt/QtWaitCursor.h"

class QDragEnterEvent;
class QDropEvent;
class QInputMethodEvent;
class QMenu;
class QMenuBar;
class QPainter;
class QTimer;
class QKeyEvent;
class QMouseEvent;

namespace platform {

class QtHostWindow;

// The client area as a drawing device. A stretch from memory presents: inside
// a paint of the client area it draws at once; outside one it makes the client
// area repaint now and draws there. The pixels are wrapped as an RGB32 image
// over the caller's memory (never copied), and scaled without smoothing.
class QtClientDevice final : public ISurfaceDevice {
public:
    explicit QtClientDevice(QtHostWindow& window) : m_window(window) {}

    bool FillSolidRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colorref) override;
    std::unique_ptr<ISurfaceDevice> CreateCompatibleDevice() override;
    std::unique_ptr<ISurfaceBitmap> CreateCompatibleBitmap(int32_t width, int32_t height) override;
    // The window's device has no bitmap of its own.
    ISurfaceBitmap* SelectBitmap(ISurfaceBitmap*) override { return nullptr; }
    int32_t SetBitmapRows(ISurfaceBitmap& bitmap, int32_t startLine, int32_t lines, const uint32_t* rows,
                          int32_t width) override;
    int32_t GetBitmapRows(ISurfaceBitmap& bitmap, int32_t startLine, int32_t lines, uint32_t* rows,
                          int32_t width) override;
    bool StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, ISurfaceDevice& source, int32_t sx, int32_t sy,
                    int32_t sw, int32_t sh, uint32_t rasterOperation) override;
    bool BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, ISurfaceDevice& source, int32_t sx, int32_t sy,
                uint32_t rasterOperation) override;
    const uint32_t* GetSelectedPixels(int32_t&, int32_t&) const override { return nullptr; }
    bool StretchFromMemory(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels, int32_t width,
                           int32_t height, int32_t stride, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                           uint32_t rasterOperation) override;

private:
    QtHostWindow& m_window;
};

class QtHostWindow final : public QWidget, public IHostWindow {
    Q_OBJECT

public:
    QtHostWindow();
    ~QtHostWindow() override;

    // Shows the window, runs `initDialog` (the dialog's initialisation: the
    // window exists, framed by the window manager, its size is known to the
    // client), then the window's modal loop until EndDialog. Then the window
    // hides and its client gets WM_DESTROY. Returns the result given to
    // EndDialog.
    template <typename Init>
    int32_t RunModal(Init&& initDialog) {
        BeginModal();
        initDialog();
        return FinishModal();
    }

    // IHostWindow.
    void SetClient(IWindowClient* client) override { m_client = client; }
    void SetTitle(const char* text) override;
    bool GetClientRect(Rect& rect) override;
    bool GetCursorClientPos(int32_t& x, int32_t& y) override;
    void SetCapture() override { m_captured = true; }
    void ReleaseCapture() override { m_captured = false; }
    bool HasCapture() override { return m_captured; }
    void PostFrameMessage() override;
    void PumpMessages() override;
    uint32_t StartTimer(uint32_t periodMs) override;
    void KillTimer(uint32_t id) override;
    ISurfaceDevice* GetClientDevice() override { return &m_device; }
    Rect AdjustWindowRect(const Rect& client) override;
    Rect ClientFromWindowRect(const Rect& window) override;
    bool GetWindowRect(Rect& rect) override;
    bool GetNormalWindowRect(Rect& rect) override;
    void MoveWindow(const Rect& window, bool repaint) override;
    void CenterWindow() override;
    bool GetWorkArea(const Rect& window, Rect& workArea) override;
    void GetPrimaryScreenSize(int32_t& width, int32_t& height) override;
    ShowState GetShowState() override;
    void EnterFullScreen() override;
    void LeaveFullScreen(const Rect& windowRect) override;
    bool AppendSystemMenuItem(uint32_t flags, uint32_t id, const char* text) override;
    void CheckSystemMenuItem(uint32_t id, bool checked) override;
    uint32_t GetImeVirtualKey() override { return 0; }
    int32_t RunEnvironmentDialog(const char* modeText) override;
    void EndDialog(int32_t result) override;
    void* GetOwnerHandle() override { return this; }
    void SetImeCompositionPoint(int32_t clientX, int32_t clientY) override;
    void SetImeCompositionFontHeight(int32_t height) override;
    void CloseIme() override;
    ITextClipboard* GetTextClipboard() override { return &m_clipboard; }
    std::unique_ptr<IPopupMenu> CreatePopupMenu() override;

    // Delivers one message to the client: PreTranslateMessage, then WindowProc
    // unless consumed. 0 without a client or when consumed.
    intptr_t Deliver(const WindowMessage& message);

    // The input method's event as composition messages: the start when text
    // begins to be composed, the committed result (GCS_RESULTSTR) and the
    // text being composed (GCS_COMPSTR, empty once it is gone), the end when
    // nothing is composed any more.
    void DeliverInputMethod(QInputMethodEvent* event);
    // What the input method asks of the client area: the composition point
    // as its cursor rectangle, the composition font.
    QVariant AnswerInputMethod(Qt::InputMethodQuery query) const;
    bool IsImeComposing() const noexcept { return m_imeComposing; }

    // The desktop services that go with the window.
    DesktopServices Services() noexcept {
        return DesktopServices{&m_menu,    &m_fileDialogs, &m_waitCursor, &m_cursor,
                               &m_fontDialog, &m_dialogs,  &m_appIcon,    &m_imageClipboard};
    }
    QtMenuBar& Menu() noexcept { return m_menu; }
    QtFileDialogs& FileDialogs() noexcept { return m_fileDialogs; }
    QtFontDialog& FontDialog() noexcept { return m_fontDialog; }
    QtWaitCursor& WaitCursor() noexcept { return m_waitCursor; }
    QtCursor& Cursor() noexcept { return m_cursor; }
    // Lays the menu bar and the client area out again (the bar's height may
    // change when popups are added).
    void LayOutMenu();

    QMenuBar* MenuBar() const noexcept { return m_menuBar; }
    QMenu* SystemMenu() const noexcept { return m_systemMenu; }
    QWidget* ClientArea() const noexcept { return m_clientArea; }
    // Ticks delivered since the timer started, and the periods that could not
    // be made up because the loop stalled for longer than a second.
    uint64_t TicksDelivered() const noexcept { return m_ticksDelivered; }
    uint64_t TicksDropped() const noexcept { return m_ticksDropped; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class QtClientDevice;
    friend class QtClientArea;

    void BeginModal();
    // Waits, a bounded time, until the window manager has taken the shown
    // window over: placed before, the window would race it, and the window
    // manager may frame it around the place given for its frame. The client
    // hears nothing meanwhile, and input waits.
    void WaitForWindowManager();
    int32_t FinishModal();
    void LayOut();
    // Sends WM_SIZE when the client area's size differs from the one last sent.
    void ReportClientSize();
    void OnTimer();
    void DeliverKey(QKeyEvent* event, bool down);
    void DeliverMouse(uint32_t code, QMouseEvent* event);
    void DeliverWheel(int32_t delta, int32_t screenX, int32_t screenY, Qt::KeyboardModifiers modifiers,
                      Qt::MouseButtons buttons);
    // Draws a stretch of memory pixels with the client area's painter.
    void PaintPixels(QPainter& painter, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels,
                     int32_t width, int32_t height, int32_t stride, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    void PaintClient(QPainter& painter);
    // The window manager's frame around the window: left, top, right, bottom.
    struct Margins {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool None() const;
    };
    // The frame as it is now.
    Margins FrameMargins() const;
    // The window rectangle of a client geometry (menu bar included) in a frame.
    static Rect Around(const QRect& inner, const Margins& margins);
    // The frame of the window shown normally: the current one while it is
    // (unless it has none yet after it had one), else the one last measured
    // then.
    Margins NormalFrameMargins() const;
    // Minimised, maximised, full screen or none of them.
    Qt::WindowStates ShownState() const;
    bool IsShownNormally() const;
    // A change of state asked of the window manager, which may make it in
    // steps: from maximised to full screen and back it takes one state away
    // before it gives the other, and the window is shown normally in between,
    // at its normal place or already at the size of the next state. The
    // window waits for the state asked for (AwaitState) and takes none of
    // the steps between for the normal window or for a resize by the user;
    // NoteArrival ends the wait once the window is in that state.
    void AwaitState(Qt::WindowState state);
    void NoteArrival();
    // Measures the frame and the window rectangle while the window is shown
    // normally (and waits for no other state).
    void NoteNormalGeometry();

    IWindowClient* m_client = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_systemMenu = nullptr;
    QWidget* m_clientArea = nullptr;
    QtClientDevice m_device{*this};
    QEventLoop m_loop;
    bool m_ended = false;
    int32_t m_result = 0;
    bool m_captured = false;
    bool m_framePosted = false;
    bool m_inMove = false;
    Margins m_normalFrame;
    // The window rectangle last measured while the window was shown
    // normally: the toolkit's own normal geometry takes the steps between
    // states for the normal window.
    Rect m_normalRect;
    bool m_normalRectKnown = false;
    // Whether the window was maximised when it went to full screen.
    bool m_maximisedBeforeFullScreen = false;
    Qt::WindowState m_awaitedState = Qt::WindowNoState;
    bool m_awaiting = false;
    int32_t m_reportedWidth = -1;
    int32_t m_reportedHeight = -1;

    // The input method: the composition point and font height (client
    // pixels) and whether a composition is open.
    int32_t m_imeX = 0;
    int32_t m_imeY = 0;
    int32_t m_imeFontHeight = 16;
    bool m_imeComposing = false;
    QtTextClipboard m_clipboard;
    QtMenuBar m_menu{*this};
    QtFileDialogs m_fileDialogs{this};
    QtFontDialog m_fontDialog{this};
    QtDialogRunner m_dialogs{this};
    QtWaitCursor m_waitCursor;
    QtCursor m_cursor;
    QtApplicationIcon m_appIcon{*this};
    QtImageClipboard m_imageClipboard;

    // The periodic tick.
    QTimer* m_timer = nullptr;
    uint32_t m_timerId = 0;
    uint32_t m_nextTimerId = 1;
    int64_t m_periodNs = 0;
    QElapsedTimer m_clock;
    uint64_t m_ticksDelivered = 0;
    uint64_t m_ticksDropped = 0;
    uint64_t m_tickBase = 0;  // periods skipped over, counted from the start

    // Painting: the painter of the client area's paint in progress, and a
    // present waiting for the repaint that it asked for.
    QPainter* m_painter = nullptr;
    bool m_paintedByClient = false;
    struct Pending {
        const uint32_t* pixels;
        int32_t width, height, stride;
        int32_t x, y, w, h, sx, sy, sw, sh;
    };
    const Pending* m_pending = nullptr;
};

}  // namespace platform
