// The edit core's undo ring, clipboard and context menu.
//
// The ring keeps the newest capacity records in storage allocated once; a
// record is reused in place, its text string keeping its buffer, so undoable
// typing allocates nothing after the first lap. Undo steps the write position
// back over records without destroying them: those records, up to the redo
// count, are what redo replays. Every new record ends the redo range.
#include <algorithm>

#include "windows/edit/EditCore.h"

CQRKEditCore::UndoRedoInfo* CQRKEditCore::PushUndoRecord() {
    m_redoCount = 0;
    m_dragMode = 0;
    UndoRedoInfo* record = m_undo.Take();
    if (record == nullptr) return nullptr;
    record->caretLine = m_caretLine;
    record->caretColumn = m_caretColumn;
    record->selStartLine = m_selStartLine;
    record->selStartColumn = m_selStartColumn;
    record->selEndLine = m_selEndLine;
    record->selEndColumn = m_selEndColumn;
    return record;
}

void CQRKEditCore::PopUndoRecord() {
    // The refused edit must not cost the oldest record its place either.
    m_undo.GiveBack(true);
}

const CQRKEditCore::UndoRedoInfo* CQRKEditCore::GetNewestUndoRecord() { return m_undo.Newest(); }

// A typed character taken out again (undo of typing, redo of a deletion): a
// line break joins the next line back, dropping the tabs it started with.
void CQRKEditCore::RemoveRecordedCharacter(const UndoRedoInfo& record) {
    const uint16_t ch = record.character;
    if (ch == '\n') {
        if (m_caretLine + 1 < GetLineCount()) JoinNextLine(m_caretLine, record.rangeEndColumn);
    } else if (m_caretLine < GetLineCount() && m_caretColumn < uint32_t(LineAt(m_caretLine).GetLength())) {
        EditLineDelete(LineAt(m_caretLine), m_caretColumn, ch < 256 ? 1 : 2);
    }
}

// A deleted character put back at the caret (undo of a deletion, redo of
// typing), the caret after it: a line break splits the line, the new line
// starting with the recorded tabs.
void CQRKEditCore::InsertRecordedCharacter(const UndoRedoInfo& record) {
    const uint16_t ch = record.character;
    if (ch == '\n') {
        SplitLine(m_caretLine, m_caretColumn, record.rangeEndColumn);
        ++m_caretLine;
        m_caretColumn = record.rangeEndColumn;
    } else {
        const char bytes[3] = {char(ch & 0xFF), char(ch >> 8), 0};
        EditLineInsertAt(LineAt(m_caretLine), bytes, m_caretColumn, m_scratch);
        m_caretColumn += ch < 256 ? 1 : 2;
    }
}

// Both directions of a replacement: the selection gives way to the record's
// text, and the record keeps the text taken out for the way back.
void CQRKEditCore::SwapReplacedText(UndoRedoInfo& record) {
    if (!GetSelectedText(m_undoText)) m_undoText.SetLength(0);
    RemoveSelectedText();
    InsertTextAt(record.selStartLine, record.selStartColumn, record.text.GetText());
    std::swap(record.text, m_undoText);
}

void CQRKEditCore::ApplyUndo(UndoRedoInfo& record) {
    switch (record.kind) {
    case kUndoTyped:
        RemoveRecordedCharacter(record);
        break;
    case kUndoDeletedChar:
        InsertRecordedCharacter(record);
        break;
    case kUndoDeletedSelection:
        InsertTextAt(record.selStartLine, record.selStartColumn, record.text.GetText());
        break;
    case kUndoInserted:
        SetSelection(record.rangeStartLine, record.rangeStartColumn, record.rangeEndLine, record.rangeEndColumn);
        GetSelectedText(record.text);
        RemoveSelectedText();
        SetSelection(record.selStartLine, record.selStartColumn, record.selEndLine, record.selEndColumn);
        break;
    case kUndoMoved:
        SetSelection(record.rangeStartLine, record.rangeStartColumn, record.rangeEndLine, record.rangeEndColumn);
        GetSelectedText(record.text);
        RemoveSelectedText();
        InsertTextAt(record.selStartLine, record.selStartColumn, record.text.GetText());
        break;
    case kUndoReplaced:
        SetSelection(record.rangeStartLine, record.rangeStartColumn, record.rangeEndLine, record.rangeEndColumn);
        SwapReplacedText(record);
        break;
    default:
        break;
    }
}

void CQRKEditCore::ApplyRedo(UndoRedoInfo& record) {
    switch (record.kind) {
    case kUndoTyped:
        InsertRecordedCharacter(record);
        break;
    case kUndoDeletedChar:
        RemoveRecordedCharacter(record);
        break;
    case kUndoDeletedSelection:
        RemoveSelectedText();
        break;
    case kUndoInserted:
        InsertTextAt(record.rangeStartLine, record.rangeStartColumn, record.text.GetText());
        break;
    case kUndoMoved:
        GetSelectedText(record.text);
        RemoveSelectedText();
        InsertTextAt(record.rangeStartLine, record.rangeStartColumn, record.text.GetText());
        break;
    case kUndoReplaced:
        SwapReplacedText(record);
        break;
    default:
        break;
    }
}

// Both directions start from the caret and selection the record saved and end
// the same way: the caret scrolled into view, the rows rebuilt, any drag ended.
void CQRKEditCore::Replay(UndoRedoInfo& record, bool undo) {
    m_caretLine = record.caretLine;
    m_caretColumn = record.caretColumn;
    SetSelection(record.selStartLine, record.selStartColumn, record.selEndLine, record.selEndColumn);
    if (undo) {
        ApplyUndo(record);
    } else {
        ApplyRedo(record);
    }
    ScrollToCaret();
    RebuildRows();
    m_dragMode = 0;
    m_redraw = true;
    m_textChanged = true;
}

