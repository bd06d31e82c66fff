#include "foundation/containers/BlockArena.h"

#include <cstdint>

#include "platform/PageMemory.h"

namespace {

constexpr size_t kFirstBlockBytes = size_t(64) << 10;
constexpr size_t kLargestBlockBytes = size_t(8) << 20;
// Blocks from this size on are asked to be backed by huge pages.
constexpr size_t kLargePageBlockBytes = size_t(2) << 20;

}  // namespace

void CBlockArena::NextBlock(size_t bytes, size_t align) {
    const size_t header = AlignUp(sizeof(Block), alignof(std::max_align_t));
    const size_t page = platform::PageSize();
    // Room for the piece wherever its alignment puts it, header and rounding
    // to pages included, must not overflow.
    if (bytes > SIZE_MAX - header - align - page) throw std::bad_alloc();
    bytes += align;
    Block*& link = m_current != nullptr ? m_current->next : m_first;
    // A kept block too small for the piece goes: the blocks after the current
    // one are only ever used in order.
    while (link != nullptr && link->size - header < bytes) {
        Block* const gone = link;
        link = gone->next;
        platform::ReleasePages(gone, gone->size);
    }
    Block* block = link;
    if (block == nullptr) {
        if (m_nextSize == 0) m_nextSize = kFirstBlockBytes;
        size_t size = (bytes + header + page - 1) / page * page;
        if (size < m_nextSize) size = m_nextSize;
        void* pages = size >= kLargePageBlockBytes ? platform::CommitLargePages(size) : platform::CommitPages(size);
        if (pages == nullptr) throw std::bad_alloc();
        block = static_cast<Block*>(pages);
        block->next = nullptr;
        block->size = size;
        link = block;
        if (m_nextSize < kLargestBlockBytes) m_nextSize *= 2;
    }
    m_current = block;
    m_next = reinterpret_cast<uintptr_t>(block) + header;
    m_end = reinterpret_cast<uintptr_t>(block) + block->size;
}

void CBlockArena::Reset() noexcept {
    m_current = nullptr;
    m_next = m_end = 0;
}

void CBlockArena::ReleaseUnused() noexcept {
    Block*& link = m_current != nullptr ? m_current->next : m_first;
    Block* block = link;
    link = nullptr;
    while (block != nullptr) {
        Block* const next = block->next;
        platform::ReleasePages(block, block->size);
        block = next;
    }
}

void CBlockArena::Release() noexcept {
    Reset();
    ReleaseUnused();
    m_nextSize = 0;
}

size_t CBlockArena::GetBlockBytes() const noexcept {
    size_t bytes = 0;
    for (const Block* block = m_first; block != nullptr; block = block->next) bytes += block->size;
    return bytes;
}

uint32_t CBlockArena::GetBlockCount() const noexcept {
    uint32_t count = 0;
    for (const Block* block = m_first; block != nullptr; block = block->next) ++count;
    return count;
}
