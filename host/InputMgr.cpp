/*
 * Turns device state into per-frame logical inputs. The keyboard and mouse devices poll the host
 * input tables, turn their edge entries into per-code state bits and zero those edges. Update
 * polls every enabled device, then walks each logical input's binding words and folds button
 * states and axis values into its pressed, released, held, double-click, repeat and analog fields.
 * Readers either take a flag, which clears it, or peek; while the manager is frozen nothing is
 * cleared and Update stops after polling. SetHostTables must come before polling reads anything,
 * and SetupStandardInputs decides which inputs exist.
 */
#include "host/InputMgr.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "foundation/strings/Format.h"
#include "foundation/strings/Str.h"
#include "foundation/util/Saturate.h"
#include "host/ErrorQueue.h"
#include "host/HostContext.h"

namespace {

// "論理入力の番号 %u が範囲外です。"
constexpr char kBadInputIndex[] =
    "\x98_\x97\x9D\x93\xFC\x97\xCD\x82\xCC\x94\xD4\x8D\x86 %u \x82\xAA\x94\xCD\x88\xCD\x8AO\x82\xC5\x82\xB7\x81\x42";
// "入力デバイスの番号 %u が範囲外です。"
constexpr char kBadDeviceIndex[] =
    "\x93\xFC\x97\xCD\x83\x66\x83o\x83\x43\x83X\x82\xCC\x94\xD4\x8D\x86 %u \x82\xAA\x94\xCD\x88\xCD\x8AO\x82\xC5\x82\xB7"
    "\x81\x42";

// Nothing is reported when there is no host or no queue; the index fills the format's "%u" and the
// text is queued without stopping the caller.
void ReportIndex(const char* format, uint32_t index) {
    QRKHostContext* host = QRKCurrentHost();
    if (host == nullptr || host->errorQueue == nullptr) return;
    CStr_base<64> text;
    text.Format(format, index);
    host->errorQueue->ReportError(text.GetText(), false);
}

// --- names (for tools; nothing in the program reads them) ---

struct KeyName {
    uint8_t code;
    const char* shortName;
    const char* name;
};

// Overrides for the generated names: a code listed here gets both its short and its long name
// replaced, and every other code keeps its generated text.
constexpr KeyName kKeyNames[] = {
    {0x00, "NL", "NULL"},     {0x01, "LB", "LButton"},    {0x02, "RB", "RButton"},   {0x03, "CAN", "Cancel"},
    {0x04, "MB", "MButton"},  {0x08, "BK", "Back"},       {0x09, "TAB", "Tab"},      {0x0C, "CLR", "Clear"},
    {0x0D, "RET", "Return"},  {0x10, "SFT", "Shift"},     {0x11, "CTL", "Control"},  {0x12, "ALT", "Menu"},
    {0x13, "PAU", "Pause"},   {0x14, "CAP", "Capital"},   {0x1B, "ESC", "Escape"},   {0x20, "SPC", "Space"},
    {0x21, "PGU", "PageUp"},  {0x22, "PGD", "PageDown"},  {0x23, "END", "End"},      {0x24, "HOM", "Home"},
    {0x25, "LFT", "Left"},    {0x26, "UP", "Up"},         {0x27, "RGT", "Right"},    {0x28, "DWN", "Down"},
    {0x2C, "PRT", "Snapshot"}, {0x2D, "INS", "Insert"},   {0x2E, "DEL", "Delete"},   {0x5B, "LWN", "LWin"},
    {0x5C, "RWN", "RWin"},    {0x5D, "APP", "Apps"},      {0x6A, "MUL", "Multiply"}, {0x6B, "ADD", "Add"},
    {0x6C, "SEP", "Separator"}, {0x6D, "SUB", "Subtract"}, {0x6E, "DEC", "Decimal"}, {0x6F, "DIV", "Divide"},
    {0x90, "NLK", "NumLock"}, {0x91, "SLK", "Scroll"},    {0xA0, "LSF", "LShift"},   {0xA1, "RSF", "RShift"},
    {0xA2, "LCT", "LControl"}, {0xA3, "RCT", "RControl"}, {0xA4, "LAL", "LMenu"},    {0xA5, "RAL", "RMenu"},
};

// Per code: the short and the long name (equal for digits, letters, "Num0" and
// "F1"), or two hexadecimal digits.
struct KeyNameTable {
    // Twelve bytes per code hold the longest generated text; for example 0x41 gives "A", 0x63
    // gives "Num3", 0x7B gives "F12" and 0xFF gives "FF".
    char text[256][12] = {};
    const char* shortNames[256] = {};
    const char* names[256] = {};

