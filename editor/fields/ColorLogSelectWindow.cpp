/*
 * Keeps the colour log of 64-bit entries and runs the popup that offers it. Pushes insert at the
 * front, drop one older equal entry and trim the log to kMaxEntries. BuildRows rebuilds the list
 * as a cancel row, the copy-buffer swatches and one swatch per log entry, then sizes, places,
 * shows and focuses the popup. Process hides the popup once its list is decided or cancelled, and
 * cancels it when the focus moves outside. GetPickedEntry maps the selected row back through the
 * same order (cancel, copies, log), which holds because pushes are refused while the popup is
 * visible. The read-out helpers format ARGB, HSV, HSL and HSY lines and draw them beside swatches
 * of their components.
 */
#include "editor/fields/ColorLogSelectWindow.h"

#include "document/model/QDXPalette.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "foundation/strings/Str.h"
#include "host/text/TileFont.h"
#include "platform/Cp932.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

using FillRow = QRKWFillIconList::ListFactor;

constexpr uint32_t kRowFlags = 0x80000002u;  // selectable, state to be chosen
constexpr uint32_t kSwatchCopyMode = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kSwatchLogMode = draw_mode::Code(draw_mode::kMixAlphaBlend);
constexpr QRKWListRowLayout kCancelRowLayout{0, 0, 0, 0, 1, 300, -1};
constexpr QRKWListRowLayout kSwatchRowLayout{0, 32, 0, 22, 34, 300, -1};

// "キャンセル"
constexpr const char* kCancelText = "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";

// Appends one selectable row with the swatch layout; SetLayout hands back the row's fill and text
// parts through the out-pointers, which are then filled in. The colour is masked to RGB, so alpha
// reaches the swatch only through `level`; the change counter is incremented once the fields are
// set.
FillRow* AddSwatchRow(QRKWFillIconList& list, uint32_t colour, uint32_t mode, uint8_t level, const char* text) {
    FillRow* row = list.AddRow(kRowFlags, nullptr, nullptr, nullptr);
    QRKWDRFillInfo* swatch = nullptr;
    QRKWDRFontInfo* label = nullptr;
    row->SetLayout(kSwatchRowLayout, &swatch, &label);
    swatch->colour = colour & 0xFFFFFFu;
    swatch->mode = mode;
    swatch->level = level;
    swatch->Changes().Increment();
    label->SetText(text);
    return row;
}

// Hue of a colour code shown in 0..359 (-30 shows 330).
int32_t ShownHue(int32_t hue) noexcept { return ((hue % 360) + 360) % 360; }

}  // namespace

template <class F>
int32_t QRKWColorLogSelectWindow<F>::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                             bool drawFrame) {
    int32_t result = IQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    // Bit 0 of the result is set whenever the focus window passed in is the popup itself.
    if (focus == this) result |= 1;
    // Only a shown popup hides or cancels: a hidden one cancelling on every
    // frame would report a cancel that nobody made.
    if (!this->m_active || !this->m_visible) return result;
    QRKWFillIconList& list = this->m_list;
    IQRKWnd* focused = this->m_manager != nullptr ? this->m_manager->GetFocusWindow() : nullptr;
    // Focus counts as inside when it is the frame, the list, the list's scroll bar or any
    // descendant of the popup; with no manager, focused is null and the popup counts as left.
    const bool inside = focused != nullptr && (focused == &this->m_frame || focused == &list ||
                                               focused == &list.GetScrollBar() || focused->IsDescendantOf(this));
    if (!inside) {
        Hide();
        // Hide runs first, then Cancel sets the cancelled mark that the requester reads on its
        // next frame.
        list.Cancel();
    }
    // Also catches the cancel just made when the focus left, so Hide can run twice in that frame;
    // once hidden, the visibility check above stops later frames from getting here.
    if (list.decided || list.cancelled) Hide();
    return result;
}

