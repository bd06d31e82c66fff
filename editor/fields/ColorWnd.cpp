// The colour editor's frame, in order: the colour log's answer (while this
// editor is its requester), a popup's closing, the clicks on the mode buttons,
// the palette line and the swatch, the hover over the buttons, the palette
// editor's follow-up, the fields' changes, the log update, the layout and the
// drawing. A value that changed by a pick, a mode button or a field goes to
// the colour log with this editor as its source, so a drag keeps one log entry
// up to date.
#include "editor/fields/ColorWnd.h"

#include "document/model/QDXPalette.h"
#include "editor/Scene.h"
#include "editor/fields/ColorLogSelectWindow.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "host/text/TileFont.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// Row labels (code page 932).
constexpr const char* kRowLabels[3][3] = {
    {"R(\x90\xd4)", "G(\x97\xce)", "B(\x90\xc2)"},  // 赤 緑 青
    {"H(\x90\x46)", "S(\x8d\xca)", "V(\x96\xbe)"},  // 色 彩 明
    {"H(\x90\x46)", "S(\x91\x4e)", "L(\x8b\x50)"},  // 色 鮮 輝
};
constexpr const char* kStripXLabel = "\x89\xa1\x8d\xc0\x95\x57";  // 横座標
constexpr const char* kStripYLabel = "\x8f\x63\x8d\xc0\x95\x57";  // 縦座標
// "[パレット選択]%c色:%d番"
constexpr const char* kPaletteLineFormat = "[\x83\x70\x83\x8c\x83\x62\x83\x67\x91\x49\x91\xf0]%c\x90\x46:%d\x94\xd4";

constexpr uint32_t kPaletteLineColour = 0xE0E0E0u;

// The mode button under (x, y) of the editor's own coordinates: 1 RGB, 2 HSV,
// 3 HSL, 4 palette, 0 none.
int32_t ButtonAt(tagPOINT p) noexcept {
    if (p.y < 4 || p.y > 19 || p.x < 50 || p.x >= 114) return 0;
    // Buttons are 16 pixels wide from x 50; for example, x 82 gives (82-50)/16+1 = 3, HSL. From x
    // 114 on, nothing is hit.
    return (p.x - 50) / 16 + 1;
}

}  // namespace

QRKWColorWnd::QRKWColorWnd(SC_Main& scene) : QRKWColourFieldsWnd(scene) {}

bool QRKWColorWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                             IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                             bool visible, uint8_t level) {
    if (!QRKWColourFieldsWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting,
                                        visible, level))
        return false;
    // A new window starts with no button highlighted.
    HoverButton = 0;
    return true;
}

// Setting a plain colour drops the palette reference and, in palette mode, falls back to RGB; it
// always returns true.
bool QRKWColorWnd::SetColor(uint32_t colour) {
    Color = colour;
    PaletteRef = 0;
    Redraw = true;
    if (Mode == kModePalette) Mode = kModeRGB;
    return true;
}

bool QRKWColorWnd::SetPaletteReference(uint32_t code, const QDXPalette& palette) {
    // Code 0 clears the reference and, in palette mode, falls back to RGB while keeping the
    // current colour.
    if (code == 0) {
        PaletteRef = 0;
        Redraw = true;
        if (Mode == kModePalette) Mode = kModeRGB;
        return true;
    }
    // Refused when palettes are not allowed here or when the code is not a palette reference.
    if (!AllowPalette || !IsPaletteReference(code)) return false;
    PaletteRef = code;
    // The resolved colour keeps this editor's alpha.
    Color = (Color & 0xFF000000u) | palette.ResolveColor(code);
    Mode = kModePalette;
    // With SavedColor cleared, a later switch to RGB, HSV or HSL keeps the resolved colour instead
    // of restoring an older one.
    SavedColor = 0;
    Redraw = true;
    return true;
}

// ---------------------------------------------------------------------------
// Helpers

