// The edit core's model: the line array, caret and selection, and every
// operation that changes text. Each line is a string of its own, so an edit
// touches one line plus, for line breaks, a block move of line pointers;
// removed lines are rotated to the end of the array instead of copied.
#include "windows/edit/EditCore.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsLead(char c) noexcept { return IsCp932Lead(static_cast<unsigned char>(c)); }

// Length of the character at p: 2 for a lead byte followed by a byte that
// continues it (not NUL and not a line break, so that a stray lead byte never
// swallows a break), else 1.
uint32_t CharLength(const char* p) noexcept {
    return IsLead(p[0]) && p[1] != 0 && p[1] != '\r' && p[1] != '\n' ? 2 : 1;
}

bool HasBreak(const char* text) noexcept { return std::strpbrk(text, "\r\n") != nullptr; }

// Number of line breaks of text: CR LF once, every other CR or LF once.
uint32_t CountBreaks(const char* text) noexcept {
    uint32_t k = 0;
    for (const char* p = text; *p != 0;) {
        if (*p == '\r') {
            ++k;
            p += p[1] == '\n' ? 2 : 1;
        } else if (*p == '\n') {
            ++k;
            ++p;
        } else {
            p += CharLength(p);
        }
    }
    return k;
}

// The end of the piece starting at p (the next break or the end) and the start
// of the piece after it (nullptr when p's piece is the last).
const char* PieceEnd(const char* p, const char** next) noexcept {
    while (*p != 0 && *p != '\r' && *p != '\n') p += CharLength(p);
    if (*p == 0) {
        *next = nullptr;
    } else if (*p == '\r' && p[1] == '\n') {
        *next = p + 2;
    } else {
        *next = p + 1;
    }
    return p;
}

// Output reservation by line count, so a join never grows line by line.
uint32_t JoinReservation(uint32_t lines) noexcept {
    if (lines > 100000) return 5242880;
    if (lines > 10000) return 1048576;
    if (lines > 1000) return 102400;
    if (lines > 100) return 10240;
    return 0;
}

uint32_t LeadingTabs(const CStr_base<64>& line, uint32_t limit) noexcept {
    const char* t = line.GetText();
    uint32_t n = 0;
    while (n < limit && t[n] == '\t') ++n;
    return n;
}

}  // namespace

// ---- code-page-932 line operations ----

// Whether the run of lead bytes right before pos is odd: the byte before pos
// then starts a two-byte character (or is a stray lead at a text's end).
static bool OddLeadRunBefore(const char* text, uint32_t pos) noexcept {
    uint32_t leads = 0;
    for (uint32_t i = pos; i > 0 && IsLead(text[i - 1]); --i) ++leads;
    return (leads & 1) != 0;
}

bool EditLineIsInsideChar(const char* text, uint32_t pos) noexcept {
    return pos != 0 && text[pos] != 0 && OddLeadRunBefore(text, pos);
}

bool EditLineEndsWithStrayLead(const char* text, uint32_t length) noexcept { return OddLeadRunBefore(text, length); }

bool EditLineDelete(CStr_base<64>& line, uint32_t pos, uint32_t count) {
    const uint32_t length = uint32_t(line.GetLength());
    if (pos >= length) return false;
    if (count == 0) return true;
    const char* text = line.GetText();
    uint32_t start = pos;
    if (EditLineIsInsideChar(text, start)) ++start;
    const uint64_t end64 = uint64_t(start) + count;
    if (end64 >= length) {
        line.SetLength(int32_t(start));
        return true;
    }
    uint32_t end = uint32_t(end64);
    if (EditLineIsInsideChar(text, end)) --end;
    if (end <= start) return true;
    char* buffer = line.GetBuffer();
    std::memmove(buffer + start, buffer + end, length - end);
    line.SetLength(int32_t(length - (end - start)));
    return true;
}

void EditLineInsertChar(CStr_base<64>& line, char code, uint32_t pos, CStr_base<64>& scratch) {
    const char text[2] = {code, 0};
    EditLineInsertAt(line, text, pos, scratch);
}

