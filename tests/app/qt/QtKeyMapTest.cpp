#include "platform/qt/QtKeyMap.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <Qt>

#include "tests/app/QtTestSupport.h"

namespace {

using platform::KeyLevels;
using platform::VirtualKeyFromKeyEvent;
using platform::VirtualKeyFromLayout;
using platform::VirtualKeyFromQtKey;

// Windows virtual-key codes, as a Windows keyboard reports the same keys.
struct Row {
    const char* name;
    int key;
    bool keypad;
    uint32_t vk;
};

constexpr Row kRows[] = {
    {"A", Qt::Key_A, false, 0x41},
    {"Z", Qt::Key_Z, false, 0x5A},
    {"0 main", Qt::Key_0, false, 0x30},
    {"9 main", Qt::Key_9, false, 0x39},
    {"0 keypad", Qt::Key_0, true, 0x60},  // VK_NUMPAD0
    {"5 keypad", Qt::Key_5, true, 0x65},
    {"9 keypad", Qt::Key_9, true, 0x69},  // VK_NUMPAD9
    {"* keypad", Qt::Key_Asterisk, true, 0x6A},  // VK_MULTIPLY
    {"+ keypad", Qt::Key_Plus, true, 0x6B},      // VK_ADD
    {"- keypad", Qt::Key_Minus, true, 0x6D},     // VK_SUBTRACT
    {". keypad", Qt::Key_Period, true, 0x6E},    // VK_DECIMAL
    {"/ keypad", Qt::Key_Slash, true, 0x6F},     // VK_DIVIDE
    {"Enter keypad", Qt::Key_Enter, true, 0x0D},
    {"Home keypad (NumLock off)", Qt::Key_Home, true, 0x24},
    {"= main", Qt::Key_Equal, false, 0xBB},  // VK_OEM_PLUS
    {"+ main (shifted =)", Qt::Key_Plus, false, 0xBB},
    {", main", Qt::Key_Comma, false, 0xBC},  // VK_OEM_COMMA
    {"- main", Qt::Key_Minus, false, 0xBD},  // VK_OEM_MINUS
    {". main", Qt::Key_Period, false, 0xBE},  // VK_OEM_PERIOD
    {"/ main", Qt::Key_Slash, false, 0xBF},   // VK_OEM_2
    {"? main (shifted /)", Qt::Key_Question, false, 0xBF},
    {"! (shifted 1)", Qt::Key_Exclam, false, 0x31},
    {"* main (shifted 8)", Qt::Key_Asterisk, false, 0x38},
    {"Backspace", Qt::Key_Backspace, false, 0x08},
    {"Tab", Qt::Key_Tab, false, 0x09},
    {"Shift+Tab", Qt::Key_Backtab, false, 0x09},
    {"Return", Qt::Key_Return, false, 0x0D},
    {"Shift", Qt::Key_Shift, false, 0x10},
    {"Control", Qt::Key_Control, false, 0x11},
    {"Alt", Qt::Key_Alt, false, 0x12},
    {"Escape", Qt::Key_Escape, false, 0x1B},
    {"Space", Qt::Key_Space, false, 0x20},
    {"PageUp", Qt::Key_PageUp, false, 0x21},
    {"Left", Qt::Key_Left, false, 0x25},
    {"Down", Qt::Key_Down, false, 0x28},
    {"Delete", Qt::Key_Delete, false, 0x2E},
    {"F1", Qt::Key_F1, false, 0x70},
    {"F10", Qt::Key_F10, false, 0x79},
    {"F12", Qt::Key_F12, false, 0x7B},
    {"F24", Qt::Key_F24, false, 0x87},
    {"[", Qt::Key_BracketLeft, false, 0xDB},
    {"\\", Qt::Key_Backslash, false, 0xDC},
    {"'", Qt::Key_Apostrophe, false, 0xDE},
    {"Henkan", Qt::Key_Henkan, false, 0x1C},
    {"Muhenkan", Qt::Key_Muhenkan, false, 0x1D},
    {"no code: Volume Up", Qt::Key_VolumeUp, false, 0},
    {"no code: unknown", Qt::Key_unknown, false, 0},
};

TEST(QtKeyMapTest, QtKeysBecomeTheVirtualKeysOfTheSameKeys) {
    for (const Row& row : kRows) EXPECT_EQ(VirtualKeyFromQtKey(row.key, row.keypad), row.vk) << row.name;
}

TEST(QtKeyMapTest, EveryLetterAndFunctionKeyMaps) {
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) EXPECT_EQ(VirtualKeyFromQtKey(k, false), uint32_t(k));
    for (int i = 0; i < 24; ++i) EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F1 + i, false), 0x70u + uint32_t(i));
}