void QRKWColorWnd::WriteBound(uint32_t colour, uint32_t reference) {
    // Either bound pointer may be null, and each is written on its own.
    if (BoundColor != nullptr) *BoundColor = colour;
    if (BoundRef != nullptr) *BoundRef = reference;
}

void QRKWColorWnd::WriteBoundColor(uint32_t colour) {
    if (BoundColor != nullptr) *BoundColor = colour;
}

uint32_t QRKWColorWnd::Resolve(uint32_t reference) const {
    const QDXPalette* palette = m_scene.document.PaletteTables;
    // Without palette tables every reference resolves to 0.
    return palette != nullptr ? palette->ResolveColor(reference) : 0;
}

bool QRKWColorWnd::PaletteEditorClosedOnUs() const {
    // Always false when palettes are not allowed here; otherwise asks the palette editor's request
    // about this editor's PaletteRef.
    return AllowPalette && m_scene.paletteWnd.request.AnswerWaitingFor(&PaletteRef);
}

bool QRKWColorWnd::OwnerHolds(uint32_t colour, uint32_t reference) const {
    // With a bound reference, only the reference is compared; otherwise the bound colour is, and
    // no binding at all counts as not holding the value.
    if (BoundRef != nullptr) return *BoundRef == reference;
    return BoundColor != nullptr && *BoundColor == colour;
}

tagPOINT QRKWColorWnd::LocalMouse(tagPOINT mouse) {
    ParentToClient(&mouse);
    if (IsPopup) {
        // A popup draws inside a 5-pixel frame, so the mouse is shifted to the content origin, the
        // same offset o used in Layout and DrawCache.
        mouse.x -= 5;
        mouse.y -= 5;
    }
    return mouse;
}

// ---------------------------------------------------------------------------
// The frame

int32_t QRKWColorWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) {
    // The fields process themselves as children, inside the base.
    int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active) return result;

    // Taken before the popup check: TakeLogAnswer moves the focus back here, which keeps
    // ClosePopupIfLeft from hiding the editor that just got a pick.
    bool toLog = TakeLogAnswer(result);
    // A popup that closes this frame skips everything else, including any log push the answer
    // asked for.
    if (ClosePopupIfLeft()) return result;
    if (!m_visible) return result;

    const tagPOINT local = LocalMouse(mouse);
    // A zero reference is replaced by the default, so palette mode always has something to
    // resolve.
    if (PaletteRef == 0) PaletteRef = kDefaultReference;

    // Clicks are handled only while this editor has the focus.
    if (input != nullptr && HasFocus() && HandleClicks(*input, local)) toLog = true;
    TrackHover(local);
    FollowPaletteEditor();
    if (TakeFieldChanges()) toLog = true;
    // At most one push per frame, made after all changes so that it holds the final value; because
    // it comes from this source, a drag keeps replacing the same entry.
    if (toLog) PushToLog();

    FinishFrame(drawFrame);
    return result;
}

