// The journal's record builders and field readers, and the merge tags' texts
// (JournalKinds.h, JournalTags.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "document/text/Text128Codec.h"
#include "editor/JournalKinds.h"
#include "editor/JournalTags.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace journal {

// ---- kinds ----

const KindRow* FindKindOfRecord(const char* text) noexcept {
    // The kind word is the text's first line, up to its first newline or its end. A row matches
    // only when that word has the same length and the same bytes, so a word that is a prefix of a
    // longer kind word is not taken for it. No matching row gives null.
    size_t n = 0;
    while (text[n] != '\0' && text[n] != '\n') ++n;
    for (const KindRow& row : kKindRows)
        if (std::strlen(row.word) == n && std::memcmp(text, row.word, n) == 0) return &row;
    return nullptr;
}

// ---- builders ----

Record NewObjectRecord(const char* name) { return Record(kJournalNewObject, name, 0, ""); }

Record NewFactorRecord(const char* object, uint32_t index) { return Record(kJournalNewFactor, object, index, ""); }

Record DelObjectRecord(const char* name, const char* definition) {
    return Record(kJournalDelObject, name, 0, definition);
}

Record DelFactorRecord(const char* object, uint32_t index, const char* definition) {
    return Record(kJournalDelFactor, object, index, definition);
}

Record ModFactorRecord(const char* object, uint32_t index, const char* factorBefore) {
    return Record(kJournalModFactor, object, index, factorBefore);
}

Record ModObjectRecord(const char* object, const char* definitionBefore) {
    return Record(kJournalModObject, object, 0, definitionBefore);
}

// The second text is one of the two move words; IsMoveUp reads it back by comparing it whole with
// kMoveUp.
Record MoveFactorRecord(const char* object, uint32_t row, bool up) {
    return Record(kJournalMoveFactor, object, row, up ? kMoveUp : kMoveDown);
}

Record RenameRecord(const char* oldName, const char* newName, bool referencesFollow, const char* renameRecord) {
    Record record(kJournalRenameObject, nullptr, 0, renameRecord);
    // The first text is written as old/new/flag, with the flag 1 when references follow.
    // ReadRenameLine reads back this shape and needs exactly two slashes.
    record.MadeText1().Format("%s/%s/%s", oldName, newName, referencesFollow ? "1" : "0");
    return record;
}

Record NopRecord() { return Record(kJournalNop, nullptr, 0, nullptr); }

// The palette editor's second text is a fixed word that nothing reads.
Record PaletteRecord(const char* paletteBefore) { return Record(kJournalModPalette, paletteBefore, 0, "ModPalette"); }

Record PixelRecord(const char* name, int32_t x, int32_t y, uint32_t previous) {
    Record record(kJournalModBitmap, name, 0, nullptr);
    // The second text is the pixel's position and its previous value in hex, e.g. "3,7,ff00ff".
    record.MadeText2().Format("%d,%d,%lx", x, y, static_cast<unsigned long>(previous));
    return record;
}

namespace {

// Zero bytes to encode for pixels outside the canvas.
constexpr uint32_t kZeroBytes = 4096;
// A shared block of zeros: PutZeros writes any count from it in pieces. For example, 10000 bytes
// go as 4096, 4096 and then 1808.
const uint8_t kZeros[kZeroBytes] = {};

void PutZeros(Text128Writer& writer, uint64_t count) {
    for (; count > kZeroBytes; count -= kZeroBytes) writer.Put(kZeros, kZeroBytes);
    writer.Put(kZeros, count);
}

// The pixels of the area row after row into `writer`: read in place (one piece
// when the area is whole rows of a canvas without row padding), 0 outside the
// canvas and everywhere while the raster library is not ready.
void PutAreaPixels(Text128Writer& writer, const CSprite& canvas, const Area& area) {
    // Nothing is read from a canvas without an image, or while the raster library is not ready. In
    // that case the width and height stay 0, so every row is written as zeros.
    const bool readable = IsRasterReady() && canvas.HasImage();
    const int64_t width = canvas.HasImage() ? canvas.GetWidth() : 0;
    const int64_t height = canvas.HasImage() ? canvas.GetHeight() : 0;
    // The fast path needs the area to be whole rows of a canvas whose stride equals its width.
    // Then the area's pixels are one contiguous run starting at its first row, and they go out in
    // one Put.
    if (readable && area.x == 0 && area.w == width && canvas.GetStride() == width && area.y >= 0 &&
        area.y + area.h <= height) {
        writer.Put(reinterpret_cast<const uint8_t*>(canvas.PixelAt(0, static_cast<int32_t>(area.y))), area.Bytes());
        return;
    }
    // Each row is split into zeros left of the canvas, the pixels inside it and zeros right of it.
    // Example: x=-2, w=10 on a 5-wide canvas gives left 0 and right 5. That writes 8 zero bytes,
    // 20 pixel bytes and 12 zero bytes, 40 in all, which is 10 pixels of 4 bytes.
    const int64_t left = std::max<int64_t>(area.x, 0);
    const int64_t right = std::min<int64_t>(area.x + area.w, width);
    const uint64_t rowBytes = uint64_t(area.w) * 4u;
    for (int64_t row = 0; row < area.h; ++row) {
        const int64_t y = area.y + row;
        // A row above or below the canvas, or an area wholly beside it (right <= left), is all
        // zeros.
        if (!readable || y < 0 || y >= height || right <= left) {
            PutZeros(writer, rowBytes);
            continue;
        }
        PutZeros(writer, uint64_t(left - area.x) * 4u);
        writer.Put(reinterpret_cast<const uint8_t*>(
                       canvas.PixelAt(static_cast<int32_t>(left), static_cast<int32_t>(y))),
                   uint64_t(right - left) * 4u);
        PutZeros(writer, uint64_t(area.x + area.w - right) * 4u);
    }
}

// Appends n bytes at p; returns the end.
char* Put(char* p, const char* text, size_t n) {
    std::memcpy(p, text, n);
    return p + n;
}

// A block of at least `size` bytes for `out` (empty): the spare's when it
// fits, else one of that size.
void Claim(uint64_t size, SpareText& spare, CStr_base<1024>& out) {
    // A size that comes within 2 of the string limit throws. `out` is freed first, so it is empty
    // whichever way the block comes.
    if (size + 2 >= detail::kMaxStrCapacity) throw 0;
    out.Free();
    if (!spare.Give(size, out)) out.ReserveExact(static_cast<uint32_t>(size));
}

}  // namespace

