#include "editor/subeditors/XYMatrixWnd.h"

#include "document/model/QDXFactor.h"

namespace {

constexpr int32_t kMappingColumns = 7;
constexpr int32_t kMappingConstantColumn = 6;

// Field labels in element order (row-major, seven terms a row).
constexpr const char* kXYMatrixLabels[QRKWMappingMatrixWnd::kFieldCount] = {
    "X\x81\xA9" "dx",  // X←dx
    "X\x81\xA9" "dy",  // X←dy
    "X\x81\xA9" "dxy",  // X←dxy
    "X\x81\xA9" "D",  // X←D
    "X\x81\xA9ID",  // X←ID
    "X\x81\xA9\x83\xC6",  // X←θ
    "X+=x+",  // X+=x+
    "Y\x81\xA9" "dx",  // Y←dx
    "Y\x81\xA9" "dy",  // Y←dy
    "Y\x81\xA9" "dxy",  // Y←dxy
    "Y\x81\xA9" "D",  // Y←D
    "Y\x81\xA9ID",  // Y←ID
    "Y\x81\xA9\x83\xC6",  // Y←θ
    "Y+=y+",  // Y+=y+
    "A\x81\xA9" "dx",  // A←dx
    "A\x81\xA9" "dy",  // A←dy
    "A\x81\xA9" "dxy",  // A←dxy
    "A\x81\xA9" "D",  // A←D
    "A\x81\xA9ID",  // A←ID
    "A\x81\xA9\x83\xC6",  // A←θ
    "A+=",  // A+=
    "R\x81\xA9" "dx",  // R←dx
    "R\x81\xA9" "dy",  // R←dy
    "R\x81\xA9" "dxy",  // R←dxy
    "R\x81\xA9" "D",  // R←D
    "R\x81\xA9ID",  // R←ID
    "R\x81\xA9\x83\xC6",  // R←θ
    "R+=R+",  // R+=R+
    "G\x81\xA9" "dx",  // G←dx
    "G\x81\xA9" "dy",  // G←dy
    "G\x81\xA9" "dxy",  // G←dxy
    "G\x81\xA9" "D",  // G←D
    "G\x81\xA9ID",  // G←ID
    "G\x81\xA9\x83\xC6",  // G←θ
    "G+=G+",  // G+=G+
    "B\x81\xA9" "dx",  // B←dx
    "B\x81\xA9" "dy",  // B←dy
    "B\x81\xA9" "dxy",  // B←dxy
    "B\x81\xA9" "D",  // B←D
    "B\x81\xA9ID",  // B←ID
    "B\x81\xA9\x83\xC6",  // B←θ
    "B+=B+",  // B+=B+
};
constexpr const char* kRAMatrixLabels[QRKWMappingMatrixWnd::kFieldCount] = {
    "r\x81\xA9" "D",  // r←D
    "r\x81\xA9ID",  // r←ID
    "r\x81\xA9\x83\xC6",  // r←θ
    "r\x81\xA9" "dx",  // r←dx
    "r\x81\xA9" "dy",  // r←dy
    "r\x81\xA9" "Das",  // r←Das
    "r+=r+",  // r+=r+
    "\x83\xC6\x81\xA9" "D",  // θ←D
    "\x83\xC6\x81\xA9ID",  // θ←ID
    "\x83\xC6\x81\xA9\x83\xC6",  // θ←θ
    "\x83\xC6\x81\xA9" "dx",  // θ←dx
    "\x83\xC6\x81\xA9" "dy",  // θ←dy
    "\x83\xC6\x81\xA9" "Das",  // θ←Das
    "\x83\xC6+=",  // θ+=
    "A\x81\xA9" "D",  // A←D
    "A\x81\xA9ID",  // A←ID
    "A\x81\xA9\x83\xC6",  // A←θ
    "A\x81\xA9" "dx",  // A←dx
    "A\x81\xA9" "dy",  // A←dy
    "A\x81\xA9" "Das",  // A←Das
    "A+=",  // A+=
    "R\x81\xA9" "D",  // R←D
    "R\x81\xA9ID",  // R←ID
    "R\x81\xA9\x83\xC6",  // R←θ
    "R\x81\xA9" "dx",  // R←dx
    "R\x81\xA9" "dy",  // R←dy
    "R\x81\xA9" "Das",  // R←Das
    "R+=R+",  // R+=R+
    "G\x81\xA9" "D",  // G←D
    "G\x81\xA9ID",  // G←ID
    "G\x81\xA9\x83\xC6",  // G←θ
    "G\x81\xA9" "dx",  // G←dx
    "G\x81\xA9" "dy",  // G←dy
    "G\x81\xA9" "Das",  // G←Das
    "G+=G+",  // G+=G+
    "B\x81\xA9" "D",  // B←D
    "B\x81\xA9ID",  // B←ID
    "B\x81\xA9\x83\xC6",  // B←θ
    "B\x81\xA9" "dx",  // B←dx
    "B\x81\xA9" "dy",  // B←dy
    "B\x81\xA9" "Das",  // B←Das
    "B+=B+",  // B+=B+
};

// The top of the page and close buttons.
constexpr int32_t kMappingButtonsTop = 534;

}  // namespace

QRKWMappingMatrixWnd::QRKWMappingMatrixWnd(SC_Main& scene, const char* const* labels, journal::Tag tag,
                                           bool wideRadiusAngle)
    : QRKWMatrixPopup(scene, tag, kMappingButtonsTop),
      Fields(subeditor::MakeFields<kFieldCount>(scene)),
      m_labels(labels),
      m_wideRadiusAngle(wideRadiusAngle) {}

QRKWXYMatrixWnd::QRKWXYMatrixWnd(SC_Main& scene)
    : QRKWMappingMatrixWnd(scene, kXYMatrixLabels, journal::Tag::kXYMatrix, false) {}

QRKWRAMatrixWnd::QRKWRAMatrixWnd(SC_Main& scene)
    : QRKWMappingMatrixWnd(scene, kRAMatrixLabels, journal::Tag::kRAMatrix, true) {}

bool QRKWMappingMatrixWnd::Setup() {
    for (uint32_t i = 0; i < kFieldCount; ++i) {
        QRKWEditWnd1& f = Fields[i];
        const int32_t row = int32_t(i) / kMappingColumns, column = int32_t(i) % kMappingColumns;
        f.SetLabel(m_labels[i]);
        f.SetUnit(5);
        f.LabelWidth = 60;
        f.ZoomScaledDrag = false;
        double range = 25.0;
        if (column == kMappingConstantColumn) {
            f.SetStep(1.0);
            range = 6400.0;
        } else {
            f.SetStep(0.01);
            // The radius and the angle take whole turns and long distances.
            if (m_wideRadiusAngle && row <= 1 && column <= 2) range = 127.0;
        }
        f.Min = -range;
        f.Max = range;
        f.Redraw = 1;
    }
    return true;
}

bool QRKWXYMatrixWnd::Open(QDXFactor* edited) {
    if (edited == nullptr) return false;
    return OpenMatrix(edited, edited->XYMatrix.Get());
}

bool QRKWRAMatrixWnd::Open(QDXFactor* edited) {
    if (edited == nullptr) return false;
    return OpenMatrix(edited, edited->RAMatrix.Get());
}
