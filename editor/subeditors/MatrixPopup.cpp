#include "editor/subeditors/MatrixPopup.h"

#include "editor/Scene.h"
#include "host/InputMgr.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/FrameRect.h"
#include "raster/surface/sprite/DrawMode.h"

bool QRKWMatrixPopup::Create(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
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

// The left button, which presses the page and close buttons.
constexpr uint32_t kMatrixClick = 0;

constexpr char kMatrixPageCaption[] = "%lc\x83y\x81[\x83W\x90\xD8\x91\xD6";  // %lcページ切替
constexpr char kMatrixCloseCaption[] = "%lc\x95\xC2\x82\xB6\x82\xE9";        // %lc閉じる

}  // namespace

void QRKWMatrixPopup::CommitChanges() {
    m_scene.methodWnd.CommitFactorEdit(m_tag, true);
    redraw = 1;
}

void QRKWMatrixPopup::CloseEditor() {
    if (open == 0) return;
    EndFieldInteractions();
    if (factor != nullptr && m_scene.methodWnd.Factor() == factor && TakeFieldChanges()) CommitChanges();
    CloseSteps();
}

int32_t QRKWMatrixPopup::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                 bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || !m_visible) return result;
    // The draw area stays usable while the popup is open; the focus anywhere
    // else closes it. The focus this frame started with may be older than
    // the opening (the click that opened the popup), so the popup's own focus
    // and its pages' are asked as well.
    const bool focused = (result & 1) != 0 || m_scene.drawWnd.HasFocus() || HasFocus() || pages[0].HasFocus() ||
                         pages[1].HasFocus();
    // The fields are bound into the factor it was opened on, and the commit
    // goes through the method editor's factor: once the editor is on another
    // one, the popup has nothing it may write.
    const bool sameFactor = factor != nullptr && m_scene.methodWnd.Factor() == factor;
    if (!focused || !sameFactor) {
        // A drag that the focus loss ended reports its last value now; it is
        // already in the factor, so it is committed before the popup goes and
        // the factor never differs from its journal.
        if (TakeFieldChanges() && sameFactor) CommitChanges();
        CloseSteps();
        return 0;
    }
    tagPOINT point = mouse;
    ParentToClient(&point);
    const bool changed = TakeFieldChanges();

    if (focus == this && input != nullptr && input->TakePressedOrDouble(kMatrixClick)) {
        const MatrixButton button = MatrixButtonAt(point);
        if (button == MatrixButton::kPage) {
            SwitchPages();
        } else if (button == MatrixButton::kClose) {
            if (changed) CommitChanges();
            CloseSteps();
            return 0;
        }
    }
    if (changed) CommitChanges();
    if (redraw && drawFrame) PaintPopup();
    return result;
}

QRKWMatrixPopup::MatrixButton QRKWMatrixPopup::MatrixButtonAt(tagPOINT client) const noexcept {
    if (client.y < m_buttonsTop || client.y > m_buttonsTop + 24) return MatrixButton::kNone;
    if (client.x >= 5 && client.x <= 99) return MatrixButton::kPage;
    if (client.x >= 135 && client.x <= 189) return MatrixButton::kClose;
    return MatrixButton::kNone;
}

void QRKWMatrixPopup::SwitchPages() {
    const bool firstShown = pages[0].IsVisible();
    pages[0].ShowWindow(!firstShown);
    pages[1].ShowWindow(firstShown);
}

void QRKWMatrixPopup::PaintPopup() {
    if (!GetCache().HasImage()) return;
    CSprite& cache = GetCache();
    const int32_t top = m_buttonsTop;
    PaintBackground();
    DrawFrameRectOnSprite(cache, 5 * 16, top * 16, 100 * 16, (top + 25) * 16, 32, 0, 0, nullptr, 255);
    if (IsRasterReady()) cache.FillRect(6, top + 1, 93, 22, bar_paint::kGreyField);
    PaintText(kMatrixPageCaption, 6, top, 90, 23);
    PaintButton(135, top, 190, top + 25, 22, kMatrixCloseCaption, top);
    Invalidate();
    redraw = 0;
}
