// The method editor's painted panel.
#include "editor/method/FactorMethodWnd.h"

void QRKWFactorMethodWnd::DrawPanel() {
    m_redraw = false;
    Invalidate();
}
