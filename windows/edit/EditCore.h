#pragma once
// CQRKEditCore: the text model and editing engine behind every text field.
//
// The text is an array of code-page-932 lines (no line breaks inside a line),
// with a caret, a selection, a view onto the lines and a fixed ring of undo
// records. The core draws nothing by itself and owns no window: the edit
// widget embeds it, feeds it input, lets it draw into its cache sprite and
// reports text changes to its owner. A core is single-line (every field of
// this system) or multi-line.
//
// Positions are (line, column) with the column a byte offset on a character
// boundary. A byte 0x81-0x9F or 0xE0-0xFC followed by a byte other than NUL is
// a two-byte character; whether a position lies inside one is decided by
// looking backwards (EditLineIsInsideChar). Every operation keeps caret and
// selection on character starts inside the text.
//
// A lead byte at the end of a line (a stray lead: half of a character, as a
// text cut short may end) would pair with whatever came after it, changing a
// character that the edit never touched. So an edit never puts a byte right
// after a stray lead: typing, inserting, dropping or joining lines there is
// refused like any refused edit (nothing changes, no undo record); deleting
// the stray byte first lets it through.
//
// Single-line mode treats CR and LF alike: a text for a single-line core that
// holds either is refused (SetText, InsertText) or loses its breaks where the
// text is joined on purpose (Paste), so a single-line core never grows a
// hidden second line.
//
// Files: EditCore.cpp (model and editing, the key edits), EditUndo.cpp (undo
// ring, clipboard, context menu), EditView.cpp (rows, scrolling, measuring,
// hit testing, drawing), EditLayoutCache.cpp (pen positions kept along long
// lines for the view), EditInput.cpp (keyboard, character, IME and mouse
// input: the dispatch onto the edits here).
#include <cstdint>
#include <string>

#include "foundation/containers/ArrayAuto.h"
#include "foundation/containers/QueueCtrl.h"
#include "foundation/containers/StrArray.h"
#include "foundation/strings/Str.h"
#include "foundation/strings/UStr.h"
#include "platform/HostWindow.h"
#include "raster/surface/sprite/Sprite.h"
#include "windows/Window.h"
#include "windows/edit/EditLayoutCache.h"
#include "windows/edit/EditPlatform.h"

class CQRKTileFontCore;

// ---- code-page-932 line operations of the editor ----

// Whether byte position pos (0 < pos) of text lies between the two bytes of a
// character: the lead-range bytes ending at pos - 1, counted backwards, are odd.
bool EditLineIsInsideChar(const char* text, uint32_t pos) noexcept;
// Whether the first length bytes of text end with a stray lead byte: a lead
// byte that pairs with nothing because the text ends after it (the lead-range
// bytes ending at length - 1, counted backwards, are odd). Whatever came after
// such a byte would pair with it, so no edit puts anything there.
bool EditLineEndsWithStrayLead(const char* text, uint32_t length) noexcept;
// Deletes count bytes at pos: false when pos is not below the length; true
// without change for count 0. The start snaps forward out of a character; a
// range reaching the end cuts the line there; otherwise the end snaps back, so
// a character the range would cut in half stays whole.
bool EditLineDelete(CStr_base<64>& line, uint32_t pos, uint32_t count);
// Inserts one byte / a NUL-terminated text at pos (pos <= length), snapped
// forward past a character it would split.
void EditLineInsertChar(CStr_base<64>& line, char code, uint32_t pos, CStr_base<64>& scratch);
void EditLineInsertAt(CStr_base<64>& line, const char* text, uint32_t pos, CStr_base<64>& scratch);

// Ids of the context menu's items.
enum : uint32_t {
    kQRKEditMenuCopy = 35000,
    kQRKEditMenuCut = 35001,
    kQRKEditMenuPaste = 35002,
    kQRKEditMenuDelete = 35003,
    kQRKEditMenuSelectAll = 35005,
    kQRKEditMenuUndo = 35006,
    kQRKEditMenuRedo = 35007,
};

class CQRKEditCore {
public:
    // Kinds of undo records.
    enum : int32_t {
        kUndoTyped = 1,             // a typed character, Tab (9) or Return (10)
        kUndoDeletedChar = 2,       // Delete / Backspace; 10 when two lines were joined
        kUndoDeletedSelection = 3,  // text: the deleted text
        kUndoInserted = 4,          // range: the inserted text
        kUndoMoved = 5,             // range: the text at its new place
        kUndoReplaced = 8,          // text: the old text; range: the new text
    };

