#include "app/dialog/AnimeTestSettingDlg.h"

bool RunAnimeTestSettingDialog(COutlinecrafterDlg&, AnimationPreviewSettings&, bool& presetsChanged) {
    presetsChanged = false;
    return false;
}
