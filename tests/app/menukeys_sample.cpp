// A test program, not part of the shipped program: the real window with the
// main dialog, its menu bar and its editor, driven by real key presses on the
// X server (xdotool, through the XTEST extension, as a keyboard sends them).
// Alt and the underlined letter of a menu's title open that menu, whose
// items then answer the arrow keys and Enter, and Escape closes it and gives
// the keys back to the editor; Alt alone and F10 open nothing, F10 still goes
// down as a key of the editor; Alt+Enter still toggles full screen and Alt+F4
// (the window manager's key) still asks the window to close. A key that works
// a menu never reaches the editor: the program watches every message the
// window hands its client (the host) and fails a step where one arrives that
// the step's keys should not give it, or where any text is typed. Menu
// commands and the close request are recorded and kept from the dialog, so
// that they open no file dialog, change no document and end nothing.
//
// Under the screenshot harness (menu-keys.sh), the program announces the
// checkpoint "file-menu" while ファイル is open (the harness photographs it)
// and "done" once every step is checked, then ends: 0 when every step did
// what it should, 1 otherwise (each failure printed).
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "SampleProgram.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "editor/EditorCommands.h"
#include "platform/HostWindow.h"
#include "platform/qt/QtHostWindow.h"

namespace {

constexpr uint32_t kVkReturn = 0x0D, kVkMenu = 0x12, kVkF4 = 0x73, kVkF10 = 0x79;

// A message the window handed the host.
struct Seen {
    size_t step;
    uint32_t code;
    uintptr_t wParam;
};

// Stands between the window and the dialog: records what reaches the host and
// passes it on, but for menu commands and the close request, which it only
// records.
class Tap final : public platform::IWindowClient {
public:
    Tap(platform::QtHostWindow& window, COutlinecrafterDlg& dialog) : m_window(window), m_dialog(dialog) {
        m_window.SetClient(this);
    }
    ~Tap() override { m_window.SetClient(&m_dialog); }
    Tap(const Tap&) = delete;
    Tap& operator=(const Tap&) = delete;

    size_t step = 0;
    std::vector<Seen> seen;

    // Every message the window delivers passes here first.
    bool PreTranslateMessage(const platform::WindowMessage& message) override {
        Record(message);
        return m_dialog.PreTranslateMessage(message);
    }
    intptr_t WindowProc(const platform::WindowMessage& message) override {
        if (message.code == platform::WM_COMMAND || message.code == platform::WM_CLOSE) return 0;
        return m_dialog.WindowProc(message);
    }
    void TimerTick() override { m_dialog.TimerTick(); }

    static bool IsKey(uint32_t code) {
        return code == platform::WM_KEYDOWN || code == platform::WM_KEYUP || code == platform::WM_SYSKEYDOWN ||
               code == platform::WM_SYSKEYUP;
    }

private:
    void Record(const platform::WindowMessage& message) {
        switch (message.code) {
            case platform::WM_KEYDOWN:
            case platform::WM_KEYUP:
            case platform::WM_SYSKEYDOWN:
            case platform::WM_SYSKEYUP:
            case platform::WM_CHAR:
            case platform::WM_COMMAND:
            case platform::WM_CLOSE:
                seen.push_back(Seen{step, message.code, message.wParam});
                break;
            default:
                break;
        }
    }

