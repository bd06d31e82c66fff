/*
 * Owns the screen sprite of a window tree, the 16-pixel cell maps used to compose it, the focus
 * window and its history, and the per-frame input routing. ProcessFrame reads the mouse, lets
 * ProcessInput move the focus on a click and send mouse and wheel messages to the window under the
 * cursor, then runs ProcessList over the top-level list. Draw marks dirty cells from the windows
 * and from screen dirty rectangles, paints the background into those cells and composes the tree
 * into the screen. It then copies the screen into a target, only the changed cells where the
 * target still holds the last copy. SetUp must succeed before frames are processed.
 */
#include "windows/WndMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/util/Saturate.h"
#include "host/ErrorQueue.h"
#include "host/HostContext.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// Analog channel whose value is sent as the wheel amount.
constexpr uint32_t kWheelInput = 3;

}  // namespace

bool CQRKWndMgr::SetScreenSize(int32_t width, int32_t height) {
    // A same-size call keeps the current screen and maps and marks nothing dirty.
    if (m_screen.HasImage() && m_screen.GetWidth() == width && m_screen.GetHeight() == height) return true;
    if (width < 0 || height < 0 || !IsSpriteSizeAllowed(width, height) || !IsRasterReady()) return false;
    // Everything new is made first; the old screen and maps go only once the
    // new ones exist, so a failed allocation keeps the previous screen usable.
    const int32_t columns = (width + 15) / 16;
    const int32_t rows = (height + 15) / 16;
    // The maps hold one cell more than columns × rows. The count is taken in 64 bits, so it can be
    // checked against the 32-bit Alloc size before allocating.
    const uint64_t cells = static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows) + 1;
    CSprite screen;
    CMemoryBlock<uint16_t> flags;
    CMemoryBlock<IQRKWnd*> owners;
    try {
        // Inside the try block, so an early return also leaves the members untouched.
        if (cells > UINT32_MAX) return false;
        if (!screen.Create(width, height, true)) return false;
        std::fill_n(flags.Alloc(static_cast<uint32_t>(cells)), cells, qrk_cells::kDirty);
        std::fill_n(owners.Alloc(static_cast<uint32_t>(cells)), cells, FreeCellMark());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Members change only here, after every allocation has succeeded.
    m_screen = std::move(screen);
    m_cellFlags = std::move(flags);
    m_cellOwners = std::move(owners);
    m_columns = columns;
    m_rows = rows;
    // The whole new screen is queued as dirty, so the next Draw rebuilds every cell.
    AddScreenDirtyRect(0, 0, width, height);
    return true;
}

// Leaves the maps empty, so GetCellMap then returns a default map and Draw finds no image to draw.
void CQRKWndMgr::ReleaseScreen() noexcept {
    m_screen.Release();
    m_cellFlags.Free();
    m_cellOwners.Free();
    m_columns = 0;
    m_rows = 0;
}

void CQRKWndMgr::AddScreenDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Right and bottom saturate: a far-off window must not wrap onto the screen.
    tagRECT* rect = m_screenDirty.AddNew();
    rect->left = x;
    rect->top = y;
    rect->right = SaturateToInt32(int64_t{x} + width);
    rect->bottom = SaturateToInt32(int64_t{y} + height);
}

QRKCellMap CQRKWndMgr::GetCellMap() noexcept {
    QRKCellMap map;
    // A default-constructed map is returned when either buffer is missing.
    if (m_cellFlags.GetBuffer() == nullptr || m_cellOwners.GetBuffer() == nullptr) return map;
    map.columns = m_columns;
    map.rows = m_rows;
    map.flags = m_cellFlags.GetBuffer();
    map.owners = m_cellOwners.GetBuffer();
    map.freeMark = FreeCellMark();
    return map;
}

