// The window base: the tree operations (create, close, move, resize, show,
// z-order, invalidation) and the per-frame pass.
//
// Sibling lists are walked in loops; only the three sub-lists of a window are
// entered by recursion, so a list of any length costs no stack. Where the
// order of a recursive "next sibling first" walk matters (the per-frame pass,
// refresh), the loop goes from the tail to the head, which is the order in
// which such a walk finishes its windows.
#include "windows/Window.h"

#include <algorithm>

#include "foundation/util/Saturate.h"
#include "windows/WndMgr.h"

namespace {

// Adds the offsets in 64 bits and clamps each coordinate to the int32 range, so a window near the
// int32 limit keeps its edge instead of wrapping around. For example, x = INT32_MAX with dx = 5
// stays INT32_MAX.
tagPOINT Offset(tagPOINT p, int32_t dx, int32_t dy) noexcept {
    return {SaturateToInt32(int64_t(p.x) + dx), SaturateToInt32(int64_t(p.y) + dy)};
}

// Walks forward to the last sibling. The caller must pass a non-null window; an empty list is
// checked before this is called.
IQRKWnd* TailOf(IQRKWnd* w) noexcept {
    while (w->GetNext() != nullptr) w = w->GetNext();
    return w;
}

// "IQRKWnd::NewWindow ウィンドウキャッシュの確保に失敗しました。"
constexpr const char kNewWindowCacheFailed[] =
    "IQRKWnd::NewWindow \x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x83\x4c\x83\x83\x83\x62\x83\x56\x83\x85\x82\xcc"
    "\x8a\x6d\x95\xdb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "IQRKWnd::ResizeWindow ウィンドウキャッシュの確保に失敗しました。"
constexpr const char kResizeWindowCacheFailed[] =
    "IQRKWnd::ResizeWindow \x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x83\x4c\x83\x83\x83\x62\x83\x56\x83\x85\x82\xcc"
    "\x8a\x6d\x95\xdb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";

}  // namespace

// Dirty rectangles build up in m_dirty between passes; the growth step only sets how the array
// grows as rectangles are added.
IQRKWnd::IQRKWnd() { m_dirty.SetGrowthStep(10); }

IQRKWnd::~IQRKWnd() {
    // A destructor sends nothing: the parent may be gone or half destroyed,
    // and this object's own overrides are gone already. The manager closes
    // every window before it goes; a window destroyed while still in a tree
    // is only unlinked.
    if (m_manager != nullptr) DetachQuietly();
}

// Puts every link, flag, animation and colour field back to its unlinked default and clears the
// pending dirty rectangles. Close calls this last, after the window has left its list and the
// manager, so the object can be created again with NewWindow.
void IQRKWnd::ResetState() {
    m_moveAnimation = {};
    m_opacityAnimation = {};
    m_colorAnimation = {};
    m_manager = nullptr;
    m_focusPrev = m_focusNext = nullptr;
    m_prev = m_next = nullptr;
    m_firstAttached = m_firstOwned = m_firstChild = nullptr;
    m_parent = nullptr;
    m_listKind = 0;
    m_drawMode = 0;
    m_firstProcess = false;
    m_visible = false;
    m_x = m_y = 0;
    ReleaseCache();
    m_level = 128;
    m_toneColour = 0;
    m_redFactor = m_greenFactor = m_blueFactor = 0;
    m_dirty.RemoveAll();
    m_focusRouting = 0;
    m_active = true;
    m_inputEnabled = true;
}

// The base ignores the destination size and paints unscaled through Paint. Windows that can scale
// override this.
void IQRKWnd::PaintStretched(int32_t dx, int32_t dy, int32_t, int32_t, CSprite& target, int32_t sx, int32_t sy,
                             int32_t sw, int32_t sh) {
    Paint(dx, dy, target, sx, sy, sw, sh);
}

void IQRKWnd::Paint(int32_t, int32_t, CSprite&, int32_t, int32_t, int32_t, int32_t) {}

// Runs Process on each window from the tail to the head. The head's own result is returned, with
// bit 2 added if any earlier-processed sibling returned nonzero. For list A,B,C where C returns 1
// and A returns 0, the result is 2; if A returns 1 as well, it is 3. An empty list gives 0.
int32_t IQRKWnd::ProcessList(IQRKWnd* head, CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                             bool drawFrame) {
    if (head == nullptr) return 0;
    bool laterNonZero = false;
    IQRKWnd* w = TailOf(head);
    for (;;) {
        // Process may close the window; take the neighbour first.
        IQRKWnd* prev = w->m_prev;
        const int32_t r = w->Process(input, focus, mouse, origin, drawFrame);
        if (w == head) return laterNonZero ? (r | 2) : r;
        if (r != 0) laterNonZero = true;
        // A null m_prev before the head is reached means the list was cut while processing (the
        // head closed or moved). The head is no longer reachable this way, so only the siblings'
        // summary is reported.
        if (prev == nullptr) return laterNonZero ? 2 : 0;  // the head left the list meanwhile
        w = prev;
    }
}