void EditLineInsertAt(CStr_base<64>& line, const char* text, uint32_t pos, CStr_base<64>& scratch) {
    if (pos > uint32_t(line.GetLength())) throw 0;
    if (EditLineIsInsideChar(line.GetText(), pos)) ++pos;
    if (pos == uint32_t(line.GetLength())) {
        line.Append(text);
        return;
    }
    line.Insert(text, pos, scratch);
}

// ---- undo ring positions ----

CQRKEditCore::UndoRedoInfo* CQRKEditCore::UndoRing::Take() noexcept {
    if (m_capacity == 0) return nullptr;
    m_hasDropped = false;
    if (m_count == m_capacity) {
        // The slot of the oldest record is the one about to be reused: keep
        // that record aside until the edit is known to stand.
        const uint32_t oldest = m_read == m_capacity ? 0 : m_read;
        std::swap(m_dropped, m_buffer[oldest]);
        m_hasDropped = true;
        m_read = oldest + 1 == m_capacity ? 0 : oldest + 1;
        --m_count;
    }
    if (m_write == m_capacity) m_write = 0;
    UndoRedoInfo* record = &m_buffer[m_write];
    ++m_write;
    ++m_count;
    return record;
}

void CQRKEditCore::UndoRing::GiveBack(bool restoreOldest) noexcept {
    if (m_count == 0) return;
    m_write = (m_write == 0 ? m_capacity : m_write) - 1;
    --m_count;
    if (restoreOldest && m_hasDropped) {
        m_read = (m_read == 0 ? m_capacity : m_read) - 1;
        std::swap(m_dropped, m_buffer[m_read]);
        ++m_count;
    }
    m_hasDropped = false;
}

CQRKEditCore::UndoRedoInfo* CQRKEditCore::UndoRing::Reenter() noexcept {
    if (m_capacity == 0 || m_count == m_capacity) return nullptr;
    if (m_write == m_capacity) m_write = 0;
    UndoRedoInfo* record = &m_buffer[m_write];
    ++m_write;
    ++m_count;
    m_hasDropped = false;
    return record;
}

CQRKEditCore::UndoRedoInfo* CQRKEditCore::UndoRing::Newest() noexcept {
    if (m_count == 0) return nullptr;
    return &m_buffer[m_write == 0 ? m_capacity - 1 : m_write - 1];
}

// ---- construction ----

CQRKEditCore::CQRKEditCore() = default;

CQRKEditCore::~CQRKEditCore() = default;

bool CQRKEditCore::Create(CQRKTileFontCore* font, int32_t screenX, int32_t screenY, int32_t width, int32_t height,
                          const char* text, bool multiLine, uint32_t undoCapacity) {
    // A ring without room hands out no records, and every edit needs one.
    if (undoCapacity == 0) return false;
    m_width = width;
    m_height = height;
    m_font = font;
    m_layouts.Clear();  // the font may be another one at the same address
    m_screenX = screenX;
    m_screenY = screenY;
    m_offsetX = 0;
    m_topLine = 0;
    if (m_undo.GetBuffer() != nullptr && m_undo.GetCapacity() == undoCapacity) {
        m_undo.Empty();
    } else {
        m_undo.Free();
        if (!m_undo.Create(undoCapacity)) return false;
    }
    m_rows.RemoveAll();
    *m_rows.AddNew() = 0;
    m_lines.RemoveAll();
    m_lines.AddNew()->SetLength(0);
    m_multiLine = multiLine;
    m_caretLine = m_caretColumn = 0;
    ClearSelection();
    m_dragLine = m_dragColumn = 0;
    m_dragMode = 0;
    m_redoCount = 0;
    m_composing = false;
    m_redraw = true;
    m_compositionFontPending = true;
    if (!LoadLines(text != nullptr ? text : "")) return false;
    m_textChanged = false;
    return true;
}

bool CQRKEditCore::SetText(const char* text) {
    // Refused before anything changes: the old text keeps its undo history.
    if (!m_multiLine && HasBreak(text)) return false;
    m_undo.Empty();
    m_redoCount = 0;
    if (!LoadLines(text)) return false;
    ScrollToCaret();
    RebuildRows();
    return true;
}