bool CQRKWndMgr::GetMousePos(int32_t& x, int32_t& y) const {
    // With kStoredMousePoint set, the stored point replaces the host cursor, for example for input
    // played back by the caller.
    if (m_options & kStoredMousePoint) {
        x = m_storedX;
        y = m_storedY;
    } else {
        QRKHostContext* host = QRKCurrentHost();
        if (host == nullptr || host->host == nullptr || !host->host->GetMousePos(x, y)) return false;
    }
    // Host coordinates are turned into screen coordinates by subtracting the manager's origin.
    x -= m_originX;
    y -= m_originY;
    return true;
}

// Reported as a non-fatal error, once for each step of a frame that needs the input object and
// finds none.
void CQRKWndMgr::ReportNoInput() {
    // 入力オブジェクトが設定されていません
    ReportError("\x93\xfc\x97\xcd\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4e\x83\x67\x82\xaa\x90\xdd\x92\xe8\x82\xb3"
                 "\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1",
                false);
}

CQRKWndMgr::CQRKWndMgr() {
    // Screen dirty rectangles grow ten at a time.
    m_screenDirty.SetGrowthStep(10);
    QRKHostContext* host = QRKCurrentHost();
    // Without a current host, errors are dropped by ReportError.
    m_errorQueue = host != nullptr ? host->errorQueue : nullptr;
}

void CQRKWndMgr::ReportError(const char* text, bool fatal) {
    if (m_errorQueue != nullptr) m_errorQueue->ReportError(text, fatal);
}

void CQRKWndMgr::ForgetWindow(IQRKWnd* window) noexcept {
    // When the forgotten window has the focus, the focus falls back to the next older window in
    // the history before the window unlinks itself.
    if (m_focusWindow == window) m_focusWindow = window->FocusChainPrev();
    window->LeaveFocusChain();
}

CQRKWndMgr::~CQRKWndMgr() {
    // Windows never message from their destructors: every window leaves the
    // tree here, while the manager and the windows are still whole.
    while (m_firstTopLevel != nullptr) {
        // Each Close must take the head out of the list for the loop to advance. A refusal would
        // loop forever or leave windows pointing at a dead manager, so it ends the process.
        if (!m_firstTopLevel->Close()) {
            std::fputs("CQRKWndMgr: a top-level window refused to close\n", stderr);
            std::abort();
        }
    }
    ReleaseScreen();
}

// A failed screen allocation returns before any state is reset.
bool CQRKWndMgr::SetUp(int32_t width, int32_t height, CQRKInputMgr* input) {
    if (!SetScreenSize(width, height)) return false;
    m_firstTopLevel = nullptr;
    m_focusWindow = nullptr;
    m_input = input;
    // By default a click moves the focus and mouse messages are sent, but input is not polled
    // here.
    m_options = kFocusByClick | kMouseMessages;
    m_backgroundMode = kBackgroundNone;
    m_backgroundColour = 0;
    m_clickInput = 4;
    m_lastMouseX = -1;
    m_lastMouseY = -1;
    QRKHostContext* host = QRKCurrentHost();
    // The last mouse point starts at the cursor when readable, otherwise at −1, −1.
    if (host != nullptr && host->host != nullptr) host->host->GetMousePos(m_lastMouseX, m_lastMouseY);
    m_originX = m_originY = 0;
    m_storedX = m_storedY = 0;
    m_modal = nullptr;
    m_focusChangeState = kFocusUnchanged;
    return true;
}

