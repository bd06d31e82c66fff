#pragma once
// QRKWList_base<T>: the scrollable list of rows behind every chooser of the
// editor (factor list, object list, the method editor's popups, the colour
// log, the pixel composition window).
//
// A cached window that draws its rows into its own cache. Rows are laid out
// row-major in `columns` columns; every row embeds its content, a draw
// resource of type T, and may name three state resources (selected, normal,
// disabled) drawn over the content. The list keeps a cursor on one row, shown
// by a child resource host (the cursor window), keeps selection marks (none,
// one or many), scrolls by whole rows or by pixels and creates a vertical
// scroll bar of its own while the rows do not fit. It never messages its
// parent about a pick: it raises `decided` or `cancelled`, which the owner
// reads and clears on its own next frame.
//
// Drawing is incremental. The cache shows the content from the cache
// position down; when the view scrolls by less than its height, the cache
// image is shifted and only the exposed strip is drawn; rows outside the
// strip are drawn again only when their content or state resource reports a
// change. Row tops are sorted, so a frame visits only the rows in view.
//
// Soundness rules beyond the plain procedure:
//   - `columns` is an owner-written field; every use reads it as at least 1.
//   - Row tops are bounded: heights below 0 count as 0, and the layout stops
//     growing at kMaxContentHeight (later rows sit there with height 0), so
//     no sum of tops, heights and the view height can wrap.
//   - A row record reused after RemoveAllRows starts in its constructed
//     state (fresh content, no state resources): the remove hook rebuilds
//     it, so a field the owner forgets cannot show stale content.
//   - HandleKeys reads logical inputs 0 to 12; an input manager with fewer is
//     reported and the keys are refused.
//   - The row scrolling's trailing page starts at a line start and never past
//     the last line, so the last line of a multi-column list can be scrolled
//     fully into view and a last row taller than the list keeps a valid top.
//
// The three instances (sprite icon and text, fill icon and text, factor row)
// are explicit instantiations in ListWidget.cpp; the member definitions live
// in ListWidget.inc.
#include <cstdint>
#include <type_traits>

#include "foundation/containers/ArrayAuto.h"
#include "foundation/strings/Str.h"
#include "host/draw/DrawResource.h"
#include "host/draw/FactorInfo.h"
#include "host/draw/FillInfo.h"
#include "host/draw/FontInfo.h"
#include "host/draw/IconTextInfo.h"
#include "host/draw/SpriteInfo.h"
#include "windows/Window.h"
#include "windows/widgets/DRHost.h"
#include "windows/widgets/ScrollBar.h"

// The seven placement values of an icon-and-text row (relative to the row's
// content area); the text's height comes from the text itself.
struct QRKWListRowLayout {
    int32_t iconX = 0;
    int32_t iconWidth = 0;
    int32_t iconY = 0;
    int32_t iconHeight = 0;
    int32_t textX = 0;
    int32_t textWidth = 0;
    int32_t textY = 0;
};

// The parts of a row content type: an icon-and-text composite has an icon
// and a text part, other contents have none.
template <class T>
struct QRKWListContentParts {
    static constexpr bool kIconText = false;
    using Icon = void;
    using Text = void;
};
template <class I, class F>
struct QRKWListContentParts<QRKWDRIconTextInfo<I, F>> {
    static constexpr bool kIconText = true;
    using Icon = I;
    using Text = F;
};

// The common base of the list instances.
class QRKWList_base_Info : public CQRKWnd {};

template <class T>
class QRKWList_base : public QRKWList_base_Info {
public:
    // ---- the mode word ----
    static constexpr uint32_t kSelectionMask = 0x03;
    static constexpr uint32_t kSelectNone = 0;       // no cursor: the keys scroll the view
    static constexpr uint32_t kSelectSingle = 1;
    static constexpr uint32_t kSelectMultiple = 2;
    static constexpr uint32_t kSelectCursorOnly = 3;  // a cursor without selection marks
    // A fresh key press that steps past either end continues at the other.
    static constexpr uint32_t kModeWrap = 0x04;
    // The state of the decide input that decides: pressed, pressed or key
    // repeat, released, held.
    static constexpr uint32_t kDecideMask = 0x18;
    static constexpr uint32_t kDecidePressed = 0x00;
    static constexpr uint32_t kDecidePressedOrRepeat = 0x08;
    static constexpr uint32_t kDecideReleased = 0x10;
    static constexpr uint32_t kDecideHeld = 0x18;
    // The same for the cancel input.
    static constexpr uint32_t kCancelMask = 0x60;
    static constexpr uint32_t kCancelPressed = 0x00;
    static constexpr uint32_t kCancelPressedOrRepeat = 0x20;
    static constexpr uint32_t kCancelReleased = 0x40;
    static constexpr uint32_t kCancelHeld = 0x60;

