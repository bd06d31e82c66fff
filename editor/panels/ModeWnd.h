#pragma once
// QRKWModeWnd: the mode bar above the draw area. It chooses what the draw area
// shows (the display mode, a row of its list) and holds the view's background
// and guide colours and, for the trace view, the trace image's opacity and
// object. The draw area and the editor settings read these fields directly.
//
// The bar is a cached window: it paints itself only when its redraw flag is
// set. A click on the mode field pops up the display-mode list, a click on a
// swatch opens that colour's editor; in the trace view the density field shows
// and edits the trace image's opacity, and the name field beside it opens the
// object list to pick the trace object.
//
// The popup list hides itself when a row is decided, when the choice is
// cancelled or when the focus goes elsewhere (a list that stayed open after a
// pick would cover the bar, and a click beside it would leave the bar waiting
// for a choice that never comes).
#include <cstdint>

#include "editor/fields/ColorWnd.h"
#include "editor/fields/EditWnd.h"
#include "foundation/strings/Str.h"
#include "windows/Window.h"
#include "windows/widgets/ListWindow.h"

class SC_Main;

class QRKWModeWnd : public CQRKWnd {
public:
    // Display modes: the rows of the list, in order.
    enum : int32_t {
        kModeFinal = 0,             // "最終描画": the object "Master"
        kModeSelected = 1,          // "選択のみ": the current object
        kModeFinalDensity = 2,      // the object "Master", alpha as grey
        kModeSelectedDensity = 3,   // the current object, alpha as grey
        kModeTrace = 4,             // the current object over or under the trace image
        kDisplayModeCount = 5,
    };
    // Popup states.
    enum : int32_t { kIdle = 0, kModeListOpen = 1, kTracePickPending = 101 };
    // Logical input of the left button.
    static constexpr uint32_t kInputClick = 0;

    explicit QRKWModeWnd(SC_Main& scene);
    ~QRKWModeWnd() override = default;

    // Fills the display-mode list (row 1 selected) and configures it as the
    // panels' lists are; gives the colour editors and the density field their
    // captions, bindings and values. Called once before NewWindow; true.
    bool Setup();
    // The bar, then its display-mode list as an owned framed popup, the two
    // colour editors as owned popups and the density field as a child (all
    // hidden); when one cannot be made the bar closes itself and answers
    // false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    // The base pass, then the bar's frame: the popup it waits for, its clicks,
    // its editors' changes and its painting.
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;

    // The display mode: the list's first selected row, -1 when none.
    int32_t GetDisplayMode() const { return modeList.GetFirstSelected(); }
    // The row text of a display mode (code page 932); null outside 0..4.
    static const char* DisplayModeText(int32_t mode) noexcept;

    // The trace image's opacity, shown in the density field (not a change of
    // the user's: the field raises nothing).
    void SetTraceLevel(uint8_t level);
    // Clears the draw area's side error text and renders the trace object
    // through the editor's path into it.
    void RenderTraceObject();

    // 0 idle, 1 display-mode list open, 101 trace-object pick pending.
    int32_t popupState = kIdle;
    uint8_t redraw = 1;
    // "背景色", bound to bgColor; "ガイド色", bound to frameColor.
    QRKWColorWnd bgColorWnd;
    QRKWColorWnd frameColorWnd;
    // "濃度": the trace level, 0..255; shown in the trace view only.
    QRKWEditWnd1 densityField;
    QRKWTempListWindow<QRKWFrame> modeList;
    // "BGColor": the view's background, 0x00RRGGBB.
    uint32_t bgColor = 0xFFFFFF;
    // "FrameColor": the grid and trail colour.
    uint32_t frameColor = 0x000000;
    // Opacity of the trace image.
    uint8_t traceAlphaLevel = 128;
    // The object shown as trace image.
    CStr_base<64> traceName{"Master"};

private:
    void Click(int32_t x, int32_t y);
    void PaintBar();
    // Opens the scene's object list on the trace object's level, beside the
    // density field, with this bar as the requester; false when the popup
    // could not be shown.
    bool OpenTraceObjectPick();
    // While the pick is pending: a picked object becomes the trace object;
    // a pick or a closed list ends the wait.
    void FollowTraceObjectPick();

    SC_Main& m_scene;
};
