#pragma once
// CArrayAuto<T>: the library's general-purpose array, with elements that never move.
//
// Elements are made in chunks (one array allocation per chunk) and stay where they
// were made until the whole array is emptied (FreeAll or destruction). The array
// keeps a separate index of element pointers: every reordering (removal, insertion,
// swap, sorting) rearranges only that index, so owners may hold plain pointers to
// elements across additions and removals.
//
// Removing an element does not destroy it: its slot moves past the elements in use
// and the same object, with its old content, is handed out by the next addition.
// Class-type elements are default-constructed once, when their chunk is made, and
// destroyed when their chunk goes; plain elements are never initialised by the array.
// A chunk is one allocation, its header and its elements together; GrowIn places
// one in a block arena instead of the heap (for arrays filled in bulk and freed
// together, such as a read document's factor lists).
//
// Two virtual hooks run when elements enter (OnAdd, which may refuse) and leave
// (OnRemove) use. By default they call the optional owner callbacks with the
// owner's 64-bit user value.
//
// Size: an array is six words (a vector object of a large document holds one,
// beside its hundred-odd factor records). The callbacks and the user value,
// which few arrays set, share one small block made on the first setting that
// is not the default; arrays moved from one another share it until one of them
// changes a setting. The chunks are listed newest first.
//
// Bad positions throw the position as uint32_t; a refused addition throws the
// requested count as uint32_t; GetLast on an empty array throws the int 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/containers/BlockArena.h"
#include "platform/PageMemory.h"

template <class T>
class CArrayAuto {
public:
    // (run of index slots, number of slots, user value, the array)
    using AddCallback = bool (*)(T** slots, uint32_t count, uint64_t user, CArrayAuto<T>* array);
    using RemoveCallback = void (*)(T** slots, uint32_t count, uint64_t user, CArrayAuto<T>* array);

    CArrayAuto() noexcept = default;

    CArrayAuto(const CArrayAuto&) = delete;
    CArrayAuto& operator=(const CArrayAuto&) = delete;

    // Moving hands over the elements, the index and the settings (growth step,
    // callbacks, user value); the source is left empty with its settings kept.
    CArrayAuto(CArrayAuto&& other) noexcept { TakeStorage(other); }

    CArrayAuto& operator=(CArrayAuto&& other) noexcept {
        if (this != &other) {
            FreeAll();
            TakeStorage(other);
        }
        return *this;
    }

    // Runs only the base remove hook (the user callback): a derived part is gone
    // by the time the base destructor runs.
    virtual ~CArrayAuto() {
        Release(false);
        DropHooks();
    }

    // --- settings, normally set once right after construction ---
    void SetGrowthStep(uint32_t step) noexcept { m_growthStep = step; }
    uint32_t GetGrowthStep() const noexcept { return m_growthStep; }
    // The first setting other than null or 0 may throw std::bad_alloc (the
    // settings' block), leaving the setting as it was.
    void SetAddCallback(AddCallback callback) {
        if (callback != GetAddCallback()) Settings().add = callback;
    }
    AddCallback GetAddCallback() const noexcept { return HooksOrNull() != nullptr ? HooksOrNull()->add : nullptr; }
    void SetRemoveCallback(RemoveCallback callback) {
        if (callback != GetRemoveCallback()) Settings().remove = callback;
    }
    RemoveCallback GetRemoveCallback() const noexcept {
        return HooksOrNull() != nullptr ? HooksOrNull()->remove : nullptr;
    }
    void SetUserValue(uint64_t value) {
        if (value != GetUserValue()) Settings().user = value;
    }
    uint64_t GetUserValue() const noexcept { return HooksOrNull() != nullptr ? HooksOrNull()->user : 0; }

    // --- state ---
    uint32_t GetCount() const noexcept { return m_count; }
    // Number of element objects made so far (the sum of all chunk sizes).
    uint32_t GetReserved() const noexcept { return m_reserved; }
    // Number of pointer slots in the index.
    uint32_t GetIndexSize() const noexcept { return m_indexSize; }

    // --- element access ---
    T* GetAt(uint32_t i) {
        if (i >= m_count) throw static_cast<uint32_t>(i);
        return m_index[i];
    }
    const T* GetAt(uint32_t i) const {
        if (i >= m_count) throw static_cast<uint32_t>(i);
        return m_index[i];
    }
    T* GetLast() {
        if (m_count == 0) throw 0;
        return m_index[m_count - 1];
    }
    const T* GetLast() const {
        if (m_count == 0) throw 0;
        return m_index[m_count - 1];
    }