// Key presses as the toolkit reports them on X, with what the pressed key
// carries in the active layout as the X server lists it (setxkbmap jp and
// setxkbmap us on the evdev key codes), and the code the Windows layout of
// the same name gives that key. The levels are the server's; the typed key
// and symbol are the event's (with Shift where the symbol is the shifted one).
struct LayoutRow {
    const char* name;
    int key;
    uint32_t keysym;
    KeyLevels levels;
    uint32_t vk;
};

constexpr LayoutRow kJapanese[] = {
    {"; (the grid key)", Qt::Key_Semicolon, ';', {';', '+'}, 0xBB},
    {"Shift+; (+)", Qt::Key_Plus, '+', {';', '+'}, 0xBB},
    {":", Qt::Key_Colon, ':', {':', '*'}, 0xBA},
    {"Shift+: (*)", Qt::Key_Asterisk, '*', {':', '*'}, 0xBA},
    {"-", Qt::Key_Minus, '-', {'-', '='}, 0xBD},
    {"Shift+- (=)", Qt::Key_Equal, '=', {'-', '='}, 0xBD},
    {"^", Qt::Key_AsciiCircum, '^', {'^', '~'}, 0xDE},
    {"@", Qt::Key_At, '@', {'@', '`'}, 0xC0},
    {"[", Qt::Key_BracketLeft, '[', {'[', '{'}, 0xDB},
    {"]", Qt::Key_BracketRight, ']', {']', '}'}, 0xDD},
    {"yen key", Qt::Key_Backslash, '\\', {'\\', '|'}, 0xDC},
    {"ro key", Qt::Key_Backslash, '\\', {'\\', '_'}, 0xE2},
    {"Shift+ro (_)", Qt::Key_Underscore, '_', {'\\', '_'}, 0xE2},
    {"yen key as yen", Qt::Key_yen, 0xA5, {0xA5, '|'}, 0xDC},
    {",", Qt::Key_Comma, ',', {',', '<'}, 0xBC},
    {"/", Qt::Key_Slash, '/', {'/', '?'}, 0xBF},
    {"Shift+2 (\")", Qt::Key_QuoteDbl, '"', {'2', '"'}, 0x32},
    {"Shift+7 (')", Qt::Key_Apostrophe, '\'', {'7', '\''}, 0x37},
    {"Shift+8 (()", Qt::Key_ParenLeft, '(', {'8', '('}, 0x38},
    {"Shift+0 (~)", Qt::Key_AsciiTilde, '~', {'0', '~'}, 0x30},
};

constexpr LayoutRow kUs[] = {
    {"; (right of L)", Qt::Key_Semicolon, ';', {';', ':'}, 0xBA},
    {"Shift+; (:)", Qt::Key_Colon, ':', {';', ':'}, 0xBA},
    {"= (the grid key)", Qt::Key_Equal, '=', {'=', '+'}, 0xBB},
    {"Shift+= (+)", Qt::Key_Plus, '+', {'=', '+'}, 0xBB},
    {"-", Qt::Key_Minus, '-', {'-', '_'}, 0xBD},
    {"Shift+- (_)", Qt::Key_Underscore, '_', {'-', '_'}, 0xBD},
    {"'", Qt::Key_Apostrophe, '\'', {'\'', '"'}, 0xDE},
    {"`", Qt::Key_QuoteLeft, '`', {'`', '~'}, 0xC0},
    {"\\", Qt::Key_Backslash, '\\', {'\\', '|'}, 0xDC},
    {"[", Qt::Key_BracketLeft, '[', {'[', '{'}, 0xDB},
    {"Shift+. (>)", Qt::Key_Greater, '>', {'.', '>'}, 0xBE},
    {"ISO key <", Qt::Key_Less, '<', {'<', '>'}, 0xE2},
    {"Shift+2 (@)", Qt::Key_At, '@', {'2', '@'}, 0x32},
    {"Shift+8 (*)", Qt::Key_Asterisk, '*', {'8', '*'}, 0x38},
};

