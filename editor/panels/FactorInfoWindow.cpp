#include "editor/panels/FactorInfoWindow.h"

#include "editor/Scene.h"
#include "editor/panels/PanelLists.h"
#include "raster/surface/sprite/DrawMode.h"

bool QRKWFactorInfoWindow::Create(CQRKWndMgr* manager) {
    if (!CQRKWnd::NewWindow(0, 0, 100, 70, manager, nullptr, kQRKLinkTopLevel, draw_mode::Code(draw_mode::kCopy), 0,
                            false, 128))
        return false;
    ConfigurePanelList(m_list, m_scene.PanelListStyle(), true, 1);
    if (!m_list.NewWindow(5, 60, 20, 20, manager, this, kQRKLinkChild, draw_mode::Code(draw_mode::kAlpha), 0, true,
                          128)) {
        Close();
        return false;
    }
    return true;
}

int32_t QRKWFactorInfoWindow::GetSelectedFactorIndex(const QDXObject* current) {
    if (!m_visible || m_list.GetRowCount() == 0 || object == nullptr || object != current) return -1;
    // The rows carry their factor index once the analysis fills them.
    return -1;
}

int32_t QRKWFactorInfoWindow::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                      bool drawFrame) {
    return CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
}

bool QRKWFactorInfoWindow::AnalysePixel(int32_t, int32_t, QDXObject*, int32_t, const char*, uint32_t) {
    return false;
}

bool QRKWFactorInfoWindow::ShowView(int32_t v) { return v >= 0 && v <= 2; }
