#pragma once
// EditLayoutCache: pen positions along the edit core's long lines, kept from
// one measurement to the next so that a key typed into a line of 100,000
// bytes lays out only the few hundred bytes around the edit and the visible
// part instead of the whole line.
//
// A line is measured as the tile font's rich text after every "%" is doubled,
// so no tag ever changes the layout state: the pen is the only state carried
// from one character to the next. A run that starts with "%x[P]" and goes on
// with the rest of the line therefore lays that rest out exactly as the whole
// line does once its pen has reached P (tab stops included: they count from
// the run's x, as the whole line's do). So a line is cut at character starts
// about every kStep bytes, and each cut keeps:
//   - pen: the pen there, found by measuring the piece up to the cut followed
//     by a probe character: no earlier glyph or tab reaches beyond the pen
//     plus 6, the probe reaches exactly the pen plus its own measured right;
//   - right: the right edge of everything before the cut (the bounding
//     rectangle only grows, so a prefix's right is the larger of the last
//     cut's and the rest's).
// A prefix the code page cannot decode measures 0 whole (the conversion
// fails): each piece is decoded on its own and a failing piece stops the
// cuts; the end of its first bad character is kept, and every prefix reaching
// past it measures 0 without any layout.
//
// The kept pieces are checked against the line on every call: the cuts up to
// the first byte that differs from the kept copy stay, the others go. Nothing
// needs to tell the cache about edits, and an edit after the cuts (typing at
// the end of a long line) keeps them all.
#include <cstdint>
#include <string>
#include <vector>

class CQRKTileFontCore;

class EditLayoutCache {
public:
    // Lines shorter than this are measured whole each time: it costs less than
    // keeping them.
    static constexpr uint32_t kMinBytes = 2048;
    // Bytes between cuts: a measurement lays out at most about twice this.
    static constexpr uint32_t kStep = 512;
    // Lines kept at once (the rows of a multi-line view with long lines).
    static constexpr uint32_t kLines = 32;

    // Whether the cache can serve this font (its probe character measures as
    // a glyph of width 0 or more; always so for a created tile font).
    bool Serves(CQRKTileFontCore& font);

    // The right edge of the rich text of the first n bytes of text (every "%"
    // doubled) laid out from 0: the font's MeasureRichTextA(...).right.
    // text holds at least n bytes before any NUL; n >= kMinBytes.
    int32_t MeasureRight(CQRKTileFontCore& font, const char* text, uint32_t n);

    // The part of a line (length bytes, no NUL among them, length >=
    // kMinBytes) that a drawing run must lay out to draw what the whole line
    // draws: characters [from, to) with the pen at `pen` before from. Every
    // glyph before from ends at or left of clipLeft (relative to the run's x,
    // where the drawing run skips it), every glyph from `to` on starts at or
    // right of drawRight (never drawn). right is the whole line's measured
    // right edge; valid is false when the line cannot be decoded (the whole
    // run then draws nothing).
    struct Span {
        uint32_t from = 0;
        uint32_t to = 0;
        int64_t pen = 0;
        int32_t right = 0;
        bool valid = false;
    };
    Span VisibleSpan(CQRKTileFontCore& font, const char* text, uint32_t length, int64_t clipLeft,
                     int64_t drawRight);

    // Appends to out the run of bytes [from, to) of text with the pen moved to
    // `pen` first: "%x[pen]" (left out at pen 0) and the bytes, "%" doubled.
    static void AppendRun(std::string& out, int64_t pen, const char* text, uint32_t from, uint32_t to);

    // Forgets every line.
    void Clear() noexcept;

private:
    struct Cut {
        uint32_t offset;
        int64_t pen;
        int32_t right;
    };
    struct Line {
        std::string bytes;      // the line as last seen (a prefix of it at least)
        std::vector<Cut> cuts;  // cuts[0] = {0, 0, 0}; offsets rising
        uint32_t badEnd = UINT32_MAX;  // end of a character that cannot be decoded
        bool stuck = false;            // a piece that fails with characters that do not
        uint64_t lastUse = 0;
    };

    // The kept line that starts with text[0, n), made so when needed.
    Line& Acquire(const char* text, uint32_t n);
    // The right edge of text[0, n) on a kept line that starts with it.
    int32_t Measure(CQRKTileFontCore& font, Line& line, const char* text, uint32_t n);
    // Adds cuts until the last lies within 2 kStep of n, or a bad piece stops them.
    void Extend(CQRKTileFontCore& font, Line& line, const char* text, uint32_t n);
    // The font's right edge of a run (AppendRun) of text [from, to), with the
    // probe character after it when probe is set; 0 when it cannot be decoded.
    int32_t MeasureRun(CQRKTileFontCore& font, int64_t pen, const char* text, uint32_t from, uint32_t to,
                       bool probe);
    // The last cut before n (offset < n; cuts[0] for n = 0).
    static const Cut& CutBefore(const Line& line, uint32_t n);

    CQRKTileFontCore* m_font = nullptr;
    uint32_t m_fontVersion = 0;
    int32_t m_probeRight = -1;  // the probe character measured alone
    std::vector<Line> m_lines;
    uint64_t m_uses = 0;
    std::string m_run;  // work text of the measurements
};
