#include "editor/panels/HelpWnd.h"

#include "editor/Scene.h"
#include "editor/panels/PanelLists.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

// The zoom list, row by row: the rows alternate between the left column (10,
// 20, 25, 50, 100) and the right (200, 300, 400, 600, 800).
struct ZoomRow {
    const char* text;  // rich text: "%%" shows "%"
    int32_t percent;
};
constexpr ZoomRow kZoomTable[QRKWHelpWnd::kZoomRows] = {
    {"10%%", 10},   {"200%%", 200}, {"20%%", 20},   {"300%%", 300}, {"25%%", 25},
    {"400%%", 400}, {"50%%", 50},   {"600%%", 600}, {"100%%", 100}, {"800%%", 800},
};

}  // namespace

int32_t QRKWHelpWnd::ZoomRowPercent(int32_t row) noexcept {
    return row >= 0 && row < kZoomRows ? kZoomTable[row].percent : 0;
}

int32_t QRKWHelpWnd::ZoomRowOf(int32_t percent) noexcept {
    for (int32_t row = 0; row < kZoomRows; ++row)
        if (kZoomTable[row].percent == percent) return row;
    return -1;
}

bool QRKWHelpWnd::Setup() {
    QRKWSpriteIconList& list = zoomList.GetList();
    ConfigurePanelList(list, m_scene.PanelListStyle(), true, 2);
    for (const ZoomRow& row : kZoomTable) AddTextRow(list, row.text, 0, 150, -1);
    zoomList.SelectRow(kZoomRow100);
    return true;
}

bool QRKWHelpWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                            IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                            bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    if (!zoomList.CreateFramed(0, 0, 170, 145, 5, 5, 160, 135, manager, this, kQRKLinkOwned,
                               draw_mode::Code(draw_mode::kCopy), draw_mode::Code(draw_mode::kAlpha), 0, false, 128,
                               128)) {
        Close();
        return false;
    }
    redraw = 1;
    popupState = 0;
    return true;
}

bool QRKWHelpWnd::ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    redraw = 1;
    return CQRKWnd::ResizeWindow(x, y, width, height);
}
