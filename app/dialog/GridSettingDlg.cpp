/*
 * Edits the grid's cell size, offset and draw-behind flag. RunGridSettingDialog copies the view's
 * values into the dialog's members. OnInitDialog writes them into the fields through
 * DoDataExchange, and OK runs the same exchange in the reading direction, closing only when no
 * field failed. The values return to the caller only after OK, so Cancel leaves them untouched.
 */
#include "app/dialog/GridSettingDlg.h"

#include "app/dialog/DataExchange.h"
#include "platform/MessageBox.h"

namespace grid_setting_dlg {

using platform::DialogControl;
using platform::DialogControlKind;

// The one upper bound shared by all four fields.
constexpr uint32_t kLargest = 8192;

constexpr DialogControl kControls[] = {
    {DialogControlKind::kDefaultButton, platform::IDOK, "OK", 54, 102, 50, 14},
    {DialogControlKind::kButton, platform::IDCANCEL, "\x83L\x83\x83\x83\x93\x83Z\x83\x8b", 108, 102, 50, 14},  // キャンセル
    {DialogControlKind::kStatic, -1, "\x8f" "c\x95\x9d", 84, 19, 17, 8},  // 縦幅
    {DialogControlKind::kEdit, CGridSettingDlg::kGridWidthId, "", 36, 16, 40, 14},
    {DialogControlKind::kEdit, CGridSettingDlg::kGridHeightId, "", 108, 16, 40, 14},
    {DialogControlKind::kStatic, -1, "\x89\xa1\x95\x9d", 12, 19, 17, 8},  // 横幅
    // グリッドの大きさ
    {DialogControlKind::kGroupBox, -1, "\x83O\x83\x8a\x83" "b\x83h\x82\xcc\x91\xe5\x82\xab\x82\xb3", 6, 7, 150, 30},
    {DialogControlKind::kStatic, -1, "Y", 96, 60, 8, 8},
    {DialogControlKind::kEdit, CGridSettingDlg::kOffsetXId, "", 36, 57, 40, 14},
    {DialogControlKind::kEdit, CGridSettingDlg::kOffsetYId, "", 108, 57, 40, 14},
    {DialogControlKind::kStatic, -1, "X", 24, 60, 8, 8},
    // グリッドの位置補正
    {DialogControlKind::kGroupBox, -1, "\x83O\x83\x8a\x83" "b\x83h\x82\xcc\x88\xca\x92u\x95\xe2\x90\xb3", 6, 48, 150, 30},
    // グリッドラインを後ろに描画する
    {DialogControlKind::kCheckBox, CGridSettingDlg::kDrawBehindId,
     "\x83O\x83\x8a\x83" "b\x83h\x83\x89\x83" "C\x83\x93\x82\xf0\x8c\xe3\x82\xeb\x82\xc9\x95`\x89\xe6\x82\xb7\x82\xe9", 6, 84,
     109, 10},
};

constexpr platform::DialogTemplate kTemplate{
    138, "\x83O\x83\x8a\x83" "b\x83h\x90\xdd\x92\xe8", 166, 123, kControls};  // グリッド設定

}  // namespace grid_setting_dlg

const platform::DialogTemplate& CGridSettingDlg::Template() noexcept { return grid_setting_dlg::kTemplate; }

// Each field is read and then range-checked before the next one. Width and height must be at least
// 1; the offsets may be 0.
void CGridSettingDlg::DoDataExchange(CDataExchange& dx) {
    using grid_setting_dlg::kLargest;
    dx.UInt(kGridWidthId, m_gridWidth);
    dx.Range(kGridWidthId, m_gridWidth, 1, kLargest);
    dx.UInt(kGridHeightId, m_gridHeight);
    dx.Range(kGridHeightId, m_gridHeight, 1, kLargest);
    dx.UInt(kOffsetXId, m_offsetX);
    dx.Range(kOffsetXId, m_offsetX, 0, kLargest);
    dx.UInt(kOffsetYId, m_offsetY);
    dx.Range(kOffsetYId, m_offsetY, 0, kLargest);
    dx.Check(kDrawBehindId, m_drawBehind);
}

void CGridSettingDlg::OnInitDialog(platform::IDialogControls& controls) {
    // The false flag moves values from the members into the controls; OK builds its exchange with
    // true to read them back.
    CDataExchange dx(controls, false);
    DoDataExchange(dx);
}

void CGridSettingDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    if (notification != platform::kButtonClicked) return;
    if (id == platform::IDOK) {
        CDataExchange dx(controls, true);
        DoDataExchange(dx);
        // A failed read keeps the dialog open, with the members as far as they were read.
        if (!dx.Failed()) controls.End(platform::IDOK);
    } else if (id == platform::IDCANCEL) {
        controls.End(platform::IDCANCEL);
    }
}

bool RunGridSettingDialog(platform::IDialogRunner* runner, GridViewSettings& values) {
    if (runner == nullptr) return false;
    CGridSettingDlg dialog;
    dialog.m_gridWidth = static_cast<uint32_t>(values.stepX);
    dialog.m_gridHeight = static_cast<uint32_t>(values.stepY);
    dialog.m_offsetX = static_cast<uint32_t>(values.offsetX);
    dialog.m_offsetY = static_cast<uint32_t>(values.offsetY);
    dialog.m_drawBehind = values.drawBehind ? 1 : 0;
    // Any result other than IDOK returns before the caller's values are touched.
    if (runner->RunModal(CGridSettingDlg::Template(), dialog) != platform::IDOK) return false;
    // OK has checked every value: all within 0..8192.
    values.stepX = static_cast<int32_t>(dialog.m_gridWidth);
    values.stepY = static_cast<int32_t>(dialog.m_gridHeight);
    values.offsetX = static_cast<int32_t>(dialog.m_offsetX);
    values.offsetY = static_cast<int32_t>(dialog.m_offsetY);
    // Any nonzero check state counts as drawing behind.
    values.drawBehind = dialog.m_drawBehind != 0;
    return true;
}
