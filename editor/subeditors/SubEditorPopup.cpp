/*
 * Carries out the steps every popup shares. Creating the window leaves it hidden. Opening raises
 * the busy count, shows the popup and gives it the focus. Closing hides it, gives the count back
 * and asks the draw area to redraw. The drawing helpers paint on the window cache.
 */
#include "editor/subeditors/SubEditorPopup.h"

#include "editor/Scene.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/FrameRect.h"
#include "host/WindowCtrl.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

bool QRKWSubEditorPopup::CreatePopupWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                                           IQRKWnd* parent, int32_t linkType) {
    return CQRKWnd::NewWindow(x, y, width, height, manager, parent, linkType, draw_mode::Code(draw_mode::kCopy), 0,
                              false, 128);
}

bool QRKWSubEditorPopup::BeginOpen(bool toColumn) {
    // Refused while open or before the window exists, so one popup never raises the busy count
    // twice; nothing changes then.
    if (open != 0 || !IsCreated()) return false;
    m_busy.Raise(m_scene.Shell());
    if (toColumn) {
        BringToFront();
        // The column's top: with a client width of 1000, x = 1000 - kColumnWidth, y = 0.
        MoveWindow(m_scene.Host().GetClientWidth() - SC_Main::kColumnWidth, 0);
    }
    ShowWindow(true);
    SetFocus();
    open = 1;
    redraw = 1;
    return true;
}

void QRKWSubEditorPopup::CloseSteps() {
    ShowWindow(false);
    open = 0;
    // Giving the count back lets the waiting document commands run again.
    m_busy.Lower();
    m_scene.drawWnd.redrawRequest = 1;
}

void QRKWSubEditorPopup::PaintBackground() {
    CSprite& cache = GetCache();
    // Each helper here does nothing while the cache has no image.
    if (!cache.HasImage()) return;
    m_scene.defaultFrame.DrawFrame(0, 0, cache, cache.GetWidth(), cache.GetHeight());
}

void QRKWSubEditorPopup::PaintButton(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t insideHeight,
                                     const char* caption, int32_t captionY) {
    CSprite& cache = GetCache();
    if (!cache.HasImage()) return;
    DrawFrameRectOnSprite(cache, left * 16, top * 16, right * 16, bottom * 16, 32, 0, 0, nullptr, 255);
    // The grey fill waits for the raster library; the frame and caption are drawn regardless.
    if (IsRasterReady()) cache.FillRect(left + 1, top + 1, right - left - 2, insideHeight, bar_paint::kGreyField);
    PaintText(caption, left + 1, captionY, 50, 23);
}

void QRKWSubEditorPopup::PaintText(const char* text, int32_t x, int32_t y, int32_t w, int32_t h) {
    CSprite& cache = GetCache();
    // A zero or negative box draws nothing.
    if (!cache.HasImage() || w <= 0 || h <= 0) return;
    m_scene.Host().GetTileFont().DrawRichTextA(text, cache, x, y, w, h, 1, nullptr, nullptr, 128);
}
