// The palette editor's frame, in order: the colour log's answer (while this
// editor asked it), the closing when the focus went elsewhere, the palette
// text kept on the first frame after opening, the changes of the embedded
// fields and editors, the mouse and keys (close, select, the buttons, the
// zones of the shown table, the colour log, copy and paste), the drawing.
//
// Every change of an entry goes through the strip setters, so an entry and
// its strip never disagree; the first change sets the changed mark, which the
// close routine (or a preview launch) turns into one "ModPalette" record.
// Drawing never writes the palette: an entry without a strip is shown as a
// black entry of size 8 (ShownRampEntry, ShownQuadEntry), and becomes one in
// the palette only when the user changes it, as part of that change.
#include "editor/subeditors/PaletteWnd.h"

#include <utility>

#include "document/model/QDXPalette.h"
#include "editor/EditorInputs.h"
#include "editor/Scene.h"
#include "editor/fields/ColorLogSelectWindow.h"
#include "editor/panels/FrameRect.h"
#include "editor/subeditors/PaletteCaptions.h"
#include "editor/subeditors/PaletteStrips.h"
#include "host/text/TileFont.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace palette_wnd {

// The draw-mode code that NewWindow gives each child field and editor when it creates them.
constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kButtonFill = 0xE0E0E0u;
// The largest strip size the division fields can show; ShownSize caps larger document sizes to it.
constexpr uint32_t kMaxStrip = 256;
constexpr uint32_t kGridCells = QRKWPaletteWnd::kGridColumns * QRKWPaletteWnd::kGridRows;  // 1014

constexpr const char* kDivisionLabel = "\x95\xaa\x8a\x84\x90\x94";         // 分割数
constexpr const char* kPixelLabel = "\x90\x46\x94\xd4\x8d\x86";            // 色番号
constexpr const char* kDivisionXLabel = "\x89\xa1\x95\xaa\x90\x94";        // 横分数
constexpr const char* kDivisionYLabel = "\x8f\x63\x95\xaa\x90\x94";        // 縦分数
constexpr const char* kPixelXLabel = "\x89\xa1\x94\xd4\x8d\x86";           // 横番号
constexpr const char* kPixelYLabel = "\x8f\x63\x94\xd4\x8d\x86";           // 縦番号
constexpr const char* kTableCaptions[4] = {
    "\x92\x50\x90\x46",  // 単色
    "\x92\x50\x90\x46",  // 単色
    "%lc2\x90\x46",      // %lc2色
    "%lc4\x90\x46",      // %lc4色
};
constexpr const char* kModelCaptions[4] = {"%lcRGB (+Ctrl)", "%lcHSV (+Ctrl)", "%lcHSL (+Ctrl)", "%lcHSLY (+Ctrl)"};
constexpr const char* kPreviewCaption = "%lc\x83\x76\x83\x8c\x83\x72\x83\x85\x81\x5b";  // %lcプレビュー
constexpr const char* kBatchCaption = "%lc\x88\xea\x8a\x87\x90\xdd\x92\xe8";            // %lc一括設定
constexpr const char* kBatchLabel = "\x88\xea\x8a\x87";                                 // 一括

// Both bounds are inclusive. For example, In(p, 530, 629, 570, 594) covers a zone 100 pixels wide
// and 25 pixels tall, which matches the 100 x 25 close button drawn at (530, 570).
inline bool In(tagPOINT p, int32_t x0, int32_t x1, int32_t y0, int32_t y1) noexcept {
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}
// The grid box is 624 x 416 pixels (8..631 by 4..419), made of 16-pixel cells, with its top-left
// cell at (8, 4).
inline bool InGrid(tagPOINT p) noexcept { return In(p, 8, 631, 4, 419); }
// Call this only for a point inside InGrid; otherwise a negative offset reaches the cast. For
// example, p = (40, 36) gives row (36-4)/16 = 2 and column (40-8)/16 = 2, so the result is cell 2
// * kGridColumns + 2.
inline uint32_t CellAt(tagPOINT p) noexcept {
    return uint32_t((p.y - 4) / 16 * QRKWPaletteWnd::kGridColumns + (p.x - 8) / 16);
}
// An empty copy slot: no colour code has bit 29 set.
inline bool IsEmptySlot(uint32_t code) noexcept { return (code & (1u << 29)) != 0; }

// A size read from the document as the fields can show it: at most 256.
inline int32_t ShownSize(uint32_t size) noexcept { return int32_t(size > kMaxStrip ? kMaxStrip : size); }
// Position p (0..size-1) of a click at offset d within a span, 64-bit so that
// no document size overflows it; at most 255 (8 bits of the reference).
inline uint32_t PixelOf(int32_t d, uint32_t size, int32_t span) noexcept {
    // A negative offset counts as 0, and span must not be 0. For example, d = 200 on an 8-long
    // ramp drawn over 400 pixels gives 200 * 8 / 400 = 4.
    uint64_t v = uint64_t(uint32_t(d < 0 ? 0 : d)) * size / uint32_t(span);
    // This keeps the result below the size when d reaches the span. A size of 0 leaves v at 0.
    if (size != 0 && v >= size) v = size - 1;
    // A document size above 256 can still give a large position; for example, size 1000 with d =
    // 399 of 400 gives 997, which is capped to 255.
    return uint32_t(v > 255 ? 255 : v);
}
// Expects lo <= hi. Callers pass 0 as the upper bound when a size is 0.
inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) noexcept { return v < lo ? lo : v > hi ? hi : v; }

// A colour code of model m (1 HSV, 2 HSL, 3 HSLY) from its components.
inline uint32_t PackCode(uint32_t m, int32_t hue, int32_t saturation, int32_t third) noexcept {
    // Layout: the model goes in bits 30..31, the hue in 11 bits (18..28), the saturation in 9 bits
    // (9..17) and the third component in 9 bits (0..8). A negative hue keeps its low 11 bits. For
    // example, PackCode(1, 120, 256, 128) = 0x41E20080. Bit 29 is never set, which is what lets
    // IsEmptySlot tell a packed code from an empty slot.
    return m << 30 | (uint32_t(hue) & 0x7FFu) << 18 | (uint32_t(saturation) & 0x1FFu) << 9 | (uint32_t(third) & 0x1FFu);
}

