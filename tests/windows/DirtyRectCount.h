#pragma once
// The dirty rectangles a window tree holds, hidden windows and windows under
// hidden ones included: a composition that never reaches some of them must
// not let their number grow.
#include <cstddef>

#include "windows/Window.h"
#include "windows/WndMgr.h"

namespace windows_test {

// Every window of the list from `head` and of all the lists below it.
inline size_t DirtyRectCount(const IQRKWnd* head) {
    size_t n = 0;
    for (const IQRKWnd* w = head; w != nullptr; w = w->GetNext())
        n += w->DirtyRects().GetCount() + DirtyRectCount(w->GetFirstChild()) + DirtyRectCount(w->GetFirstOwned()) +
             DirtyRectCount(w->GetFirstAttached());
    return n;
}

inline size_t DirtyRectCount(const CQRKWndMgr& manager) { return DirtyRectCount(manager.GetFirstTopLevel()); }

}  // namespace windows_test
