// The edit core's kept layout of long lines (see EditLayoutCache.h).
#include "windows/edit/EditLayoutCache.h"

#include <algorithm>
#include <cstring>

#include "foundation/strings/Str.h"
#include "host/text/TileFont.h"

namespace edit_layout_cache {

// The probe laid out after a piece to find the pen there.
constexpr const char* kProbe = "W";

bool IsLead(const char* text, uint32_t i) noexcept {
    return IsCp932Lead(static_cast<unsigned char>(text[i])) && text[i + 1] != 0;
}

// The first character start at or after `from` + step (text NUL-terminated
// beyond the bytes looked at).
uint32_t CutAfter(const char* text, uint32_t from, uint32_t step) noexcept {
    uint32_t i = from;
    while (i < from + step) i += IsLead(text, i) ? 2 : 1;
    return i;
}

// How many leading bytes a and b share, of the first n.
uint32_t SharedPrefix(const char* a, const char* b, uint32_t n) noexcept {
    if (std::memcmp(a, b, n) == 0) return n;
    uint32_t i = 0;
    constexpr uint32_t kBlock = 256;
    while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0) i += kBlock;
    while (a[i] == b[i]) ++i;  // a difference lies before n
    return i;
}

}  // namespace edit_layout_cache

bool EditLayoutCache::Serves(CQRKTileFontCore& font) {
    if (m_font != &font || m_fontVersion != font.GetFontVersion()) {
        Clear();
        m_font = &font;
        m_fontVersion = font.GetFontVersion();
        m_probeRight = font.MeasureRichTextA(edit_layout_cache::kProbe).right;
    }
    return m_probeRight >= 6;
}

void EditLayoutCache::Clear() noexcept {
    m_lines.clear();
    m_font = nullptr;
    m_probeRight = -1;
}

void EditLayoutCache::AppendRun(std::string& out, int64_t pen, const char* text, uint32_t from, uint32_t to) {
    if (pen != 0) {
        out += "%x[";
        out += std::to_string(pen);
        out += ']';
    }
    uint32_t start = from;
    for (uint32_t i = from; i < to; ++i) {
        if (text[i] != '%') continue;
        out.append(text + start, i + 1 - start);
        out += '%';
        start = i + 1;
    }
    out.append(text + start, to - start);
}

int32_t EditLayoutCache::MeasureRun(CQRKTileFontCore& font, int64_t pen, const char* text, uint32_t from, uint32_t to,
                                    bool probe) {
    m_run.clear();
    AppendRun(m_run, pen, text, from, to);
    if (probe) m_run += edit_layout_cache::kProbe;
    return font.MeasureRichTextA(m_run.c_str()).right;
}

EditLayoutCache::Line& EditLayoutCache::Acquire(const char* text, uint32_t n) {
    ++m_uses;
    Line* best = nullptr;
    uint32_t bestShared = 0;
    for (Line& line : m_lines) {
        const uint32_t shared =
            edit_layout_cache::SharedPrefix(line.bytes.data(), text, std::min(uint32_t(line.bytes.size()), n));
        if (best == nullptr || shared > bestShared) {
            best = &line;
            bestShared = shared;
        }
    }
    if (best == nullptr || bestShared < kStep) {
        // Nothing worth keeping matches: a fresh line, or the least used one.
        if (m_lines.size() < kLines) {
            best = &m_lines.emplace_back();
        } else {
            best = &*std::min_element(m_lines.begin(), m_lines.end(),
                                      [](const Line& a, const Line& b) { return a.lastUse < b.lastUse; });
        }
        best->bytes.clear();
        best->cuts.assign(1, Cut{0, 0, 0});
        best->badEnd = UINT32_MAX;
        best->stuck = false;
        bestShared = 0;
    }
    Line& line = *best;
    line.lastUse = m_uses;
    if (bestShared < std::min(uint32_t(line.bytes.size()), n)) {
        // The line changed at bestShared: what lies beyond is unknown.
        while (line.cuts.back().offset > bestShared) line.cuts.pop_back();
        if (line.badEnd > bestShared) line.badEnd = UINT32_MAX;
        line.stuck = false;
        line.bytes.resize(bestShared);
    }
    if (n > line.bytes.size()) line.bytes.append(text + line.bytes.size(), n - line.bytes.size());
    return line;
}

void EditLayoutCache::Extend(CQRKTileFontCore& font, Line& line, const char* text, uint32_t n) {
    while (!line.stuck && line.badEnd == UINT32_MAX && uint64_t{line.cuts.back().offset} + 2 * kStep <= n) {
        const Cut last = line.cuts.back();
        const uint32_t next = edit_layout_cache::CutAfter(text, last.offset, kStep);
        const int32_t probed = MeasureRun(font, last.pen, text, last.offset, next, true);
        if (probed == 0) {
            // The piece cannot be decoded: find its first bad character, alone.
            for (uint32_t i = last.offset; i < next;) {
                const uint32_t end = i + (edit_layout_cache::IsLead(text, i) ? 2 : 1);
                if (MeasureRun(font, 0, text, i, end, false) == 0) {
                    line.badEnd = end;
                    break;
                }
                i = end;
            }
            // Should every character decode alone but not the piece, the rest
            // of the line is measured from this cut each time.
            line.stuck = line.badEnd == UINT32_MAX;
            return;
        }
        const int32_t right = std::max(last.right, MeasureRun(font, last.pen, text, last.offset, next, false));
        line.cuts.push_back(Cut{next, int64_t{probed} - m_probeRight, right});
    }
}

const EditLayoutCache::Cut& EditLayoutCache::CutBefore(const Line& line, uint32_t n) {
    auto it = std::lower_bound(line.cuts.begin(), line.cuts.end(), n,
                               [](const Cut& c, uint32_t v) { return c.offset < v; });
    return it == line.cuts.begin() ? *it : *(it - 1);
}

int32_t EditLayoutCache::Measure(CQRKTileFontCore& font, Line& line, const char* text, uint32_t n) {
    if (n >= line.badEnd) return 0;
    Extend(font, line, text, n);
    if (n >= line.badEnd) return 0;
    const Cut& cut = CutBefore(line, n);
    const int32_t rest = MeasureRun(font, cut.pen, text, cut.offset, n, false);
    // A piece that cannot be decoded (0) makes the whole prefix fail.
    return rest == 0 ? 0 : std::max(cut.right, rest);
}

int32_t EditLayoutCache::MeasureRight(CQRKTileFontCore& font, const char* text, uint32_t n) {
    return Measure(font, Acquire(text, n), text, n);
}

EditLayoutCache::Span EditLayoutCache::VisibleSpan(CQRKTileFontCore& font, const char* text, uint32_t length,
                                                   int64_t clipLeft, int64_t drawRight) {
    Line& line = Acquire(text, length);
    Span span;
    span.right = Measure(font, line, text, length);
    span.valid = span.right != 0;
    span.to = length;
    if (!span.valid) return span;
    // The last cut whose glyphs all end at or left of the clip, and the first
    // at or after it whose pen is at or right of the drawing's right edge.
    size_t first = 0;
    while (first + 1 < line.cuts.size() && line.cuts[first + 1].right <= clipLeft) ++first;
    span.from = line.cuts[first].offset;
    span.pen = line.cuts[first].pen;
    for (size_t i = first; i < line.cuts.size(); ++i) {
        if (line.cuts[i].pen >= drawRight) {
            span.to = line.cuts[i].offset;
            break;
        }
    }
    return span;
}