    KeyNameTable() {
        for (int code = 0; code < 256; ++code) {
            char* t = text[code];
            if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
                std::snprintf(t, sizeof text[code], "%c", code);
            else if (code >= 0x60 && code <= 0x69)
                std::snprintf(t, sizeof text[code], "Num%d", code - 0x60);
            else if (code >= 0x70 && code <= 0x87)
                std::snprintf(t, sizeof text[code], "F%d", code - 0x70 + 1);
            else
                std::snprintf(t, sizeof text[code], "%02X", code);
            // For an unlisted code both pointers share the one buffer, which is why its short and
            // long names are equal; the loop below only moves pointers and never edits the text.
            shortNames[code] = names[code] = t;
        }
        for (const KeyName& k : kKeyNames) {
            shortNames[k.code] = k.shortName;
            names[k.code] = k.name;
        }
    }
};

const KeyNameTable& KeyNames() {
    // Built on the first call and shared afterwards; the language runs a function-local static's
    // initialisation once, even when first calls arrive together.
    static const KeyNameTable table;
    return table;
}

// Game-pad buttons: 32 buttons, the four directions, the hat's five states.
struct PadNameTable {
    // text[0] holds the short names and text[1] the long ones, each indexed by button 0 to 40.
    char text[2][41][20] = {};  // room for any int, so the formatter never truncates

    PadNameTable() {
        static constexpr const char* kShort[9] = {"BL", "BR", "BU", "BD", "PC", "PL", "PR", "PU", "PD"};
        static constexpr const char* kLong[9] = {"ButtonLeft", "ButtonRight", "ButtonUp", "ButtonDown", "POVCenter",
                                                 "POVLeft",    "POVRight",    "POVUp",    "POVDown"};
        // Indices 0 to 31 are buttons numbered from 1, so index 0 gives "B1" and "Button1"; 32 to
        // 40 take the nine fixed names in order, so index 36 gives "PC" and "POVCenter".
        for (int b = 0; b < 41; ++b) {
            if (b < 32) {
                std::snprintf(text[0][b], sizeof text[0][b], "B%d", b + 1);
                std::snprintf(text[1][b], sizeof text[1][b], "Button%d", b + 1);
            } else {
                std::snprintf(text[0][b], sizeof text[0][b], "%s", kShort[b - 32]);
                std::snprintf(text[1][b], sizeof text[1][b], "%s", kLong[b - 32]);
            }
        }
    }
};

const PadNameTable& PadNames() {
    static const PadNameTable table;
    return table;
}

}  // namespace

// --- devices ---

bool CQRKInputDevice_Keyboard::Poll() {
    // Without host tables nothing is polled and m_states keeps its values from the last successful
    // poll.
    if (m_tables == nullptr) return false;
    for (int code = 0; code < 256; ++code) {
        // The pressed and released entries are edges gathered since the previous poll and are
        // zeroed here, so each edge reaches one poll only; the down entry is a level and is left
        // as it is.
        m_states[code] = (m_tables->keyPressed[code] != 0 ? kQRKButtonWentDown : 0) |
                         (m_tables->keyReleased[code] != 0 ? kQRKButtonWentUp : 0) |
                         (m_tables->keyDown[code] != 0 ? kQRKButtonDown : 0);
        m_tables->keyPressed[code] = 0;
        m_tables->keyReleased[code] = 0;
    }
    return true;
}

// Codes of 256 and above have no name and give null.
const char* CQRKInputDevice_Keyboard::GetButtonShortName(uint32_t code) const {
    return code < 256 ? KeyNames().shortNames[code] : nullptr;
}

const char* CQRKInputDevice_Keyboard::GetButtonName(uint32_t code) const {
    return code < 256 ? KeyNames().names[code] : nullptr;
}

