#include "editor/subeditors/PaletteWnd.h"

#include "editor/Scene.h"

#include "raster/surface/sprite/DrawMode.h"

namespace {
constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
}

QRKWPaletteWnd::QRKWPaletteWnd(SC_Main& scene)
    : colorEditor(scene),
      hsvlEditor(scene),
      numberFields{QRKWEditWnd1(scene), QRKWEditWnd1(scene)},
      pairFields{QRKWEditWnd2(scene), QRKWEditWnd2(scene)} {}

bool QRKWPaletteWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                               IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                               bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    const auto child = [&](IQRKWnd& w, int32_t cx, int32_t cy, int32_t cw, int32_t ch) {
        return w.NewWindow(cx, cy, cw, ch, manager, this, kQRKLinkChild, kCopy, 0, false, 128);
    };
    if (!child(numberFields[0], 430, 480, 200, 23) || !child(numberFields[1], 430, 505, 200, 23) ||
        !child(pairFields[0], 430, 460, 200, 48) || !child(pairFields[1], 430, 510, 200, 48) ||
        !child(colorEditor, 0, 0, 200, 105) || !child(hsvlEditor, 0, 0, 200, 105)) {
        Close();
        return false;
    }
    state = 0;
    redraw = 1;
    return true;
}

void QRKWPaletteWnd::Refresh() {
    CQRKWnd::Refresh();
    redraw = 1;
}

template <class Editor>
QRKWPalettePreviewFrame<Editor>::QRKWPalettePreviewFrame(SC_Main& scene)
    : editors{Editor(scene), Editor(scene), Editor(scene), Editor(scene)} {}

template <class Editor>
bool QRKWPalettePreviewFrame<Editor>::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                                                CQRKWndMgr* manager, IQRKWnd* relative, int32_t linkType,
                                                uint32_t drawMode, uint32_t focusRouting, bool visible,
                                                uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    for (int32_t k = 0; k < 4; ++k) {
        if (!editors[size_t(k)].NewWindow(5, 5 + 100 * k, 190, 100, manager, this, kQRKLinkChild, kCopy, 0, k == 0,
                                          128)) {
            Close();
            return false;
        }
    }
    open = 0;
    redraw = 1;
    return true;
}

template class QRKWPalettePreviewFrame<QRKWColorWnd>;
template class QRKWPalettePreviewFrame<QRKWHSVLWnd>;

void SC_Main::ClosePaletteEditors() {
    paletteWnd.ShowWindow(false);
    palettePreviewWnd.ShowWindow(false);
    palettePreviewWnd2.ShowWindow(false);
}
