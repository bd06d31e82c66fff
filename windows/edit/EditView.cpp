// The edit core's view: which lines show in which rows, scrolling, the byte
// column <-> pixel x mapping and drawing into the widget's cache sprite.
//
// Every metric comes from the tile font's rich text: a text is measured by
// laying it out without drawing, so measuring and drawing agree by
// construction. A line is rich text only after every "%" is doubled, so no
// part of it is ever read as a tag. There is no wrapping: a row is one line.
//
// A long line is measured and drawn from the pen positions the layout cache
// keeps along it (EditLayoutCache.h): only the part after the nearest kept
// position is laid out, and a row draws only the part that reaches its clip
// rectangle, with the whole line's right edge taken from the cache.
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "host/text/TileFont.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/edit/EditCore.h"

namespace {

// Channel flags of CSprite::InvertChannels: red and green.
constexpr uint32_t kInvertRedGreen = 4 | 2;

bool IsLead(char c) noexcept { return IsCp932Lead(static_cast<unsigned char>(c)); }

// Appends the first n bytes of text with every "%" doubled.
void AppendEscaped(CStr_base<64>& out, const char* text, uint32_t n) {
    uint32_t from = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (text[i] != '%') continue;
        out.AppendBytesN(text + from, int32_t(i + 1 - from));
        out.AppendChar('%');
        from = i + 1;
    }
    if (n > from) out.AppendBytesN(text + from, int32_t(n - from));
}

}  // namespace

int32_t CQRKEditCore::GetLineHeight() const noexcept {
    if (m_font == nullptr) return 0;
    const int32_t h = m_font->GetCellHeight() - 2;
    return h < 0 ? 0 : h;
}

int32_t CQRKEditCore::MeasureRaw(const char* text, uint32_t n) {
    if (m_font == nullptr || n == 0) return 0;
    if (n >= EditLayoutCache::kMinBytes) {
        // The rich text ends at a NUL, so the bytes after one never count.
        const uint32_t length = uint32_t(strnlen(text, n));
        if (length >= EditLayoutCache::kMinBytes && m_layouts.Serves(*m_font))
            return m_layouts.MeasureRight(*m_font, text, length);
    }
    m_measure.SetLength(0);
    m_measure.Reserve(n + 2);
    AppendEscaped(m_measure, text, n);
    return m_font->MeasureRichTextA(m_measure.GetText()).right;
}

int32_t CQRKEditCore::MeasureX(const char* text, uint32_t n) {
    if (m_font == nullptr) return 0;
    n = uint32_t(strnlen(text, n));
    const int32_t r = MeasureRaw(text, n);
    return r < 4 ? 0 : r - 4;
}

bool CQRKEditCore::RebuildRows() {
    if (m_font == nullptr) return false;
    m_rows.RemoveAll();
    if (!m_multiLine) {
        *m_rows.AddNew() = 0;
        return true;
    }
    const int32_t lh = GetLineHeight();
    const uint32_t count = GetLineCount();
    uint32_t line = uint32_t(std::max(m_topLine, 0));
    if (lh <= 0) {
        // Rows of no height cannot fill the area; show the top line alone.
        if (line < count) *m_rows.AddNew() = line;
    } else {
        for (int32_t remaining = m_height; remaining > 0 && line < count; remaining -= lh) *m_rows.AddNew() = line++;
    }
    m_redraw = true;
    return true;
}

int32_t CQRKEditCore::GetLineAboveView() {
    if (m_rows.GetCount() == 0) return -1;
    const unsigned long first = *m_rows.GetAt(0);
    return first == 0 ? -1 : int32_t(first - 1);
}

int32_t CQRKEditCore::GetLineBelowView() {
    if (m_rows.GetCount() == 0) return -1;
    const unsigned long last = *m_rows.GetLast();
    return last + 1 >= GetLineCount() ? -1 : int32_t(last + 1);
}

bool CQRKEditCore::FormatStatus() {
    m_status.Format("%d \x8D\x73 %d \x8C\x85", int32_t(m_caretLine + 1), int32_t(m_caretColumn + 1));  // 行, 桁
    return true;
}

bool CQRKEditCore::DrawStatus(int32_t x, int32_t y, CSprite& target, bool keepBackground) {
    if (m_font == nullptr) return false;
    m_font->DrawRichTextA(m_status.GetText(), target, x, y, target.GetWidth() - x, GetLineHeight(),
                          keepBackground ? CQRKTileFontCore::kTypeAlphaC : CQRKTileFontCore::kTypeMax, nullptr,
                          nullptr, 128);
    return true;
}

