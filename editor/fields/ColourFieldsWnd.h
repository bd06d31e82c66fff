#pragma once
// QRKWColourFieldsWnd: what the colour editor (QRKWColorWnd) and the
// colour-space editor (QRKWHSVLWnd) share: four numeric fields stacked under a
// 23-pixel head row (the fourth, the alpha, shown only with ShowAlpha), a
// caption drawn literally, the marks the owner reads and clears, and the
// colour and reference the edits are written to. A hidden editor ends the
// edits and drags of its fields first: they are not processed while it is
// hidden.
#include <cstdint>

#include "editor/fields/EditWnd.h"
#include "foundation/strings/Str.h"
#include "windows/Window.h"

class SC_Main;

class QRKWColourFieldsWnd : public CQRKWnd {
public:
    ~QRKWColourFieldsWnd() override;

    bool ShowWindow(bool shown) override;
    // Ends the text edits and drags of its fields at once (an editor whose
    // parent is hidden is not processed either).
    void EndFieldInteractions();
    // The base, then the four fields as shown children (row 4 only with
    // ShowAlpha), all without zoom-scaled drags and sensitivity switches. A
    // failed creation closes the editor; false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    void Refresh() override;

    // ---- setters: shown, not committed ----
    bool SetLabel(const char* text);
    // Shows or hides row 4 (the alpha); nothing when it is already so. True.
    bool ShowAlphaField(bool show);

    // ---- members ----
    QRKWEditWnd1 Fields[4];
    bool ShowAlpha = true;
    bool Redraw = true;
    bool Changed = false;
    bool IsPopup = false;
    uint32_t* BoundColor = nullptr;
    uint32_t* BoundRef = nullptr;
    // Drawn literally.
    CStr_base<64> Label;

    // The fourth row's label, "A(濃)" in code page 932.
    static constexpr const char* kAlphaLabel = "A(\x94\x5a)";

protected:
    // The face behind the fields of an editor that is not a popup.
    static constexpr uint32_t kBackground = 0xFFC3C3C3u;

    explicit QRKWColourFieldsWnd(SC_Main& scene);
    // The end of the owner's frame step: a set Redraw lays the editor out
    // again; on a drawing frame the cache, when pending, is drawn and
    // invalidated, and the fields paint what the layout gave them.
    void FinishFrame(bool drawFrame);

    SC_Main& m_scene;
    // The cache is to be drawn on the next drawing frame.
    bool m_drawPending = true;

private:
    // The owner's layout of its fields and drawing of its face.
    virtual void Layout() = 0;
    virtual void DrawCache() = 0;
    // The fields process (and paint) themselves as children before the
    // owner's frame step lays them out with the values it sets: they paint
    // those in the same frame instead of one frame late.
    void PaintFieldsPending();
};