bool QRKWColorWnd::TakeLogAnswer(int32_t& result) {
    QRKWColorLogSelectWindow<QRKWFrame>& log = m_scene.colorLogWnd;
    // Only the editor that opened the popup reads its marks.
    if (log.Requester != this) return false;
    QRKWFillIconList& list = log.GetList();
    bool picked = false;
    if (list.decided) {
        list.decided = false;
        const int32_t oldMode = Mode;
        // The value being replaced: the colour in RGB, HSV or HSL (made opaque when alpha is
        // hidden), or the reference in palette mode.
        const uint32_t before = oldMode < kModePalette ? (ShowAlpha ? Color : Color | 0xFF000000u) : PaletteRef;
        uint32_t value = 0;
        switch (log.GetPickedEntry(&value)) {
        case QRKWColorLogSelectWindow<QRKWFrame>::kPickColor:
            // A colour pick switches to RGB with the picked colour, alpha included, and clears the
            // bound reference.
            Mode = kModeRGB;
            Color = value;
            WriteBound(Color, 0);
            break;
        case QRKWColorLogSelectWindow<QRKWFrame>::kPickReference:
            // Without palette permission, a reference pick becomes its resolved colour in RGB
            // mode.
            if (AllowPalette) {
                PaletteRef = value;
                Mode = kModePalette;
            } else {
                Mode = kModeRGB;
            }
            // Alpha comes from the alpha field, not from the picked entry.
            Color = uint32_t(Components[3] & 0xFF) << 24 | Resolve(value);
            WriteBound(Color, Mode == kModePalette ? PaletteRef : 0);
            SavedColor = 0;
            break;
        default:
            break;
        }
        Redraw = true;
        // The replaced value goes below the picked one, which the log update
        // of this frame puts on top.
        log.PushColor(oldMode < kModePalette ? ColorLogColor(before) : ColorLogReference(before), this);
        // Clearing LastSource makes this frame's PushToLog insert the picked value above the old
        // one instead of overwriting it.
        log.LastSource = nullptr;
        Changed = true;
        // The request is answered: Requester is released, the focus comes back here and bit 0 of
        // the result is set.
        log.Requester = nullptr;
        SetFocus();
        result |= 1;
        picked = true;
    }
    // A cancel changes no value; it only releases the request and refocuses, and since it returns
    // false, no log push follows.
    if (list.cancelled) {
        list.cancelled = false;
        log.Requester = nullptr;
        SetFocus();
        result |= 1;
    }
    return picked;
}

bool QRKWColorWnd::ClosePopupIfLeft() {
    // Only a popup editor closes itself; the answer is whether it was hidden this frame.
    if (!IsPopup || m_manager == nullptr) return false;
    IQRKWnd* focused = m_manager->GetFocusWindow();
    // A focus still on the editor or inside it keeps it open.
    if (focused == this || (focused != nullptr && focused->IsDescendantOf(this))) return false;
    const QRKWColorLogSelectWindow<QRKWFrame>& log = m_scene.colorLogWnd;
    // So does a visible colour log that was opened for it.
    if (log.IsVisible() && log.Requester == this) return false;
    // Nor while the palette editor it opened is choosing for it.
    QRKWPaletteWnd& paletteEditor = m_scene.paletteWnd;
    if (AllowPalette && paletteEditor.IsVisible() && paletteEditor.request.IsFor(&PaletteRef)) return false;
    // Before hiding, any answer the palette editor left for this editor is applied; Changed is set
    // only when the owner did not already hold that value.
    if (AllowPalette && paletteEditor.request.TakeAnswer(&PaletteRef)) {
        Color = (Color & 0xFF000000u) | Resolve(PaletteRef);
        if (!OwnerHolds(Color, PaletteRef)) Changed = true;
        WriteBound(Color, PaletteRef);
    }
    ShowWindow(false);
    return true;
}

bool QRKWColorWnd::HandleClicks(CQRKInputMgr& input, tagPOINT p) {
    bool valueChanged = false;
    // Button 0 press or double click; each click that is handled is taken, so no other window sees
    // it.
    if (input.PeekPressedOrDouble(0)) {
        const int32_t button = ButtonAt(p);
        if (button >= 1 && button <= 3) {
            input.TakePressedOrDouble(0);
            // Leaving palette mode restores the colour saved on entering it, if any, and unbinds
            // the reference, which counts as a value change for the log.
            if (Mode == kModePalette) {
                if (SavedColor != 0) Color = SavedColor;
                WriteBound(Color, 0);
                Changed = true;
                valueChanged = true;
            }
            // Buttons 1, 2 and 3 set modes 0, 1 and 2.
            Mode = button - 1;
            Redraw = true;
        } else if (button == 4 && AllowPalette) {
            input.TakePressedOrDouble(0);
            if (Mode != kModePalette) {
                // Entering palette mode saves the current colour for the way back and shows the
                // reference's colour, with alpha kept.
                SavedColor = Color;
                Color = (Color & 0xFF000000u) | Resolve(PaletteRef);
                WriteBound(Color, PaletteRef);
                Changed = true;
                valueChanged = true;
            }
            Mode = kModePalette;
            Redraw = true;
        } else if (Mode == kModePalette && p.y >= 23 && p.y <= 45) {
            // The palette line opens the palette editor on this editor's
            // reference, which it writes back on closing.
            input.TakePressedOrDouble(0);
            m_scene.paletteWnd.OpenFor(&PaletteRef);
        }
    }
    // A button-1 press on the swatch (x 0..49, y 0..20) opens the colour log at the mouse position
    // with this editor as requester; without palette tables nothing opens.
    if (input.PeekPressed(1) && p.x >= 0 && p.x <= 49 && p.y >= 0 && p.y <= 20) {
        input.TakePressed(1);
        tagPOINT screen{};
        const QDXPalette* palette = m_scene.document.PaletteTables;
        if (palette != nullptr && CQRKWnd::GetMousePos(this, &screen))
            m_scene.colorLogWnd.BuildRows(this, screen.x, screen.y, *palette, m_scene.paletteWnd.copyBuffer);
    }
    return valueChanged;
}