// Moves a code one model on: RGB -> HSV -> HSL -> HSLY -> RGB, through the
// colour it shows.
uint32_t NextModelCode(uint32_t code) {
    // The top two bits give 0..3, so the default case handles only model 3.
    const uint32_t model = code >> 30;
    int32_t h = 0, s = 0, t = 0;
    switch (model) {
    case 0:
        // An RGB code keeps its colour in the low 24 bits, with the model bits 0.
        RGBToHSV(code & 0xFFFFFFu, h, s, t);
        return PackCode(1, h, s, t);
    case 1:
        // Model codes are first decoded to the RGB colour they show, so each step converts that
        // colour rather than the previous components.
        RGBToHSL(DecodeColorSpaceColor(code), h, s, t);
        return PackCode(2, h, s, t);
    case 2:
        RGBToHSLY(DecodeColorSpaceColor(code), h, s, t);
        return PackCode(3, h, s, t);
    default:
        // HSLY goes back to plain RGB. The mask drops any model bits, so the cycle returns to
        // model 0.
        return DecodeColorSpaceColor(code) & 0xFFFFFFu;
    }
}

}  // namespace palette_wnd

using palette_ui::EntryOf;
using palette_ui::TableOf;

// Each child editor and field is built on the same scene. The scene reference is kept for the
// palette, the journal and the colour log.
QRKWPaletteWnd::QRKWPaletteWnd(SC_Main& scene)
    : colorEditor(scene),
      hsvlEditor(scene),
      divisionField(scene),
      pixelField(scene),
      divisionPair(scene),
      pixelPair(scene),
      m_scene(scene) {}

QRKWPaletteWnd::~QRKWPaletteWnd() = default;

// Resets the selection to 0 and asks for a full draw. The selection layout is: table in bits
// 30..31, entry in bits 16..25, pixel x in bits 8..15 and pixel y in bits 0..7.
bool QRKWPaletteWnd::Setup() {
    selection = 0;
    redraw = 1;
    request.Reset();
    // Outside palette mode, the colour editor is not allowed to offer palette references.
    if (colorEditor.Mode != QRKWColorWnd::kModePalette) {
        colorEditor.AllowPalette = false;
        colorEditor.Redraw = true;
    }
    // Sets up a one-value field: bound to an int, step 0.1, range lo..hi, with its double and byte
    // bindings cleared so only the int is written.
    const auto single = [](QRKWEditWnd1& f, const char* label, int32_t* bound, double lo, double hi) {
        f.SetLabel(label);
        f.SetUnit(1);
        f.LabelWidth = 70;
        f.SetStep(0.1);
        f.BoundInt = bound;
        f.BoundDouble = nullptr;
        f.BoundByte = nullptr;
        f.Min = lo;
        f.Max = hi;
    };
    const auto pair = [](QRKWEditWnd2& f, const char* first, const char* second, int32_t* bound1, int32_t* bound2,
                         double lo, double hi) {
        f.SetLabels(first, second);
        f.SetUnit(1);
        f.LabelWidth = 70;
        f.SetStep(0.1);
        f.BoundInt1 = bound1;
        f.BoundInt2 = bound2;
        f.BoundDouble1 = nullptr;
        f.BoundDouble2 = nullptr;
        f.Min1 = f.Min2 = lo;
        f.Max1 = f.Max2 = hi;
    };
    // Both division fields share divisionsX, and the pair also uses divisionsY. The range 3..256
    // keeps a strip at 3 pixels or more.
    single(divisionField, palette_wnd::kDivisionLabel, &divisionsX, 3, 256);
    // The pixel fields start with range 0..0. TakeFieldChanges and Draw set their maximum to the
    // shown size minus one.
    single(pixelField, palette_wnd::kPixelLabel, &pixelX, 0, 0);
    pair(divisionPair, palette_wnd::kDivisionXLabel, palette_wnd::kDivisionYLabel, &divisionsX, &divisionsY, 3, 256);
    pair(pixelPair, palette_wnd::kPixelXLabel, palette_wnd::kPixelYLabel, &pixelX, &pixelY, 0, 0);
    hsvlEditor.IsPopup = true;
    hsvlEditor.Redraw = true;
    shownTable = 0;
    // Every copy slot starts empty, so Ctrl+V does nothing until something is copied.
    for (uint32_t& slot : copyBuffer) slot = kEmptySlot;
    return true;
}

// Creates the window, then its six children. If the window or any child fails to be created, the
// window is closed and the call fails.
bool QRKWPaletteWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                               IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                               bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    // Each child is created hidden as a child of this window at level 128; Draw decides which ones
    // to show.
    const auto child = [&](IQRKWnd& w, int32_t cx, int32_t cy, int32_t cw, int32_t ch) {
        return w.NewWindow(cx, cy, cw, ch, manager, this, kQRKLinkChild, palette_wnd::kCopy, 0, false, 128);
    };
    // The division and pixel fields overlap the pairs on screen. Draw shows only the single fields
    // for a ramp and only the pairs for a quad.
    if (!child(divisionField, 430, 480, 200, 23) || !child(pixelField, 430, 505, 200, 23) ||
        !child(divisionPair, 430, 460, 200, 48) || !child(pixelPair, 430, 510, 200, 48) ||
        !child(colorEditor, 0, 0, 200, 105) || !child(hsvlEditor, 0, 0, 200, 105)) {
        Close();
        return false;
    }
    // A shownTable of 0 marks "just opened", so the next Process keeps the palette text anew.
    shownTable = 0;
    redraw = 1;
    request.EndWait();
    return true;
}

// After the base refresh, the whole editor is drawn again on the next frame.
void QRKWPaletteWnd::Refresh() {
    CQRKWnd::Refresh();
    redraw = 1;
}

// The palette tables can be null; Process then does nothing beyond the base window's work.
QDXPalette* QRKWPaletteWnd::Palette() const { return m_scene.document.PaletteTables; }

// A null pointer is ignored. Otherwise the edited code becomes the selection, and the request
// keeps the pointer so CloseEditor can answer into it.
void QRKWPaletteWnd::OpenFor(uint32_t* code) {
    if (code == nullptr) return;
    selection = *code;
    request.Open(code);
    redraw = 1;
    ShowWindow(true);
    SetFocus();
}