// Recurses into the three sub-lists and then steps this window's animations. Bit 1 of the result
// is set when any sub-list reports anything. The mouse point is taken into this window's client
// frame and the origin out to it for child and owned lists. Attached lists get the caller's values
// unchanged, because attached windows share their parent's frame.
int32_t IQRKWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) {
    // The first pass after NewWindow invalidates the whole window, so a newly created window is
    // drawn even if nothing else dirties it.
    if (m_firstProcess) {
        Invalidate();
        m_firstProcess = false;
    }
    int32_t result = 0;
    // Children are skipped when this window is hidden or inactive. Owned windows are skipped only
    // when it is inactive, and attached windows are always processed.
    if (m_firstChild != nullptr && m_active && m_visible) {
        tagPOINT p = mouse, o = origin;
        ParentToClient(&p);
        ClientToParent(&o);
        if (ProcessList(m_firstChild, input, focus, p, o, drawFrame) != 0) result |= 1;
    }
    if (m_firstOwned != nullptr && m_active) {
        tagPOINT p = mouse, o = origin;
        ParentToClient(&p);
        ClientToParent(&o);
        if (ProcessList(m_firstOwned, input, focus, p, o, drawFrame) != 0) result |= 1;
    }
    if (m_firstAttached != nullptr) {
        if (ProcessList(m_firstAttached, input, focus, mouse, origin, drawFrame) != 0) result |= 1;
    }
    StepAnimations();
    return result;
}

// Adds bit 1 when this window holds the focus, so the caller sees activity even if no sub-list
// reported any.
int32_t CQRKWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) {
    int32_t r = IQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (focus == this) r |= 1;
    return r;
}

// Returns the manager's mouse position. It fails with point untouched when the window, the point
// or the window's manager is null, or when the manager reports no position.
bool CQRKWnd::GetMousePos(IQRKWnd* window, tagPOINT* point) {
    if (window == nullptr || point == nullptr || window->GetManager() == nullptr) return false;
    int32_t x = 0, y = 0;
    if (!window->GetManager()->GetMousePos(x, y)) return false;
    *point = tagPOINT{x, y};
    return true;
}

int32_t IQRKWnd::OnGetFocus(IQRKWnd*, IQRKWnd**) { return 1; }
bool IQRKWnd::OnKillFocus() { return true; }
// Marks the whole client area, 0,0 to width,height, as dirty.
bool IQRKWnd::Invalidate() { return InvalidateRect(0, 0, m_width, m_height); }

// Stores the rectangle as left, top, right, bottom in client coordinates, clamped at 0 on the left
// and top only. For example, x = -5, y = 0, width 10, height 4 on a 20-wide window gives right 5
// and bottom 4, stored as {0, 0, 5, 4}. Returns false when unmanaged or when the rectangle lies
// wholly left of, above, right of or below the client area; a zero-width window therefore never
// accepts one.
bool IQRKWnd::InvalidateRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (m_manager == nullptr) return false;
    const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
    if (right < 1 || bottom < 1 || x >= m_width || y >= m_height) return false;
    // No pass takes the rectangles of a window the composition does not
    // reach, and such a window is drawn whole when it shows again: keeping
    // them would only pile them up (pooled fields inside a hidden editor are
    // invalidated on every layout and every popup shown beside them).
    if (!IsComposed()) return true;
    *m_dirty.AddNew() = {std::max(x, 0), std::max(y, 0), SaturateToInt32(right), SaturateToInt32(bottom)};
    return true;
}

// Returns false for an unmanaged or hidden window, and for any window that has a child-list link
// somewhere up its parent chain whose parent is hidden.
bool IQRKWnd::IsComposed() const noexcept {
    if (m_manager == nullptr || !m_visible) return false;
    // A hidden window still composes its owned and attached lists, but not
    // its child list.
    for (const IQRKWnd* w = this; w->m_parent != nullptr; w = w->m_parent)
        if (w->m_listKind == kQRKLinkChild && !w->m_parent->m_visible) return false;
    return true;
}

// Keeps the rectangles of owned and attached windows, since those lists stay composed while this
// window is hidden.
void IQRKWnd::DropHiddenDirtyRects() {
    m_dirty.RemoveAll();
    // Everything below the child list goes out of the composition with it.
    for (IQRKWnd* w = m_firstChild; w != nullptr; w = w->m_next) w->DropDirtySubtree();
}

// Clears this window and every window in all three lists below it, recursing per sub-list and
// looping over siblings.
void IQRKWnd::DropDirtySubtree() {
    m_dirty.RemoveAll();
    for (IQRKWnd* list : {m_firstChild, m_firstOwned, m_firstAttached})
        for (IQRKWnd* w = list; w != nullptr; w = w->m_next) w->DropDirtySubtree();
}

