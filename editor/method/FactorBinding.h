#pragma once
// The per-document settings entry of a bitmap object's pen palette, shared by
// the method editor that reads and stores it and the object window that
// journals and clears it when the object goes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/settings/IniExCtrl.h"
#include "foundation/strings/Str.h"

// The settings section of the pen palettes, and the name older documents
// gave it (read as the new one).
inline constexpr char kBitmapPaletteSection[] = "BitmapPalette";
inline constexpr char kOldBitmapPaletteSection[] = "BitmapPallet";

// "/BitmapPalette/" followed by the object's name escaped as a settings name:
// the absolute key of the object's pen palette.
void BitmapPaletteKey(const char* objectName, CStr_base<64>& key);

// The root becomes the current section and gets the section "BitmapPalette"
// when it has none.
void EnsureBitmapPaletteSection(CIniExCtrl_base<32, 32, 64>& settings);

class CQDXCtrl;
struct QDXPalette;

// Forgets the pen palettes of names that are no bitmap of the document (a
// deleted object, a bitmap made a recipe again, an empty entry): they could
// never be read back, and the document written would keep them for good.
// Returns how many entries went; with `removed`, they are added to it (key,
// value), so that a writer can leave them out of a file and put them back.
int32_t PruneBitmapPalettes(CIniExCtrl_base<32, 32, 64>& settings, CQDXCtrl& document,
                            std::vector<std::pair<std::string, std::string>>* removed = nullptr);
// Puts entries PruneBitmapPalettes took out back into the settings.
void RestoreBitmapPalettes(CIniExCtrl_base<32, 32, 64>& settings,
                           const std::vector<std::pair<std::string, std::string>>& removed);

// A bitmap's pens as stored: 50 colours (ARGB), 50 palette references (0: a
// plain colour) and the cursor, first and second colour slots.
struct BitmapPens {
    uint32_t colours[50];
    uint32_t codes[50];
    int32_t slots[3];
};

// Reads a stored pen-palette value over the pens already in `pens` (the
// defaults): 53 fields (the pens, then the slots) or 3 (the slots alone);
// any other count changes nothing. A pen "P<reference>|<alpha>" follows the
// palette entry (its colour resolved in `palette`; null: black), any other
// pen is an ARGB colour; a field that does not read keeps its pen, and a slot
// above 49 reads as 0. The value comes from a document: any text is safe.
void ParseBitmapPaletteValue(const char* value, const QDXPalette* palette, BitmapPens& pens);