Record AreaRecord(const char* name, const Area& area, const CSprite& canvas) { return Record(name, area, canvas); }

const char* Record::Text2() const {
    if (m_canvas != nullptr && m_made == Made::kNone) {
        CStr_base<64> line;
        FormatAreaLine(m_area, line);
        CStr_base<1024> encoded;
        EncodeAreaPixels(*m_canvas, m_area, encoded);
        m_field.Format("%s\n%s", line.GetText(), encoded.GetText());
        m_made = Made::kText2;
    }
    return m_made == Made::kText2 ? m_field.GetText() : m_text2;
}

void SpareText::Keep(CStr_base<1024>& text) noexcept {
    // The spare keeps only blocks of at least kSpareFrom that are larger than the one it already
    // holds; any other block is freed. So the spare is the largest such block passed to it.
    if (text.GetCapacity() >= kSpareFrom && text.GetCapacity() > m_text.GetCapacity())
        m_text = std::move(text);
    else
        text.Free();
}

bool SpareText::Give(uint64_t size, CStr_base<1024>& out) noexcept {
    const uint64_t capacity = m_text.GetCapacity();
    // The spare is given only when it fits and is at most about twice the size asked. Example: a
    // 100 MB spare is refused for 40 MB (50 > 40) but given for 60 MB.
    if (capacity == 0 || capacity < size || capacity / 2 > size) return false;
    out = std::move(m_text);
    out.SetLength(0);
    return true;
}

void WriteAreaText(const char* name, const char* areaLine, const CSprite& canvas, const Area& area, uint64_t more,
                   SpareText& spare, CStr_base<1024>& out) {
    const char* word = RowOf(kJournalModBitmapArea).word;
    const size_t wordLength = std::strlen(word), nameLength = std::strlen(name), lineLength = std::strlen(areaLine);
    const uint64_t bytes = area.Bytes();
    // The pixel bytes must stay under UINT32_MAX.
    if (bytes >= UINT32_MAX) throw 0;
    // The record is the kind word, name and area line, each followed by a newline, then the
    // encoded pixels. `more` is added for the bytes a caller appends after it.
    const uint64_t length = wordLength + 1 + nameLength + 1 + lineLength + 1 + Text128Symbols(bytes);
    // The text, what is appended and the NUL, with the writers' one byte
    // beyond.
    Claim(length + more + 2, spare, out);
    char* p = out.GetBuffer();
    p = Put(p, word, wordLength);
    *p++ = '\n';
    p = Put(p, name, nameLength);
    *p++ = '\n';
    p = Put(p, areaLine, lineLength);
    *p++ = '\n';
    // The writer encodes straight into the claimed block, and Finish returns the end of what it
    // wrote. No encoded copy is made, unlike EncodeAreaPixels.
    Text128Writer writer(p);
    PutAreaPixels(writer, canvas, area);
    p = writer.Finish();
    out.SetLength(static_cast<int32_t>(p - out.GetBuffer()));
}