// The base keeps only the size and cannot fail. NewWindow treats a false return from an override
// as a failed creation and closes the window.
bool IQRKWnd::CreateCache(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    return true;
}

// Same as CreateCache for a new size. ResizeWindow closes the window if an override returns false.
bool IQRKWnd::ResizeCache(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    return true;
}

void IQRKWnd::ReleaseCache() { m_width = m_height = 0; }

// When hiding, each sibling queues its screen area; InvalidateOwnScreenArea does nothing for one
// that is already hidden. When showing, only siblings marked visible refresh and dirty their whole
// client area.
void IQRKWnd::PropagateShow(bool shown) {
    // The effect on this window and every later sibling, head to tail, then
    // the sub-lists from the tail back: the order of the recursive form.
    for (IQRKWnd* w = this; w != nullptr; w = w->m_next) {
        if (!shown) {
            w->InvalidateOwnScreenArea();
        } else if (w->m_visible) {
            w->Refresh();
            w->InvalidateRect(0, 0, w->m_width, w->m_height);
        }
    }
    for (IQRKWnd* w = TailOf(this);; w = w->m_prev) {
        if (w->m_firstChild != nullptr) w->m_firstChild->PropagateShow(shown);
        if (w->m_firstOwned != nullptr) w->m_firstOwned->PropagateShow(shown);
        if (w->m_firstAttached != nullptr) w->m_firstAttached->PropagateShow(shown);
        if (w == this) break;
    }
}

// Refreshes all three sub-lists of a window before the window itself, going from the tail of the
// sibling list to this window.
void IQRKWnd::RefreshTree() {
    for (IQRKWnd* w = TailOf(this);; w = w->m_prev) {
        if (w->m_firstChild != nullptr) w->m_firstChild->RefreshTree();
        if (w->m_firstOwned != nullptr) w->m_firstOwned->RefreshTree();
        if (w->m_firstAttached != nullptr) w->m_firstAttached->RefreshTree();
        w->Refresh();
        if (w == this) break;
    }
}

// Climbs the parent chain to the manager's screen dirty list. At each child or owned link the
// rectangle is shifted by the parent's position; attached links add no offset. For example, a
// child rect at x = 3 under a parent at x = 10, whose own parent is top-level, reaches the screen
// at x = 13.
void IQRKWnd::InvalidateScreenRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (m_manager == nullptr) return;
    if (m_parent == nullptr) {
        m_manager->AddScreenDirtyRect(x, y, width, height);
        return;
    }
    const int32_t type = GetLinkType();
    if (type == kQRKLinkChild || type == kQRKLinkOwned) {
        x = SaturateToInt32(int64_t(x) + m_parent->m_x);
        y = SaturateToInt32(int64_t(y) + m_parent->m_y);
    }
    m_parent->InvalidateScreenRect(x, y, width, height);
}

// Returns the address of the pointer that holds the head of this window's sibling list, so
// unlinking or inserting at the front can update it. Top-level windows use the manager's first
// top-level pointer; an unmanaged window or an unknown list kind gives null.
IQRKWnd** IQRKWnd::HeadSlot() {
    if (m_manager == nullptr) return nullptr;
    if (m_parent == nullptr) return &m_manager->m_firstTopLevel;
    switch (m_listKind) {
        case kQRKLinkChild: return &m_parent->m_firstChild;
        case kQRKLinkOwned: return &m_parent->m_firstOwned;
        case kQRKLinkAttached: return &m_parent->m_firstAttached;
        default: return nullptr;
    }
}

// Closes the gap around this window but leaves its own m_prev and m_next as they were. Every
// caller overwrites or clears them afterwards.
void IQRKWnd::UnlinkFromSiblings() {
    if (m_prev != nullptr) {
        m_prev->m_next = m_next;
        if (m_next != nullptr) m_next->m_prev = m_prev;
        return;
    }
    IQRKWnd** slot = HeadSlot();
    // The head pointer is moved only if it really names this window, so a window whose links
    // disagree with its list does not overwrite another list's head.
    if (slot != nullptr && *slot == this) *slot = m_next;
    if (m_next != nullptr) m_next->m_prev = nullptr;
}

// Links this window in front of sibling, in sibling's list. The head slot is looked up before
// sibling->m_prev changes, because after that sibling no longer looks like the head. This window's
// m_parent and m_listKind are not touched, so it must already belong to the same list.
void IQRKWnd::InsertBefore(IQRKWnd* sibling) {
    IQRKWnd** slot = sibling->m_prev == nullptr ? sibling->HeadSlot() : nullptr;
    m_prev = sibling->m_prev;
    m_next = sibling;
    sibling->m_prev = this;
    if (m_prev != nullptr) {
        m_prev->m_next = this;
    } else if (slot != nullptr) {
        *slot = this;
    }
}

