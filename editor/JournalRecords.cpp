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

Record MoveFactorRecord(const char* object, uint32_t row, bool up) {
    return Record(kJournalMoveFactor, object, row, up ? kMoveUp : kMoveDown);
}

Record RenameRecord(const char* oldName, const char* newName, bool referencesFollow, const char* renameRecord) {
    Record record(kJournalRenameObject, nullptr, 0, renameRecord);
    record.MadeText1().Format("%s/%s/%s", oldName, newName, referencesFollow ? "1" : "0");
    return record;
}

Record NopRecord() { return Record(kJournalNop, nullptr, 0, nullptr); }

// The palette editor's second text is a fixed word that nothing reads.
Record PaletteRecord(const char* paletteBefore) { return Record(kJournalModPalette, paletteBefore, 0, "ModPalette"); }

Record PixelRecord(const char* name, int32_t x, int32_t y, uint32_t previous) {
    Record record(kJournalModBitmap, name, 0, nullptr);
    record.MadeText2().Format("%d,%d,%lx", x, y, static_cast<unsigned long>(previous));
    return record;
}

namespace {

// The pixels of the area row after row: read in place when the area is whole
// rows of a canvas without row padding, otherwise gathered into `gathered`
// (0 outside the canvas, and everywhere while the raster library is not
// ready).
const uint32_t* AreaPixels(const CSprite& canvas, const Area& area, std::unique_ptr<uint32_t[]>& gathered) {
    const bool readable = IsRasterReady() && canvas.HasImage();
    const int64_t width = canvas.HasImage() ? canvas.GetWidth() : 0;
    const int64_t height = canvas.HasImage() ? canvas.GetHeight() : 0;
    if (readable && area.x == 0 && area.w == width && canvas.GetStride() == width && area.y >= 0 &&
        area.y + area.h <= height)
        return canvas.PixelAt(0, static_cast<int32_t>(area.y));
    const size_t count = size_t(area.w) * size_t(area.h);
    gathered.reset(new uint32_t[count]);
    std::fill_n(gathered.get(), count, 0u);
    if (!readable) return gathered.get();
    const int64_t left = std::max<int64_t>(area.x, 0);
    const int64_t right = std::min<int64_t>(area.x + area.w, width);
    if (right <= left) return gathered.get();
    for (int64_t row = 0; row < area.h; ++row) {
        const int64_t y = area.y + row;
        if (y < 0 || y >= height) continue;
        std::memcpy(gathered.get() + size_t(row * area.w + (left - area.x)),
                    canvas.PixelAt(static_cast<int32_t>(left), static_cast<int32_t>(y)),
                    size_t(right - left) * sizeof(uint32_t));
    }
    return gathered.get();
}

// The encoded pixels after `head`. They are encoded into the text's own
// buffer and the short head moved in front of them: a large area is not
// encoded once and then copied.
void WriteArea(const CSprite& canvas, const Area& area, const char* head, CStr_base<1024>& out) {
    const size_t headLength = std::strlen(head);
    const uint64_t bytes = area.Bytes();
    const uint64_t symbols = (bytes + 6) / 7 * 8;
    if (bytes >= UINT32_MAX || symbols + headLength + 2 >= detail::kMaxStrCapacity) throw 0;
    out.Reserve(static_cast<uint32_t>(symbols + headLength + 2));
    {
        std::unique_ptr<uint32_t[]> gathered;
        const uint32_t* pixels = AreaPixels(canvas, area, gathered);
        EncodeText128(out, reinterpret_cast<const uint8_t*>(pixels), static_cast<uint32_t>(bytes));
    }
    if (headLength == 0) return;
    const int32_t length = out.GetLength();
    char* buffer = out.GetBuffer();
    std::memmove(buffer + headLength, buffer, size_t(length));
    std::memcpy(buffer, head, headLength);
    out.SetLength(length + int32_t(headLength));
}

}  // namespace