    // The index slots of the elements in use, in array order: `for (T* e : array)`.
    // Null when nothing was ever made. Reordering the slots in place (for example
    // sorting them) is allowed; writing other pointers into them is not.
    T** GetIndex() noexcept { return m_index; }
    T* const* GetIndex() const noexcept { return m_index; }
    T** begin() noexcept { return m_index; }
    T** end() noexcept { return m_index + m_count; }
    const T* const* begin() const noexcept { return m_index; }
    const T* const* end() const noexcept { return m_index + m_count; }

    // --- growth and addition ---

    // Makes sure at least n element objects exist; Count does not change.
    void Grow(uint32_t n) {
        if (m_reserved >= n) return;
        uint32_t k = n - m_reserved;
        if (k < m_growthStep) k = m_growthStep;
        AddChunk(k, nullptr);
        if (uint64_t(m_growthStep) * 10 < m_reserved) m_growthStep *= 5;
    }

    // Grow, with the elements made in one chunk of exactly the missing number
    // and that chunk (and a first index) placed in arena. The array never frees
    // arena memory: FreeAll and destruction destroy the chunk's elements and
    // leave the memory to the arena, which must outlive them (see
    // BlockArena.h). The growth step is not changed.
    void GrowIn(uint32_t n, CBlockArena& arena) {
        if (m_reserved >= n) return;
        AddChunk(n - m_reserved, &arena);
    }

    // Makes at least n elements in use; never shrinks. Returns the new Count.
    // A refusing add hook throws n; chunks made before the refusal stay.
    uint32_t SetCount(uint32_t n) {
        if (m_reserved < n)
            Grow(n);
        else if (m_count >= n)
            return m_count;
        if (!OnAdd(m_index + m_count, n - m_count)) throw static_cast<uint32_t>(n);
        m_count = n;
        return n;
    }

    // Appends one element and returns it. A refusing add hook throws Count + 1.
    T* AddNew() {
        if (m_count == UINT32_MAX) throw std::bad_alloc();
        const uint32_t old = m_count;
        SetCount(old + 1);
        return m_index[old];
    }

    // Adds one element at position i (i == Count appends); later ones move up.
    T* InsertAt(uint32_t i) {
        if (i > m_count) throw static_cast<uint32_t>(i);
        AddNew();
        const uint32_t last = m_count - 1;
        if (i != last) {
            T* added = m_index[last];
            std::memmove(m_index + i + 1, m_index + i, sizeof(T*) * (last - i));
            m_index[i] = added;
        }
        return m_index[i];
    }

    // --- removal ---

    // Removes the element at i keeping the order of the rest; returns the new Count.
    uint32_t RemoveAt(uint32_t i) {
        if (i >= m_count) throw static_cast<uint32_t>(i);
        T* removed = m_index[i];
        const uint32_t last = m_count - 1;
        std::memmove(m_index + i, m_index + i + 1, sizeof(T*) * (last - i));
        m_index[last] = removed;
        m_count = last;
        OnRemove(m_index + last, 1);
        return m_count;
    }

    // Removes the element at i by moving the last element into its place;
    // returns the new Count.
    uint32_t RemoveAtSwap(uint32_t i) {
        if (i >= m_count) throw static_cast<uint32_t>(i);
        const uint32_t last = m_count - 1;
        m_count = last;
        T* removed = m_index[i];
        m_index[i] = m_index[last];
        m_index[last] = removed;
        OnRemove(m_index + last, 1);
        return m_count;
    }

    void Swap(uint32_t i, uint32_t j) {
        if (i >= m_count) throw static_cast<uint32_t>(i);
        if (j >= m_count) throw static_cast<uint32_t>(j);
        T* t = m_index[i];
        m_index[i] = m_index[j];
        m_index[j] = t;
    }

    // Count becomes n (not above Count): the elements from position n on leave
    // use, as RemoveAll does for all of them.
    void RemoveFrom(uint32_t n) {
        if (n > m_count) throw static_cast<uint32_t>(n);
        const uint32_t old = m_count;
        m_count = n;
        OnRemove(m_index + n, old - n);
    }

    // Count becomes 0; the elements, chunks and index stay for reuse.
    void RemoveAll() {
        const uint32_t old = m_count;
        m_count = 0;
        OnRemove(m_index, old);
    }