    // One undo record. The six position fields are the core's caret and
    // selection before the edit. For kinds 1 and 2 `character` is the byte
    // (below 256), a two-byte character (lead | trail << 8) or 10 for a line
    // break, whose tab count is kept in rangeEndColumn.
    struct UndoRedoInfo {
        int32_t kind = 0;
        uint16_t character = 0;
        uint32_t caretLine = 0, caretColumn = 0;
        uint32_t selStartLine = 0, selStartColumn = 0;
        uint32_t selEndLine = 0, selEndColumn = 0;
        CStr_base<64> text;
        uint32_t rangeStartLine = 0, rangeStartColumn = 0;
        uint32_t rangeEndLine = 0, rangeEndColumn = 0;
    };

    // The ring of undo records: the newest capacity records. The edit core
    // moves its positions directly (taking, giving back, replaying records).
    class UndoRing : public CQueueCtrl<UndoRedoInfo> {
    public:
        // Drops the oldest record when full and takes the slot after the newest.
        UndoRedoInfo* Take() noexcept;
        // Gives the newest record back. After a refused edit (restoreOldest),
        // the oldest record that its Take dropped comes back too.
        void GiveBack(bool restoreOldest) noexcept;
        // The record after the newest re-enters the ring (redo).
        UndoRedoInfo* Reenter() noexcept;
        UndoRedoInfo* Newest() noexcept;
        // Empties the ring, keeping the storage.
        void Empty() noexcept {
            m_read = m_write = m_count = 0;
            m_hasDropped = false;
        }

    private:
        // The oldest record that the newest Take dropped, kept until the next
        // Take so that a give-back can restore it (its slot was reused).
        UndoRedoInfo m_dropped;
        bool m_hasDropped = false;
    };

    CQRKEditCore();
    CQRKEditCore(const CQRKEditCore&) = delete;
    CQRKEditCore& operator=(const CQRKEditCore&) = delete;

    // The 40 operations, in slot order (the first is the destructor).
    /*  1 */ virtual ~CQRKEditCore();
    /*  2 */ virtual bool SetCaretLine(uint32_t line);
    /*  3 */ virtual bool SetCaretColumn(uint32_t column);
    /*  4 */ virtual bool SetCaretPosition(uint32_t line, uint32_t column);
    /*  5 */ virtual bool MoveCaret(int64_t line, int64_t column);
    /*  6 */ virtual bool RebuildRows();
    /*  7 */ virtual int32_t GetLineAboveView();
    /*  8 */ virtual int32_t GetLineBelowView();
    /*  9 */ virtual bool FormatStatus();
    /* 10 */ virtual bool DrawStatus(int32_t x, int32_t y, CSprite& target, bool keepBackground);
    /* 11 */ virtual bool ScrollToCaret();
    /* 12 */ virtual bool GetTextPoint(uint32_t line, uint32_t column, tagPOINT& point);
    /* 13 */ virtual bool GetCaretPoint(uint32_t line, uint32_t column, tagPOINT& point);
    /* 14 */ virtual bool HitTestColumn(uint32_t line, int32_t x, uint32_t& column);
    /* 15 */ virtual bool HitTest(int32_t x, int32_t y, uint32_t& line, uint32_t& column);
    /* 16 */ virtual bool OnLButtonDown(int32_t x, int32_t y, bool shift, bool ctrl);
    /* 17 */ virtual bool OnLButtonDblClk(int32_t x, int32_t y, bool shift, bool ctrl);
    /* 18 */ virtual bool OnLButtonUp(int32_t x, int32_t y, bool shift, bool ctrl);
    /* 19 */ virtual bool OnRButtonDown(int32_t x, int32_t y, bool shift, bool ctrl);
    /* 20 */ virtual bool OnRButtonDblClk(int32_t x, int32_t y, bool shift, bool ctrl);
    /* 21 */ virtual bool ShowContextMenu(int32_t x, int32_t y);
    /* 22 */ virtual bool OnRButtonUp(int32_t x, int32_t y, bool shift, bool ctrl);
    /* 23 */ virtual bool OnMButtonDown(int32_t x, int32_t y, bool shift, bool ctrl);
    /* 24 */ virtual bool OnMButtonDblClk(int32_t x, int32_t y, bool shift, bool ctrl);
    /* 25 */ virtual bool OnMButtonUp(int32_t x, int32_t y, bool shift, bool ctrl);
    /* 26 */ virtual bool OnMouseMove(int32_t x, int32_t y);
    /* 27 */ virtual bool OnMouseWheel(int32_t delta);
    /* 28 */ virtual bool OnKeyDown(uint32_t key, bool shift, bool ctrl);
    /* 29 */ virtual bool OnKeyUp(uint32_t key, bool shift, bool ctrl);
    /* 30 */ virtual bool OnChar(uint32_t code);
    /* 31 */ virtual void OnImeComposition(IQRKEditIme* window, uint64_t wParam, int64_t lParam);
    /* 32 */ virtual void OnImeStartComposition(IQRKEditIme* window);
    /* 33 */ virtual void OnImeEndComposition();
    /* 34 */ virtual bool IsComposing();
    /* 35 */ virtual void OnImeNotify();
    /* 36 */ virtual bool DrawContents(int32_t x, int32_t y, CSprite& target, bool keepBackground);
    /* 37 */ virtual uint32_t GetLineBackground(uint32_t line);
    /* 38 */ virtual bool DrawLines(int32_t x, int32_t y, CSprite& target, bool keepBackground);
    /* 39 */ virtual void PrepareLineForDisplay(CStr_base<64>& text, uint32_t line);
    /* 40 */ virtual void OnProcess(bool active);