void QRKWColorWnd::TrackHover(tagPOINT p) {
    // The same hit test as ButtonAt; a change of hover only asks for a redraw.
    const int32_t hover = (p.y >= 4 && p.y <= 19 && p.x >= 50 && p.x < 114) ? (p.x - 50) / 16 + 1 : 0;
    if (hover != HoverButton) {
        HoverButton = hover;
        m_drawPending = true;
    }
}

void QRKWColorWnd::FollowPaletteEditor() {
    if (PaletteEditorClosedOnUs()) {
        Redraw = true;
        // The strip position fields take the answered reference's X and Y bytes; the value itself
        // is taken up by TakeFieldChanges, which checks the same answer later in this frame.
        Components[1] = int32_t((PaletteRef >> 8) & 0xFF);
        Components[2] = int32_t(PaletteRef & 0xFF);
        return;
    }
    if (Mode != kModePalette) return;
    if (m_scene.paletteWnd.request.JustClosed() || m_scene.palettePreviewWnd.JustClosed() ||
        m_scene.palettePreviewWnd2.JustClosed()) {
        // The entry may have been edited: show and hand on its colour now.
        Color = uint32_t(Components[3] & 0xFF) << 24 | Resolve(PaletteRef);
        // Only the colour is handed on; the bound reference stays as it was.
        WriteBoundColor(Color);
        SavedColor = 0;
        m_drawPending = true;
    }
}

bool QRKWColorWnd::TakeFieldChanges() {
    bool any = false;
    // Every field's change mark is cleared, whether or not it was set.
    for (QRKWEditWnd1& field : Fields) {
        if (field.Changed != 0) any = true;
        field.Changed = 0;
    }
    // Nothing to do unless a field changed or the palette editor answered for this editor.
    if (!any && !PaletteEditorClosedOnUs()) return false;
    // Taking up the palette editor's answer alone: an owner that holds the
    // same reference already (the entry's colours may have changed, which
    // the palette editor journals itself) gets the colour, but no change to
    // commit: that would be an undo step that changes nothing.
    bool ownerChanged = true;
    const uint32_t c0 = uint32_t(Components[0]) & 0xFF, c1 = uint32_t(Components[1]) & 0xFF,
                   c2 = uint32_t(Components[2]) & 0xFF;
    const uint32_t alpha = (uint32_t(Components[3]) & 0xFF) << 24;
    switch (Mode) {
    case kModeHSV:
        // HSV and HSL take the raw field values, which the fields keep in range.
        Color = alpha | HSVToRGB(Components[0], Components[1], Components[2]);
        WriteBound(Color, 0);
        break;
    case kModeHSL:
        Color = alpha | HSLToRGB(Components[0], Components[1], Components[2]);
        WriteBound(Color, 0);
        break;
    case kModePalette:
        // The strip fields rewrite the reference's position bytes by kind: kind 2 keeps X in bits
        // 8..15, kind 3 keeps X and Y, and other kinds keep neither. For example, a kind-3
        // reference with X 4 and Y 2 ends in 0x0402.
        switch (PaletteRef >> 30) {
        case 2: PaletteRef = (PaletteRef & 0xFFFF0000u) | c1 << 8; break;
        case 3: PaletteRef = (PaletteRef & 0xFFFF0000u) | c1 << 8 | c2; break;
        default: PaletteRef &= 0xFFFF0000u; break;
        }
        Color = alpha | Resolve(PaletteRef);
        // Only when no field changed does an owner that already holds this value get no change to
        // commit.
        if (!any && OwnerHolds(Color, PaletteRef)) ownerChanged = false;
        WriteBound(Color, PaletteRef);
        SavedColor = 0;
        break;
    default:
        // RGB components are masked to a byte each; for example, 300 becomes 44.
        Color = alpha | c0 << 16 | c1 << 8 | c2;
        WriteBound(Color, 0);
        break;
    }
    if (ownerChanged) Changed = true;
    m_drawPending = true;
    return true;
}

