#include "editor/subeditors/MatrixPopup.h"

#include "editor/Scene.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/FrameRect.h"
#include "raster/surface/sprite/DrawMode.h"

bool QRKWMatrixPopup::CreateMatrix(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                                   IQRKWnd* parent, int32_t linkType) {
    if (!CreatePopupWindow(x, y, width, height, manager, parent, linkType)) return false;
    constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);
    constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
    // A page that cannot be made closes the window as a field does: a
    // half-made popup left open would stay in the window tree unusable.
    for (int32_t p = 0; p < 2; ++p) {
        if (!pages[p].NewWindow(0, 0, width, height - 30, manager, this, kQRKLinkChild, kAlpha, 0, p == 0, 128)) {
            Close();
            return false;
        }
    }
    QRKWEditWnd1* fields = FieldArray();
    for (uint32_t i = 0; i < FieldCount(); ++i) {
        const FieldPlace at = PlaceOf(i);
        if (!fields[i].NewWindow(5, at.y, 190, 23, manager, &pages[at.page], kQRKLinkChild, kCopy, 0, true, 128)) {
            Close();
            return false;
        }
    }
    redraw = 1;
    return true;
}

bool QRKWMatrixPopup::OpenMatrix(QDXFactor* edited, int32_t* elements) {
    if (edited == nullptr || elements == nullptr || !BeginOpen(true)) return false;
    QRKWEditWnd1* fields = FieldArray();
    for (uint32_t i = 0; i < FieldCount(); ++i) {
        QRKWEditWnd1& field = fields[i];
        field.BoundInt = &elements[i];
        field.BoundDouble = nullptr;
        field.BoundByte = nullptr;
        field.SetValue(double(elements[i]) / 65536.0);
    }
    factor = edited;
    m_scene.drawWnd.redrawRequest = 1;
    return true;
}

bool QRKWMatrixPopup::TakeFieldChanges() noexcept {
    QRKWEditWnd1* fields = FieldArray();
    bool any = false;
    for (uint32_t i = 0; i < FieldCount(); ++i) {
        any |= fields[i].Changed != 0;
        fields[i].Changed = 0;
    }
    return any;
}

void QRKWMatrixPopup::EndFieldInteractions() {
    QRKWEditWnd1* fields = FieldArray();
    for (uint32_t i = 0; i < FieldCount(); ++i) fields[i].EndInteraction();
}

namespace {

constexpr char kMatrixPageCaption[] = "%lc\x83y\x81[\x83W\x90\xD8\x91\xD6";  // %lcページ切替
constexpr char kMatrixCloseCaption[] = "%lc\x95\xC2\x82\xB6\x82\xE9";        // %lc閉じる

}  // namespace

QRKWMatrixPopup::MatrixButton QRKWMatrixPopup::MatrixButtonAt(tagPOINT client, int32_t buttonsTop) noexcept {
    if (client.y < buttonsTop || client.y > buttonsTop + 24) return MatrixButton::kNone;
    if (client.x >= 5 && client.x <= 99) return MatrixButton::kPage;
    if (client.x >= 135 && client.x <= 189) return MatrixButton::kClose;
    return MatrixButton::kNone;
}

void QRKWMatrixPopup::SwitchPages() {
    const bool firstShown = pages[0].IsVisible();
    pages[0].ShowWindow(!firstShown);
    pages[1].ShowWindow(firstShown);
}

void QRKWMatrixPopup::PaintMatrixButtons(int32_t buttonsTop) {
    CSprite& cache = GetCache();
    PaintBackground();
    DrawFrameRectOnSprite(cache, 5 * 16, buttonsTop * 16, 100 * 16, (buttonsTop + 25) * 16, 32, 0, 0, nullptr, 255);
    if (IsRasterReady()) cache.FillRect(6, buttonsTop + 1, 93, 22, bar_paint::kGreyField);
    PaintText(kMatrixPageCaption, 6, buttonsTop, 90, 23);
    PaintButton(135, buttonsTop, 190, buttonsTop + 25, 22, kMatrixCloseCaption, buttonsTop);
}