    // Empties the array and gives back all storage. Growth step, callbacks and
    // user value stay, so the array can be filled again.
    void FreeAll() { Release(true); }

    // --- hooks, overridable by derived arrays ---

    // The slots are about to come into use; returning false refuses the addition.
    virtual bool OnAdd(T** slots, uint32_t count) {
        const Hooks* hooks = HooksOrNull();
        if (hooks == nullptr || hooks->add == nullptr) return true;
        return hooks->add(slots, count, hooks->user, this);
    }

    // The slots have just left use.
    virtual void OnRemove(T** slots, uint32_t count) {
        const Hooks* hooks = HooksOrNull();
        if (hooks != nullptr && hooks->remove != nullptr) hooks->remove(slots, count, hooks->user, this);
    }

private:
    // The callbacks and the user value, shared by arrays moved from one
    // another (users counts them) and copied before a change.
    struct Hooks {
        AddCallback add = nullptr;
        RemoveCallback remove = nullptr;
        uint64_t user = 0;
        uint32_t users = 1;
    };

    // This array's own block of settings, made or unshared first.
    Hooks& Settings() {
        Hooks* hooks = HooksOrNull();
        if (hooks == nullptr) {
            hooks = new Hooks;
            SetHooks(hooks);
        } else if (hooks->users > 1) {
            Hooks* own = new Hooks{hooks->add, hooks->remove, hooks->user, 1};
            --hooks->users;
            SetHooks(hooks = own);
        }
        return *hooks;
    }
    void DropHooks() noexcept {
        Hooks* hooks = HooksOrNull();
        if (hooks != nullptr && --hooks->users == 0) delete hooks;
        SetHooks(nullptr);
    }

    // The settings' block and the flag telling that the index belongs to an
    // arena share one word: the block's address leaves its low bit free.
    static constexpr uintptr_t kIndexInArena = 1;
    static_assert(alignof(Hooks) > kIndexInArena);
    Hooks* HooksOrNull() const noexcept { return reinterpret_cast<Hooks*>(m_hooksAndFlag & ~kIndexInArena); }
    void SetHooks(Hooks* hooks) noexcept {
        m_hooksAndFlag = reinterpret_cast<uintptr_t>(hooks) | (m_hooksAndFlag & kIndexInArena);
    }
    bool IndexInArena() const noexcept { return (m_hooksAndFlag & kIndexInArena) != 0; }
    void SetIndexInArena(bool inArena) noexcept {
        m_hooksAndFlag = (m_hooksAndFlag & ~kIndexInArena) | (inArena ? kIndexInArena : 0);
    }

    // A chunk is one piece of memory: this header, then its elements.
    struct Chunk {
        Chunk* next;
        uint32_t size;
        bool inArena;  // the memory belongs to an arena
        bool inPages;  // whole pages of their own (CommitLargePages)

