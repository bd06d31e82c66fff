#pragma once
// QDXFactor: one drawing step of a vector object, stored in one record of the
// same shape whatever its kind.
//
// A factor is a kind code plus a fixed set of generic typed slots (integers,
// bytes, colours, doubles, three fixed-point matrices, strings) and four
// containers (path nodes, target entries, a shape outline, gradation points).
// Which slots a kind fills, and what they mean, belongs to that kind's parser
// and writer; every slot a kind leaves alone keeps its reset value, which the
// renderer and the writer rely on. Nothing in the record points at another
// object: references are names (SourceName, TemplateNames, the target names)
// resolved when the factor is drawn or its dependencies are walked.
//
// Life cycle: constructed (members built), reset (all defaults, Kind 0), filled
// (a parser or an editor set the slots of its kind). A factor whose parse failed
// keeps Kind 0. The slots are public on purpose: the renderer reads them as
// members and the method editor binds numeric fields to them.
//
// The scalar slots (X1, Real5, Alpha, ... : QDXFactorValues) are members that
// read and write like plain ones but keep their values in one value store
// (QDXValueStore) holding only what differs from the reset values. A raw
// pointer to one (&factor.X1, factor_fields::IntSlot, the colour popups and
// sub-editors that bind a slot) pins the store: from then on every slot of
// that factor keeps its address for the factor's life, through Reset,
// CopyContentsFrom and SwapContents.
//
// Storage: a loaded document holds hundreds of thousands of factors, and most
// use only a few numbers, a name and perhaps a path. The path is one block
// sized for its nodes, made on first addition; every other list, the outline,
// the gradation, the matrices and the optional strings share one block made
// on the first write of any of them (QDXRareSlots). Until then each reads as
// its reset value, and each reads and writes like the plain member it stands
// for.
//
// Units: the shape and path kinds (1-12, 101-112) and their path nodes hold
// sixteenths of a pixel, all other kinds pixels. Matrices are 16.16 fixed point,
// row after row.
#include <algorithm>
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "document/model/FactorFields.h"
#include "foundation/containers/ArrayAuto.h"
#include "foundation/containers/BlockArena.h"
#include "foundation/containers/MemoryBlock.h"
#include "foundation/maps/Map.h"
#include "foundation/strings/Str.h"
#include "raster/surface/gradient/MixGradation.h"
#include "raster/surface/shape/DiagramInfo.h"

class CQDXCtrl;
class QDXObject;

// Upper bounds that the reader applies to one object line; the editing
// operations keep to the same bounds, so that every document they make reads
// back.
inline constexpr uint32_t kMaxFactorsPerObject = 2000;
inline constexpr uint32_t kMaxPathNodesPerFactor = 10000;
inline constexpr uint32_t kMaxTargetsPerFactor = 1000;
inline constexpr uint32_t kMaxGradationPointsPerFactor = 2000;

// Template arguments while a ghost object's factors are evaluated: four names
// standing for "_Template1".."_Template4", or null at the top level.
using QDXTemplateArgs = const char* const*;

// One node of a factor's path list. Line and Jump use X, Y; Arc uses X, Y, X2,
// Y2; CircleCurve uses all five; Return, Tip and Separator use none and hold 0.
// Enabled is stored for every type but honoured (and written) only for Line,
// CircleCurve and Arc.
struct QDXPath {
    enum : int32_t { kLine = 1, kCircleCurve = 2, kArc = 3, kJump = 4, kReturn = 5, kTip = 6, kSeparator = 7 };

    int32_t X = 0;
    int32_t Y = 0;
    int32_t Type = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    bool CurveFlag = false;  // CircleCurve direction ('t' / 'f'); false for every other type
    bool Enabled = true;     // false when the node's text began with "!"

    // Text form of one item of a "qdxpath(" list (defined with the text forms):
    // ParseText reads one item (false for anything malformed; the node may be
    // partly changed then), WriteText replaces out with the node's text (false,
    // out untouched, for a type outside 1..7).
    bool ParseText(const char* text);
    bool WriteText(CStr_base<64>& out) const;
    // ParseText of the item of length bytes at text, read where it lies in a
    // list (what follows it is an item boundary or the text's end).
    bool ParseText(const char* text, size_t length);

    // Appends the outline element of this node to outline, the coordinates
    // scaled by (sx, sy) and rounded half away from zero unless both scales are
    // exactly 1. False, nothing appended, for a type outside 1..7.
    bool AppendToDiagram(DiagramInfo& outline, double sx, double sy) const;
};

// One entry of a factor's target list: the four names that stand for
// "_Template1".."_Template4" while a Foreach repeats a factor for this entry.
struct QDXForeachTargetInfo {
    CStr_base<64> Names[4];
    bool Enabled = true;  // a disabled entry is skipped by the Foreach

    // Four empty names (buffers kept) and enabled: a blank entry.
    void Clear() noexcept {
        for (CStr_base<64>& name : Names) name.SetLength(0);
        Enabled = true;
    }

    // Text form of one "FTI(" item of a target list (defined with the text
    // forms): ParseText reads one item (false when malformed), WriteText
    // replaces out with the entry's text.
    bool ParseText(const char* text);
    bool WriteText(CStr_base<64>& out) const;

    // Whether one of the four names, resolved with templateArgs ("_PrevObject"
    // gives the empty name), is name; the enabled flag is not looked at.
    bool UsesName(const char* name, QDXTemplateArgs templateArgs) const;
    // False for a disabled entry, else UsesName (document and object are not
    // used).
    bool UsesNameIfEnabled(const char* name, CQDXCtrl& document, QDXObject& object,
                           QDXTemplateArgs templateArgs) const;

    // Adds each of the four names, resolved with templateArgs, to map (value:
    // referrerName) when new, and collects what a newly added name's object
    // references. A disabled entry adds nothing when onlyEnabled.
    void CollectReferences(CMapSingle<const char*, 64, 32>& map, const char* referrerName, CQDXCtrl& document,
                           bool onlyEnabled, QDXTemplateArgs templateArgs) const;
    // Each of the four names equal to from becomes to; true when any did.
    bool RenameName(const char* from, const char* to);
};

// ---- the out-of-line part of a record ----
//
// A loaded document holds hundreds of thousands of factors, and nearly all of
// them use only numbers, a name and perhaps a path. The slots few kinds use
// (target entries, outline, gradation points and colours, the three matrices,
// source name, font, text, template names) therefore live in one block,
// QDXRareBlock, made on the first write of any of them; a record without it
// carries one null pointer for all of them. The slot members (QDXListSlot,
// QDXOutlineSlot, QDXGradationPointsSlot, QDXMatrixSlot, QDXStringSlot,
// QDXTemplateNamesSlot) hold nothing: they sit in the first bytes of
// QDXRareSlots and find its block through their own address (checked in
// QDXFactor.cpp), as the value slots find their store. Each reads as its reset
// value while its part of the block is absent, and reads and writes like the
// plain member it stands for.

// The entries of a stored matrix.
template <uint32_t N>
struct QDXMatrixEntries {
    int32_t v[N];
};

// Everything in here is absent (null, empty) until written.
struct QDXRareBlock {
    std::unique_ptr<CArrayAuto<QDXForeachTargetInfo>> targets;
    std::unique_ptr<CArrayAuto<uint32_t>> gradationColors;
    std::unique_ptr<DiagramInfo> outline;
    CMemoryBlock<MixGradationPoint> gradationPoints;
    std::unique_ptr<QDXMatrixEntries<36>> colorExMatrix;
    std::unique_ptr<QDXMatrixEntries<42>> xyMatrix;
    std::unique_ptr<QDXMatrixEntries<42>> raMatrix;
    std::unique_ptr<CStr_base<64>> strings[3];  // SourceName, FontSpec, Text
    std::unique_ptr<CStr_base<64>[]> templateNames;
};

// How the empty slot members of a group find the holder at the group's
// start: the start is 8-aligned and the members lie in its first 8 bytes, so
// a member clears the low bits of its own address.
template <class Holder>
struct QDXHolderAt {
    // The holder of the slot member at slot.
    static const Holder& Of(const void* slot) noexcept {
        return *reinterpret_cast<const Holder*>(reinterpret_cast<uintptr_t>(slot) & ~kMask);
    }
    static Holder& Of(void* slot) noexcept {
        return *reinterpret_cast<Holder*>(reinterpret_cast<uintptr_t>(slot) & ~kMask);
    }
    // A slot member's distance from the holder (members of one type tell
    // themselves apart by it).
    static uint32_t OffsetOf(const void* slot) noexcept { return uint32_t(reinterpret_cast<uintptr_t>(slot) & kMask); }

private:
    static constexpr uintptr_t kMask = alignof(uintptr_t) - 1;
};

