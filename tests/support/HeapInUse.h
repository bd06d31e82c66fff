#pragma once
// The bytes the process holds in live heap blocks: what a test of memory
// growth compares. Resident memory would not do: the allocator keeps what is
// freed for the next allocation and gives it back to the system only now and
// then. glibc counts the blocks in use in every arena and the blocks it maps
// on their own; under the address sanitizer its allocator serves every
// allocation and counts them itself.
#include <cstddef>
#include <cstdio>

#include <unistd.h>

#include "tests/support/Sanitizers.h"

#if defined(OC_TEST_ADDRESS_SANITIZER)
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace testsupport {

inline size_t HeapInUse() {
#if defined(OC_TEST_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

// The resident memory of the process, for reports: what the system sees,
// the heap's freed blocks included.
inline size_t ResidentBytes() {
    size_t pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    const bool read = std::fscanf(statm, "%zu %zu", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? resident * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace testsupport
