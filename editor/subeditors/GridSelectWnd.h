#pragma once
// QRKWGridSelectWnd ("gridselect"): the full-screen sub-editor that shows an
// object's image cut into equal cells and lets the user pick one cell as a
// factor's source rectangle (or the bitmap pen's stamp cell). The chosen
// cell's top-left corner (cell index x cell size, in image pixels) goes into
// the two bound integers of a pair field given by the caller; every single
// click commits through the method editor, a double click picks and closes.
//
// The view is (5, 5) of the window, view width x view height image pixels,
// whole cells and at most the image. The bars hold positions in cells and
// are shown only when the image is larger than the view along their axis.
// The window closes on a double click in the view, on its close button, or
// as soon as the focus leaves it and its bars.
#include <cstdint>

#include "editor/EditorShell.h"
#include "windows/Window.h"
#include "windows/widgets/ScrollBar.h"

class QDXObject;
class QRKWEditWnd2;
class SC_Main;

class QRKWGridSelectWnd : public CQRKWnd {
public:
    static constexpr int32_t kMinCell = 8;
    static constexpr int32_t kMaxCell = 512;
    static constexpr int32_t kMargin = 5;
    static constexpr int32_t kBarThickness = 16;
    // The close button: 100 x 25, 5 pixels in from the bottom-right corner.
    static constexpr int32_t kCloseWidth = 100;
    static constexpr int32_t kCloseHeight = 25;

    explicit QRKWGridSelectWnd(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWGridSelectWnd() override = default;

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    // The wheel scrolls one cell per notch (horizontally with Shift); a bar's
    // move asks for a redraw. Both then go to the base.
    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override;
    // The base window, then both bars as hidden children; when a bar cannot
    // be made the window closes itself and answers false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    // The visible flag.
    bool IsShown() override { return m_visible; }
    // The children refreshed, then a redraw.
    void Refresh() override;

    // Opens the window over an object's image cut into cellWidth x
    // cellHeight cells (each clamped to 8..512, negative sizes giving 512): the
    // current cell is the one nearest the field's bound corner, the window
    // covers the editor's client area and the bars centre the current cell.
    // False, nothing shown, without an object or a field, or when the
    // object's image is empty.
    bool Open(QDXObject* object, QRKWEditWnd2* field, int32_t cellWidth, int32_t cellHeight);

    // ---- read-outs for tests ----
    QRKWScrollBar& GetVerticalBar() noexcept { return m_vBar; }
    QRKWHScrollBar& GetHorizontalBar() noexcept { return m_hBar; }
    // The image pixel shown at (5, 5): the bars' positions in pixels, 0 for
    // a hidden bar.
    int32_t GetOffsetX() const noexcept;
    int32_t GetOffsetY() const noexcept;

    // ---- members ----
    // The object whose image is shown (owned by the document), the pair field
    // that receives the chosen corner, and the cell size (8..512).
    QDXObject* object = nullptr;
    QRKWEditWnd2* sourceField = nullptr;
    int32_t cellWidth = 32;
    int32_t cellHeight = 32;
    uint8_t redraw = 1;
    // The visible part of the image (whole cells, at most the image) and the
    // chosen cell.
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t cellX = 0;
    int32_t cellY = 0;

private:
    // Picks the cell under client point (x, y) of the view and commits it.
    void PickCell(int32_t x, int32_t y);
    void PaintView();

    SC_Main& m_scene;
    QRKWScrollBar m_vBar;
    QRKWHScrollBar m_hBar;
    // Raised while the window is shown.
    CBusyHold m_busy;
};
