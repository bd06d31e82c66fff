// The palette preview editors' frame: base processing, the close button, the
// live apply (a change is written into the palette at most once every ten
// frames; a change made in between waits for the next turn), the reload of
// the editors from the entry, and the drawing on a frame that did either.
//
// While shown, a preview editor holds the dialog's busy count, so that New,
// Open and a dropped document wait until it is closed; and it applies only
// while shown, so that nothing reaches a document it was not opened on.
//
// An entry without a strip is shown, as in the palette editor, as a black
// entry of size 8; the first apply writes it so before the change.
#include <type_traits>

#include "document/model/QDXPalette.h"
#include "editor/Scene.h"
#include "editor/fields/ColorLogSelectWindow.h"
#include "editor/panels/FrameRect.h"
#include "editor/subeditors/PaletteCaptions.h"
#include "editor/subeditors/PaletteStrips.h"
#include "editor/subeditors/PaletteWnd.h"
#include "host/text/TileFont.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace palette_preview_wnd {

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
using palette_ui::EntryOf;
using palette_ui::TableOf;

// The colour slots a table shows: 1, 2 or 4 (none for no table).
inline int32_t SlotCount(uint32_t table) noexcept { return table == 1 ? 1 : table == 2 ? 2 : table == 3 ? 4 : 0; }
// Table 1 takes the single-colour caption, table 2 a ramp caption and any other table a quad
// caption. ShowSlots asks only for slots below SlotCount, so slot stays inside the array it
// indexes.
inline const char* SlotCaption(uint32_t table, int32_t slot) noexcept {
    return table == 1 ? palette_ui::kSingleColourCaption
           : table == 2 ? palette_ui::kRampCaptions[slot]
                        : palette_ui::kQuadCaptions[slot];
}

}  // namespace palette_preview_wnd

template <class Editor>
QRKWPalettePreviewFrame<Editor>::QRKWPalettePreviewFrame(SC_Main& scene)
    : m_scene(scene), editors{Editor(scene), Editor(scene), Editor(scene), Editor(scene)} {}

template <class Editor>
void QRKWPalettePreviewFrame<Editor>::Setup() {
    paletteRef = 0;
    countdown = 0;
    // The reference starts at table 1, entry 0 (0x40000000 >> 30 is 1, and bits 16-25 are 0).
    // reload makes the next active frame load that entry and lay out the slots.
    paletteRef = 0x40000000u;
    reload = 1;
    // Only colour editors have a palette mode. An editor already in it is left alone; every other
    // editor loses palette choice and is redrawn.
    if constexpr (std::is_same_v<Editor, QRKWColorWnd>) {
        for (QRKWColorWnd& e : editors) {
            if (e.Mode == QRKWColorWnd::kModePalette) continue;
            e.AllowPalette = false;
            e.Redraw = true;
        }
    }
}

template <class Editor>
bool QRKWPalettePreviewFrame<Editor>::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                                                CQRKWndMgr* manager, IQRKWnd* relative, int32_t linkType,
                                                uint32_t drawMode, uint32_t focusRouting, bool visible,
                                                uint8_t level) {
    // The frame's own window is made first, since the editors are created as its children.
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    for (int32_t k = 0; k < 4; ++k) {
        // Editor k sits at (5, 5 + 100k), so the slots stack 100 pixels apart. Only the first
        // starts visible, until the first reload runs ShowSlots.
        if (!editors[size_t(k)].NewWindow(5, 5 + 100 * k, 190, 100, manager, this, kQRKLinkChild,
                                          palette_preview_wnd::kCopy, 0, k == 0, 128)) {
            Close();
            return false;
        }
    }
    countdown = 0;
    reload = 1;
    justClosed = 0;
    return true;
}

template <class Editor>
bool QRKWPalettePreviewFrame<Editor>::ShowWindow(bool shown) {
    // Field interactions end before hiding, so nothing in progress carries over into a hidden
    // frame.
    if (!shown)
        for (Editor& editor : editors) editor.EndFieldInteractions();
    const bool answer = CQRKWnd::ShowWindow(shown);
    // The busy count follows m_visible as the base call left it, not the shown argument that was
    // requested.
    if (m_visible)
        m_busy.Raise(m_scene.Shell());
    else
        m_busy.Lower();
    return answer;
}