// The pointer to a record's block of rarely used members, at the start of the
// group of empty slot members that keep their contents in it (QDXObjectRareSlots
// for an object; a factor's is QDXRareHolder below).
template <class Block>
class QDXBlockHolder : public QDXHolderAt<QDXBlockHolder<Block>> {
public:
    QDXBlockHolder() noexcept = default;
    ~QDXBlockHolder() { delete m_block; }
    QDXBlockHolder(const QDXBlockHolder&) = delete;
    QDXBlockHolder& operator=(const QDXBlockHolder&) = delete;

    // The block, or null while nothing was written.
    Block* Peek() const noexcept { return m_block; }
    // The block, made when there is none yet.
    Block& Make() {
        if (m_block == nullptr) m_block = new Block;
        return *m_block;
    }

private:
    Block* m_block = nullptr;
};

// A factor's holder: the one pointer to its block of rarely used members, or,
// while the source name is the only one of them written, to that name alone.
// A third of a document's objects draw or ghost another one and name it in
// one factor each; such a factor keeps a string record rather than the whole
// block. The first write of any other rare member moves the name (the record,
// whose address stays) into a block made then.
class QDXRareHolder : public QDXHolderAt<QDXRareHolder> {
public:
    using String = CStr_base<64>;

    QDXRareHolder() noexcept = default;
    ~QDXRareHolder() {
        if (String* lone = Lone())
            delete lone;
        else
            delete Peek();
    }
    QDXRareHolder(const QDXRareHolder&) = delete;
    QDXRareHolder& operator=(const QDXRareHolder&) = delete;

    // Whether anything was ever written: a block or a lone source name.
    bool Holds() const noexcept { return m_bits != 0; }
    // The block, or null while there is none (nothing, or only a source name,
    // was written).
    QDXRareBlock* Peek() const noexcept {
        return (m_bits & kLoneBit) != 0 ? nullptr : reinterpret_cast<QDXRareBlock*>(m_bits);
    }
    // The block, made when there is none yet (taking over a lone source name).
    QDXRareBlock& Make() {
        if (QDXRareBlock* block = Peek()) return *block;
        auto* block = new QDXRareBlock;
        block->strings[0].reset(Lone());
        m_bits = reinterpret_cast<uintptr_t>(block);
        return *block;
    }
    // The source name alone, or null when there is a block or no name.
    String* Lone() const noexcept {
        return (m_bits & kLoneBit) != 0 ? reinterpret_cast<String*>(m_bits & ~kLoneBit) : nullptr;
    }

    // The string at position k (SourceName, FontSpec, Text), null when absent.
    String* PeekString(uint32_t k) const noexcept {
        if (k == 0 && (m_bits & kLoneBit) != 0) return Lone();
        const QDXRareBlock* block = Peek();
        return block != nullptr ? block->strings[k].get() : nullptr;
    }
    // The string at position k, stored (empty) when absent; a source name
    // written first is stored alone.
    String& MakeString(uint32_t k) {
        if (String* string = PeekString(k)) return *string;
        if (k == 0 && m_bits == 0) {
            auto* lone = new String;
            m_bits = reinterpret_cast<uintptr_t>(lone) | kLoneBit;
            return *lone;
        }
        std::unique_ptr<String>& string = Make().strings[k];
        string = std::make_unique<String>();
        return *string;
    }

    // Exchanges what the two holders keep, each with nothing or a lone name.
    void SwapBare(QDXRareHolder& other) noexcept {
        const uintptr_t bits = m_bits;
        m_bits = other.m_bits;
        other.m_bits = bits;
    }

private:
    // Set for a lone source name: blocks and strings are at least 8-aligned.
    static constexpr uintptr_t kLoneBit = 1;
    static_assert(alignof(QDXRareBlock) > kLoneBit && alignof(String) > kLoneBit);

    uintptr_t m_bits = 0;
};

// Which part of the block a list slot of elements T keeps.
template <class T>
struct QDXRareList;
template <>
struct QDXRareList<QDXForeachTargetInfo> {
    static constexpr auto kField = &QDXRareBlock::targets;
};
template <>
struct QDXRareList<uint32_t> {
    static constexpr auto kField = &QDXRareBlock::gradationColors;
};

class QDXRareSlots;

// A list of a factor (target entries, gradation colours), made on first use.
// Until something adds to it the list is absent and reads as an empty one. It
// reads and changes like the CArrayAuto<T> it stands for (same checks, same
// throws), and anything that takes a CArrayAuto<T>& can be given the slot
// directly (that makes the list).
template <class T>
class QDXListSlot {
public:
    using Array = CArrayAuto<T>;

    QDXListSlot(const QDXListSlot&) = delete;
    QDXListSlot& operator=(const QDXListSlot&) = delete;

    // The list, made (empty) when there is none yet.
    Array& Get() {
        std::unique_ptr<Array>& array = Field();
        if (array == nullptr) array = std::make_unique<Array>();
        return *array;
    }
    // Whether the list has been made.
    bool IsMade() const noexcept { return Peek() != nullptr; }
    operator Array&() { return Get(); }
    // Read-only, a list not yet made is an empty array.
    operator const Array&() const noexcept {
        if (const Array* array = Peek()) return *array;
        static const Array empty;
        return empty;
    }

    // ---- reading: a list not yet made reads as an empty one ----
    uint32_t GetCount() const noexcept {
        const Array* array = Peek();
        return array != nullptr ? array->GetCount() : 0;
    }
    uint32_t GetReserved() const noexcept {
        const Array* array = Peek();
        return array != nullptr ? array->GetReserved() : 0;
    }
    T* GetAt(uint32_t i) { return Made(i).GetAt(i); }
    const T* GetAt(uint32_t i) const { return Made(i).GetAt(i); }
    T* GetLast() { return Made(0).GetLast(); }
    const T* GetLast() const { return Made(0).GetLast(); }
    T** GetIndex() noexcept {
        Array* array = Peek();
        return array != nullptr ? array->GetIndex() : nullptr;
    }
    T* const* GetIndex() const noexcept {
        const Array* array = Peek();
        return array != nullptr ? array->GetIndex() : nullptr;
    }
    T** begin() noexcept {
        Array* array = Peek();
        return array != nullptr ? array->begin() : nullptr;
    }
    T** end() noexcept {
        Array* array = Peek();
        return array != nullptr ? array->end() : nullptr;
    }
    const T* const* begin() const noexcept {
        const Array* array = Peek();
        return array != nullptr ? array->begin() : nullptr;
    }
    const T* const* end() const noexcept {
        const Array* array = Peek();
        return array != nullptr ? array->end() : nullptr;
    }

    // ---- changing: additions make the list, removals never do ----
    T* AddNew() { return Get().AddNew(); }
    T* InsertAt(uint32_t i) {
        if (i != 0 && Peek() == nullptr) throw static_cast<uint32_t>(i);
        return Get().InsertAt(i);
    }
    uint32_t SetCount(uint32_t n) { return n == 0 && Peek() == nullptr ? 0 : Get().SetCount(n); }
    void Grow(uint32_t n) { Get().Grow(n); }
    uint32_t RemoveAt(uint32_t i) { return Made(i).RemoveAt(i); }
    uint32_t RemoveAtSwap(uint32_t i) { return Made(i).RemoveAtSwap(i); }
    void Swap(uint32_t i, uint32_t j) { Made(i).Swap(i, j); }
    void RemoveAll() {
        if (Array* array = Peek()) array->RemoveAll();
    }
    void FreeAll() {
        if (Array* array = Peek()) array->FreeAll();
    }

private:
    friend class QDXRareSlots;
    QDXListSlot() noexcept = default;

    static constexpr auto kField = QDXRareList<T>::kField;
    const Array* Peek() const noexcept {
        const QDXRareBlock* block = QDXRareHolder::Of(this).Peek();
        return block != nullptr ? (block->*kField).get() : nullptr;
    }
    Array* Peek() noexcept {
        QDXRareBlock* block = QDXRareHolder::Of(this).Peek();
        return block != nullptr ? (block->*kField).get() : nullptr;
    }
    std::unique_ptr<Array>& Field() { return QDXRareHolder::Of(this).Make().*kField; }
    // The list, which a position i needs: throws i when there is none.
    Array& Made(uint32_t i) {
        Array* array = Peek();
        if (array == nullptr) throw static_cast<uint32_t>(i);
        return *array;
    }
    const Array& Made(uint32_t i) const {
        const Array* array = Peek();
        if (array == nullptr) throw static_cast<uint32_t>(i);
        return *array;
    }
};