TEST(QtKeyMapTest, EachLayoutsKeysGiveTheCodesOfItsWindowsLayout) {
    for (const LayoutRow& row : kJapanese)
        EXPECT_EQ(VirtualKeyFromLayout(row.key, false, row.keysym, row.levels), row.vk) << "JIS " << row.name;
    for (const LayoutRow& row : kUs)
        EXPECT_EQ(VirtualKeyFromLayout(row.key, false, row.keysym, row.levels), row.vk) << "US " << row.name;
}

// Where the layout cannot be told, the typed key decides as on a US layout:
// levels unknown (no X server), levels that do not hold the typed symbol
// (another key's, or a made-up event's), a key the table does not list, and
// the keys whose codes no layout changes.
TEST(QtKeyMapTest, WithoutTheLayoutsWordTheTypedKeyDecides) {
    const struct {
        const char* name;
        int key;
        bool keypad;
        uint32_t keysym;
        KeyLevels levels;
        uint32_t vk;
    } rows[] = {
        {"; with no levels", Qt::Key_Semicolon, false, ';', {}, 0xBA},
        {"; with no symbol", Qt::Key_Semicolon, false, 0, {';', '+'}, 0xBA},
        {"; on levels without it", Qt::Key_Semicolon, false, ';', {':', '*'}, 0xBA},
        {"+ with no levels", Qt::Key_Plus, false, '+', {}, 0xBB},
        {"unlisted pair (German #')", Qt::Key_NumberSign, false, '#', {'#', '\''}, 0x33},
        {"keypad + on a key carrying +", Qt::Key_Plus, true, '+', {';', '+'}, 0x6B},
        {"keypad 2", Qt::Key_2, true, 0xFFB2, {0xFFB2, 0xFFB2}, 0x62},
        {"letter on a layout's levels", Qt::Key_Q, false, 'q', {'q', 'Q'}, 0x51},
        {"Zenkaku/Hankaku", Qt::Key_Zenkaku_Hankaku, false, 0xFF2A, {0xFF2A, 0xFF21}, 0xF3},
        {"Hiragana/Katakana", Qt::Key_Hiragana_Katakana, false, 0xFF27, {0xFF27, 0xFF24}, 0xF2},
        {"Henkan", Qt::Key_Henkan, false, 0xFF23, {0xFF23, 0xFF23}, 0x1C},
    };
    for (const auto& row : rows)
        EXPECT_EQ(VirtualKeyFromLayout(row.key, row.keypad, row.keysym, row.levels), row.vk) << row.name;
}

// A toolkit event on no X server (this suite runs offscreen): the server
// cannot be asked, so the event maps as its typed key does.
TEST(QtKeyMapTest, AnEventWithoutAnXServerMapsByItsTypedKey) {
    app_test::Application();
    const QKeyEvent semicolon(QEvent::KeyPress, Qt::Key_Semicolon, Qt::NoModifier, 47, ';', 0, ";");
    EXPECT_EQ(VirtualKeyFromKeyEvent(semicolon), 0xBAu);
    const QKeyEvent keypadPlus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, 86, 0xFFAB, 0x10, "+");
    EXPECT_EQ(VirtualKeyFromKeyEvent(keypadPlus), 0x6Bu);
    EXPECT_EQ(platform::ActiveLayoutLevels(47, 0).unshifted, 0u);
}

}  // namespace