bool CQRKEditCore::Undo() {
    UndoRedoInfo* record = m_undo.Newest();
    if (record == nullptr) return false;
    Replay(*record, true);
    m_undo.GiveBack(false);
    ++m_redoCount;
    return true;
}

bool CQRKEditCore::Redo() {
    if (m_redoCount <= 0) return false;
    UndoRedoInfo* record = m_undo.Reenter();
    if (record == nullptr) return false;
    --m_redoCount;
    Replay(*record, false);
    return true;
}

// ---- clipboard ----

bool CQRKEditCore::Copy() {
    if (!HasSelection()) return false;
    CStr_base<1024> text;
    if (!GetSelectedTextCRLF(text)) return false;
    // A selection that is not valid code page 932 cannot be put on the
    // clipboard: fail rather than hand over an empty text (a Cut would then
    // delete what was never copied).
    CUStr_base<64> wide;
    if (!wide.FromCP932(text.GetText(), false)) return false;
    return CopyUnicodeTextToClipboard(wide.GetText(), uint32_t(wide.GetLength()));
}

bool CQRKEditCore::Cut() {
    if (!Copy()) return false;
    return DeleteSelection();
}

bool CQRKEditCore::Paste() {
    if (m_clipboard == nullptr) return false;
    CUStr_base<64> wide;
    if (!m_clipboard->GetUnicodeText(wide)) return false;
    CStr_base<64> text;
    text.FromWide(wide.GetText(), false);
    if (!m_multiLine) {
        // Several lines pasted into one line are joined; a lone CR or LF left
        // over is refused by the insertion below.
        CStr_base<64> scratch;
        text.ReplaceAll("\r\n", "", scratch);
    }
    if (!HasSelection()) return InsertText(m_caretLine, m_caretColumn, text.GetText());
    return ReplaceSelection(text.GetText());
}

bool CQRKEditCore::CopyUnicodeTextToClipboard(const char16_t* text, uint32_t length) {
    if (m_clipboard == nullptr) return false;
    uint32_t pairs = 0, feeds = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] == u'\n') ++feeds;
        if (text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n') ++pairs;
    }
    if (pairs == feeds) return m_clipboard->SetUnicodeText(text, length);
    // Mixed breaks: every CR goes and every LF becomes CR LF.
    CUStr_base<64> fixed;
    fixed.Reserve(length + feeds + 2);
    char16_t* out = fixed.GetBuffer();
    uint32_t n = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] == u'\r') continue;
        if (text[i] == u'\n') out[n++] = u'\r';
        out[n++] = text[i];
    }
    fixed.SetLength(int32_t(n));
    return m_clipboard->SetUnicodeText(fixed.GetText(), n);
}

// ---- context menu ----

bool CQRKEditCore::ShowContextMenu(int32_t x, int32_t y) {
    if (m_popupMenu == nullptr || !m_popupMenu->Get()) return true;
    bool hasText = false;
    if (m_clipboard != nullptr) {
        bool opened = true;
        hasText = m_clipboard->HasText(&opened);
        if (!opened) return false;
    }
    if (m_popupMenu->GetBuilt() == 0) {
        m_popupMenu->AppendItem(kQRKEditMenuCopy, "\x83\x52\x83\x73\x81\x5B\tCtrl+C");              // コピー
        m_popupMenu->AppendItem(kQRKEditMenuCut, "\x90\xD8\x82\xE8\x8E\xE6\x82\xE8\tCtrl+X");       // 切り取り
        m_popupMenu->AppendItem(kQRKEditMenuPaste, "\x93\x5C\x82\xE8\x95\x74\x82\xAF\tCtrl+V");     // 貼り付け
        m_popupMenu->AppendItem(kQRKEditMenuDelete, "\x8D\xED\x8F\x9C\tDelete");                    // 削除
        m_popupMenu->AppendSeparator();
        m_popupMenu->AppendItem(kQRKEditMenuSelectAll, "\x91\x53\x91\x49\x91\xF0\tCtrl+A");         // 全選択
        m_popupMenu->AppendItem(kQRKEditMenuUndo, "\x8C\xB3\x82\xC9\x96\xDF\x82\xB7\tCtrl+Z");      // 元に戻す
        m_popupMenu->AppendItem(kQRKEditMenuRedo, "\x82\xE2\x82\xE8\x92\xBC\x82\xB5\tCtrl+Y");      // やり直し
        m_popupMenu->SetBuilt(1);
    }
    const bool selection = HasSelection();
    m_popupMenu->EnableItemAt(0, selection);
    m_popupMenu->EnableItemAt(1, selection);
    m_popupMenu->EnableItemAt(2, hasText);
    m_popupMenu->EnableItemAt(3, selection);
    m_popupMenu->EnableItemAt(5, true);
    m_popupMenu->EnableItemAt(6, m_undo.GetCount() != 0);
    m_popupMenu->EnableItemAt(7, m_redoCount != 0);
    const int32_t px = int32_t(double(x + m_screenX) * m_zoomX);
    const int32_t py = int32_t(double(y + m_screenY) * m_zoomY);
    switch (m_popupMenu->Track(px, py)) {
    case kQRKEditMenuCopy:
        Copy();
        break;
    case kQRKEditMenuCut:
        Cut();
        break;
    case kQRKEditMenuPaste:
        Paste();
        break;
    case kQRKEditMenuDelete:
        DeleteSelection();
        break;
    case kQRKEditMenuSelectAll:
        SelectAll();
        break;
    case kQRKEditMenuUndo:
        Undo();
        break;
    case kQRKEditMenuRedo:
        Redo();
        break;
    default:
        break;
    }
    return true;
}