// The path of a factor: its nodes, their index and the list's header in one
// block, sized for the nodes a parse reads (a loaded document holds a hundred
// thousand short paths, and a general array with its chunks and index apart
// costs more than the nodes themselves). It reads and changes like
// CArrayAuto<QDXPath>: same checks and throws, an index of node pointers in
// list order, nodes that never move while the list lives (growing adds a
// block for the new nodes and a larger index, the old blocks stay), and a
// removed node kept past the used ones and handed out again by the next
// addition. Nothing is made until the first addition; until then it reads as
// an empty list.
template <>
class QDXListSlot<QDXPath> {
public:
    QDXListSlot() noexcept = default;
    ~QDXListSlot() { FreeAll(); }
    QDXListSlot(const QDXListSlot&) = delete;
    QDXListSlot& operator=(const QDXListSlot&) = delete;
    friend void swap(QDXListSlot& a, QDXListSlot& b) noexcept { std::swap(a.m_block, b.m_block); }

    bool IsMade() const noexcept { return m_block != nullptr; }

    // ---- reading ----
    uint32_t GetCount() const noexcept { return m_block != nullptr ? m_block->count : 0; }
    // Nodes made so far (used or not).
    uint32_t GetReserved() const noexcept { return m_block != nullptr ? m_block->room : 0; }
    QDXPath* GetAt(uint32_t i) {
        if (i >= GetCount()) throw static_cast<uint32_t>(i);
        return Index()[i];
    }
    const QDXPath* GetAt(uint32_t i) const {
        if (i >= GetCount()) throw static_cast<uint32_t>(i);
        return Index()[i];
    }
    QDXPath* GetLast() {
        if (GetCount() == 0) throw 0;
        return Index()[m_block->count - 1];
    }
    const QDXPath* GetLast() const {
        if (GetCount() == 0) throw 0;
        return Index()[m_block->count - 1];
    }
    QDXPath** GetIndex() noexcept { return m_block != nullptr ? Index() : nullptr; }
    QDXPath* const* GetIndex() const noexcept { return m_block != nullptr ? Index() : nullptr; }
    QDXPath** begin() noexcept { return GetIndex(); }
    QDXPath** end() noexcept { return GetIndex() + GetCount(); }
    QDXPath* const* begin() const noexcept { return GetIndex(); }
    QDXPath* const* end() const noexcept { return GetIndex() + GetCount(); }

    // ---- changing ----
    // At least n nodes made.
    void Grow(uint32_t n) {
        if (n > GetReserved()) AddBlock(n);
    }
    // An empty list gets exactly n nodes (none: no block), so that a path
    // read from text takes no more than its nodes.
    void FitEmpty(uint32_t n) {
        if (GetCount() != 0 || (n == GetReserved() && (m_block == nullptr || m_block->previous == nullptr))) return;
        FreeAll();
        if (n != 0) AddBlock(n);
    }
    QDXPath* AddNew() {
        const uint32_t count = GetCount();
        if (count == GetReserved()) {
            if (count >= kMaxRoom) throw std::bad_alloc();
            AddBlock(count < 4 ? 4 : count > kMaxRoom / 2 ? kMaxRoom : count * 2);
        }
        return Index()[m_block->count++];
    }
    QDXPath* InsertAt(uint32_t i) {
        if (i > GetCount()) throw static_cast<uint32_t>(i);
        AddNew();
        QDXPath** index = Index();
        const uint32_t last = m_block->count - 1;
        if (i != last) {
            QDXPath* added = index[last];
            std::memmove(index + i + 1, index + i, sizeof(QDXPath*) * (last - i));
            index[i] = added;
        }
        return index[i];
    }
    uint32_t SetCount(uint32_t n) {
        if (n <= GetCount()) return GetCount();
        Grow(n);
        m_block->count = n;
        return n;
    }
    uint32_t RemoveAt(uint32_t i) {
        if (i >= GetCount()) throw static_cast<uint32_t>(i);
        QDXPath** index = Index();
        QDXPath* removed = index[i];
        const uint32_t last = m_block->count - 1;
        std::memmove(index + i, index + i + 1, sizeof(QDXPath*) * (last - i));
        index[last] = removed;
        return m_block->count = last;
    }
    uint32_t RemoveAtSwap(uint32_t i) {
        if (i >= GetCount()) throw static_cast<uint32_t>(i);
        QDXPath** index = Index();
        const uint32_t last = m_block->count - 1;
        std::swap(index[i], index[last]);
        return m_block->count = last;
    }
    void Swap(uint32_t i, uint32_t j) {
        if (i >= GetCount()) throw static_cast<uint32_t>(i);
        if (j >= GetCount()) throw static_cast<uint32_t>(j);
        std::swap(Index()[i], Index()[j]);
    }
    void RemoveAll() noexcept {
        if (m_block != nullptr) m_block->count = 0;
    }
    // Empties the list and gives back every block.
    void FreeAll() noexcept {
        while (m_block != nullptr) {
            Block* previous = m_block->previous;
            std::free(m_block);
            m_block = previous;
        }
    }

private:
    // A block: this header, the index of all `room` nodes, then the nodes
    // made with this block (room less the previous block's room).
    struct Block {
        uint32_t count;
        uint32_t room;
        Block* previous;  // the block with the older nodes, or null
    };
    static_assert(sizeof(Block) % alignof(QDXPath*) == 0 && alignof(QDXPath) <= alignof(QDXPath*));
    static_assert(std::is_trivially_destructible_v<QDXPath>, "blocks are freed without destroying their nodes");
    static constexpr uint32_t kMaxRoom = uint32_t(1) << 24;

    static QDXPath** IndexOf(Block* block) noexcept {
        return reinterpret_cast<QDXPath**>(reinterpret_cast<char*>(block) + sizeof(Block));
    }
    QDXPath** Index() const noexcept { return IndexOf(m_block); }

    // A new current block with `room` nodes in all (more than now): the index
    // copied, the new nodes made after the old ones.
    void AddBlock(uint32_t room) {
        if (room > kMaxRoom) throw std::bad_alloc();
        const uint32_t old = GetReserved();
        const size_t bytes =
            sizeof(Block) + size_t(room) * sizeof(QDXPath*) + size_t(room - old) * sizeof(QDXPath);
        Block* block = static_cast<Block*>(std::malloc(bytes));
        if (block == nullptr) throw std::bad_alloc();
        QDXPath** index = IndexOf(block);
        QDXPath* nodes = reinterpret_cast<QDXPath*>(index + room);
        if (old != 0) std::memcpy(index, Index(), sizeof(QDXPath*) * old);
        for (uint32_t k = old; k < room; ++k) index[k] = ::new (static_cast<void*>(nodes + (k - old))) QDXPath{};
        block->count = GetCount();
        block->room = room;
        block->previous = m_block;
        m_block = block;
    }

    Block* m_block = nullptr;
};

// The four template names of a factor, stored on first write. Only the ghost
// factors name templates; until then the names are absent and every name
// reads as empty. names[i] and range-for work as on the CStr_base<64>[4] it
// stands for; non-const access stores the names, const access never does.
class QDXTemplateNamesSlot {
public:
    static constexpr uint32_t kCount = 4;

    QDXTemplateNamesSlot(const QDXTemplateNamesSlot&) = delete;
    // Copies the names (an unstored source makes them all empty).
    QDXTemplateNamesSlot& operator=(const QDXTemplateNamesSlot& other) {
        if (this == &other) return *this;
        if (const CStr_base<64>* from = other.Peek()) {
            CStr_base<64>* names = Store();
            for (uint32_t i = 0; i < kCount; ++i) names[i].AssignString(from[i]);
        } else {
            Clear();
        }
        return *this;
    }

    bool IsStored() const noexcept { return Peek() != nullptr; }
    // Every name emptied, buffers kept.
    void Clear() noexcept {
        CStr_base<64>* names = Peek();
        if (names == nullptr) return;
        for (uint32_t i = 0; i < kCount; ++i) names[i].SetLength(0);
    }

    static constexpr uint32_t size() noexcept { return kCount; }
    CStr_base<64>& operator[](size_t i) { return Store()[i]; }
    const CStr_base<64>& operator[](size_t i) const noexcept {
        const CStr_base<64>* names = Peek();
        return names != nullptr ? names[i] : Empty();
    }
    CStr_base<64>* begin() { return Store(); }
    CStr_base<64>* end() { return Store() + kCount; }
    // Const iteration over an unstored slot visits four empty names.
    class ConstIterator {
    public:
        ConstIterator(const QDXTemplateNamesSlot* slot, uint32_t i) noexcept : m_slot(slot), m_i(i) {}
        const CStr_base<64>& operator*() const noexcept { return (*m_slot)[m_i]; }
        ConstIterator& operator++() noexcept {
            ++m_i;
            return *this;
        }
        bool operator==(const ConstIterator& other) const noexcept { return m_i == other.m_i; }

