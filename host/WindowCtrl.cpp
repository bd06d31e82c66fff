// The host: frame loop, input recording, scenes, start-up and window geometry.
#include "host/WindowCtrl.h"

#include <cstring>
#include <ctime>
#include <string>

#include "foundation/util/Utilities.h"
#include "host/Scene.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Utf8.h"
#include "platform/XdgPaths.h"
#include "raster/surface/sprite/RasterLibrary.h"

using platform::Rect;
using platform::WindowMessage;

namespace {

// "タイマエラー"
constexpr char kTimerError[] = "\x83^\x83\x43\x83}\x83G\x83\x89\x81[";
// "Popできるシーンがありません。"
constexpr char kNoSceneToPop[] =
    "Pop\x82\xC5\x82\xAB\x82\xE9\x83V\x81[\x83\x93\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42";
// "環境設定(&E)..."
constexpr char kMenuEnvironment[] = "\x8A\xC2\x8B\xAB\x90\xDD\x92\xE8(&E)...";
// "規定のウィンドウサイズ(&D)"
constexpr char kMenuDefaultSize[] = "\x8BK\x92\xE8\x82\xCC\x83\x45\x83\x42\x83\x93\x83h\x83\x45\x83T\x83\x43\x83Y(&D)";
// "フルスクリーン(&F)\tAlt+Enter"
constexpr char kMenuFullScreen[] = "\x83t\x83\x8B\x83X\x83N\x83\x8A\x81[\x83\x93(&F)\tAlt+Enter";
// "描画タイミングの調整(&R)"
constexpr char kMenuDrawTiming[] = "\x95`\x89\xE6\x83^\x83\x43\x83~\x83\x93\x83O\x82\xCC\x92\xB2\x90\xAE(&R)";
// "描画モード\nQDXPU proto "
constexpr char kDrawModeHead[] = "\x95`\x89\xE6\x83\x82\x81[\x83h\nQDXPU proto ";

constexpr char kProgramName[] = "Tarn Outline Crafter Tool";

constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkF1 = 0x70;
constexpr uint32_t kVkF10 = 0x79;
constexpr uint32_t kVkProcessKey = 0xE5;

constexpr int32_t kFrame = QRKFramePacing::kFrameUnits;
// A backlog above this (five frames) is dropped rather than worked off.
constexpr int32_t kBacklogLimit = 20000;

// Whole seconds of calendar time. This is the clock DrawScenes compares, so the title and the
// sprite sweep run once each time the second changes.
int64_t CalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// One "%d" item as the C library reads it: white space, an optional sign and
// at least one digit; what follows is ignored. A value beyond 32 bits keeps
// its low 32 bits (the magnitude saturating at 64 bits first), as strtol on a
// 64-bit system followed by the narrowing store gives.
bool ScanDecimal(const char* text, int32_t& value) noexcept {
    // Read as unsigned bytes so that bytes above 127 never fall inside the digit or white-space
    // ranges through a negative char.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    // Only '-' makes the value negative. A sign is taken at most once, so "+-5" fails at the digit
    // test below.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // At least one digit must follow. On "", "+" or "abc" the function returns false and leaves
    // value untouched.
    if (*p < '0' || *p > '9') return false;
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const uint64_t digit = *p - '0';
        // Once the next step would pass UINT64_MAX, saturated stays set. The remaining digits are
        // still consumed but no longer added.
        if (magnitude > (UINT64_MAX - digit) / 10) saturated = true;
        if (!saturated) magnitude = magnitude * 10 + digit;
    }
    int64_t wide;
    if (negative) {
        // 0 - magnitude in unsigned arithmetic, then the cast, gives the two's-complement
        // negative. A magnitude of INT64_MAX + 1 gives exactly INT64_MIN.
        wide = (saturated || magnitude > uint64_t{INT64_MAX} + 1) ? INT64_MIN
                                                                   : static_cast<int64_t>(0 - magnitude);
    } else {
        wide = (saturated || magnitude > uint64_t{INT64_MAX}) ? INT64_MAX : static_cast<int64_t>(magnitude);
    }
    // Keeps the low 32 bits. "4294967297" gives 1, "-1" gives -1, and a saturated
    // "99999999999999999999" becomes INT64_MAX, whose low 32 bits read as -1.
    value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
    return true;
}

// The fallback stands when the key is absent or its text has no leading number. " 800px" reads as
// 800.
int32_t ReadNumber(CIniExCtrl_base<32, 32, 64>& settings, const char* key, int32_t fallback) {
    int32_t value = fallback;
    if (const auto* text = settings.FindValue(key)) {
        if (!ScanDecimal(text->GetText(), value)) value = fallback;
    }
    return value;
}

// An absent key gives the fallback. A present key is true only for the exact text "true", so
// "TRUE", "1" or "" read as false.
bool ReadBoolean(CIniExCtrl_base<32, 32, 64>& settings, const char* key, bool fallback) {
    const auto* text = settings.FindValue(key);
    if (text == nullptr) return fallback;
    return std::strcmp(text->GetText(), "true") == 0;
}

// Expects low <= high. Otherwise the first test wins and low is returned.
int32_t Clamp(int32_t value, int32_t low, int32_t high) noexcept {
    return value < low ? low : (value > high ? high : value);
}

// value * numerator / denominator with a 64-bit product, truncating toward zero.
int32_t Scale(int32_t value, int32_t numerator, int32_t denominator) noexcept {
    // The 64-bit product lets a coordinate times a buffer or client size exceed 32 bits. Callers
    // check that the denominator is non-zero. Scale(1000, 640, 1280) is 500, and Scale(-3, 1, 2)
    // is -1.
    return static_cast<int32_t>(static_cast<int64_t>(value) * numerator / denominator);
}