bool CQRKWndMgr::ProcessInput(int32_t mouseX, int32_t mouseY) {
    // The focus-change state describes only the current frame.
    m_focusChangeState = kFocusUnchanged;
    // With kPollInput the manager refreshes the input object itself before reading clicks and the
    // wheel.
    if (m_options & kPollInput) {
        if (m_input != nullptr) {
            m_input->ClearFrameFlags();
            if (!m_input->Update()) return false;
        } else {
            ReportNoInput();
        }
    }
    if (m_firstTopLevel == nullptr) return true;
    if (m_options & kFocusByClick) {
        if (m_input != nullptr) {
            // The focus moves to the topmost window under the cursor that accepts the hit. The
            // state records a click change only if SetFocusWindow actually changed the focus.
            if (m_input->PeekPressedOrDouble(m_clickInput)) {
                IQRKWnd* hit = FindWindowAt(mouseX, mouseY);
                IQRKWnd* old = m_focusWindow;
                if (hit != nullptr && hit != m_focusWindow) SetFocusWindow(hit);
                if (m_focusWindow != old) m_focusChangeState = kFocusByClickChanged;
            }
        } else {
            ReportNoInput();
        }
    }
    if (m_options & kMouseMessages) {
        // Messages are sent only on a frame where the mouse moved or the wheel turned, and the
        // first refers to the stored last point.
        const bool moved = mouseX != m_lastMouseX || mouseY != m_lastMouseY;
        const int32_t wheel = m_input != nullptr ? m_input->GetAnalog(kWheelInput) : 0;
        if (!moved && wheel == 0) return true;
        int32_t local[2] = {0, 0};
        IQRKWnd* hit = FindWindowAt(mouseX, mouseY, &local[0], &local[1]);
        if (hit != nullptr) {
            // Both messages carry the point in the hit window's own frame, as FindWindowAt
            // returned it.
            if (moved) hit->OnMessage(nullptr, kQRKMsgMouseMoved, 0, 0, local);
            if (wheel != 0) {
                int32_t point[2] = {local[0], local[1]};
                hit->OnMessage(nullptr, kQRKMsgWheel, wheel, 0, point);
            }
        }
        m_lastMouseX = mouseX;
        m_lastMouseY = mouseY;
    }
    return true;
}

tagPOINT CQRKWndMgr::FrameMousePoint() const {
    tagPOINT point{-1, -1};
    // An unreadable cursor gives −1, −1.
    if (!GetMousePos(point.x, point.y)) point = tagPOINT{-1, -1};
    return point;
}

bool CQRKWndMgr::ProcessFrame(bool drawFrame) {
    const tagPOINT mouse = FrameMousePoint();
    // Input runs first, so a focus change from a click is already in m_focusWindow when
    // ProcessList hands it to every window.
    if (!ProcessInput(mouse.x, mouse.y)) return false;
    if (m_firstTopLevel != nullptr)
        IQRKWnd::ProcessList(m_firstTopLevel, m_input, m_focusWindow, mouse, tagPOINT{0, 0}, drawFrame);
    return true;
}

IQRKWnd* CQRKWndMgr::FindWindowAt(int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
    // Depth first with an explicit stack of (window, next step). Steps of a
    // window: 0 its attached list, 1 its owned list (point in its client
    // frame), 2 its child list, 3 itself (point back in its own frame).
    struct Level {
        IQRKWnd* window;
        int32_t step;
    };
    // Lists deeper than kMaxHitTestDepth are not entered, so the walk needs no heap and cannot
    // overflow the stack.
    Level stack[kMaxHitTestDepth];
    int32_t depth = 0;
    int32_t px = x;
    int32_t py = y;
    IQRKWnd* w = m_firstTopLevel;
    int32_t step = 0;
    for (;;) {
        if (w == nullptr) {
            if (depth == 0) return nullptr;
            --depth;
            w = stack[depth].window;
            step = stack[depth].step;
            continue;
        }
        IQRKWnd* list = nullptr;
        switch (step) {
            case 0:
                list = w->GetFirstAttached();
                step = 1;
                break;
            case 1:
                {
                    tagPOINT p{px, py};
                    // The point enters the window's client frame for its owned and child lists,
                    // and step 3 converts it back.
                    w->ParentToClient(&p);
                    px = p.x;
                    py = p.y;
                }
                list = w->GetFirstOwned();
                step = 2;
                break;
            case 2: {
                // Child lists are searched only inside a visible window and only where the point
                // is in its client area, so hidden children are not hit.
                if (w->IsVisible() && w->IsPointInClient(tagPOINT{px, py})) list = w->GetFirstChild();
                step = 3;
                break;
            }
            default:
                {
                    tagPOINT p{px, py};
                    w->ClientToParent(&p);
                    px = p.x;
                    py = p.y;
                }
                // A window is tested only after its three lists, so any of their windows under the
                // point wins over it. It also needs kQRKMsgHitAccept to answer non-zero, so a
                // window can let the point through to the next sibling.
                if (w->PtInWindow(tagPOINT{px, py}) && w->IsVisible() &&
                    w->OnMessage(nullptr, kQRKMsgHitAccept, 0, 0, nullptr) != 0) {
                    if (outX != nullptr) *outX = px;
                    if (outY != nullptr) *outY = py;
                    return w;
                }
                w = w->GetNext();
                step = 0;
                continue;
        }
        // The window and its next step are pushed, and popping returns to that step with px, py as
        // the list left them.
        if (list != nullptr && depth < kMaxHitTestDepth) {
            stack[depth++] = Level{w, step};
            w = list;
            step = 0;
        }
    }
}

