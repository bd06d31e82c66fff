#pragma once
// QRKWPaletteWnd: the palette editor, and its two preview editors beside the
// right-hand column (QRKWPalettePreviewEditWnd with four colour editors,
// QRKWPalettePreviewEditWnd2 with four HSV/L/Y editors).
//
// The palette editor shows one palette table at a time as a grid of 39 x 26
// cells of 16 x 16 pixels, and the selected entry below it: its colours, its
// strip and its sizes. It selects an entry (and a pixel of a multi-colour
// entry's strip) for the colour editor that opened it, edits the entry's
// colours through an embedded colour or HSV/L/Y editor, cycles the entry's
// colour model, resizes its strip, copies and pastes entries and opens a
// preview editor. It keeps the palette text from when it opened; the first
// change sets its changed mark and closing with the mark set writes one
// "ModPalette" record that restores that text on undo.
//
// A preview editor edits one entry while the picture re-renders live: a
// change is written into the palette at most every ten frames, the entry's
// users are drawn again. While one is shown it holds the busy count, so that
// no document command replaces the document under it; hiding it, in any way,
// lets go of the count. While any of the three is shown the editor refuses
// undo and redo.
#include <array>
#include <cstdint>

#include "editor/EditorShell.h"
#include "editor/fields/ColorWnd.h"
#include "editor/fields/EditWnd.h"
#include "editor/fields/HSVLWnd.h"
#include "editor/subeditors/PaletteRequest.h"
#include "foundation/strings/Str.h"
#include "raster/surface/sprite/Sprite.h"
#include "windows/Window.h"

class SC_Main;
struct QDXPalette;

class QRKWPaletteWnd : public CQRKWnd {
public:
    // The entry grid: 39 columns x 26 rows of 16-pixel cells from (8, 4).
    static constexpr int32_t kGridColumns = 39;
    static constexpr int32_t kGridRows = 26;
    static constexpr int32_t kGridX = 8;
    static constexpr int32_t kGridY = 4;
    static constexpr int32_t kCell = 16;
    // An empty copy-buffer slot.
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;

    explicit QRKWPaletteWnd(SC_Main& scene);
    ~QRKWPaletteWnd() override;

    // Called once before the window is created: nothing selected, no
    // requester, the fields configured, the HSV/L/Y editor a popup, the copy
    // buffer empty. True.
    bool Setup();
    // The base, then its children, all hidden and drawn COPY: the division
    // and pixel fields at (430, 480) and (430, 505), 200 x 23; the division and
    // pixel pairs at (430, 460) and (430, 510), 200 x 48; the colour and the
    // HSV/L/Y editor at (0, 0), 200 x 105. A child that cannot be made closes
    // the window; false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    // Every child, then the own redraw mark.
    void Refresh() override;

    // Opens the editor for a colour editor's reference: the selection is the
    // code, which receives the selection when the editor closes (the request).
    void OpenFor(uint32_t* code);
    // The close routine (the close button's): hidden; a change since the
    // opening becomes one "ModPalette" record and the objects are drawn
    // again; the pixel bits the table does not use are cleared and the
    // selection handed to the requester's code.
    void CloseEditor();

    // ---- members ----
    // Palette reference of the selected entry and pixel (table in bits
    // 30-31, entry in 16-25, the strip pixel in 8-15 and 0-7).
    uint32_t selection = 0;
    // The cell last right-clicked: it takes a colour picked in the colour log.
    uint32_t targetCell = 0;
    uint8_t redraw = 1;
    // The palette changed since the opening or since the last record.
    uint8_t changed = 0;
    // Who asked for the selection, and whether the answer waits for it.
    PaletteRequest request;
    QRKWColorWnd colorEditor;
    QRKWHSVLWnd hsvlEditor;
    QRKWEditWnd1 divisionField;
    QRKWEditWnd1 pixelField;
    QRKWEditWnd2 divisionPair;
    QRKWEditWnd2 pixelPair;
    // Which colours an open colour or HSV/L/Y editor writes: Palette2 0 left,
    // 1 right, 2 both; Palette4 0-3 the corners, 4 all.
    int32_t editedSlot = 0;
    // The table drawn last (1, 2, 3); 0 = nothing drawn since the opening.
    int32_t shownTable = 0;
    int32_t divisionsX = 0;
    int32_t pixelX = 0;
    int32_t divisionsY = 0;
    int32_t pixelY = 0;
    // The palette text from when the editor opened.
    CStr_base<16384> textBeforeEditing;
    // Colour codes of the copied entry; an empty slot holds all ones.
    uint32_t copyBuffer[4] = {kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};

private:
    QDXPalette* Palette() const;
    void TakeLogAnswer(QDXPalette& palette);
    bool KeepsFocus() const;
    void RecordChange();
    void TakeFieldChanges(QDXPalette& palette);
    bool HandleInput(CQRKInputMgr& input, QDXPalette& palette, tagPOINT p);
    void HandleZones(QDXPalette& palette, tagPOINT p);
    void OpenSlotEditor(uint32_t code, int32_t slot, int32_t x, int32_t y, const char* caption);
    void CycleModel(QDXPalette& palette);
    void Copy(const QDXPalette& palette);
    void Paste(QDXPalette& palette);
    void LaunchPreview(QDXPalette& palette);
    void Draw(QDXPalette& palette);
    void DrawButton(int32_t x, int32_t y, int32_t w, int32_t h, const char* caption, int32_t tx, int32_t ty,
                    int32_t tw);

