#pragma once
// Whole pages of read-write memory taken directly from the system, page-aligned
// and zero-filled: the backing store of rings that must sit on page boundaries.
#include <cstddef>

namespace platform {

// Size of one page of the system, in bytes.
size_t PageSize() noexcept;

// Commits `bytes` bytes (rounded up to whole pages) and returns their start, or
// null when the system refuses or `bytes` is 0.
void* CommitPages(size_t bytes) noexcept;

// CommitPages for large, densely used memory: from 2 MB on, the pages start on
// a 2 MB boundary and are asked to be backed by huge pages, so that filling
// them takes one page fault per 2 MB instead of one per page (a huge page can
// only back an aligned 2 MB range, which an unaligned mapping would mostly
// miss). Given back with ReleasePages and the same size.
void* CommitLargePages(size_t bytes) noexcept;

// Asks for committed pages to be backed by huge pages where the system offers
// them (fewer page faults and TLB misses for large, densely used memory). Only
// a hint: nothing changes for the caller whether it is taken or not.
void AdviseLargePages(void* pages, size_t bytes) noexcept;

// Gives back memory from CommitPages; `bytes` is the size it was committed with.
// Null does nothing. A run of whole pages from the start may go back first,
// with its own start and size; the rest then goes back the same way.
void ReleasePages(void* pages, size_t bytes) noexcept;

}  // namespace platform
