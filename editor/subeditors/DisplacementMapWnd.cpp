#include "editor/subeditors/DisplacementMapWnd.h"

#include "editor/Scene.h"

bool QRKWDisplacementMapWnd::Create(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                                    IQRKWnd* parent, int32_t linkType) {
    if (!CreatePopupWindow(x, y, width, height, manager, parent, linkType)) return false;
    redraw = 1;
    return true;
}

bool QRKWDisplacementMapWnd::Open(QDXFactor* edited) {
    if (edited == nullptr || !BeginOpen(true)) return false;
    factor = edited;
    m_scene.drawWnd.redrawRequest = 1;
    return true;
}
