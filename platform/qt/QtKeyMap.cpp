#include "platform/qt/QtKeyMap.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <Qt>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {
namespace {

// Which events a row matches: keypad keys only, other keys only, or both.
enum class Pad : uint8_t { Any, Only, Never };

struct KeyRow {
    int key;
    Pad pad;
    uint16_t vk;
};

// Letters and the main digits are the same numbers in both systems (0x30-0x39,
// 0x41-0x5A) and are computed, not listed. The keypad digits are 0x60-0x69
// with NumLock on; with it off the keypad sends the navigation keys, which map
// as the navigation keys do, as on Windows.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, Pad::Any, 0x08},
    {Qt::Key_Tab, Pad::Any, 0x09},
    {Qt::Key_Backtab, Pad::Any, 0x09},
    {Qt::Key_Clear, Pad::Any, 0x0C},
    {Qt::Key_Return, Pad::Any, 0x0D},
    {Qt::Key_Enter, Pad::Any, 0x0D},
    {Qt::Key_Shift, Pad::Any, 0x10},
    {Qt::Key_Control, Pad::Any, 0x11},
    {Qt::Key_Alt, Pad::Any, 0x12},
    {Qt::Key_AltGr, Pad::Any, 0x12},
    {Qt::Key_Pause, Pad::Any, 0x13},
    {Qt::Key_CapsLock, Pad::Any, 0x14},
    {Qt::Key_Kana_Lock, Pad::Any, 0x15},
    {Qt::Key_Kanji, Pad::Any, 0x19},
    {Qt::Key_Escape, Pad::Any, 0x1B},
    {Qt::Key_Henkan, Pad::Any, 0x1C},
    {Qt::Key_Muhenkan, Pad::Any, 0x1D},
    {Qt::Key_Space, Pad::Any, 0x20},
    {Qt::Key_PageUp, Pad::Any, 0x21},
    {Qt::Key_PageDown, Pad::Any, 0x22},
    {Qt::Key_End, Pad::Any, 0x23},
    {Qt::Key_Home, Pad::Any, 0x24},
    {Qt::Key_Left, Pad::Any, 0x25},
    {Qt::Key_Up, Pad::Any, 0x26},
    {Qt::Key_Right, Pad::Any, 0x27},
    {Qt::Key_Down, Pad::Any, 0x28},
    {Qt::Key_Select, Pad::Any, 0x29},
    {Qt::Key_Printer, Pad::Any, 0x2A},
    {Qt::Key_Execute, Pad::Any, 0x2B},
    {Qt::Key_Print, Pad::Any, 0x2C},
    {Qt::Key_SysReq, Pad::Any, 0x2C},
    {Qt::Key_Insert, Pad::Any, 0x2D},
    {Qt::Key_Delete, Pad::Any, 0x2E},
    {Qt::Key_Help, Pad::Any, 0x2F},
    {Qt::Key_Meta, Pad::Any, 0x5B},
    {Qt::Key_Super_L, Pad::Any, 0x5B},
    {Qt::Key_Super_R, Pad::Any, 0x5C},
    {Qt::Key_Menu, Pad::Any, 0x5D},
    {Qt::Key_Sleep, Pad::Any, 0x5F},
    // The keypad's operators.
    {Qt::Key_Asterisk, Pad::Only, 0x6A},
    {Qt::Key_Plus, Pad::Only, 0x6B},
    {Qt::Key_Comma, Pad::Only, 0x6C},
    {Qt::Key_Minus, Pad::Only, 0x6D},
    {Qt::Key_Period, Pad::Only, 0x6E},
    {Qt::Key_Slash, Pad::Only, 0x6F},
    {Qt::Key_NumLock, Pad::Any, 0x90},
    {Qt::Key_ScrollLock, Pad::Any, 0x91},
    // The Japanese keyboard's own keys, as its Windows layout names them.
    {Qt::Key_Hiragana_Katakana, Pad::Any, 0xF2},
    {Qt::Key_Zenkaku_Hankaku, Pad::Any, 0xF3},
    {Qt::Key_Hankaku, Pad::Any, 0xF3},
    {Qt::Key_Zenkaku, Pad::Any, 0xF4},
    // Punctuation of the main block, shifted and unshifted (US layout): the
    // fallback where the layout is not known.
    {Qt::Key_Semicolon, Pad::Never, 0xBA},
    {Qt::Key_Colon, Pad::Never, 0xBA},
    {Qt::Key_Equal, Pad::Never, 0xBB},
    {Qt::Key_Plus, Pad::Never, 0xBB},
    {Qt::Key_Comma, Pad::Never, 0xBC},
    {Qt::Key_Less, Pad::Never, 0xBC},
    {Qt::Key_Minus, Pad::Never, 0xBD},
    {Qt::Key_Underscore, Pad::Never, 0xBD},
    {Qt::Key_Period, Pad::Never, 0xBE},
    {Qt::Key_Greater, Pad::Never, 0xBE},
    {Qt::Key_Slash, Pad::Never, 0xBF},
    {Qt::Key_Question, Pad::Never, 0xBF},
    {Qt::Key_QuoteLeft, Pad::Never, 0xC0},
    {Qt::Key_AsciiTilde, Pad::Never, 0xC0},
    {Qt::Key_BracketLeft, Pad::Never, 0xDB},
    {Qt::Key_BraceLeft, Pad::Never, 0xDB},
    {Qt::Key_Backslash, Pad::Never, 0xDC},
    {Qt::Key_Bar, Pad::Never, 0xDC},
    {Qt::Key_BracketRight, Pad::Never, 0xDD},
    {Qt::Key_BraceRight, Pad::Never, 0xDD},
    {Qt::Key_Apostrophe, Pad::Never, 0xDE},
    {Qt::Key_QuoteDbl, Pad::Never, 0xDE},
    // The shifted digits.
    {Qt::Key_Exclam, Pad::Never, 0x31},
    {Qt::Key_At, Pad::Never, 0x32},
    {Qt::Key_NumberSign, Pad::Never, 0x33},
    {Qt::Key_Dollar, Pad::Never, 0x34},
    {Qt::Key_Percent, Pad::Never, 0x35},
    {Qt::Key_AsciiCircum, Pad::Never, 0x36},
    {Qt::Key_Ampersand, Pad::Never, 0x37},
    {Qt::Key_Asterisk, Pad::Never, 0x38},
    {Qt::Key_ParenLeft, Pad::Never, 0x39},
    {Qt::Key_ParenRight, Pad::Never, 0x30},
};

