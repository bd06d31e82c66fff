#pragma once
// CGridSettingDlg: the grid's settings dialog (template 138). The size of one
// grid cell, an offset that shifts the grid, and whether the grid lines are
// drawn behind the object. The dialog works on its own copies of the draw
// area's values; OK reads and checks every field (a wrong one keeps the
// dialog open with the focus on it), Cancel leaves the copies as they were.
#include <cstdint>

#include "editor/panels/ViewSettings.h"
#include "platform/ModalDialog.h"

class CDataExchange;

class CGridSettingDlg final : public platform::IDialogHandler {
public:
    // The template: title, buttons, labels, frames, fields and check box.
    static const platform::DialogTemplate& Template() noexcept;

    // The field and check box ids.
    static constexpr int32_t kGridWidthId = 1000;
    static constexpr int32_t kGridHeightId = 1004;
    static constexpr int32_t kOffsetXId = 1005;
    static constexpr int32_t kOffsetYId = 1009;
    static constexpr int32_t kDrawBehindId = 1018;

    // The values; the opener always fills them before the dialog runs.
    uint32_t m_gridWidth = 1;   // 1..8192
    uint32_t m_gridHeight = 1;  // 1..8192
    uint32_t m_offsetX = 0;     // 0..8192
    uint32_t m_offsetY = 0;     // 0..8192
    int32_t m_drawBehind = 0;   // 0 or 1

    // Moves the values between the members and the controls; reading stops
    // at the first field that is not an unsigned number or out of range.
    void DoDataExchange(CDataExchange& dx);

    void OnInitDialog(platform::IDialogControls& controls) override;
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override;
};

// Runs the dialog over `values` (null runner: no dialog); true after OK with
// the values read, false after Cancel with them untouched.
bool RunGridSettingDialog(platform::IDialogRunner* runner, GridViewSettings& values);
