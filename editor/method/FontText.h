#pragma once
// The font text of the text factors, as the font row edits it: three
// parts joined by ";", the size in tenths of a point, the style letters and
// the face name (code page 932): "140;bi;MS UI Gothic". The style letters are
// "b" bold, "i" italic, "u" underline, "s" strike-out, and a size mark the
// renderer draws large sizes with: "Q" from 22 points on, else "q" from 15.
//
// The font row opens the desktop's font dialog on the font text's font
// and writes the chosen one back. A face the documents name by its Windows
// name is shown as the installed face that stands in for it; while the user
// keeps that face, the font text keeps the name as it was written.
#include <cstdint>
#include <string>

#include "platform/FontDialog.h"

// GDI's MulDiv: a * b / c in 64 bits, rounded to the nearest integer (halves
// away from zero); -1 when c is 0 or the result does not fit 32 bits.
int32_t FontMulDiv(int32_t a, int32_t b, int32_t c) noexcept;

// The font the dialog opens on for a font text. Exactly three parts (cut
// at ";" on character starts) with a face shorter than 30 bytes: that face,
// the height -MulDiv(size, 96, 720) with the size read as "%d" does (120 when
// nothing reads), weight 700 with "b" among the style letters (else 400),
// italic, underline and strike-out with "i", "u" and "s". Anything else: "MS
// UI Gothic" at 12 points (-16), regular.
platform::FontDialogRequest DialogFontOf(const char* fontText);

// The font text of a chosen font: "%d;" with the size in tenths, the
// style letters (bold above weight 500), the size mark, ";" and the face.
std::string FormatFontText(const platform::FontDialogChoice& choice);

// The font row: the dialog opened on the font text's font (its face as
// the desktop shows it), and on OK the new font text in `out`, with the
// face as the old font text wrote it while the user kept the shown face.
// False, `out` untouched, when the user cancelled or when the new text could
// not be kept in a document (a face holding a double quote).
bool ChooseFontText(platform::IFontDialog& dialog, const char* fontText, std::string& out);