bool CQRKEditCore::LoadLines(const char* text) {
    // A lone CR breaks a line as LF does, so single-line mode refuses both:
    // otherwise the field would hold lines it never shows.
    if (!m_multiLine && HasBreak(text)) return false;
    m_lines.RemoveAll();
    const char* p = text;
    while (p != nullptr) {
        const char* next = nullptr;
        const char* end = PieceEnd(p, &next);
        m_lines.AddNew()->AssignBytesN(p, int32_t(end - p));
        p = next;
    }
    const uint32_t last = m_lines.GetCount() - 1;
    if (m_caretLine > last) {
        m_caretLine = last;
        m_caretColumn = uint32_t(LineAt(last).GetLength());
    } else {
        const CStr_base<64>& line = LineAt(m_caretLine);
        m_caretColumn = std::min(m_caretColumn, uint32_t(line.GetLength()));
        // Never leave the caret between the two bytes of a character: the
        // next typed byte would split it.
        if (EditLineIsInsideChar(line.GetText(), m_caretColumn)) --m_caretColumn;
    }
    ClearSelection();
    m_dragMode = 0;
    m_redraw = true;
    m_textChanged = true;
    return true;
}

// ---- reading ----

template <unsigned M>
bool CQRKEditCore::JoinLines(CStr_base<M>& out, uint32_t startLine, uint32_t startColumn, uint32_t endLine,
                             uint32_t endColumn, const char* separator) const {
    out.SetLength(0);
    // A whole-text join has reserved by the full line count already.
    out.Reserve(JoinReservation(endLine - startLine));
    for (uint32_t i = startLine; i <= endLine; ++i) {
        const CStr_base<64>& line = *m_lines.GetAt(i);
        const uint32_t length = uint32_t(line.GetLength());
        const uint32_t from = i == startLine ? std::min(startColumn, length) : 0;
        const uint32_t to = i == endLine ? std::min(endColumn, length) : length;
        if (i != startLine) out.Append(separator);
        if (to > from) out.AppendBytesN(line.GetText() + from, int32_t(to - from));
    }
    return true;
}

bool CQRKEditCore::GetText(CStr_base<64>& out) const {
    out.SetLength(0);
    if (m_lines.GetCount() == 0) return true;
    out.Reserve(JoinReservation(m_lines.GetCount()));
    return JoinLines(out, 0, 0, m_lines.GetCount() - 1, UINT32_MAX, "\n");
}

bool CQRKEditCore::GetText(CStr_base<1024>& out) const {
    out.SetLength(0);
    if (m_lines.GetCount() == 0) return true;
    out.Reserve(JoinReservation(m_lines.GetCount()));
    return JoinLines(out, 0, 0, m_lines.GetCount() - 1, UINT32_MAX, "\n");
}

bool CQRKEditCore::GetSelectedText(CStr_base<64>& out) const {
    if (!HasSelection() || m_selStartLine >= GetLineCount() || m_selEndLine >= GetLineCount()) {
        out.SetLength(0);
        return false;
    }
    return JoinLines(out, m_selStartLine, m_selStartColumn, m_selEndLine, m_selEndColumn, "\n");
}

bool CQRKEditCore::GetSelectedTextCRLF(CStr_base<1024>& out) const {
    if (!HasSelection() || m_selStartLine >= GetLineCount() || m_selEndLine >= GetLineCount()) {
        out.SetLength(0);
        return false;
    }
    return JoinLines(out, m_selStartLine, m_selStartColumn, m_selEndLine, m_selEndColumn, "\r\n");
}

// ---- lines ----

void CQRKEditCore::InsertEmptyLines(uint32_t after, uint32_t k) {
    if (k == 0) return;
    const uint32_t old = m_lines.GetCount();
    for (uint32_t i = 0; i < k; ++i) m_lines.AddNew()->SetLength(0);
    CStr_base<64>** index = m_lines.GetIndex();
    std::rotate(index + after + 1, index + old, index + old + k);
}

void CQRKEditCore::RemoveLines(uint32_t first, uint32_t k) {
    if (k == 0) return;
    const uint32_t count = m_lines.GetCount();
    CStr_base<64>** index = m_lines.GetIndex();
    std::rotate(index + first, index + first + k, index + count);
    for (uint32_t i = 0; i < k; ++i) m_lines.RemoveAt(m_lines.GetCount() - 1);
}