        T* Elements() noexcept { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + kElementsOffset); }
    };
    static constexpr size_t kElementsOffset = (sizeof(Chunk) + alignof(T) - 1) / alignof(T) * alignof(T);
    static constexpr size_t kChunkAlign = alignof(T) > alignof(Chunk) ? alignof(T) : alignof(Chunk);

    static void* AllocateHeap(size_t bytes) {
        if constexpr (kChunkAlign > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return ::operator new(bytes, std::align_val_t(kChunkAlign));
        else
            return ::operator new(bytes);
    }
    static void FreeHeap(void* p) noexcept {
        if constexpr (kChunkAlign > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(p, std::align_val_t(kChunkAlign));
        else
            ::operator delete(p);
    }

    // A chunk this large takes whole pages of its own, aligned so that huge
    // pages can back it: filling it (the objects of a large document, the rows
    // of a long list) then costs a page fault per 2 MB instead of one per page.
    static constexpr size_t kPagesChunkBytes = size_t(2) << 20;
    static size_t ChunkBytes(uint32_t k) noexcept { return kElementsOffset + sizeof(T) * size_t(k); }
    static void FreeChunk(Chunk* c) noexcept {
        if (c->inPages)
            platform::ReleasePages(c, ChunkBytes(c->size));
        else if (!c->inArena)
            FreeHeap(c);
    }

    // Makes a chunk of k default-initialised elements (from arena when given,
    // else the heap), grows the index when needed and puts the new elements
    // in it after the old ones. On failure nothing has changed.
    void AddChunk(uint32_t k, CBlockArena* arena) {
        const uint64_t newReserved = uint64_t(m_reserved) + k;
        if (newReserved > UINT32_MAX || k > (SIZE_MAX - kElementsOffset) / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = ChunkBytes(k);
        const bool inPages = arena == nullptr && bytes >= kPagesChunkBytes;
        void* memory;
        if (arena != nullptr) {
            memory = arena->Allocate(bytes, kChunkAlign);
        } else if (inPages) {
            memory = platform::CommitLargePages(bytes);
            if (memory == nullptr) throw std::bad_alloc();
        } else {
            memory = AllocateHeap(bytes);
        }
        Chunk* const c = ::new (memory) Chunk{nullptr, k, arena != nullptr, inPages};
        T* const elements = c->Elements();
        uint32_t made = 0;
        try {
            for (; made < k; ++made) ::new (static_cast<void*>(elements + made)) T;
            if (newReserved > m_indexSize) GrowIndex(newReserved, arena);
        } catch (...) {
            DestroyElements(elements, made);
            FreeChunk(c);
            throw;
        }

        c->next = m_firstChunk;
        m_firstChunk = c;

        T** slot = m_index + m_reserved;
        for (uint32_t e = 0; e < k; ++e) slot[e] = elements + e;
        m_reserved = static_cast<uint32_t>(newReserved);
    }

    // An index of at least `needed` slots holding the old slots. The index at
    // least doubles, so that filling an array one element at a time copies
    // each slot a bounded number of times; a first index fits its first chunk
    // exactly, so an array that stays small (the common case) pays for no
    // slots it never uses. Only a first index goes in an arena: a later one
    // would leave the old one behind there.
    void GrowIndex(uint64_t needed, CBlockArena* arena) {
        uint64_t slots = uint64_t(m_indexSize) * 2;
        if (slots < needed) slots = needed;
        if (slots > UINT32_MAX) slots = UINT32_MAX;
        T** index;
        bool inArena = false;
        if (arena != nullptr && m_index == nullptr) {
            index = static_cast<T**>(arena->Allocate(sizeof(T*) * size_t(slots), alignof(T*)));
            inArena = true;
        } else {
            index = new T*[slots];
        }
        if (m_reserved != 0) std::memcpy(index, m_index, sizeof(T*) * m_reserved);
        FreeIndex();
        m_index = index;
        m_indexSize = static_cast<uint32_t>(slots);
        SetIndexInArena(inArena);
    }

    void FreeIndex() noexcept {
        if (!IndexInArena()) delete[] m_index;
        m_index = nullptr;
        SetIndexInArena(false);
    }

    static void DestroyElements(T* elements, uint32_t count) noexcept {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (uint32_t e = 0; e < count; ++e) elements[e].~T();
        }
    }

    void Release(bool virtualHook) {
        const uint32_t old = m_count;
        m_count = 0;
        if (virtualHook)
            OnRemove(m_index, old);
        else
            CArrayAuto::OnRemove(m_index, old);
        FreeIndex();
        m_indexSize = 0;
        Chunk* c = m_firstChunk;
        m_firstChunk = nullptr;
        m_reserved = 0;
        while (c != nullptr) {
            Chunk* next = c->next;
            DestroyElements(c->Elements(), c->size);
            FreeChunk(c);
            c = next;
        }
    }

    void TakeStorage(CArrayAuto& other) noexcept {
        m_reserved = other.m_reserved;
        m_count = other.m_count;
        m_indexSize = other.m_indexSize;
        m_growthStep = other.m_growthStep;
        m_firstChunk = other.m_firstChunk;
        m_index = other.m_index;
        SetIndexInArena(other.IndexInArena());
        if (other.HooksOrNull() != HooksOrNull()) {
            DropHooks();
            SetHooks(other.HooksOrNull());
            if (HooksOrNull() != nullptr) ++HooksOrNull()->users;
        }
        other.m_reserved = 0;
        other.m_count = 0;
        other.m_indexSize = 0;
        other.m_firstChunk = nullptr;
        other.m_index = nullptr;
        other.SetIndexInArena(false);
    }

    uint32_t m_reserved = 0;
    uint32_t m_count = 0;
    uint32_t m_indexSize = 0;
    uint32_t m_growthStep = 10;
    Chunk* m_firstChunk = nullptr;  // the newest chunk; each links to the one made before
    T** m_index = nullptr;
    // HooksOrNull (null: no callbacks, user value 0) and IndexInArena.
    uintptr_t m_hooksAndFlag = 0;
};
