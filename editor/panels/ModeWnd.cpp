#include "editor/panels/ModeWnd.h"

#include "editor/Scene.h"
#include "editor/panels/PanelLists.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

// The rows of the display-mode list, in display-mode order.
constexpr const char* kDisplayModeTexts[QRKWModeWnd::kDisplayModeCount] = {
    "\x8D\xC5\x8FI\x95`\x89\xE6",                  // 最終描画
    "\x91I\x91\xF0\x82\xCC\x82\xDD",                // 選択のみ
    "\x8D\xC5\x8FI\x95`\x89\xE6(\x94Z\x93x)",      // 最終描画(濃度)
    "\x91I\x91\xF0\x82\xCC\x82\xDD(\x94Z\x93x)",    // 選択のみ(濃度)
    "\x83g\x83\x8C\x81[\x83X",                      // トレース
};

}  // namespace

const char* QRKWModeWnd::DisplayModeText(int32_t mode) noexcept {
    return mode >= 0 && mode < kDisplayModeCount ? kDisplayModeTexts[mode] : nullptr;
}

bool QRKWModeWnd::Setup() {
    QRKWSpriteIconList& list = modeList.GetList();
    ConfigurePanelList(list, m_scene.PanelListStyle(), true, 1);
    for (const char* text : kDisplayModeTexts) AddTextRow(list, text, 0, 110, -1);
    modeList.SelectRow(kModeSelected);
    return true;
}

bool QRKWModeWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                            IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                            bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    if (!modeList.CreateFramed(0, 0, 120, 145, 5, 5, 110, 135, manager, this, kQRKLinkOwned,
                               draw_mode::Code(draw_mode::kCopy), draw_mode::Code(draw_mode::kAlpha), 0, false, 128,
                               128)) {
        Close();
        return false;
    }
    popupState = 0;
    redraw = 1;
    return true;
}
