/*
 * Draws a code-page-932 rich text with the resource's own tile font or, when none is set, the
 * current host's font. GetWidth reports ten font cells and GetHeight one cell height per text
 * line. SetText and Reset bump the change counter so connected holders see the change.
 */
#include "host/draw/FontInfo.h"

#include "host/HostContext.h"
#include "host/text/TileFont.h"
#include "raster/surface/sprite/RasterLibrary.h"

// Counts line feeds plus one, so an empty text has one line and "ab\ncd" has two. The bytes
// 0x81-0x9F and 0xE0-0xFC begin two-byte characters, so their second byte is never read as a line
// feed.
int32_t CountTextLines(const char* text) noexcept {
    int32_t lines = 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            // A lead byte just before the terminator does not step past it.
            if (p[1] != 0) ++p;
        } else if (c == '\n') {
            if (lines < INT32_MAX) ++lines;
        }
    }
    return lines;
}

const char* QRKWDRFontInfo::SetText(const char* text) {
    m_text.Assign(text);
    m_changes.Increment();
    // Returns the text as m_text holds it, not the argument pointer.
    return m_text.GetText();
}

bool QRKWDRFontInfo::Reset() {
    tileFont = nullptr;
    m_text.Assign("");
    m_changes.Increment();
    return true;
}

CQRKTileFontCore* QRKWDRFontInfo::ResolveFont() const noexcept {
    if (tileFont != nullptr) return tileFont;
    const QRKHostContext* host = QRKCurrentHost();
    return host != nullptr ? host->tileFont : nullptr;
}

bool QRKWDRFontInfo::Draw(int32_t x, int32_t y, int32_t w, int32_t h, CSprite& target, uint32_t,
                          CQRKDRConnector*) {
    // The rectangle is cleared first because the text is merged by maximum and would otherwise mix
    // with the old text.
    if (IsRasterReady()) target.FillRect(x, y, w, h, 0);
    if (CQRKTileFontCore* font = ResolveFont()) {
        font->DrawRichTextA(m_text.GetText(), target, x, y, w, h, CQRKTileFontCore::kTypeMax, nullptr, nullptr, 128);
    }
    return true;
}

int32_t QRKWDRFontInfo::GetWidth() {
    const CQRKTileFontCore* font = ResolveFont();
    // For example, a cell width of 8 gives 80. The product is taken in 64 bits and saturated.
    return font != nullptr ? SaturateToInt32(int64_t{10} * font->GetCellWidth()) : 0;
}

int32_t QRKWDRFontInfo::GetHeight() {
    const CQRKTileFontCore* font = ResolveFont();
    if (font == nullptr) return 0;
    // For example, three lines of cell height 16 give 48.
    return SaturateToInt32(int64_t{CountTextLines(m_text.GetText())} * font->GetCellHeight());
}
