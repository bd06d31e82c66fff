#include "app/dialog/AboutDlg.h"

#include <vector>

#include "app/dialog/DialogTexts.h"
#include "platform/MessageBox.h"

namespace about_dlg {

using platform::DialogControl;
using platform::DialogControlKind;

// The icon's frame in dialog units: the smallest that holds the icon's
// pixels both ways, so the picture covers the frame line whole.
constexpr int16_t kIconWidthUnits = 21;
constexpr int16_t kIconHeightUnits = 20;
static_assert(platform::DialogUnitsToPixels(kIconWidthUnits, true) >= CAboutDlg::kIconPixels);
static_assert(platform::DialogUnitsToPixels(kIconHeightUnits, false) >= CAboutDlg::kIconPixels);

constexpr DialogControl kControls[] = {
    {DialogControlKind::kPicture, CAboutDlg::kIconId, "", 11, 17, kIconWidthUnits, kIconHeightUnits},
    {DialogControlKind::kStatic, -1, "Outlinecrafter Version 1.0", 40, 10, 119, 8},
    {DialogControlKind::kStatic, -1, "Tarn Outline Crafter Tool\nCopyright (C) Tarn", 40, 25, 129, 23},
    {DialogControlKind::kDefaultButton, platform::IDOK, "OK", 178, 7, 50, 14},
};

constexpr platform::DialogTemplate kTemplate{CAboutDlg::kTemplateId, dialog_text::kAboutCaption, 235, 55, kControls};

}  // namespace about_dlg

const platform::DialogTemplate& CAboutDlg::Template() noexcept { return about_dlg::kTemplate; }

int32_t CAboutDlg::DoModal(platform::IDialogRunner* runner, platform::IApplicationIcon* icon) {
    if (runner == nullptr) return 0;
    m_icon = icon;
    return runner->RunModal(Template(), *this);
}

void CAboutDlg::OnInitDialog(platform::IDialogControls& controls) {
    int32_t width = 0, height = 0;
    if (m_icon == nullptr || !controls.GetControlSize(kIconId, width, height) || width <= 0 || height <= 0) return;
    // Pictures show no alpha, so the icon's transparent parts are filled with
    // the dialog's own background; the picture is the control's whole size,
    // so no frame line shows around the icon.
    std::vector<uint32_t> picture(size_t(width) * size_t(height));
    if (!m_icon->PaintOnDialogBackground(kIconPixels, picture.data(), width, height, width)) return;
    controls.SetPicture(kIconId, picture.data(), width, height, width);
}

void CAboutDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    if (notification != platform::kButtonClicked) return;
    if (id == platform::IDOK || id == platform::IDCANCEL) controls.End(id);
}
