#include "document/model/QDXFactor.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "document/model/QDXObject.h"
#include "foundation/maps/KeyIntern.h"
#include "foundation/strings/DigitText.h"

// The slot members hold nothing and sit at the start of QDXFactorValues: each
// finds the store from its own address.
#define QDX_AT_START(name) static_assert(offsetof(QDXFactorValues, name) == 0);
QDX_AT_START(GradationCount)
QDX_AT_START(Options)
QDX_AT_START(Alpha)
QDX_AT_START(X1)
QDX_AT_START(Real12)
QDX_AT_START(IntParam6)
QDX_AT_START(Enabled)
QDX_AT_START(Values)
#undef QDX_AT_START
static_assert(sizeof(QDXFactorValues) == sizeof(QDXValueStore), "Kind sits in the store's spare bytes");

// The rare slot members hold nothing and sit in the first bytes of
// QDXRareSlots, whose start is the holder of their block; the three strings
// tell themselves apart by their offsets.
#define QDX_RARE_AT(name, offset) static_assert(offsetof(QDXRareSlots, name) == offset);
QDX_RARE_AT(Targets, 0)
QDX_RARE_AT(Diagram, 0)
QDX_RARE_AT(GradationPoints, 0)
QDX_RARE_AT(GradationColors, 0)
QDX_RARE_AT(ColorExMatrix, 0)
QDX_RARE_AT(XYMatrix, 0)
QDX_RARE_AT(RAMatrix, 0)
QDX_RARE_AT(SourceName, 0)
QDX_RARE_AT(FontSpec, 1)
QDX_RARE_AT(Text, 2)
QDX_RARE_AT(TemplateNames, 0)
QDX_RARE_AT(Rare, 0)
#undef QDX_RARE_AT
static_assert(sizeof(QDXRareSlots) == sizeof(uintptr_t) && alignof(QDXRareSlots) == alignof(uintptr_t),
              "one pointer, at an address whose low bits the members' offsets fill");

// ---- the value store ----