template <class Editor>
void QRKWPalettePreviewFrame<Editor>::Open(uint32_t reference) {
    // The reference is set before showing. The reload itself happens on the next active frame, not
    // here.
    paletteRef = reference;
    reload = 1;
    ShowWindow(true);
    SetFocus();
}

template <class Editor>
void QRKWPalettePreviewFrame<Editor>::HideForPaletteEditor() {
    // Pending edits are written first, since a hidden frame applies nothing. Unlike CloseEditor,
    // this does not move focus.
    if (!m_visible) return;
    Flush();
    ShowWindow(false);
    justClosed = 1;
}

template <class Editor>
void QRKWPalettePreviewFrame<Editor>::CloseEditor() {
    if (!m_visible) return;
    Flush();
    m_scene.rootWnd.SetFocus();
    ShowWindow(false);
    justClosed = 1;
}

template <class Editor>
void QRKWPalettePreviewFrame<Editor>::Flush() {
    // All Changed flags are cleared, and if any was set, one Apply writes all four editors.
    // Without a document palette the flags are dropped and nothing is written.
    bool pending = false;
    for (Editor& e : editors) {
        if (e.Changed) pending = true;
        e.Changed = false;
    }
    QDXPalette* palette = m_scene.document.PaletteTables;
    if (pending && palette != nullptr) Apply(*palette);
}

template <class Editor>
void QRKWPalettePreviewFrame<Editor>::Apply(QDXPalette& palette) {
    // A ramp or quad without a strip is first made a black entry of size 8, so WriteEntry finds a
    // size to keep. Then the users of the reference are invalidated, and the current object and
    // the drawing window are asked to redraw.
    const uint32_t table = palette_ui::TableOf(paletteRef), index = palette_ui::EntryOf(paletteRef);
    MakeShownEntryEditable(palette, table, index);
    WriteEntry(palette, table, index);
    m_scene.document.InvalidatePaletteUsers(paletteRef);
    m_scene.RedrawObject(m_scene.objectWnd.currentObject.GetText(), m_scene.methodWnd.FactorIndex());
    m_scene.drawWnd.redrawRequest = 1;
}

template <class Editor>
void QRKWPalettePreviewFrame<Editor>::ShowSlots(uint32_t table) {
    // For example, table 2 shows editors 0 and 1 with ramp captions and hides 2 and 3, while table
    // 0 hides all four. Every editor is marked for redraw.
    const int32_t count = palette_preview_wnd::SlotCount(table);
    for (int32_t k = 0; k < 4; ++k) {
        Editor& e = editors[size_t(k)];
        if (k < count) {
            e.SetLabel(palette_preview_wnd::SlotCaption(table, k));
            e.ShowWindow(true);
        } else {
            e.ShowWindow(false);
        }
        e.Redraw = true;
    }
}

template <class Editor>
int32_t QRKWPalettePreviewFrame<Editor>::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse,
                                                 tagPOINT origin, bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    // The rest runs only on active frames. Each active frame ends the wait that a close reported
    // through justClosed.
    if (!m_active) return result;
    tagPOINT p = mouse;
    ParentToClient(&p);
    justClosed = 0;
    QDXPalette* palette = m_scene.document.PaletteTables;
    // Without a document palette nothing is applied or loaded. A pending reload waits for a frame
    // that has one.
    if (palette == nullptr) return result;

    // The close button covers x 90..189 and y 570..594, the 100 by 25 rectangle that Draw paints.
    // A press there on the focused frame is taken from the input, except while the colour log
    // window is open.
    if (m_visible && input != nullptr && focus == this && input->PeekPressed(0) && p.x >= 90 && p.x <= 189 &&
        p.y >= 570 && p.y <= 594 && !m_scene.colorLogWnd.IsVisible()) {
        input->TakePressed(0);
        CloseEditor();
    }

    bool draw = false;
    if (m_visible) {
        // Once the countdown reaches zero, the first changed editor found has its flag cleared,
        // the whole entry is applied and the countdown restarts. Flags still set on other editors
        // bring one more apply on a later turn.
        if (countdown > 0) --countdown;
        if (countdown == 0) {
            bool found = false;
            for (Editor& e : editors) {
                if (!e.Changed) continue;
                e.Changed = false;
                found = true;
                break;
            }
            if (found) {
                countdown = kApplyInterval;
                Apply(*palette);
                draw = true;
            }
        }
    }
    // The reload runs after any apply of the same frame, so the editors show what the palette now
    // holds.
    if (reload != 0) {
        const uint32_t table = palette_ui::TableOf(paletteRef);
        LoadEntry(*palette, table, palette_ui::EntryOf(paletteRef));
        ShowSlots(table);
        reload = 0;
        draw = true;
    }
    if (draw) Draw(*palette);
    return result;
}

