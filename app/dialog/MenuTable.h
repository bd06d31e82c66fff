#pragma once
// The main window's menu bar (menu 129) as one table, read in order: a popup
// row opens a popup (on the bar, or inside the open one), an end row closes
// it, items and separators fill the innermost open popup. Check marks and
// graying address items by position inside their top-level popup, separators
// and nested popups counted. The command ids and the positions the program
// addresses are editor/EditorCommands.h's; the table checks them when it is
// compiled.
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {
class IMenuBar;
}

enum class MenuRow : uint8_t { Popup, End, Item, Separator };

struct MenuEntry {
    MenuRow row;
    uint32_t id;       // items only
    const char* text;  // popups and items, code page 932
};

// The rows of menu 129.
std::span<const MenuEntry> MainMenuTable();

// Builds the rows on a menu bar; false when the bar refused a row or the
// popups do not pair up.
bool BuildMenu(platform::IMenuBar& bar, std::span<const MenuEntry> rows);