    platform::QtHostWindow& m_window;
    COutlinecrafterDlg& m_dialog;
};

// What a step waits for.
enum class Expect {
    kMenu,         // the top-level menu `value` (its index on the bar) is open
    kNothing,      // after a while: no menu open, the menu bar not entered
    kKeyDown,      // the host holds key `value`, no menu open
    kNothingHeld,  // the host holds no key, no menu open
    kCommand,      // the menu command `value` has reached the host, no menu open
    kFullScreen,   // the window is at full screen (`value` 1) or not (0)
    kClose,        // the window was asked to close
};

struct StepCase {
    std::string name;
    const char* layout;                // switched to first (setxkbmap), or null
    std::vector<const char*> xdotool;  // the keys, as xdotool's arguments
    Expect expect;
    uint32_t value;
    // The keys the host may see in this step; any other key message fails it.
    std::vector<uint32_t> hostKeys;
    bool anyKeys = false;  // the window manager's own keys: whatever comes
};

// Alt held over a key, as a hand presses it.
std::vector<const char*> WithAlt(const char* key) { return {"keydown", "alt", "key", key, "keyup", "alt"}; }

// The menus on the bar, in order, by the letter underlined in their titles
// (the system items' menu, last, has none).
constexpr const char* kMnemonics[] = {"f", "e", "v", "p", "h"};

// Escape closes a menu and gives the keys back to the editor at once: the
// menu bar is not left entered (Windows' menu mode, which the toolkit's style
// would not show), and neither half of that Escape reaches the editor.
std::vector<StepCase> MakeSteps() {
    std::vector<StepCase> steps = {
        {"Alt alone", nullptr, {"key", "Alt_L"}, Expect::kNothing, 0, {kVkMenu}},
        {"F10 down", nullptr, {"keydown", "F10"}, Expect::kKeyDown, kVkF10, {kVkF10}},
        {"F10 up", nullptr, {"keyup", "F10"}, Expect::kNothingHeld, 0, {kVkF10}},
        {"Alt+f", nullptr, WithAlt("f"), Expect::kMenu, 0, {kVkMenu}},
        {"Down, Enter in the menu", nullptr, {"key", "Down", "Return"}, Expect::kCommand, editor_cmd::kFileOpen, {}},
        {"Alt+f again", nullptr, WithAlt("f"), Expect::kMenu, 0, {kVkMenu}},
        {"Right in the menu", nullptr, {"key", "Right"}, Expect::kMenu, 1, {}},
        {"Left in the menu", nullptr, {"key", "Left"}, Expect::kMenu, 0, {}},
        {"Escape in the menu", nullptr, {"key", "Escape"}, Expect::kNothing, 0, {}},
        {"F10 down after the menu", nullptr, {"keydown", "F10"}, Expect::kKeyDown, kVkF10, {kVkF10}},
        {"F10 up after the menu", nullptr, {"keyup", "F10"}, Expect::kNothingHeld, 0, {kVkF10}},
    };
    // Every menu, by its letter, under a US and (ファイル) a Japanese layout.
    auto open = [&steps](const char* layout, const char* key, uint32_t menu) {
        const std::string suffix = std::string(layout) == "jp" ? " (JIS layout)" : "";
        steps.push_back({"Alt+" + std::string(key) + suffix, layout, WithAlt(key), Expect::kMenu, menu, {kVkMenu}});
        steps.push_back({"Escape in the menu" + suffix, layout, {"key", "Escape"}, Expect::kNothing, 0, {}});
    };
    for (uint32_t menu = 1; menu < std::size(kMnemonics); ++menu) open("us", kMnemonics[menu], menu);
    open("jp", kMnemonics[0], 0);
    steps.push_back({"Alt+Enter", "us", WithAlt("Return"), Expect::kFullScreen, 1, {kVkMenu, kVkReturn}});
    steps.push_back({"Alt+Enter back", "us", WithAlt("Return"), Expect::kFullScreen, 0, {kVkMenu, kVkReturn}});
    steps.push_back({"Alt+F4", "us", WithAlt("F4"), Expect::kClose, 0, {kVkMenu, kVkF4}, true});
    return steps;
}

const std::vector<StepCase>& Steps() {
    static const std::vector<StepCase> steps = MakeSteps();
    return steps;
}

using sample_program::TimeScale;

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Runs the steps one after another on a timer: send a step's keys, wait until
// it has done what it should (or, where nothing must happen, a while), check
// what reached the host meanwhile, go on.
class MenuScript {
public:
    MenuScript(COutlinecrafterDlg& dialog, platform::QtHostWindow& window, Tap& tap)
        : m_dialog(dialog), m_window(window), m_tap(tap), m_checkpoints(window) {}

    int32_t Result() const { return m_result; }