void CQRKEditCore::JoinNextLine(uint32_t line, uint32_t tabs) {
    const CStr_base<64>& next = LineAt(line + 1);
    const uint32_t skip = std::min(tabs, uint32_t(next.GetLength()));
    LineAt(line).AppendBytesN(next.GetText() + skip, next.GetLength() - int32_t(skip));
    RemoveLines(line + 1, 1);
}

void CQRKEditCore::SplitLine(uint32_t line, uint32_t column, uint32_t tabs) {
    InsertEmptyLines(line, 1);
    CStr_base<64>& head = LineAt(line);
    CStr_base<64>& next = LineAt(line + 1);
    const uint32_t length = uint32_t(head.GetLength());
    column = std::min(column, length);
    next.Reserve(tabs + (length - column) + 2);
    for (uint32_t i = 0; i < tabs; ++i) next.AppendChar('\t');
    next.AppendBytesN(head.GetText() + column, int32_t(length - column));
    head.SetLength(int32_t(column));
}

// ---- editing ----

bool CQRKEditCore::PairsWithStrayLead(uint32_t line, uint32_t column, const char* text) const {
    if (line >= GetLineCount() || text[0] == 0 || text[0] == '\r' || text[0] == '\n') return false;
    const CStr_base<64>& target = *m_lines.GetAt(line);
    return column == uint32_t(target.GetLength()) && EditLineEndsWithStrayLead(target.GetText(), column);
}

bool CQRKEditCore::InsertTextAt(uint32_t line, uint32_t column, const char* text) {
    if (!m_multiLine && (line != 0 || HasBreak(text))) return false;
    if (line >= GetLineCount()) return false;
    CStr_base<64>& target = LineAt(line);
    if (column > uint32_t(target.GetLength())) return false;
    if (EditLineIsInsideChar(target.GetText(), column)) --column;
    // Neither end of the text may pair with a stray lead byte: not its first
    // byte with one ending the line at column, not the line's tail with one
    // ending the text's last piece.
    if (PairsWithStrayLead(line, column, text)) return false;
    if (column < uint32_t(target.GetLength())) {
        const char* last = text;
        const char* end = text;
        for (const char* p = text; p != nullptr;) {
            last = p;
            end = PieceEnd(p, &p);
        }
        if (EditLineEndsWithStrayLead(last, uint32_t(end - last))) return false;
    }
    m_selStartLine = line;
    m_selStartColumn = column;

    const uint32_t k = CountBreaks(text);
    InsertEmptyLines(line, k);

    // The tail of the line waits in a work string while the pieces go in.
    CStr_base<64>& first = LineAt(line);
    m_scratch2.AssignBytesN(first.GetText() + column, first.GetLength() - int32_t(column));
    first.SetLength(int32_t(column));

    uint32_t current = line;
    const char* p = text;
    for (;;) {
        const char* next = nullptr;
        const char* end = PieceEnd(p, &next);
        if (end > p) LineAt(current).AppendBytesN(p, int32_t(end - p));
        if (next == nullptr) break;
        ++current;
        p = next;
    }
    CStr_base<64>& last = LineAt(current);
    const uint32_t endColumn = uint32_t(last.GetLength());
    last.AppendString(m_scratch2);

    m_caretLine = m_selEndLine = current;
    m_caretColumn = m_selEndColumn = endColumn;
    m_dragMode = 0;
    m_redraw = true;
    m_textChanged = true;
    return true;
}

// The text just inserted is selected: the record keeps that range, which
// undo removes and redo fills again.
void CQRKEditCore::RecordInsertedRange(UndoRedoInfo& record) const noexcept {
    record.rangeStartLine = m_selStartLine;
    record.rangeStartColumn = m_selStartColumn;
    record.rangeEndLine = m_selEndLine;
    record.rangeEndColumn = m_selEndColumn;
}

bool CQRKEditCore::InsertText(uint32_t line, uint32_t column, const char* text) {
    UndoRedoInfo* record = PushUndoRecord();
    if (record == nullptr) return false;
    record->kind = kUndoInserted;
    if (!InsertTextAt(line, column, text)) {
        PopUndoRecord();
        return false;
    }
    RecordInsertedRange(*record);
    ClearSelection();
    m_redraw = true;
    ScrollToCaret();
    RebuildRows();
    return true;
}