// One journal record holds the palette text kept on the first frame after opening, so a single
// undo covers every change made since then.
void QRKWPaletteWnd::RecordChange() {
    m_scene.RecordEdit(journal::PaletteRecord(textBeforeEditing.GetText()));
}

void QRKWPaletteWnd::CloseEditor() {
    // Fields of the editor and of its popups are not processed once it is
    // hidden: an edit or drag open in one ends now, or it would keep the
    // busy count raised.
    colorEditor.EndFieldInteractions();
    hsvlEditor.EndFieldInteractions();
    divisionField.EndInteraction();
    pixelField.EndInteraction();
    divisionPair.EndInteraction();
    pixelPair.EndInteraction();
    ShowWindow(false);
    // The next opening starts from "just opened" again and keeps fresh text.
    shownTable = 0;
    // All changes since opening become one record. Then the objects are invalidated, the palette
    // pens are refreshed and the current object is redrawn.
    if (changed != 0) {
        changed = 0;
        RecordChange();
        m_scene.document.InvalidateObjects(false);
        m_scene.methodWnd.RefreshPalettePens();
        m_scene.RedrawObject(m_scene.objectWnd.currentObject.GetText(), m_scene.methodWnd.FactorIndex());
    }
    // This trims the pixel bytes that the table does not use. For example, a ramp selection
    // 0x80050A03 (table 2, entry 5, x 10, y 3) is answered as 0x80050A00. A single colour keeps
    // only its table and entry.
    switch (TableOf(selection)) {
    case 1: selection &= 0xFFFF0000u; break;
    case 2: selection &= 0xFFFFFF00u; break;
    default: break;
    }
    // The trimmed selection goes back to whoever called OpenFor.
    request.Answer(selection);
}

// The editor stays open while the focus is on it or one of its descendants, or while the colour
// log popup it or its colour editor asked for is visible. Without that last test, opening the log
// would close the editor.
bool QRKWPaletteWnd::KeepsFocus() const {
    IQRKWnd* focused = m_manager != nullptr ? m_manager->GetFocusWindow() : nullptr;
    if (focused != nullptr && (focused == this || focused->IsDescendantOf(this))) return true;
    const QRKWColorLogSelectWindow<QRKWFrame>& log = m_scene.colorLogWnd;
    return log.IsVisible() && (log.Requester == this || log.Requester == &colorEditor);
}

// ---------------------------------------------------------------------------
// The frame

int32_t QRKWPaletteWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                bool drawFrame) {
    // The base window is always processed. An inactive window does nothing else.
    int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active) return result;
    request.EndWait();
    QDXPalette* palette = Palette();
    if (palette == nullptr) return result;

    // The log's answer is taken before the visibility test.
    TakeLogAnswer(*palette);
    if (!m_visible) return result;
    // When the focus has moved elsewhere, closing journals any changes and answers the selection.
    if (!KeepsFocus()) {
        CloseEditor();
        return result;
    }

    // Zone and grid tests below use client coordinates.
    tagPOINT p = mouse;
    ParentToClient(&p);
    if (shownTable == 0) {
        // Nothing is changed yet for this opening.
        changed = 0;
        // A preview still open writes its last change into the palette it
        // was made for, before the text kept here is taken as the start.
        m_scene.palettePreviewWnd.HideForPaletteEditor();
        m_scene.palettePreviewWnd2.HideForPaletteEditor();
        palette->WriteText(textBeforeEditing);
    }

    // Field changes are applied before this frame's clicks, so a click acts on the entry with the
    // values just typed.
    TakeFieldChanges(*palette);
    // Mouse and keys are read only while this window has the focus and the colour log is not open.
    if (input != nullptr && focus == this && !m_scene.colorLogWnd.IsVisible()) {
        // True means the editor has just closed, so there is nothing to draw.
        if (HandleInput(*input, *palette, p)) return result;
    }
    // The first frame after opening always draws, because shownTable is still 0.
    if (redraw != 0 || shownTable == 0) Draw(*palette);
    return result;
}

void QRKWPaletteWnd::TakeLogAnswer(QDXPalette& palette) {
    QRKWColorLogSelectWindow<QRKWFrame>& log = m_scene.colorLogWnd;
    // Only an answer to a request from this editor is taken; the log may be serving another
    // window.
    if (log.Requester != this) return;
    QRKWFillIconList& list = log.GetList();
    if (list.decided) {
        list.decided = false;
        // The answer is taken: the popup is done with, and the log takes
        // pushes again.
        log.Hide();
        uint32_t value = 0;
        const int32_t kind = log.GetPickedEntry(&value);
        if (kind == QRKWColorLogSelectWindow<QRKWFrame>::kPickColor ||
            kind == QRKWColorLogSelectWindow<QRKWFrame>::kPickReference) {
            // A picked reference is resolved through the palette. Either way only the RGB bits are
            // stored, so the entry becomes plain RGB.
            const uint32_t colour =
                (kind == QRKWColorLogSelectWindow<QRKWFrame>::kPickColor ? value : palette.ResolveColor(value)) &
                0xFFFFFFu;
            // The selection's reference is pushed to the log before the entry changes.
            log.PushColorReference(palette, selection);
            // The table drawn on screen wins over the selection's table. The cell is the one under
            // the right click that opened the log.
            const uint32_t table = shownTable != 0 ? uint32_t(shownTable) : TableOf(selection);
            const uint32_t cell = targetCell & 0x3FFu;
            // A shown default is written first, so an entry without a strip takes the picked
            // colour at size 8.
            MakeShownEntryEditable(palette, table, cell);
            if (table == 1) {
                palette.Palette1[cell] = colour;
            } else if (table == 2) {
                // Both ends get the same colour and the length is kept, which gives a flat ramp.
                SetPaletteRampPreviewRGB(palette, cell, colour, colour, palette.Palette2[cell].Length);
            } else if (table == 3) {
                const Palette4Entry& e = palette.Palette4[cell];
                SetPaletteQuadPreviewRGB(palette, cell, colour, colour, colour, colour, e.StripWidth, e.StripHeight);
            }
        }
        // Redraw and the changed mark are set for any decided answer.
        redraw = 1;
        changed = 1;
        log.Requester = nullptr;
        // When the changed cell is the selected single colour, the colour editor shows its new
        // value.
        if (TableOf(selection) == 1 && (targetCell & 0x3FFu) == EntryOf(selection))
            colorEditor.SetColor(palette.ResolveColor(selection));
        SetFocus();
    } else if (list.cancelled) {
        list.cancelled = false;
        log.Requester = nullptr;
        SetFocus();
    }
}

