#include "editor/subeditors/ModelListWnd.h"

#include <algorithm>

#include "raster/surface/sprite/DrawMode.h"

namespace {

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);

// Sizes below 0 (a client area smaller than the frame's insets) are taken as
// 0: a window asked for a negative size would close itself.
int32_t AtLeastZero(int32_t v) noexcept { return std::max(v, 0); }

}  // namespace

bool QRKWModelListWnd::Create(CQRKWndMgr* manager, int32_t width, int32_t height) {
    if (!m_listWindow.CreateFramed(0, 0, AtLeastZero(width), AtLeastZero(height), 5, 5, AtLeastZero(width - 10),
                                   AtLeastZero(height - 35), manager, nullptr, kQRKLinkTopLevel, kCopy, kAlpha, 0,
                                   false, 128, 128))
        return false;
    if (!CQRKWnd::NewWindow(5, height - 30, AtLeastZero(width - 10), 25, manager, &m_listWindow, kQRKLinkChild, kCopy,
                            0, true, 128)) {
        m_listWindow.Close();
        return false;
    }
    if (!m_nameField.CreateEdit(1, 1, 200, 25, manager, this, kQRKLinkChild, kCopy, false, false, false, nullptr, 0,
                                true, 128, 100, false)) {
        Close();
        m_listWindow.Close();
        return false;
    }
    QRKWDRFillInfo& background = m_nameField.GetBackground();
    background.colour = 0xFFFFFF;
    background.mode = kCopy;
    background.level = 128;
    background.Changes().Increment();
    return true;
}

bool QRKWModelListWnd::ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    redraw = 1;
    if (!m_listWindow.ResizeFramed(x, y, AtLeastZero(width), AtLeastZero(height), 5, 5, AtLeastZero(width - 10),
                                   AtLeastZero(height - 35)))
        return false;
    if (!SetupList()) return false;
    return CQRKWnd::ResizeWindow(5, height - 30, AtLeastZero(width - 10), 25);
}

bool QRKWModelListWnd::SetupList() {
    auto& list = m_listWindow.GetList();
    list.marginLeft = 3;
    list.marginRight = 2;
    list.marginTop = 3;
    list.marginBottom = 2;
    // The list reads fewer than one column as one.
    list.columns = m_listWindow.GetWidth() / 200;
    list.scrollUnit = 0;
    list.scrollPos = 0;
    list.topRow = 0;
    list.relayoutNeeded = true;
    return true;
}

void QRKWModelListWnd::Refresh() {
    CQRKWnd::Refresh();
    redraw = 1;
}
