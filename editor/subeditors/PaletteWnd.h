#pragma once
// QRKWPaletteWnd: the palette editor, and its two preview editors beside the
// right-hand column (QRKWPalettePreviewEditWnd with four colour editors,
// QRKWPalettePreviewEditWnd2 with four HSV/L/Y editors). Each holds the colour
// code it edits and a redraw flag. Here are their frames: the child windows
// each makes, hidden until the editing shows them; the palette editing itself
// comes with the palette editor. While any of them is shown the editor
// refuses undo and redo.
#include <array>
#include <cstdint>

#include "editor/fields/ColorWnd.h"
#include "editor/fields/EditWnd.h"
#include "editor/fields/HSVLWnd.h"
#include "foundation/strings/Str.h"
#include "raster/surface/sprite/Sprite.h"
#include "windows/Window.h"

class SC_Main;

class QRKWPaletteWnd : public CQRKWnd {
public:
    explicit QRKWPaletteWnd(SC_Main& scene);
    ~QRKWPaletteWnd() override = default;
    // Called once before the window is created; true.
    bool Setup() { return true; }

    // The base, then its children, all hidden and drawn COPY: the two numeric
    // fields at (430, 480) and (430, 505), 200 x 23; the two pair fields at
    // (430, 460) and (430, 510), 200 x 48; the colour and the HSV/L/Y editor
    // at (0, 0), 200 x 105. Then the state 0 and the redraw flag. A child that
    // cannot be made closes the window; false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    // Every child, then the own redraw flag.
    void Refresh() override;

    // The palette's picture and the editor's interaction state (0 idle).
    CSprite picture;
    int32_t state = 0;
    QRKWColorWnd colorEditor;
    QRKWHSVLWnd hsvlEditor;
    QRKWEditWnd1 numberFields[2];
    QRKWEditWnd2 pairFields[2];
    CStr_base<64> text;
    // A palette reference (Palette1 entry 0 until one is chosen).
    uint32_t colourCode = 0x40000000;
    uint8_t redraw = 1;
    // 1 from the editor's closing until its next active frame.
    uint8_t justClosed = 0;
    // The requesting colour editor's code, which receives the selection on
    // closing; null: none.
    uint32_t* boundCode = nullptr;
    // Colour codes of the copied entry; an empty slot holds all ones.
    uint32_t copyBuffer[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// The two preview editors share their frame: four editors of one kind
// stacked at (5, 5 + 100 k), 190 x 100, the first shown.
template <class Editor>
class QRKWPalettePreviewFrame : public CQRKWnd {
public:
    ~QRKWPalettePreviewFrame() override = default;

    // The base, then the four editors as children drawn COPY, the first
    // shown and the others hidden; open flag 0, redraw flag 1. A child that
    // cannot be made closes the window; false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;

    // The corner colours.
    std::array<Editor, 4> editors;
    uint32_t colourCode = 0x40000000;
    int32_t open = 0;
    uint8_t redraw = 1;
    // 1 from the editor's closing until its next active frame.
    uint8_t justClosed = 0;

protected:
    explicit QRKWPalettePreviewFrame(SC_Main& scene);
};

class QRKWPalettePreviewEditWnd : public QRKWPalettePreviewFrame<QRKWColorWnd> {
public:
    explicit QRKWPalettePreviewEditWnd(SC_Main& scene) : QRKWPalettePreviewFrame(scene) {}
    ~QRKWPalettePreviewEditWnd() override = default;
};

class QRKWPalettePreviewEditWnd2 : public QRKWPalettePreviewFrame<QRKWHSVLWnd> {
public:
    explicit QRKWPalettePreviewEditWnd2(SC_Main& scene) : QRKWPalettePreviewFrame(scene) {}
    ~QRKWPalettePreviewEditWnd2() override = default;
};

extern template class QRKWPalettePreviewFrame<QRKWColorWnd>;
extern template class QRKWPalettePreviewFrame<QRKWHSVLWnd>;
