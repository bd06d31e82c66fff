#include "editor/subeditors/ColorMatrixWnd.h"

#include "document/model/QDXFactor.h"

namespace {

// The top of the page and close buttons.
constexpr int32_t kColorMatrixButtonsTop = 509;

// The output channel of each row and the source term of each weight column
// ("I": the inverted channel, 255 - value); the constant's label is "X+=".
constexpr const char* kColorMatrixRows[4] = {"R", "G", "B", "A"};
constexpr const char* kColorMatrixTerms[8] = {"R", "IR", "G", "IG", "B", "IB", "A", "IA"};
constexpr char kColorMatrixArrow[] = "\x81\xA9";  // ←

}  // namespace

QRKWColorMatrixWnd::QRKWColorMatrixWnd(SC_Main& scene)
    : QRKWMatrixPopup(scene, journal::Tag::kColorMatrix, kColorMatrixButtonsTop),
      Fields(subeditor::MakeFields<kFieldCount>(scene)) {}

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
