// QDXFactor::ParseText: the frame every factor text goes through (the disabled
// mark, the keyword lookup, the split, the count rule) and the generic scan of
// a row's typed fields.
//
// A parse writes the record in place and rolls nothing back: fields accepted
// before a failing item keep their new values. Kind is stored last, only when
// every item was accepted, so a failed parse leaves it as it was. Rows with a
// list are the exception: they parse into a scratch record that replaces the
// factor only on success, so a list read half-way never leaves its count and
// its elements apart.
#include <cstring>

#include "document/model/QDXFactor.h"
#include "document/text/NumberScan.h"
#include "document/text/TextLexer.h"
#include "document/vocabulary/FactorParser.h"
#include "document/vocabulary/FactorTable.h"

namespace vocabulary {
namespace {

// The argument items of one factor. Object texts hold thousands of factors, so
// the array and its item buffers are kept from one call to the next.
//
// This and the other per-thread scratches of the readers and writers of the
// document text (the split arrays, the escape strings, the scratch factor
// below) are not render state: each is in use only inside one parse or write
// call, which draws nothing and never calls itself with the same scratch (a
// list's items go to the path nodes' and target entries' own), and its
// contents mean nothing once the call returns. A render that reads a linked
// document parses it between two of its own raster calls, so no two renders,
// and no render and parse, ever hold one of them at the same time; and no two
// threads share one.
CStrArray_base<64>& ArgumentItems() {
    thread_local CStrArray_base<64> items;
    return items;
}

constexpr factor_fields::Slot<uint32_t> kColours[4] = {slots::Color1, slots::Color2, slots::Color3,
                                                       slots::Color4};
constexpr factor_fields::Slot<uint32_t> kColourRefs[4] = {slots::ColorRef1, slots::ColorRef2, slots::ColorRef3,
                                                          slots::ColorRef4};

// Where a scan stores its values: straight into the factor's value store.
class StoreValues {
public:
    explicit StoreValues(QDXFactor& factor) noexcept : m_factor(factor) {}
    template <class T>
    void Write(uint8_t index, T value) {
        m_factor.Values.Write<T>(index, value);
    }
    // Everything written so far is in the store.
    void Flush() noexcept {}

private:
    QDXFactor& m_factor;
};

// Where the scan of a number-only row stores its values: kept until the row
// is read (or a list reads into the factor itself) and then written together,
// so that the store takes them in slot order with one allocation rather than
// one insertion, and a move of the later cells, per value.
class PendingValues {
public:
    PendingValues(QDXFactor& factor, CBlockArena* arena) noexcept : m_factor(factor), m_arena(arena) {}
    PendingValues(const PendingValues&) = delete;
    PendingValues& operator=(const PendingValues&) = delete;

    template <class T>
    void Write(uint8_t index, T value) {
        if (m_count == kCapacity) Flush();
        m_slots[m_count] = index;
        m_bits[m_count] = QDXValueStore::ToBits(value);
        ++m_count;
    }
    void Flush() {
        m_factor.Values.WriteMany(m_slots, m_bits, m_count, m_arena);
        m_count = 0;
    }

private:
    static constexpr uint32_t kCapacity = 64;