void QRKWPaletteWnd::TakeFieldChanges(QDXPalette& palette) {
    // Read once. The steps below change only the pixel bytes of the selection, never its table or
    // entry.
    const uint32_t table = TableOf(selection);
    const uint32_t index = EntryOf(selection);
    // The division fields' ranges keep the sizes in 3..256; a value typed
    // past them is clamped on the way in all the same.
    if (divisionField.Changed != 0) {
        divisionField.Changed = 0;
        divisionsX = palette_wnd::Clamp(divisionsX, 3, 256);
        // A selected pixel that is no longer inside the strip moves to the last one. For example,
        // if the divisions drop to 3 with pixel x at 7, x becomes 2.
        if (uint32_t(divisionsX) <= ((selection >> 8) & 0xFFu)) {
            selection = (selection & 0xFFFF00FFu) | uint32_t(divisionsX - 1) << 8;
            pixelField.SetIntValue(divisionsX - 1);
        }
        pixelField.Min = 0;
        pixelField.Max = divisionsX - 1;
        // Only a ramp is resized here. The codes are stored again at the new width in the start
        // colour's model, so the colours keep their model.
        if (table == 2) {
            MakeShownEntryEditable(palette, table, index);
            const Palette2Entry e = palette.Palette2[index];
            SetPaletteRampCodes(palette, index, e.StartColor >> 30, {e.StartColor, e.EndColor}, uint32_t(divisionsX));
        }
        redraw = 1;
        changed = 1;
    }
    if (pixelField.Changed != 0) {
        pixelField.Changed = 0;
        // Only pixel x changes; the y byte is left as it was.
        selection = (selection & 0xFFFF00FFu) | uint32_t(palette_wnd::Clamp(pixelX, 0, 255)) << 8;
        redraw = 1;
    }
    if (divisionPair.Changed != 0) {
        divisionPair.Changed = 0;
        divisionsX = palette_wnd::Clamp(divisionsX, 3, 256);
        divisionsY = palette_wnd::Clamp(divisionsY, 3, 256);
        // Each axis is brought inside its new size the same way as the single field; for example,
        // y 200 with 100 rows becomes 99.
        if (uint32_t(divisionsX) <= ((selection >> 8) & 0xFFu)) {
            selection = (selection & 0xFFFF00FFu) | uint32_t(divisionsX - 1) << 8;
            pixelPair.SetIntValue1(divisionsX - 1);
        }
        if (uint32_t(divisionsY) <= (selection & 0xFFu)) {
            selection = (selection & 0xFFFFFF00u) | uint32_t(divisionsY - 1);
            pixelPair.SetIntValue2(divisionsY - 1);
        }
        pixelPair.Min1 = pixelPair.Min2 = 0;
        pixelPair.Max1 = divisionsX - 1;
        pixelPair.Max2 = divisionsY - 1;
        // A quad is stored again at both new sizes, in corner 0's model.
        if (table == 3) {
            MakeShownEntryEditable(palette, table, index);
            const Palette4Entry e = palette.Palette4[index];
            SetPaletteQuadCodes(palette, index, e.CornerColors[0] >> 30, e.CornerColors, uint32_t(divisionsX),
                                uint32_t(divisionsY));
        }
        redraw = 1;
        changed = 1;
    }
    if (pixelPair.Changed != 0) {
        pixelPair.Changed = 0;
        // Both pixel bytes are taken from the pair; the table and entry bits are kept.
        selection = (selection & 0xFFFF0000u) | uint32_t(palette_wnd::Clamp(pixelX, 0, 255)) << 8 |
                    uint32_t(palette_wnd::Clamp(pixelY, 0, 255));
        redraw = 1;
    }
    // The colour editor gives plain RGB, so a model entry edited here becomes RGB in the slots it
    // changes.
    if (colorEditor.Changed) {
        colorEditor.Changed = false;
        const uint32_t c = colorEditor.Color & 0xFFFFFFu;
        MakeShownEntryEditable(palette, table, index);
        if (table == 1) {
            palette.Palette1[index] = c;
        } else if (table == 2) {
            const Palette2Entry e = palette.Palette2[index];
            // Slot 0 changes the start, slot 1 the end, and any other slot (2 from the batch
            // button) changes both ends.
            SetPaletteRampPreviewRGB(palette, index, editedSlot == 1 ? e.StartColor : c,
                                     editedSlot == 0 ? e.EndColor : c, e.Length);
        } else if (table == 3) {
            const Palette4Entry e = palette.Palette4[index];
            uint32_t corners[4] = {e.CornerColors[0], e.CornerColors[1], e.CornerColors[2], e.CornerColors[3]};
            // Slots 0..3 are the top-left, top-right, bottom-left and bottom-right corners. Slot 4
            // (batch), or any slot outside 0..3, sets all four.
            for (int32_t i = 0; i < 4; ++i)
                if (editedSlot == i || editedSlot < 0 || editedSlot > 3) corners[i] = c;
            SetPaletteQuadPreviewRGB(palette, index, corners[0], corners[1], corners[2], corners[3], e.StripWidth,
                                     e.StripHeight);
        }
        redraw = 1;
        changed = 1;
    }
    if (hsvlEditor.Changed) {
        hsvlEditor.Changed = false;
        const uint32_t code = hsvlEditor.PackedCode();
        // An entry shown without a strip is plain RGB: not one to change here.
        if (table == 2 && (ShownRampEntry(palette, index).StartColor >> 30) != 0) {
            const Palette2Entry e = palette.Palette2[index];
            const uint32_t codes[2] = {editedSlot == 1 ? e.StartColor : code, editedSlot == 0 ? e.EndColor : code};
            // The entry keeps its start colour's model. Only the components of each code are read.
            SetPaletteRampCodes(palette, index, e.StartColor >> 30, codes, e.Length);
            changed = 1;
        } else if (table == 3 && (ShownQuadEntry(palette, index).CornerColors[0] >> 30) != 0) {
            const Palette4Entry e = palette.Palette4[index];
            uint32_t codes[4] = {e.CornerColors[0], e.CornerColors[1], e.CornerColors[2], e.CornerColors[3]};
            for (int32_t i = 0; i < 4; ++i)
                if (editedSlot == i || editedSlot < 0 || editedSlot > 3) codes[i] = code;
            SetPaletteQuadCodes(palette, index, e.CornerColors[0] >> 30, codes, e.StripWidth, e.StripHeight);
            changed = 1;
        }
        redraw = 1;
    }
}