// The punctuation keys of the main block by what they carry, unshifted and
// with Shift, and the code each has in the Windows layout of that name. The
// pair, not the unshifted symbol alone, tells the layouts' keys apart: ";"
// is the key right of L on both, but with ":" above it (US) it is 0xBA and
// with "+" above it (Japanese) 0xBB. Keys are found by what they carry, not
// by their X key codes, whose numbering depends on the server's key-code set.
struct OemKey {
    uint32_t unshifted;
    uint32_t shifted;
    uint16_t vk;
};

constexpr uint32_t kKeysymYen = 0xA5;

constexpr OemKey kOemKeys[] = {
    // Japanese (JIS, 106/109 keys).
    {';', '+', 0xBB},
    {':', '*', 0xBA},
    {'-', '=', 0xBD},
    {'^', '~', 0xDE},
    {'@', '`', 0xC0},
    {'\\', '_', 0xE2},  // the key left of the right Shift ("ro")
    {kKeysymYen, '|', 0xDC},
    // US.
    {';', ':', 0xBA},
    {'=', '+', 0xBB},
    {'-', '_', 0xBD},
    {'`', '~', 0xC0},
    {'\'', '"', 0xDE},
    {'<', '>', 0xE2},  // the ISO keyboard's key right of the left Shift
    // Both; X maps the Japanese keyboard's yen key as "\" and "|".
    {'[', '{', 0xDB},
    {']', '}', 0xDD},
    {'\\', '|', 0xDC},
    {',', '<', 0xBC},
    {'.', '>', 0xBE},
    {'/', '?', 0xBF},
};

