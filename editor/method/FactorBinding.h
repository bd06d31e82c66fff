#pragma once
// The per-document settings entry of a bitmap object's pen palette, shared by
// the method editor that reads and stores it and the object window that
// journals and clears it when the object goes.
#include "foundation/settings/IniExCtrl.h"
#include "foundation/strings/Str.h"

// "/BitmapPalette/" followed by the object's name escaped as a settings name:
// the absolute key of the object's pen palette.
void BitmapPaletteKey(const char* objectName, CStr_base<64>& key);

// The root becomes the current section and gets the section "BitmapPalette"
// when it has none.
void EnsureBitmapPaletteSection(CIniExCtrl_base<32, 32, 64>& settings);