bool QRKWPaletteWnd::HandleInput(CQRKInputMgr& input, QDXPalette& palette, tagPOINT p) {
    using palette_wnd::In;
    // Presses are peeked, not taken, so other windows can still see a click that this one ignores.
    const bool pressed = input.PeekPressed(editor_input::kLeftButton);
    const bool dbl = input.PeekDouble(editor_input::kLeftButton);
    const bool left = pressed || dbl;

    // The close button, or a double click in the grid, ends the editor. The button press is taken
    // so it acts only once.
    if ((left && In(p, 530, 629, 570, 594)) || (dbl && palette_wnd::InGrid(p))) {
        input.TakePressedOrDouble(editor_input::kLeftButton);
        CloseEditor();
        return true;
    }
    const bool rightPressed = input.PeekPressed(1);
    // A left or right press in the grid selects that cell. The table bits are kept and the pixel
    // bytes cleared; for example, cell 40 in table 1 gives 0x40280000.
    if ((left || rightPressed) && palette_wnd::InGrid(p)) {
        const uint32_t entry = palette_wnd::CellAt(p);
        if (entry != EntryOf(selection)) {
            selection = (selection & 0xFC000000u) | entry << 16;
            redraw = 1;
            if (TableOf(selection) == 1) colorEditor.SetColor(palette.ResolveColor(selection));
        }
    }
    if (left) {
        // The model button acts only with Ctrl held. Without Ctrl, a click on it falls through to
        // none of these branches.
        if (In(p, 350, 469, 424, 448) && input.IsModifierDown(editor_input::kCtrl)) {
            CycleModel(palette);
        } else if (In(p, 470, 519, 424, 448)) {
            const uint32_t table = TableOf(selection);
            const uint32_t next = table == 1 ? 2 : table == 2 ? 3 : 1;
            selection = next << 30 | (selection & 0x3FFFFFFFu);
            redraw = 1;
            // For ramps and quads the colour editor is a popup opened from a swatch. Draw shows it
            // again inline for table 1.
            if (next != 1) colorEditor.ShowWindow(false);
        } else if (In(p, 520, 629, 424, 448)) {
            LaunchPreview(palette);
        } else if (!In(p, 350, 629, 424, 448)) {
            // Clicks outside the row of buttons go to the swatches and strips of the shown table.
            HandleZones(palette, p);
        }
    }
    // The right-clicked cell is kept as the target for the log's answer, and the log opens at the
    // click's screen position.
    if (rightPressed && palette_wnd::InGrid(p)) {
        targetCell = palette_wnd::CellAt(p);
        tagPOINT screen{};
        GetScreenPos(&screen);
        m_scene.colorLogWnd.BuildRows(this, screen.x + p.x, screen.y + p.y, palette, copyBuffer);
    }
    const bool ctrl = input.IsModifierDown(editor_input::kCtrl);
    // Ctrl+C and Ctrl+V are taken even while the shell is busy, but they act only when its busy
    // count is 0.
    if (ctrl && input.PeekPressed(editor_input::kC)) {
        input.TakePressed(editor_input::kC);
        if (m_scene.Shell().BusyCount() == 0) Copy(palette);
    }
    if (ctrl && input.PeekPressed(editor_input::kV)) {
        input.TakePressed(editor_input::kV);
        // A paste needs slot 0 filled; the other slots may be empty.
        if (m_scene.Shell().BusyCount() == 0 && !palette_wnd::IsEmptySlot(copyBuffer[0])) Paste(palette);
    }
    return false;
}

void QRKWPaletteWnd::HandleZones(QDXPalette& palette, tagPOINT p) {
    using palette_wnd::In;
    const uint32_t table = TableOf(selection);
    const uint32_t index = EntryOf(selection);
    if (table == 2) {
        // Zones follow the shown entry, so an entry without a strip behaves like the black 8-long
        // default.
        const Palette2Entry e = ShownRampEntry(palette, index);
        if (In(p, 10, 409, 480, 509)) {
            if (e.Length == 0) return;
            // The strip is drawn 400 pixels wide from x = 10. For example, a click at x = 210 on
            // an 8-long ramp gives d = 200 and pixel 4.
            const uint32_t x = palette_wnd::PixelOf(p.x - 10, e.Length, 400);
            selection = (selection & 0xFFFF00FFu) | x << 8;
            pixelX = int32_t(x);
            pixelField.SetIntValue(pixelX);
            redraw = 1;
        } else if (In(p, 425, 524, 570, 594)) {
            // Batch uses slot 2, which TakeFieldChanges applies to both ends; the editor opens
            // showing the start colour.
            OpenSlotEditor(e.StartColor, 2, 425, 465, palette_wnd::kBatchLabel);
        } else if (In(p, 10, 59, 515, 539)) {
            OpenSlotEditor(e.StartColor, 0, 10, 355, palette_ui::kRampCaptions[0]);
        } else if (In(p, 360, 409, 515, 539)) {
            OpenSlotEditor(e.EndColor, 1, 360, 355, palette_ui::kRampCaptions[1]);
        }
    } else if (table == 3) {
        const Palette4Entry e = ShownQuadEntry(palette, index);
        if (In(p, 60, 219, 425, 584)) {
            if (e.StripWidth == 0) return;
            // The quad is drawn 160 x 160 from (60, 425). For example, a click at (140, 505) on an
            // 8 x 8 quad gives pixel (4, 4).
            const uint32_t x = palette_wnd::PixelOf(p.x - 60, e.StripWidth, 160);
            const uint32_t y = palette_wnd::PixelOf(p.y - 425, e.StripHeight, 160);
            selection = (selection & 0xFFFF0000u) | x << 8 | y;
            pixelX = int32_t(x);
            pixelY = int32_t(y);
            pixelPair.SetIntValue1(pixelX);
            pixelPair.SetIntValue2(pixelY);
            redraw = 1;
        } else if (In(p, 425, 524, 570, 594)) {
            // Slot 4 sets all four corners, starting from corner 0's colour.
            OpenSlotEditor(e.CornerColors[0], 4, 425, 465, palette_wnd::kBatchLabel);
        } else if (In(p, 10, 59, 425, 449)) {
            OpenSlotEditor(e.CornerColors[0], 0, 10, 295, palette_ui::kQuadCaptions[0]);
        } else if (In(p, 220, 269, 425, 449)) {
            OpenSlotEditor(e.CornerColors[1], 1, 220, 295, palette_ui::kQuadCaptions[1]);
        } else if (In(p, 10, 59, 560, 584)) {
            OpenSlotEditor(e.CornerColors[2], 2, 10, 295, palette_ui::kQuadCaptions[2]);
        } else if (In(p, 220, 269, 560, 584)) {
            OpenSlotEditor(e.CornerColors[3], 3, 220, 295, palette_ui::kQuadCaptions[3]);
        }
    }
}