template <class F>
void QRKWColorLogSelectWindow<F>::Hide() {
    this->ShowWindow(false);
    CQRKWndMgr* manager = this->m_manager;
    if (manager == nullptr) return;
    // Each release takes a window out of the focus history, so the loop ends.
    for (IQRKWnd* f = manager->GetFocusWindow(); f != nullptr && f->IsDescendantOf(this);
         f = manager->GetFocusWindow()) {
        // A focus window that refuses to let go stops the loop and stays focused.
        if (!f->KillFocus()) break;
    }
}

template <class F>
bool QRKWColorLogSelectWindow<F>::PushColor(uint64_t entry, const IQRKWnd* source) {
    // Refusing while visible keeps the shown rows matching the log, which GetPickedEntry indexes
    // by row.
    if (this->m_visible) return false;
    // Same non-null source as the newest entry: entry 0 is overwritten in place, so the length and
    // order of the log stay the same. A null source never matches here, even when LastSource is
    // null.
    if (source != nullptr && source == LastSource && Log.GetCount() != 0) {
        *Log.GetAt(0) = entry;
        return true;
    }
    *Log.InsertAt(0) = entry;
    LastSource = source;
    const uint32_t count = Log.GetCount();
    // Only the first older entry equal to the new one is removed; that brings the count back to
    // what it was before the insert, so no trimming is needed.
    for (uint32_t i = 1; i < count; ++i) {
        if (*Log.GetAt(i) == entry) {
            Log.RemoveAt(i);
            return true;
        }
    }
    // With no equal entry the log has grown by one; for example, 128 entries plus this insert give
    // a count of 129, and RemoveFrom(128) drops the oldest.
    if (count > kMaxEntries) Log.RemoveFrom(kMaxEntries);
    return true;
}

template <class F>
bool QRKWColorLogSelectWindow<F>::PushColorReference(const QDXPalette& palette, uint32_t code) {
    // Nothing can be pushed while the rows are on screen.
    if (!IsPaletteReference(code) || this->m_visible) return false;
    // Bits 16..25 of the code pick the palette entry. The top two bits pick the kind: 1 resolves
    // to a single colour, 2 reads a two-colour entry, and any other kind reads a four-corner
    // entry.
    const uint32_t entry = (code >> 16) & 0x3FF;
    // Later colours first, so that the entry's first colour ends on top.
    uint32_t colours[4] = {};
    uint32_t n = 0;
    switch (code >> 30) {
    case 1:
        colours[n++] = palette.ResolveColor(code);
        break;
    case 2:
        // End before start, so the start colour is pushed last and ends up first in the log.
        colours[n++] = DecodeColorSpaceColor(palette.Palette2[entry].EndColor);
        colours[n++] = DecodeColorSpaceColor(palette.Palette2[entry].StartColor);
        break;
    default:
        // Corners are pushed from 3 down to 0, so corner 0 is pushed last and ends up first.
        for (int32_t corner = 3; corner >= 0; --corner)
            colours[n++] = DecodeColorSpaceColor(palette.Palette4[entry].CornerColors[corner]);
        break;
    }
    for (uint32_t i = 0; i < n; ++i) {
        // Pushing with a null source always inserts, so each colour gets its own entry, and an
        // older equal entry is dropped.
        LastSource = nullptr;
        // Each colour is pushed opaque as a plain colour entry, not as the reference code.
        PushColor(ColorLogColor(colours[i] | 0xFF000000u), nullptr);
    }
    // Leaves LastSource null, so the next push from any source inserts instead of replacing the
    // colour now on top.
    LastSource = nullptr;
    return true;
}

