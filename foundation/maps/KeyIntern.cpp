// The interned-key table: the texts packed one after another in a block arena
// under one mutex, with a hash index so that interning a key costs O(1)
// expected.
//
// A text takes its length and a NUL and nothing more: the table never frees
// or changes an entry, so a string object (and a buffer rounded up to a pool
// size) for each would only cost room; a large document's object names are
// nearly all interned. Beside the texts a parallel array keeps each entry's
// KeyBytesHash, so the index can be rebuilt on growth without touching any
// text, and a probe compares 64-bit hashes before any text. The index is an
// open-addressing table (linear probing, at most half full) of entry numbers;
// as entries are never removed, it needs no deletion.
//
// The table is made on first use and never destroyed: maps in static objects may
// still read it while the program exits, and every index handed out must stay
// valid for the life of the process.
#include "foundation/maps/KeyIntern.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/containers/BlockArena.h"

namespace detail {
namespace {

constexpr uint32_t kNoEntry = UINT32_MAX;

struct InternTable {
    CBlockArena storage;                    // the texts, NUL-terminated
    std::vector<const char*> keys;          // entry i's text, in storage
    std::vector<uint64_t> hashes;           // hashes[i] == KeyBytesHash(keys[i])
    std::unique_ptr<uint32_t[]> slots;      // entry numbers, kNoEntry when empty
    uint32_t mask = 0;                      // slot count - 1; no slots yet while 0

    // Makes sure the index holds `count` entries at most half full; may throw
    // std::bad_alloc, leaving the table as it was.
    void ReserveIndex(uint32_t count) {
        if (slots != nullptr && uint64_t(count) * 2 <= uint64_t(mask) + 1) return;
        uint64_t size = 64;
        while (size < uint64_t(count) * 2) size *= 2;
        if (size > (uint64_t(1) << 32)) throw std::bad_alloc();
        std::unique_ptr<uint32_t[]> grown(new uint32_t[size]);
        std::fill(grown.get(), grown.get() + size, kNoEntry);
        const uint32_t newMask = static_cast<uint32_t>(size - 1);
        const uint32_t entries = static_cast<uint32_t>(keys.size());
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t s = static_cast<uint32_t>(hashes[i]) & newMask;
            while (grown[s] != kNoEntry) s = (s + 1) & newMask;
            grown[s] = i;
        }
        slots = std::move(grown);
        mask = newMask;
    }
};

// Constant-initialised, so it exists before any static constructor runs.
std::mutex g_internLock;
InternTable* g_internTable = nullptr;  // made under the lock on the first append

}  // namespace

uint32_t InternMapKey(const char* key, const char** text) {
    const size_t length = std::strlen(key);
    return InternMapKey(key, length, KeyBytesHash(key, length), text);
}

uint32_t InternMapKey(const char* key, size_t length, uint64_t bytesHash, const char** text) {
    std::lock_guard<std::mutex> guard(g_internLock);
    if (g_internTable == nullptr) g_internTable = new InternTable;
    InternTable& table = *g_internTable;

    const uint32_t count = static_cast<uint32_t>(table.keys.size());
    uint32_t s = static_cast<uint32_t>(bytesHash) & table.mask;
    if (table.slots != nullptr) {
        for (uint32_t entry; (entry = table.slots[s]) != kNoEntry; s = (s + 1) & table.mask) {
            if (table.hashes[entry] != bytesHash) continue;
            // The key holds no NUL in its length, so a shorter entry differs
            // at its own NUL, where strncmp stops.
            const char* candidate = table.keys[entry];
            if (std::strncmp(candidate, key, length) == 0 && candidate[length] == 0) {
                if (text != nullptr) *text = candidate;
                return entry;
            }
        }
    }

    // Everything that can fail happens before the entry goes in.
    if (count == kNoEntry || length >= SIZE_MAX - 1) throw std::bad_alloc();
    if (table.hashes.size() == table.hashes.capacity()) {
        const size_t room = std::max<size_t>(64, table.hashes.capacity() * 2);
        table.keys.reserve(room);
        table.hashes.reserve(room);
    }
    if (table.slots == nullptr || uint64_t(count + 1) * 2 > uint64_t(table.mask) + 1) {
        table.ReserveIndex(count + 1);
        s = static_cast<uint32_t>(bytesHash) & table.mask;
        while (table.slots[s] != kNoEntry) s = (s + 1) & table.mask;
    }
    char* const entry = static_cast<char*>(table.storage.Allocate(length + 1, 1));
    std::memcpy(entry, key, length);
    entry[length] = 0;
    table.keys.push_back(entry);
    table.hashes.push_back(bytesHash);
    table.slots[s] = count;
    if (text != nullptr) *text = entry;
    return count;
}

const char* GetInternedMapKey(uint32_t index) {
    std::lock_guard<std::mutex> guard(g_internLock);
    if (g_internTable == nullptr || index >= g_internTable->keys.size()) throw static_cast<uint32_t>(index);
    return g_internTable->keys[index];
}

uint32_t GetInternedMapKeyCount() {
    std::lock_guard<std::mutex> guard(g_internLock);
    return g_internTable == nullptr ? 0 : static_cast<uint32_t>(g_internTable->keys.size());
}

}  // namespace detail