// The edited slot is kept for TakeFieldChanges, which applies whatever the opened editor reports
// to that slot.
void QRKWPaletteWnd::OpenSlotEditor(uint32_t code, int32_t slot, int32_t x, int32_t y, const char* caption) {
    editedSlot = slot;
    IQRKWnd* opened = nullptr;
    // Model bits of 0 mean plain RGB and open the colour editor. Otherwise the HSV/HSL/HSLY editor
    // opens with model 0, 1 or 2.
    if ((code >> 30) == 0) {
        colorEditor.SetColor(code);
        colorEditor.SetLabel(caption);
        opened = &colorEditor;
    } else {
        hsvlEditor.Model = int32_t(code >> 30) - 1;
        hsvlEditor.Redraw = true;
        int32_t hue = 0;
        uint16_t saturation = 0, level = 0;
        // The code is split into its hue, saturation and third component for the editor's fields.
        UnpackColorSpaceValue(code, &hue, &saturation, &level);
        hsvlEditor.SetValues(hue, saturation, level, 0);
        hsvlEditor.SetLabel(caption);
        opened = &hsvlEditor;
    }
    opened->MoveWindow(x, y);
    opened->ShowWindow(true);
    opened->SetFocus();
}

void QRKWPaletteWnd::CycleModel(QDXPalette& palette) {
    const uint32_t table = TableOf(selection);
    const uint32_t index = EntryOf(selection);
    // A shown default is written first, so the cycle starts from the black 8-long entry that the
    // user sees.
    MakeShownEntryEditable(palette, table, index);
    if (table == 2) {
        const Palette2Entry e = palette.Palette2[index];
        const uint32_t codes[2] = {palette_wnd::NextModelCode(e.StartColor),
                                   palette_wnd::NextModelCode((e.EndColor & 0x3FFFFFFFu) | (e.StartColor & 0xC0000000u))};
        SetPaletteRampCodes(palette, index, codes[0] >> 30, codes, e.Length);
    } else if (table == 3) {
        const Palette4Entry e = palette.Palette4[index];
        // All four corners are read under corner 0's model.
        const uint32_t model = e.CornerColors[0] & 0xC0000000u;
        uint32_t codes[4];
        for (int32_t i = 0; i < 4; ++i)
            codes[i] = palette_wnd::NextModelCode((e.CornerColors[i] & 0x3FFFFFFFu) | model);
        SetPaletteQuadCodes(palette, index, codes[0] >> 30, codes, e.StripWidth, e.StripHeight);
    } else {
        return;
    }
    // The entry's colours are stored anew: a change like any other, and the
    // objects that use the entry are drawn again.
    changed = 1;
    // The objects that use this entry are invalidated at once, without waiting for the close.
    m_scene.document.InvalidatePaletteUsers(selection);
    redraw = 1;
}

// Copies what the user sees into four slots. Slots the table lacks are marked empty, which Paste
// uses to spread a smaller copy over a larger entry.
void QRKWPaletteWnd::Copy(const QDXPalette& palette) {
    const uint32_t index = EntryOf(selection);
    switch (TableOf(selection)) {
    case 1:
        copyBuffer[0] = palette.Palette1[index];
        copyBuffer[1] = copyBuffer[2] = copyBuffer[3] = kEmptySlot;
        break;
    case 2: {
        // What the user sees: an entry without a strip copies as black.
        const Palette2Entry e = ShownRampEntry(palette, index);
        copyBuffer[0] = e.StartColor;
        copyBuffer[1] = e.EndColor;
        copyBuffer[2] = copyBuffer[3] = kEmptySlot;
        break;
    }
    case 3: {
        const Palette4Entry e = ShownQuadEntry(palette, index);
        for (int32_t i = 0; i < 4; ++i) copyBuffer[i] = e.CornerColors[i];
        break;
    }
    default: break;
    }
}

void QRKWPaletteWnd::Paste(QDXPalette& palette) {
    using palette_wnd::IsEmptySlot;
    const uint32_t index = EntryOf(selection);
    // Slot 0's model is used for every pasted code. The other codes' own model bits are not read
    // by the setters.
    const uint32_t model = copyBuffer[0] >> 30;
    // The selection's reference is pushed to the log before the entry changes.
    m_scene.colorLogWnd.PushColorReference(palette, selection);
    MakeShownEntryEditable(palette, TableOf(selection), index);
    switch (TableOf(selection)) {
    case 1: {
        // A model code is decoded to its shown colour, because a single colour stores plain RGB.
        const uint32_t colour = DecodeColorSpaceColor(copyBuffer[0]) & 0xFFFFFFu;
        palette.Palette1[index] = colour;
        colorEditor.SetColor(colour);
        break;
    }
    case 2: {
        // A single-colour copy fills both ends; the length comes from the stored entry.
        const uint32_t right = IsEmptySlot(copyBuffer[1]) ? copyBuffer[0] : copyBuffer[1];
        SetPaletteRampCodes(palette, index, model, {copyBuffer[0], right}, palette.Palette2[index].Length);
        break;
    }
    case 3: {
        uint32_t corners[4];
        // A full four-slot copy maps corner to corner. A ramp copy (A, B) becomes A on the left
        // column and B on the right, giving a left-to-right gradient. A single colour fills all
        // four corners.
        if (!IsEmptySlot(copyBuffer[2])) {
            for (int32_t i = 0; i < 4; ++i) corners[i] = IsEmptySlot(copyBuffer[i]) ? copyBuffer[0] : copyBuffer[i];
        } else if (!IsEmptySlot(copyBuffer[1])) {
            corners[0] = corners[2] = copyBuffer[0];
            corners[1] = corners[3] = copyBuffer[1];
        } else {
            corners[0] = corners[1] = corners[2] = corners[3] = copyBuffer[0];
        }
        const Palette4Entry& e = palette.Palette4[index];
        SetPaletteQuadCodes(palette, index, model, corners, e.StripWidth, e.StripHeight);
        break;
    }
    default: return;
    }
    redraw = 1;
    changed = 1;
}