void QRKWColorWnd::PushToLog() {
    // The same entry form as the value TakeLogAnswer replaces: an opaque colour when alpha is
    // hidden, or the reference in palette mode.
    const uint64_t entry = Mode < kModePalette ? ColorLogColor(ShowAlpha ? Color : Color | 0xFF000000u)
                                               : ColorLogReference(PaletteRef);
    m_scene.colorLogWnd.PushColor(entry, this);
}

void QRKWColorWnd::Layout() {
    const int32_t o = IsPopup ? 5 : 0;
    const int32_t w = m_width - 2 * o;
    for (int32_t i = 0; i < 4; ++i) {
        QRKWEditWnd1& field = Fields[i];
        // Fields stack below the 23-pixel header row, 25 pixels apart; the fourth is alpha.
        field.ResizeWindow(o, o + 23 + 25 * i, w, 23);
        field.BoundInt = &Components[i];
        field.BoundDouble = nullptr;
        field.BoundByte = nullptr;
        field.SetUnit(1);
    }
    QRKWEditWnd1& alpha = Fields[3];
    alpha.ShowWindow(ShowAlpha);
    alpha.SetLabel(kAlphaLabel);
    alpha.Min = 0;
    alpha.Max = 255;
    // The alpha field is shown only with ShowAlpha, but it always holds Color's alpha, so
    // TakeFieldChanges keeps it.
    Components[3] = int32_t(Color >> 24);
    alpha.SetIntValue(Components[3]);

    int32_t values[3] = {};
    if (Mode == kModePalette) {
        const QDXPalette* palette = m_scene.document.PaletteTables;
        const uint32_t kind = PaletteRef >> 30, entry = (PaletteRef >> 16) & 0x3FF;
        int32_t length = 0, height = 0;
        if (palette != nullptr && kind == 2) length = int32_t(palette->Palette2[entry].Length);
        if (palette != nullptr && kind == 3) {
            length = int32_t(palette->Palette4[entry].StripWidth);
            height = int32_t(palette->Palette4[entry].StripHeight);
        }
        // In palette mode field 0 is hidden and fields 1 and 2 become strip X and Y: X is shown
        // for kinds 2 and 3, Y only for kind 3, each bounded by the size minus one (0 for a size
        // of 0 or 1).
        Fields[0].ShowWindow(false);
        Fields[1].ShowWindow(kind == 2 || kind == 3);
        Fields[2].ShowWindow(kind == 3);
        Fields[1].SetLabel(kStripXLabel);
        Fields[2].SetLabel(kStripYLabel);
        Fields[1].Min = 0;
        Fields[1].Max = length > 1 ? length - 1 : 0;
        Fields[2].Min = 0;
        Fields[2].Max = height > 1 ? height - 1 : 0;
        Fields[1].SetStep(0.1);
        Fields[2].SetStep(0.1);
        values[1] = int32_t((PaletteRef >> 8) & 0xFF);
        values[2] = int32_t(PaletteRef & 0xFF);
    } else {
        // Ranges per mode: 255 for each RGB value, 359 for hue and 256 for the other HSV and HSL
        // values.
        static constexpr double kMax[3][3] = {{255, 255, 255}, {359, 256, 256}, {359, 256, 256}};
        if (Mode == kModeHSV) {
            RGBToHSV(Color, values[0], values[1], values[2]);
        } else if (Mode == kModeHSL) {
            RGBToHSL(Color, values[0], values[1], values[2]);
        } else {
            values[0] = int32_t((Color >> 16) & 0xFF);
            values[1] = int32_t((Color >> 8) & 0xFF);
            values[2] = int32_t(Color & 0xFF);
        }
        // Any mode other than HSV or HSL uses the RGB labels and ranges.
        const int32_t mode = Mode == kModeHSV || Mode == kModeHSL ? Mode : kModeRGB;
        for (int32_t i = 0; i < 3; ++i) {
            QRKWEditWnd1& field = Fields[i];
            field.ShowWindow(true);
            field.SetLabel(kRowLabels[mode][i]);
            field.Min = 0;
            field.Max = kMax[mode][i];
            // Field 0's step is left as it is; fields 1 and 2 go back to step 1 after palette mode
            // set them to 0.1.
            if (i > 0) field.SetStep(1);
        }
    }
    // Components are reloaded from Color, so a field edit is always converted from the stored
    // colour.
    for (int32_t i = 0; i < 3; ++i) {
        Fields[i].SetIntValue(values[i]);
        Components[i] = values[i];
    }
    Redraw = false;
}

