/*
 * Resizing of the factor method editor, and the walk that finds which earlier path step a selected
 * path step starts from.
 */
#include "editor/method/FactorMethodWnd.h"

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/Scene.h"


bool QRKWFactorMethodWnd::ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    RebuildRows = true;
    // Clearing m_panelKept makes the next panel marking repaint the whole panel, because the cache
    // size changed.
    m_panelKept = false;
    return CQRKWnd::ResizeWindow(x, y, width, height);
}

int32_t QRKWFactorMethodWnd::PreviousDrawStepIndex() const { return PreviousDrawStepIndex(m_factor, SelectedRow); }

int32_t QRKWFactorMethodWnd::PreviousDrawStepIndex(const QDXFactor* factor, int32_t selectedRow) {
    if (selectedRow <= 0 || factor == nullptr) return -1;
    int32_t last = -1;
    int32_t beforeLast = -1;
    const QDXListSlot<QDXPath>& path = factor->Path;
    for (int32_t i = 0; i < selectedRow; ++i) {
        switch (path.GetAt(static_cast<uint32_t>(i))->Type) {
        // For Line, Line, Return before row 3, last goes 0, then 1, then back to 0, so step 0 is
        // returned.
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