    // ---- row flags ----
    static constexpr uint32_t kRowSelected = 0x00000001;
    static constexpr uint32_t kRowSelectable = 0x00000002;
    // Low 16 bits: bits 0 and 1 above, the rest the owner's.
    static constexpr uint32_t kRowOwnerFlags = 0x0000FFFF;
    // The state resource must be chosen again.
    static constexpr uint32_t kRowStateChanged = 0x80000000;

    // ---- the logical inputs read (the standard set) ----
    static constexpr uint32_t kInputLeftButton = 0;
    static constexpr uint32_t kInputLeft = 5;
    static constexpr uint32_t kInputRight = 6;
    static constexpr uint32_t kInputUp = 7;
    static constexpr uint32_t kInputDown = 8;
    static constexpr uint32_t kInputDecide = 9;
    static constexpr uint32_t kInputCancel = 10;
    static constexpr uint32_t kInputPageUp = 11;
    static constexpr uint32_t kInputPageDown = 12;
    static constexpr uint32_t kInputsNeeded = 13;

    static constexpr int32_t kScrollBarWidth = 16;
    // Pixels per wheel step and per line step of pixel scrolling.
    static constexpr int32_t kWheelPixels = 30;
    static constexpr int32_t kLinePixels = 10;
    // The wheel amount of one step.
    static constexpr int32_t kWheelStep = 100;
    // Where the layout stops growing (pixels from the first row's top).
    static constexpr int32_t kMaxContentHeight = 1 << 30;

    static constexpr uint32_t kCursorDrawMode = 0x70000002;  // ALPHA
    static constexpr uint8_t kCursorLevel = 128;
    static constexpr uint32_t kScrollBarDrawMode = 0x70000001;  // COPY

    using Parts = QRKWListContentParts<T>;

    // One row. The list owns its rows; the array builds a row when its chunk
    // is made and the list rebuilds it when it leaves use.
    class ListFactor {
    public:
        // The content connector is linked to the row's own content.
        ListFactor() noexcept { contentConnector.Connect(&content); }
        // State connector, then content connector, then the content (the
        // reverse of the member order).
        ~ListFactor() = default;
        ListFactor(const ListFactor&) = delete;
        ListFactor& operator=(const ListFactor&) = delete;

        int32_t GetTop() const noexcept { return m_top; }
        int32_t GetHeight() const noexcept { return m_height; }
        // top + height; never wraps (the layout is bounded).
        int32_t GetBottom() const noexcept { return m_top + m_height; }
        uint32_t GetFlags() const noexcept { return m_flags; }
        bool IsSelected() const noexcept { return (m_flags & kRowSelected) != 0; }
        bool IsSelectable() const noexcept { return (m_flags & kRowSelectable) != 0; }
        IQRKDrawResource* GetSelectedResource() const noexcept { return m_selected; }
        IQRKDrawResource* GetNormalResource() const noexcept { return m_normal; }
        IQRKDrawResource* GetDisabledResource() const noexcept { return m_disabled; }
        // The state resource currently drawn over the content, or null.
        IQRKDrawResource* GetStateResource() const noexcept { return stateConnector.GetResource(); }

        // Icon-and-text rows: copies the layout into the content, hands back
        // the icon and text parts (either output may be null) and marks the
        // content for a full redraw. Owners call it right after AddRow. A
        // member template, so that instantiating the list for another content
        // type never instantiates it (clang does not skip an unsatisfied
        // constrained member of a nested class there).
        template <class C = T>
            requires(std::is_same_v<C, T> && QRKWListContentParts<C>::kIconText)
        void SetLayout(const QRKWListRowLayout& layout, typename QRKWListContentParts<C>::Icon** icon,
                       typename QRKWListContentParts<C>::Text** text) {
            content.iconX = layout.iconX;
            content.iconWidth = layout.iconWidth;
            content.iconY = layout.iconY;
            content.iconHeight = layout.iconHeight;
            content.textX = layout.textX;
            content.textWidth = layout.textWidth;
            content.textY = layout.textY;
            if (icon != nullptr) *icon = &content.Icon();
            if (text != nullptr) *text = &content.Text();
            content.SetFullRedraw();
        }

        // The row's own draw resource: the owner sets it after AddRow.
        T content;
        CQRKDRConnector contentConnector;