bool CQRKInputDevice_Mouse::Poll() {
    if (m_tables == nullptr) return false;
    for (int b = 0; b < 3; ++b) {
        QRKHostInputTables::Button& button = m_tables->mouse[b];
        // The same scheme as the keyboard for the three buttons, with the double-click edge added
        // and zeroed alongside the others.
        m_states[b] = (button.pressed != 0 ? kQRKButtonWentDown : 0) | (button.released != 0 ? kQRKButtonWentUp : 0) |
                      (button.down != 0 ? kQRKButtonDown : 0) |
                      (button.doubleClicked != 0 ? kQRKButtonDoubleClicked : 0);
        button.pressed = 0;
        button.released = 0;
        button.doubleClicked = 0;
    }
    // The wheel amount is moved out of the table and zeroed there, so each amount counts in one
    // poll only.
    m_wheel = m_tables->wheel;
    m_tables->wheel = 0;
    return true;
}

const char* CQRKInputDevice_Mouse::GetButtonShortName(uint32_t code) const {
    static constexpr const char* kNames[3] = {"LBT", "RBT", "MBT"};
    return code < 3 ? kNames[code] : nullptr;
}

const char* CQRKInputDevice_Mouse::GetButtonName(uint32_t code) const {
    static constexpr const char* kNames[3] = {"LButton", "RButton", "MButton"};
    return code < 3 ? kNames[code] : nullptr;
}

void CQRKInputDevice_GamePad::SetJoystick(uint32_t joystick) noexcept {
    m_joystick = joystick;
    // Both names follow the joystick number; joystick 3 gives "P3" and "GamePad3".
    std::snprintf(m_shortName, sizeof m_shortName, "P%u", joystick);
    std::snprintf(m_name, sizeof m_name, "GamePad%u", joystick);
}

const char* CQRKInputDevice_GamePad::GetButtonShortName(uint32_t code) const {
    return code < 41 ? PadNames().text[0][code] : nullptr;
}

const char* CQRKInputDevice_GamePad::GetButtonName(uint32_t code) const {
    return code < 41 ? PadNames().text[1][code] : nullptr;
}

// --- the manager ---

CQRKInputMgr::CQRKInputMgr() {
    // Every slot points at a member object, so the device pointers stay valid as long as the
    // manager does.
    m_devices[kQRKDeviceKeyboard] = &m_keyboard;
    m_devices[kQRKDeviceMouse] = &m_mouse;
    m_devices[kQRKDevicePlayer] = &m_player;
    // Sixteen game pads fill the consecutive slots from kQRKDeviceGamePad0, each named after its
    // own number.
    for (uint32_t j = 0; j < 16; ++j) {
        m_gamePads[j].SetJoystick(j);
        m_devices[kQRKDeviceGamePad0 + j] = &m_gamePads[j];
    }
    // Only these three devices are switched on here; bindings to any other device are skipped in
    // Update while it stays off.
    m_enabled[kQRKDeviceKeyboard] = m_enabled[kQRKDeviceMouse] = m_enabled[kQRKDevicePlayer] = true;
}

CQRKInputMgr::~CQRKInputMgr() = default;

void CQRKInputMgr::SetHostTables(QRKHostInputTables* tables) {
    // The manager keeps the tables for ForgetPresses; the keyboard and the mouse are the only
    // devices given them here.
    m_tables = tables;
    m_keyboard.SetHostTables(tables);
    m_mouse.SetHostTables(tables);
}

