#pragma once
// The journal's record kinds, one row each: the kind word a record starts
// with, how RecordEdit lays out its fields, how many lines a record and the
// counterpart undo makes of it have, and whether it is chained (taken back and
// redone with the record beneath). RecordEdit writes by this table; undo and
// redo read by it; the journal's groups (JournalQueue.h) are made by it.
//
// Beside the table: the record builders, the one way writers make a record
// (no writer formats a record text), and the readers of the fields that have
// a form of their own (a rename line, a pixel, an area), so that what writes a
// field and what reads it back live together.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/strings/Str.h"

class CSprite;

namespace journal {

// Record kinds, numbered as RecordEdit takes them.
enum JournalKind : int32_t {
    kJournalNewObject = 0,
    kJournalNewFactor = 1,
    kJournalDelObject = 2,
    kJournalDelFactor = 3,
    kJournalModFactor = 4,
    kJournalModObject = 5,
    kJournalMoveFactor = 6,
    kJournalRenameObject = 7,
    kJournalNop = 8,
    kJournalModPalette = 9,
    kJournalModBitmap = 10,
    kJournalModBitmapArea = 11,
    kJournalModMetaEntry = 12,
    kJournalSyncGhostEdit = 13,
    kJournalSyncGhostEditNR = 14,
};

// What follows a record's word, in RecordEdit's terms: T1 and T2 its texts,
// I its index, O the current object's name, R the factor row.
enum class Layout : uint8_t {
    kNameText,       // T1, T2, O, R
    kNameIndexText,  // T1, I, T2, O, R
    kViewOnly,       // O, R
    kBitmap,         // T1, T2, O, then the row "0"
    kGhost,          // T1, T2, then an empty object line and an empty row line
};

struct KindRow {
    JournalKind kind;
    const char* word;
    Layout layout;
    // Lines of a record as RecordEdit writes it and of the counterpart undo
    // makes of it, the view lines included. The palette text is three lines;
    // an area field is the rectangle's line and the pixels' line.
    uint8_t recordLines;
    uint8_t counterpartLines;
    bool chained;
};

inline constexpr KindRow kKindRows[] = {
    {kJournalNewObject, "NewObject", Layout::kNameText, 5, 5, false},
    {kJournalNewFactor, "NewFactor", Layout::kNameIndexText, 6, 6, false},
    {kJournalDelObject, "DelObject", Layout::kNameText, 5, 5, false},
    {kJournalDelFactor, "DelFactor", Layout::kNameIndexText, 6, 6, false},
    {kJournalModFactor, "ModFactor", Layout::kNameIndexText, 6, 6, false},
    {kJournalModObject, "ModObject", Layout::kNameText, 5, 5, false},
    {kJournalMoveFactor, "MoveFactor", Layout::kNameIndexText, 6, 6, false},
    {kJournalRenameObject, "RenameObject", Layout::kNameText, 5, 5, true},
    {kJournalNop, "NOP", Layout::kViewOnly, 3, 3, false},
    // The record also carries the palette editor's "ModPalette" line, the
    // counterpart does not.
    {kJournalModPalette, "ModPalette", Layout::kNameText, 7, 6, false},
    {kJournalModBitmap, "ModBitmap", Layout::kBitmap, 5, 5, false},
    {kJournalModBitmapArea, "ModBitmapArea", Layout::kBitmap, 6, 6, false},
    {kJournalModMetaEntry, "ModMetaEntry", Layout::kNameText, 5, 5, true},
    {kJournalSyncGhostEdit, "SyncGhostEdit", Layout::kGhost, 5, 5, true},
    {kJournalSyncGhostEditNR, "SyncGhostEditNR", Layout::kGhost, 5, 5, true},
};

inline constexpr int32_t kKindCount = int32_t(sizeof kKindRows / sizeof kKindRows[0]);

namespace kinds_detail {
constexpr bool SameWord(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr bool InKindOrder() {
    for (int32_t i = 0; i < kKindCount; ++i)
        if (kKindRows[i].kind != i) return false;
    return true;
}
constexpr bool WordsApart() {
    for (int32_t i = 0; i < kKindCount; ++i)
        for (int32_t j = i + 1; j < kKindCount; ++j)
            if (SameWord(kKindRows[i].word, kKindRows[j].word)) return false;
    return true;
}
}  // namespace kinds_detail
static_assert(kKindCount == kJournalSyncGhostEditNR + 1, "one row per kind");
static_assert(kinds_detail::InKindOrder(), "the rows in the order of the kind numbers");
static_assert(kinds_detail::WordsApart(), "each word names one kind");

constexpr bool IsKind(int32_t kind) noexcept { return kind >= 0 && kind < kKindCount; }
constexpr const KindRow& RowOf(JournalKind kind) noexcept { return kKindRows[kind]; }

// The row whose word is the first line of `text`; null for none.
const KindRow* FindKindOfRecord(const char* text) noexcept;
// Whether the first line of `text` is the word of a chained kind.
inline bool IsChainedRecord(const char* text) noexcept {
    const KindRow* row = FindKindOfRecord(text);
    return row != nullptr && row->chained;
}

// A rectangle of a bitmap's pixels, as an area record gives it.
struct Area {
    int64_t x = 0, y = 0, w = 0, h = 0;
    uint64_t Bytes() const noexcept { return uint64_t(w) * uint64_t(h) * 4u; }
};

// ---------------------------------------------------------------------------
// Records as writers make them: the kind and RecordEdit's texts and index.
// A builder that formats a field keeps it in the record; the others point at
// the caller's texts, which must outlive the record. An area record keeps the
// canvas and the rectangle instead of its pixels' text: RecordEdit encodes the
// pixels straight into the journal's text, once, and only when it writes one.
class Record {
public:
    JournalKind Kind() const noexcept { return m_kind; }
    const char* Text1() const noexcept { return m_made == Made::kText1 ? m_field.GetText() : m_text1; }
    uint32_t Index() const noexcept { return m_index; }
    // An area record's field is encoded here on the first call (it throws as
    // the record's writing would); RecordEdit does not ask for it.
    const char* Text2() const;