    // ---- model and editing (EditCore.cpp) ----

    // Starts the core afresh: font (not owned), text area at (screenX, screenY)
    // of the manager's screen with width x height pixels, the initial text, the
    // mode and the undo ring's capacity (at least 1). The initial text is not a
    // change. False when the ring cannot be allocated or the text is refused.
    bool Create(CQRKTileFontCore* font, int32_t screenX, int32_t screenY, int32_t width, int32_t height,
                const char* text, bool multiLine, uint32_t undoCapacity);
    // Replaces the whole text; empties the undo ring. The text-changed flag stays set.
    bool SetText(const char* text);
    // Splits text into the lines (CR LF, lone CR and lone LF break); refused in
    // single-line mode when the text holds CR or LF. The caret stays where it
    // can, snapped back to a character start; the selection is cleared.
    bool LoadLines(const char* text);
    // All lines joined with LF.
    bool GetText(CStr_base<64>& out) const;
    bool GetText(CStr_base<1024>& out) const;
    // The selected text joined with LF / with CR LF; false for an empty
    // selection, which leaves out empty (a reused undo record must not keep
    // the text of its earlier use).
    bool GetSelectedText(CStr_base<64>& out) const;
    bool GetSelectedTextCRLF(CStr_base<1024>& out) const;
    // The undoable insertion (paste, IME result); the caret ends after the
    // text, nothing stays selected.
    bool InsertText(uint32_t line, uint32_t column, const char* text);
    // The raw insertion: no record; the inserted text becomes the selection and
    // the caret its end.
    bool InsertTextAt(uint32_t line, uint32_t column, const char* text);
    // The undoable deletion of the selection.
    bool DeleteSelection();
    // The raw deletion of the selection; the caret goes to its start.
    bool RemoveSelectedText();
    // The undoable replacement of the selection; the new text stays selected.
    bool ReplaceSelection(const char* text);
    bool SelectAll();
    void NormalizeSelection();

    // The key edits (called by the input handlers; each takes its own undo
    // records and answers whether the text changed).
    // A printable character at the caret (a selection is deleted first).
    bool TypeChar(char code);
    // The Delete key: the selection, the character at the caret, or at a line's
    // end the next line joined on (its leading tabs dropped unless keepTabs).
    bool DeleteForward(bool keepTabs);
    // Backspace: the selection, or the caret steps back one character and the
    // Delete rule runs there.
    bool DeleteBackward(bool keepTabs);
    // Tab: with no selection a tab at the caret; with a selection over several
    // lines the block is indented (or outdented); within one line nothing.
    bool TypeTab(bool outdent);
    // Return in multi-line mode: a new line keeping the leading tabs of the
    // caret line up to the caret (none with noIndent).
    bool BreakLine(bool noIndent);
    // Drops the selected text at (line, column) outside the selection: moved,
    // or copied with copy. The dropped text is selected.
    bool DropSelection(uint32_t line, uint32_t column, bool copy);

    // ---- undo ring, clipboard, context menu (EditUndo.cpp) ----

    // Takes the record of a new edit (clears the redo range, ends a drag).
    UndoRedoInfo* PushUndoRecord();
    // Gives the newest record back (an edit refused after taking it).
    void PopUndoRecord();
    bool Undo();
    bool Redo();
    bool Copy();
    bool Cut();
    bool Paste();
    bool CopyUnicodeTextToClipboard(const char16_t* text, uint32_t length);