bool IsDigitKeysym(uint32_t keysym) { return keysym >= '0' && keysym <= '9'; }

// The code of a main-block key by what it carries, 0 when it is neither a
// digit key nor listed. A digit key is its digit whatever its other symbol,
// as on Windows: the Japanese layout's Shift+2 (") is the 2 key, and so is
// a layout's key that types its digit only with Shift.
uint32_t VirtualKeyOfLevels(KeyLevels levels) {
    if (IsDigitKeysym(levels.unshifted)) return levels.unshifted;
    if (IsDigitKeysym(levels.shifted)) return levels.shifted;
    for (const OemKey& key : kOemKeys)
        if (key.unshifted == levels.unshifted && key.shifted == levels.shifted) return key.vk;
    return 0;
}

// The keys whose code may depend on the layout: the printable ones of Latin-1
// but for the letters, whose codes are their capitals on every layout.
bool MayDependOnLayout(int qtKey) {
    return qtKey > Qt::Key_Space && qtKey <= Qt::Key_ydiaeresis && !(qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z);
}

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

}  // namespace

uint32_t VirtualKeyFromQtKey(int qtKey, bool keypad) noexcept {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 0x60u + static_cast<uint32_t>(qtKey - Qt::Key_0) : static_cast<uint32_t>(qtKey);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint32_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70u + static_cast<uint32_t>(qtKey - Qt::Key_F1);
    for (const KeyRow& row : kKeys) {
        if (row.key != qtKey) continue;
        if (row.pad == Pad::Only && !keypad) continue;
        if (row.pad == Pad::Never && keypad) continue;
        return row.vk;
    }
    return 0;
}

uint32_t VirtualKeyFromLayout(int qtKey, bool keypad, uint32_t keysym, KeyLevels levels) noexcept {
    // Levels that do not hold the typed symbol belong to another key or
    // group (an event made up by a program, a layout switched in between):
    // the typed key is all there is to go by.
    const bool typedHere = keysym != 0 && (keysym == levels.unshifted || keysym == levels.shifted);
    if (!keypad && typedHere && MayDependOnLayout(qtKey))
        if (const uint32_t vk = VirtualKeyOfLevels(levels); vk != 0) return vk;
    return VirtualKeyFromQtKey(qtKey, keypad);
}

KeyLevels ActiveLayoutLevels(uint32_t keycode, uint32_t state) {
    if (keycode < 8 || keycode > 255) return {};
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return {};
    // Asked afresh for every key: a layout switched with setxkbmap replaces
    // the server's map, which no copy kept here would follow. A press is one
    // round trip, well within a frame.
    const xcb_get_keyboard_mapping_cookie_t cookie =
        xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(keycode), 1);
    xcb_generic_error_t* error = nullptr;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeDeleter> reply(
        xcb_get_keyboard_mapping_reply(connection, cookie, &error));
    std::free(error);
    if (reply == nullptr) return {};
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int count = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    // The core map lists a key's first group at 0 and 1 and its second at 2
    // and 3; a second group left empty repeats the first. The group is bits
    // 13 and 14 of the state; the third and fourth have no fixed place.
    const uint32_t group = (state >> 13) & 3u;
    if (group > 1 || count < 4) return {};
    uint32_t first = 2 * group;
    if (group == 1 && syms[2] == 0 && syms[3] == 0) first = 0;
    KeyLevels levels{syms[first], syms[first + 1]};
    // An empty second level types the first.
    if (levels.shifted == 0) levels.shifted = levels.unshifted;
    return levels;
}

uint32_t VirtualKeyFromKeyEvent(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    KeyLevels levels;
    if (!keypad && MayDependOnLayout(key)) levels = ActiveLayoutLevels(event.nativeScanCode(), event.nativeModifiers());
    return VirtualKeyFromLayout(key, keypad, event.nativeVirtualKey(), levels);
}

}  // namespace platform
