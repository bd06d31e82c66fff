#pragma once
// QRKWHelpWnd: the help bar below the draw area. It holds the three colours of
// the predicted frames and the zoom list, whose ten percents are also the steps
// of the draw area's Ctrl + wheel.
//
// The status line it draws and its clicks come with the bar's interaction;
// until then it is a plain window that holds the state.
#include <cstdint>

#include "windows/Window.h"
#include "windows/widgets/ListWindow.h"

class SC_Main;

class QRKWHelpWnd : public CQRKWnd {
public:
    static constexpr int32_t kZoomRows = 10;
    // The row of 100 percent, selected after Setup.
    static constexpr int32_t kZoomRow100 = 8;

    explicit QRKWHelpWnd(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWHelpWnd() override = default;

    // Fills the zoom list (two columns; row 8, 100 percent, selected) and
    // configures it as the panels' lists are. Called once before NewWindow.
    bool Setup();
    // The bar, then its zoom list as an owned framed popup (hidden); false,
    // the bar closed, when the list cannot be made.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    // Sets the redraw flag, then the base resize.
    bool ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // The zoom percent of a row of the zoom list; 0 outside 0..9. The rows
    // alternate between the two columns: 10, 200, 20, 300, 25, 400, 50, 600,
    // 100, 800.
    static int32_t ZoomRowPercent(int32_t row) noexcept;
    // The row that shows a percent; -1 when none does.
    static int32_t ZoomRowOf(int32_t percent) noexcept;

    // 0 idle, 1 zoom list open.
    int32_t popupState = 0;
    uint8_t redraw = 1;
    // Mouse point in the bar's coordinates while over the draw area; x is
    // -10000 while it is not.
    int32_t lastMouseX = -10000;
    int32_t lastMouseY = 0;
    // "PredictColor1".."PredictColor3".
    uint32_t predictColors[3] = {0x0000FF, 0xFF0000, 0xFF00FF};
    QRKWListWindow<QRKWFrame> zoomList;

private:
    SC_Main& m_scene;
};