    private:
        const QDXTemplateNamesSlot* m_slot;
        uint32_t m_i;
    };
    ConstIterator begin() const noexcept { return ConstIterator(this, 0); }
    ConstIterator end() const noexcept { return ConstIterator(this, kCount); }

private:
    friend class QDXRareSlots;
    QDXTemplateNamesSlot() noexcept = default;

    static const CStr_base<64>& Empty() noexcept {
        static const CStr_base<64> empty;
        return empty;
    }
    CStr_base<64>* Peek() const noexcept {
        const QDXRareBlock* block = QDXRareHolder::Of(this).Peek();
        return block != nullptr ? block->templateNames.get() : nullptr;
    }
    CStr_base<64>* Store() {
        std::unique_ptr<CStr_base<64>[]>& names = QDXRareHolder::Of(this).Make().templateNames;
        if (names == nullptr) names = std::make_unique<CStr_base<64>[]>(kCount);
        return names.get();
    }
};

// One of a factor's optional strings (SourceName, FontSpec, Text), stored on
// first non-empty write. Most factors name no source, font or text; until a
// non-empty text is written the string is absent and reads as empty. Reading
// goes through the const members and the const conversion (never stores);
// writing through the Assign family, or Get() for anything that takes a
// CStr_base<64>& (that stores).
class QDXStringSlot {
public:
    using String = CStr_base<64>;

    QDXStringSlot(const QDXStringSlot&) = delete;
    // Copies the text (an unstored or empty source empties this one).
    QDXStringSlot& operator=(const QDXStringSlot& other) {
        if (this != &other) AssignString(other.Read());
        return *this;
    }

    bool IsStored() const noexcept { return Peek() != nullptr; }
    // The string, stored (empty) when there is none yet.
    String& Get() { return QDXRareHolder::Of(this).MakeString(QDXRareHolder::OffsetOf(this)); }
    // Read-only: an unstored slot is the empty string.
    const String& Read() const noexcept {
        const String* string = Peek();
        return string != nullptr ? *string : Empty();
    }
    operator const String&() const noexcept { return Read(); }

    // ---- reading ----
    const char* GetText() const noexcept { return Read().GetText(); }
    int32_t GetLength() const noexcept { return Read().GetLength(); }
    bool IsEmpty() const noexcept { return Read().IsEmpty(); }
    bool operator==(const char* text) const noexcept { return Read() == text; }
    bool operator!=(const char* text) const noexcept { return Read() != text; }

    // ---- writing: an empty text leaves an unstored slot unstored ----
    QDXStringSlot& Assign(const char* text) {
        if (IsStored() || *text != 0) Get().Assign(text);
        return *this;
    }
    template <unsigned M>
    QDXStringSlot& AssignString(const CStr_base<M>& other) {
        if (IsStored() || other.GetLength() != 0) Get().AssignString(other);
        return *this;
    }
    QDXStringSlot& AssignN(const char* text, int32_t n) {
        if (IsStored() || (n != 0 && *text != 0)) Get().AssignN(text, n);
        return *this;
    }
    // AssignN of an object's name: a name too long for the document's object
    // map to keep inline reads the map's interned copy of it (which the map
    // holds already, or will when that object is made) instead of a copy of
    // its own; a document of many objects names long names in its factors
    // again and again.
    QDXStringSlot& AssignObjectName(const char* text, int32_t n);
    QDXStringSlot& AssignBytesN(const char* text, int32_t n) {
        if (IsStored() || (n != 0 && *text != 0)) Get().AssignBytesN(text, n);
        return *this;
    }
    // Empty again, the buffer kept.
    void Clear() noexcept {
        if (String* string = Peek()) string->SetLength(0);
    }

private:
    friend class QDXRareSlots;
    QDXStringSlot() noexcept = default;

    static const String& Empty() noexcept {
        static const String empty;
        return empty;
    }
    // The three string members lie at offsets 0, 1 and 2 of QDXRareSlots:
    // the offset picks the string.
    String* Peek() const noexcept { return QDXRareHolder::Of(this).PeekString(QDXRareHolder::OffsetOf(this)); }
};

// A factor's shape outline, made on first use. Most factors are read, written
// and edited without ever being drawn, and an outline (element array, crossing
// lists) costs far more than the text of a factor; until something asks for it
// the outline is absent and reads as a new outline: one start element at
// (0, 0). Anything that takes a DiagramInfo& can be given the slot directly.
class QDXOutlineSlot {
public:
    QDXOutlineSlot(const QDXOutlineSlot&) = delete;
    QDXOutlineSlot& operator=(const QDXOutlineSlot&) = delete;

    // The outline, made (as a new outline) when there is none yet.
    DiagramInfo& Get() {
        std::unique_ptr<DiagramInfo>& outline = QDXRareHolder::Of(this).Make().outline;
        if (outline == nullptr) outline = std::make_unique<DiagramInfo>();
        return *outline;
    }
    // Whether the outline has been made.
    bool IsMade() const noexcept { return Peek() != nullptr; }

    operator DiagramInfo&() { return Get(); }
    DiagramInfo* operator->() { return &Get(); }

    // The outline's own operations; reading an outline not yet made reads a
    // new one, and resetting it keeps it unmade.
    void Reset() {
        if (DiagramInfo* outline = Peek()) outline->Reset();
    }
    uint32_t GetCount() const noexcept {
        const DiagramInfo* outline = Peek();
        return outline != nullptr ? outline->GetCount() : 1;
    }
    const DiagramInfoFactor& operator[](uint32_t i) const {
        if (const DiagramInfo* outline = Peek()) return (*outline)[i];
        static const DiagramInfoFactor start{};
        if (i != 0) throw static_cast<uint32_t>(i);
        return start;
    }
    DiagramInfoFactor& operator[](uint32_t i) { return Get()[i]; }
    bool SetStartPoint(int32_t x, int32_t y) { return Get().SetStartPoint(x, y); }
    bool AddLine(int32_t x, int32_t y, uint8_t enabled) { return Get().AddLine(x, y, enabled); }
    bool AddCircleCurve(int32_t x, int32_t y, int32_t cx, int32_t cy, uint8_t direction, uint8_t enabled) {
        return Get().AddCircleCurve(x, y, cx, cy, direction, enabled);
    }
    bool AddArc(int32_t x, int32_t y, int32_t cx, int32_t cy, uint8_t enabled) {
        return Get().AddArc(x, y, cx, cy, enabled);
    }
    bool AddJump(int32_t x, int32_t y) { return Get().AddJump(x, y); }
    bool AddReturn() { return Get().AddReturn(); }
    bool AddTip() { return Get().AddTip(); }
    bool AddSeparator() { return Get().AddSeparator(); }

private:
    friend class QDXRareSlots;
    QDXOutlineSlot() noexcept = default;

    DiagramInfo* Peek() const noexcept {
        const QDXRareBlock* block = QDXRareHolder::Of(this).Peek();
        return block != nullptr ? block->outline.get() : nullptr;
    }
};

// A factor's gradation points (at most 2000 from text), one buffer made by
// Alloc. It reads and changes like the CMemoryBlock<MixGradationPoint> it
// stands for; until a buffer is made it reads as an empty one.
class QDXGradationPointsSlot {
public:
    using Block = CMemoryBlock<MixGradationPoint>;

    QDXGradationPointsSlot(const QDXGradationPointsSlot&) = delete;
    QDXGradationPointsSlot& operator=(const QDXGradationPointsSlot&) = delete;
    // Takes the buffer of block (which is left empty).
    QDXGradationPointsSlot& operator=(Block&& block) {
        if (block.GetBuffer() != nullptr || Peek() != nullptr) QDXRareHolder::Of(this).Make().gradationPoints = std::move(block);
        return *this;
    }

    MixGradationPoint* Alloc(uint32_t n) { return QDXRareHolder::Of(this).Make().gradationPoints.Alloc(n); }
    void Free() noexcept {
        if (Block* block = Peek()) block->Free();
    }
    MixGradationPoint* GetBuffer() noexcept {
        Block* block = Peek();
        return block != nullptr ? block->GetBuffer() : nullptr;
    }
    const MixGradationPoint* GetBuffer() const noexcept {
        const Block* block = Peek();
        return block != nullptr ? block->GetBuffer() : nullptr;
    }
    uint32_t GetCount() const noexcept {
        const Block* block = Peek();
        return block != nullptr ? block->GetCount() : 0;
    }

private:
    friend class QDXRareSlots;
    QDXGradationPointsSlot() noexcept = default;

    Block* Peek() const noexcept {
        QDXRareBlock* block = const_cast<QDXRareBlock*>(QDXRareHolder::Of(this).Peek());
        return block != nullptr ? &block->gradationPoints : nullptr;
    }
};

