#pragma once
// List windows and popups: a list widget in a frame.
//
// QRKWWindow_base<F, L> is a window without an image of its own holding two
// child windows: the frame F over the whole window and, in front of it, the
// list L at a rectangle inside. It creates, resizes, resets and destroys the
// pair together and passes the focus on to the list, so a click on the frame
// or a focus call on the window focuses the list. QRKWListWindow<F> adds the
// row operations of the editor's choosers; QRKWTempListWindow<F> is the popup
// form that hides itself when a row is decided, when the choice is cancelled
// or when the focus moves elsewhere. Hiding never clears the list's decided
// and cancelled flags: the owner takes them on its next frame.
//
// Resizing moves three windows one after the other (list, window, frame);
// a step that fails undoes the earlier ones, so a false answer leaves the old
// geometry. The cache sizes of the list and the frame (not negative, within
// the sprite size rule) are checked before the first step: a cached window
// whose cache cannot be made is closed by the window base, which no undo
// could bring back.
//
// The frame and the list are created visible whatever the window's own
// visibility: child windows are shown only with their parent, and a child
// created hidden would stay hidden when the window is shown (a popup created
// hidden and popped up would show nothing).
//
// The members are defined here, so that a test can build the pair around a
// frame of its own; the editor's instances are instantiated once in
// ListWindow.cpp.
#include <cstdint>
#include <cstring>

#include "raster/surface/sprite/Sprite.h"
#include "windows/WndMgr.h"
#include "windows/widgets/FrameWindow.h"
#include "windows/widgets/ListWidget.h"

template <class F, class L>
class QRKWWindow_base : public IQRKWnd {
public:
    QRKWWindow_base() = default;
    // The list goes first, then the frame (the reverse of the member order),
    // then the window base, which takes a window still in a tree out of it.
    ~QRKWWindow_base() override = default;

    // Overrides, in the base's slot order.
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override {
        int32_t result = IQRKWnd::Process(input, focus, mouse, origin, drawFrame);
        if (focus == this) result |= 1;
        return result;
    }
    // Passes the focus on to the list.
    int32_t OnGetFocus(IQRKWnd*, IQRKWnd** delegate) override {
        if (!m_list.IsCreated()) return 0;
        if (delegate != nullptr) *delegate = &m_list;
        return 3;
    }
    // Keeps the list's distances to the window's right and bottom edges; false,
    // nothing changed, when the window would be smaller than those distances.
    bool ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) override {
        if (!IsCreated()) return false;
        tagRECT lr{};
        m_list.GetRect(&lr);
        const int64_t lw = int64_t{lr.right} - lr.left, lh = int64_t{lr.bottom} - lr.top;
        const int64_t rightGap = int64_t{m_width} - lw, bottomGap = int64_t{m_height} - lh;
        if (uint32_t(rightGap) > uint32_t(width) || uint32_t(bottomGap) > uint32_t(height)) return false;
        return ResizeFramed(x, y, width, height, lr.left, lr.top, int32_t(int64_t{width} - rightGap),
                            int32_t(int64_t{height} - bottomGap));
    }
    // The frame (which lets go of its resource), then the list. True.
    bool ResetContents() override {
        m_frame.ResetContents();
        m_list.ResetContents();
        return true;
    }

    // Creates the window (level 128), the frame over all of it and the list at
    // (lx, ly, lw, lh) in front of it. A failure of the frame or the list
    // closes the window again; false.
    virtual bool CreateFramed(int32_t x, int32_t y, int32_t width, int32_t height, int32_t lx, int32_t ly, int32_t lw,
                              int32_t lh, CQRKWndMgr* manager, IQRKWnd* relative, int32_t linkType, uint32_t drawMode,
                              uint32_t listDrawMode, uint32_t focusRouting, bool visible, uint8_t frameLevel,
                              uint8_t listLevel) {
        if (!IQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible,
                                128))
            return false;
        if (!m_frame.NewWindow(0, 0, width, height, manager, this, kQRKLinkChild, drawMode, 0, true, frameLevel) ||
            !m_list.NewWindow(lx, ly, lw, lh, manager, this, kQRKLinkChild, listDrawMode, 0, true, listLevel)) {
            Close();
            return false;
        }
        return true;
    }
    // Moves and sizes the window to (x, y, w, h) and the list to (lx, ly, lw,
    // lh); false unless the list fits into the window's size. Each step undoes
    // the earlier ones when it fails.
    virtual bool ResizeFramed(int32_t x, int32_t y, int32_t width, int32_t height, int32_t lx, int32_t ly, int32_t lw,
                              int32_t lh) {
        if (!IsCreated() || uint32_t(lw) > uint32_t(width) || uint32_t(lh) > uint32_t(height)) return false;
        // The base would close a cached window whose cache cannot be made.
        if (!CacheSizeUsable(lw, lh) || !CacheSizeUsable(width, height)) return false;
        tagRECT oldList{}, oldWindow{};
        m_list.GetRect(&oldList);
        GetRect(&oldWindow);
        auto restoreList = [&] {
            m_list.ResizeWindow(oldList.left, oldList.top, oldList.right - oldList.left, oldList.bottom - oldList.top);
        };
        if (!m_list.ResizeWindow(lx, ly, lw, lh)) return false;
        if (!IQRKWnd::ResizeWindow(x, y, width, height)) {
            restoreList();
            return false;
        }
        if (!m_frame.ResizeWindow(0, 0, width, height)) {
            IQRKWnd::ResizeWindow(oldWindow.left, oldWindow.top, oldWindow.right - oldWindow.left,
                                  oldWindow.bottom - oldWindow.top);
            restoreList();
            return false;
        }
        return true;
    }

    F& GetFrame() noexcept { return m_frame; }
    L& GetList() noexcept { return m_list; }

