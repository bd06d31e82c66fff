#pragma once
// QRKWColorLogSelectWindow<F>: the colour log, the editor's memory of recently
// used colours, and the popup that offers it. One list shared by every colour
// editor, the palette editor and the draw area's colour pick; the scene owns
// exactly one, created hidden as a top-level framed list.
//
// An entry is 64 bits: a palette reference code in the high half (the low half
// then 0), or a colour 0xAARRGGBB in the low half. The newest entry is first;
// at most 128 are kept.
//
// A push from the source that pushed the newest entry replaces that entry: a
// colour editor whose value is being dragged keeps one entry up to date instead
// of filling the log. Any other push inserts at the front and drops an older
// equal entry (or the oldest one past 128). A push without a source (null)
// always inserts.
//
// The popup protocol: a requester calls BuildRows with itself; the popup shows
// a cancel row, the copy buffer's colours and the log. Each frame, while it is
// the Requester, the requester reads and clears the list's decided mark (then
// asks GetPickedEntry) and its cancelled mark, and on either clears Requester.
// The popup hides itself when a row is decided, when the choice is cancelled or
// when the focus leaves it (then it cancels, so the requester sees an answer).
// The log does not change while its rows are on screen: pushes are refused.
#include <cstdint>

#include "foundation/containers/ArrayAuto.h"
#include "foundation/strings/Str.h"
#include "windows/widgets/ListWindow.h"

struct QDXPalette;
class CQRKTileFontCore;
class CSprite;

// Log entries.
constexpr uint64_t ColorLogColor(uint32_t colour) noexcept { return colour; }
constexpr uint64_t ColorLogReference(uint32_t code) noexcept { return uint64_t{code} << 32; }

template <class F>
class QRKWColorLogSelectWindow
    : public QRKWListWindow_base<F, QRKWFillIconList, QRKWDRIconTextInfo<QRKWDRFillInfo, QRKWDRFontInfo>> {
public:
    static constexpr uint32_t kMaxEntries = 128;
    static constexpr uint32_t kCopySlots = 4;
    static constexpr int32_t kPopupWidth = 340;
    static constexpr int32_t kRowPitch = 27;
    // Answers of GetPickedEntry.
    enum : int32_t { kPickNone = 0, kPickColor = 1, kPickReference = 2 };

    ~QRKWColorLogSelectWindow() override = default;

    // Base processing; then, while shown, hides itself when a row is decided
    // or the choice cancelled, and cancels when the focus is outside it.
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;

    // Adds an entry (see the file comment). False, nothing changed, while the
    // popup is shown.
    bool PushColor(uint64_t entry, const IQRKWnd* source);
    // Pushes the colours of a palette entry, each inserted, so that the
    // entry's first colour (left, top-left) ends on top. False for a code that
    // is not a palette reference, and while the popup is shown (nothing is
    // pushed then).
    bool PushColorReference(const QDXPalette& palette, uint32_t code);
    // Fills the popup with the cancel row, the copy buffer's colours (up to
    // the first code 0xFFFFFFFF) and the log, places it at the screen point
    // (x, y) kept inside the screen, shows it and makes `requester` the
    // Requester; the answer is whether the popup got the focus.
    bool BuildRows(IQRKWnd* requester, int32_t x, int32_t y, const QDXPalette& palette,
                   const uint32_t copyBuffer[kCopySlots]);
    // The picked row: kPickNone for the cancel row or no selection, kPickColor
    // with a colour, kPickReference with a palette reference code.
    int32_t GetPickedEntry(uint32_t* value) const;

    // Hides the popup and lets go of a focus that lies inside it.
    void Hide();

    // The log, newest first.
    CArrayAuto<uint64_t> Log;
    // The copy-buffer colours shown on top of the popup, decoded to RGB.
    int32_t CopiedCount = 0;
    uint32_t CopiedColors[kCopySlots] = {};
    // What pushed the newest entry, so that a run of pushes from one source
    // replaces that entry instead of filling the log.
    const IQRKWnd* LastSource = nullptr;
    // The window the popup was opened for (null: none); it takes the answer.
    // Undo and redo clear it.
    IQRKWnd* Requester = nullptr;
};

extern template class QRKWColorLogSelectWindow<QRKWFrame>;

// The four value lines of the read-out (rich text, code page 932): A R G B;
// H S V; H S L; the HSL hue and saturation with the luma Y.
struct ColorReadoutLines {
    CStr_base<64> argb;
    CStr_base<64> hsv;
    CStr_base<64> hsl;
    CStr_base<64> hsy;
};
ColorReadoutLines MakeColorReadoutLines(uint32_t colour);

// The colour read-out block: a swatch and the label, then the ARGB values, the
// HSV, HSL and HSY values of `colour` with swatches of their components, drawn
// with the tile font at (x, y) (about 200 x 125 pixels).
void DrawColorReadout(CSprite& target, int32_t x, int32_t y, const char* label, uint32_t colour,
                      CQRKTileFontCore& font);