// The identities of the three matrices in 16.16: the colour matrix maps each of
// its four channels onto itself; the mapping matrices carry their constant
// term in entry 20. Each names the part of the block its matrix keeps.
struct QDXColorExIdentity {
    static constexpr void Make(int32_t (&m)[36]) { m[0] = m[11] = m[22] = m[33] = 0x10000; }
    static constexpr auto kField = &QDXRareBlock::colorExMatrix;
};
struct QDXXYIdentity {
    static constexpr void Make(int32_t (&m)[42]) {
        m[0] = m[8] = 0x10000;
        m[20] = 0x1000000;
    }
    static constexpr auto kField = &QDXRareBlock::xyMatrix;
};
struct QDXRAIdentity {
    static constexpr void Make(int32_t (&m)[42]) {
        m[9] = 0x10000;
        m[20] = 0x1000000;
    }
    static constexpr auto kField = &QDXRareBlock::raMatrix;
};

// A fixed-point matrix slot whose entries are stored only once written. Few
// kinds use a matrix; an unstored matrix reads as its identity
// (Identity::Make()).
//
// It reads and writes like the int32_t[N] it stands for: m[i], range-for, and
// conversion to int32_t (&)[N] or a pointer. Every non-const access stores the
// entries (starting from the identity); const access never does. A reset puts
// the identity back and keeps the storage for the next use.
template <uint32_t N, class Identity>
class QDXMatrixSlot {
public:
    using Array = int32_t[N];

    QDXMatrixSlot(const QDXMatrixSlot&) = delete;
    // Copies the entries (an unstored source makes this one read as the identity).
    QDXMatrixSlot& operator=(const QDXMatrixSlot& other) {
        if (this == &other) return *this;
        if (const Block* from = other.Peek()) {
            Store() = *from;
        } else if (Block* block = Peek()) {
            *block = kIdentity;
        }
        return *this;
    }
    // Exchanges the entries, each slot keeping its storage: a sub-editor bound
    // to a stored matrix's entries stays bound to this slot. A side not yet
    // stored is stored first when the other one is (an allocation failure
    // inside this noexcept exchange ends the program).
    void ExchangeEntries(QDXMatrixSlot& other) noexcept {
        if (Peek() == nullptr && other.Peek() == nullptr) return;
        std::swap(Store(), other.Store());
    }

    static constexpr uint32_t size() noexcept { return N; }
    // Whether entries are stored (false: the slot reads as the identity).
    bool IsStored() const noexcept { return Peek() != nullptr; }
    // Whether the slot reads as its identity, stored or not.
    bool IsIdentity() const noexcept {
        const Block* block = Peek();
        return block == nullptr || std::memcmp(block->v, kIdentity.v, sizeof kIdentity.v) == 0;
    }
    void Reset() noexcept {
        if (Block* block = Peek()) *block = kIdentity;
    }

    Array& Get() { return Store().v; }
    const Array& Get() const noexcept {
        const Block* block = Peek();
        return block != nullptr ? block->v : kIdentity.v;
    }
    operator Array&() { return Get(); }
    operator const Array&() const noexcept { return Get(); }
    int32_t& operator[](size_t i) { return Get()[i]; }
    const int32_t& operator[](size_t i) const noexcept { return Get()[i]; }
    int32_t* begin() { return Get(); }
    int32_t* end() { return Get() + N; }
    const int32_t* begin() const noexcept { return Get(); }
    const int32_t* end() const noexcept { return Get() + N; }

private:
    friend class QDXRareSlots;
    QDXMatrixSlot() noexcept = default;

    using Block = QDXMatrixEntries<N>;
    static constexpr Block MakeIdentity() {
        Block b{};
        Identity::Make(b.v);
        return b;
    }
    static constexpr Block kIdentity = MakeIdentity();

    Block* Peek() const noexcept {
        const QDXRareBlock* block = QDXRareHolder::Of(this).Peek();
        return block != nullptr ? (block->*Identity::kField).get() : nullptr;
    }
    Block& Store() {
        std::unique_ptr<Block>& entries = QDXRareHolder::Of(this).Make().*Identity::kField;
        if (entries == nullptr) entries = std::make_unique<Block>(kIdentity);
        return *entries;
    }
};

// The rarely used slots of a record under their member names: empty members
// in the first bytes of this class, over the holder of the one block they
// keep their contents in.
class QDXRareSlots {
public:
    // Number of entries of the three matrices (4 x 9, 6 x 7, 6 x 7).
    static constexpr uint32_t kColorExMatrixSize = 36;
    static constexpr uint32_t kMappingMatrixSize = 42;

    QDXRareSlots() noexcept = default;
    QDXRareSlots(const QDXRareSlots&) = delete;
    QDXRareSlots& operator=(const QDXRareSlots&) = delete;

    [[no_unique_address]] QDXListSlot<QDXForeachTargetInfo> Targets;  // at most 1000 from text
    [[no_unique_address]] QDXOutlineSlot Diagram;  // shape outline, built before drawing (made on first use)
    [[no_unique_address]] QDXGradationPointsSlot GradationPoints;  // at most 2000 from text
    [[no_unique_address]] QDXListSlot<uint32_t> GradationColors;  // one palette word per point; first GradationCount valid
    // Stored on first write; until then each reads as its identity.
    [[no_unique_address]] QDXMatrixSlot<kColorExMatrixSize, QDXColorExIdentity> ColorExMatrix;  // 4 rows of 9
    [[no_unique_address]] QDXMatrixSlot<kMappingMatrixSize, QDXXYIdentity> XYMatrix;            // 6 rows of 7
    [[no_unique_address]] QDXMatrixSlot<kMappingMatrixSize, QDXRAIdentity> RAMatrix;            // 6 rows of 7
    // Stored on first non-empty write; until then each reads as empty.
    [[no_unique_address]] QDXStringSlot SourceName;
    [[no_unique_address]] QDXStringSlot FontSpec;  // as written
    [[no_unique_address]] QDXStringSlot Text;      // unescaped
    [[no_unique_address]] QDXTemplateNamesSlot TemplateNames;  // stored on first write; until then four empty names

    // The block the members above keep their contents in (or the source name
    // alone, while nothing else was written).
    QDXRareHolder Rare;

protected:
    // Every slot back to its reset value (the outline too), storage kept.
    void ResetRare() noexcept;
    // Every slot but the outline copied from other.
    void CopyRareFrom(const QDXRareSlots& other);
    // Every slot but the outline exchanged with other; stored matrices keep
    // their storage (their entries are exchanged).
    void SwapRare(QDXRareSlots& other) noexcept;

private:
    // Whether any slot but the outline reads other than its reset value.
    bool HoldsValues() const noexcept;
};

// The scalar slots of a factor (every numeric and flag slot, matrices and
// strings apart), keyed by the stored index of factor_fields. A factor holds
// a few of its 55 scalars at most, so the store keeps only the slots written
// with a value other than their reset value: a presence mask and the values
// of the present slots packed in slot order, four bytes each (a double takes
// two), on the heap. A slot not present reads as its reset value; a write of
// the reset value to a slot not present stores nothing.
//
// Raw pointers: a packed value moves whenever a slot before it is added, so
// the store hands out addresses only once pinned: Pin() spreads every value
// into a block of fixed layout (the record's slots at natural alignment, the
// groups of factor_fields contiguous, e.g. Color1..Color4 one uint32_t[4]),
// and a pinned store stays pinned with its addresses fixed until it is
// destroyed or Unpin() is called. Reset, copy and swap keep a pinned store's
// addresses (they change values, not storage).
class QDXValueStore {
public:
    static constexpr uint32_t kCount = factor_fields::kStoredCount;

    QDXValueStore() noexcept = default;
    ~QDXValueStore() { FreeData(); }
    QDXValueStore(const QDXValueStore&) = delete;
    QDXValueStore& operator=(const QDXValueStore&) = delete;

    template <class T>
    T Read(uint32_t i) const noexcept {
        return FromBits<T>(ReadBits(i));
    }
    template <class T>
    void Write(uint32_t i, T value) {
        WriteBits(i, ToBits(value));
    }
    // The value's address, pinning the store.
    template <class T>
    T* Address(uint32_t i) {
        Pin();
        return reinterpret_cast<T*>(static_cast<unsigned char*>(m_data) + kLayout.offset[i]);
    }