void FormatRecordText(const Record& record, const char* current, int32_t row, SpareText& spare,
                      CStr_base<1024>& out) {
    const KindRow& format = RowOf(record.Kind());
    const char* word = format.word;
    // An area record is built in one block with room for what follows it. That is a newline,
    // `current` and "\n0", exactly the 1 + currentLength + 2 passed as `more`. The row written for
    // an area record is always 0.
    if (const CSprite* canvas = record.AreaCanvas(); canvas != nullptr) {
        CStr_base<64> line;
        FormatAreaLine(record.AreaOf(), line);
        const size_t currentLength = std::strlen(current);
        WriteAreaText(record.Text1(), line.GetText(), *canvas, record.AreaOf(), 1 + currentLength + 2, spare, out);
        char* p = out.GetBuffer() + out.GetLength();
        *p++ = '\n';
        p = Put(p, current, currentLength);
        p = Put(p, "\n0", 2);
        out.SetLength(static_cast<int32_t>(p - out.GetBuffer()));
        return;
    }
    const char* text1 = record.Text1();
    const char* text2 = record.Text2();
    CStr_base<1024> text;
    // Each layout writes the kind word first, then its own fields, one per line.
    switch (format.layout) {
    case Layout::kNameText:
        text.Format("%s\n%s\n%s\n%s\n%d", word, text1, text2, current, row);
        break;
    case Layout::kNameIndexText:
        text.Format("%s\n%s\n%d\n%s\n%s\n%d", word, text1, static_cast<int32_t>(record.Index()), text2, current, row);
        break;
    case Layout::kViewOnly:
        text.Format("%s\n%s\n%d", word, current, row);
        break;
    case Layout::kBitmap:
        text.Format("%s\n%s\n%s\n%s\n0", word, text1, text2, current);
        break;
    case Layout::kGhost:
        text.Format("%s\n%s\n%s\n\n", word, text1, text2);
        break;
    }
    // A journal holds thousands of small records (one a pen pixel): each in
    // a block of its size rather than a whole growth step.
    const uint32_t length = uint32_t(text.GetLength());
    // A short text whose buffer is larger than needed is copied into a block of exactly length +
    // 2. Example: a 30-byte pixel record gets a 32-byte block. Longer texts are moved as they are.
    if (length + 2 <= 1024 && text.GetCapacity() > length + 2) {
        out.Free();
        out.ReserveExact(length + 2);
        out.AssignString(text);
    } else {
        out = std::move(text);
    }
}

Record MetaEntryRecord(const char* key, const char* previousValue) {
    return Record(kJournalModMetaEntry, key, 0, previousValue);
}

Record GhostSyncRecord(const char* referrer, const char* definition, bool nr) {
    return Record(nr ? kJournalSyncGhostEditNR : kJournalSyncGhostEdit, referrer, 0, definition);
}

// ---- readers ----

bool ReadRenameLine(const char* text, RenameLine& out) {
    const std::string parts = text;
    const size_t first = parts.find('/');
    const size_t second = first == std::string::npos ? first : parts.find('/', first + 1);
    // The line needs exactly two slashes: "a/b/1" reads, while "a/b" and "a/b/c/1" fail.
    if (second == std::string::npos || parts.find('/', second + 1) != std::string::npos) return false;
    out.oldName = parts.substr(0, first);
    out.newName = parts.substr(first + 1, second - first - 1);
    // Any flag other than "0" counts as references following.
    out.referencesFollow = parts.substr(second + 1) != "0";
    return true;
}

bool ReadPixelLine(const char* text, PixelLine& out) {
    // All three fields must be read for the line to count.
    return std::sscanf(text, "%lu,%lu,%lx", &out.x, &out.y, &out.value) == 3;
}

void FormatPixelCounterpart(uint32_t x, uint32_t y, uint32_t value, CStr_base<64>& out) {
    out.Format("%u,%u,%x", x, y, value);
}

bool ReadAreaLine(const char* text, Area& out) {
    long x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(text, "%ld,%ld,%ld,%ld", &x, &y, &w, &h) != 4) return false;
    // `out` is set even when the size is not positive and the result is false.
    out = Area{x, y, w, h};
    return w > 0 && h > 0;
}

void FormatAreaLine(const Area& area, CStr_base<64>& out) {
    char line[96];
    // Four 64-bit numbers of at most 20 characters each, plus three commas, fit in 96 bytes.
    std::snprintf(line, sizeof line, "%lld,%lld,%lld,%lld", static_cast<long long>(area.x),
                  static_cast<long long>(area.y), static_cast<long long>(area.w), static_cast<long long>(area.h));
    out.Assign(line);
}

