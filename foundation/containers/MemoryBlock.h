#pragma once
// CMemoryBlock<T>: owns one heap buffer of T together with its element count.
//
// The buffer is one array allocation: class-type elements are default-constructed,
// plain elements are left uninitialised. Every failure of Alloc, including a call
// while a buffer is already held, is reported as std::bad_alloc and leaves the
// block as it was.
//
// In sanitizer builds (OC_ASAN_POOLS) a large buffer of plain elements is not
// given back when freed but kept, poisoned, and handed out again to the next
// Alloc of exactly its size, oldest first. The sanitizer's allocator maps every
// large block afresh and unmaps it when freed, so a program that makes and drops
// the same window caches and sprites over and over spent a large share of its
// run in page faults and unmapping there; an ordinary allocator keeps such
// blocks. A use after free still reports: the kept block stays poisoned until
// it is handed out again, as a freed block stays in the sanitizer's quarantine.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#if defined(OC_ASAN_POOLS)
namespace detail {
// Blocks from this size on are kept when freed (the sanitizer's allocator maps
// blocks above 128 KB on their own).
inline constexpr size_t kRecycledBlockMinBytes = size_t(128) << 10;
// A kept block of exactly `bytes` bytes, unpoisoned, or null when none is kept.
void* TakeRecycledBlock(size_t bytes) noexcept;
// Keeps a block from operator new[] of `bytes` bytes, poisoned, or frees it.
void RecycleBlock(void* block, size_t bytes) noexcept;
}  // namespace detail
#endif

template <class T>
class CMemoryBlock {
public:
    CMemoryBlock() noexcept = default;

    CMemoryBlock(const CMemoryBlock&) = delete;
    CMemoryBlock& operator=(const CMemoryBlock&) = delete;

    CMemoryBlock(CMemoryBlock&& other) noexcept : m_buffer(other.m_buffer), m_count(other.m_count) {
        other.m_buffer = nullptr;
        other.m_count = 0;
    }
    CMemoryBlock& operator=(CMemoryBlock&& other) noexcept {
        if (this != &other) {
            Free();
            m_buffer = other.m_buffer;
            m_count = other.m_count;
            other.m_buffer = nullptr;
            other.m_count = 0;
        }
        return *this;
    }

    virtual ~CMemoryBlock() { Delete(m_buffer, m_count); }

    // Makes a buffer of n elements and returns it.
    T* Alloc(uint32_t n) {
        if (m_buffer != nullptr) throw std::bad_alloc();
        T* p = nullptr;
#if defined(OC_ASAN_POOLS)
        if constexpr (kRecyclable) {
            if (size_t(n) * sizeof(T) >= detail::kRecycledBlockMinBytes)
                p = static_cast<T*>(detail::TakeRecycledBlock(size_t(n) * sizeof(T)));
        }
#endif
        if (p == nullptr) {
            try {
                p = new T[n];
            } catch (...) {
                throw std::bad_alloc();
            }
        }
        m_buffer = p;
        m_count = n;
        return p;
    }

    // Destroys the elements and frees the buffer; nothing when none is held.
    void Free() noexcept {
        if (m_buffer == nullptr) return;
        T* p = m_buffer;
        const uint32_t n = m_count;
        m_count = 0;
        m_buffer = nullptr;
        Delete(p, n);
    }

    T* GetBuffer() noexcept { return m_buffer; }
    const T* GetBuffer() const noexcept { return m_buffer; }
    uint32_t GetCount() const noexcept { return m_count; }

private:
    // Plain elements in storage of operator new[]'s own alignment: new T[n] is
    // operator new[](n * sizeof(T)) with no count in front.
    static constexpr bool kRecyclable =
        std::is_trivial_v<T> && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__;

    static void Delete(T* p, uint32_t n) noexcept {
#if defined(OC_ASAN_POOLS)
        if constexpr (kRecyclable) {
            if (p != nullptr && size_t(n) * sizeof(T) >= detail::kRecycledBlockMinBytes) {
                detail::RecycleBlock(p, size_t(n) * sizeof(T));
                return;
            }
        }
#else
        (void)n;
#endif
        delete[] p;
    }

    T* m_buffer = nullptr;
    uint32_t m_count = 0;
};