    // Room for `cells` more cells than the stored slots take (a double two,
    // every other slot one), so that a parse writing its slots one at a time
    // allocates once; ShrinkToFit then gives the unused cells back. Nothing
    // for a pinned store.
    void ReserveMore(uint32_t cells) {
        if (!m_pinned && UsedCells() + cells > m_capacity) Resize(UsedCells() + cells);
    }
    void ShrinkToFit() noexcept;
    // As WriteBits(slots[k], bits[k]) for k = 0 .. n-1 (a later write of a
    // slot wins), with the new slots put in at once: the cells are laid out
    // once, in one allocation of the size they take when the store needs more.
    // With arena, a store holding no cells yet takes them from the arena (a
    // document's reader puts the values of the records it places in its
    // arena there too, as tightly as the records: a heap block costs a header
    // and a rounding as large as the few values of a typical factor). Such
    // cells are never freed; a later growth moves the values to the heap,
    // and so does a swap with another store, so that only records of the
    // arena's owner ever point into it.
    void WriteMany(const uint8_t* slots, const uint64_t* bits, uint32_t n, CBlockArena* arena = nullptr);
    // Whether the cells lie in an arena (WriteMany).
    bool IsInArena() const noexcept { return m_inArena; }

    // Every slot back to its reset value; the storage is kept.
    void ResetValues() noexcept;
    void CopyFrom(const QDXValueStore& other);
    // Exchanges the values; a pinned side keeps its addresses (the other side
    // is then pinned too).
    void Swap(QDXValueStore& other) noexcept;

    void Pin();
    // Back to the packed form; every address handed out becomes invalid.
    void Unpin();
    bool IsPinned() const noexcept { return m_pinned; }
    // Whether slot i holds a value of its own (pinned: always).
    bool IsStored(uint32_t i) const noexcept { return m_pinned || (m_mask >> i & 1) != 0; }
    // Heap bytes the values take.
    size_t HeapBytes() const noexcept {
        return m_data == nullptr || m_inArena ? 0 : m_pinned ? kPinnedBytes : m_capacity * 4u;
    }

    // A value as the store keeps it: doubles by their 64 bits, the others
    // widened to 32 bits.
    template <class T>
    static uint64_t ToBits(T value) noexcept {
        if constexpr (std::is_same_v<T, double>) {
            return std::bit_cast<uint64_t>(value);
        } else if constexpr (std::is_same_v<T, int32_t>) {
            return uint32_t(value);
        } else {
            return uint64_t(value);
        }
    }
    template <class T>
    static T FromBits(uint64_t bits) noexcept {
        if constexpr (std::is_same_v<T, double>) {
            return std::bit_cast<double>(bits);
        } else if constexpr (std::is_same_v<T, bool>) {
            return bits != 0;
        } else {
            return T(bits);
        }
    }

    uint64_t ReadBits(uint32_t i) const noexcept {
        if (m_pinned) return PinnedBits(i);
        const uint64_t bit = uint64_t(1) << i;
        if ((m_mask & bit) == 0) return kLayout.reset[i];
        const uint32_t* cell = static_cast<const uint32_t*>(m_data) + Position(i);
        if ((kWide & bit) == 0) return *cell;
        uint64_t v;
        std::memcpy(&v, cell, 8);
        return v;
    }
    void WriteBits(uint32_t i, uint64_t bits) {
        if (m_pinned) {
            SetPinnedBits(i, bits);
            return;
        }
        const uint64_t bit = uint64_t(1) << i;
        if ((m_mask & bit) != 0) {
            uint32_t* cell = static_cast<uint32_t*>(m_data) + Position(i);
            if ((kWide & bit) == 0)
                *cell = uint32_t(bits);
            else
                std::memcpy(cell, &bits, 8);
            return;
        }
        if (bits != kLayout.reset[i]) Insert(i, bits);
    }

    // Per slot: its size, its offset in the pinned block, its reset value.
    struct Layout {
        uint8_t size[kCount];
        uint16_t offset[kCount];
        uint64_t reset[kCount];
    };
    static const Layout kLayout;
    static constexpr uint32_t kPinnedBytes = 256;
    static constexpr Layout MakeLayout() noexcept;

private:
    // The doubles (Real1..Real12): two cells each.
    static constexpr uint64_t kWide = ((uint64_t(1) << 12) - 1) << factor_fields::StoredIndex(factor_fields::Real[0]);

    // Bits set, by the bit-parallel sum: without a population-count
    // instruction in the target, std::popcount is a library call, and every
    // read of a stored slot counts.
    static constexpr uint32_t Count(uint64_t x) noexcept {
        x = x - ((x >> 1) & 0x5555555555555555u);
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return uint32_t((x * 0x0101010101010101u) >> 56);
    }
    // Cells before slot i: one per present slot, two for a double.
    uint32_t Position(uint32_t i) const noexcept {
        const uint64_t below = m_mask & ((uint64_t(1) << i) - 1);
        return Count(below) + Count(below & kWide);
    }
    uint32_t UsedCells() const noexcept { return m_used; }
    uint64_t PinnedBits(uint32_t i) const noexcept;
    void SetPinnedBits(uint32_t i, uint64_t bits) noexcept;
    void Insert(uint32_t i, uint64_t bits);
    void Resize(uint32_t cells);

    // Frees the cells or the pinned block, unless the arena holds them.
    void FreeData() noexcept {
        if (!m_inArena) std::free(m_data);
    }
    // The cells moved to a heap block of `cells` (at least the used ones).
    void MoveToHeap(uint32_t cells);

    uint64_t m_mask = 0;        // packed: the slots present
    void* m_data = nullptr;     // packed: the cells (capacity m_capacity); pinned: the block
    uint8_t m_capacity = 0;     // cells (at most 67 are ever needed)
    bool m_inArena = false;     // packed: the cells belong to an arena (never pinned then)
    bool m_pinned = false;
    uint8_t m_used = 0;         // packed: the cells the present slots take (at most 67)
};

// Sizes and reset values of the stored slots group by group; the pinned
// offsets follow at natural alignment.
constexpr QDXValueStore::Layout QDXValueStore::MakeLayout() noexcept {
    Layout l{};
    uint32_t i = 0;
    auto add = [&](uint8_t size, uint64_t reset) {
        l.size[i] = size;
        l.reset[i] = reset;
        ++i;
    };
    auto real = [](double v) { return std::bit_cast<uint64_t>(v); };
    add(4, 0);                                              // Options
    for (uint64_t v : {0u, 0u, 0u, 360u, 256u, 256u}) add(4, v);  // SpaceParam1..RangeParam3
    for (int k = 0; k < 4; ++k) add(1, 255);                // Alpha, ByteParam1..3
    for (int k = 0; k < 8; ++k) add(4, 0);                  // Color1..4, ColorRef1..4
    for (int axis = 0; axis < 2; ++axis)
        for (uint64_t v : {0u, 0u, 0u, 1u, 0u}) add(4, v);  // X1..X5, Y1..Y5
    add(4, 16);                                             // Width
    add(4, 0);                                              // RefNumber1
    add(4, 0);                                              // RefNumber2
    add(4, 0);                                              // ForeachFirst
    add(4, 0xFFFFFFFFu);                                    // ForeachLast: -1
    for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 10000.0}) add(8, real(v));  // Real1..12
    for (uint64_t v : {0x01010101u, 0x7777u, 0u, 0u, 0u, 256u}) add(4, v);  // IntParam1..6
    add(4, 0);                                              // GradationCount
    add(1, 0);                                              // CurveFlag
    add(1, 1);                                              // Enabled
    uint32_t offset = 0;
    for (uint32_t k = 0; k < kCount; ++k) {
        offset = (offset + l.size[k] - 1) / l.size[k] * l.size[k];
        l.offset[k] = uint16_t(offset);
        offset += l.size[k];
    }
    return l;
}
inline constexpr QDXValueStore::Layout QDXValueStore::kLayout = QDXValueStore::MakeLayout();
static_assert(QDXValueStore::kLayout.offset[QDXValueStore::kCount - 1] < QDXValueStore::kPinnedBytes);

class QDXFactorValues;

// A member of the record standing for one stored slot: it reads and writes
// like the plain member of type T it replaces (conversion, assignment, the
// compound assignments, increments), and &member gives a T* into the pinned
// store. It holds nothing (all of a record's slot members share one address)
// and cannot be copied, so `auto v = f.X1` does not compile: take the value
// type (`int32_t v = f.X1`).
template <factor_fields::Slot Handle>
class QDXValue {
public:
    using Type = typename decltype(Handle)::Type;
    static constexpr uint32_t kIndex = Handle.Index();

    QDXValue() noexcept = default;
    QDXValue(const QDXValue&) = delete;
    QDXValue& operator=(const QDXValue& other) {
        Set(other.Get());
        return *this;
    }

    Type Get() const noexcept;
    void Set(Type value);
    operator Type() const noexcept { return Get(); }
    QDXValue& operator=(Type value) {
        Set(value);
        return *this;
    }
    Type* operator&();