template <class F>
bool QRKWColorLogSelectWindow<F>::BuildRows(IQRKWnd* requester, int32_t x, int32_t y, const QDXPalette& palette,
                                           const uint32_t copyBuffer[kCopySlots]) {
    QRKWFillIconList& list = this->m_list;
    // Clearing both marks first means the requester only sees answers given on this fresh set of
    // rows.
    list.decided = false;
    list.cancelled = false;

    CopiedCount = 0;
    // Copy slots are read until the first 0xFFFFFFFF or kCopySlots, whichever comes first; each is
    // decoded to RGB, both for its swatch and for GetPickedEntry.
    for (uint32_t i = 0; i < kCopySlots && copyBuffer[i] != 0xFFFFFFFFu; ++i)
        CopiedColors[CopiedCount++] = DecodeColorSpaceColor(copyBuffer[i]);

    list.RemoveAllRows();
    {
        // Row 0 is always the cancel row, which GetPickedEntry treats as no pick.
        FillRow* row = list.AddRow(kRowFlags, nullptr, nullptr, nullptr);
        QRKWDRFontInfo* label = nullptr;
        row->SetLayout(kCancelRowLayout, nullptr, &label);
        label->SetText(kCancelText);
    }
    CStr_base<64> text;
    for (int32_t i = 0; i < CopiedCount; ++i) {
        const uint32_t code = copyBuffer[i];
        const uint32_t rgb = CopiedColors[i];
        // Top two bits 0: the copied code holds plain RGB bytes, shown as R G B. Other kinds are
        // split into hue, saturation and a third value, lettered by those two bits from "-VLY" (1
        // V, 2 L, 3 Y).
        if ((code >> 30) == 0) {
            text.Format("Palette Copied[%u]%%wh[10]%%x[130]%%c[AA0000]R%3d%%x[175]%%c[007700]G%3d%%x[220]%%c[0000FF]B%3d",
                        uint32_t(i), int32_t((code >> 16) & 0xFF), int32_t((code >> 8) & 0xFF), int32_t(code & 0xFF));
        } else {
            const ColorCodeComponents c = SplitColorCode(code);
            text.Format("Palette Copied[%u]%%wh[10]%%x[130]H%3d%%x[175]S%3d%%x[220]%c%3d", uint32_t(i),
                        ShownHue(c.hue), c.saturation, int32_t("-VLY"[code >> 30]), c.third);
        }
        // Copy swatches are drawn in copy mode at level 128, whatever their colour.
        AddSwatchRow(list, rgb, kSwatchCopyMode, 128, text.GetText());
    }
    const uint32_t count = Log.GetCount();
    for (uint32_t j = 0; j < count; ++j) {
        const uint64_t entry = *Log.GetAt(j);
        // A non-zero high half marks a reference entry. Its top two bits choose the label: kind 1
        // shows only the entry number, kind 2 adds X from bits 8..15, and other kinds add X and Y
        // from bits 8..15 and 0..7.
        const uint32_t ref = uint32_t(entry >> 32);
        uint32_t colour = 0;
        if (ref != 0) {
            const int32_t number = int32_t((ref >> 16) & 0x3FF);
            const int32_t px = int32_t((ref >> 8) & 0xFF), py = int32_t(ref & 0xFF);
            switch (ref >> 30) {
            case 1:
                text.Format("[%u]%%x[50]Palette %%wh[10]1\x90\x46%4d\x94\xd4", j, number);
                break;
            case 2:
                text.Format("[%u]%%x[50]Palette %%wh[10]2\x90\x46%4d\x94\xd4%%xr[5]X%3d", j, number, px);
                break;
            default:
                text.Format("[%u]%%x[50]Palette %%wh[10]4\x90\x46%4d\x94\xd4%%xr[5]X%3d%%xr[5]Y%3d", j, number, px, py);
                break;
            }
            // A reference swatch takes the palette's current colour, made opaque.
            colour = palette.ResolveColor(ref) | 0xFF000000u;
        } else {
            // A plain colour entry keeps its own alpha, which becomes the swatch's blend level;
            // for example, 0x80FF0000 draws red at level 128.
            colour = uint32_t(entry);
            text.Format("[%u]%%wh[10]%%x[50]A%3d%%x[95]%%c[AA0000]R%3d%%x[140]%%c[007700]G%3d%%x[185]%%c[0000FF]B%3d",
                        j, int32_t(colour >> 24), int32_t((colour >> 16) & 0xFF), int32_t((colour >> 8) & 0xFF),
                        int32_t(colour & 0xFF));
        }
        AddSwatchRow(list, colour, kSwatchLogMode, uint8_t(colour >> 24), text.GetText());
    }

    CQRKWndMgr* manager = this->m_manager;
    // Without a manager the rows are built, but the popup is not placed or shown and no Requester
    // is set.
    if (manager == nullptr) return false;
    const int64_t screenW = manager->GetScreenWidth(), screenH = manager->GetScreenHeight();
    // One row per log entry and per copy, plus the cancel row. For example, 3 log entries and 2
    // copies give 6 rows and a height of 6*27+10 = 172, capped at the screen height.
    const int64_t rows = int64_t{count} + CopiedCount + 1;
    int64_t h = rows * kRowPitch + 10;
    if (h > screenH) h = screenH;
    int64_t px = x;
    // The right and bottom edges are pulled inside the screen first, then the left and top are
    // clamped to 0, so a popup wider or taller than the screen starts at 0.
    if (px > screenW - kPopupWidth) px = screenW - kPopupWidth;
    if (px < 0) px = 0;
    int64_t py = y;
    if (py + h > screenH) py = screenH - h;
    if (py < 0) py = 0;
    if (!this->ResizeWindow(int32_t(px), int32_t(py), kPopupWidth, int32_t(h))) return false;
    // Scrolling is reset to the top before the popup is shown.
    list.scrollPos = 0;
    list.topRow = 0;
    list.ScrollToCursor();
    if (!this->ShowWindow(true)) return false;
    // Requester is set only after a successful resize and show; a failure leaves the previous
    // Requester in place.
    Requester = requester;
    return manager->SetFocusWindow(this);
}