void CQRKWndMgr::RestoreFocus(IQRKWnd* window) {
    if (window == nullptr) return;
    // Lets the old focus window take the focus again after a failed change; the answer is ignored.
    IQRKWnd* delegate = nullptr;
    window->OnGetFocus(window, &delegate);
}

bool CQRKWndMgr::SetFocusWindow(IQRKWnd* window) {
    if (window == nullptr) return false;
    if (window == m_focusWindow) return true;
    // While a modal window is set, only it and its descendants can take the focus.
    if (m_modal != nullptr && window != m_modal && !window->IsDescendantOf(m_modal)) return false;
    // Routing: the highest ancestor whose byte for the list on the way says 1
    // (take it myself) or 2 (refuse) decides.
    IQRKWnd* target = window;
    bool refused = false;
    IQRKWnd* head = window;
    while (head->GetPrev() != nullptr) head = head->GetPrev();
    for (IQRKWnd* r = window->GetParent(); r != nullptr; r = r->GetParent()) {
        const uint32_t routing = r->GetFocusRouting();
        uint32_t byte = 0;
        // Each byte of an ancestor's routing stands for one list: the low byte for its child list,
        // the next for owned and the next for attached. The list is recognised by comparing its
        // head.
        if (head == r->GetFirstChild()) byte = routing & 0xFF;
        else if (head == r->GetFirstOwned()) byte = (routing >> 8) & 0xFF;
        else if (head == r->GetFirstAttached()) byte = (routing >> 16) & 0xFF;
        // Later, higher ancestors overwrite earlier answers. A parent's 2 is undone by a
        // grandparent's 1, so the highest deciding byte wins.
        if (byte == 1) {
            target = r;
            refused = false;
        } else if (byte == 2) {
            refused = true;
        }
        head = r;
        while (head->GetPrev() != nullptr) head = head->GetPrev();
    }
    if (target == m_focusWindow) return true;
    if (refused) return false;
    // The current focus window may refuse to lose the focus, and then nothing changes.
    if (m_focusWindow != nullptr && !m_focusWindow->OnKillFocus()) return false;
    int32_t redirections = 0;
    while (target != nullptr) {
        IQRKWnd* delegate = nullptr;
        const int32_t answer = target->OnGetFocus(m_focusWindow, &delegate);
        if (answer == 1) break;
        // Answer 2 passes to the parent and 3 to the delegate. After kMaxFocusRedirections passes,
        // or on any other answer, the change fails.
        if ((answer == 2 || answer == 3) && redirections < kMaxFocusRedirections) {
            ++redirections;
            target = answer == 2 ? target->GetParent() : delegate;
            continue;
        }
        // On failure the old window has already been sent OnKillFocus, so it is given the focus
        // back.
        RestoreFocus(m_focusWindow);
        return false;
    }
    // A redirection back to the current window counts as success with no history change.
    if (target == m_focusWindow) {
        RestoreFocus(m_focusWindow);
        return true;
    }
    if (target == nullptr) {
        // No window takes the focus: the whole history goes.
        for (IQRKWnd* p = m_focusWindow; p != nullptr;) {
            IQRKWnd* prev = p->FocusChainPrev();
            p->SetFocusChainLinks(nullptr, nullptr);
            p = prev;
        }
        m_focusWindow = nullptr;
    } else {
        // The target is unlinked from its old place in the history and appended as the newest
        // entry, so each window appears in the history at most once.
        IQRKWnd* prev = target->FocusChainPrev();
        IQRKWnd* next = target->FocusChainNext();
        if (prev != nullptr) prev->SetFocusChainLinks(prev->FocusChainPrev(), next);
        if (next != nullptr) next->SetFocusChainLinks(prev, next->FocusChainNext());
        target->SetFocusChainLinks(m_focusWindow, nullptr);
        if (m_focusWindow != nullptr) m_focusWindow->SetFocusChainLinks(m_focusWindow->FocusChainPrev(), target);
        m_focusWindow = target;
    }
    m_focusChangeState = kFocusChanged;
    // The broadcast goes to the first top-level window, from which it reaches the rest of the
    // tree.
    if (m_firstTopLevel != nullptr) m_firstTopLevel->OnMessage(nullptr, kQRKMsgFocusChanged, 0, 0, nullptr);
    return true;
}

