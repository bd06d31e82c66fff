// The Z key of the method editor: the grid select over a factor's source object.
#include "editor/method/FactorMethodWnd.h"

void QRKWFactorMethodWnd::ProcessGridSelectKey(CQRKInputMgr&) {}
