#include "editor/subeditors/ColorMatrixWnd.h"

#include "document/model/QDXFactor.h"
#include "editor/Scene.h"
#include "host/InputMgr.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

constexpr uint32_t kColorMatrixClick = 0;
// The top of the page and close buttons.
constexpr int32_t kColorMatrixButtonsTop = 509;

// The output channel of each row and the source term of each weight column
// ("I": the inverted channel, 255 - value); the constant's label is "X+=".
constexpr const char* kColorMatrixRows[4] = {"R", "G", "B", "A"};
constexpr const char* kColorMatrixTerms[8] = {"R", "IR", "G", "IG", "B", "IB", "A", "IA"};
constexpr char kColorMatrixArrow[] = "\x81\xA9";  // ←

}  // namespace

QRKWColorMatrixWnd::QRKWColorMatrixWnd(SC_Main& scene)
    : QRKWMatrixPopup(scene), Fields(subeditor::MakeFields<kFieldCount>(scene)) {}

// Row r starts at y = 5 + 125 r. Its terms come in pairs, direct and
// inverted, one every 25 pixels: the direct term on page 1, the inverted
// one at the same place on page 2; the constant closes the row on page 1.
QRKWMatrixPopup::FieldPlace QRKWColorMatrixWnd::PlaceOf(uint32_t i) const {
    const int32_t row = int32_t(i / 9), column = int32_t(i % 9);
    const int32_t top = 5 + 125 * row;
    if (column == 8) return FieldPlace{0, top + 100};
    return FieldPlace{column % 2, top + 25 * (column / 2)};
}

bool QRKWColorMatrixWnd::Setup() {
    for (uint32_t i = 0; i < kFieldCount; ++i) {
        QRKWEditWnd1& field = Fields[i];
        const uint32_t row = i / 9, column = i % 9;
        CStr_base<64> label;
        label.Assign(kColorMatrixRows[row]);
        if (column == 8) {
            label.Append("+=");
            field.SetStep(1.0);
            field.Min = -6400.0;
            field.Max = 6400.0;
        } else {
            label.Append(kColorMatrixArrow);
            label.Append(kColorMatrixTerms[column]);
            field.SetStep(0.01);
            field.Min = -25.0;
            field.Max = 25.0;
        }
        field.SetLabel(label.GetText());
        field.SetUnit(5);
        field.ZoomScaledDrag = false;
        field.Redraw = 1;
    }
    return true;
}

bool QRKWColorMatrixWnd::Open(QDXFactor* edited) {
    if (edited == nullptr) return false;
    return OpenMatrix(edited, edited->ColorExMatrix.Get());
}

void QRKWColorMatrixWnd::CommitChanges() {
    m_scene.methodWnd.CommitFactorEdit(journal::Tag::kColorMatrix, true);
    redraw = 1;
}

void QRKWColorMatrixWnd::CloseEditor() {
    if (open == 0) return;
    EndFieldInteractions();
    if (factor != nullptr && m_scene.methodWnd.Factor() == factor && TakeFieldChanges()) CommitChanges();
    CloseSteps();
}

int32_t QRKWColorMatrixWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                    bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || !m_visible) return result;

    // The fields are bound to the factor the popup was opened on, and the
    // commit goes through the method editor's factor: once they differ the
    // popup has nothing it may write, so it closes without committing.
    if (factor == nullptr || m_scene.methodWnd.Factor() != factor) {
        TakeFieldChanges();
        CloseSteps();
        return 0;
    }
    // The draw area stays usable while the popup is open; the focus anywhere
    // else closes it. The focus this frame started with may be older than
    // the opening (the click that opened the popup), so the popup's own focus
    // is asked as well. A change still reported on this frame (a drag ended
    // by the focus loss) is already in the factor, so it is committed first.
    if ((result & 1) == 0 && !HasFocus() && !m_scene.drawWnd.HasFocus()) {
        if (TakeFieldChanges()) CommitChanges();
        CloseSteps();
        return 0;
    }

    tagPOINT point = mouse;
    ParentToClient(&point);
    const bool changed = TakeFieldChanges();

    if (focus == this && input != nullptr && input->TakePressedOrDouble(kColorMatrixClick)) {
        const MatrixButton button = MatrixButtonAt(point, kColorMatrixButtonsTop);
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

void QRKWColorMatrixWnd::PaintPopup() {
    if (!GetCache().HasImage()) return;
    PaintMatrixButtons(kColorMatrixButtonsTop);
    Invalidate();
    redraw = 0;
}
