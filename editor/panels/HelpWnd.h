#pragma once
// QRKWHelpWnd: the help bar below the draw area. Its status line shows the
// image point under the mouse, the distance and angle to the measuring mark
// while the mark is on, and the length of the selected path step; beside it
// the three colours of the predicted frames, the zoom (a click opens the zoom
// list, whose ten percents are also the steps of the draw area's Ctrl +
// wheel) and the mouse-sensitivity button.
//
// The zoom list hides itself when a row is decided, when the choice is
// cancelled or when the focus goes elsewhere, as the mode bar's list does.
#include <cstdint>

#include "editor/fields/ColorWnd.h"
#include "foundation/strings/Str.h"
#include "windows/Window.h"
#include "windows/widgets/ListWindow.h"

class SC_Main;

class QRKWHelpWnd : public CQRKWnd {
public:
    static constexpr int32_t kZoomRows = 10;
    // The row of 100 percent, selected after Setup.
    static constexpr int32_t kZoomRow100 = 8;
    // The last mouse x while the mouse is not over the draw area.
    static constexpr int32_t kMouseOutside = -10000;
    // Popup states.
    enum : int32_t { kIdle = 0, kZoomListOpen = 1 };
    static constexpr uint32_t kInputClick = 0;

    explicit QRKWHelpWnd(SC_Main& scene);
    ~QRKWHelpWnd() override = default;

    // Fills the zoom list (two columns; row 8, 100 percent, selected) and
    // configures it as the panels' lists are; the colour editor edits plain
    // colours. Called once before NewWindow.
    bool Setup();
    // The bar, then its zoom list as an owned framed popup and the colour
    // editor as an owned popup (both hidden); false, the bar closed, when one
    // cannot be made.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    // Sets the redraw flag, then the base resize.
    bool ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // The base pass, then the bar's frame: the mouse, the zoom list's choice,
    // the clicks, the colour editor's change and the status line.
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;

    // The zoom percent of a row of the zoom list; 0 outside 0..9. The rows
    // alternate between the two columns: 10, 200, 20, 300, 25, 400, 50, 600,
    // 100, 800.
    static int32_t ZoomRowPercent(int32_t row) noexcept;
    // The row that shows a percent; -1 when none does.
    static int32_t ZoomRowOf(int32_t percent) noexcept;

    // The status line's text (code page 932, rich text): the coordinates and
    // the path step's length as the bar shows them now.
    void BuildStatusText(CStr_base<64>& text);
    // The sensitivity button's label: "F" with both fine switches on, "4" with
    // the quarter one, "8" with the eighth one, "1" with neither.
    const char* SensitivityLabel() const noexcept;
    // Paints the whole bar into its cache (nothing without one) and clears the
    // redraw flag.
    void PaintBar();

    // 0 idle, 1 zoom list open.
    int32_t popupState = kIdle;
    uint8_t redraw = 1;
    // Set by the draw area after each of its redraws: the bar is painted
    // again when what it shows (the status line, the mark, the zoom, the
    // sensitivity, the prediction colours) changed since its last painting.
    uint8_t statusRedraw = 0;
    // Mouse point in the bar's coordinates while over the draw area; x is
    // -10000 while it is not.
    int32_t lastMouseX = kMouseOutside;
    int32_t lastMouseY = 0;
    // Opens above a prediction colour's swatches to edit that colour.
    QRKWColorWnd colorWnd;
    // "PredictColor1".."PredictColor3".
    uint32_t predictColors[3] = {0x0000FF, 0xFF0000, 0xFF00FF};
    QRKWTempListWindow<QRKWFrame> zoomList;

private:
    // What the bar's painting showed, beside the pictures it is painted with.
    struct Shown {
        CStr_base<64> status;
        bool markOn = false;
        int32_t zoom = 0;
        const char* sensitivity = nullptr;
        uint32_t colours[3] = {};
        bool valid = false;
    };
    // Whether the bar would now show other values than its last painting;
    // `status` takes the status line's text.
    bool ShowsOtherValues(CStr_base<64>& status);
    Shown m_shown;

    void TrackMouse(tagPOINT mouse, tagPOINT point);
    void Click(int32_t x);
    // Opens the colour editor on prediction colour i (0..2).
    void EditPredictColour(int32_t i);
    // Appends "%.2fPx", the selected path step's length, when the method
    // editor's factor is a path and its selected step draws.
    void AppendPathStepLength(CStr_base<64>& text);

    SC_Main& m_scene;
};