bool CQRKWndMgr::ReleaseFocus() {
    if (m_focusWindow == nullptr) return false;
    IQRKWnd* releasing = m_focusWindow;
    IQRKWnd* after = m_focusWindow;
    IQRKWnd* found = nullptr;
    // The history is walked from newest to oldest, and each link is cut before its window is
    // asked. Windows that refuse therefore drop out of the history.
    for (IQRKWnd* p = after->FocusChainPrev(); p != nullptr; p = after->FocusChainPrev()) {
        // Cut the link between p and the window after it, both ways.
        after->SetFocusChainLinks(nullptr, after->FocusChainNext());
        p->SetFocusChainLinks(p->FocusChainPrev(), nullptr);
        IQRKWnd* delegate = nullptr;
        // Only a visible window can take the focus back. If none answers 1, the focus becomes
        // null.
        if (p->IsVisible() && p->OnGetFocus(releasing, &delegate) == 1) {
            found = p;
            break;
        }
        after = p;
    }
    m_focusWindow = found;
    m_focusChangeState = kFocusChanged;
    return true;
}

bool CQRKWndMgr::Draw(int32_t x, int32_t y, CSprite& target, int32_t sx, int32_t sy, int32_t width, int32_t height,
                      bool copyOnlyWhenChanged) {
    // An empty tree still repaints what its last windows left behind: the
    // areas of closed windows are screen dirty rectangles like any other.
    if (!m_screen.HasImage() || (m_firstTopLevel == nullptr && m_screenDirty.GetCount() == 0)) {
        if (!copyOnlyWhenChanged && m_backgroundMode == kBackgroundFill && IsRasterReady()) {
            target.FillRectC(x, y, width, height, m_backgroundColour);
        }
        return false;
    }
    QRKCellMap map = GetCellMap();
    // With a copied background every cell starts dirty, so the whole screen is refreshed from the
    // target each frame.
    qrk_cells::ResetCells(map, m_backgroundMode == kBackgroundCopy ? qrk_cells::kDirty : qrk_cells::kClean);
    // Window dirty rectangles are gathered first, then screen rectangles, and AdjustCellsTree runs
    // only after both are in the map.
    if (m_firstTopLevel != nullptr)
        m_firstTopLevel->CollectDirtyTree(map.columns, map.rows, map.flags, map.owners, tagPOINT{0, 0});
    for (uint32_t i = 0; i < m_screenDirty.GetCount(); ++i) {
        const tagRECT* r = m_screenDirty.GetAt(i);
        qrk_cells::MarkRectDirty(map, r->left, r->top, r->right, r->bottom);
    }
    m_screenDirty.RemoveAll();
    if (m_firstTopLevel != nullptr)
        m_firstTopLevel->AdjustCellsTree(map.columns, map.rows, map.flags, map.owners, tagPOINT{0, 0});
    const bool changed = qrk_cells::AnyDirty(map);
    // Only dirty cells get a background, either filled with the colour or copied from the target
    // area that the screen maps onto.
    if (changed && m_backgroundMode != kBackgroundNone && IsRasterReady()) {
        for (int32_t r = 0; r < map.rows; ++r) {
            for (int32_t c = 0; c < map.columns; ++c) {
                if (map.flags[static_cast<size_t>(r) * map.columns + c] != qrk_cells::kDirty) continue;
                if (m_backgroundMode == kBackgroundFill) {
                    m_screen.FillRectC(16 * c, 16 * r, 16, 16, m_backgroundColour);
                } else {
                    // Screen point (sx, sy) maps to target (x, y), so screen cell column 16·c is
                    // read from target column 16·c + x − sx.
                    m_screen.DrawCopy(16 * c, 16 * r, target, 16 * c + x - sx, 16 * r + y - sy, 16, 16);
                }
            }
        }
    }
    if (changed && m_firstTopLevel != nullptr)
        m_firstTopLevel->ComposeTree(m_screen, map.columns, map.rows, map.flags, map.owners, tagPOINT{0, 0});
    // Without a raster or a target image, the fingerprint is cleared so the next call copies in
    // full.
    if (!IsRasterReady() || !target.HasImage()) {
        m_copiedTo = CopiedTo{};
        return changed;
    }
    // The fingerprint identifies the target and screen pixels, the target's size and the copy
    // rectangle of this call.
    const CopiedTo now{target.PixelAt(0, 0), m_screen.PixelAt(0, 0), target.GetWidth(), target.GetHeight(), x, y,
                       sx, sy, width, height};
    const CopiedTo& was = m_copiedTo;
    // Only a target that still holds the same copy of the same rectangle can take a partial
    // update.
    const bool holdsCopy = copyOnlyWhenChanged && was.pixels == now.pixels && was.screen == now.screen &&
                           was.targetWidth == now.targetWidth && was.targetHeight == now.targetHeight &&
                           was.x == x && was.y == y && was.sx == sx && was.sy == sy && was.width == width &&
                           was.height == height;
    // Each run of dirty cells is clipped to the copied rectangle. With sx = 0 and width = 100, a
    // run over cells 5 to 7 becomes screen x 80 to 100 and lands at target x + 80.
    if (changed && holdsCopy) {
        // Each run of changed cells of a row, within the copied rectangle.
        const int64_t left = sx, top = sy, right = int64_t{sx} + width, bottom = int64_t{sy} + height;
        for (int32_t r = 0; r < map.rows; ++r) {
            const uint16_t* row = map.flags + static_cast<size_t>(r) * map.columns;
            for (int32_t c = 0; c < map.columns;) {
                if (row[c] != qrk_cells::kDirty) {
                    ++c;
                    continue;
                }
                const int32_t first = c;
                while (c < map.columns && row[c] == qrk_cells::kDirty) ++c;
                const int64_t x0 = std::max<int64_t>(16 * int64_t{first}, left);
                const int64_t x1 = std::min<int64_t>(16 * int64_t{c}, right);
                const int64_t y0 = std::max<int64_t>(16 * int64_t{r}, top);
                const int64_t y1 = std::min<int64_t>(16 * int64_t{r} + 16, bottom);
                if (x0 < x1 && y0 < y1)
                    target.DrawCopy(SaturateToInt32(x + (x0 - left)), SaturateToInt32(y + (y0 - top)), m_screen,
                                    int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0));
            }
        }
    } else if (changed || !copyOnlyWhenChanged) {
        // A changed screen in a target without the copy, or any call that asks for a full copy,
        // copies the whole rectangle.
        target.DrawCopy(x, y, m_screen, sx, sy, width, height);
    } else if (!holdsCopy) {
        // Nothing copied into a target that does not hold the copy.
        m_copiedTo = CopiedTo{};
        return changed;
    }
    // An unchanged screen with the copy in place draws nothing and keeps the fingerprint.
    m_copiedTo = now;
    return changed;
}