void QRKWPaletteWnd::LaunchPreview(QDXPalette& palette) {
    // Pending changes are journalled first, with the text from before the editor opened.
    if (changed != 0) {
        changed = 0;
        RecordChange();
    }
    CStr_base<16384> now;
    palette.WriteText(now);
    // The current text is then journalled as a record of its own.
    m_scene.RecordEdit(journal::PaletteRecord(now.GetText()));
    const uint32_t table = TableOf(selection);
    const uint32_t index = EntryOf(selection);
    uint32_t model = 0;
    if (table == 1) {
        // The pixel bytes are trimmed the same way as on closing.
        selection &= 0xFFFF0000u;
    } else if (table == 2) {
        selection &= 0xFFFFFF00u;
        model = ShownRampEntry(palette, index).StartColor >> 30;
    } else if (table == 3) {
        model = ShownQuadEntry(palette, index).CornerColors[0] >> 30;
    }
    // Single colours and RGB entries go to the first preview window. Model entries go to the
    // second, with the model counted from 0.
    if (model == 0 || table == 1)
        m_scene.palettePreviewWnd.Open(selection);
    else
        m_scene.palettePreviewWnd2.OpenWithModel(selection, int32_t(model) - 1);
}

// ---------------------------------------------------------------------------
// Drawing

void QRKWPaletteWnd::DrawButton(int32_t x, int32_t y, int32_t w, int32_t h, const char* caption, int32_t tx,
                                int32_t ty, int32_t tw) {
    // Fill and frame need the raster library; the caption is drawn either way.
    if (IsRasterReady()) {
        m_cache.FillRectC(x, y, w, h, palette_wnd::kButtonFill);
        // Frame coordinates are in sixteenths of a pixel, on pixel centres. For example, x = 470
        // maps to 7528.
        DrawFrameRectOnSprite(m_cache, x * 16 + 8, y * 16 + 8, (x + w - 1) * 16 + 8, (y + h - 1) * 16 + 8, 16, 0, 0,
                              nullptr, 255);
    }
    m_scene.Host().GetTileFont().DrawRichTextA(caption, m_cache, tx, ty, tw, 21, 1, nullptr, nullptr, 128);
}