    template <class U>
    QDXValue& operator+=(U v) {
        Set(Type(Get() + v));
        return *this;
    }
    template <class U>
    QDXValue& operator-=(U v) {
        Set(Type(Get() - v));
        return *this;
    }
    template <class U>
    QDXValue& operator*=(U v) {
        Set(Type(Get() * v));
        return *this;
    }
    template <class U>
    QDXValue& operator/=(U v) {
        Set(Type(Get() / v));
        return *this;
    }
    template <class U>
    QDXValue& operator|=(U v) {
        Set(Type(Get() | v));
        return *this;
    }
    template <class U>
    QDXValue& operator&=(U v) {
        Set(Type(Get() & v));
        return *this;
    }
    template <class U>
    QDXValue& operator^=(U v) {
        Set(Type(Get() ^ v));
        return *this;
    }
    QDXValue& operator++() {
        Set(Type(Get() + 1));
        return *this;
    }
    QDXValue& operator--() {
        Set(Type(Get() - 1));
        return *this;
    }
    Type operator++(int) {
        const Type old = Get();
        Set(Type(old + 1));
        return old;
    }
    Type operator--(int) {
        const Type old = Get();
        Set(Type(old - 1));
        return old;
    }

private:
    const QDXFactorValues& Owner() const noexcept;
    QDXFactorValues& Owner() noexcept;
};

// Calls fill(T&) on target: a plain T directly, a slot member through a copy
// of its value that is stored back afterwards whatever fill returned (as if
// the slot itself had been filled, partial writes included). Helpers that
// fill values through references take slot members so.
template <class T, class V, class Fill>
decltype(auto) FillValue(V& target, Fill fill) {
    if constexpr (std::is_same_v<V, T>) {
        return fill(target);
    } else {
        static_assert(std::is_same_v<typename V::Type, T>, "a slot of another type");
        T value = target;
        auto result = fill(value);
        target = value;
        return result;
    }
}

// The scalar slots of the record under their member names: empty members,
// all at offset 0 of this class, over the one value store they reach through
// their own address.
class QDXFactorValues {
public:
#define QDX_VALUE(name) [[no_unique_address]] QDXValue<factor_fields::slots::name> name;
    QDX_VALUE(GradationCount)
    QDX_VALUE(Options)  // option bits, or a whole number, per kind
    QDX_VALUE(SpaceParam1)
    QDX_VALUE(SpaceParam2)
    QDX_VALUE(SpaceParam3)
    QDX_VALUE(RangeParam1)
    QDX_VALUE(RangeParam2)
    QDX_VALUE(RangeParam3)
    QDX_VALUE(Alpha)
    QDX_VALUE(ByteParam1)
    QDX_VALUE(ByteParam2)
    QDX_VALUE(ByteParam3)
    QDX_VALUE(Color1)
    QDX_VALUE(Color2)
    QDX_VALUE(Color3)
    QDX_VALUE(Color4)
    QDX_VALUE(ColorRef1)  // 0: Color1 is a direct colour; else the palette reference supplying it
    QDX_VALUE(ColorRef2)
    QDX_VALUE(ColorRef3)
    QDX_VALUE(ColorRef4)
    QDX_VALUE(X1)
    QDX_VALUE(X2)
    QDX_VALUE(X3)
    QDX_VALUE(X4)
    QDX_VALUE(X5)
    QDX_VALUE(Y1)
    QDX_VALUE(Y2)
    QDX_VALUE(Y3)
    QDX_VALUE(Y4)
    QDX_VALUE(Y5)
    QDX_VALUE(Width)
    QDX_VALUE(RefNumber1)  // position of another factor in a factor list, from 0
    QDX_VALUE(RefNumber2)
    QDX_VALUE(ForeachFirst)
    QDX_VALUE(ForeachLast)
    QDX_VALUE(CurveFlag)
    QDX_VALUE(Enabled)  // false when the factor's text began with "!"
    QDX_VALUE(Real1)
    QDX_VALUE(Real2)
    QDX_VALUE(Real3)
    QDX_VALUE(Real4)
    QDX_VALUE(Real5)
    QDX_VALUE(Real6)
    QDX_VALUE(Real7)
    QDX_VALUE(Real8)
    QDX_VALUE(Real9)
    QDX_VALUE(Real10)
    QDX_VALUE(Real11)
    QDX_VALUE(Real12)
    QDX_VALUE(IntParam1)
    QDX_VALUE(IntParam2)
    QDX_VALUE(IntParam3)
    QDX_VALUE(IntParam4)
    QDX_VALUE(IntParam5)
    QDX_VALUE(IntParam6)
#undef QDX_VALUE

    // The store itself (the members above read and write it).
    [[no_unique_address]] QDXValueStore Values;
    // The factor's kind, 0 for none; here so that it takes the store's spare
    // bytes rather than a word of its own in the record.
    uint32_t Kind;

    // A stored field by its handle, for tables that name slots.
    template <class T>
    T Get(factor_fields::Slot<T> slot) const noexcept {
        return Values.Read<T>(slot.Index());
    }
    template <class T>
    void Set(factor_fields::Slot<T> slot, T value) {
        Values.Write<T>(slot.Index(), value);
    }
};

template <factor_fields::Slot Handle>
inline const QDXFactorValues& QDXValue<Handle>::Owner() const noexcept {
    // Every slot member sits at offset 0 of QDXFactorValues (checked in
    // QDXFactor.cpp), so its address is the owner's.
    return *reinterpret_cast<const QDXFactorValues*>(this);
}
template <factor_fields::Slot Handle>
inline QDXFactorValues& QDXValue<Handle>::Owner() noexcept {
    return *reinterpret_cast<QDXFactorValues*>(this);
}
template <factor_fields::Slot Handle>
inline typename QDXValue<Handle>::Type QDXValue<Handle>::Get() const noexcept {
    return Owner().Values.template Read<Type>(kIndex);
}
template <factor_fields::Slot Handle>
inline void QDXValue<Handle>::Set(Type value) {
    Owner().Values.template Write<Type>(kIndex, value);
}
template <factor_fields::Slot Handle>
inline typename QDXValue<Handle>::Type* QDXValue<Handle>::operator&() {
    return Owner().Values.template Address<Type>(kIndex);
}

// The name every factor carries, "<objectName>?<index>". All factors of an
// object share one block holding the object's name, and a factor keeps only
// that block and its position: a loaded document holds hundreds of thousands
// of factors of long object names, and a text of their own for each would cost
// more than the factors themselves. The whole text is made the first time it
// is asked for (an error text, a dependency walk) and kept in the shared block
// with the texts of the object's other positions, so GetText stays valid while
// any factor holds the block. A name set as a whole (Assign) holds its own
// block. An object name too long for the document's object map to keep
// inline is interned by the map already (KeyIntern.h): the block points at
// that text, which lives as long as the process, instead of copying it. Not
// thread-safe, as the document is not: the first GetText writes.
class QDXFactorName {
public:
    QDXFactorName() noexcept = default;
    ~QDXFactorName() { Drop(); }
    QDXFactorName(const QDXFactorName& other) noexcept : m_bits(other.m_bits) { Hold(); }
    QDXFactorName& operator=(const QDXFactorName& other) noexcept {
        if (Block() != other.Block()) {
            Drop();
            m_bits = other.m_bits;
            Hold();
        }
        m_bits = other.m_bits;
        return *this;
    }
    friend void swap(QDXFactorName& a, QDXFactorName& b) noexcept { std::swap(a.m_bits, b.m_bits); }

    // objectName "?" index, sharing the object name of sibling (a factor of
    // the same object) or the one held already when the text is the same.
    void AssignObjectName(const char* objectName, int32_t index, const QDXFactorName* sibling = nullptr);
    // The name becomes text as it is.
    QDXFactorName& Assign(const char* text);
    // Empty again.
    void Clear() noexcept {
        Drop();
        m_bits = 0;
    }

    const char* GetText() const;
    int32_t GetLength() const noexcept;
    bool IsEmpty() const noexcept { return Block() == nullptr; }
    bool operator==(const char* text) const { return std::strcmp(GetText(), text) == 0; }

    // Whether the two names share the block of their object name (for tests).
    bool SharesObjectNameWith(const QDXFactorName& other) const noexcept {
        return Block() != nullptr && Block() == other.Block();
    }

private:
    // The whole texts made so far, by position: `made` entries (At), null
    // where not made yet, follow the count.
    struct Texts {
        size_t made;
    };
    static char** At(Texts* texts) noexcept { return reinterpret_cast<char**>(texts + 1); }
    // The object's name (or a whole name), its users, and the texts made so
    // far. Three words, so that the block of an interned name, one for each
    // object of a loaded document, takes the heap's smallest piece; a name's
    // own copy, when not interned, follows it (OwnText).
    struct Shared {
        uint32_t users;
        uint32_t length;
        Texts* texts;      // null until a whole text is asked for
        const char* name;  // NUL-terminated: an interned key, or OwnText
    };
    static char* OwnText(Shared* shared) noexcept { return reinterpret_cast<char*>(shared + 1); }
    // Positions up to this share the object name; a name beyond (never made
    // by a document's lists) holds its whole text.
    static constexpr int32_t kMaxSharedIndex = 65534;
    static constexpr int32_t kWhole = -1;
    // The block's address and the position share one word: a user-space
    // address fits in its low 48 bits (Make refuses a block above), the
    // position takes the top 16, all ones for kWhole.
    static constexpr uint32_t kPositionShift = 48;
    static constexpr uint64_t kAddressMask = (uint64_t(1) << kPositionShift) - 1;
    static constexpr uint32_t kWholeBits = 0xFFFF;
    static_assert(sizeof(uintptr_t) == sizeof(uint64_t) && uint32_t(kMaxSharedIndex) < kWholeBits);

