#pragma once
// CBlockArena: memory for many records that are made together and go together,
// such as the factor records of a document read from its text.
//
// A general allocator looks for a gap that fits every piece it hands out, puts
// a header in front of it and, when pieces come back, merges gaps and returns
// memory to the system, which then has to fault it in again on the next read.
// The arena does none of that: it cuts pieces from large blocks by moving a
// pointer forward and never takes one piece back. Memory returns all at once:
// Reset keeps the blocks for the next filling (a document read again into the
// same document object writes to memory that is already mapped), Release gives
// them back to the system.
//
// Blocks grow from 64 KB to 8 MB as the arena fills, so a small document pays
// for little. They are whole pages from the system, and the large ones are
// asked to be backed by huge pages, so that a fresh process reading a large
// document takes one page fault per 2 MB instead of one per 4 KB.
//
// The arena runs no destructor: whoever places objects in it destroys them
// before it is reset or released. Not thread-safe: one owner uses it.
#include <cstddef>
#include <cstdint>
#include <new>

class CBlockArena {
public:
    CBlockArena() noexcept = default;
    CBlockArena(const CBlockArena&) = delete;
    CBlockArena& operator=(const CBlockArena&) = delete;
    ~CBlockArena() { Release(); }

    // bytes of memory aligned to align (a power of two up to a page), from the
    // current block or a new one. Throws std::bad_alloc when the system has no
    // memory for a block.
    void* Allocate(size_t bytes, size_t align) {
        uintptr_t at = AlignUp(m_next, align);
        if (m_current == nullptr || at > m_end || bytes > m_end - at) {
            NextBlock(bytes, align);
            at = AlignUp(m_next, align);
        }
        m_next = at + bytes;
        return reinterpret_cast<void*>(at);
    }

    // Every piece handed out is dead from now on; the blocks stay for reuse.
    void Reset() noexcept;
    // Gives back the blocks that the pieces handed out since the last Reset do
    // not reach (after reading a document smaller than the one before).
    void ReleaseUnused() noexcept;
    // Every piece handed out is dead and every block is given back.
    void Release() noexcept;

    // Bytes of the blocks held, used or not.
    size_t GetBlockBytes() const noexcept;
    uint32_t GetBlockCount() const noexcept;

private:
    struct Block {
        Block* next;  // the next block in the list, null for the last
        size_t size;  // bytes of the whole block, this header included
    };

    static uintptr_t AlignUp(uintptr_t at, size_t align) noexcept {
        return (at + (align - 1)) & ~uintptr_t(align - 1);
    }

    // Moves to the next kept block that holds the piece, or makes one (kept
    // blocks too small for it are given back on the way).
    void NextBlock(size_t bytes, size_t align);

    Block* m_first = nullptr;    // the blocks in order of use
    Block* m_current = nullptr;  // the block pieces are cut from; null before the first
    uintptr_t m_next = 0;        // first free byte of the current block
    uintptr_t m_end = 0;         // end of the current block
    size_t m_nextSize = 0;       // size of the next block made; 0 before the first
};