    SC_Main& m_scene;
};

// What both preview editors share: four editors of one kind stacked at
// (5, 5 + 100 k), 190 x 100, the first shown; the edited entry; the
// ten-frame countdown between applies; the reload and just-closed marks.
template <class Editor>
class QRKWPalettePreviewFrame : public CQRKWnd {
public:
    // Frames between two applies of a continuous change.
    static constexpr int32_t kApplyInterval = 10;

    ~QRKWPalettePreviewFrame() override = default;

    // The base, then the four editors as children drawn COPY, the first
    // shown and the others hidden; countdown 0, reload mark 1. A child that
    // cannot be made closes the window; false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    // Shown, the editor holds the busy count; hidden, it lets go.
    bool ShowWindow(bool shown) override;

    // Opens the editor on a palette reference: reloaded on its first frame,
    // shown and focused.
    void Open(uint32_t reference);
    // The close button's routine: a change still waiting for its turn is
    // written now (into the palette it was made for), the background window
    // takes the focus, the editor hides and sets its just-closed mark.
    // Nothing when hidden.
    void CloseEditor();
    // The same without moving the focus: for the palette editor, which
    // takes the entry over as it opens.
    void HideForPaletteEditor();
    // Set-up by the scene before the window is created: Palette1 entry 0 to
    // be loaded; colour editors not in palette mode pick no references.
    void Setup();
    // From the close until the next active frame: the entry may have changed.
    bool JustClosed() const noexcept { return justClosed != 0; }

    // ---- members ----
    // Reference of the edited entry (table in bits 30-31, entry in 16-25).
    uint32_t paletteRef = 0;
    // Frames to wait before the next change is applied.
    int32_t countdown = 0;
    uint8_t reload = 1;

protected:
    explicit QRKWPalettePreviewFrame(SC_Main& scene);

    // The entry written from the shown editors / the editors filled from the
    // entry, by table (2 Palette2, 3 Palette4; the colour editors also 1).
    virtual void WriteEntry(QDXPalette& palette, uint32_t table, uint32_t index) = 0;
    virtual void LoadEntry(const QDXPalette& palette, uint32_t table, uint32_t index) = 0;
    // Shows editors 1..count with their captions, hides the others.
    void ShowSlots(uint32_t table);

    SC_Main& m_scene;

public:
    // The colour slots: left / top-left, right / top-right, bottom-left,
    // bottom-right.
    std::array<Editor, 4> editors;

private:
    // Writes the entry and draws the entry's users again.
    void Apply(QDXPalette& palette);
    // Applies a change still waiting for the countdown; the changed flags
    // cleared.
    void Flush();
    void Draw(const QDXPalette& palette);

    CBusyHold m_busy;
    // 1 from the close until the next active frame.
    uint8_t justClosed = 0;
};

class QRKWPalettePreviewEditWnd : public QRKWPalettePreviewFrame<QRKWColorWnd> {
public:
    explicit QRKWPalettePreviewEditWnd(SC_Main& scene) : QRKWPalettePreviewFrame(scene) {}
    ~QRKWPalettePreviewEditWnd() override = default;

protected:
    void WriteEntry(QDXPalette& palette, uint32_t table, uint32_t index) override;
    void LoadEntry(const QDXPalette& palette, uint32_t table, uint32_t index) override;
};

class QRKWPalettePreviewEditWnd2 : public QRKWPalettePreviewFrame<QRKWHSVLWnd> {
public:
    explicit QRKWPalettePreviewEditWnd2(SC_Main& scene) : QRKWPalettePreviewFrame(scene) {}
    ~QRKWPalettePreviewEditWnd2() override = default;

    // Opens the editor on a reference with the entry's colour model (0 HSV,
    // 1 HSL, 2 HSY), which its four editors take too.
    void OpenWithModel(uint32_t reference, int32_t colourModel);

    // Which setter writes the entry: 0 HSV, 1 HSL, 2 HSY.
    int32_t model = 0;

protected:
    void WriteEntry(QDXPalette& palette, uint32_t table, uint32_t index) override;
    void LoadEntry(const QDXPalette& palette, uint32_t table, uint32_t index) override;
};

extern template class QRKWPalettePreviewFrame<QRKWColorWnd>;
extern template class QRKWPalettePreviewFrame<QRKWHSVLWnd>;
