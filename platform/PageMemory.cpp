/*
 * Takes anonymous, private, read-write mappings straight from mmap and hands them back with
 * munmap. CommitLargePages maps 2 MB more than it needs, trims the mapping down to a 2 MB-aligned
 * range and then advises huge pages for that range. PageSize asks the system once and caches the
 * answer.
 */
#include "platform/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

size_t PageSize() noexcept {
    // sysconf runs only once, on the first call. If it fails (returns -1 or 0), 4096 is used
    // instead.
    static const size_t size = [] {
        const long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<size_t>(s) : size_t(4096);
    }();
    return size;
}

void* CommitPages(size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void* CommitLargePages(size_t bytes) noexcept {
    constexpr size_t kLarge = size_t(2) << 20;
    // Below 2 MB no alignment is done, so the plain mapping is returned.
    if (bytes < kLarge) return CommitPages(bytes);
    const size_t page = PageSize();
    const size_t rounded = (bytes + page - 1) / page * page;
    // The first test catches the rounding wrapping past SIZE_MAX. The second keeps rounded +
    // kLarge from overflowing.
    if (rounded < bytes || rounded > SIZE_MAX - kLarge) return nullptr;
    const size_t total = rounded + kLarge;
    void* raw = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    // This rounds up to the next 2 MB boundary: a start of 0x100000 gives 0x100000 + 0x1FFFFF =
    // 0x2FFFFF, and masking that gives 0x200000.
    const uintptr_t aligned = (start + kLarge - 1) & ~uintptr_t(kLarge - 1);
    // The slack before and after the aligned range goes back at once, so the
    // mapping left is exactly what ReleasePages will be given.
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = aligned + rounded;
    // The tail past the aligned range is returned as well.
    if (start + total > end) munmap(reinterpret_cast<void*>(end), start + total - end);
    AdviseLargePages(reinterpret_cast<void*>(aligned), rounded);
    return reinterpret_cast<void*>(aligned);
}

void AdviseLargePages(void* pages, size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
    if (pages != nullptr) madvise(pages, bytes, MADV_HUGEPAGE);
#else
    (void)pages;
    (void)bytes;
#endif
}

void ReleasePages(void* pages, size_t bytes) noexcept {
    if (pages != nullptr) munmap(pages, bytes);
}

}  // namespace platform