namespace {

// The standard set's bindings, in order; the player binding (code = input) is
// added after them.
struct StandardRow {
    // count says how many of the three slots are used; the unused ones stay zero and are never
    // copied.
    uint8_t count;
    uint32_t bindings[3];
};

constexpr uint32_t Key(uint32_t vk) { return QRKBinding(kQRKDeviceKeyboard, vk); }
constexpr uint32_t Button(uint32_t b) { return QRKBinding(kQRKDeviceMouse, b); }

// Row i becomes the bindings of input i; row 9, for instance, copies Enter and Space, so either
// key triggers that input.
constexpr StandardRow kStandard[CQRKInputMgr::kStandardInputs] = {
    {1, {Button(0)}},                             // 0 left button
    {1, {Button(1)}},                             // 1 right button
    {1, {Button(2)}},                             // 2 middle button
    {1, {QRKBinding(kQRKDeviceMouse, 0, kQRKBindAxisAdd)}},  // 3 wheel
    {3, {Button(0), Button(1), Button(2)}},       // 4 any button (clicks)
    {1, {Key(0x25)}},                             // 5 cursor left
    {1, {Key(0x27)}},                             // 6 cursor right
    {1, {Key(0x26)}},                             // 7 cursor up
    {1, {Key(0x28)}},                             // 8 cursor down
    {2, {Key(0x0D), Key(0x20)}},                  // 9 decide: Enter, Space
    {1, {Key(0x1B)}},                             // 10 cancel
    {1, {Key(0x21)}},                             // 11 page up
    {1, {Key(0x22)}},                             // 12 page down
    {1, {Key('Q')}},                              // 13
    {1, {Key('W')}},                              // 14
    {1, {Key(0x11)}},                             // 15 Ctrl
    {1, {Key(0x10)}},                             // 16 Shift
    {2, {Key('0'), Key(0x60)}},                   // 17-26 digits: main row and keypad
    {2, {Key('1'), Key(0x61)}},
    {2, {Key('2'), Key(0x62)}},
    {2, {Key('3'), Key(0x63)}},
    {2, {Key('4'), Key(0x64)}},
    {2, {Key('5'), Key(0x65)}},
    {2, {Key('6'), Key(0x66)}},
    {2, {Key('7'), Key(0x67)}},
    {2, {Key('8'), Key(0x68)}},
    {2, {Key('9'), Key(0x69)}},
    {1, {Key('Z')}},                              // 27
    {1, {Key('X')}},                              // 28
    {1, {Key('C')}},                              // 29
    {1, {Key('V')}},                              // 30
    {1, {Key('B')}},                              // 31
    {1, {Key('A')}},                              // 32
    {1, {Key('S')}},                              // 33
    {1, {Key('D')}},                              // 34
    {1, {Key('F')}},                              // 35
    {1, {Key('G')}},                              // 36
    {1, {Key(0x0D)}},                             // 37 Enter
    {1, {Key(0x20)}},                             // 38 Space
    {1, {Key(0x1B)}},                             // 39 Esc
    {1, {Key(0x08)}},                             // 40 Backspace
};

}  // namespace

bool CQRKInputMgr::SetupStandardInputs(uint32_t n, bool standard) {
    // Every input and its bindings go; the new ones start cleared.
    m_inputs.FreeAll();
    // Standard inputs take the first kStandardInputs indices and the n extra inputs follow them;
    // the sum is formed in 64 bits and clamped, so a huge n cannot wrap to a small count.
    const uint64_t count = uint64_t(n) + (standard ? kStandardInputs : 0);
    m_inputs.SetCount(static_cast<uint32_t>(count > UINT32_MAX ? UINT32_MAX : count));
    // Without the standard set all n inputs start with no bindings at all.
    if (!standard) return true;
    for (uint32_t i = 0; i < kStandardInputs; ++i) {
        CArrayAuto<uint32_t>& bindings = m_inputs.GetAt(i)->bindings;
        for (uint32_t b = 0; b < kStandard[i].count; ++b) *bindings.AddNew() = kStandard[i].bindings[b];
        // The player never reports anything: these bindings have no effect.
        *bindings.AddNew() = QRKBinding(kQRKDevicePlayer, i, i == 3 ? kQRKBindAxisAdd : 0);
    }
    return true;
}

// The checked lookup behind every mutator and reader: an index out of range is reported on each
// call and yields null.
qrk_internal::QRKInputMgr_struct* CQRKInputMgr::Input(uint32_t i) {
    if (i < m_inputs.GetCount()) return m_inputs.GetAt(i);
    ReportIndex(kBadInputIndex, i);
    return nullptr;
}

const qrk_internal::QRKInputMgr_struct* CQRKInputMgr::GetInput(uint32_t i) const noexcept {
    // The silent const variant: an index out of range gives null without any report.
    return i < m_inputs.GetCount() ? m_inputs.GetIndex()[i] : nullptr;
}

bool CQRKInputMgr::AddBinding(uint32_t input, uint32_t binding) {
    // Duplicates are accepted; a word added twice is simply read twice by Update.
    qrk_internal::QRKInputMgr_struct* in = Input(input);
    if (in == nullptr) return false;
    *in->bindings.AddNew() = binding;
    return true;
}