// Keeps a span of `size` starting at `position` inside [low, high): the far
// edge first, then the near edge wins.
int32_t FitSpan(int64_t position, int32_t size, int32_t low, int32_t high) noexcept {
    // With work area [0, 1920), position 1900 and size 400 move to 1520. A span wider than the
    // range ends at low, so its near edge stays visible.
    if (position + size > high) position = static_cast<int64_t>(high) - size;
    if (position < low) position = low;
    return static_cast<int32_t>(position);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

CQRKWindowCtrl::CQRKWindowCtrl(platform::IHostWindow& window) : m_window(window), m_clock(CalendarSeconds) {
    // The keyboard and mouse devices poll m_input, which this class fills from window messages.
    m_inputMgr.SetHostTables(&m_input);
    m_window.SetClient(this);
}

// Unpublishes only when the published context is this one, so a newer host's services stay
// published.
CQRKWindowCtrl::~CQRKWindowCtrl() {
    // Withdraw the published services first: nothing may reach a host that is
    // going away.
    if (QRKCurrentHost() == &m_context) QRKPublishHost(nullptr);
    // Detaching the client stops the window from delivering messages into a half-destroyed object.
    // The loader is stopped last.
    m_window.SetClient(nullptr);
    m_loader.Stop();
}

int32_t CQRKWindowCtrl::Reserved() { return 0; }

// ---------------------------------------------------------------------------
// Frame pacing

void CQRKWindowCtrl::TimerTick() {
    // Runs on each timer tick. Each tick adds frameRate units to the accumulator, and a frame is
    // due once it holds kFrame units.
    QRKFramePacing& p = m_pacing;
    // phase cycles through 0 to kFrame - 1 and fixes where the frame boundary falls after a
    // resync.
    p.phase = (p.phase + 1) % kFrame;
    p.accumulator += p.frameRate;
    if (p.resync) {
        // A resync discards any backlog. It sets the accumulator to between kFrame and 2 * kFrame
        // - 1, so exactly one frame is due, its fraction chosen by phase and phaseOffset. It also
        // re-arms posting, which a dropped backlog had left off.
        p.accumulator =
            static_cast<int32_t>((static_cast<int64_t>(p.frameRate) * p.phase + p.phaseOffset) % kFrame) + kFrame;
        p.resync = false;
        p.postAllowed = true;
    }
    // A very large accumulator is lowered in whole frames to below 124000. Otherwise, with less
    // than one frame due, nothing is posted.
    if (p.accumulator > 120000) {
        while (p.accumulator >= 124000) p.accumulator -= kFrame;
    } else if (p.accumulator < kFrame) {
        return;
    }
    // At most one frame message is in flight. FrameMessage or FrameIteration re-arm postAllowed
    // when the frame finishes.
    if (p.postAllowed) {
        p.postAllowed = false;
        m_window.PostFrameMessage();
    }
}

// Rates outside 100 to 10000 units per tick are rejected and the rate is left unchanged.
bool CQRKWindowCtrl::SetFrameRate(int32_t rate) noexcept {
    if (rate < 100 || rate > 10000) return false;
    m_pacing.frameRate = rate;
    return true;
}

void CQRKWindowCtrl::FrameMessage() {
    QRKFramePacing& p = m_pacing;
    // PumpMessages inside FrameIteration can deliver another frame message. That message is
    // dropped rather than run nested.
    if (p.inFrame) return;
    // Too large a backlog is not worked off. postAllowed stays clear, so nothing is posted until
    // the next tick resyncs and re-arms it.
    if (p.accumulator > kBacklogLimit) {
        p.resync = true;
        return;
    }
    p.inFrame = true;
    // The frame message came early, with less than one frame due. Posting is re-armed and nothing
    // runs.
    if (p.accumulator < kFrame) {
        p.postAllowed = true;
        p.inFrame = false;
        return;
    }
    FrameIteration();
}

void CQRKWindowCtrl::FrameIteration() {
    QRKFramePacing& p = m_pacing;
    for (;;) {
        // A drag that lost its button-up (the capture outlived the buttons)
        // must not run frames: drop the whole frames that are due.
        if (m_window.HasCapture() && !AnyButtonDown()) {
            // A drag that lost its button-up consumes the whole frames that are due. The
            // fractional part stays, and the next posted frame message tries again.
            p.accumulator %= kFrame;
            p.inFrame = false;
            p.postAllowed = true;
            return;
        }
        // PumpMessages may run timer ticks that raise the accumulator. A jump above the backlog
        // limit during one pump, such as a modal loop, means resync instead of catching up.
        const int32_t before = p.accumulator;
        m_window.PumpMessages();
        if (static_cast<int64_t>(p.accumulator) - before > kBacklogLimit) {
            p.resync = true;
            p.inFrame = false;
            return;
        }
        // While paused, a frame still runs if the wheel moved. While the environment dialog is
        // open, no frame runs. In both skipped cases a frame's units are still consumed below.
        if (!((m_paused && m_input.wheel == 0) || p.environmentDialogOpen)) {
            // One pointer position for the whole frame: the hover, the hit
            // test and the click of one frame must agree, however long the
            // windows before the clicked one take.
            struct FramePointerScope {
                // The destructor clears inFrame even if a scene's update or draw throws, so
                // GetMousePos goes back to live reads.
                FramePointer& pointer;
                ~FramePointerScope() { pointer.inFrame = false; }
            } scope{m_framePointer};
            if (m_clickPointer.pending) {
                // A click that came since the last frame is judged where it
                // was made: it may have been made during a long frame, and
                // the pointer has moved on since.
                m_framePointer.read = m_clickPointer.read;
                m_framePointer.x = m_clickPointer.x;
                m_framePointer.y = m_clickPointer.y;
                m_clickPointer.pending = false;
            } else {
                // No click came since the last frame, so the live cursor, mapped into buffer
                // coordinates, is used for the whole frame.
                m_framePointer.read = ReadMousePos(m_framePointer.x, m_framePointer.y);
            }
            // From here until the scope ends, GetMousePos answers with this fixed position.
            m_framePointer.inFrame = true;
            UpdateScenes();
            // An update that called Quit has already left the scenes, so they are not drawn.
            if (!m_closing) DrawScenes();
        }
        if (!m_closing && m_errorQueue.HasPending()) {
            // Errors are shown between frames, owned by the window. A true result from Display
            // ends the program.
            if (m_errorQueue.Display(m_window.GetOwnerHandle())) Quit();
        }
        // One frame's units are spent whether or not the frame ran scenes.
        p.accumulator -= kFrame;
        // While a hook is active, one frame runs per message so that typing messages are handled
        // between frames. Otherwise frames run back to back until less than one frame is due.
        if (m_hookActive || p.accumulator < kFrame) break;
    }
    p.postAllowed = true;
    p.inFrame = false;
}

void CQRKWindowCtrl::UpdateScenes() {
    // Decided once per update, so every scene's IsDrawFrame agrees within the frame.
    m_drawFrame = DecideDrawFrame();
    // The stacked scenes must not change meanwhile: the count is taken once
    // and the live stack indexed (a shrunk stack throws).
    const uint32_t stacked = m_sceneStack.GetCount();
    // Stacked scenes only get PreUpdate. Only the current scene gets Update. The count is read
    // once, so a scene pushed during this loop is not visited.
    for (uint32_t i = 0; i < stacked; ++i) (*m_sceneStack.GetAt(i))->PreUpdate();
    if (m_currentScene != nullptr) {
        m_currentScene->PreUpdate();
        m_currentScene->Update();
    }
    // Counts updates for the title's once-per-second figures.
    ++m_updates;
}

void CQRKWindowCtrl::DrawScenes() {
    const uint32_t stacked = m_sceneStack.GetCount();
    for (uint32_t i = 0; i < stacked; ++i) (*m_sceneStack.GetAt(i))->Draw();
    if (m_currentScene != nullptr) m_currentScene->Draw();
    // Presents only when something set m_changed, such as a resize. Present clears the flag
    // whether or not it succeeds.
    if (m_changed && Present()) ++m_presents;

    const int64_t now = m_clock();
    if (now == m_titleSecond) return;
    m_titleSecond = now;
    // At this point the accumulator still includes the current frame, so dividing by kFrame and
    // subtracting one gives the frames still due after it. With 3 * kFrame + 500 units, wait is 2.
    const int32_t wait = m_pacing.resync ? 0 : m_pacing.accumulator / kFrame - 1;
    CStr_base<64> title;
    MakeTitle(title, m_presents, m_updates, wait);
    m_window.SetTitle(title.GetText());
    // The counters reset each second, so the title shows per-second counts.
    m_presents = 0;
    m_updates = 0;
    // The shared sprites are trimmed to the bitmap cache limit once per second, not every frame.
    m_shareSprites.Sweep(static_cast<uint32_t>(m_hostSettings.bitmapCacheLimit));
}

bool CQRKWindowCtrl::DecideDrawFrame() {
    // drawRate is 1 to 100 after ReadSettings. Each update adds it, and a draw spends 100. At a
    // rate of 50 the sum goes 50, 100 (draw, back to 0), 50, 100, so every second update draws.
    const int32_t rate = m_hostSettings.drawRate;
    m_drawRateAccumulator += rate;
    if (m_drawRateAccumulator < 100) return false;
    // Credit beyond 60 updates' worth, built up while a backlog blocked drawing, is dropped and
    // one draw is forced. This caps how long drawing can starve.
    if (m_drawRateAccumulator > 60 * rate) {
        m_drawRateAccumulator = 0;
        return true;
    }
    // With more than 40000 units due, drawing is skipped to catch up. The credit is kept for
    // later.
    if (m_pacing.accumulator > 40000) return false;
    m_drawRateAccumulator -= 100;
    return true;
}

// Answers the decision DecideDrawFrame made at the start of the current update.
bool CQRKWindowCtrl::IsDrawFrame() { return m_drawFrame; }

void CQRKWindowCtrl::FormatFps(CStr_base<64>& out, int32_t presents, int32_t updates, int32_t wait) {
    // 0 gives no figures, 1 gives presents, 3 gives updates, presents and wait, and any other
    // value (2 by default) gives presents and wait.
    switch (m_hostSettings.fpsInfo) {
    case 0:
        out.Assign("");
        break;
    case 1:
        out.Format("FPS:%d ", presents);
        break;
    case 3:
        out.Format("FPS:(L:%d V:%d) WAIT:%d ", updates, presents, wait);
        break;
    default:
        out.Format("FPS:%d WAIT:%d ", presents, wait);
        break;
    }
}

void CQRKWindowCtrl::MakeTitle(CStr_base<64>& out, int32_t presents, int32_t updates, int32_t wait) {
    FormatFps(out, presents, updates, wait);
    out.Append(kProgramName);
}

// ---------------------------------------------------------------------------
// Presentation

bool CQRKWindowCtrl::Present() {
    // Cleared first, so a present that cannot happen is not retried every frame.
    m_changed = false;
    if (!m_presenting) return false;
    platform::ISurfaceDevice* device = m_window.GetClientDevice();
    if (device == nullptr) return false;
    Rect client;
    // Without a readable client rectangle, the size from the last WM_SIZE stands in.
    if (!m_window.GetClientRect(client)) client = Rect{0, 0, m_clientWidth, m_clientHeight};
    // The whole back buffer is stretched over the whole client area. The same copy serves
    // WM_PAINT.
    m_backBuffer.StretchBltTo(device, 0, 0, client.Width(), client.Height(), 0, 0, m_bufferWidth, m_bufferHeight,
                              platform::SRCCOPY);
    return true;
}

// ---------------------------------------------------------------------------
// Scenes

void CQRKWindowCtrl::ChangeScene(IScene* scene) {
    // The old scene is left before the new one enters. Either may be null, and the stack is not
    // touched.
    if (m_currentScene != nullptr) m_currentScene->Leave();
    m_currentScene = scene;
    if (scene != nullptr) scene->Enter();
}

void CQRKWindowCtrl::PushScene(IScene* scene) {
    // The new scene enters while the old one is pushed without Leave. The old scene keeps getting
    // PreUpdate and Draw from the stack.
    if (scene != nullptr) scene->Enter();
    *m_sceneStack.AddNew() = m_currentScene;
    m_currentScene = scene;
}

void CQRKWindowCtrl::PopScene() {
    const uint32_t count = m_sceneStack.GetCount();
    // Popping an empty stack is reported to the error queue and changes nothing.
    if (count == 0) {
        ReportError(kNoSceneToPop, false);
        return;
    }
    if (m_currentScene != nullptr) m_currentScene->Leave();
    // The uncovered scene becomes current without Enter, matching PushScene, which never left it.
    m_currentScene = *m_sceneStack.GetAt(count - 1);
    m_sceneStack.RemoveAt(count - 1);
}

void CQRKWindowCtrl::Quit() {
    // A second Quit (a box shown from a frame, then the close box) must not
    // leave the scenes twice.
    if (m_closing) return;
    // Stopping the timer ends the frame messages that TimerTick posts.
    if (m_timerId != 0) {
        m_window.KillTimer(m_timerId);
        m_timerId = 0;
    }
    while (m_sceneStack.GetCount() != 0) PopScene();
    if (m_currentScene != nullptr) m_currentScene->Leave();
    // A deeply negative accumulator makes any frame message still queued, and any tick, find no
    // frame due.
    m_pacing.accumulator = -200000;
    m_paused = true;
    m_closing = true;
    // Ends the dialog with cancel. m_closing, set just above, makes later frames skip drawing and
    // error display.
    m_window.EndDialog(platform::IDCANCEL);
}

// ---------------------------------------------------------------------------
// Teardown

bool CQRKWindowCtrl::AddTeardown(int32_t list, void (*callback)(void*), void* argument) {
    // Records are appended, and the same callback and argument may be added more than once. An
    // index outside 0 to kTeardownLists - 1 is refused.
    if (list < 0 || list >= kTeardownLists) return false;
    QRKDestructorInfo* record = m_teardown[list].AddNew();
    record->callback = callback;
    record->argument = argument;
    return true;
}

bool CQRKWindowCtrl::RemoveTeardown(int32_t list, void (*callback)(void*), void* argument) {
    if (list < 0 || list >= kTeardownLists) return false;
    bool found = false;
    // Walks backward so RemoveAt does not shift records not yet visited. Every matching pair is
    // removed, not only the first.
    for (uint32_t i = m_teardown[list].GetCount(); i-- > 0;) {
        const QRKDestructorInfo* record = m_teardown[list].GetAt(i);
        if (record->callback == callback && record->argument == argument) {
            m_teardown[list].RemoveAt(i);
            found = true;
        }
    }
    return found;
}

void CQRKWindowCtrl::RunTeardown() {
    // The loader stops before any callback runs. The lists then run in index order, each from its
    // last-added record to its first.
    m_loader.Stop();
    for (auto& list : m_teardown) {
        for (uint32_t i = list.GetCount(); i-- > 0;) {
            // A callback may have shortened the list.
            if (i >= list.GetCount()) continue;
            // Copied before the call, so the callback's changes to the list cannot alter the
            // record being run.
            const QRKDestructorInfo record = *list.GetAt(i);
            if (record.callback != nullptr) record.callback(record.argument);
        }
    }
}

// ---------------------------------------------------------------------------
// Messages

bool CQRKWindowCtrl::CallHook(const WindowMessage& message, uint32_t code) {
    // Without a hook, nothing is forwarded. The copy carries a replacement code, so F10's
    // system-key messages reach the hook as plain key messages.
    if (m_hookFunction == nullptr) return false;
    WindowMessage forwarded = message;
    forwarded.code = code;
    m_hookFunction(this, forwarded, m_hookData);
    return true;
}

void CQRKWindowCtrl::RecordKeyDown(uint32_t key) {
    // Keys are masked to 0 to 255 to index the 256-entry tables.
    key &= 0xFF;
    // Only an up-to-down change sets pressed, so the key's auto-repeat downs never press again.
    if (m_input.keyDown[key] == 0) {
        m_input.keyDown[key] = 1;
        m_input.keyPressed[key] = 1;
    }
}

void CQRKWindowCtrl::RecordKeyUp(uint32_t key) {
    key &= 0xFF;
    // Released is set on every up, even for a key not recorded as down. An IME-substituted down
    // may have gone to a different index.
    m_input.keyDown[key] = 0;
    m_input.keyReleased[key] = 1;
}

bool CQRKWindowCtrl::AnyButtonDown() const noexcept {
    return m_input.mouse[0].down != 0 || m_input.mouse[1].down != 0 || m_input.mouse[2].down != 0;
}

void CQRKWindowCtrl::RecordButton(int32_t button, bool down, bool doubleClick, intptr_t lParam) {
    // The first button message since a frame last took its input places
    // that frame's pointer: a press and its release that came together were
    // made at the press.
    if (!m_clickPointer.pending) {
        // The 16-bit client coordinates are sign-extended. During capture, a click left of or
        // above the client area maps to negative buffer coordinates.
        const auto word = [](uint32_t bits) { return static_cast<int32_t>(static_cast<int16_t>(bits & 0xFFFFu)); };
        const uint32_t packed = static_cast<uint32_t>(static_cast<uintptr_t>(lParam));
        m_clickPointer.read = ClientToBuffer(word(packed), word(packed >> 16), m_clickPointer.x, m_clickPointer.y);
        m_clickPointer.pending = true;
    }
    QRKHostInputTables::Button& b = m_input.mouse[button];
    // Capture is taken when a button goes down with the other two up, and released when one goes
    // up with the other two up. Pressing right while left is held takes no second capture.
    const bool othersUp = m_input.mouse[(button + 1) % 3].down == 0 && m_input.mouse[(button + 2) % 3].down == 0;
    if (down) {
        // A double click sets doubleClicked and not pressed. The first click of the pair already
        // pressed.
        if (doubleClick)
            b.doubleClicked = 1;
        else
            b.pressed = 1;
        b.down = 1;
        if (othersUp) m_window.SetCapture();
    } else {
        b.down = 0;
        b.released = 1;
        if (othersUp) m_window.ReleaseCapture();
    }
}

bool CQRKWindowCtrl::PreTranslateMessage(const WindowMessage& message) {
    switch (message.code) {
    case platform::WM_KEYDOWN:
    case platform::WM_KEYUP: {
        uint32_t key = static_cast<uint32_t>(message.wParam) & 0xFF;
        // While a hook is active, every key message goes to the hook. Only Shift, Ctrl and F1 also
        // update the tables and count as consumed. The rest return false.
        if (m_hookActive) {
            CallHook(message, message.code);
            // While a field types, only Shift, Ctrl and F1 reach the tables.
            if (key != kVkShift && key != kVkControl && key != kVkF1) return false;
        } else if (message.code == platform::WM_KEYDOWN && key == kVkProcessKey) {
            // A key the IME is handling arrives as the process key. It is recorded under the key
            // the window reports for it, but only without a hook.
            key = m_window.GetImeVirtualKey();
        }
        if (message.code == platform::WM_KEYDOWN)
            RecordKeyDown(key);
        else
            RecordKeyUp(key);
        // True tells the caller the key message was consumed.
        return true;
    }
    default:
        return false;
    }
}

void CQRKWindowCtrl::OnActivate(uint32_t state) {
    // With pause enabled, deactivation pauses and falls through to release everything. Activation
    // by call or click unpauses and returns with the tables untouched.
    if (m_hostSettings.pauseEnable) {
        if (state == platform::WA_INACTIVE) {
            m_paused = true;
        } else {
            if (state == platform::WA_ACTIVE || state == platform::WA_CLICKACTIVE) m_paused = false;
            return;
        }
    } else if (state != platform::WA_INACTIVE) {
        return;
    }
    // Deactivated: the key-up and button-up messages go elsewhere now, so
    // everything held is released here.
    for (int32_t k = 0; k < 256; ++k) {
        if (m_input.keyDown[k] != 0) {
            m_input.keyDown[k] = 0;
            m_input.keyReleased[k] = 1;
        }
    }
    bool anyButton = false;
    for (auto& b : m_input.mouse) {
        if (b.down != 0) {
            b.down = 0;
            b.released = 1;
            anyButton = true;
        }
    }
    // Capture is released only if some button was down, the only case where RecordButton took it.
    if (anyButton) m_window.ReleaseCapture();
}

intptr_t CQRKWindowCtrl::WindowProc(const WindowMessage& message) {
    switch (message.code) {
    // The message that TimerTick posts.
    case platform::WM_HOST_FRAME:
        FrameMessage();
        return 0;

    case platform::WM_PAINT:
        // Repaints from the back buffer without running a frame, unless minimised or not yet
        // presenting.
        if (m_window.GetShowState() != platform::ShowState::Minimised && m_presenting) {
            if (platform::ISurfaceDevice* device = m_window.GetClientDevice()) {
                Rect client;
                if (!m_window.GetClientRect(client)) client = Rect{0, 0, m_clientWidth, m_clientHeight};
                m_backBuffer.StretchBltTo(device, 0, 0, client.Width(), client.Height(), 0, 0, m_bufferWidth,
                                          m_bufferHeight, platform::SRCCOPY);
            }
        }
        return 0;

    case platform::WM_SIZE:
        // lParam carries the client width in its low word and the height in its high word. The new
        // size forces the next draw to present.
        m_clientWidth = static_cast<int32_t>(static_cast<uint32_t>(message.lParam) & 0xFFFF);
        m_clientHeight = static_cast<int32_t>((static_cast<uint32_t>(message.lParam) >> 16) & 0xFFFF);
        m_changed = true;
        return 0;

    case platform::WM_SYSKEYDOWN:
    case platform::WM_SYSKEYUP: {
        const uint32_t key = static_cast<uint32_t>(message.wParam) & 0xFF;
        const bool down = message.code == platform::WM_SYSKEYDOWN;
        // Alt alone never opens the menu bar.
        if (key == kVkMenu) return 0;
        // F10 arrives as a system key. Without a hook it is recorded like any key, and with a hook
        // it is forwarded as a plain key message.
        if (key == kVkF10) {
            if (m_hookActive) {
                CallHook(message, down ? platform::WM_KEYDOWN : platform::WM_KEYUP);
            } else if (down) {
                RecordKeyDown(key);
            } else {
                RecordKeyUp(key);
            }
            return 0;
        }
        // Bit 29 of lParam is set while Alt is held. Toggling on the Enter key-up means a held
        // Enter's repeats toggle nothing.
        if (!down && key == kVkReturn && (static_cast<uint64_t>(message.lParam) & (1u << 29)) != 0)
            ToggleFullScreen();
        return 0;
    }

    case platform::WM_LBUTTONDOWN:
        RecordButton(0, true, false, message.lParam);
        return 0;
    case platform::WM_RBUTTONDOWN:
        RecordButton(1, true, false, message.lParam);
        return 0;
    case platform::WM_MBUTTONDOWN:
        RecordButton(2, true, false, message.lParam);
        return 0;
    case platform::WM_LBUTTONDBLCLK:
        RecordButton(0, true, true, message.lParam);
        return 0;
    case platform::WM_RBUTTONDBLCLK:
        RecordButton(1, true, true, message.lParam);
        return 0;
    case platform::WM_MBUTTONDBLCLK:
        RecordButton(2, true, true, message.lParam);
        return 0;
    case platform::WM_LBUTTONUP:
        RecordButton(0, false, false, message.lParam);
        return 0;
    case platform::WM_RBUTTONUP:
        RecordButton(1, false, false, message.lParam);
        return 0;
    case platform::WM_MBUTTONUP:
        RecordButton(2, false, false, message.lParam);
        return 0;
    case platform::WM_MOUSEWHEEL:
        // The high word of wParam is the signed wheel delta. Deltas add up until the input
        // manager's mouse poll takes them.
        m_input.wheel += static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(message.wParam) >> 16));
        return 0;

    case platform::WM_CHAR:
    case platform::WM_IME_STARTCOMPOSITION:
    case platform::WM_IME_ENDCOMPOSITION:
    case platform::WM_IME_COMPOSITION:
    case platform::WM_IME_NOTIFY:
    case platform::WM_IME_CHAR:
        // Text and IME messages matter only to an active hook. Otherwise they are dropped.
        if (m_hookActive) CallHook(message, message.code);
        return 0;

    case platform::WM_ACTIVATE:
        OnActivate(static_cast<uint32_t>(message.wParam) & 0xFFFF);
        return 0;

    case platform::WM_SYSCOMMAND:
        // The low four bits of a system command's value are reserved by the system, so they are
        // masked off before comparing.
        switch (static_cast<uint32_t>(message.wParam) & 0xFFF0) {
        case kCmdEnvironment:
            RunEnvironmentDialog();
            break;
        case kCmdDefaultSize:
            ApplyDefaultWindowSize();
            break;
        case kCmdFullScreen:
            ToggleFullScreen();
            break;
        case kCmdDrawTiming:
            AdjustDrawTiming();
            break;
        default:
            break;
        }
        return 0;

    case platform::WM_SIZING:
        // The dragged rectangle is rewritten in place to keep the minimum size and the aspect
        // ratio.
        SizeWithAspect(static_cast<uint32_t>(message.wParam), message.rect);
        return 0;

    case platform::WM_CLOSE:
        // The close box goes through OnCancel.
        OnCancel();
        return 0;

    case platform::WM_DESTROY:
        // Teardown callbacks run while the window is being destroyed.
        RunTeardown();
        return 0;

    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// System-menu commands

void CQRKWindowCtrl::AdjustDrawTiming() {
    // Each choice shifts the frame boundary 1520 units further round the cycle, modulo one frame.
    // The resync applies the shift at the next tick.
    m_pacing.phaseOffset = (m_pacing.phaseOffset + 1520) % kFrame;
    m_pacing.resync = true;
}

void CQRKWindowCtrl::BuildDrawModeText(CStr_base<64>& out) const {
    out.Assign(kDrawModeHead);
    out.Append(IsRasterReady() ? "32bit BGRA-8888" : "Disabled");
    out.Append(" Convert\n");
    out.Append(m_presenting ? "GDI Compatible" : "Disabled");
}

void CQRKWindowCtrl::RunEnvironmentDialog() {
    // The flag makes frames that the modal dialog pumps skip their update and draw. They still
    // spend their units.
    m_pacing.environmentDialogOpen = true;
    CStr_base<64> mode;
    BuildDrawModeText(mode);
    m_window.RunEnvironmentDialog(mode.GetText());
    // Settings are saved after the dialog closes. The resync then drops the backlog built up while
    // it was open.
    m_settings.Save(nullptr);
    m_pacing.resync = true;
    m_pacing.environmentDialogOpen = false;
    // Restarts the frame messages, which may have stopped while the dialog was open.
    m_window.PostFrameMessage();
}

void CQRKWindowCtrl::ApplyDefaultWindowSize() {
    // Only a normal, non-full-screen window is resized.
    if (m_window.GetShowState() != platform::ShowState::Normal || m_fullScreen) return;
    // Clamped as at start-up: a tiny or zero client area would leave no room
    // to map the mouse into the back buffer.
    const int32_t width = Clamp(ReadNumber(m_settings, "/WndSize", 640), 160, 4096);
    const int32_t height = Clamp(ReadNumber(m_settings, "/WndSizeY", 625), 120, 3072);
    // The client size is grown to the window's outer size.
    const Rect frame = m_window.AdjustWindowRect(Rect{0, 0, width, height});
    Rect current;
    if (!m_window.GetWindowRect(current)) current = Rect{};
    // The top-left corner is kept for the move, then the window is centred.
    m_window.MoveWindow(Rect{current.left, current.top, current.left + frame.Width(), current.top + frame.Height()},
                        true);
    m_window.CenterWindow();
    m_window.PostFrameMessage();
}

// ---------------------------------------------------------------------------
// Geometry

void CQRKWindowCtrl::SizeWithAspect(uint32_t edge, Rect* rect) {
    if (rect == nullptr) return;
    const int32_t aspect = m_hostSettings.aspectControl;
    Rect c = m_window.ClientFromWindowRect(*rect);
    // A 16:9 window may be 90 high, so its minimum is 160 by 90 instead of 160 by 120.
    const int32_t minHeight = aspect == 169 ? 90 : 120;
    if (c.Width() < 160) c.right = c.left + 160;
    if (c.Height() < minHeight) c.bottom = c.top + minHeight;
    if (aspect == 43 || aspect == 169) {
        // p / q is height / width; q is a power of two.
        const int32_t p = aspect == 43 ? 3 : 9;
        const int32_t q = aspect == 43 ? 4 : 16;
        // q is a power of two, so the mask rounds the width down to a multiple of q and w * p / q
        // is exact. h is a multiple of p, so h * q / p is exact.
        const int32_t w = c.Width() & ~(q - 1);
        const int32_t h = p * (c.Height() / p);
        // Width edges derive the height from w, and the top edge derives the width from h. With
        // 4:3, a right-edge drag to 803 by 500 gives 800 by 600.
        switch (edge) {
        case platform::WMSZ_LEFT:
        case platform::WMSZ_BOTTOMLEFT:
            c.left = c.right - w;
            c.bottom = c.top + Scale(w, p, q);
            break;
        case platform::WMSZ_RIGHT:
        case platform::WMSZ_BOTTOMRIGHT:
            c.right = c.left + w;
            c.bottom = c.top + Scale(w, p, q);
            break;
        case platform::WMSZ_TOP:
            c.top = c.bottom - h;
            c.right = c.left + Scale(h, q, p);
            break;
        case platform::WMSZ_TOPLEFT:
            c.left = c.right - w;
            c.top = c.bottom - Scale(w, p, q);
            break;
        case platform::WMSZ_TOPRIGHT:
            c.right = c.left + w;
            c.top = c.bottom - Scale(w, p, q);
            break;
        // The bottom edge and any other code take the height. With 16:9 and a height of 500, h is
        // 495 and the width is 880.
        default:
            c.bottom = c.top + h;
            c.right = c.left + Scale(h, q, p);
            break;
        }
    }
    *rect = m_window.AdjustWindowRect(c);
}

// Any aspect setting other than 43 or 169 gets only the minimum size.
void CQRKWindowCtrl::ToggleFullScreen() {
    if (!m_fullScreen) {
        // A minimised window does not enter full screen. Without its outer rectangle saved for the
        // way back, it does not enter either.
        if (m_window.GetShowState() == platform::ShowState::Minimised) return;
        if (!m_window.GetWindowRect(m_savedWindowRect)) return;
        m_window.EnterFullScreen();
        m_fullScreen = true;
        m_window.CheckSystemMenuItem(kCmdFullScreen, true);
    } else {
        m_window.LeaveFullScreen(m_savedWindowRect);
        m_fullScreen = false;
        m_window.CheckSystemMenuItem(kCmdFullScreen, false);
    }
}

// A client width of 1280 with a buffer 640 wide maps client x 1000 to 500. An unreadable or empty
// client area gives -1, -1 and false.
bool CQRKWindowCtrl::ClientToBuffer(int32_t clientX, int32_t clientY, int32_t& x, int32_t& y) {
    Rect client;
    if (!m_window.GetClientRect(client) || client.Width() == 0 || client.Height() == 0) {
        x = y = -1;
        return false;
    }
    x = Scale(clientX, m_bufferWidth, client.Width());
    y = Scale(clientY, m_bufferHeight, client.Height());
    return true;
}

bool CQRKWindowCtrl::GetMousePos(int32_t& x, int32_t& y) {
    // During a frame every reader gets the one position fixed for the frame. Outside a frame, the
    // cursor is read live.
    if (m_framePointer.inFrame) {
        x = m_framePointer.x;
        y = m_framePointer.y;
        return m_framePointer.read;
    }
    return ReadMousePos(x, y);
}

bool CQRKWindowCtrl::ReadMousePos(int32_t& x, int32_t& y) {
    int32_t cx = 0;
    int32_t cy = 0;
    if (!m_window.GetCursorClientPos(cx, cy)) {
        x = y = -1;
        return false;
    }
    return ClientToBuffer(cx, cy, x, y);
}

// The inverse of ClientToBuffer. A zero buffer size is also refused.
bool CQRKWindowCtrl::BufferToClient(int32_t bufferX, int32_t bufferY, int32_t& x, int32_t& y) {
    Rect client;
    if (!m_window.GetClientRect(client) || client.Width() == 0 || client.Height() == 0 || m_bufferWidth == 0 ||
        m_bufferHeight == 0) {
        x = y = -1;
        return false;
    }
    x = Scale(bufferX, client.Width(), m_bufferWidth);
    y = Scale(bufferY, client.Height(), m_bufferHeight);
    return true;
}

void CQRKWindowCtrl::CopyBackBuffer(CSprite& target, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Copies nothing until the raster library is ready.
    if (!IsRasterReady()) return;
    target.DrawCopy(0, 0, m_backBuffer, x, y, width, height);
}

// ---------------------------------------------------------------------------
// Start-up

void CQRKWindowCtrl::ComputeFolders() {
    // On any failure, including a lossy conversion, the folder stays empty and the subfolders
    // become "\\bgm\\" and so on.
    m_programFolder.Assign("");
    std::string utf8;
    std::u16string wide;
    if (platform::ProgramFolder(utf8) && platform::Utf8ToUtf16(utf8.data(), utf8.size(), wide)) {
        // The output is sized for the largest code page 932 form of the UTF-16 text. Only the n
        // bytes written are kept.
        std::string narrow(platform::Utf16ToCp932MaxBytes(wide.size()), '\0');
        bool lossy = false;
        const ptrdiff_t n = platform::Utf16ToCp932(wide.data(), wide.size(), narrow.data(), narrow.size(), &lossy);
        // A folder that code page 932 cannot spell would name another folder.
        if (n > 0 && !lossy) m_programFolder.AppendBytesN(narrow.data(), static_cast<int32_t>(n));
    }
    // Each media folder is the program folder plus its own subfolder.
    m_bgmFolder = m_programFolder;
    m_bgmFolder.Append("\\bgm\\");
    m_seFolder = m_programFolder;
    m_seFolder.Append("\\se\\");
    m_picFolder = m_programFolder;
    m_picFolder.Append("\\pic\\");
    m_fontFolder = m_programFolder;
    m_fontFolder.Append("\\font\\");
}

void CQRKWindowCtrl::ReadSettings() {
    CIniExCtrl_base<32, 32, 64>& ini = m_settings;
    QRKHostSettings& s = m_hostSettings;
    s.silentMode = ReadBoolean(ini, "/SilentMode", false);
    s.bgmSubEnable = ReadBoolean(ini, "/BGMSubEnable", true);
    s.midiEnable = ReadBoolean(ini, "/MIDIEnable", true);
    s.pixType = ReadNumber(ini, "/PixType", 0);
    // The raster library is set up with the configured pixel type as soon as it is read.
    // Initialize later calls it again with 1.
    InitRasterLibrary(s.pixType);
    s.bitmapCacheLimit = ReadNumber(ini, "/BitmapCacheLimit", 131072000);
    // Width and height default to the back buffer's size and are clamped to 160 to 4096 by 120 to
    // 3072.
    int32_t width = ReadNumber(ini, "/WndSize", m_bufferWidth);
    s.fullScreen = ReadBoolean(ini, "/FullScreen", false);
    width = Clamp(width, 160, 4096);
    int32_t height = Clamp(ReadNumber(ini, "/WndSizeY", m_bufferHeight), 120, 3072);
    s.aspectControl = ReadNumber(ini, "/AspectCtrl", 0);
    s.fpsInfo = ReadNumber(ini, "/FPSInfo", 2);
    // For 4:3 the width is rounded down to a multiple of 4 and the clamped height is replaced.
    // 1002 becomes 1000 by 750. For 16:9, 1000 becomes 992 by 558.
    if (s.aspectControl == 43) {
        width &= ~3;
        height = width * 3 / 4;
    } else if (s.aspectControl == 169) {
        width &= ~15;
        height = width * 9 / 16;
    }
    m_clientWidth = width;
    m_clientHeight = height;
    s.drawRate = 100;
    // A present but unreadable DrawRate leaves 100. A readable one is clamped to 1 to 100, so a
    // rate of 1 draws every hundredth update.
    if (const auto* text = ini.FindValue("/DrawRate")) {
        int32_t rate = 0;
        if (ScanDecimal(text->GetText(), rate)) s.drawRate = Clamp(rate, 1, 100);
    }
    s.pauseEnable = ReadBoolean(ini, "/PauseEnable", true);
    // kCentred is the default. Only values above it count as positions in PlaceWindow.
    s.windowX = ReadNumber(ini, "/WndX", QRKHostSettings::kCentred);
    s.windowY = ReadNumber(ini, "/WndY", QRKHostSettings::kCentred);
}

void CQRKWindowCtrl::PlaceWindow() {
    const QRKHostSettings& s = m_hostSettings;
    // Positions equal to kCentred or below it mean centred on that axis.
    const bool placedX = s.windowX > QRKHostSettings::kCentred;
    const bool placedY = s.windowY > QRKHostSettings::kCentred;
    // The shifted client rectangle only picks the monitor; far-off positions
    // are limited so that it and the frame around it stay representable.
    constexpr int32_t kFar = 1 << 28;
    Rect client{0, 0, m_clientWidth, m_clientHeight};
    if (placedX) {
        const int32_t dx = Clamp(s.windowX, -kFar, kFar);
        client.left += dx;
        client.right += dx;
    }
    if (placedY) {
        const int32_t dy = Clamp(s.windowY, -kFar, kFar);
        client.top += dy;
        client.bottom += dy;
    }
    // The frame is measured around the shifted client, so the work area is that of the monitor
    // under the saved position.
    const Rect window = m_window.AdjustWindowRect(client);
    Rect work;
    // Without a work area, the primary screen's size from the origin stands in.
    if (!m_window.GetWorkArea(window, work)) {
        int32_t screenWidth = 0;
        int32_t screenHeight = 0;
        m_window.GetPrimaryScreenSize(screenWidth, screenHeight);
        work = Rect{0, 0, screenWidth, screenHeight};
    }
    const int32_t width = window.Width();
    const int32_t height = window.Height();
    // Centred on the work area itself, origin included: a monitor left of or
    // above the primary one has a negative or shifted origin.
    const int64_t x = placedX ? s.windowX : work.left + (work.Width() - width) / 2;
    const int64_t y = placedY ? s.windowY : work.top + (work.Height() - height) / 2;
    // Keeps the window inside the work area. A window 2000 wide placed at 1900 on a 0 to 1920 area
    // ends up at 0.
    const int32_t left = FitSpan(x, width, work.left, work.right);
    const int32_t top = FitSpan(y, height, work.top, work.bottom);
    m_window.MoveWindow(Rect{left, top, left + width, top + height}, true);
}

bool CQRKWindowCtrl::Initialize() {
    m_window.AppendSystemMenuItem(platform::MF_SEPARATOR, 0, "");
    m_window.AppendSystemMenuItem(platform::MF_STRING, kCmdEnvironment, kMenuEnvironment);
    m_window.AppendSystemMenuItem(platform::MF_SEPARATOR, 0, "");
    m_window.AppendSystemMenuItem(platform::MF_STRING, kCmdDefaultSize, kMenuDefaultSize);
    m_window.AppendSystemMenuItem(platform::MF_STRING, kCmdFullScreen, kMenuFullScreen);
    m_window.AppendSystemMenuItem(platform::MF_STRING, kCmdDrawTiming, kMenuDrawTiming);

    // The host context is published before settings, scenes or the timer, so the error queue and
    // the shared sprites are reachable from here on.
    m_context.host = this;
    m_context.errorQueue = &m_errorQueue;
    m_context.shareSprites = &m_shareSprites;
    m_context.loader = &m_loader;
    m_context.tileFont = &m_tileFont;
    QRKPublishHost(&m_context);

    m_input.Clear();
    m_clickPointer = ClickPointer{};
    m_errorQueue.ClearFatal();
    // A loader already set on the shared sprites is kept.
    if (!m_shareSprites.HasLoader()) m_shareSprites.SetLoader(&m_loader);
    ComputeFolders();

    m_settings.Load(nullptr, true);
    // Settings must be read before the back buffer and PlaceWindow, which use the client size they
    // set.
    ReadSettings();

    m_presenting = true;
    InitRasterLibrary(1);
    // Without an allowed size or a ready raster library, the back buffer is not created.
    if (IsSpriteSizeAllowed(m_bufferWidth, m_bufferHeight) && IsRasterReady())
        m_backBuffer.Create(m_bufferWidth, m_bufferHeight, true);

    PlaceWindow();

    m_titleSecond = m_clock();
    m_presents = 0;
    m_updates = 0;
    m_paused = false;
    m_changed = false;
    m_pacing.postAllowed = true;

    m_context.backBuffer = &m_backBuffer;
    // The pointer refers to m_picFolder's text and follows it as long as that member is unchanged.
    m_context.pictureFolder = m_picFolder.GetText();

    if (m_hostSettings.fullScreen) {
        // Cleared so that ToggleFullScreen takes its entering branch.
        m_fullScreen = false;
        ToggleFullScreen();
    }

    m_drawFrame = false;
    m_drawRateAccumulator = 0;
    // A scene set before Initialize enters only here, after the window and the settings are ready.
    if (m_currentScene != nullptr) m_currentScene->Enter();

    m_timerId = m_window.StartTimer(4);
    // A failed timer is shown in a box, but start-up still reports success. No frames are posted
    // without it.
    if (m_timerId == 0) ShowMessageBox(kTimerError, platform::MB_OK);
    return true;
}
