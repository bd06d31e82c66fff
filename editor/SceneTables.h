#pragma once
// The editor scene's behaviour that is data: the keys of its logical inputs,
// its keyboard shortcuts, its settings switches with their menu check marks,
// and the places of its windows for a client size. The tests walk each table.
#include <cstdint>

#include "foundation/strings/Str.h"

class SC_Main;

// The virtual key of each editor input, 41 to 69 in order.
inline constexpr uint32_t kEditorInputKeyCount = 29;
extern const uint8_t kEditorInputKeys[kEditorInputKeyCount];

// One keyboard shortcut: when its condition holds, a press of its input (taken)
// runs the main dialog's command. Rows are tried in table order; while a
// row's condition is false its input is not read, so its press stays for the
// windows.
struct SceneShortcut {
    enum Condition : uint8_t {
        kAlways = 0,
        // The factor list's attached object is a recipe (vector) object.
        kVectorObject = 1,
        // Input 15 (Ctrl) is held, or was let go since the last frame.
        kCtrlHeld = 2,
    };
    uint32_t input;
    Condition condition;
    uint32_t command;
};
inline constexpr uint32_t kSceneShortcutCount = 14;
extern const SceneShortcut kSceneShortcuts[kSceneShortcutCount];

// The editor's settings switches under "/QDXEditor", in reading and writing
// order, with the menu item that shows each by a check mark (popup index on
// the menu bar, position inside it), the menu command that toggles it and
// what the editor refreshes after that command. High quality is stored
// inverted in the edited document's force-fast flag (field null); the others
// are bytes of the scene.
struct SceneSwitch {
    enum Refresh : uint8_t {
        // The draw area painted again (what it overlays changed).
        kRepaint = 1,
        // The draw area's prediction made again (how drags or drawing go).
        kRepredict = 2,
        // The help bar's sensitivity label drawn again.
        kRelabel = 4,
        // The document's cached pictures dropped and the current object
        // drawn again, then predicted again (the drawing quality changed).
        kRerender = 8,
    };
    const char* key;
    bool defaultOn;
    uint8_t SC_Main::*field;
    uint32_t menuPopup;
    uint32_t menuPosition;
    uint32_t command;
    uint8_t refresh;
};
inline constexpr uint32_t kSceneSwitchCount = 10;
extern const SceneSwitch kSceneSwitches[kSceneSwitchCount];

// The five colours, "%06X" under "/QDXEditor", with the default text used when
// a key is absent.
struct SceneColour {
    const char* key;
    const char* defaultText;
};
inline constexpr uint32_t kSceneColourCount = 5;
extern const SceneColour kSceneColours[kSceneColourCount];

// Where each window of the scene goes for a client area W x H.
struct ScenePlacement {
    int32_t x, y, width, height;
};
struct SceneLayout {
    ScenePlacement root;
    ScenePlacement drawArea;
    ScenePlacement modeBar;
    ScenePlacement helpBar;
    ScenePlacement methodEditor;
    ScenePlacement factorList;
    ScenePlacement objectWindow;
    // The model-list window's frame; the window itself sits along its bottom.
    ScenePlacement modelList;
    ScenePlacement palettePreview;
};
// Sizes below 0 (a client area smaller than the fixed parts) are 0: a window
// asked for a negative size would close itself for good.
SceneLayout ComputeSceneLayout(int32_t width, int32_t height) noexcept;

// The command line's document path: empty line -> false (a new document);
// a line starting with a double quote -> the text up to the next double quote
// (the whole rest without one); otherwise the text up to the first blank (the
// whole line without one). Both searches begin at the second character and
// step over two-byte characters whole.
bool ParseCommandLinePath(const char* line, CStr_base<64>& path);