bool CQRKEditCore::RemoveSelectedText() {
    if (!HasSelection() || m_selStartLine >= GetLineCount() || m_selEndLine >= GetLineCount()) return false;
    const uint32_t sl = m_selStartLine, el = m_selEndLine;
    const uint32_t sc = std::min(m_selStartColumn, uint32_t(LineAt(sl).GetLength()));
    const uint32_t ec = std::min(m_selEndColumn, uint32_t(LineAt(el).GetLength()));
    if (sl == el) {
        if (ec > sc) EditLineDelete(LineAt(sl), sc, ec - sc);
    } else if (sl < el) {
        // The end line's rest must not pair with a stray lead byte left
        // ending the start line.
        if (ec < uint32_t(LineAt(el).GetLength()) && EditLineEndsWithStrayLead(LineAt(sl).GetText(), sc))
            return false;
        LineAt(sl).SetLength(int32_t(sc));
        RemoveLines(sl + 1, el - sl - 1);
        JoinNextLine(sl, ec);
    } else {
        return false;
    }
    m_caretLine = sl;
    m_caretColumn = sc;
    ClearSelection();
    m_dragMode = 0;
    m_redraw = true;
    m_textChanged = true;
    return true;
}

bool CQRKEditCore::DeleteSelection() {
    if (!HasSelection()) return false;
    UndoRedoInfo* record = PushUndoRecord();
    if (record == nullptr) return false;
    record->kind = kUndoDeletedSelection;
    GetSelectedText(record->text);
    if (!RemoveSelectedText()) {
        PopUndoRecord();
        return false;
    }
    ScrollToCaret();
    RebuildRows();
    return true;
}

bool CQRKEditCore::ReplaceSelection(const char* text) {
    if (!HasSelection()) return false;
    if (!m_multiLine && HasBreak(text)) return false;
    UndoRedoInfo* record = PushUndoRecord();
    if (record == nullptr) return false;
    record->kind = kUndoReplaced;
    GetSelectedText(record->text);
    const uint32_t sl = m_selStartLine, sc = m_selStartColumn, el = m_selEndLine, ec = m_selEndColumn;
    if (!RemoveSelectedText()) {
        PopUndoRecord();
        return false;
    }
    if (!InsertTextAt(m_caretLine, m_caretColumn, text)) {
        // Put the removed text back: a refused replacement loses nothing.
        InsertTextAt(sl, sc, record->text.GetText());
        SetSelection(sl, sc, el, ec);
        m_caretLine = record->caretLine;
        m_caretColumn = record->caretColumn;
        PopUndoRecord();
        return false;
    }
    RecordInsertedRange(*record);
    ScrollToCaret();
    RebuildRows();
    return true;
}

bool CQRKEditCore::SelectAll() {
    const uint32_t last = GetLineCount() == 0 ? 0 : GetLineCount() - 1;
    const uint32_t length = GetLineCount() == 0 ? 0 : uint32_t(LineAt(last).GetLength());
    SetSelection(0, 0, last, length);
    m_redraw = true;
    return true;
}

void CQRKEditCore::NormalizeSelection() {
    if (m_selEndLine < m_selStartLine || (m_selEndLine == m_selStartLine && m_selEndColumn < m_selStartColumn)) {
        std::swap(m_selStartLine, m_selEndLine);
        std::swap(m_selStartColumn, m_selEndColumn);
    }
}

void CQRKEditCore::SetSelection(uint32_t startLine, uint32_t startColumn, uint32_t endLine,
                                uint32_t endColumn) noexcept {
    m_selStartLine = startLine;
    m_selStartColumn = startColumn;
    m_selEndLine = endLine;
    m_selEndColumn = endColumn;
}

void CQRKEditCore::SetTopLine(int32_t line) noexcept {
    const int32_t last = GetLineCount() == 0 ? 0 : int32_t(GetLineCount() - 1);
    m_topLine = line < 0 ? 0 : (line > last ? last : line);
    m_redraw = true;
}

