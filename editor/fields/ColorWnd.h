#pragma once
// QRKWColorWnd: the colour editor of the factor editors, the mode bar and the
// palette editor. It edits one colour 0xAARRGGBB, as red, green and blue, as
// HSV or HSL, or as a palette reference (a Palette1 entry, or a pixel of a
// Palette2 or Palette4 entry's strip), with four numeric fields (the fourth is
// the alpha), a swatch, four mode buttons and a caption.
//
// Every user change is written at once to the bound colour and the bound
// reference, each only when bound (the mode bar binds a colour only), pushed
// to the colour log and raises `Changed`, which the owner takes and clears.
// A right click on the swatch opens the colour log; a pick comes back through
// the log's requester protocol. A click on the palette line would open the
// palette editor; the reference it hands back on closing is taken up here,
// and is a change only when the owner does not hold that reference already.
//
// Layout (o = 5 for a popup, else 0; w the width): swatch (o, o, 50, 21); the
// mode buttons RGB, HSV, HSL, palette 16 x 16 at x = o + 50, 66, 82, 98 and
// y = o + 4; caption from x = o + 116; field rows at y = o + 23, 48, 73, 98.
// In palette mode row 1 is the palette line naming the entry.
#include <cstdint>

#include "editor/fields/ColourFieldsWnd.h"

class SC_Main;
struct QDXPalette;

class QRKWColorWnd : public QRKWColourFieldsWnd {
public:
    enum : int32_t { kModeRGB = 0, kModeHSV = 1, kModeHSL = 2, kModePalette = 3 };
    static constexpr uint32_t kDefaultReference = 0x40000000u;  // Palette1, entry 0

    explicit QRKWColorWnd(SC_Main& scene);

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    // The base, then the mode buttons' hover cleared.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;

    // ---- setters: shown, not committed (nothing written to the bound
    // pointers, Changed untouched) ----
    // The colour; leaves palette mode. True.
    bool SetColor(uint32_t colour);
    // 0 clears the reference (and leaves palette mode); any other code must
    // be a palette reference and AllowPalette set, else false and nothing
    // changed. A reference enters palette mode with its resolved colour.
    bool SetPaletteReference(uint32_t code, const QDXPalette& palette);

    // ---- members ----
    // Used in palette mode and offered when it is entered; a 0 becomes
    // kDefaultReference on every frame the editor is shown.
    uint32_t PaletteRef = kDefaultReference;
    // 0xAARRGGBB; in palette mode the resolved reference with the alpha.
    uint32_t Color = 0;
    // The colour from before palette mode was entered by its button; 0 none.
    uint32_t SavedColor = 0;
    int32_t Mode = kModeRGB;
    // Mode button under the mouse: 0 none, 1 RGB, 2 HSV, 3 HSL, 4 palette.
    int32_t HoverButton = 0;
    // What the fields are bound to: three components, then the alpha.
    int32_t Components[4] = {};
    bool AllowPalette = true;

private:
    // The steps of a frame, in order. Those answering bool say whether the
    // value changed (it then goes to the colour log); ClosePopupIfLeft
    // whether the popup hid itself.
    bool TakeLogAnswer(int32_t& result);
    bool ClosePopupIfLeft();
    bool HandleClicks(CQRKInputMgr& input, tagPOINT mouse);
    void TrackHover(tagPOINT mouse);
    void FollowPaletteEditor();
    bool TakeFieldChanges();
    void PushToLog();
    void Layout() override;
    void DrawCache() override;

    // The bound pointers, each written only when bound.
    void WriteBound(uint32_t colour, uint32_t reference);
    void WriteBoundColor(uint32_t colour);
    // The palette editor has closed onto this editor's reference (and palette
    // references are allowed).
    bool PaletteEditorClosedOnUs() const;
    // The owner already holds this value: its bound reference is `reference`
    // or, bound to a colour alone, its colour is `colour`. A hand-back from
    // the palette editor that changes nothing the owner keeps is no change.
    bool OwnerHolds(uint32_t colour, uint32_t reference) const;
    uint32_t Resolve(uint32_t reference) const;
    // The mouse in the editor's own coordinates (the popup's inset removed).
    tagPOINT LocalMouse(tagPOINT mouse);
};
