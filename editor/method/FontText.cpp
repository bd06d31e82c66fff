/*
 * Turns a font text into a font dialog request and a chosen font back into a font text.
 * DialogFontOf parses the text, FormatFontText builds a new one, and ChooseFontText joins them
 * around the dialog. Between the two steps, ChooseFontText swaps the written face for the face the
 * desktop shows, and swaps it back when the user keeps it.
 */
#include "editor/method/FontText.h"

#include <cstdint>
#include <cstdio>

#include "document/text/TextLexer.h"
#include "foundation/containers/StrArray.h"
#include "foundation/strings/Str.h"
#include "foundation/util/Saturate.h"

namespace {

// The face and size the dialog starts with when the font text names none.
constexpr char kFontTextDefaultFace[] = "MS UI Gothic";
constexpr int32_t kFontTextDefaultPoints = 12;
// The default size in tenths; -FontMulDiv(120, 96, 720) gives the same -16 as 12 points at 96/72.
constexpr int32_t kFontTextDefaultTenths = 120;
// A face part this long or longer is not taken.
constexpr int32_t kFontTextFaceLimit = 30;

// "%d" as sscanf reads it (blanks, a sign, digits), saturated instead of
// overflowing; false when no digit follows.
bool FontTextReadInt(const char* p, int32_t& value) noexcept {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // The value is capped at INT32_MAX+1 so long digit runs cannot overflow the int64, and
        // "-2147483648" still reads as exactly INT32_MIN.
        if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;
    }
    if (negative) v = -v;
    value = SaturateToInt32(v);
    return true;
}

}  // namespace

int32_t FontMulDiv(int32_t a, int32_t b, int32_t c) noexcept {
    if (c == 0) return -1;
    const int64_t product = int64_t{a} * b;
    const bool negative = (product < 0) != (c < 0);
    // The rounding works on magnitudes. For -7*1/2, the magnitude 7 gives (7+1)/2 = 4, which
    // becomes -4, so halves round away from zero.
    const uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
    const uint64_t divisor = c < 0 ? uint64_t(-int64_t{c}) : uint64_t(c);
    const uint64_t rounded = (magnitude + divisor / 2) / divisor;
    // A negative result may reach INT32_MIN, one further than the positive limit.
    if (rounded > (negative ? uint64_t{INT32_MAX} + 1 : uint64_t{INT32_MAX})) return -1;
    return negative ? int32_t(-int64_t(rounded)) : int32_t(rounded);
}

platform::FontDialogRequest DialogFontOf(const char* fontText) {
    platform::FontDialogRequest font;
    CStrArray_base<64> parts;
    if (fontText != nullptr && parts.Split(fontText, ";") == 3 && parts.GetAt(2)->GetLength() < kFontTextFaceLimit) {
        const CStr_base<64>& face = *parts.GetAt(2);
        font.face.assign(face.GetText(), size_t(face.GetLength()));
        int32_t size = kFontTextDefaultTenths;
        if (!FontTextReadInt(parts.GetAt(0)->GetText(), size)) size = kFontTextDefaultTenths;
        // Tenths of a point to pixels at 96 dpi. For 140 this is (13440+360)/720 = 19, so the
        // height is -19.
        font.height = -FontMulDiv(size, 96, 720);
        const char* styles = parts.GetAt(1)->GetText();
        font.weight = FindChar(styles, 'b') >= 0 ? 700 : 400;
        font.italic = FindChar(styles, 'i') >= 0;
        font.underline = FindChar(styles, 'u') >= 0;
        font.strikeOut = FindChar(styles, 's') >= 0;
        return font;
    }
    // A null text, any count of parts other than three, or a long face lands here.
    font.face = kFontTextDefaultFace;
    font.height = -FontMulDiv(kFontTextDefaultPoints, 96, 72);
    return font;
}

std::string FormatFontText(const platform::FontDialogChoice& choice) {
    char size[16];
    std::snprintf(size, sizeof size, "%d;", choice.pointSizeTenths);
    std::string fontText = size;
    // Any weight above 500 counts as bold, so 600 writes "b".
    if (choice.weight > 500) fontText += 'b';
    if (choice.italic) fontText += 'i';
    if (choice.underline) fontText += 'u';
    if (choice.strikeOut) fontText += 's';
    // A choice of 180 tenths, bold and italic, on Arial formats as "180;biq;Arial".
    if (choice.pointSizeTenths >= 220)
        fontText += 'Q';
    else if (choice.pointSizeTenths >= 150)
        fontText += 'q';
    fontText += ';';
    fontText += choice.face;
    return fontText;
}

bool ChooseFontText(platform::IFontDialog& dialog, const char* fontText, std::string& out) {
    platform::FontDialogRequest request = DialogFontOf(fontText);
    const std::string written = request.face;
    request.face = dialog.ShownFace(written);
    platform::FontDialogChoice choice;
    if (!dialog.ChooseFont(request, choice)) return false;
    // When the user keeps the shown face, the old name goes back, so the font text does not change
    // its face.
    if (choice.face == request.face) choice.face = written;
    std::string formatted = FormatFontText(choice);
    // The font text is written between double quotes in the document;
    // one that would not read back there would make the document unsavable.
    if (!ReadsBackQuoted(formatted.c_str(), int32_t(formatted.size()))) return false;
    out = std::move(formatted);
    return true;
}
