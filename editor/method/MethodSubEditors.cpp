// The method editor's sub-editor popups: their set-up and creation.
#include "editor/method/FactorMethodWnd.h"

// Creates ExCtrl as a child of this window, then four top-level editors at this window's x and y
// 0; the result is true only if every Create succeeds.
bool QRKWFactorMethodWnd::CreateSubEditors(CQRKWndMgr* manager) {
    ExCtrl.Setup();
    const int32_t x = GetX();
    // The && chain stops at the first failed Create, so the editors after it are never created.
    return ExCtrl.Create(0, 30, 200, 285, manager, this, kQRKLinkChild) &&
           ColorMatrixEditor.Create(x, 0, 200, 540, manager, nullptr, kQRKLinkTopLevel) &&
           XYMatrixEditor.Create(x, 0, 200, 565, manager, nullptr, kQRKLinkTopLevel) &&
           RAMatrixEditor.Create(x, 0, 200, 565, manager, nullptr, kQRKLinkTopLevel) &&
           DisplacementEditor.Create(x, 0, 200, 345, manager, nullptr, kQRKLinkTopLevel);
}