    // ---- view (EditView.cpp) ----

    int32_t GetLineHeight() const noexcept;
    // The caret x in text coordinates for column n of text (n bytes measured).
    int32_t MeasureX(const char* text, uint32_t n);

    // ---- input helpers (EditInput.cpp) ----

    // The dispatcher the host's text-input hook calls.
    bool HandleMessage(IQRKEditIme* window, const platform::WindowMessage& message);
    // Selection rule of the caret keys: the caret moved from (oldLine,
    // oldColumn); with extend the selection follows it, else it is cleared.
    void ApplyCaretSelection(uint32_t oldLine, uint32_t oldColumn, bool extend);

    // Set to 1 by Return on a single line; the owner reads and clears it
    // (a one-line field ends its edit there).
    uint8_t enterPressed = 0;

    // ---- state ----
    CQRKTileFontCore* GetFont() const noexcept { return m_font; }
    uint32_t GetLineCount() const noexcept { return m_lines.GetCount(); }
    const CStr_base<64>& GetLine(uint32_t i) const { return *m_lines.GetAt(i); }
    const CStrArray_base<64>& GetLines() const noexcept { return m_lines; }
    const CArrayAuto<unsigned long>& GetRows() const noexcept { return m_rows; }
    uint32_t GetCaretLine() const noexcept { return m_caretLine; }
    uint32_t GetCaretColumn() const noexcept { return m_caretColumn; }
    uint32_t GetSelStartLine() const noexcept { return m_selStartLine; }
    uint32_t GetSelStartColumn() const noexcept { return m_selStartColumn; }
    uint32_t GetSelEndLine() const noexcept { return m_selEndLine; }
    uint32_t GetSelEndColumn() const noexcept { return m_selEndColumn; }
    bool HasSelection() const noexcept {
        return m_selStartLine != m_selEndLine || m_selStartColumn != m_selEndColumn;
    }
    void SetSelection(uint32_t startLine, uint32_t startColumn, uint32_t endLine, uint32_t endColumn) noexcept;
    void ClearSelection() noexcept { SetSelection(0, 0, 0, 0); }
    int32_t GetHorizontalOffset() const noexcept { return m_offsetX; }
    void SetHorizontalOffset(int32_t x) noexcept {
        m_offsetX = x < 0 ? 0 : x;
        m_redraw = true;
    }
    int32_t GetTopLine() const noexcept { return m_topLine; }
    void SetTopLine(int32_t line) noexcept;
    int32_t GetScreenX() const noexcept { return m_screenX; }
    int32_t GetScreenY() const noexcept { return m_screenY; }
    void SetScreenOrigin(int32_t x, int32_t y) noexcept {
        m_screenX = x;
        m_screenY = y;
    }
    int32_t GetWidth() const noexcept { return m_width; }
    int32_t GetHeight() const noexcept { return m_height; }
    void SetSize(int32_t width, int32_t height) noexcept {
        m_width = width;
        m_height = height;
        m_redraw = true;
    }
    int32_t GetDragMode() const noexcept { return m_dragMode; }
    void SetDragMode(int32_t mode) noexcept { m_dragMode = mode; }
    uint32_t GetDragAnchorLine() const noexcept { return m_dragLine; }
    uint32_t GetDragAnchorColumn() const noexcept { return m_dragColumn; }
    void SetDragAnchor(uint32_t line, uint32_t column) noexcept {
        m_dragLine = line;
        m_dragColumn = column;
    }
    bool GetComposing() const noexcept { return m_composing; }
    void SetComposing(bool composing) noexcept { m_composing = composing; }
    bool IsMultiLine() const noexcept { return m_multiLine; }
    const CStr_base<64>& GetStatusText() const noexcept { return m_status; }
    bool NeedsRedraw() const noexcept { return m_redraw; }
    void SetRedraw(bool redraw) noexcept { m_redraw = redraw; }
    bool IsTextChanged() const noexcept { return m_textChanged; }
    void SetTextChanged(bool changed) noexcept { m_textChanged = changed; }
    int32_t GetWidestLine() const noexcept { return m_widestLine; }
    double GetZoomX() const noexcept { return m_zoomX; }
    double GetZoomY() const noexcept { return m_zoomY; }
    void SetZoom(double x, double y) noexcept {
        m_zoomX = x;
        m_zoomY = y;
    }
    bool IsCompositionFontPending() const noexcept { return m_compositionFontPending; }
    void SetCompositionFontPending(bool pending) noexcept { m_compositionFontPending = pending; }
    IQRKEditPopupMenu* GetPopupMenu() const noexcept { return m_popupMenu; }
    void SetPopupMenu(IQRKEditPopupMenu* menu) noexcept { m_popupMenu = menu; }
    IQRKEditClipboard* GetClipboard() const noexcept { return m_clipboard; }
    void SetClipboard(IQRKEditClipboard* clipboard) noexcept { m_clipboard = clipboard; }
    // The undo ring: records held, its capacity, the redo range.
    uint32_t GetUndoCount() const noexcept { return m_undo.GetCount(); }
    uint32_t GetUndoCapacity() const noexcept { return m_undo.GetCapacity(); }
    int32_t GetRedoCount() const noexcept { return m_redoCount; }
    // The newest record (null when the ring is empty).
    const UndoRedoInfo* GetNewestUndoRecord();

private:
    // Line i (no range check beyond the array's own).
    CStr_base<64>& LineAt(uint32_t i) { return *m_lines.GetAt(i); }
    // Appends k empty lines and moves them to follow line `after`.
    void InsertEmptyLines(uint32_t after, uint32_t k);
    // Removes the lines [first, first + k), keeping their strings for reuse.
    void RemoveLines(uint32_t first, uint32_t k);
    // Whether text inserted at (line, column) would pair its first byte with a
    // stray lead byte ending the line there.
    bool PairsWithStrayLead(uint32_t line, uint32_t column, const char* text) const;
    // The Delete rule at the caret (no selection).
    bool DeleteAtCaret(bool keepTabs);
    // Joins the line after `line` onto it, dropping `tabs` leading bytes of it.
    void JoinNextLine(uint32_t line, uint32_t tabs);
    // Splits `line` at column into a new next line starting with `tabs` tabs.
    void SplitLine(uint32_t line, uint32_t column, uint32_t tabs);
    // The character of a typing or deletion record taken out or put back.
    void RemoveRecordedCharacter(const UndoRedoInfo& record);
    void InsertRecordedCharacter(const UndoRedoInfo& record);
    void SwapReplacedText(UndoRedoInfo& record);
    // The range of the text just inserted (the selection) kept in its record.
    void RecordInsertedRange(UndoRedoInfo& record) const noexcept;
    // The undo and redo columns of one record.
    void ApplyUndo(UndoRedoInfo& record);
    void ApplyRedo(UndoRedoInfo& record);
    // One record undone or redone from its saved caret and selection.
    void Replay(UndoRedoInfo& record, bool undo);
    // Measures a code-page-932 rich text (already escaped): its right edge.
    int32_t MeasureRaw(const char* text, uint32_t n);
    template <unsigned M>
    bool JoinLines(CStr_base<M>& out, uint32_t startLine, uint32_t startColumn, uint32_t endLine,
                   uint32_t endColumn, const char* separator) const;

