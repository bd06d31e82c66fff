// The editor's settings in the host's settings tree: the switches, the display
// mode and the colours under "/QDXEditor", and the main window's restored
// placement at the root, read once by Enter and written once by Leave.
#include <algorithm>
#include <cstring>

#include "document/text/NumberScan.h"
#include "editor/Scene.h"
#include "editor/SceneTables.h"
#include "foundation/util/Saturate.h"
#include "host/WindowCtrl.h"
#include "platform/HostWindow.h"
#include "platform/MenuBar.h"

namespace {

using Settings = CIniExCtrl_base<32, 32, 64>;

constexpr char kSection[] = "QDXEditor";

// "/QDXEditor" exists afterwards; the root is current.
void MakeSection(Settings& ini) {
    ini.ChangeSection("/");
    ini.AddSection(kSection);
    ini.ChangeSection("/");
}

const char* FindEditorValue(Settings& ini, const char* key, CStr_base<64>& path) {
    path.Assign("/");
    path.Append(kSection);
    path.Append("/");
    path.Append(key);
    const Settings::Value* value = ini.FindValue(path.GetText());
    return value != nullptr ? value->GetText() : nullptr;
}

}  // namespace

void SC_Main::ReadSettings() {
    Settings& ini = Host().GetSettings();
    MakeSection(ini);
    platform::IMenuBar* menu = m_shell.GetMenuBar();
    CStr_base<64> path;

    for (const SceneSwitch& row : kSceneSwitches) {
        const char* text = FindEditorValue(ini, row.key, path);
        // On exactly when the value is "ON", case and blanks included.
        const bool on = text != nullptr ? std::strcmp(text, "ON") == 0 : row.defaultOn;
        if (row.field != nullptr)
            this->*row.field = on ? 1 : 0;
        else
            document.ForceFast = !on;
        // Items of switches that are off keep what the menu gave them.
        if (on && menu != nullptr) menu->CheckItem(row.menuPopup, row.menuPosition, true);
    }

    int32_t mode = 1;
    if (const char* text = FindEditorValue(ini, "Mode", path); text != nullptr && !ScanInt(text, mode)) mode = 1;
    // A row the list does not have changes nothing.
    modeWnd.modeList.SelectRow(mode);

    uint32_t* const colours[kSceneColourCount] = {&modeWnd.bgColor, &modeWnd.frameColor, &helpWnd.predictColors[0],
                                                  &helpWnd.predictColors[1], &helpWnd.predictColors[2]};
    for (uint32_t i = 0; i < kSceneColourCount; ++i) {
        const char* text = FindEditorValue(ini, kSceneColours[i].key, path);
        uint32_t colour = 0;
        // A text that is not hexadecimal leaves the colour as it was.
        if (ScanHex(text != nullptr ? text : kSceneColours[i].defaultText, colour)) *colours[i] = colour & 0xFFFFFFu;
    }
    modeWnd.redraw = 1;
    helpWnd.redraw = 1;
}

const char* SC_Main::LastFolder() {
    CStr_base<64> path;
    const char* text = FindEditorValue(Host().GetSettings(), "LastFolder", path);
    return text != nullptr && *text != '\0' ? text : nullptr;
}

void SC_Main::SetLastFolder(const char* folder) {
    Settings& ini = Host().GetSettings();
    MakeSection(ini);
    ini.SetString("/QDXEditor/LastFolder", folder);
}

void SC_Main::WriteSettings() {
    Settings& ini = Host().GetSettings();
    MakeSection(ini);
    ini.ChangeSection("/QDXEditor");

    for (const SceneSwitch& row : kSceneSwitches) {
        const bool on = row.field != nullptr ? this->*row.field != 0 : !document.ForceFast;
        ini.SetString(row.key, on ? "ON" : "OFF");
    }
    CStr_base<64> text;
    text.Format("%d", modeWnd.GetDisplayMode());
    ini.SetString("Mode", text.GetText());
    const uint32_t colours[kSceneColourCount] = {modeWnd.bgColor, modeWnd.frameColor, helpWnd.predictColors[0],
                                                 helpWnd.predictColors[1], helpWnd.predictColors[2]};
    for (uint32_t i = 0; i < kSceneColourCount; ++i) {
        text.Format("%06X", colours[i]);
        ini.SetString(kSceneColours[i].key, text.GetText());
    }

    // The restored placement, also while maximised or full screen: the
    // frame's position and the client size inside it, as the host reads them.
    platform::IHostWindow& window = Host().GetWindow();
    platform::Rect normal;
    if (!window.GetNormalWindowRect(normal)) return;
    const platform::Rect frame = window.AdjustWindowRect(platform::Rect{0, 0, 0, 0});
    const int64_t clientWidth = int64_t{normal.right} - normal.left - (int64_t{frame.right} - frame.left);
    const int64_t clientHeight = int64_t{normal.bottom} - normal.top - (int64_t{frame.bottom} - frame.top);
    const struct {
        const char* key;
        int32_t value;
    } placement[] = {{"/WndX", normal.left},
                     {"/WndY", normal.top},
                     {"/WndSize", SaturateToInt32(clientWidth)},
                     {"/WndSizeY", SaturateToInt32(clientHeight)}};
    for (const auto& item : placement) {
        text.Format("%d", item.value);
        ini.SetString(item.key, text.GetText());
    }
}