    void Tick() {
        ++m_ticks;
        switch (m_phase) {
            case Phase::kWaitForEditor:
                if (m_dialog.GetCurrentScene() != &m_dialog.GetEditorScene()) return;
                // Its first frames draw the document; the keys go to the
                // window that has the focus.
                if (++m_settle < 50 || QApplication::activeWindow() != &m_window) return;
                m_phase = Phase::kSend;
                return;
            case Phase::kSend:
                if (m_step == Steps().size()) {
                    m_phase = Phase::kDone;
                    return;
                }
                m_tap.step = m_step;
                if (!Send(Steps()[m_step])) {
                    m_result = m_result == 0 ? 77 : m_result;
                    m_window.EndDialog(-1);
                    return;
                }
                m_waitFrom = m_ticks;
                m_phase = Phase::kWatch;
                return;
            case Phase::kWatch:
                if (!Watch(Steps()[m_step])) return;
                ++m_step;
                m_phase = Phase::kSend;
                return;
            case Phase::kDone:
                if (!m_checkpoints.Passed("done")) return;
                if (m_result == 0) std::printf("menukeys_sample: every step did what it should\n");
                m_window.EndDialog(-1);
                return;
        }
    }

private:
    enum class Phase { kWaitForEditor, kSend, kWatch, kDone };

    bool Send(const StepCase& s) {
        if (s.layout != nullptr && !m_layout.Switch(s.layout)) return false;
        QStringList arguments;
        for (const char* a : s.xdotool) arguments << QString::fromLatin1(a);
        const int status = QProcess::execute(QStringLiteral("xdotool"), arguments);
        if (status != 0) {
            std::printf("SKIP: xdotool %s failed (%d)\n", Utf8(arguments.join(' ')).c_str(), status);
            return false;
        }
        return true;
    }

    QMenu* BarMenu(uint32_t index) const {
        const QList<QAction*> actions = m_window.MenuBar()->actions();
        return index < static_cast<uint32_t>(actions.size()) ? actions[index]->menu() : nullptr;
    }

    // True once the step is settled and judged.
    bool Watch(const StepCase& s) {
        // The first open ファイル menu is held for its photograph, also when
        // it did not open (the photograph then shows what did).
        if (m_judged) {
            if (s.expect == Expect::kMenu && s.value == 0 && !m_checkpoints.Passed("file-menu")) return false;
            m_judged = false;
            return true;
        }
        const int64_t waited = m_ticks - m_waitFrom;
        const int64_t limit = 250 * int64_t{TimeScale()};  // 5 s a step
        QWidget* popup = QApplication::activePopupWidget();
        const QRKHostInputTables& in = m_dialog.GetInputTables();
        bool held = false;
        for (uint32_t vk = 0; vk < 256; ++vk) held = held || in.keyDown[vk] != 0;
        bool done = false;
        switch (s.expect) {
            case Expect::kMenu:
                done = popup != nullptr && popup == BarMenu(s.value);
                break;
            case Expect::kNothing:
                // Nothing to wait for: the step has long had its chance.
                done = waited >= 25 * int64_t{TimeScale()};
                break;
            case Expect::kKeyDown:
                done = popup == nullptr && in.keyDown[s.value] != 0;
                break;
            case Expect::kNothingHeld:
                done = popup == nullptr && !held;
                break;
            case Expect::kCommand:
                done = popup == nullptr && Count(platform::WM_COMMAND) > 0;
                break;
            case Expect::kFullScreen:
                done = Count(platform::WM_SYSKEYUP) > 0 && m_window.isFullScreen() == (s.value != 0);
                break;
            case Expect::kClose:
                done = Count(platform::WM_CLOSE) > 0;
                break;
        }
        if (!done && waited < limit) return false;
        // A step that opened its menu lets the keys' releases arrive before
        // it is judged.
        if (done && s.expect == Expect::kMenu && m_menuSettle++ < 10) return false;
        m_menuSettle = 0;

        std::string problems;
        auto wrong = [&problems](const std::string& what) { problems += "\n    " + what; };
        if (!done) wrong("did not happen within " + std::to_string(limit / 50) + " s");
        if (s.expect != Expect::kMenu && popup != nullptr) wrong("a menu is open: " + Title(popup));
        // Once a menu has given its command or been left, the keys go to the
        // editor again.
        if (s.expect != Expect::kMenu && s.expect != Expect::kFullScreen && s.expect != Expect::kClose) {
            if (QApplication::focusWidget() != m_window.ClientArea()) wrong("the client area lost the focus");
            if (QAction* active = m_window.MenuBar()->activeAction(); active != nullptr)
                wrong("the menu bar is entered at " + Utf8(active->text()));
        }
        if (s.expect == Expect::kCommand) {
            for (const Seen& m : m_tap.seen)
                if (m.step == m_step && m.code == platform::WM_COMMAND && m.wParam != s.value)
                    wrong("the menu gave command " + std::to_string(m.wParam) + ", not " + std::to_string(s.value));
        }
        for (const Seen& m : m_tap.seen) {
            if (m.step != m_step) continue;
            if (m.code == platform::WM_CHAR) wrong("the host was typed " + std::to_string(m.wParam));
            if (!Tap::IsKey(m.code) || s.anyKeys) continue;
            const uint32_t vk = static_cast<uint32_t>(m.wParam);
            bool allowed = false;
            for (uint32_t k : s.hostKeys) allowed = allowed || k == vk;
            if (!allowed) wrong("the host got " + Message(m));
        }
        std::printf("menukeys_sample: %s: %s, host got %s%s\n", s.name.c_str(), State(popup).c_str(), Keys().c_str(),
                    problems.empty() ? "" : (problems + "\n    <-- WRONG").c_str());
        std::fflush(stdout);
        if (!problems.empty()) m_result = 1;
        m_judged = true;
        return false;
    }