bool CQRKEditCore::ScrollToCaret() {
    if (m_font == nullptr || m_caretLine >= GetLineCount()) return false;
    const int32_t cx = MeasureX(LineAt(m_caretLine).GetText(), m_caretColumn);
    if (cx < m_offsetX) {
        m_offsetX = cx;
        m_redraw = true;
    } else if (cx > m_offsetX + m_width - 20) {
        m_offsetX = std::max(cx - m_width + 20, 0);
        m_redraw = true;
    }
    const int32_t lh = GetLineHeight();
    // Rows of no height: count the area as one row rather than divide by 0.
    const int32_t rows = lh <= 0 ? 1 : m_height / lh;
    bool scrolled = false;
    const int64_t caret = m_caretLine;
    if (caret >= int64_t(m_topLine) + rows) {
        m_topLine = int32_t(caret - rows + 1);
        m_redraw = true;
        scrolled = true;
    }
    if (caret < m_topLine) {
        m_topLine = int32_t(caret);
        m_redraw = true;
        scrolled = true;
    }
    return scrolled;
}

bool CQRKEditCore::GetTextPoint(uint32_t line, uint32_t column, tagPOINT& point) {
    if (m_font == nullptr || line >= GetLineCount()) return false;
    const CStr_base<64>& text = LineAt(line);
    if (column > uint32_t(text.GetLength())) return false;
    point.x = MeasureX(text.GetText(), column);
    point.y = int32_t(line) * GetLineHeight();
    return true;
}

bool CQRKEditCore::GetCaretPoint(uint32_t line, uint32_t column, tagPOINT& point) {
    if (m_font == nullptr || line >= GetLineCount()) return false;
    const uint32_t rows = m_rows.GetCount();
    uint32_t r = 0;
    while (r < rows && *m_rows.GetAt(r) != line) ++r;
    if (r == rows) return false;
    const int32_t x = MeasureX(LineAt(line).GetText(), column) - m_offsetX;
    if (x < 0 || x >= m_width) return false;
    point.x = x;
    point.y = int32_t(r) * GetLineHeight();
    return true;
}

bool CQRKEditCore::HitTestColumn(uint32_t line, int32_t x, uint32_t& column) {
    if (m_font == nullptr || line >= GetLineCount()) return false;
    const CStr_base<64>& target = LineAt(line);
    const char* text = target.GetText();
    const uint32_t length = uint32_t(target.GetLength());
    const int32_t tab = m_font->GetWidthTable()[unsigned('\t')];
    int64_t e = -int64_t(m_offsetX);
    char one[3] = {0, 0, 0};
    for (uint32_t i = 0; i < length;) {
        uint32_t step = 1;
        if (IsLead(text[i])) {
            if (i + 1 >= length) return false;
            one[0] = text[i];
            one[1] = text[i + 1];
            one[2] = 0;
            e += m_font->MeasureRichTextA(one).right - 6;
            step = 2;
        } else if (text[i] == '%') {
            e += m_font->MeasureRichTextA("%%").right - 6;
        } else if (text[i] == '\t') {
            // To the next tab stop; a font without a tab width has none.
            if (tab > 0) e += tab - ((e + m_offsetX) % tab + tab) % tab;
        } else {
            one[0] = text[i];
            one[1] = 0;
            e += m_font->MeasureRichTextA(one).right - 6;
        }
        if (e >= x) {
            column = i;
            return true;
        }
        i += step;
    }
    column = length;
    return true;
}

bool CQRKEditCore::HitTest(int32_t x, int32_t y, uint32_t& line, uint32_t& column) {
    if (m_font == nullptr || x < 0 || x > m_width || y < 0 || y > m_height) return false;
    if (m_multiLine) {
        const uint32_t rows = m_rows.GetCount();
        if (rows == 0) return false;
        const int32_t lh = GetLineHeight();
        uint32_t row = lh <= 0 ? 0 : uint32_t(y / lh);
        if (row >= rows) row = rows - 1;
        line = uint32_t(*m_rows.GetAt(row));
    } else {
        line = 0;
    }
    return HitTestColumn(line, x, column);
}

bool CQRKEditCore::DrawContents(int32_t x, int32_t y, CSprite& target, bool keepBackground) {
    return DrawLines(x, y, target, keepBackground);
}

uint32_t CQRKEditCore::GetLineBackground(uint32_t) { return 0; }

