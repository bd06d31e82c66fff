#include "document/model/QDXFactor.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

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
static_assert(sizeof(QDXRareSlots) == sizeof(QDXRareBlock*) && alignof(QDXRareSlots) == alignof(QDXRareBlock*),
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

void QDXValueStore::WriteMany(const uint8_t* slots, const uint64_t* bits, uint32_t n) {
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
    if (used > m_capacity) Resize(used);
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
    void* grown = std::realloc(m_data, cells * 4u);
    if (grown == nullptr) throw std::bad_alloc();
    m_data = grown;
    m_capacity = uint16_t(cells);
}

void QDXValueStore::ShrinkToFit() noexcept {
    if (m_pinned) return;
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
        m_capacity = uint16_t(used);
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
        if (cells > m_capacity) {
            void* grown = std::realloc(m_data, cells * 4u);
            if (grown == nullptr) throw std::bad_alloc();
            m_data = grown;
            m_capacity = uint16_t(cells);
        }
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
    std::free(m_data);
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
    std::free(m_data);
    m_data = nullptr;
    m_pinned = false;
    m_mask = 0;
    m_used = 0;
    m_capacity = 0;
    for (uint32_t i = 0; i < kCount; ++i) WriteBits(i, bits[i]);
}

// ---- the rarely used slots ----

bool QDXRareSlots::HoldsValues() const noexcept {
    if (Rare.Peek() == nullptr) return false;
    for (const QDXStringSlot* s : {&SourceName, &FontSpec, &Text})
        if (!s->IsEmpty()) return true;
    for (const CStr_base<64>& name : TemplateNames)
        if (!name.IsEmpty()) return true;
    return Targets.GetCount() != 0 || GradationColors.GetCount() != 0 || GradationPoints.GetCount() != 0 ||
           !ColorExMatrix.IsIdentity() || !XYMatrix.IsIdentity() || !RAMatrix.IsIdentity();
}

void QDXRareSlots::ResetRare() noexcept {
    if (Rare.Peek() == nullptr) return;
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
    if (&other == this || (Rare.Peek() == nullptr && !other.HoldsValues())) return;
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
    if (a == nullptr && b == nullptr) return;
    if (a == nullptr || b == nullptr) {
        // One side has no block: when the other's slots read as reset values
        // too, each side already reads as the other's. Otherwise the empty
        // side gets a block (an allocation failure inside this noexcept
        // exchange ends the program, as a matrix exchange's would).
        QDXRareSlots& full = a != nullptr ? *this : other;
        QDXRareSlots& empty = a != nullptr ? other : *this;
        if (!full.HoldsValues()) return;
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
    Name.SetLength(0);
}

// "%s?%d" without the formatter: every factor of a loaded document is named.
void QDXFactor::AssignName(const char* objectName, int32_t index) {
    char suffixText[12] = {'?'};
    const uint32_t suffix = 1 + digit_text::WriteDecimal(suffixText + 1, index);
    const uint32_t length = uint32_t(std::min<size_t>(std::strlen(objectName), INT32_MAX));
    const uint32_t total = length + suffix;
    // Room for the whole name at once and no more: a long object name would
    // otherwise make the string grow twice, once for the name and again for
    // the suffix, and a short one would take a whole growth step (every factor
    // of a loaded document carries a name). The old text is not carried over,
    // and both parts are copied straight into the buffer.
    if (Name.GetCapacity() < total + 2) {
        Name.SetLength(0);
        Name.ReserveExact(total + 2);
    }
    char* const buffer = Name.GetBuffer();
    std::memcpy(buffer, objectName, length);
    std::memcpy(buffer + length, suffixText, suffix);
    Name.SetLength(int32_t(total));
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
