#pragma once
// QRKWDisplacementMapWnd ("disp_ch"): the popup that chooses the channels of
// the displacement-map kinds. It has no child windows: its rows are drawn
// boxes that cycle their value on a click.
//
// For each of A, R, G and B the map object's channel for X, the one for Y,
// the density channel ("濃") and an input multiplier (1, 2, 4, 8) live in
// hexadecimal digits of the factor's first two integer parameters:
//   IntParam1: A x, A y, R x, R y, G x, G y, B x, B y (one digit each, from
//              the top); channel code 0 B, 1 G, 2 R, 3 A, 4..7 none;
//   IntParam2: the multipliers of A, R, G, B (bits 28-29, 24-25, 20-21,
//              16-17), then the density channels of A, R, G, B (bits 12-14,
//              8-10, 4-6, 0-2).
// Bit 3 of every digit is never set by the editor: a click rewrites the
// clicked word with those bits cleared. Every click is committed at once
// ("disp_ch"; one opening's clicks merge into one journal record). The popup
// stays open while the focus is on it or in the draw area, and closes when
// the method editor leaves the factor it was opened on.
#include <cstdint>

#include "editor/subeditors/SubEditorPopup.h"

class QDXFactor;

class QRKWDisplacementMapWnd : public QRKWSubEditorPopup {
public:
    explicit QRKWDisplacementMapWnd(SC_Main& scene) noexcept : QRKWSubEditorPopup(scene) {}
    ~QRKWDisplacementMapWnd() override = default;

    // The window only (hidden); the method editor makes it at (its own x, 0)
    // with 200 x 345, top level. Sets the redraw mark.
    bool Create(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* parent,
                int32_t linkType);
    // Opens the popup for the factor; false while open or without a factor.
    bool Open(QDXFactor* edited);

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;

    // The cycles of a click, on the codes (exposed for their tables).
    // Source: A, R, G, B, none, A... (3, 2, 1, 0, 7, 3).
    static uint32_t NextSource(uint32_t code) noexcept;
    // Density: B, G, R, A, none, B... (0, 1, 2, 3, 7, 0).
    static uint32_t NextDensity(uint32_t code) noexcept;
    // Multiplier: 1, 2, 4, 8, 1... (0, 1, 2, 3, 0).
    static uint32_t NextMultiplier(uint32_t code) noexcept { return (code + 1) & 3u; }

    // The factor being edited (owned by the document); null until opened.
    QDXFactor* factor = nullptr;

private:
    // The box at client point (x, y): true with the word, the field's shift
    // and width and its cycle; false outside every box.
    bool ClickBox(int32_t x, int32_t y);
    void PaintPopup();
};