// Queues the window's rectangle in its parent's frame (m_x, m_y, width, height) as screen dirty,
// but only while it is visible.
void IQRKWnd::InvalidateOwnScreenArea() {
    if (m_visible) InvalidateScreenRect(m_x, m_y, m_width, m_height);
}

// Covers this window and, recursively, its owned windows, but not its children or attached
// windows.
void IQRKWnd::InvalidateOwnedScreenAreas() {
    InvalidateOwnScreenArea();
    for (IQRKWnd* w = m_firstOwned; w != nullptr; w = w->m_next) w->InvalidateOwnedScreenAreas();
}

namespace {

// Every window of a list and of all the lists below it.
void InvalidateListScreenAreas(IQRKWnd* head, void (*invalidate)(IQRKWnd*)) {
    // Loops over siblings and recurses only into each window's three sub-lists, so every window
    // below the head is reached once.
    for (IQRKWnd* w = head; w != nullptr; w = w->GetNext()) {
        invalidate(w);
        for (IQRKWnd* sub : {w->GetFirstChild(), w->GetFirstOwned(), w->GetFirstAttached()})
            if (sub != nullptr) InvalidateListScreenAreas(sub, invalidate);
    }
}

}  // namespace

// Attached windows are included only when the stacking changes. Their screen position adds no
// offset from their parent, so a move leaves them where they were.
void IQRKWnd::InvalidateDependentScreenAreas(bool withAttached) {
    // Owned windows (and children reaching out of their parent) are drawn
    // wherever they are, not inside this window's area: their own areas,
    // before and after a move or a change of stacking, must be repainted.
    constexpr auto invalidate = [](IQRKWnd* w) { w->InvalidateOwnScreenArea(); };
    InvalidateListScreenAreas(m_firstChild, invalidate);
    InvalidateListScreenAreas(m_firstOwned, invalidate);
    if (withAttached) InvalidateListScreenAreas(m_firstAttached, invalidate);
}

// Moves this window to the head of its list, the front of the stacking. A window already at the
// head is left alone and the call reports success.
bool IQRKWnd::BringToFront() {
    if (m_manager == nullptr) return false;
    if (m_prev == nullptr) return true;
    IQRKWnd* head = m_prev;
    while (head->m_prev != nullptr) head = head->m_prev;
    UnlinkFromSiblings();
    InsertBefore(head);
    InvalidateOwnScreenArea();
    InvalidateDependentScreenAreas(true);
    return true;
}

bool IQRKWnd::SendToBack() {
    if (m_manager == nullptr) return false;
    if (m_next == nullptr) return true;
    // The tail is found before unlinking, because unlinking breaks the chain from this window
    // onward.
    IQRKWnd* tail = TailOf(m_next);
    UnlinkFromSiblings();
    m_prev = tail;
    m_next = nullptr;
    tail->m_next = this;
    InvalidateOwnScreenArea();
    InvalidateDependentScreenAreas(true);
    return true;
}

// Negative values move toward the head, positive toward the tail. In list A B C D, D with -2 ends
// up as A D B C; in A B C D E, C with +1 ends up as A B D C E. If the walk runs off either end,
// nothing is relinked and the call returns false.
bool IQRKWnd::MoveInZOrder(int32_t places) {
    if (m_manager == nullptr || places == 0) return false;
    IQRKWnd* target = this;
    if (places < 0) {
        for (int64_t i = places; i < 0; ++i) {
            target = target->m_prev;
            if (target == nullptr) return false;
        }
        UnlinkFromSiblings();
        InsertBefore(target);
    } else {
        for (int32_t i = 0; i < places; ++i) {
            target = target->m_next;
            if (target == nullptr) return false;
        }
        IQRKWnd* after = target->m_next;
        UnlinkFromSiblings();
        if (after != nullptr) {
            InsertBefore(after);
        } else {
            m_prev = target;
            m_next = nullptr;
            target->m_next = this;
        }
    }
    InvalidateOwnScreenArea();
    InvalidateDependentScreenAreas(true);
    return true;
}

// The flag is copied down the child lists only. Owned and attached windows keep their own setting.
bool IQRKWnd::SetActive(bool active) {
    m_active = active;
    for (IQRKWnd* w = m_firstChild; w != nullptr; w = w->m_next) w->SetActive(active);
    return true;
}

bool IQRKWnd::IsActive() { return m_active; }

// Like SetActive, this reaches only child lists, recursively.
bool IQRKWnd::SetInputEnabled(bool enabled) {
    m_inputEnabled = enabled;
    for (IQRKWnd* w = m_firstChild; w != nullptr; w = w->m_next) w->SetInputEnabled(enabled);
    return true;
}

bool IQRKWnd::IsInputEnabled() { return m_inputEnabled; }