// ---- caret ----

bool CQRKEditCore::SetCaretLine(uint32_t line) {
    if (line >= GetLineCount()) return false;
    const CStr_base<64>& target = LineAt(line);
    uint32_t column = std::min(m_caretColumn, uint32_t(target.GetLength()));
    // The old column may fall between the two bytes of a character of the
    // new line: keep the caret on a character start.
    if (EditLineIsInsideChar(target.GetText(), column)) --column;
    m_caretLine = line;
    m_caretColumn = column;
    m_redraw = true;
    return true;
}

bool CQRKEditCore::SetCaretColumn(uint32_t column) {
    if (m_caretLine >= GetLineCount()) return false;
    const CStr_base<64>& line = LineAt(m_caretLine);
    if (column > uint32_t(line.GetLength()) || EditLineIsInsideChar(line.GetText(), column)) return false;
    m_caretColumn = column;
    m_redraw = true;
    return true;
}

bool CQRKEditCore::SetCaretPosition(uint32_t line, uint32_t column) {
    if (!SetCaretLine(line)) return false;
    return SetCaretColumn(column);
}

bool CQRKEditCore::MoveCaret(int64_t line, int64_t column) {
    if (GetLineCount() == 0) return true;
    const int64_t last = int64_t(GetLineCount()) - 1;
    line = line < 0 ? 0 : (line > last ? last : line);
    const CStr_base<64>& target = LineAt(uint32_t(line));
    const int64_t length = target.GetLength();
    column = column < 0 ? 0 : (column > length ? length : column);
    if (EditLineIsInsideChar(target.GetText(), uint32_t(column))) --column;
    m_caretLine = uint32_t(line);
    m_caretColumn = uint32_t(column);
    m_redraw = true;
    return true;
}

// ---- key edits ----

bool CQRKEditCore::TypeChar(char code) {
    // The byte goes where the caret is, or where the selection starts once
    // the selection is deleted: refused before anything changes when it
    // would pair with a stray lead byte there.
    const char text[2] = {code, 0};
    const bool selection = HasSelection();
    if (PairsWithStrayLead(selection ? m_selStartLine : m_caretLine, selection ? m_selStartColumn : m_caretColumn,
                           text))
        return false;
    if (selection && !DeleteSelection()) return false;
    UndoRedoInfo* record = PushUndoRecord();
    if (record == nullptr) return false;
    record->kind = kUndoTyped;
    record->character = static_cast<unsigned char>(code);
    EditLineInsertChar(LineAt(m_caretLine), code, m_caretColumn, m_scratch);
    ++m_caretColumn;
    if (ScrollToCaret()) RebuildRows();
    m_redraw = true;
    m_textChanged = true;
    return true;
}

bool CQRKEditCore::DeleteAtCaret(bool keepTabs) {
    const uint32_t count = GetLineCount();
    if (m_caretLine >= count) return false;
    CStr_base<64>& line = LineAt(m_caretLine);
    const uint32_t length = uint32_t(line.GetLength());
    const bool atEnd = m_caretColumn >= length;
    if (atEnd && m_caretLine + 1 >= count) return false;
    const uint32_t tabs = atEnd && !keepTabs ? LeadingTabs(LineAt(m_caretLine + 1), UINT32_MAX) : 0;
    // A joined line must not pair its first byte with a stray lead ending this one.
    if (atEnd && uint32_t(LineAt(m_caretLine + 1).GetLength()) > tabs &&
        EditLineEndsWithStrayLead(line.GetText(), length))
        return false;
    UndoRedoInfo* record = PushUndoRecord();
    if (record == nullptr) return false;
    record->kind = kUndoDeletedChar;
    if (atEnd) {
        record->rangeEndColumn = tabs;
        record->character = '\n';
        JoinNextLine(m_caretLine, tabs);
        ScrollToCaret();
        RebuildRows();
    } else {
        const char* text = line.GetText() + m_caretColumn;
        if (IsLead(text[0]) && text[1] != 0) {
            record->character = uint16_t(static_cast<unsigned char>(text[0]) |
                                         static_cast<unsigned char>(text[1]) << 8);
            EditLineDelete(line, m_caretColumn, 2);
        } else {
            record->character = static_cast<unsigned char>(text[0]);
            EditLineDelete(line, m_caretColumn, 1);
        }
    }
    m_redraw = true;
    m_textChanged = true;
    if (ScrollToCaret()) RebuildRows();
    return true;
}