bool CQRKInputMgr::RemoveBinding(uint32_t input, uint32_t binding) {
    qrk_internal::QRKInputMgr_struct* in = Input(input);
    if (in == nullptr) return false;
    bool removed = false;
    // Walks from the end so RemoveAt never shifts an entry not yet visited, and every copy goes:
    // bindings A, B, A minus A leave B alone and return true.
    for (uint32_t b = in->bindings.GetCount(); b-- > 0;) {
        if (*in->bindings.GetAt(b) == binding) {
            in->bindings.RemoveAt(b);
            removed = true;
        }
    }
    return removed;
}

// Clears only the one-frame results and the analog value; down, held and holdCount carry over.
// Skipped while frozen so the frozen flags stay readable.
void CQRKInputMgr::ClearFrameFlags() {
    if (m_frozen) return;
    for (qrk_internal::QRKInputMgr_struct* in : m_inputs) {
        in->pressed = in->released = in->doubleClicked = in->repeat = false;
        in->analog = 0;
    }
}

void CQRKInputMgr::ForgetPresses() {
    // Pending press and double-click edges are cleared at the source and in every input, so
    // nothing pressed so far counts as a new press; release edges and down states are kept, so a
    // later release still arrives. Runs even while frozen.
    if (m_tables != nullptr) {
        for (QRKHostInputTables::Button& button : m_tables->mouse) button.pressed = button.doubleClicked = 0;
        std::fill(std::begin(m_tables->keyPressed), std::end(m_tables->keyPressed), uint8_t{0});
    }
    for (qrk_internal::QRKInputMgr_struct* in : m_inputs) in->pressed = in->doubleClicked = in->repeat = false;
}

bool CQRKInputMgr::Update() {
    // Devices are polled even while frozen, so their edges are consumed and a press made during
    // the freeze is never seen once it ends.
    for (uint32_t d = 0; d < kDeviceCount; ++d) {
        if (m_enabled[d]) m_devices[d]->Poll();
    }
    // Returns false when frozen, with every input left exactly as it was.
    if (m_frozen) return false;

    for (qrk_internal::QRKInputMgr_struct* in : m_inputs) {
        const bool wasDown = in->down;
        bool anyPressed = false, anyHeld = false, anyDown = false, anyReleased = false, anyDouble = false;
        // 64 bits: axis values added up cannot overflow; the frame's value
        // saturates.
        int64_t sum = 0;
        for (const uint32_t* word : in->bindings) {
            const uint32_t w = *word;
            // A binding word is read as the device in bits 16 to 28, the code in the low 16 bits
            // and the kind in the top two bits: 1 adds an axis, 2 sets the sum to an axis,
            // anything else reads a button.
            const uint32_t device = (w >> 16) & 0x1FFFu;
            if (device >= kDeviceCount) {
                // A binding to a device number out of range is reported on every Update for as
                // long as it stays bound.
                ReportIndex(kBadDeviceIndex, device);
                continue;
            }
            if (!m_enabled[device]) continue;
            const uint32_t code = w & 0xFFFFu;
            switch (w >> 30) {
            case 1:
                sum += m_devices[device]->GetAxis(code);
                break;
            case 2:
                // A set binding discards what earlier bindings added, while later add bindings
                // still add on top: add 3, set 5, add 2 gives 7.
                sum = m_devices[device]->GetAxis(code);
                break;
            default: {
                const int32_t state = m_devices[device]->GetButtonState(code);
                anyPressed |= (state & kQRKButtonWentDown) != 0;
                anyReleased |= (state & kQRKButtonWentUp) != 0;
                anyDown |= (state & kQRKButtonDown) != 0;
                // A button that went down since the last frame is held for
                // this frame even when it is up again: a tap or a scripted
                // click (down and up between two frames) must reach every
                // reader that asks whether the button is down, or the pen
                // and the fill see no click at all.
                anyHeld |= (state & (kQRKButtonDown | kQRKButtonWentDown | kQRKButtonDoubleClicked)) != 0;
                anyDouble |= (state & kQRKButtonDoubleClicked) != 0;
                // A held pulse binding presses and releases its input every frame.
                if ((w & kQRKBindPulse) != 0 && wasDown && (state & kQRKButtonWentUp) == 0)
                    in->pressed = in->released = true;
                break;
            }
            }
        }
        // A second binding going down while the input is held does not press again.
        if (anyPressed && !wasDown) in->pressed = true;
        // down follows only this frame's level, while held also covers a tap that is already up
        // again.
        in->down = anyDown;
        if (anyHeld) {
            // holdCount counts consecutive held frames, 1 on the first; any frame without a hold
            // resets it to 0.
            ++in->holdCount;
            in->held = true;
        } else {
            in->holdCount = 0;
            in->held = false;
        }
        if (anyDouble) in->doubleClicked = true;
        // Released when it went up and nothing is down now; a tap is pressed,
        // held and released in the one frame.
        if (anyReleased && !anyDown) in->released = true;
        // The frame's sum is added to the stored analog, so values pile up until ClearFrameFlags
        // zeroes them: a wheel reading of 3 on two frames with no clear between gives 6.
        sum += in->analog;
        in->analog = SaturateToInt32(sum);
        // Repeat fires when holdCount reaches kRepeatDelay and then every kRepeatPeriod frames, at
        // kRepeatDelay, kRepeatDelay + kRepeatPeriod and so on; it stays set until taken or
        // cleared.
        if (in->holdCount >= kRepeatDelay && (in->holdCount - kRepeatDelay) % kRepeatPeriod == 0) in->repeat = true;
    }
    return true;
}