bool IQRKWnd::SetFocusRouting(uint32_t routing) {
    m_focusRouting = routing;
    return true;
}

uint32_t IQRKWnd::GetFocusRouting() { return m_focusRouting; }

// The parent may veto the close by answering kQRKMsgMayClose with 0. Sub-windows close in the
// order attached, owned, child. A failing sub-close returns false and leaves the windows already
// closed closed. A successful Close unlinks its window, which moves *list on to the next head.
bool IQRKWnd::Close() {
    if (m_manager == nullptr) return false;
    if (m_parent != nullptr && m_parent->OnMessage(this, kQRKMsgMayClose, 0, 0, nullptr) == 0) return false;
    for (IQRKWnd** list : {&m_firstAttached, &m_firstOwned, &m_firstChild}) {
        while (*list != nullptr) {
            IQRKWnd* head = *list;
            if (!head->Close()) return false;
            // A window that claims success but stays must not hold the loop.
            if (*list == head) head->DetachQuietly();
        }
    }
    // The area is queued while m_visible and the parent links are still intact, and before the
    // window leaves its list.
    InvalidateOwnScreenArea();
    UnlinkFromSiblings();
    CQRKWndMgr* manager = m_manager;
    if (manager->m_focusWindow == this) KillFocus();
    // Whatever the focus rules did, no pointer to this window stays behind.
    manager->ForgetWindow(this);
    // The parent is saved because ResetState, called next, clears m_parent; the parent still
    // receives kQRKMsgClosed first.
    IQRKWnd* parent = m_parent;
    if (parent != nullptr) parent->OnMessage(this, kQRKMsgClosed, 0, 0, nullptr);
    ResetState();
    return true;
}

// Tears down the subtree and unlinks this window without sending any message. The manager is only
// told to forget each window. It is used by the destructor and for windows that report a
// successful close but stay linked.
void IQRKWnd::DetachQuietly() {
    if (m_manager == nullptr) return;
    for (IQRKWnd* list : {m_firstAttached, m_firstOwned, m_firstChild}) {
        for (IQRKWnd* w = list; w != nullptr;) {
            IQRKWnd* next = w->m_next;
            w->m_prev = nullptr;  // the whole list goes; no relinking needed
            w->DetachSubtreeOnly();
            w = next;
        }
    }
    m_firstAttached = m_firstOwned = m_firstChild = nullptr;
    // The screen position is computed before UnlinkFromSiblings and before m_parent is cleared;
    // after that, the parent offsets could no longer be summed.
    if (m_visible) {
        // The area this window covered must be repainted from below; the
        // manager is alive while the window is in its tree.
        tagPOINT pos{};
        if (GetScreenPosQuietly(&pos)) m_manager->AddScreenDirtyRect(pos.x, pos.y, m_width, m_height);
    }
    UnlinkFromSiblings();
    m_manager->ForgetWindow(this);
    m_manager = nullptr;
    m_prev = m_next = m_parent = nullptr;
    m_visible = false;
    m_firstProcess = false;
    m_dirty.RemoveAll();
}

// Detaches this window and every window below it without relinking its siblings, since the caller
// drops the whole list at once. Each sub-list's m_next is read before the recursion clears it.
void IQRKWnd::DetachSubtreeOnly() {
    // Its area is repainted from below like its owner's: owned windows (and
    // children reaching out) are drawn outside the owner's area. The parent
    // links up to the detached window are still whole here.
    if (m_visible && m_manager != nullptr) {
        tagPOINT pos{};
        if (GetScreenPosQuietly(&pos)) m_manager->AddScreenDirtyRect(pos.x, pos.y, m_width, m_height);
    }
    for (IQRKWnd* list : {m_firstAttached, m_firstOwned, m_firstChild}) {
        for (IQRKWnd* w = list; w != nullptr;) {
            IQRKWnd* next = w->m_next;
            w->DetachSubtreeOnly();
            w = next;
        }
    }
    m_firstAttached = m_firstOwned = m_firstChild = nullptr;
    if (m_manager != nullptr) m_manager->ForgetWindow(this);
    m_manager = nullptr;
    m_prev = m_next = m_parent = nullptr;
    m_visible = false;
    m_firstProcess = false;
    m_dirty.RemoveAll();
}

// Sums the window's position with every ancestor's position at each child or owned link. For
// example, a child at 5 under an owned window at 20 under a top-level window at 100 gives 125. The
// point is always written, but false is returned for an unmanaged window.
bool IQRKWnd::GetScreenPosQuietly(tagPOINT* point) const {
    int64_t x = m_x, y = m_y;
    const IQRKWnd* w = this;
    while (w->m_parent != nullptr) {
        const IQRKWnd* p = w->m_parent;
        // Child and owned windows live in the parent's client frame.
        if (w->m_listKind == kQRKLinkChild || w->m_listKind == kQRKLinkOwned) {
            x += p->m_x;
            y += p->m_y;
        }
        w = p;
    }
    point->x = SaturateToInt32(x);
    point->y = SaturateToInt32(y);
    return m_manager != nullptr;
}