void QRKWPaletteWnd::Draw(QDXPalette& palette) {
    const uint32_t table = TableOf(selection);
    const uint32_t index = EntryOf(selection);
    // Filling and stretching happen only when the raster library is ready and the cache has an
    // image.
    const bool ready = IsRasterReady() && m_cache.HasImage();
    if (m_cache.HasImage()) m_scene.defaultFrame.DrawFrame(0, 0, m_cache, m_cache.GetWidth(), m_cache.GetHeight());
    // Table 0 uses the same caption as Palette1.
    DrawButton(470, 424, 50, 25, palette_wnd::kTableCaptions[table], 477, 426, 41);
    DrawButton(520, 424, 110, 25, palette_wnd::kPreviewCaption, 520, 426, 110);
    DrawButton(530, 570, 100, 25, palette_ui::kCloseCaption, 530, 570, 100);

    if (table <= 1) {
        // The inline colour editor is set up only when table 1 was not already on screen, so its
        // values are not reset on every redraw.
        if (shownTable != 1) {
            colorEditor.IsPopup = false;
            colorEditor.Redraw = true;
            colorEditor.ShowWindow(true);
            colorEditor.MoveWindow(50, 450);
            colorEditor.SetColor(palette.ResolveColor(selection));
            colorEditor.SetLabel(palette_ui::kSingleColourCaption);
        }
        if (ready) {
            // Each grid cell is filled with its Palette1 colour, row by row.
            for (uint32_t i = 0; i < palette_wnd::kGridCells; ++i)
                m_cache.FillRectC(kGridX + kCell * int32_t(i % kGridColumns), kGridY + kCell * int32_t(i / kGridColumns),
                                  kCell, kCell, palette.Palette1[i] & 0xFFFFFFu);
        }
        divisionField.ShowWindow(false);
        pixelField.ShowWindow(false);
        divisionPair.ShowWindow(false);
        pixelPair.ShowWindow(false);
    } else {
        const bool ramp = table == 2;
        // An entry without a strip (empty, or a document's entry whose strip
        // could not be made) is shown as a black entry of size 8, and stays
        // as it is in the palette until the user changes it.
        const Palette2Entry shownRamp = ShownRampEntry(palette, index);
        const Palette4Entry shownQuad = ShownQuadEntry(palette, index);
        const uint32_t first = ramp ? shownRamp.StartColor : shownQuad.CornerColors[0];
        // The model button's caption follows the first code's model, 0..3.
        DrawButton(350, 424, 120, 25, palette_wnd::kModelCaptions[first >> 30], 350, 426, 120);
        DrawButton(425, 570, 100, 25, palette_wnd::kBatchCaption, 440, 570, 70);
        // For ramps and quads the colour editor becomes a popup, shown only from a swatch.
        if (!colorEditor.IsPopup) {
            colorEditor.IsPopup = true;
            colorEditor.Redraw = true;
        }
        const QDXStripTable& strips = ramp ? palette.Palette2Strips : palette.Palette4Strips;
        if (ready) {
            // The grid is cleared to black first, so cells without a strip image stay black.
            m_cache.FillRectC(kGridX, kGridY, kGridColumns * kCell, kGridRows * kCell, 0);
            if (strips.IsMade()) {
                for (uint32_t i = 0; i < palette_wnd::kGridCells; ++i) {
                    const CSprite& strip = strips[i];
                    if (!strip.HasImage()) continue;
                    m_cache.DrawCopyStretched(kGridX + kCell * int32_t(i % kGridColumns),
                                              kGridY + kCell * int32_t(i / kGridColumns), kCell, kCell, strip, 0, 0,
                                              strip.GetWidth(), strip.GetHeight());
                }
            }
        }
        const CSprite& strip = strips[index];
        if (ramp) {
            const Palette2Entry& e = shownRamp;
            divisionField.ShowWindow(true);
            pixelField.ShowWindow(true);
            divisionPair.ShowWindow(false);
            pixelPair.ShowWindow(false);
            // Sizes above 256 show as 256. The division value is written back from the entry on
            // every draw, so the fields follow the selection.
            const int32_t width = palette_wnd::ShownSize(e.Length);
            divisionsX = width;
            divisionField.SetIntValue(divisionsX);
            pixelField.Min = 0;
            pixelField.Max = width > 0 ? width - 1 : 0;
            pixelX = int32_t((selection >> 8) & 0xFFu);
            // For example, width 8 with pixel x 12 moves the selection to x 7.
            if (pixelX >= width) {
                pixelX = width > 0 ? width - 1 : 0;
                selection = (selection & 0xFFFF00FFu) | uint32_t(pixelX) << 8;
            }
            pixelField.SetIntValue(pixelX);
            if (ready) {
                if (strip.HasImage())
                    m_cache.DrawCopyStretched(10, 480, 400, 30, strip, 0, 0, strip.GetWidth(), strip.GetHeight());
                else
                    m_cache.FillRectC(10, 480, 400, 30, 0);
                m_cache.FillRectC(10, 515, 50, 25, DecodeColorSpaceColor(e.StartColor));
                m_cache.FillRectC(360, 515, 50, 25, DecodeColorSpaceColor(e.EndColor));
                // This shows the resolved colour of the selected pixel.
                m_cache.FillRectC(430, 530, 200, 25, palette.ResolveColor(selection));
            }
        } else {
            const Palette4Entry& e = shownQuad;
            divisionPair.ShowWindow(true);
            pixelPair.ShowWindow(true);
            divisionField.ShowWindow(false);
            pixelField.ShowWindow(false);
            const int32_t width = palette_wnd::ShownSize(e.StripWidth);
            const int32_t height = palette_wnd::ShownSize(e.StripHeight);
            divisionsX = width;
            divisionsY = height;
            divisionPair.SetIntValue1(width);
            divisionPair.SetIntValue2(height);
            pixelPair.Min1 = pixelPair.Min2 = 0;
            pixelPair.Max1 = width > 0 ? width - 1 : 0;
            pixelPair.Max2 = height > 0 ? height - 1 : 0;
            // Both pixel bytes are brought inside the shown sizes and written back into the
            // selection.
            pixelX = palette_wnd::Clamp(int32_t((selection >> 8) & 0xFFu), 0, width > 0 ? width - 1 : 0);
            pixelY = palette_wnd::Clamp(int32_t(selection & 0xFFu), 0, height > 0 ? height - 1 : 0);
            selection = (selection & 0xFFFF0000u) | uint32_t(pixelX) << 8 | uint32_t(pixelY);
            pixelPair.SetIntValue1(pixelX);
            pixelPair.SetIntValue2(pixelY);
            if (ready) {
                if (strip.HasImage())
                    m_cache.DrawCopyStretched(60, 425, 160, 160, strip, 0, 0, strip.GetWidth(), strip.GetHeight());
                else
                    m_cache.FillRectC(60, 425, 160, 160, 0);
                // The corner swatches, in the same order as CornerColors: top-left, top-right,
                // bottom-left, bottom-right.
                static constexpr int32_t kSwatches[4][2] = {{10, 425}, {220, 425}, {10, 560}, {220, 560}};
                for (int32_t i = 0; i < 4; ++i)
                    m_cache.FillRectC(kSwatches[i][0], kSwatches[i][1], 50, 25,
                                      DecodeColorSpaceColor(e.CornerColors[i]));
                m_cache.FillRectC(325, 570, 100, 25, palette.ResolveColor(selection));
            }
        }
    }

    if (ready) {
        // The cursor: a black frame 3 pixels thick under a white one, on the
        // pixel centres around the cell; an entry past the grid has it
        // outside, clipped away.
        const int32_t row = int32_t(index) / kGridColumns, column = int32_t(index) % kGridColumns;
        // 256 sixteenths are one 16-pixel cell. For example, column 1 of row 0 gives a left edge
        // of 392 (24.5 pixels) and a right edge of 616 (38.5 pixels).
        const int32_t left = (8 * 16 + 8) + 256 * column, top = (4 * 16 + 8) + 256 * row;
        const int32_t right = (22 * 16 + 8) + 256 * column, bottom = (18 * 16 + 8) + 256 * row;
        // The black frame, 48 sixteenths thick, is drawn first; the white one, 16 thick, is drawn
        // over its middle.
        for (const auto& [thickness, colour] : {std::pair<int32_t, uint32_t>{48, 0x000000u}, {16, 0xFFFFFFu}})
            DrawFrameRect(m_cache, kGridX, kGridY, kGridColumns * kCell, kGridRows * kCell, left, top, right, bottom,
                          thickness, colour, 0, nullptr, 255);
    }
    // Table 0 (no table) is drawn as Palette1; 0 would mean "just opened".
    shownTable = table == 0 ? 1 : int32_t(table);
    // The next frame draws again only after a change sets redraw.
    redraw = 0;
    Invalidate();
}

// ---------------------------------------------------------------------------

void SC_Main::ClosePaletteEditors() {
    // The main editor is closed only when shown, since closing records its changes and answers its
    // request; both previews are always asked to close.
    if (paletteWnd.IsShown()) paletteWnd.CloseEditor();
    palettePreviewWnd.CloseEditor();
    palettePreviewWnd2.CloseEditor();
}