    QDXFactor& m_factor;
    CBlockArena* m_arena;
    uint32_t m_count = 0;
    uint8_t m_slots[kCapacity];
    uint64_t m_bits[kCapacity];
};

// Scans into a value and stores it in the slot on success.
template <class T, class Sink, class Scan>
bool ScanInto(Sink& sink, uint8_t index, Scan scan) {
    T value{};
    if (!scan(value)) return false;
    sink.Write(index, value);
    return true;
}

}  // namespace

namespace {

// The fields whose scan stops at the first byte that cannot continue its
// number or flag: an item of one of these reads the same whether a NUL, a
// comma or the closing bracket follows it, so it can be read in place. A list
// can too: its opening word ends with "(", which no item boundary is, and its
// elements end at its own closing bracket, which lies inside the item (an
// item ends only where its brackets are closed, or at the text's end). So can
// a name, quoted as written (see ScanInPlace).
bool ReadsInPlace(ArgType type) noexcept {
    switch (type) {
    case ArgType::kInt:
    case ArgType::kReal:
    case ArgType::kHex:
    case ArgType::kULong:
    case ArgType::kULongInt:
    case ArgType::kColour:
    case ArgType::kAlpha:
    case ArgType::kFlag:
    case ArgType::kList:
    case ArgType::kName:
        return true;
    case ArgType::kAColour:
        return false;
    }
    return false;
}

// An item of a field that ReadsInPlace: length bytes at item, followed by a
// NUL or by the byte that ended the item in the argument list.
template <class Sink>
bool ScanInPlace(Sink& sink, QDXFactor& factor, const FactorField& field, const char* item, size_t length) {
    switch (field.type) {
    case ArgType::kInt:
        return ScanInto<int32_t>(sink, field.slot.index, [item](int32_t& v) { return ScanInt(item, v); });
    case ArgType::kReal:
        return ScanInto<double>(sink, field.slot.index, [item](double& v) { return ScanFiniteReal(item, v); });
    case ArgType::kHex:
        return ScanInto<uint32_t>(sink, field.slot.index, [item](uint32_t& v) { return ScanHex(item, v); });
    case ArgType::kULong:
    case ArgType::kULongInt:
        return ScanInto<uint32_t>(sink, field.slot.index, [item](uint32_t& v) { return ScanUnsigned(item, v); });
    case ArgType::kColour: {
        // "P%x" needs the P as the very first byte; the hex scan then skips
        // blanks after it, as the literal-then-conversion scan does.
        const uint32_t n = field.slot.colour - 1;
        if (length != 0 && item[0] == 'P' &&
            ScanInto<uint32_t>(sink, kColourRefs[n].Index(), [item](uint32_t& v) { return ScanHex(item + 1, v); }))
            return true;
        return ScanInto<uint32_t>(sink, kColours[n].Index(), [item](uint32_t& v) { return ScanHex(item, v); });
    }
    case ArgType::kAlpha: {
        int32_t value;
        if (!ScanInt(item, value) || value < 0 || value > 255) return false;
        sink.Write(field.slot.index, uint8_t(value));
        return true;
    }
    case ArgType::kFlag:
        sink.Write(field.slot.index, length == 1 && item[0] == 't');
        return true;
    case ArgType::kList: {
        const ListCodec& codec = *field.slot.list;
        if (!KeywordPrefixMatch(item, codec.opening)) return false;
        // The list reads into the factor itself: what was scanned before it
        // is stored first.
        sink.Flush();
        return codec.parse(factor, item + std::strlen(codec.opening));
    }
    case ArgType::kName: {
        // A name opening with a double quote or an apostrophe is read where
        // it lies: the split closes such a quote by the same steps as the
        // quote finder, so its closing quote lies inside the item, or neither
        // finds one before the text ends. Any other delimiter is looked for
        // in a copy of the item only, as the item alone is the name's text.
        const char* text = item;
        CStr_base<64> copy;
        if (length == 0 || (item[0] != '"' && item[0] != '\'')) {
            if (length > size_t(INT32_MAX)) return false;
            copy.AssignBytesN(item, int32_t(length));
            text = copy.GetText();
        }
        const char* begin;
        int32_t nameLength;
        if (!FindQuotedText(text, begin, nameLength)) return false;
        (factor.*field.slot.s).AssignObjectName(begin, nameLength);
        return true;
    }
    case ArgType::kAColour:
        break;
    }
    return false;
}

// The default of an omitted optional field of a kind that ReadsInPlace
// (lists keep what they hold).
template <class Sink>
void StoreNumberDefault(Sink& sink, const FactorField& field) {
    switch (field.type) {
    case ArgType::kInt:
        sink.Write(field.slot.index, int32_t(field.defaultValue));
        break;
    case ArgType::kReal:
        sink.Write(field.slot.index, double(field.defaultValue));
        break;
    case ArgType::kHex:
    case ArgType::kULong:
    case ArgType::kULongInt:
        sink.Write(field.slot.index, uint32_t(field.defaultValue));
        break;
    case ArgType::kAlpha:
        sink.Write(field.slot.index, uint8_t(field.defaultValue));
        break;
    case ArgType::kFlag:
        sink.Write(field.slot.index, field.defaultValue != 0);
        break;
    case ArgType::kColour:
    case ArgType::kAColour:
        sink.Write(kColours[field.slot.colour - 1].Index(), uint32_t(field.defaultValue));
        break;
    case ArgType::kName:
    case ArgType::kList:
        break;
    }
}

}  // namespace

bool ScanField(QDXFactor& factor, const FactorField& field, const CStr_base<64>& itemText) {
    const char* item = itemText.GetText();
    switch (field.type) {
    case ArgType::kAColour: {
        const uint32_t n = field.slot.colour - 1;
        // The scan writes what it read before a mismatch, as into the slots
        // themselves: start from their values.
        uint32_t colour = factor.Get(kColours[n]);
        uint32_t ref = factor.Get(kColourRefs[n]);
        const int32_t got = ScanFormat(item, "P%x#%x", {&ref, &colour});
        factor.Set(kColourRefs[n], ref);
        if (got == 2) {
            factor.Set(kColours[n], colour << 24);  // only the alpha byte of the second value survives
            return true;
        }
        if (got == 1) {
            factor.Set(kColours[n], 0u);
            return true;
        }
        const bool ok = ScanHex(item, colour);
        factor.Set(kColours[n], colour);
        return ok;
    }
    case ArgType::kName: {
        const char* begin;
        int32_t length;
        if (!FindQuotedText(item, begin, length)) return false;
        (factor.*field.slot.s).AssignObjectName(begin, length);
        return true;
    }
    default: {
        StoreValues sink(factor);
        return ScanInPlace(sink, factor, field, item, size_t(itemText.GetLength()));
    }
    }
}

void StoreDefault(QDXFactor& factor, const FactorField& field) {
    if (field.type == ArgType::kName) {
        (factor.*field.slot.s).Clear();
        return;
    }
    StoreValues sink(factor);
    StoreNumberDefault(sink, field);
}

namespace {

// The fields of a row in scan order after the count rule: defaults for the
// optional ones the short form leaves out (storeDefault(field)),
// scanItem(field, index) for the others. False when an item is refused or
// missing.
template <class ScanItem, class StoreDefaultOf>
bool ScanFields(const FactorRow& row, uint32_t count, bool shortForm, ScanItem scanItem,
                StoreDefaultOf storeDefault) {
    const FactorField* const fields = row.fields.data;
    const uint32_t fieldCount = row.fields.count;
    bool lateDefaults = false;
    for (uint32_t k = 0; k < fieldCount; ++k) {
        const FactorField& field = fields[k];
        uint32_t index = field.position;
        if (shortForm) {
            if (field.flags & FactorField::kOptional) {
                if (field.flags & FactorField::kLateDefault)
                    lateDefaults = true;
                else
                    storeDefault(field);
                continue;
            }
            // The omitted items before this one shift it down.
            for (uint32_t j = 0; j < fieldCount; ++j) {
                if ((fields[j].flags & FactorField::kOptional) && fields[j].position < field.position) --index;
            }
        }
        if (index >= count) return false;  // only a custom count rule can get here
        if (!scanItem(field, index)) return false;
    }
    if (lateDefaults) {
        for (uint32_t k = 0; k < fieldCount; ++k) {
            const FactorField& field = fields[k];
            if ((field.flags & (FactorField::kOptional | FactorField::kLateDefault)) ==
                (FactorField::kOptional | FactorField::kLateDefault))
                storeDefault(field);
        }
    }
    return true;
}

// Whether the count rule accepts count items; shortForm tells which form.
bool CountAccepted(const FactorRow& row, uint32_t count, bool& shortForm) noexcept {
    shortForm = false;
    switch (row.rule) {
    case CountRule::kExact:
        return count == row.full;
    case CountRule::kFullOrShort:
        shortForm = count == row.short_;
        return shortForm || count == row.full;
    case CountRule::kAtLeast:
        return count >= row.full;
    case CountRule::kNone:
    case CountRule::kCustom:
        break;
    }
    return true;
}

// The item spans a factor read in place keeps: as many as a list's reader
// keeps for each of its calls.
constexpr uint32_t kInPlaceItems = 64;
static_assert(kInPlaceItems == CallListSpans::kKeptArguments);

// Whether every item the row reads can be read in place in the argument text,
// with nothing else needing the items as strings.
bool ReadsRowInPlace(const FactorRow& row) noexcept {
    if (row.parseHook != nullptr || row.rule == CountRule::kNone) return false;
    for (uint32_t k = 0; k < row.fields.count; ++k) {
        const FactorField& field = row.fields.data[k];
        if (!ReadsInPlace(field.type) || field.position >= kInPlaceItems) return false;
    }
    return true;
}

// Cells of the value store the fields of a row can fill: a real two, a colour
// its value and its palette reference, every other number or flag one.
uint32_t RowCells(const FactorRow& row) noexcept {
    uint32_t cells = 0;
    for (uint32_t k = 0; k < row.fields.count; ++k) {
        switch (row.fields.data[k].type) {
        case ArgType::kReal:
        case ArgType::kColour:
        case ArgType::kAColour: cells += 2; break;
        case ArgType::kName:
        case ArgType::kList: break;
        default: ++cells; break;
        }
    }
    return cells;
}

bool ParseRowArguments(QDXFactor& factor, const FactorRow& row, const char* arguments, bool inPlace,
                       const FoundArguments* found) {
    bool shortForm = false;
    if (inPlace) {
        // Most factors of a document are numbers only: their items are read
        // where they lie, without copying each into a string first, and
        // their values stored together (those accepted before a refused item
        // too). The reader of a whole list has found them already.
        ArgumentSpan own[kInPlaceItems];
        const ArgumentSpan* spans = own;
        uint32_t count;
        if (found != nullptr && found->at == arguments) {
            spans = found->spans;
            count = found->count;
        } else {
            count = FindArguments(arguments, own, kInPlaceItems);
        }
        if (!CountAccepted(row, count, shortForm)) return false;
        PendingValues pending(factor, found != nullptr ? found->valueArena : nullptr);
        const bool scanned = ScanFields(
            row, count, shortForm,
            [&](const FactorField& field, uint32_t index) {
                // Every field of the row lies among the spans kept.
                return ScanInPlace(pending, factor, field, arguments + spans[index].offset, spans[index].length);
            },
            [&](const FactorField& field) {
                if (field.type == ArgType::kName)
                    (factor.*field.slot.s).Clear();
                else
                    StoreNumberDefault(pending, field);
            });
        pending.Flush();
        if (!scanned) return false;
        factor.Kind = row.kind;
        return true;
    }

    CStrArray_base<64>& items = ArgumentItems();
    uint32_t count = 0;
    if (row.rule != CountRule::kNone) {
        count = SplitArguments(items, arguments);
        if (!CountAccepted(row, count, shortForm)) return false;
    }
    const bool scanned = ScanFields(
        row, count, shortForm,
        [&](const FactorField& field, uint32_t index) { return ScanField(factor, field, *items.GetAt(index)); },
        [&](const FactorField& field) { StoreDefault(factor, field); });
    if (!scanned) return false;
    if (row.parseHook != nullptr && !row.parseHook(factor, items, count)) return false;

    factor.Kind = row.kind;
    return true;
}

}  // namespace

namespace {

// ParseArguments, with the items found beforehand when found is given and
// they are those of the text at arguments.
bool ParseArgumentsFound(QDXFactor& factor, const FactorRow& row, const char* arguments,
                         const FoundArguments* found) {
    // A row read in place stores its values together, in one allocation of
    // the size they take. The others store their fields one at a time: room
    // for all of them first, so the values take one allocation instead of a
    // growing one, and no more than they use afterwards.
    const bool inPlace = ReadsRowInPlace(row);
    if (!inPlace) factor.Values.ReserveMore(RowCells(row));
    const bool parsed = ParseRowArguments(factor, row, arguments, inPlace, found);
    factor.Values.ShrinkToFit();
    return parsed;
}

}  // namespace

bool ParseArguments(QDXFactor& factor, const FactorRow& row, const char* arguments) {
    return ParseArgumentsFound(factor, row, arguments, nullptr);
}

bool ParsesWhole(const FactorRow& row) noexcept {
    if (row.flags & FactorRow::kAllOrNothing) return true;
    for (uint32_t k = 0; k < row.fields.count; ++k)
        if (row.fields.data[k].type == ArgType::kList) return true;
    return false;
}

namespace {

// The record an all-or-nothing row is parsed into; its lists keep their
// storage from one parse to the next, and it holds no name between parses.
QDXFactor& ScratchFactor() {
    thread_local QDXFactor scratch;
    return scratch;
}

void StartFrame(QDXFactor& factor, bool enabled) {
    factor.ColorRef1 = factor.ColorRef2 = factor.ColorRef3 = factor.ColorRef4 = 0;
    factor.Enabled = enabled;
}

}  // namespace

}  // namespace vocabulary