Record AreaRecord(const char* name, const Area& area, const CSprite& canvas) {
    Record record(kJournalModBitmapArea, name, 0, nullptr);
    char head[96];
    std::snprintf(head, sizeof head, "%lld,%lld,%lld,%lld\n", static_cast<long long>(area.x),
                  static_cast<long long>(area.y), static_cast<long long>(area.w), static_cast<long long>(area.h));
    WriteArea(canvas, area, head, record.MadeText2());
    return record;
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
    if (second == std::string::npos || parts.find('/', second + 1) != std::string::npos) return false;
    out.oldName = parts.substr(0, first);
    out.newName = parts.substr(first + 1, second - first - 1);
    out.referencesFollow = parts.substr(second + 1) != "0";
    return true;
}

bool ReadPixelLine(const char* text, PixelLine& out) {
    return std::sscanf(text, "%lu,%lu,%lx", &out.x, &out.y, &out.value) == 3;
}

void FormatPixelCounterpart(uint32_t x, uint32_t y, uint32_t value, CStr_base<64>& out) {
    out.Format("%u,%u,%x", x, y, value);
}

bool ReadAreaLine(const char* text, Area& out) {
    long x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(text, "%ld,%ld,%ld,%ld", &x, &y, &w, &h) != 4) return false;
    out = Area{x, y, w, h};
    return w > 0 && h > 0;
}

void EncodeAreaPixels(const CSprite& canvas, const Area& area, CStr_base<1024>& out) {
    WriteArea(canvas, area, "", out);
}

bool IsMoveUp(const char* text) noexcept { return std::strcmp(text, kMoveUp) == 0; }

// ---- merge tags ----

namespace {

// The number a numbered row's text gives `text`; false when the text is not
// that row's text with a number written as the row writes it.
bool ReadNumbered(const TagRow& row, const char* text, int32_t& number) {
    const char* mark = std::strstr(row.text, "%d");
    const size_t prefix = size_t(mark - row.text);
    const char* suffix = mark + 2;
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    if (length <= prefix + suffixLength || std::strncmp(text, row.text, prefix) != 0 ||
        std::strcmp(text + length - suffixLength, suffix) != 0)
        return false;
    const std::string digits(text + prefix, length - prefix - suffixLength);
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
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
    for (const TagRow& row : kTagRows) {
        if (row.text == nullptr || *row.text == '\0') continue;
        int32_t number = 0;
        const bool match = row.numbered ? ReadNumbered(row, text, number) : std::strcmp(row.text, text) == 0;
        if (!match) continue;
        found = MergeTag(row.tag, number);
        ++matches;
    }
    if (matches == 1) return found;
    MergeTag unknown(Tag::kText);
    unknown.text = text;
    return unknown;
}

void MergeTag::Format(CStr_base<64>& out) const {
    if (tag == Tag::kText) {
        out.Assign(text != nullptr ? text : "");
        return;
    }
    const TagRow& row = RowOf(tag);
    if (row.numbered)
        out.Format(row.text, number);
    else
        out.Assign(row.text);
}

bool MergeState::Continues(const MergeTag& tag) const noexcept {
    if (m_state != State::kTagged || !tag.IsTagged() || tag.tag != m_tag) return false;
    if (tag.tag == Tag::kText) return tag.text != nullptr && m_text == tag.text;
    return tag.number == m_number;
}

void MergeState::Set(const MergeTag& tag) {
    if (!tag.IsTagged() || (tag.tag == Tag::kText && (tag.text == nullptr || *tag.text == '\0'))) {
        Clear();
        return;
    }
    m_state = State::kTagged;
    m_tag = tag.tag;
    m_number = tag.tag == Tag::kText ? 0 : tag.number;
    tag.Format(m_text);
}

void MergeState::Clear() {
    m_state = State::kNone;
    m_tag = Tag::kNone;
    m_number = 0;
    m_text.Assign("");
}

void MergeState::Stop() {
    m_state = State::kStopped;
    m_tag = Tag::kNone;
    m_number = 0;
    // What a view shows; nothing compares it.
    m_text.Assign("nop");
}

}  // namespace journal