    private:
        friend class QRKWList_base;
        int32_t m_top = 0;
        int32_t m_height = 0;
        uint32_t m_flags = kRowStateChanged | kRowSelectable;
        IQRKDrawResource* m_selected = nullptr;
        IQRKDrawResource* m_normal = nullptr;
        IQRKDrawResource* m_disabled = nullptr;

    public:
        // Linked to whichever state resource currently applies.
        CQRKDRConnector stateConnector;
    };

    QRKWList_base();
    ~QRKWList_base() override;

    // ---- overridden window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    // Keys, mouse, the scroll bar's input and the window's input flag, then
    // the children.
    bool SetInputEnabled(bool enabled) override;
    // Hover (mouse moved), wheel and the own scroll bar's position; the rest
    // goes to the base.
    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override;
    // The base resize; a present scroll bar follows the right edge.
    bool ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // The children, then a full redraw.
    void Refresh() override;
    // No rows; every setting back to its constructed value except the cursor
    // size and the sound names. The scroll bar and the cursor window are
    // reset (not closed). True.
    bool ResetContents() override;

    // ---- added operations ----
    // The keyboard and click inputs of this frame (read, not cleared).
    virtual void HandleKeys(CQRKInputMgr* input);
    virtual bool SetListMode(uint32_t mode);
    virtual uint32_t GetListMode();
    // Moves the view so that the cursor row is visible (selection modes only).
    virtual void ScrollToCursor();
    // Moves the cursor into the visible rows (selection modes only).
    virtual void MoveCursorIntoView();
    // Cursor steps; `wrap` is true only for a fresh key press. Without a
    // selection mode Up and Down scroll the view by a line; with one column
    // Left and Right are PageUp and PageDown.
    virtual void CursorLeft(bool wrap);
    virtual void CursorRight(bool wrap);
    virtual void CursorUp(bool wrap);
    virtual void CursorDown(bool wrap);
    virtual void PageUp();
    virtual void PageDown();
    // The decide action: selects (single), toggles (multiple) or only
    // decides; refuses a row that is not selectable.
    virtual void SelectAtCursor();
    virtual void Cancel();

    // ---- rows ----
    // Appends a row: flags bit 0 starts it selected (counted), bit 1 makes it
    // selectable, the other low 16 bits are the owner's. The state resources
    // belong to the owner and must outlive the row.
    ListFactor* AddRow(uint32_t flags, IQRKDrawResource* selected, IQRKDrawResource* normal,
                       IQRKDrawResource* disabled);
    // Empties the list keeping the row records for reuse (each back in its
    // constructed state); the cursor and the view are clamped by the next
    // Process.
    void RemoveAllRows();
    // False for an index not below the row count.
    bool SelectOnly(int32_t index);
    bool SetSelected(int32_t index, bool on);
    // The lowest selected index, or -1.
    int32_t GetFirstSelected() const;
    // Throws the index (uint32_t) when it is not below the row count.
    ListFactor* GetAt(int32_t index) { return m_rows.GetAt(uint32_t(index)); }
    const ListFactor* GetAt(int32_t index) const { return m_rows.GetAt(uint32_t(index)); }
    // Throws the int 0 when the list is empty.
    ListFactor* GetLast() { return m_rows.GetLast(); }
    int32_t GetRowCount() const noexcept { return int32_t(m_rows.GetCount()); }
    int32_t GetSelectedCount() const noexcept { return m_selectedCount; }
    // Recomputes every row's top and height; the next drawing frame redraws
    // the whole view.
    void Relayout();

    // ---- state for owners and tests ----
    QRKWScrollBar& GetScrollBar() noexcept { return m_scrollBar; }
    QRKWDRHost& GetCursorWindow() noexcept { return m_cursorWnd; }
    // The content y that the cache image shows at its top.
    int32_t GetCachePosition() const noexcept { return m_cachePos; }
    bool IsFullRedrawPending() const noexcept { return m_fullRedraw; }
    // The columns in use (the owner's field, at least 1).
    int32_t GetColumns() const noexcept { return columns > 1 ? columns : 1; }
    bool IsRowScrolling() const noexcept { return scrollUnit == 1; }
    // W - B: the width left for rows beside a present scroll bar.
    int32_t GetRowsWidth();
    // The rows taken from the end while their heights fit into the view,
    // counted one row at a time (the page of PageUp and PageDown).
    int32_t TrailingPageRows() const;
    // The first row of the earliest line from which the rest of the list fits
    // into the view (never past the last line's first row; 0 when empty), and
    // the number of lines from there.
    struct TrailingLines {
        int32_t start = 0;
        int32_t lines = 0;
    };
    TrailingLines TrailingPageLines() const;

