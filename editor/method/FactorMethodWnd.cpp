#include "editor/method/FactorMethodWnd.h"

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/Scene.h"


bool QRKWFactorMethodWnd::ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    RebuildRows = true;
    return CQRKWnd::ResizeWindow(x, y, width, height);
}

int32_t QRKWFactorMethodWnd::PreviousDrawStepIndex() const {
    if (SelectedRow <= 0 || Factor == nullptr) return -1;
    int32_t last = -1;
    int32_t beforeLast = -1;
    const QDXListSlot<QDXPath>& path = Factor->Path;
    for (int32_t i = 0; i < SelectedRow; ++i) {
        switch (path.GetAt(static_cast<uint32_t>(i))->Type) {
        case QDXPath::kReturn:
            last = beforeLast;
            break;
        case QDXPath::kTip:
        case QDXPath::kSeparator:
            break;
        default:
            beforeLast = last;
            last = i;
            break;
        }
    }
    return last;
}