    size_t Count(uint32_t code) const {
        size_t n = 0;
        for (const Seen& m : m_tap.seen) n += m.step == m_step && m.code == code ? 1 : 0;
        return n;
    }

    static std::string Title(QWidget* popup) {
        const QMenu* menu = qobject_cast<QMenu*>(popup);
        return menu != nullptr ? "\"" + Utf8(menu->title()) + "\"" : "a popup of no menu";
    }

    std::string State(QWidget* popup) const {
        std::string state = popup != nullptr ? "open " + Title(popup) : "no menu open";
        if (m_window.isFullScreen()) state += ", full screen";
        return state;
    }

    static std::string Message(const Seen& m) {
        const char* name = m.code == platform::WM_KEYDOWN      ? "WM_KEYDOWN"
                           : m.code == platform::WM_KEYUP      ? "WM_KEYUP"
                           : m.code == platform::WM_SYSKEYDOWN ? "WM_SYSKEYDOWN"
                                                               : "WM_SYSKEYUP";
        char text[48];
        std::snprintf(text, sizeof text, "%s 0x%02X", name, static_cast<unsigned>(m.wParam));
        return text;
    }

    // The key messages of this step, in order.
    std::string Keys() const {
        std::string keys;
        for (const Seen& m : m_tap.seen) {
            if (m.step != m_step) continue;
            if (Tap::IsKey(m.code)) {
                keys += (keys.empty() ? "" : ", ") + Message(m);
            } else if (m.code == platform::WM_COMMAND || m.code == platform::WM_CLOSE) {
                keys += (keys.empty() ? "" : ", ") +
                        (m.code == platform::WM_CLOSE ? std::string("WM_CLOSE")
                                                       : "WM_COMMAND " + std::to_string(m.wParam));
            }
        }
        return keys.empty() ? "nothing" : keys;
    }

    COutlinecrafterDlg& m_dialog;
    platform::QtHostWindow& m_window;
    Tap& m_tap;
    sample_program::Checkpoints m_checkpoints;
    Phase m_phase = Phase::kWaitForEditor;
    size_t m_step = 0;
    sample_program::KeyboardLayout m_layout;
    int64_t m_ticks = 0;
    int64_t m_waitFrom = 0;
    int32_t m_settle = 0;
    int32_t m_menuSettle = 0;
    bool m_judged = false;
    int32_t m_result = 0;
};

}  // namespace

int main(int argc, char** argv) {
    return sample_program::RunInWindow(argc, argv, [](platform::QtHostWindow& window) {
        COutlinecrafterDlg dialog(window);
        Tap tap(window, dialog);
        MenuScript script(dialog, window, tap);
        sample_program::DoModalTicking(dialog, [&script] { script.Tick(); });
        return script.Result();
    });
}
