// A test program, not part of the shipped program: the real window with the
// main dialog and its editor, and keys pressed on it as the toolkit reports
// them under a Japanese (JIS) and then a US keyboard layout, each switched on
// the X server with setxkbmap, as a user switches it. Each key event carries
// the X key code of the physical key and the symbol it typed, exactly as the
// toolkit builds them from the server's events; the program has to find the
// Windows key code of the key itself. The grid key is the key that carries
// ";" and "+" (";" on JIS, "=" on US): it switches the grid, and with Ctrl
// opens the grid settings. Every key is checked for the code it went down as,
// for what it did to the grid, and for leaving nothing held once it is up,
// also where Shift goes up first and the key goes up as its unshifted symbol.
//
// Under the screenshot harness (keys-layout.sh), the program announces the
// checkpoint "done" once every key is checked and then ends: 0 when every
// key did what it should, 1 otherwise (each failure printed), 77 when
// setxkbmap cannot switch the layout here.
#include <QKeyEvent>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SampleProgram.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "platform/DesktopServices.h"
#include "platform/ModalDialog.h"
#include "platform/qt/QtHostWindow.h"

namespace {

// The grid settings dialog is answered with Cancel and counted, so that a
// Ctrl press shows whether it would have opened.
class CountingDialogs final : public platform::IDialogRunner {
public:
    int32_t runs = 0;
    int32_t RunModal(const platform::DialogTemplate&, platform::IDialogHandler&) override {
        ++runs;
        return platform::IDCANCEL;
    }
};

// One physical key as X reports it under a layout: its key code, the symbol
// (keysym) and the toolkit key it types unshifted or with Shift.
struct TypedKey {
    uint32_t keycode;
    uint32_t keysym;
    int qtKey;
    const char* text;
};

enum class Grid { kStays, kSwitches, kSettings };

struct KeyCase {
    const char* layout;  // setxkbmap's layout name
    const char* name;
    bool shift;
    bool ctrl;
    TypedKey key;
    uint32_t virtualKey;  // the code Windows gives the key under the layout
    Grid grid;
    // Set when Shift goes up before the key: what the key then reports as it
    // goes up (its unshifted symbol).
    TypedKey upAfterShift = {};
};

constexpr uint32_t kShiftState = 1, kControlState = 4;  // X modifier state bits
constexpr TypedKey kShiftKey{50, 0xFFE1, Qt::Key_Shift, ""};
constexpr TypedKey kControlKey{37, 0xFFE3, Qt::Key_Control, ""};

// X key codes of the evdev set, the one Xvfb and every current X server use:
// 47 is the key right of L, 48 the one after it, 21 the key left of
// Backspace's neighbour ("=" on US, "^" on JIS), 34 the key right of P.
const KeyCase kCases[] = {
    {"jp", "; (JIS)", false, false, {47, ';', Qt::Key_Semicolon, ";"}, 0xBB, Grid::kSwitches},
    {"jp", ": (JIS)", false, false, {48, ':', Qt::Key_Colon, ":"}, 0xBA, Grid::kStays},
    {"jp", "Shift+; = + (JIS)", true, false, {47, '+', Qt::Key_Plus, "+"}, 0xBB, Grid::kSwitches},
    {"jp", "Shift+; = +, Shift up first (JIS)", true, false, {47, '+', Qt::Key_Plus, "+"}, 0xBB, Grid::kSwitches,
     {47, ';', Qt::Key_Semicolon, ""}},
    {"jp", "^ (JIS)", false, false, {21, '^', Qt::Key_AsciiCircum, "^"}, 0xDE, Grid::kStays},
    {"jp", "@ (JIS)", false, false, {34, '@', Qt::Key_At, "@"}, 0xC0, Grid::kStays},
    {"jp", "Ctrl+; (JIS)", false, true, {47, ';', Qt::Key_Semicolon, ""}, 0xBB, Grid::kSettings},
    {"us", "= (US)", false, false, {21, '=', Qt::Key_Equal, "="}, 0xBB, Grid::kSwitches},
    {"us", "; (US)", false, false, {47, ';', Qt::Key_Semicolon, ";"}, 0xBA, Grid::kStays},
    {"us", "Shift+; = : (US)", true, false, {47, ':', Qt::Key_Colon, ":"}, 0xBA, Grid::kStays},
    {"us", "Ctrl+= (US)", false, true, {21, '=', Qt::Key_Equal, ""}, 0xBB, Grid::kSettings},
};

using sample_program::TimeScale;

// Runs the cases one after another on a timer, a step per tick: switch the
// layout, press the modifiers and the key, look at what went down, release
// everything, then wait for the grid (or, where it must stay, a while).
class KeyScript {
public:
    KeyScript(COutlinecrafterDlg& dialog, platform::QtHostWindow& window, CountingDialogs& dialogs)
        : m_dialog(dialog), m_window(window), m_dialogs(dialogs), m_checkpoints(window) {}

