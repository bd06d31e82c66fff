#pragma once
// The main window's menu bar, as the program's commands see it: popups in a
// row along the bar, each a column of command items, separators and nested
// popups. Items are found by position inside their top-level popup (separators
// and nested popups count), which is how the program sets check marks and
// grays items; a chosen item reaches the window's client as WM_COMMAND with
// the item's id in wParam.
//
// The program builds the bar once from its menu table; the window glue shows
// it with the toolkit, tests answer with a plain object.
#include <cstdint>

namespace platform {

class IMenuBar {
public:
    virtual ~IMenuBar() = default;

    // ---- building, in reading order ----
    // Opens a popup: on the bar when none is open, else inside the innermost
    // open one. Texts are code page 932; "&" marks the mnemonic, "&&" shows
    // one "&", "\t" separates the key shown at the right.
    virtual bool BeginPopup(const char* text) = 0;
    // Closes the innermost open popup; false when none is open.
    virtual bool EndPopup() = 0;
    // A command item or a separator in the innermost open popup; false when
    // no popup is open.
    virtual bool AppendItem(uint32_t id, const char* text) = 0;
    virtual bool AppendSeparator() = 0;

    // ---- items by position: popup index on the bar, position inside it ----
    // False when there is no such item (or it is a separator or a popup).
    virtual bool CheckItem(uint32_t popup, uint32_t position, bool checked) = 0;
    virtual bool EnableItem(uint32_t popup, uint32_t position, bool enabled) = 0;
    virtual bool IsItemChecked(uint32_t popup, uint32_t position) = 0;
    virtual bool IsItemEnabled(uint32_t popup, uint32_t position) = 0;
};

}  // namespace platform
