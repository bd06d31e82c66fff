#pragma once
// What every popup sub-editor of the factor editors shares: the redraw mark,
// the open flag that answers IsShown, the hold on the dialog's busy count for
// as long as the popup is open, and the ways in and out.
//
// A popup is created once, hidden, and opened per factor or object: the
// opener refuses while it is open, raises the busy count (so the document
// commands wait), shows the popup and gives it the focus. Closing hides it,
// gives the busy count back and asks the draw area to redraw. The hold is
// tied to the popup, so a popup destroyed while open never leaves the count
// raised.
//
// Also here: the pieces the popups draw with (the window-background frame,
// the grey push button with its 2-pixel black frame, the captions).
#include <cstdint>

#include "editor/EditorShell.h"
#include "windows/Window.h"

class SC_Main;
class CSprite;

class QRKWSubEditorPopup : public CQRKWnd {
public:
    explicit QRKWSubEditorPopup(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWSubEditorPopup() override = default;

    // The open flag.
    bool IsShown() override { return open != 0; }
    // Closes the popup as the focus leaving it does: what its fields still
    // report is committed first where the popup commits on leaving. Nothing
    // while closed.
    virtual void CloseEditor() {
        if (open != 0) CloseSteps();
    }

    // ---- members ----
    // 1: draw the popup on the next drawing frame.
    uint8_t redraw = 1;
    // 1 while open.
    int32_t open = 0;

protected:
    // The window alone: copy draw mode, focus routing 0, hidden, level 128.
    bool CreatePopupWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                           IQRKWnd* parent, int32_t linkType);
    // The opening steps: false, nothing changed, while open. Raises the busy
    // count; with `toColumn` brings the popup to the front and moves it to the
    // right-hand column's top (x = the editor's width - 200, y = 0); shows it,
    // gives it the focus, sets the open flag and the redraw mark.
    bool BeginOpen(bool toColumn);
    // The closing steps: hidden, open flag 0, the busy count given back, the
    // draw area asked to redraw.
    void CloseSteps();

    // Drawing, on the window cache: the scene's window-background frame over
    // the whole window.
    void PaintBackground();
    // A push button: a 2-pixel black frame from (left, top) to (right,
    // bottom), its inside (left + 1, top + 1, right - left - 2, insideHeight)
    // filled 0xF0F0F0, and the caption in (left + 1, captionY, 50, 23).
    void PaintButton(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t insideHeight,
                     const char* caption, int32_t captionY);
    // Rich text in (x, y, w, h).
    void PaintText(const char* text, int32_t x, int32_t y, int32_t w, int32_t h);

    SC_Main& m_scene;
    CBusyHold m_busy;
};