bool CQRKEditCore::DeleteForward(bool keepTabs) {
    if (HasSelection()) return DeleteSelection();
    return DeleteAtCaret(keepTabs);
}

bool CQRKEditCore::DeleteBackward(bool keepTabs) {
    if (HasSelection()) return DeleteSelection();
    if (m_caretLine == 0 && m_caretColumn == 0) return false;
    const uint32_t oldLine = m_caretLine, oldColumn = m_caretColumn;
    if (m_caretColumn > 0) {
        const char* text = LineAt(m_caretLine).GetText();
        const uint32_t c = m_caretColumn;
        m_caretColumn = c >= 2 && EditLineIsInsideChar(text, c - 1) ? c - 2 : c - 1;
    } else {
        --m_caretLine;
        m_caretColumn = uint32_t(LineAt(m_caretLine).GetLength());
    }
    m_redraw = true;
    if (DeleteAtCaret(keepTabs)) return true;
    // Refused: the caret goes back to where it was.
    m_caretLine = oldLine;
    m_caretColumn = oldColumn;
    return false;
}

bool CQRKEditCore::TypeTab(bool outdent) {
    if (HasSelection()) {
        if (m_selStartLine == m_selEndLine) return false;
        CStr_base<64> block;
        CStr_base<64> scratch;
        GetSelectedText(block);
        if (outdent) {
            if (block.ReplaceAll("\n\t", "\n", scratch) == 0) return false;
        } else {
            block.ReplaceAll("\n", "\n\t", scratch);
        }
        return ReplaceSelection(block.GetText());
    }
    return TypeChar('\t');
}

bool CQRKEditCore::BreakLine(bool noIndent) {
    if (!m_multiLine) return false;
    if (HasSelection() && !DeleteSelection()) return false;
    UndoRedoInfo* record = PushUndoRecord();
    if (record == nullptr) return false;
    record->kind = kUndoTyped;
    record->character = '\n';
    const uint32_t tabs = noIndent ? 0 : LeadingTabs(LineAt(m_caretLine), m_caretColumn);
    record->rangeEndColumn = tabs;
    SplitLine(m_caretLine, m_caretColumn, tabs);
    ++m_caretLine;
    m_caretColumn = tabs;
    ScrollToCaret();
    RebuildRows();
    m_redraw = true;
    m_textChanged = true;
    return true;
}

bool CQRKEditCore::DropSelection(uint32_t line, uint32_t column, bool copy) {
    if (!HasSelection() || line >= GetLineCount()) return false;
    const CStr_base<64>& target = LineAt(line);
    if (column > uint32_t(target.GetLength()) || EditLineIsInsideChar(target.GetText(), column)) return false;
    const uint32_t sl = m_selStartLine, sc = m_selStartColumn, el = m_selEndLine, ec = m_selEndColumn;
    const bool before = line < sl || (line == sl && column < sc);
    const bool after = line > el || (line == el && column >= ec);
    if (!before && !after) return false;
    UndoRedoInfo* record = PushUndoRecord();
    if (record == nullptr) return false;
    GetSelectedText(record->text);
    if (copy) {
        record->kind = kUndoInserted;
    } else {
        record->kind = kUndoMoved;
        if (after) {
            if (line == el) column = column - ec + sc;
            line -= el - sl;
        }
        if (!RemoveSelectedText()) {
            PopUndoRecord();
            return false;
        }
    }
    if (!InsertTextAt(line, column, record->text.GetText())) {
        if (!copy) {
            // Put the removed text back: a refused drop loses nothing.
            InsertTextAt(sl, sc, record->text.GetText());
            m_caretLine = record->caretLine;
            m_caretColumn = record->caretColumn;
        }
        SetSelection(sl, sc, el, ec);
        PopUndoRecord();
        return false;
    }
    RecordInsertedRange(*record);
    ScrollToCaret();
    RebuildRows();
    return true;
}