void QRKWColorWnd::DrawCache() {
    // Without a cache surface there is nothing to draw into.
    if (m_cache.GetWidth() <= 0) return;
    const int32_t o = IsPopup ? 5 : 0;
    const int32_t w = m_width;
    CQRKTileFontCore& font = m_scene.Host().GetTileFont();
    if (IsRasterReady()) {
        if (IsPopup)
            m_scene.defaultFrame.Draw(0, 0, w, m_height, m_cache, 0, nullptr);
        else
            m_cache.FillRect(0, 0, w, m_height, kBackground);
        m_cache.FillRectC(o, o, 50, 21, Color);
        // Columns: 0 normal, 16 under the mouse, 32 the current mode; rows 32,
        // 48, 64 for RGB, HSV, HSL. The palette button: columns 48, 64, 80 in
        // row 48.
        for (int32_t b = 0; b < 3; ++b) {
            // The current mode's sprite wins over the hover sprite.
            const int32_t column = Mode == b ? 32 : HoverButton == b + 1 ? 16 : 0;
            m_cache.DrawCopy(o + 50 + 16 * b, o + 4, m_scene.parts, column, 32 + 16 * b, 16, 16);
        }
        if (AllowPalette) {
            const int32_t column = Mode == kModePalette ? 80 : HoverButton == 4 ? 64 : 48;
            m_cache.DrawCopy(o + 98, o + 4, m_scene.parts, column, 48, 16, 16);
        }
        // In palette mode the palette line below the header gets a light background.
        if (Mode == kModePalette) m_cache.FillRectC(o, o + 23, w - 2 * o, 23, kPaletteLineColour);
    }
    if (Mode == kModePalette) {
        CStr_base<64> line;
        // The kind digit comes from "0124" by the top two bits; for example, kind 3 shows 4.
        line.Format(kPaletteLineFormat, int32_t("0124"[PaletteRef >> 30]), int32_t((PaletteRef >> 16) & 0x3FF));
        font.DrawRichTextA(line.GetText(), m_cache, o + 5, o + 23, w - 2 * o - 10, 23, 1, nullptr, nullptr, 128);
    }
    CStr_base<64> caption;
    // The label's percent signs are doubled before it goes to the rich-text drawing.
    editfield::DoublePercents(Label.GetText(), caption);
    font.DrawRichTextA(caption.GetText(), m_cache, o + 116, o, w - 2 * o - 116, 23, 1, nullptr, nullptr, 128);
}