    // ---- fields that owners set directly ----
    int32_t marginLeft = 0;
    int32_t marginRight = 0;
    int32_t marginTop = 0;
    int32_t marginBottom = 0;
    // Rows per line; read as at least 1.
    int32_t columns = 1;
    // 1: the view scrolls by whole rows; anything else: by pixels.
    int32_t scrollUnit = 0;
    // Content y shown at the top (pixel scrolling), first visible row (row
    // scrolling).
    int32_t scrollPos = 0;
    int32_t topRow = 0;
    bool relayoutNeeded = false;
    // Used by rows that have no state resource of their own.
    IQRKDrawResource* defaultSelected = nullptr;
    IQRKDrawResource* defaultNormal = nullptr;
    IQRKDrawResource* defaultDisabled = nullptr;
    // Given to the cursor window when it is created.
    uint32_t cursorDrawMode = kCursorDrawMode;
    uint8_t cursorLevel = kCursorLevel;
    int32_t cursorWidth = 16;
    int32_t cursorHeight = 16;
    // The cursor row; may be written directly, followed by ScrollToCursor.
    int32_t cursor = 0;
    // The list creates and removes its scroll bar by itself.
    bool autoScrollBar = true;
    // Raised by SelectAtCursor and Cancel; the owner reads and clears them.
    bool decided = false;
    bool cancelled = false;
    bool keysEnabled = true;
    bool mouseEnabled = true;

private:
    // The row array: rows leaving use are rebuilt at once.
    class RowArray : public CArrayAuto<ListFactor> {
    public:
        void OnRemove(ListFactor** slots, uint32_t count) override;
    };

    // A band of content y, [top, bottom).
    struct Band {
        int64_t top = 0;
        int64_t bottom = 0;
    };

    void RelayoutIfNeeded() {
        if (relayoutNeeded) Relayout();
    }
    int32_t LastBottom() const noexcept;
    int32_t ClampedCursor() const noexcept;
    void PlaySound(const CStr_base<64>& name);
    void Hover(const int32_t* point);
    void Wheel(int32_t amount);
    // The view steps of selection mode 0.
    void ScrollLineUp();
    void ScrollLineDown();
    // Steps 5 to 11 of the frame.
    void ClampView();
    Band MoveCacheImage(bool drawFrame);
    bool UpdateScrollBar();
    void PlaceCursorWindow();
    void ClearUncovered(const Band& strip);
    void ClearCacheBand(int32_t x, int32_t width, int64_t top, int64_t bottom, const Band& strip);
    void DrawRows(const Band& strip, bool drawFrame);
    void DrawRow(int32_t index, ListFactor& row);
    // Chooses the row's state resource again; true when it did.
    bool ChooseState(ListFactor& row);
    // Index of the first row whose top is at least y (rows are sorted by top).
    int32_t FirstRowAtOrBelow(int64_t y) const;
    bool CheckInputs(CQRKInputMgr* input);

    RowArray m_rows;
    QRKWScrollBar m_scrollBar;
    int32_t m_cachePos = 0;
    bool m_fullRedraw = false;
    uint32_t m_mode = 0;
    QRKWDRHost m_cursorWnd;
    int32_t m_selectedCount = 0;
    // The tallest row of the last layout: rows whose top lies further above
    // the view than this cannot reach into it.
    int32_t m_maxRowHeight = 0;
    // The input manager last found too short (reported once).
    const CQRKInputMgr* m_shortInput = nullptr;

public:
    // Sound effects of the list, played through the host when named; this
    // system never names them, so the lists are silent.
    CStr_base<64> soundCursorMove;
    CStr_base<64> soundPage;
    CStr_base<64> soundSelect;
    CStr_base<64> soundCancel;
    CStr_base<64> soundRefused;
};

using QRKWSpriteIconList = QRKWList_base<QRKWDRIconTextInfo<QRKWDRSpriteInfo, QRKWDRFontInfo>>;
using QRKWFillIconList = QRKWList_base<QRKWDRIconTextInfo<QRKWDRFillInfo, QRKWDRFontInfo>>;
using QRKWFactorRowList = QRKWList_base<QRKWDRFactorInfo>;

extern template class QRKWList_base<QRKWDRIconTextInfo<QRKWDRSpriteInfo, QRKWDRFontInfo>>;
extern template class QRKWList_base<QRKWDRIconTextInfo<QRKWDRFillInfo, QRKWDRFontInfo>>;
extern template class QRKWList_base<QRKWDRFactorInfo>;
