#include "editor/subeditors/ColorMatrixWnd.h"

#include "document/model/QDXFactor.h"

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

bool QRKWColorMatrixWnd::Open(QDXFactor* edited) {
    if (edited == nullptr) return false;
    return OpenMatrix(edited, edited->ColorExMatrix.Get());
}