template <class F>
int32_t QRKWColorLogSelectWindow<F>::GetPickedEntry(uint32_t* value) const {
    const int32_t i = this->m_list.GetFirstSelected();
    // Index 0 is the cancel row, and a negative index means nothing is selected.
    if (i <= 0) return kPickNone;
    // Rows 1..CopiedCount are the copy swatches, returned opaque.
    if (i <= CopiedCount) {
        if (value != nullptr) *value = CopiedColors[i - 1] | 0xFF000000u;
        return kPickColor;
    }
    // Log rows follow the copies; for example, with 2 copies, row 4 is log entry 1.
    const uint32_t k = uint32_t(i - CopiedCount - 1);
    // The rows show the log as it was when they were built; a log that has
    // shrunk since has no entry for a row past its end.
    if (k >= Log.GetCount()) return kPickNone;
    const uint64_t entry = *Log.GetAt(k);
    // A non-zero high half returns the reference code; otherwise the low half is returned as a
    // colour with its own alpha.
    if ((entry >> 32) != 0) {
        if (value != nullptr) *value = uint32_t(entry >> 32);
        return kPickReference;
    }
    if (value != nullptr) *value = uint32_t(entry);
    return kPickColor;
}

// Explicitly instantiates the template for QRKWFrame, matching the header's extern declaration.
template class QRKWColorLogSelectWindow<QRKWFrame>;

// ---------------------------------------------------------------------------
// The colour read-out