protected:
    static bool CacheSizeUsable(int32_t width, int32_t height) noexcept {
        return width >= 0 && height >= 0 && IsSpriteSizeAllowed(width, height);
    }

    F m_frame;
    L m_list;
};

// A framed list of rows with content T (the list's row content type).
template <class F, class L, class T>
class QRKWListWindow_base : public QRKWWindow_base<F, L> {
public:
    ~QRKWListWindow_base() override = default;
};

// The framed sprite-icon list with the row operations of the editor.
template <class F>
class QRKWListWindow
    : public QRKWListWindow_base<F, QRKWSpriteIconList, QRKWDRIconTextInfo<QRKWDRSpriteInfo, QRKWDRFontInfo>> {
public:
    using Row = typename QRKWSpriteIconList::ListFactor;

    // Flags bit 0 starts the row selected, bit 1 makes it selectable; the
    // other low 16 bits are the owner's.
    Row* AddRow(uint32_t flags, IQRKDrawResource* selected, IQRKDrawResource* normal, IQRKDrawResource* disabled) {
        return this->m_list.AddRow(flags, selected, normal, disabled);
    }
    // Empties the list; the row records stay for reuse. The cursor and the
    // view are clamped by the list's next frame.
    void DeleteAllItems() { this->m_list.RemoveAllRows(); }
    // Throws the index (uint32_t) when it is not below the row count.
    Row* GetItem(int32_t index) { return this->m_list.GetAt(index); }
    int32_t GetFirstSelected() const { return this->m_list.GetFirstSelected(); }
    bool SelectRow(int32_t index) { return this->m_list.SelectOnly(index); }

    // Shows the window with fresh decided and cancelled flags, puts the
    // cursor on the first selected row (scrolled into view) and gives the
    // window the focus, which passes on to the list. The window is not moved:
    // the owner places it first.
    bool Popup() {
        QRKWSpriteIconList& list = this->m_list;
        list.decided = false;
        list.cancelled = false;
        if (!this->ShowWindow(true)) return false;
        const int32_t first = list.GetFirstSelected();
        if (first >= 0) {
            list.cursor = first;
            list.ScrollToCursor();
        }
        return this->m_manager->SetFocusWindow(this);
    }
};

