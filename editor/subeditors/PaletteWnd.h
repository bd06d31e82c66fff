#pragma once
// QRKWPaletteWnd: the palette editor, and its two preview editors beside the
// right-hand column (QRKWPalettePreviewEditWnd with four colour editors,
// QRKWPalettePreviewEditWnd2 with four HSV/L/Y editors). Each holds the colour
// code it edits and a redraw flag; their fields and editing come with the
// palette editing. While any of them is shown the editor refuses undo and redo.
#include <cstdint>

#include "windows/Window.h"

class QRKWPaletteWnd : public CQRKWnd {
public:
    ~QRKWPaletteWnd() override = default;
    // Called once before the window is created; true.
    bool Setup() { return true; }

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

class QRKWPalettePreviewEditWnd : public CQRKWnd {
public:
    ~QRKWPalettePreviewEditWnd() override = default;
    uint32_t colourCode = 0x40000000;
    uint8_t redraw = 1;
    // 1 from the editor's closing until its next active frame.
    uint8_t justClosed = 0;
};

class QRKWPalettePreviewEditWnd2 : public CQRKWnd {
public:
    ~QRKWPalettePreviewEditWnd2() override = default;
    uint32_t colourCode = 0x40000000;
    uint8_t redraw = 1;
    // 1 from the editor's closing until its next active frame.
    uint8_t justClosed = 0;
};
