// The draw area's editing input: the pixel read-out, selections, pasting,
// painting of bitmaps and the temporary edit.
#include "editor/panels/DrawWnd.h"

bool QRKWDrawWnd::BeginTemporaryObject(QDXObject*) { return false; }
bool QRKWDrawWnd::ReleaseTemporaryObject() { return true; }
bool QRKWDrawWnd::CommitFloatingPaste() { return false; }
void QRKWDrawWnd::ReadPixelOnRightClick(CQRKInputMgr*, tagPOINT) {}
void QRKWDrawWnd::ReapplyBitmapTool() {}
void QRKWDrawWnd::HandleEditingInput(CQRKInputMgr*, tagPOINT) {}
void QRKWDrawWnd::DrawStampPreview(int32_t, int32_t, int32_t, int32_t) {}