// The popup: hides itself when a row is decided, when the choice is
// cancelled or when the focus leaves it, unless the owner keeps it open.
template <class F>
class QRKWTempListWindow : public QRKWListWindow<F> {
public:
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override {
        int32_t result = IQRKWnd::Process(input, focus, mouse, origin, drawFrame);
        if (focus == this) result |= 1;
        // Only a shown popup hides or cancels: a hidden one has nothing to
        // give up, and cancelling it again on every frame would report a
        // cancel that nobody made.
        if (this->m_active && this->m_visible && keepOpen == 0) {
            QRKWSpriteIconList& list = this->m_list;
            IQRKWnd* focused = this->m_manager != nullptr ? this->m_manager->GetFocusWindow() : nullptr;
            const bool inside =
                focused == &this->m_frame || focused == &list || focused == &list.GetScrollBar() || (result & 1) != 0;
            if (!inside) {
                Hide();
                list.Cancel();
            }
            if (list.decided || list.cancelled) Hide();
        }
        return result;
    }

    // Hides the popup and lets go of the focus when it lies inside (on the
    // list, usually): hiding a window drops the focus only when the window
    // itself holds it, and a hidden list must not keep the keys. Releasing
    // the focus hands it to the previous holder, which may be inside as well
    // (the list before its cursor window was clicked); each release takes a
    // window out of the focus history, so the loop ends.
    void Hide() {
        this->ShowWindow(false);
        CQRKWndMgr* manager = this->m_manager;
        if (manager == nullptr) return;
        for (IQRKWnd* f = manager->GetFocusWindow(); f != nullptr && f->IsDescendantOf(this);
             f = manager->GetFocusWindow()) {
            if (!f->KillFocus()) break;
        }
    }

    // Selects only the first row whose text is `name` byte for byte, makes it
    // the cursor row and scrolls it into view. The rows of the group block
    // (groupStart, groupLength) are passed over, so a group that shares an
    // object's name is never taken for it. False, nothing changed, when the
    // list is empty or no other row matches.
    bool SelectByName(const char* name) {
        QRKWSpriteIconList& list = this->m_list;
        const int32_t count = list.GetRowCount();
        if (name == nullptr || count == 0) return false;
        const int64_t blockEnd = int64_t{groupStart} + groupLength;
        for (int32_t i = 0; i < count; ++i) {
            if (i >= groupStart && i < blockEnd) continue;
            if (std::strcmp(list.GetAt(i)->content.Text().GetText(), name) != 0) continue;
            list.SelectOnly(i);
            list.cursor = i;
            list.ScrollToCursor();
            return true;
        }
        return false;
    }

    // While set, the popup does not hide itself; the flags are still raised.
    uint8_t keepOpen = 0;
    // A block of rows that SelectByName passes over (the object list's first
    // row and group rows); the popup itself does not use them.
    int32_t groupStart = -1;
    int32_t groupLength = 0;
};

using QRKWSpriteListWindow = QRKWListWindow<QRKWFrame>;
using QRKWTempSpriteListWindow = QRKWTempListWindow<QRKWFrame>;
// The framed fill-icon list (the colour-log popup builds on it).
using QRKWFillListWindow =
    QRKWListWindow_base<QRKWFrame, QRKWFillIconList, QRKWDRIconTextInfo<QRKWDRFillInfo, QRKWDRFontInfo>>;

extern template class QRKWWindow_base<QRKWFrame, QRKWSpriteIconList>;
extern template class QRKWWindow_base<QRKWFrame, QRKWFillIconList>;
extern template class QRKWListWindow_base<QRKWFrame, QRKWSpriteIconList,
                                          QRKWDRIconTextInfo<QRKWDRSpriteInfo, QRKWDRFontInfo>>;
extern template class QRKWListWindow_base<QRKWFrame, QRKWFillIconList,
                                          QRKWDRIconTextInfo<QRKWDRFillInfo, QRKWDRFontInfo>>;
extern template class QRKWListWindow<QRKWFrame>;
extern template class QRKWTempListWindow<QRKWFrame>;