namespace vocabulary {

bool ParseFactorText(QDXFactor& factor, const char* text, const FoundArguments* found) {
    const bool enabled = *text != '!';
    if (!enabled) ++text;  // one mark only: a second "!" matches no keyword
    const char* arguments = nullptr;
    const FactorRow* row = FindFactorKeyword(text, arguments);
    if (row == nullptr || !ParsesWhole(*row)) {
        StartFrame(factor, enabled);
        return row != nullptr && ParseArgumentsFound(factor, *row, arguments, found);
    }
    QDXFactor& scratch = ScratchFactor();
    scratch.CopyContentsFrom(factor);
    StartFrame(scratch, enabled);
    // The scratch record is no record of the arena's owner: its values go to
    // the heap.
    FoundArguments onHeap{};
    if (found != nullptr) {
        onHeap = *found;
        onHeap.valueArena = nullptr;
    }
    const bool parsed = ParseArgumentsFound(scratch, *row, arguments, found != nullptr ? &onHeap : nullptr);
    if (parsed) factor.SwapContents(scratch);
    // The scratch record lives with its thread: it keeps the storage of its
    // lists, never the factor's name, which would keep the block of a
    // document's object name alive after the document.
    scratch.Name.Clear();
    return parsed;
}

}  // namespace vocabulary

bool QDXFactor::ParseText(const char* text) { return vocabulary::ParseFactorText(*this, text, nullptr); }