// A neighbour is relinked only if it still points back to this window, so a stale link cannot
// splice the chain wrongly. This window's own focus links are always cleared.
void IQRKWnd::LeaveFocusChain() noexcept {
    if (m_focusPrev != nullptr && m_focusPrev->m_focusNext == this) m_focusPrev->m_focusNext = m_focusNext;
    if (m_focusNext != nullptr && m_focusNext->m_focusPrev == this) m_focusNext->m_focusPrev = m_focusPrev;
    m_focusPrev = m_focusNext = nullptr;
}

// Fails for a window that already has a manager, a null manager, a link type outside 0 to 4, or,
// for any type but top-level, a relative that belongs to a different manager. Top-level, child,
// owned and attached windows go to the head of their list, the front of the stacking. Any other
// accepted type places the window right after relative in relative's list, taking relative's
// parent and list kind.
bool IQRKWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                        IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible,
                        uint8_t level) {
    if (m_manager != nullptr || manager == nullptr || linkType < 0 || linkType > 4) return false;
    if (linkType != kQRKLinkTopLevel && (relative == nullptr || relative->m_manager != manager)) return false;
    m_manager = manager;
    IQRKWnd* next = nullptr;
    switch (linkType) {
        case kQRKLinkTopLevel:
            next = manager->m_firstTopLevel;
            manager->m_firstTopLevel = this;
            m_prev = nullptr;
            m_parent = nullptr;
            m_listKind = kQRKLinkTopLevel;
            break;
        case kQRKLinkChild:
        case kQRKLinkOwned:
        case kQRKLinkAttached: {
            IQRKWnd** slot = linkType == kQRKLinkChild   ? &relative->m_firstChild
                             : linkType == kQRKLinkOwned ? &relative->m_firstOwned
                                                         : &relative->m_firstAttached;
            next = *slot;
            *slot = this;
            m_prev = nullptr;
            m_parent = relative;
            m_listKind = uint8_t(linkType);
            break;
        }
        default:
            next = relative->m_next;
            m_prev = relative;
            relative->m_next = this;
            m_parent = relative->m_parent;
            m_listKind = relative->m_listKind;
            break;
    }
    m_next = next;
    if (next != nullptr) next->m_prev = this;
    m_drawMode = drawMode;
    m_visible = visible;
    m_level = level;
    m_focusRouting = focusRouting;
    m_firstAttached = m_firstOwned = m_firstChild = nullptr;
    m_x = x;
    m_y = y;
    m_focusPrev = m_focusNext = nullptr;
    ClearMoveAnimation();
    ClearOpacityAnimation();
    // On failure the error is reported and Close takes the half-built window back out of its list.
    if (!CreateCache(width, height)) {
        manager->ReportError(kNewWindowCacheFailed, false);
        Close();
        return false;
    }
    m_dirty.RemoveAll();
    Refresh();
    // m_firstProcess is set so that the first Process pass invalidates the window; nothing is
    // marked dirty during creation itself.
    if (m_parent != nullptr) m_parent->OnMessage(this, kQRKMsgCreated, linkType, 0, nullptr);
    m_firstProcess = true;
    return true;
}

// The parent receives the proposed point in pt and may veto it with 0 or change pt; the changed
// values are the ones applied. The old area and the dependents' old areas are queued before the
// move, and the new ones after.
bool IQRKWnd::MoveWindow(int32_t x, int32_t y) {
    if (m_manager == nullptr) return false;
    int32_t pt[2] = {x, y};
    if (m_parent != nullptr && m_parent->OnMessage(this, kQRKMsgMoveQuery, 0, 0, pt) == 0) return false;
    if (pt[0] == m_x && pt[1] == m_y) return true;
    InvalidateOwnScreenArea();
    InvalidateDependentScreenAreas(false);
    m_x = pt[0];
    m_y = pt[1];
    Invalidate();
    InvalidateDependentScreenAreas(false);
    if (m_parent != nullptr) m_parent->OnMessage(this, kQRKMsgMoved, 0, 0, pt);
    // Only the head of each list is sent kQRKMsgParentMoved; siblings past the head get no message
    // here.
    if (m_firstChild != nullptr) m_firstChild->OnMessage(this, kQRKMsgParentMoved, 0, 0, nullptr);
    if (m_firstOwned != nullptr) m_firstOwned->OnMessage(this, kQRKMsgParentMoved, 0, 0, nullptr);
    return true;
}

