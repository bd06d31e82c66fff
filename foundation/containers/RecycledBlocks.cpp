#include "foundation/containers/MemoryBlock.h"

#if defined(OC_ASAN_POOLS)
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include <sanitizer/asan_interface.h>

namespace detail {
namespace {

// At most this much is kept at once; beyond it the oldest kept block goes back
// to the allocator (whose own quarantine then holds it a while longer).
constexpr size_t kKeptBytesLimit = size_t(256) << 20;

struct KeptBlocks {
    std::mutex lock;
    std::deque<std::pair<void*, size_t>> blocks;  // oldest first
    size_t bytes = 0;
};

// Never destroyed: blocks are freed into it by static destructors too. What it
// holds at exit is reachable from here, so the leak check does not count it.
KeptBlocks& Kept() {
    static KeptBlocks* kept = new KeptBlocks;
    return *kept;
}

}  // namespace

void* TakeRecycledBlock(size_t bytes) noexcept {
    KeptBlocks& kept = Kept();
    std::lock_guard guard(kept.lock);
    for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it) {
        if (it->second != bytes) continue;
        void* block = it->first;
        kept.blocks.erase(it);
        kept.bytes -= bytes;
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
        return block;
    }
    return nullptr;
}

void RecycleBlock(void* block, size_t bytes) noexcept {
    // A block of a good share of the limit would only push the others out.
    if (bytes > kKeptBytesLimit / 4) {
        ::operator delete[](block);
        return;
    }
    // The leak checker reads every live block for addresses, kept ones too:
    // what a freed block still held must not keep alive whatever it pointed at.
    std::memset(block, 0, bytes);
    std::pair<void*, size_t> evicted[8];
    size_t count = 0;
    {
        KeptBlocks& kept = Kept();
        std::lock_guard guard(kept.lock);
        try {
            kept.blocks.emplace_back(block, bytes);
        } catch (...) {
            ::operator delete[](block);
            return;
        }
        ASAN_POISON_MEMORY_REGION(block, bytes);
        kept.bytes += bytes;
        while (kept.bytes > kKeptBytesLimit && count < std::size(evicted)) {
            evicted[count++] = kept.blocks.front();
            kept.bytes -= kept.blocks.front().second;
            kept.blocks.pop_front();
        }
    }
    for (size_t i = 0; i < count; ++i) {
        ASAN_UNPOISON_MEMORY_REGION(evicted[i].first, evicted[i].second);
        ::operator delete[](evicted[i].first);
    }
}

}  // namespace detail
#endif
