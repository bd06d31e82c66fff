#pragma once
// The toolkit's keys as the virtual-key codes that the host's key tables are
// indexed by: the code a Windows keyboard gives for the same key under the
// same layout.
//
// Letters, digits, the function, navigation and keypad keys have one code on
// every layout and are read from the toolkit's key. The punctuation keys of
// the main block are not: Windows gives each such key a code of its layout's
// own (the key right of L is 0xBA on a US layout and 0xBB on a Japanese
// one, where it carries ";" and "+"). Their code is found from what the
// physical key carries in the active layout (KeyLevels), which the X server
// tells; without it (no X server, a key the layout does not list) the US
// layout's table of the typed key is the fallback.
#include <cstdint>

class QKeyEvent;

namespace platform {

// The symbols (X keysyms) that one physical key types unshifted and with
// Shift in the active layout group; 0 where not known.
struct KeyLevels {
    uint32_t unshifted = 0;
    uint32_t shifted = 0;
};

// The virtual-key code of a Qt key (Qt::Key value; `keypad` when the event
// carried the keypad modifier), 0 for a key without one. Printable keys are
// taken at their unshifted position on a US layout: Shift+1 ('!') is the 1 key.
uint32_t VirtualKeyFromQtKey(int qtKey, bool keypad) noexcept;

// The virtual-key code of a key press that typed `qtKey` and the symbol
// `keysym` on a physical key that carries `levels` in the active layout.
// The levels decide for the main block's digit and punctuation keys, when
// they are known and hold the typed symbol; else VirtualKeyFromQtKey.
uint32_t VirtualKeyFromLayout(int qtKey, bool keypad, uint32_t keysym, KeyLevels levels) noexcept;

// What the key with the X key code `keycode` carries in the layout group that
// the X modifier state `state` selects, asked of the X server the
// application is connected to; nothing when it runs on no X server.
KeyLevels ActiveLayoutLevels(uint32_t keycode, uint32_t state);

// The virtual-key code of a toolkit key event: VirtualKeyFromLayout with the
// event's own key, symbol and physical key.
uint32_t VirtualKeyFromKeyEvent(const QKeyEvent& event);

}  // namespace platform