// The request travels to the parent as left, top, right, bottom; the width and height are taken
// back from whatever the parent leaves in rc. For example, x = 10 and width 30 give rc[2] = 40,
// and nw = 40 - 10 = 30. The cache is resized only when the size really changes.
bool IQRKWnd::ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (m_manager == nullptr) return false;
    int32_t rc[4] = {x, y, SaturateToInt32(int64_t(x) + width), SaturateToInt32(int64_t(y) + height)};
    if (m_parent != nullptr && m_parent->OnMessage(this, kQRKMsgResizeQuery, 0, 0, rc) == 0) return false;
    const int32_t nx = rc[0], ny = rc[1];
    const int32_t nw = SaturateToInt32(int64_t(rc[2]) - rc[0]), nh = SaturateToInt32(int64_t(rc[3]) - rc[1]);
    if (nx == m_x && ny == m_y && nw == m_width && nh == m_height) return true;
    InvalidateOwnScreenArea();
    InvalidateDependentScreenAreas(false);
    if (nw != m_width || nh != m_height) {
        // A failed resize reports the error and closes the window, so the caller must not use it
        // after a false return from this path.
        if (!ResizeCache(nw, nh)) {
            m_manager->ReportError(kResizeWindowCacheFailed, false);
            Close();
            return false;
        }
        Refresh();
    }
    m_x = nx;
    m_y = ny;
    Invalidate();
    InvalidateDependentScreenAreas(false);
    if (m_parent != nullptr) m_parent->OnMessage(this, kQRKMsgResized, 0, 0, rc);
    if (m_firstChild != nullptr) m_firstChild->OnMessage(this, kQRKMsgParentMoved, 0, 0, nullptr);
    if (m_firstOwned != nullptr) m_firstOwned->OnMessage(this, kQRKMsgParentMoved, 0, 0, nullptr);
    return true;
}

// Showing sets m_visible before propagating, so PropagateShow sees the window as visible. Hiding
// propagates before clearing m_visible, because InvalidateOwnScreenArea skips hidden windows and
// the vacated area would otherwise never be queued.
bool IQRKWnd::ShowWindow(bool shown) {
    if (m_manager == nullptr) return false;
    if (shown) {
        if (m_visible) return true;
        m_visible = true;
        if (m_parent != nullptr) m_parent->OnMessage(this, kQRKMsgShown, 0, 0, nullptr);
        PropagateShow(true);
        return true;
    }
    if (!m_visible) return true;
    PropagateShow(false);
    m_visible = false;
    // What changed before the hiding is drawn whole with the next showing.
    DropHiddenDirtyRects();
    if (m_parent != nullptr) m_parent->OnMessage(this, kQRKMsgHidden, 0, 0, nullptr);
    // The manager is checked again because the parent's kQRKMsgHidden handler runs just before and
    // may have closed this window.
    if (m_manager != nullptr && m_manager->m_focusWindow == this) KillFocus();
    return true;
}

uint32_t IQRKWnd::GetDrawMode() { return m_drawMode; }

// An unchanged mode succeeds without asking the parent. Otherwise the parent may refuse the new
// mode, and on acceptance it is told of the change before the window refreshes.
bool IQRKWnd::SetDrawMode(uint32_t mode) {
    if (m_manager == nullptr) return false;
    if (mode == m_drawMode) return true;
    if (m_parent != nullptr && m_parent->OnMessage(this, kQRKMsgDrawModeQuery, int32_t(mode), 0, nullptr) == 0)
        return false;
    m_drawMode = mode;
    if (m_parent != nullptr) m_parent->OnMessage(this, kQRKMsgDrawModeChanged, int32_t(mode), 0, nullptr);
    Refresh();
    return true;
}

// Tests the point against the window's rectangle in its parent's frame, including the left and top
// edges and excluding the right and bottom. The 64-bit sums keep a window near INT32_MAX from
// wrapping.
bool IQRKWnd::PtInWindow(tagPOINT p) {
    return m_x <= p.x && int64_t(p.x) < int64_t(m_x) + m_width && m_y <= p.y &&
           int64_t(p.y) < int64_t(m_y) + m_height;
}

// With origin given, the test uses that point as the window's screen position. Without it, the
// position is computed from the tree, and the test fails for an unmanaged window.
bool IQRKWnd::HitTest(tagPOINT p, const tagPOINT* origin) {
    tagPOINT o{};
    if (origin != nullptr) {
        o = *origin;
    } else if (!GetScreenPos(&o)) {
        return false;
    }
    return o.x <= p.x && int64_t(p.x) < int64_t(o.x) + m_width && o.y <= p.y &&
           int64_t(p.y) < int64_t(o.y) + m_height;
}

// origin is the parent's screen position. The window counts as on screen if any part overlaps the
// manager's screen area.
bool IQRKWnd::IsOnScreen(tagPOINT origin) {
    if (m_manager == nullptr) return false;
    const int64_t sx = int64_t(origin.x) + m_x, sy = int64_t(origin.y) + m_y;
    return sx + m_width > 0 && sx < m_manager->GetScreenWidth() && sy + m_height > 0 &&
           sy < m_manager->GetScreenHeight();
}