// The reads. Each answers from the flags it names and, for a take, clears
// them unless the manager is frozen.
bool CQRKInputMgr::TakePressed(uint32_t i) {
    // Input reports a bad index, so even a read of a nonexistent input leaves a report and answers
    // false.
    auto* in = Input(i);
    if (in == nullptr) return false;
    const bool result = in->pressed;
    if (!m_frozen) in->pressed = false;
    return result;
}

// A double click counts as a press here, and both flags are consumed together.
bool CQRKInputMgr::TakePressedOrDouble(uint32_t i) {
    auto* in = Input(i);
    if (in == nullptr) return false;
    const bool result = in->pressed || in->doubleClicked;
    if (!m_frozen) in->pressed = in->doubleClicked = false;
    return result;
}

// A held input answers true at every repeat time as well as on its first press, and both flags are
// consumed together.
bool CQRKInputMgr::TakePressedOrRepeat(uint32_t i) {
    auto* in = Input(i);
    if (in == nullptr) return false;
    const bool result = in->pressed || in->repeat;
    if (!m_frozen) in->pressed = in->repeat = false;
    return result;
}

bool CQRKInputMgr::TakePressedOrDoubleOrRepeat(uint32_t i) {
    auto* in = Input(i);
    if (in == nullptr) return false;
    const bool result = in->pressed || in->doubleClicked || in->repeat;
    if (!m_frozen) in->pressed = in->doubleClicked = in->repeat = false;
    return result;
}

bool CQRKInputMgr::TakeDouble(uint32_t i) {
    auto* in = Input(i);
    if (in == nullptr) return false;
    const bool result = in->doubleClicked;
    if (!m_frozen) in->doubleClicked = false;
    return result;
}

bool CQRKInputMgr::TakeReleased(uint32_t i) {
    auto* in = Input(i);
    if (in == nullptr) return false;
    const bool result = in->released;
    if (!m_frozen) in->released = false;
    return result;
}

// The peeks never clear a flag, so a later take still sees it in the same frame.
bool CQRKInputMgr::PeekPressed(uint32_t i) {
    auto* in = Input(i);
    return in != nullptr && in->pressed;
}

bool CQRKInputMgr::PeekPressedOrDouble(uint32_t i) {
    auto* in = Input(i);
    return in != nullptr && (in->pressed || in->doubleClicked);
}

bool CQRKInputMgr::PeekDouble(uint32_t i) {
    auto* in = Input(i);
    return in != nullptr && in->doubleClicked;
}

bool CQRKInputMgr::PeekReleased(uint32_t i) {
    auto* in = Input(i);
    return in != nullptr && in->released;
}

bool CQRKInputMgr::IsHeld(uint32_t i) {
    auto* in = Input(i);
    return in != nullptr && in->held;
}

// True while held and also in the frame of its release, so a modifier let go in the same frame as
// another input's press still counts as down.
bool CQRKInputMgr::IsModifierDown(uint32_t i) {
    auto* in = Input(i);
    return in != nullptr && (in->held || in->released);
}

// Gives 0 for a bad index after reporting it; otherwise the value Update has accumulated.
int32_t CQRKInputMgr::GetAnalog(uint32_t i) {
    auto* in = Input(i);
    return in != nullptr ? in->analog : 0;
}
