#pragma once
// CAboutDlg: the About box (template 100): the application icon, a line with
// the product and its version, two lines on its terms, and the default
// button "OK" (id 1). It has no values; OK ends it with 1, Cancel (Escape,
// the close box) with 2.
#include <cstdint>

#include "platform/ApplicationIcon.h"
#include "platform/ModalDialog.h"

class CAboutDlg final : public platform::IDialogHandler {
public:
    static constexpr int32_t kTemplateId = 100;
    // The picture control showing the application icon.
    static constexpr int32_t kIconId = 1000;
    // The icon's size in pixels, square.
    static constexpr int32_t kIconPixels = 32;

    static const platform::DialogTemplate& Template() noexcept;

    // Runs the box with the program's icon (none: an empty picture); its
    // result (1 or 2), 0 without a runner.
    int32_t DoModal(platform::IDialogRunner* runner, platform::IApplicationIcon* icon);

    // Fills the icon's picture: the icon over the dialog's background colour.
    void OnInitDialog(platform::IDialogControls& controls) override;
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override;

private:
    platform::IApplicationIcon* m_icon = nullptr;
};