void EncodeAreaPixels(const CSprite& canvas, const Area& area, CStr_base<1024>& out) {
    const uint64_t bytes = area.Bytes();
    const uint64_t symbols = Text128Symbols(bytes);
    // The same limits as WriteAreaText apply. The block is reserved exactly: the symbols plus 2
    // bytes, the NUL and the writer's one byte beyond.
    if (bytes >= UINT32_MAX || symbols + 2 >= detail::kMaxStrCapacity) throw 0;
    out.Free();
    out.ReserveExact(static_cast<uint32_t>(symbols + 2));
    Text128Writer writer(out.GetBuffer());
    PutAreaPixels(writer, canvas, area);
    out.SetLength(static_cast<int32_t>(writer.Finish() - out.GetBuffer()));
}

bool IsMoveUp(const char* text) noexcept { return std::strcmp(text, kMoveUp) == 0; }

// ---- merge tags ----

namespace {

// The number a numbered row's text gives `text`; false when the text is not
// that row's text with a number written as the row writes it.
bool ReadNumbered(const TagRow& row, const char* text, int32_t& number) {
    // The row's text is split around its "%d". With "ewnd1[%d]", the prefix is "ewnd1[" and the
    // suffix is "]", so "ewnd1[3]" leaves the digits "3".
    const char* mark = std::strstr(row.text, "%d");
    const size_t prefix = size_t(mark - row.text);
    const char* suffix = mark + 2;
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    // The text must be longer than the prefix and suffix together, so at least one character
    // stands between them.
    if (length <= prefix + suffixLength || std::strncmp(text, row.text, prefix) != 0 ||
        std::strcmp(text + length - suffixLength, suffix) != 0)
        return false;
    const std::string digits(text + prefix, length - prefix - suffixLength);
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // The digits must all be read as one number that fits in int32_t.
    if (end == digits.c_str() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    // "ewnd1[03]" is not the text "ewnd1[3]" is written as.
    if (std::to_string(value) != digits) return false;
    number = int32_t(value);
    return true;
}

}  // namespace

MergeTag MergeTag::FromText(const char* text) {
    if (text == nullptr || *text == '\0') return kNoTag;
    MergeTag found;
    int32_t matches = 0;
    // Every row is tried. Rows with empty or null text (kNone, kText) are skipped, so neither can
    // be matched by a text.
    for (const TagRow& row : kTagRows) {
        if (row.text == nullptr || *row.text == '\0') continue;
        int32_t number = 0;
        const bool match = row.numbered ? ReadNumbered(row, text, number) : std::strcmp(row.text, text) == 0;
        if (!match) continue;
        found = MergeTag(row.tag, number);
        ++matches;
    }
    // Only a single match names a tag. "target" matches seven rows, so it becomes a kText tag with
    // its own text, as does a text no row knows. The tag holds the caller's pointer, not a copy.
    if (matches == 1) return found;
    MergeTag unknown(Tag::kText);
    unknown.text = text;
    return unknown;
}

void MergeTag::Format(CStr_base<64>& out) const {
    // A kText tag writes its own text, or "" when it has none.
    if (tag == Tag::kText) {
        out.Assign(text != nullptr ? text : "");
        return;
    }
    const TagRow& row = RowOf(tag);
    // A numbered row is written from its "%d" text with the tag's number, e.g. kNumericField with
    // 3 gives "ewnd1[3]".
    if (row.numbered)
        out.Format(row.text, number);
    else
        out.Assign(row.text);
}

bool MergeState::Continues(const MergeTag& tag) const noexcept {
    // Only a stored tag can be continued: an empty or stopped state never is.
    if (m_state != State::kTagged || !tag.IsTagged() || tag.tag != m_tag) return false;
    // A kText tag is compared byte for byte with the stored copy, which Set formatted into m_text.
    if (tag.tag == Tag::kText) return tag.text != nullptr && m_text == tag.text;
    return tag.number == m_number;
}

void MergeState::Set(const MergeTag& tag) {
    // kNone, or a kText tag with no text, clears the state instead of storing a tag.
    if (!tag.IsTagged() || (tag.tag == Tag::kText && (tag.text == nullptr || *tag.text == '\0'))) {
        Clear();
        return;
    }
    m_state = State::kTagged;
    m_tag = tag.tag;
    m_number = tag.tag == Tag::kText ? 0 : tag.number;
    // The text is copied into m_text, so the state does not depend on the caller's pointer after
    // the call.
    tag.Format(m_text);
}

void MergeState::Clear() {
    m_state = State::kNone;
    m_tag = Tag::kNone;
    m_number = 0;
    m_text.Assign("");
}

// Continues needs the tagged state, so nothing merges until Set stores a new tag.
void MergeState::Stop() {
    m_state = State::kStopped;
    m_tag = Tag::kNone;
    m_number = 0;
    // What a view shows; nothing compares it.
    m_text.Assign("nop");
}

}  // namespace journal
