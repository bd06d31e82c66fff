#pragma once
// CGridSettingDlg: the grid's settings dialog.
#include "editor/panels/ViewSettings.h"
#include "platform/ModalDialog.h"

// Runs the dialog over `values` (null runner: no dialog); true after OK with
// the values read, false after Cancel with them untouched.
bool RunGridSettingDialog(platform::IDialogRunner* runner, GridViewSettings& values);