void CQRKEditCore::PrepareLineForDisplay(CStr_base<64>& text, uint32_t) {
    if (std::strchr(text.GetText(), '%') == nullptr) return;
    m_scratch.SetLength(0);
    text.ReplaceAll("%", "%%", m_scratch);
}

bool CQRKEditCore::DrawLines(int32_t x, int32_t y, CSprite& target, bool keepBackground) {
    if (m_font == nullptr) return false;
    const int32_t clipLeft = target.GetClipLeft(), clipTop = target.GetClipTop();
    const int32_t clipRight = target.GetClipRight(), clipBottom = target.GetClipBottom();
    target.SetClipRect(x, y, x + m_width, y + m_height);
    const bool ready = IsRasterReady();
    const int32_t lh = GetLineHeight();
    const int32_t type = keepBackground ? CQRKTileFontCore::kTypeAlphaC : CQRKTileFontCore::kTypeMax;
    const bool selection = HasSelection();
    const uint32_t rows = m_rows.GetCount();
    CStr_base<64> copy;
    // A core whose lines are shown as they are (no derived display text) may
    // draw long lines in part.
    const bool plain = typeid(*this) == typeid(CQRKEditCore);
    const int32_t rowsLeft = target.GetClipLeft(), rowsTop = target.GetClipTop();
    const int32_t rowsRight = target.GetClipRight(), rowsBottom = target.GetClipBottom();
    int32_t remaining = m_height;
    for (uint32_t r = 0; r < rows && remaining > 0; ++r, remaining -= std::max(lh, 1)) {
        const uint32_t line = uint32_t(*m_rows.GetAt(r));
        if (line >= GetLineCount()) continue;
        const int32_t ry = y + int32_t(r) * lh;
        const CStr_base<64>& source = LineAt(line);
        const uint32_t background = GetLineBackground(line);
        if (background != 0 && ready) target.FillRect(x, ry, m_width, lh, background);
        const int32_t drawX = x - m_offsetX;
        platform::Rect extent{drawX, ry, drawX, ry};
        const uint32_t length = uint32_t(strnlen(source.GetText(), uint32_t(source.GetLength())));
        if (plain && length >= EditLayoutCache::kMinBytes && m_layouts.Serves(*m_font)) {
            // The clip the drawing run will set (the sprite clamps it): glyphs
            // ending at or left of it are skipped by the run, so the part
            // before the last kept position left of it need not be laid out.
            target.SetClipRect(std::max(drawX, rowsLeft), rowsTop, rowsRight, rowsBottom);
            const int64_t runClipLeft = int64_t{target.GetClipLeft()} - drawX;
            target.SetClipRect(rowsLeft, rowsTop, rowsRight, rowsBottom);
            const int32_t drawWidth = m_offsetX + m_width;
            const EditLayoutCache::Span span =
                m_layouts.VisibleSpan(*m_font, source.GetText(), length, runClipLeft, drawWidth);
            m_run.clear();
            if (span.valid) EditLayoutCache::AppendRun(m_run, span.pen, source.GetText(), span.from, span.to);
            if (m_font->DrawRichTextA(m_run.c_str(), target, drawX, ry, drawWidth, lh, type, nullptr, nullptr, 128))
                extent.right = drawX + span.right;
        } else {
            copy.AssignString(source);
            PrepareLineForDisplay(copy, line);
            m_font->DrawRichTextA(copy.GetText(), target, drawX, ry, m_offsetX + m_width, lh, type, &extent, nullptr,
                                  128);
        }
        const int32_t full = extent.right + m_offsetX - x + 18;
        m_widestLine = std::max(m_widestLine, full);
        if (!selection || line < m_selStartLine || line > m_selEndLine) continue;
        int32_t right = full;
        if (line == m_selEndLine) {
            const int32_t rend = MeasureRaw(source.GetText(), std::min(m_selEndColumn, uint32_t(source.GetLength())));
            right = rend < 2 ? 0 : rend - 2;
        }
        int32_t left = 0;
        if (line == m_selStartLine) {
            const int32_t rstart =
                MeasureRaw(source.GetText(), std::min(m_selStartColumn, uint32_t(source.GetLength())));
            left = rstart < 4 ? 0 : rstart - 4;
        }
        if (right > left && ready) {
            target.InvertChannels(x - m_offsetX + left, ry, right - left, lh, kInvertRedGreen);
            if (!keepBackground) target.FillRectA(x - m_offsetX + left, ry, right - left, lh, 255);
        }
    }
    target.SetClipRect(clipLeft, clipTop, clipRight, clipBottom);
    return true;
}
