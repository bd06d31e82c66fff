#include "app/dialog/GridSettingDlg.h"

bool RunGridSettingDialog(platform::IDialogRunner*, GridViewSettings&) { return false; }