template <class Editor>
void QRKWPalettePreviewFrame<Editor>::Draw(const QDXPalette& palette) {
    // Without a cache image, nothing is drawn and nothing is invalidated.
    if (!m_cache.HasImage()) return;
    m_scene.defaultFrame.DrawFrame(0, 0, m_cache, m_cache.GetWidth(), m_cache.GetHeight());
    const uint32_t table = palette_ui::TableOf(paletteRef);
    const uint32_t index = palette_ui::EntryOf(paletteRef);
    // The strips and the button face need the raster library; the caption is drawn either way.
    if (IsRasterReady()) {
        // A ramp strip is stretched into 180 by 30 at (10, 230), and a quad strip into 160 by 160
        // at (20, 410). A missing strip leaves that area black. Tables 0 and 1 show no strip.
        if (table == 2) {
            const CSprite& strip = palette.Palette2Strips[index];
            if (strip.HasImage())
                m_cache.DrawCopyStretched(10, 230, 180, 30, strip, 0, 0, strip.GetWidth(), strip.GetHeight());
            else
                m_cache.FillRectC(10, 230, 180, 30, 0);
        } else if (table == 3) {
            const CSprite& strip = palette.Palette4Strips[index];
            if (strip.HasImage())
                m_cache.DrawCopyStretched(20, 410, 160, 160, strip, 0, 0, strip.GetWidth(), strip.GetHeight());
            else
                m_cache.FillRectC(20, 410, 160, 160, 0);
        }
        m_cache.FillRectC(90, 570, 100, 25, 0xE0E0E0u);
        // The corners are the button's pixel edges, 90..189 and 570..594, times 16 plus 8, in the
        // scale of the 16 that follows them.
        DrawFrameRectOnSprite(m_cache, 90 * 16 + 8, 570 * 16 + 8, 189 * 16 + 8, 594 * 16 + 8, 16, 0, 0, nullptr, 255);
    }
    m_scene.Host().GetTileFont().DrawRichTextA(palette_ui::kCloseCaption, m_cache, 90, 570, 100, 21, 1,
                                               nullptr, nullptr, 128);
    Invalidate();
}

template class QRKWPalettePreviewFrame<QRKWColorWnd>;
template class QRKWPalettePreviewFrame<QRKWHSVLWnd>;

// ---------------------------------------------------------------------------
// The colour editors' preview: plain RGB entries and Palette1.

void QRKWPalettePreviewEditWnd::WriteEntry(QDXPalette& palette, uint32_t table, uint32_t index) {
    const auto colour = [this](int32_t k) { return editors[size_t(k)].Color & 0xFFFFFFu; };
    // Table 1 stores the colour. Tables 2 and 3 rebuild the strip and keep the entry's width, or
    // width and height; Apply has set these to 8 for an entry that had no strip. Table 0 writes
    // nothing.
    if (table == 1) {
        palette.Palette1[index] = colour(0);
    } else if (table == 2) {
        SetPaletteRampPreviewRGB(palette, index, colour(0), colour(1), palette.Palette2[index].Length);
    } else if (table == 3) {
        const Palette4Entry& e = palette.Palette4[index];
        SetPaletteQuadPreviewRGB(palette, index, colour(0), colour(1), colour(2), colour(3), e.StripWidth,
                                 e.StripHeight);
    }
}