    int32_t Result() const { return m_result; }

    void Tick() {
        ++m_ticks;
        switch (m_step) {
            case Step::kWaitForEditor:
                if (m_dialog.GetCurrentScene() != &m_dialog.GetEditorScene()) return;
                if (++m_settle < 50) return;  // its first frames draw the document
                m_step = Step::kPress;
                return;
            case Step::kPress:
                if (m_case == std::size(kCases)) {
                    m_step = Step::kDone;
                    return;
                }
                if (!m_layout.Switch(kCases[m_case].layout)) {
                    m_result = 77;
                    m_window.EndDialog(-1);
                    return;
                }
                Press(kCases[m_case]);
                m_step = Step::kRelease;
                return;
            case Step::kRelease:
                Release(kCases[m_case]);
                m_waitFrom = m_ticks;
                m_step = Step::kWatch;
                return;
            case Step::kWatch:
                if (!Watch(kCases[m_case])) return;
                ++m_case;
                m_step = Step::kPress;
                return;
            case Step::kDone:
                if (!m_checkpoints.Passed("done")) return;
                if (m_result == 0) std::printf("keys_sample: every key did what it should\n");
                m_window.EndDialog(-1);
                return;
        }
    }

private:
    enum class Step { kWaitForEditor, kPress, kRelease, kWatch, kDone };

    void Send(QEvent::Type type, const TypedKey& key, Qt::KeyboardModifiers mods, uint32_t state) {
        const QString text = type == QEvent::KeyPress ? QString::fromLatin1(key.text) : QString();
        QKeyEvent event(type, key.qtKey, mods, key.keycode, key.keysym, state, text);
        QCoreApplication::sendEvent(m_window.ClientArea(), &event);
    }

    // Down in the order a hand presses them: the modifier, then the key; the
    // modifiers' own events carry the state from before they went down.
    void Press(const KeyCase& c) {
        m_gridBefore = Grid();
        m_runsBefore = m_dialogs.runs;
        Qt::KeyboardModifiers mods;
        uint32_t state = 0;
        if (c.shift) {
            Send(QEvent::KeyPress, kShiftKey, mods, state);
            mods |= Qt::ShiftModifier;
            state |= kShiftState;
        }
        if (c.ctrl) {
            Send(QEvent::KeyPress, kControlKey, mods, state);
            mods |= Qt::ControlModifier;
            state |= kControlState;
        }
        Send(QEvent::KeyPress, c.key, mods, state);
        // The codes held now, but for the modifiers'.
        m_down.clear();
        const QRKHostInputTables& in = m_dialog.GetInputTables();
        for (uint32_t vk = 0; vk < 256; ++vk)
            if (in.keyDown[vk] != 0 && vk != 0x10 && vk != 0x11) m_down.push_back(vk);
        m_mods = mods;
        m_state = state;
    }

