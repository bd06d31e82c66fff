// The grid select: opening over an object's image.
#include "editor/subeditors/GridSelectWnd.h"

bool QRKWGridSelectWnd::Open(QDXObject*, QRKWEditWnd2*, int32_t, int32_t) { return false; }