    // A block holding text (length bytes); with intern, a long text is
    // shared with the interned keys instead of copied.
    static Shared* Make(const char* text, size_t length, bool intern);
    void Hold() noexcept {
        if (Shared* shared = Block()) ++shared->users;
    }
    void Drop() noexcept;

    // The block (null: the empty name) and the position, or kWhole: the
    // block's name is the whole text.
    Shared* Block() const noexcept { return reinterpret_cast<Shared*>(m_bits & kAddressMask); }
    int32_t Position() const noexcept {
        const uint32_t position = uint32_t(m_bits >> kPositionShift);
        return position == kWholeBits ? kWhole : int32_t(position);
    }
    void Set(Shared* shared, int32_t position) noexcept {
        const uint64_t bits = position == kWhole ? kWholeBits : uint32_t(position);
        m_bits = reinterpret_cast<uintptr_t>(shared) | bits << kPositionShift;
    }

    uintptr_t m_bits = 0;  // the empty name
};

class QDXFactor : public QDXFactorValues, public QDXRareSlots {
public:
    // Kind codes that the document itself acts on: factors that point at other
    // factors by position, name other objects in ghost and target lists, or
    // move by whole pixels.
    static constexpr uint32_t kFrameRefA = 12;
    static constexpr uint32_t kFrameRef = 112;
    static constexpr uint32_t kGhostFactor = 1101;
    static constexpr uint32_t kGhostObject = 1102;
    static constexpr uint32_t kTransform = 1104;
    static constexpr uint32_t kDiagramTransform = 1105;
    static constexpr uint32_t kDiagramTransform2 = 1106;
    static constexpr uint32_t kTargetList = 1110;
    static constexpr uint32_t kForeach = 1111;
    static constexpr uint32_t kSetMaskRef = 1115;
    static constexpr uint32_t kHomographyTransform = 1116;

    // The members built empty and every value slot at its reset value (a record
    // is never read before a reset, but a defined start costs nothing).
    QDXFactor();
    // Members go in reverse order of declaration (the containers free their
    // storage); nothing else to do.
    ~QDXFactor() = default;

    QDXFactor(const QDXFactor&) = delete;
    QDXFactor& operator=(const QDXFactor&) = delete;

    // Back to the reset state. Cheap on purpose: the path and target arrays and
    // the outline keep their storage for reuse, the strings their buffers; only
    // the gradation-point block is freed. GradationColors is left as it is: it is
    // read only up to GradationCount (0 now), and the gradient parser empties it
    // before it fills it.
    void Reset() noexcept;

    // Every slot but the shape outline (Diagram: built from the others before
    // drawing, never by a parse) copied from other, lists included.
    void CopyContentsFrom(const QDXFactor& other);
    // Every slot but the shape outline exchanged with other, without copying
    // the lists. Addresses a field or sub-editor may hold stay the factor's
    // own: pinned values (both sides are pinned then) and stored matrices
    // (their entries are exchanged) keep their storage.
    void SwapContents(QDXFactor& other) noexcept;

    // Fixes the addresses of the scalar slots until the factor is destroyed
    // (or UnpinValues): what binds a raw pointer to a slot (a numeric field,
    // factor_fields::IntSlot and its kin, &factor.X1) pins first. Reset,
    // CopyContentsFrom and SwapContents keep a pinned factor's addresses.
    void PinValues() { Values.Pin(); }
    // Back to the compact form: for a factor no field is bound to any more.
    void UnpinValues() { Values.Unpin(); }

    // Name := "<objectName>?<index>", the name every factor carries: its owning
    // object's name and its position in the factor list, from 0. With sibling
    // (another factor of the object) the object's name is held once for both.
    void AssignName(const char* objectName, int32_t index, const QDXFactor* sibling = nullptr) {
        Name.AssignObjectName(objectName, index, sibling != nullptr ? &sibling->Name : nullptr);
    }

    // Reads one factor text of the current vocabulary (formats 1.1 and 1.2)
    // into this record in place: true when a keyword matched and every argument
    // was accepted (Kind then holds its code); false otherwise, with Kind
    // unchanged. Defined with the factor vocabulary (document/vocabulary/).
    bool ParseText(const char* text);
    // Reads one factor text of the format-1.0 vocabulary (read only: such a
    // document is saved in the current format) into this record, which the
    // caller has reset and named: true when a keyword matched and every
    // argument was accepted. On false the record is partly written (Kind
    // still as it was) and the caller discards it. Defined with the legacy
    // vocabulary (document/legacy/).
    bool ParseLegacyText(const char* text);
    // Replaces out with the factor's text in format 1.2: true when written;
    // false, out unchanged, for a kind outside the vocabulary or a list element
    // that cannot be written. Defined with the factor vocabulary.
    bool WriteText(CStr_base<1024>& out) const;

    // ---- references between objects (the dependency walker) ----

    // Whether this factor, evaluated as a factor of object with templateArgs,
    // references name: directly, or through the factors a ghost or a Foreach
    // takes. With onlyEnabled a GhostObject looks only at enabled factors and a
    // Foreach only at the enabled target entries in its range.
    bool DependsOn(const char* name, CQDXCtrl& document, QDXObject& object, bool onlyEnabled,
                   QDXTemplateArgs templateArgs) const;
    // The relation invalidation uses: DependsOn with only enabled ghost factors
    // and target entries counting.
    bool DependsOnForInvalidate(const char* name, CQDXCtrl& document, QDXObject& object,
                                QDXTemplateArgs templateArgs) const;
    // Adds every name this factor references to map (value: this factor's Name
    // for a name added here), and transitively what the named objects reference.
    void CollectReferences(CMapSingle<const char*, 64, 32>& map, CQDXCtrl& document, QDXObject& object,
                           bool onlyEnabled, QDXTemplateArgs templateArgs) const;

    // ---- drawing ----

    // Builds the factor's shape outline into Diagram: the path kinds (1, 11,
    // 101, 111) from their start point and path list, scaled by (scaleX,
    // scaleY); the shape kinds 2-8, 10, 102-108, 110 from their fields through
    // the shape builders, scaled as they draw (coordinates by scaleX and
    // scaleY, widths by scaleThickness), so an outline always matches the
    // shape on the canvas. False for every other kind, for a shape its builder
    // refuses, and for a path node that cannot be read (then with a message).
    // Defined with the renderer (document/renderer/).
    bool BuildDiagram(double scaleX, double scaleY, double scaleThickness, CStr_base<64>* errorText);

    // ---- editor preview (document/renderer/PreviewCache.cpp) ----

    // True when what the factor puts on a canvas depends on the pixels below
    // it, so that it cannot be drawn alone on a transparent layer and laid
    // over the picture later.
    bool BreaksLayerCache() const;
    // False when the factor is the edited factor or reaches it through one of
    // its reference numbers (directly, or through the GhostFactor a number
    // names); ownerFactors is the list the numbers index.
    bool IsIndependentOf(CQDXCtrl& document, const QDXFactor* editedFactor,
                         const CArrayAuto<QDXFactor>& ownerFactors) const;

    // ---- editing ----

    // Moves the factor by (dx, dy) sixteenths of a pixel: shapes and paths by
    // that much, the other kinds by whole pixels (truncated toward zero).
    // Always true; invalidating is the caller's business.
    bool Translate(int32_t dx, int32_t dy);
    // Puts prefix in front of every object name this factor references (not
    // the reserved names; a GhostFactor's source too). Always true.
    bool PrefixReferences(const char* prefix);

    // ---- slots ----
    // The scalar slots (GradationCount, Options, ... IntParam6) and Kind are
    // the members of QDXFactorValues, kept in its value store; the rarely used
    // ones (Targets, Diagram, the gradation, the matrices, SourceName,
    // FontSpec, Text, TemplateNames) those of QDXRareSlots, kept in its block.
    QDXListSlot<QDXPath> Path;  // at most 10000 from text; made on first addition
    QDXFactorName Name;

private:
    void ResetValues() noexcept;
};