    void Release(const KeyCase& c) {
        if (c.upAfterShift.keycode != 0) {
            m_state &= ~kShiftState;
            Send(QEvent::KeyRelease, kShiftKey, m_mods, m_state);
            m_mods &= ~Qt::ShiftModifier;
            Send(QEvent::KeyRelease, c.upAfterShift, m_mods, m_state);
            return;
        }
        Send(QEvent::KeyRelease, c.key, m_mods, m_state);
        if (c.ctrl) {
            m_state &= ~kControlState;
            Send(QEvent::KeyRelease, kControlKey, m_mods, m_state);
            m_mods &= ~Qt::ControlModifier;
        }
        if (c.shift) {
            m_state &= ~kShiftState;
            Send(QEvent::KeyRelease, kShiftKey, m_mods, m_state);
            m_mods &= ~Qt::ShiftModifier;
        }
    }

    // True once the case is settled: its grid change seen, or, where the
    // grid must stay, after a wait long enough for several frames.
    bool Watch(const KeyCase& c) {
        const bool switched = Grid() != m_gridBefore;
        const bool settings = m_dialogs.runs != m_runsBefore;
        const bool wanted = c.grid == Grid::kStays ? false : c.grid == Grid::kSwitches ? switched : settings && Grid();
        const int64_t waited = m_ticks - m_waitFrom;
        if (!wanted && waited < (c.grid == Grid::kStays ? 25 : 250) * int64_t{TimeScale()}) return false;

        const bool wentDownRight = m_down.size() == 1 && m_down[0] == c.virtualKey;
        // Released, the key must leave nothing held, whichever went up first.
        std::vector<uint32_t> held;
        const QRKHostInputTables& in = m_dialog.GetInputTables();
        for (uint32_t vk = 0; vk < 256; ++vk)
            if (in.keyDown[vk] != 0) held.push_back(vk);
        const char* did = settings ? "opened the grid settings" : switched ? "switched the grid" : "left the grid";
        const bool ok = wentDownRight && held.empty() && (c.grid == Grid::kStays ? !switched && !settings : wanted);
        std::printf("keys_sample: %s: went down as %s (want 0x%02X), %s, held after release: %s%s\n", c.name,
                    Codes(m_down).c_str(), c.virtualKey, did, Codes(held).c_str(), ok ? "" : "  <-- WRONG");
        if (!ok) m_result = 1;
        return true;
    }

    bool Grid() { return m_dialog.GetEditorScene().drawWnd.grid.enabled; }

    static std::string Codes(const std::vector<uint32_t>& codes) {
        if (codes.empty()) return "nothing";
        std::string text;
        for (uint32_t vk : codes) {
            char code[8];
            std::snprintf(code, sizeof code, "%s0x%02X", text.empty() ? "" : " ", vk);
            text += code;
        }
        return text;
    }

    COutlinecrafterDlg& m_dialog;
    platform::QtHostWindow& m_window;
    CountingDialogs& m_dialogs;
    sample_program::Checkpoints m_checkpoints;
    Step m_step = Step::kWaitForEditor;
    size_t m_case = 0;
    sample_program::KeyboardLayout m_layout;
    int64_t m_ticks = 0;
    int64_t m_waitFrom = 0;
    int32_t m_settle = 0;
    bool m_gridBefore = false;
    int32_t m_runsBefore = 0;
    std::vector<uint32_t> m_down;
    Qt::KeyboardModifiers m_mods;
    uint32_t m_state = 0;
    int32_t m_result = 0;
};

}  // namespace

int main(int argc, char** argv) {
    return sample_program::RunInWindow(argc, argv, [](platform::QtHostWindow& window) {
        CountingDialogs dialogs;
        platform::DesktopServices services = window.Services();
        services.dialogs = &dialogs;
        COutlinecrafterDlg dialog(window, services);
        KeyScript script(dialog, window, dialogs);
        sample_program::DoModalTicking(dialog, [&script] { script.Tick(); });
        return script.Result();
    });
}
