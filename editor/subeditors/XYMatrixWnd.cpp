#include "editor/subeditors/XYMatrixWnd.h"

#include "document/model/QDXFactor.h"

QRKWMappingMatrixWnd::QRKWMappingMatrixWnd(SC_Main& scene)
    : QRKWMatrixPopup(scene), Fields(subeditor::MakeFields<kFieldCount>(scene)) {}

bool QRKWXYMatrixWnd::Open(QDXFactor* edited) {
    if (edited == nullptr) return false;
    return OpenMatrix(edited, edited->XYMatrix.Get());
}

bool QRKWRAMatrixWnd::Open(QDXFactor* edited) {
    if (edited == nullptr) return false;
    return OpenMatrix(edited, edited->RAMatrix.Get());
}
