#pragma once
// CAnimeTestSettingDlg: the animation preview's settings dialog, with its
// presets and the animated WebP export.
#include "editor/panels/ViewSettings.h"

class COutlinecrafterDlg;

// Runs the dialog over `values` (their presets included) for the owner's
// document; true after OK with the values read back and, when presets were
// added or deleted, `presetsChanged` set and values.presets the user's list;
// false after Cancel (or without a dialog runner) with both untouched.
bool RunAnimeTestSettingDialog(COutlinecrafterDlg& owner, AnimationPreviewSettings& values, bool& presetsChanged);