// Does nothing unless this window holds the manager's focus. The result is whatever the manager's
// release returns.
bool IQRKWnd::KillFocus() {
    if (m_manager == nullptr || m_manager->m_focusWindow != this) return false;
    return m_manager->ReleaseFocus();
}

int32_t IQRKWnd::GetX() { return m_x; }
int32_t IQRKWnd::GetY() { return m_y; }
int32_t IQRKWnd::GetWidth() { return m_width; }
int32_t IQRKWnd::GetHeight() { return m_height; }

// Returns left, top, right, bottom in the parent's frame, with right and bottom clamped to int32.
bool IQRKWnd::GetRect(tagRECT* rect) {
    if (m_manager == nullptr) return false;
    *rect = {m_x, m_y, SaturateToInt32(int64_t(m_x) + m_width), SaturateToInt32(int64_t(m_y) + m_height)};
    return true;
}

// A zero-sized window counts as not shown even when its visible flag is set.
bool IQRKWnd::IsShown() { return m_width != 0 && m_height != 0 && m_visible; }

bool IQRKWnd::GetScreenPos(tagPOINT* point) {
    if (m_manager == nullptr) return false;
    return GetScreenPosQuietly(point);
}

// The base refreshes only the child lists, recursively; owned and attached windows are left to
// RefreshTree.
void IQRKWnd::Refresh() {
    for (IQRKWnd* w = m_firstChild; w != nullptr; w = w->m_next) w->Refresh();
}

void IQRKWnd::ParentToClient(tagPOINT* point) { *point = Offset(*point, -m_x, -m_y); }
void IQRKWnd::ClientToParent(tagPOINT* point) { *point = Offset(*point, m_x, m_y); }

// Returns -1 for an unmanaged window; any window without a parent reports top-level, whatever
// m_listKind holds.
int32_t IQRKWnd::GetLinkType() {
    if (m_manager == nullptr) return -1;
    if (m_parent == nullptr) return kQRKLinkTopLevel;
    return m_listKind;
}

// The level is stored even when the window is unmanaged or zero-sized. The result then comes from
// Invalidate and is false.
bool IQRKWnd::SetOpacity(uint8_t level) {
    m_level = level;
    return Invalidate();
}

uint8_t IQRKWnd::GetOpacity() { return m_level; }

// Values above 256 are rejected before any field changes; lower values are not checked.
bool IQRKWnd::SetColorParams(uint32_t colour, int32_t red, int32_t green, int32_t blue) {
    if (red > 256 || green > 256 || blue > 256) return false;
    m_toneColour = colour;
    m_redFactor = red;
    m_greenFactor = green;
    m_blueFactor = blue;
    Invalidate();
    return true;
}

void IQRKWnd::GetColorParams(uint32_t* colour, int32_t* red, int32_t* green, int32_t* blue) {
    *colour = m_toneColour;
    *red = m_redFactor;
    *green = m_greenFactor;
    *blue = m_blueFactor;
}

void IQRKWnd::SetFocus() {
    if (m_manager != nullptr) m_manager->SetFocusWindow(this);
}

bool IQRKWnd::HasFocus() { return m_manager != nullptr && m_manager->m_focusWindow == this; }
bool IQRKWnd::ResetContents() { return true; }

// Follows parents through every link kind and does not count the window itself, so
// w->IsDescendantOf(w) is false.
bool IQRKWnd::IsDescendantOf(const IQRKWnd* window) {
    for (const IQRKWnd* w = m_parent; w != nullptr; w = w->m_parent)
        if (w == window) return true;
    return false;
}

CQRKWndMgr* IQRKWnd::GetManager() { return m_manager; }
IQRKWnd* IQRKWnd::GetParent() { return m_parent; }
const IQRKWnd* IQRKWnd::GetParent() const { return m_parent; }
IQRKWnd* IQRKWnd::GetPrev() { return m_prev; }
const IQRKWnd* IQRKWnd::GetPrev() const { return m_prev; }
IQRKWnd* IQRKWnd::GetNext() { return m_next; }
const IQRKWnd* IQRKWnd::GetNext() const { return m_next; }
IQRKWnd* IQRKWnd::GetFirstAttached() { return m_firstAttached; }
const IQRKWnd* IQRKWnd::GetFirstAttached() const { return m_firstAttached; }
IQRKWnd* IQRKWnd::GetFirstOwned() { return m_firstOwned; }
const IQRKWnd* IQRKWnd::GetFirstOwned() const { return m_firstOwned; }
IQRKWnd* IQRKWnd::GetFirstChild() { return m_firstChild; }
const IQRKWnd* IQRKWnd::GetFirstChild() const { return m_firstChild; }
// The base counts every point as inside the client area; windows with shaped or partial clients
// override this.
bool IQRKWnd::IsPointInClient(tagPOINT) { return true; }