    Record(JournalKind kind, const char* text1, uint32_t index, const char* text2) noexcept
        : m_kind(kind), m_index(index), m_text1(Safe(text1)), m_text2(Safe(text2)) {}
    // An area record of `canvas`, which must outlive the record.
    Record(const char* name, const Area& area, const CSprite& canvas) noexcept
        : m_kind(kJournalModBitmapArea), m_index(0), m_text1(Safe(name)), m_text2(""), m_canvas(&canvas),
          m_area(area) {}

    // The canvas an area record reads (null for every other record) and its
    // rectangle.
    const CSprite* AreaCanvas() const noexcept { return m_canvas; }
    const Area& AreaOf() const noexcept { return m_area; }

    // The field a builder formats, in place of text1 or text2.
    CStr_base<1024>& MadeText1() noexcept {
        m_made = Made::kText1;
        return m_field;
    }
    CStr_base<1024>& MadeText2() noexcept {
        m_made = Made::kText2;
        return m_field;
    }

private:
    static const char* Safe(const char* text) noexcept { return text != nullptr ? text : ""; }
    enum class Made : uint8_t { kNone, kText1, kText2 };
    JournalKind m_kind;
    uint32_t m_index;
    const char* m_text1;
    const char* m_text2;
    mutable Made m_made = Made::kNone;
    mutable CStr_base<1024> m_field;
    const CSprite* m_canvas = nullptr;
    Area m_area;
};

// One released journal text kept for the next large one. A record of a large
// bitmap area is tens of megabytes; taking a fresh block for every fill or
// area commit would have the system page it in afresh each time, which costs
// more than writing the text. Only blocks of kSpareFrom bytes or more are
// kept, the largest one released; a text takes it only when it needs at
// least half of it, so a small record never holds a large block.
class SpareText {
public:
    static constexpr uint32_t kSpareFrom = 1u << 20;