void QRKWPalettePreviewEditWnd::LoadEntry(const QDXPalette& palette, uint32_t table, uint32_t index) {
    // A Palette1 value of a document may be a model colour: it is shown as
    // the colour it stands for.
    const auto shown = [](uint32_t code) { return (code >> 30) == 0 ? code : DecodeColorSpaceColor(code); };
    if (table == 1) {
        editors[0].SetColor(shown(palette.Palette1[index]));
    } else if (table == 2) {
        // A ramp without a strip loads as two black colours.
        const Palette2Entry e = ShownRampEntry(palette, index);
        editors[0].SetColor(e.StartColor);
        editors[1].SetColor(e.EndColor);
    } else if (table == 3) {
        const Palette4Entry e = ShownQuadEntry(palette, index);
        for (int32_t k = 0; k < 4; ++k) editors[size_t(k)].SetColor(e.CornerColors[k]);
    }
}

// ---------------------------------------------------------------------------
// The HSV/L/Y editors' preview: Palette2 and Palette4 entries in a model.

void QRKWPalettePreviewEditWnd2::OpenWithModel(uint32_t reference, int32_t colourModel) {
    // The editors take the model before Open, so the reload that follows fills editors already in
    // that model. model is kept for WriteEntry.
    for (QRKWHSVLWnd& e : editors) {
        e.Model = colourModel;
        e.Redraw = true;
    }
    model = colourModel;
    Open(reference);
}

void QRKWPalettePreviewEditWnd2::WriteEntry(QDXPalette& palette, uint32_t table, uint32_t index) {
    // The fields keep saturation and level in 0..256 and the hue in
    // -1023..1023; anything else is refused by the setter.
    const auto s = [this](int32_t k) { return uint16_t(editors[size_t(k)].Saturation); };
    const auto l = [this](int32_t k) { return uint16_t(editors[size_t(k)].Level); };
    const auto h = [this](int32_t k) { return editors[size_t(k)].Hue; };
    // Model 0 writes HSV, 1 writes HSL and any other value writes HSY, each keeping the entry's
    // current size. These editors do not write table 1.
    if (table == 2) {
        const uint32_t w = palette.Palette2[index].Length;
        switch (model) {
        case 0: SetPaletteRampPreviewHSV(palette, index, h(0), s(0), l(0), h(1), s(1), l(1), w); break;
        case 1: SetPaletteRampPreviewHSL(palette, index, h(0), s(0), l(0), h(1), s(1), l(1), w); break;
        default: SetPaletteRampPreviewHSY(palette, index, h(0), s(0), l(0), h(1), s(1), l(1), w); break;
        }
    } else if (table == 3) {
        const uint32_t w = palette.Palette4[index].StripWidth, ht = palette.Palette4[index].StripHeight;
        switch (model) {
        case 0:
            SetPaletteQuadPreviewHSV(palette, index, h(0), s(0), l(0), h(1), s(1), l(1), h(2), s(2), l(2), h(3), s(3),
                                     l(3), w, ht);
            break;
        case 1:
            SetPaletteQuadPreviewHSL(palette, index, h(0), s(0), l(0), h(1), s(1), l(1), h(2), s(2), l(2), h(3), s(3),
                                     l(3), w, ht);
            break;
        default:
            SetPaletteQuadPreviewHSY(palette, index, h(0), s(0), l(0), h(1), s(1), l(1), h(2), s(2), l(2), h(3), s(3),
                                     l(3), w, ht);
            break;
        }
    }
}

void QRKWPalettePreviewEditWnd2::LoadEntry(const QDXPalette& palette, uint32_t table, uint32_t index) {
    // Each stored code is split into hue, saturation and level for one editor.
    const auto load = [](QRKWHSVLWnd& e, uint32_t code) {
        int32_t hue = 0;
        uint16_t saturation = 0, level = 0;
        UnpackColorSpaceValue(code, &hue, &saturation, &level);
        e.SetValues(hue, saturation, level, 0);
    };
    // Only ramps and quads are loaded; on table 1 the editors keep their current values.
    if (table == 2) {
        const Palette2Entry e = ShownRampEntry(palette, index);
        load(editors[0], e.StartColor);
        load(editors[1], e.EndColor);
    } else if (table == 3) {
        const Palette4Entry e = ShownQuadEntry(palette, index);
        for (int32_t k = 0; k < 4; ++k) load(editors[size_t(k)], e.CornerColors[k]);
    }
}