    UndoRing m_undo;
    int32_t m_redoCount = 0;
    CQRKTileFontCore* m_font = nullptr;
    CStrArray_base<64> m_lines;
    CArrayAuto<unsigned long> m_rows;
    uint32_t m_caretLine = 0;
    uint32_t m_caretColumn = 0;
    uint32_t m_selStartLine = 0;
    uint32_t m_selStartColumn = 0;
    uint32_t m_selEndLine = 0;
    uint32_t m_selEndColumn = 0;
    int32_t m_offsetX = 0;
    int32_t m_topLine = 0;
    int32_t m_screenX = 0;
    int32_t m_screenY = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_dragMode = 0;
    uint32_t m_dragLine = 0;
    uint32_t m_dragColumn = 0;
    bool m_composing = false;
    bool m_multiLine = false;
    CStr_base<64> m_status;
    bool m_redraw = false;
    bool m_textChanged = false;
    int32_t m_widestLine = 0;
    double m_zoomX = 1.0;
    double m_zoomY = 1.0;
    bool m_compositionFontPending = true;
    IQRKEditPopupMenu* m_popupMenu = nullptr;
    // Not owned; null: copy and paste fail, the context menu sees no text.
    IQRKEditClipboard* m_clipboard = nullptr;
    // Work strings of the edits, kept so that typing allocates nothing.
    CStr_base<64> m_scratch;
    CStr_base<64> m_scratch2;
    CStr_base<64> m_measure;
    CStr_base<64> m_undoText;
    // Pen positions along long lines, so that measuring and drawing near an
    // edit of a long line do not lay out the whole line again.
    EditLayoutCache m_layouts;
    std::string m_run;  // the drawn part of a long line
};