ColorReadoutLines MakeColorReadoutLines(uint32_t colour) {
    ColorReadoutLines lines;
    const int32_t a = int32_t(colour >> 24), r = int32_t((colour >> 16) & 0xFF), g = int32_t((colour >> 8) & 0xFF),
                  b = int32_t(colour & 0xFF);
    // The doubled percent signs leave the rich-text markup, such as %wh[10], in the formatted
    // text.
    lines.argb.Format("%%wh[10]A%3d%%x[45]%%c[AA0000]R%3d%%x[90]%%c[007700]G%3d%%x[135]%%c[0000FF]B%3d", a, r, g, b);
    int32_t h = 0, s = 0, v = 0;
    RGBToHSV(colour, h, s, v);
    lines.hsv.Format("%%wh[10]H%3d%%x[45]S%3d%%x[90]V%3d", h, s, v);
    int32_t lh = 0, ls = 0, l = 0;
    RGBToHSL(colour, lh, ls, l);
    lines.hsl.Format("%%wh[10]H%3d%%x[45]S%3d%%x[90]L%3d", lh, ls, l);
    // The HSY line reuses the HSL hue and saturation, with the luma in place of L.
    lines.hsy.Format("%%wh[10]H%3d%%x[45]S%3d%%x[90]Y%3d", lh, ls, LumaOf(colour));
    return lines;
}

namespace {

void DrawReadoutLine(CQRKTileFontCore& font, CSprite& target, const CStr_base<64>& line, int32_t x, int32_t y,
                     int32_t w) {
    char16_t wide[160];
    // Converts the code page 932 text to UTF-16, keeping one slot for the terminator; a negative
    // count means the conversion failed, and the line is skipped.
    const ptrdiff_t n =
        platform::Cp932ToUtf16(line.GetText(), size_t(line.GetLength()), wide, sizeof wide / sizeof wide[0] - 1);
    if (n < 0) return;
    wide[n] = 0;
    font.DrawRichText(wide, target, x, y, w, 23, 1, nullptr, nullptr, 128);
}

}  // namespace

void DrawColorReadout(CSprite& target, int32_t x, int32_t y, const char* label, uint32_t colour,
                      CQRKTileFontCore& font) {
    const ColorReadoutLines lines = MakeColorReadoutLines(colour);
    // HSV and HSL are worked out again here for the swatches, since the lines carry only text.
    int32_t h = 0, s = 0, v = 0, lh = 0, ls = 0, l = 0;
    RGBToHSV(colour, h, s, v);
    RGBToHSL(colour, lh, ls, l);
    const uint32_t opaque = 0xFF000000u;
    // Swatches are filled only when the raster library is ready; the text is drawn either way.
    if (IsRasterReady()) {
        target.FillRect(x + 5, y + 5, 45, 25, colour | opaque);
        // The pure hue at full saturation and value spans the hue rows; the next two swatches show
        // saturation with value full, then value with saturation full, each beside its line.
        target.FillRect(x + 5, y + 55, 15, 68, HSVToRGB(h, 256, 256) | opaque);
        target.FillRect(x + 20, y + 55, 15, 23, HSVToRGB(h, s, 256) | opaque);
        target.FillRect(x + 35, y + 55, 15, 23, HSVToRGB(h, 256, v) | opaque);
        // HSL saturation is shown at the middle lightness 128, then lightness at full saturation.
        target.FillRect(x + 20, y + 78, 15, 45, HSLToRGB(lh, ls, 128) | opaque);
        target.FillRect(x + 35, y + 78, 15, 23, HSLToRGB(lh, 256, l) | opaque);
        // The luma is drawn as an opaque grey, with the same byte in R, G and B.
        const uint32_t grey = uint32_t(LumaOf(colour));
        target.FillRect(x + 35, y + 101, 15, 22, opaque | grey << 16 | grey << 8 | grey);
    }
    // The label is optional; the value lines are always drawn.
    if (label != nullptr) font.DrawRichTextA(label, target, x + 50, y + 5, 150, 23, 1, nullptr, nullptr, 128);
    DrawReadoutLine(font, target, lines.argb, x + 5, y + 30, 200);
    DrawReadoutLine(font, target, lines.hsv, x + 50, y + 55, 150);
    DrawReadoutLine(font, target, lines.hsl, x + 50, y + 78, 150);
    DrawReadoutLine(font, target, lines.hsy, x + 50, y + 101, 150);
}
