#include "app/dialog/AboutDlg.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include "app/dialog/AppIcon.h"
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

int32_t CAboutDlg::DoModal(platform::IDialogRunner* runner) {
    if (runner == nullptr) return 0;
    return runner->RunModal(Template(), *this);
}

void CAboutDlg::OnInitDialog(platform::IDialogControls& controls) {
    int32_t width = 0, height = 0;
    if (!controls.GetControlSize(kIconId, width, height) || width <= 0 || height <= 0) return;
    // Pictures show no alpha, so the icon's transparent parts are filled with
    // the dialog's own background here; the picture is the control's whole
    // size, so no frame line shows around the icon.
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(QApplication::palette().color(QPalette::Window));
    const QImage icon = ApplicationIcon().pixmap(QSize(kIconPixels, kIconPixels), 1.0).toImage();
    {
        QPainter painter(&canvas);
        painter.drawImage(QPoint((width - icon.width()) / 2, (height - icon.height()) / 2), icon);
    }
    controls.SetPicture(kIconId, reinterpret_cast<const uint32_t*>(canvas.constBits()), width, height,
                        static_cast<int32_t>(canvas.bytesPerLine() / 4));
}

void CAboutDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    if (notification != platform::kButtonClicked) return;
    if (id == platform::IDOK || id == platform::IDCANCEL) controls.End(id);
}