    // Takes `text`'s block when it is worth keeping, else releases it; `text`
    // is empty afterwards.
    void Keep(CStr_base<1024>& text) noexcept;
    // Gives the empty `out` the kept block when it holds `size` bytes and no
    // more than twice that; false, nothing changed, otherwise.
    bool Give(uint64_t size, CStr_base<1024>& out) noexcept;
    void Release() noexcept { m_text.Free(); }
    uint32_t GetCapacity() const noexcept { return m_text.GetCapacity(); }

private:
    CStr_base<1024> m_text;
};

// The direction words of MoveFactor.
inline constexpr char kMoveUp[] = "UP";
inline constexpr char kMoveDown[] = "DOWN";

Record NewObjectRecord(const char* name);
Record NewFactorRecord(const char* object, uint32_t index);
Record DelObjectRecord(const char* name, const char* definition);
Record DelFactorRecord(const char* object, uint32_t index, const char* definition);
Record ModFactorRecord(const char* object, uint32_t index, const char* factorBefore);
Record ModObjectRecord(const char* object, const char* definitionBefore);
// The factor at `row` swapped with the previous one (up) or the next.
Record MoveFactorRecord(const char* object, uint32_t row, bool up);
// "old/new/1" (references in other objects followed) or "old/new/0", with
// the document's rename record.
Record RenameRecord(const char* oldName, const char* newName, bool referencesFollow, const char* renameRecord);
// A record that changes nothing, beneath chained records of an operation
// that has no record of its own.
Record NopRecord();
Record PaletteRecord(const char* paletteBefore);
// The pixel (x, y) of a bitmap and its value before the change.
Record PixelRecord(const char* name, int32_t x, int32_t y, uint32_t previous);
// The pixels of `area` of a bitmap's canvas before the change: "x,y,w,h" and
// the encoded pixels (0 outside the canvas, and all 0 while the raster
// library is not ready), read when the record is written. Writing it throws
// std::bad_alloc, or the int 0 when the text is larger than a string can
// hold.
Record AreaRecord(const char* name, const Area& area, const CSprite& canvas);
Record MetaEntryRecord(const char* key, const char* previousValue);
// A referrer's definition, SyncGhostEditNR when `nr`, else SyncGhostEdit.
Record GhostSyncRecord(const char* referrer, const char* definition, bool nr);

// ---------------------------------------------------------------------------
// Readers of the fields.

// A rename line "old/new/flag"; false unless it has exactly three parts.
struct RenameLine {
    std::string oldName;
    std::string newName;
    bool referencesFollow = false;
};
bool ReadRenameLine(const char* text, RenameLine& out);

// A ModBitmap field: x, y and the pixel's value; false when it does not read.
struct PixelLine {
    unsigned long x = 0, y = 0, value = 0;
};
bool ReadPixelLine(const char* text, PixelLine& out);
// The field of a ModBitmap counterpart: x, y and the value before the undo.
void FormatPixelCounterpart(uint32_t x, uint32_t y, uint32_t value, CStr_base<64>& out);

// An area line "x,y,w,h"; false unless it gives a rectangle with pixels in it.
bool ReadAreaLine(const char* text, Area& out);
// An area line as the record writes it.
void FormatAreaLine(const Area& area, CStr_base<64>& out);
// The encoded pixels of `area` of `canvas`, as an area record holds them.
void EncodeAreaPixels(const CSprite& canvas, const Area& area, CStr_base<1024>& out);
// "ModBitmapArea\n<name>\n<area line>\n" and the encoded pixels of `area`
// of `canvas` into `out`, written once into a block of its exact size (the
// spare's when it fits) with room for `more` bytes to be appended after it.
// Throws the int 0, nothing changed, when the text is larger than a string
// can hold, and std::bad_alloc.
void WriteAreaText(const char* name, const char* areaLine, const CSprite& canvas, const Area& area, uint64_t more,
                   SpareText& spare, CStr_base<1024>& out);
// The text RecordEdit writes for `record` with the view `current` and `row`:
// the layout of its kind's row, a block of its size (an area record's pixels
// encoded in place).
void FormatRecordText(const Record& record, const char* current, int32_t row, SpareText& spare,
                      CStr_base<1024>& out);

// Whether a MoveFactor field moves the factor up.
bool IsMoveUp(const char* text) noexcept;

}  // namespace journal