uint64_t QDXValueStore::PinnedBits(uint32_t i) const noexcept {
    const unsigned char* p = static_cast<const unsigned char*>(m_data) + kLayout.offset[i];
    switch (kLayout.size[i]) {
    case 1: return *p;
    case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

void QDXValueStore::SetPinnedBits(uint32_t i, uint64_t bits) noexcept {
    unsigned char* p = static_cast<unsigned char*>(m_data) + kLayout.offset[i];
    switch (kLayout.size[i]) {
    case 1: *p = static_cast<unsigned char>(bits); break;
    case 4: {
        const uint32_t v = uint32_t(bits);
        std::memcpy(p, &v, 4);
        break;
    }
    default: std::memcpy(p, &bits, 8); break;
    }
}

void QDXValueStore::Insert(uint32_t i, uint64_t bits) {
    const bool wide = (kWide >> i & 1) != 0;
    const uint32_t width = wide ? 2 : 1;
    const uint32_t used = UsedCells();
    if (used + width > m_capacity) {
        // Most factors store a handful of slots: start at eight cells and
        // double, so a parse grows the block once or twice at most.
        uint32_t capacity = m_capacity == 0 ? 8 : m_capacity * 2u;
        while (capacity < used + width) capacity *= 2;
        Resize(capacity);
    }
    uint32_t* cells = static_cast<uint32_t*>(m_data);
    uint32_t at = used;
    // A parse writes its slots mostly in slot order: a slot after every
    // present one goes at the end without counting or moving cells.
    if ((m_mask >> i) != 0) {
        at = Position(i);
        // A few cells at most: moved in place rather than by a library call.
        for (uint32_t k = used; k > at; --k) cells[k - 1 + width] = cells[k - 1];
    }
    if (wide)
        std::memcpy(cells + at, &bits, 8);
    else
        cells[at] = uint32_t(bits);
    m_mask |= uint64_t(1) << i;
    m_used = uint8_t(used + width);
}

void QDXValueStore::WriteMany(const uint8_t* slots, const uint64_t* bits, uint32_t n, CBlockArena* arena) {
    if (m_pinned) {
        for (uint32_t k = 0; k < n; ++k) SetPinnedBits(slots[k], bits[k]);
        return;
    }
    // The last value written to each slot, and the slots that become present:
    // a present slot keeps its cell whatever it is given, an absent one takes
    // a cell only for a value other than its reset value.
    uint64_t values[kCount];
    uint64_t written = 0;
    for (uint32_t k = 0; k < n; ++k) {
        values[slots[k]] = bits[k];
        written |= uint64_t(1) << slots[k];
    }
    uint64_t added = 0;
    for (uint64_t rest = written & ~m_mask; rest != 0; rest &= rest - 1) {
        const uint32_t i = uint32_t(std::countr_zero(rest));
        if (values[i] != kLayout.reset[i]) added |= uint64_t(1) << i;
    }
    const uint64_t mask = m_mask | added;
    const uint32_t used = Count(mask) + Count(mask & kWide);
    if (used > m_capacity) {
        if (arena != nullptr && m_data == nullptr) {
            m_data = arena->Allocate(used * 4u, alignof(uint32_t));
            m_capacity = uint8_t(used);
            m_inArena = true;
        } else {
            Resize(used);
        }
    }
    // From the last slot down, so that each old cell is read before a cell
    // of a slot after it is written over it (the cells only move up).
    uint32_t* cells = static_cast<uint32_t*>(m_data);
    uint32_t to = used;
    uint32_t from = m_used;
    for (uint64_t rest = mask; rest != 0;) {
        const uint32_t i = 63u - uint32_t(std::countl_zero(rest));
        rest &= ~(uint64_t(1) << i);
        const uint32_t width = (kWide >> i & 1) != 0 ? 2 : 1;
        to -= width;
        const bool had = (m_mask >> i & 1) != 0;
        if (had) from -= width;
        if ((written >> i & 1) != 0) {
            if (width == 2)
                std::memcpy(cells + to, &values[i], 8);
            else
                cells[to] = uint32_t(values[i]);
        } else if (to != from) {
            std::memmove(cells + to, cells + from, width * 4u);
        }
    }
    m_mask = mask;
    m_used = uint8_t(used);
}

void QDXValueStore::Resize(uint32_t cells) {
    if (m_inArena) {
        MoveToHeap(cells);
        return;
    }
    void* grown = std::realloc(m_data, cells * 4u);
    if (grown == nullptr) throw std::bad_alloc();
    m_data = grown;
    m_capacity = uint8_t(cells);
}

void QDXValueStore::MoveToHeap(uint32_t cells) {
    void* block = nullptr;
    if (cells != 0) {
        block = std::malloc(cells * 4u);
        if (block == nullptr) throw std::bad_alloc();
        if (m_used != 0) std::memcpy(block, m_data, m_used * 4u);
    }
    FreeData();
    m_data = block;
    m_capacity = uint8_t(cells);
    m_inArena = false;
}

void QDXValueStore::ShrinkToFit() noexcept {
    if (m_pinned || m_inArena) return;
    const uint32_t used = UsedCells();
    if (used == m_capacity) return;
    if (used == 0) {
        std::free(m_data);
        m_data = nullptr;
        m_capacity = 0;
        return;
    }
    // A smaller block is never refused in practice; if it were, the larger
    // one simply stays.
    if (void* shrunk = std::realloc(m_data, used * 4u)) {
        m_data = shrunk;
        m_capacity = uint8_t(used);
    }
}

void QDXValueStore::ResetValues() noexcept {
    if (m_pinned) {
        for (uint32_t i = 0; i < kCount; ++i) SetPinnedBits(i, kLayout.reset[i]);
    } else {
        m_mask = 0;
        m_used = 0;
    }
}

void QDXValueStore::CopyFrom(const QDXValueStore& other) {
    if (&other == this) return;
    if (!m_pinned && !other.m_pinned) {
        const uint32_t cells = other.UsedCells();
        if (cells > m_capacity) Resize(cells);
        if (cells != 0) std::memcpy(m_data, other.m_data, cells * 4u);
        m_mask = other.m_mask;
        m_used = other.m_used;
        return;
    }
    if (!m_pinned) {
        m_mask = 0;
        m_used = 0;
    }
    for (uint32_t i = 0; i < kCount; ++i) WriteBits(i, other.ReadBits(i));
}

void QDXValueStore::Swap(QDXValueStore& other) noexcept {
    // Cells in an arena stay with the record the arena's owner placed them
    // for (a failed allocation here ends the program, as below).
    if (m_inArena) MoveToHeap(m_used);
    if (other.m_inArena) other.MoveToHeap(other.m_used);
    if (!m_pinned && !other.m_pinned) {
        std::swap(m_mask, other.m_mask);
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_used, other.m_used);
        return;
    }
    // A pinned side keeps its block: both are pinned and the blocks' bytes
    // exchanged (a pinning that cannot allocate ends the program, as any
    // allocation failure inside a noexcept exchange would).
    Pin();
    other.Pin();
    unsigned char* a = static_cast<unsigned char*>(m_data);
    unsigned char* b = static_cast<unsigned char*>(other.m_data);
    std::swap_ranges(a, a + kPinnedBytes, b);
}

void QDXValueStore::Pin() {
    if (m_pinned) return;
    void* block = std::malloc(kPinnedBytes);
    if (block == nullptr) throw std::bad_alloc();
    std::memset(block, 0, kPinnedBytes);
    uint64_t bits[kCount];
    for (uint32_t i = 0; i < kCount; ++i) bits[i] = ReadBits(i);
    FreeData();
    m_inArena = false;
    m_data = block;
    m_capacity = 0;
    m_mask = 0;
    m_used = 0;
    m_pinned = true;
    for (uint32_t i = 0; i < kCount; ++i) SetPinnedBits(i, bits[i]);
}

void QDXValueStore::Unpin() {
    if (!m_pinned) return;
    uint64_t bits[kCount];
    for (uint32_t i = 0; i < kCount; ++i) bits[i] = PinnedBits(i);
    FreeData();
    m_data = nullptr;
    m_pinned = false;
    m_mask = 0;
    m_used = 0;
    m_capacity = 0;
    for (uint32_t i = 0; i < kCount; ++i) WriteBits(i, bits[i]);
}

// ---- the rarely used slots ----

bool QDXRareSlots::HoldsValues() const noexcept {
    if (const CStr_base<64>* lone = Rare.Lone()) return !lone->IsEmpty();
    if (Rare.Peek() == nullptr) return false;
    for (const QDXStringSlot* s : {&SourceName, &FontSpec, &Text})
        if (!s->IsEmpty()) return true;
    for (const CStr_base<64>& name : TemplateNames)
        if (!name.IsEmpty()) return true;
    return Targets.GetCount() != 0 || GradationColors.GetCount() != 0 || GradationPoints.GetCount() != 0 ||
           !ColorExMatrix.IsIdentity() || !XYMatrix.IsIdentity() || !RAMatrix.IsIdentity();
}

void QDXRareSlots::ResetRare() noexcept {
    if (Rare.Peek() == nullptr) {
        SourceName.Clear();
        return;
    }
    Targets.RemoveAll();
    Diagram.Reset();
    GradationPoints.Free();
    // Back to the identities; a stored matrix keeps its storage.
    ColorExMatrix.Reset();
    XYMatrix.Reset();
    RAMatrix.Reset();
    // Emptied, buffers kept: the next parse usually fills them again.
    SourceName.Clear();
    FontSpec.Clear();
    Text.Clear();
    TemplateNames.Clear();
}

void QDXRareSlots::CopyRareFrom(const QDXRareSlots& other) {
    if (&other == this || (!Rare.Holds() && !other.HoldsValues())) return;
    ColorExMatrix = other.ColorExMatrix;
    XYMatrix = other.XYMatrix;
    RAMatrix = other.RAMatrix;
    SourceName = other.SourceName;
    FontSpec = other.FontSpec;
    Text = other.Text;
    TemplateNames = other.TemplateNames;
    Targets.RemoveAll();
    for (const QDXForeachTargetInfo* entry : other.Targets) *Targets.AddNew() = *entry;
    GradationPoints.Free();
    const uint32_t points = other.GradationPoints.GetCount();
    if (points != 0)
        std::copy(other.GradationPoints.GetBuffer(), other.GradationPoints.GetBuffer() + points,
                  GradationPoints.Alloc(points));
    GradationColors.RemoveAll();
    for (const uint32_t* word : other.GradationColors) *GradationColors.AddNew() = *word;
}

void QDXRareSlots::SwapRare(QDXRareSlots& other) noexcept {
    QDXRareBlock* a = Rare.Peek();
    QDXRareBlock* b = other.Rare.Peek();
    if (a == nullptr && b == nullptr) {
        // Nothing or a lone source name on each side.
        Rare.SwapBare(other.Rare);
        return;
    }
    if (a == nullptr || b == nullptr) {
        // One side has no block: when both sides read as reset values, each
        // already reads as the other's. Otherwise the side without one gets a
        // block, taking in its lone source name if it has one (an allocation
        // failure inside this noexcept exchange ends the program, as a matrix
        // exchange's would).
        QDXRareSlots& full = a != nullptr ? *this : other;
        QDXRareSlots& empty = a != nullptr ? other : *this;
        if (!full.HoldsValues() && !empty.HoldsValues()) return;
        empty.Rare.Make();
        a = Rare.Peek();
        b = other.Rare.Peek();
    }
    using std::swap;
    swap(a->targets, b->targets);
    swap(a->gradationColors, b->gradationColors);
    swap(a->gradationPoints, b->gradationPoints);
    for (int k = 0; k < 3; ++k) swap(a->strings[k], b->strings[k]);
    swap(a->templateNames, b->templateNames);
    ColorExMatrix.ExchangeEntries(other.ColorExMatrix);
    XYMatrix.ExchangeEntries(other.XYMatrix);
    RAMatrix.ExchangeEntries(other.RAMatrix);
}

// ---- the factor ----

QDXFactor::QDXFactor() { ResetValues(); }

void QDXFactor::Reset() noexcept {
    Path.RemoveAll();
    ResetValues();
}

void QDXFactor::ResetValues() noexcept {
    Kind = 0;
    Values.ResetValues();
    ResetRare();
    Name.Clear();
}

// ---- object names ----

namespace {

// The longest object name the document's map keeps inline; a longer one is
// in the interned keys.
constexpr size_t kLongestInlineName = CMapSingle<QDXObject, 64, 32>::kMaxInlineKey;

}  // namespace

QDXStringSlot& QDXStringSlot::AssignObjectName(const char* text, int32_t n) {
    const uint32_t length = n > 0 ? detail::Cp932TakeN(text, uint32_t(n)) : 0;
    if (n < 0 || length <= kLongestInlineName) return AssignN(text, n);
    const char* interned = nullptr;
    detail::InternMapKey(text, length, detail::KeyBytesHash(text, length), &interned);
    Get().ShareConstant(interned, length);
    return *this;
}

// ---- the factor name ----

QDXFactorName::Shared* QDXFactorName::Make(const char* text, size_t length, bool intern) {
    if (length > size_t(INT32_MAX) - 16) throw 0;
    // A long object name is in the interned keys already.
    const char* interned = nullptr;
    if (intern && length > kLongestInlineName)
        detail::InternMapKey(text, length, detail::KeyBytesHash(text, length), &interned);
    const size_t own = interned != nullptr ? 0 : length + 1;
    auto* shared = static_cast<Shared*>(std::malloc(sizeof(Shared) + own));
    if (shared == nullptr) throw std::bad_alloc();
    if ((reinterpret_cast<uintptr_t>(shared) & ~kAddressMask) != 0) {
        std::free(shared);
        throw std::bad_alloc();
    }
    shared->users = 1;
    shared->length = uint32_t(length);
    shared->texts = nullptr;
    if (interned != nullptr) {
        shared->name = interned;
    } else {
        char* const copy = OwnText(shared);
        std::memcpy(copy, text, length);
        copy[length] = 0;
        shared->name = copy;
    }
    return shared;
}

void QDXFactorName::Drop() noexcept {
    Shared* const shared = Block();
    if (shared == nullptr || --shared->users != 0) return;
    if (Texts* texts = shared->texts) {
        for (size_t i = 0; i < texts->made; ++i) std::free(At(texts)[i]);
        std::free(texts);
    }
    std::free(shared);
}

void QDXFactorName::AssignObjectName(const char* objectName, int32_t index, const QDXFactorName* sibling) {
    if (index < 0 || index > kMaxSharedIndex) {
        // "%s?%d" without the formatter, held whole.
        char suffix[13] = {'?'};
        const uint32_t suffixLength = 1 + digit_text::WriteDecimal(suffix + 1, index);
        CStr_base<64> text(objectName);
        text.AppendN(suffix, int32_t(suffixLength));
        Shared* whole = Make(text.GetText(), size_t(text.GetLength()), false);
        Drop();
        Set(whole, kWhole);
        return;
    }
    const auto same = [objectName](const QDXFactorName* name) {
        return name != nullptr && name->Block() != nullptr && name->Position() != kWhole &&
               std::strcmp(name->Block()->name, objectName) == 0;
    };
    Shared* shared = Block();
    if (!same(this)) {
        if (same(sibling)) {
            shared = sibling->Block();
            ++shared->users;
        } else {
            shared = Make(objectName, std::strlen(objectName), true);
        }
        Drop();
    }
    Set(shared, index);
}

QDXFactorName& QDXFactorName::Assign(const char* text) {
    if (*text == 0) {
        Clear();
        return *this;
    }
    Shared* whole = Make(text, std::strlen(text), false);
    Drop();
    Set(whole, kWhole);
    return *this;
}

const char* QDXFactorName::GetText() const {
    if (Block() == nullptr) return "";
    const int32_t position = Position();
    if (position == kWhole) return Block()->name;
    Shared& shared = *Block();
    const size_t at = size_t(position);
    const size_t before = shared.texts != nullptr ? shared.texts->made : 0;
    if (at >= before) {
        const size_t made = std::max(at + 1, std::min<size_t>(before * 2, kMaxSharedIndex + 1));
        auto* texts = static_cast<Texts*>(std::realloc(shared.texts, sizeof(Texts) + sizeof(char*) * made));
        if (texts == nullptr) throw std::bad_alloc();
        std::fill(At(texts) + before, At(texts) + made, nullptr);
        texts->made = made;
        shared.texts = texts;
    }
    char*& text = At(shared.texts)[at];
    if (text == nullptr) {
        char suffix[13] = {'?'};
        const uint32_t suffixLength = 1 + digit_text::WriteDecimal(suffix + 1, position);
        text = static_cast<char*>(std::malloc(shared.length + suffixLength + 1));
        if (text == nullptr) throw std::bad_alloc();
        std::memcpy(text, shared.name, shared.length);
        std::memcpy(text + shared.length, suffix, suffixLength + 1);
    }
    return text;
}

int32_t QDXFactorName::GetLength() const noexcept {
    const Shared* shared = Block();
    if (shared == nullptr) return 0;
    const int32_t position = Position();
    if (position == kWhole) return int32_t(shared->length);
    char digits[12];
    return int32_t(shared->length + 1 + digit_text::WriteDecimal(digits, position));
}

void QDXFactor::CopyContentsFrom(const QDXFactor& other) {
    if (&other == this) return;
    Kind = other.Kind;
    Name = other.Name;
    Values.CopyFrom(other.Values);
    CopyRareFrom(other);
    Path.RemoveAll();
    Path.Grow(other.Path.GetCount());
    for (const QDXPath* node : other.Path) *Path.AddNew() = *node;
}

void QDXFactor::SwapContents(QDXFactor& other) noexcept {
    using std::swap;
    swap(Kind, other.Kind);
    swap(Name, other.Name);
    Values.Swap(other.Values);
    SwapRare(other);
    swap(Path, other.Path);
}
