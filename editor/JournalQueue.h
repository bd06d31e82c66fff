#pragma once
// The edit journals' ring queues seen as groups of records.
//
// A group is one base record with the chained records written right after it
// (the chained kinds of JournalKinds.h): they are taken back and redone
// together, so they are also dropped together. A chained record is never left
// at the bottom of a journal without its base: it could never be taken back,
// and undo would stop at it for good.
//
// The journals are bounded twice: by the ring's 4096 slots and by the text
// their records hold (kByteBound per journal). A record of a large bitmap holds
// its whole image as text, so 4096 of them could hold gigabytes. When either
// bound is passed the oldest group goes; the newest group always stays, so the
// change just made can be taken back even when it alone passes the bound.
//
// A slot that no record can reach any more (dropped, or beyond the redo
// journal's reach) has its text released at once: a popped string keeps its
// buffer, and 4096 slots that once held a large image would otherwise keep it
// all. The largest such block is kept as the scene's spare for the next
// large text (SpareText, JournalKinds.h).
#include <cstdint>

#include "editor/JournalKinds.h"
#include "foundation/containers/QueueCtrl.h"
#include "foundation/strings/Str.h"

namespace journal {

using Queue = CQueueCtrl<CStr_base<1024>>;

// 64 MiB of record text per journal.
inline constexpr uint64_t kByteBound = uint64_t{64} << 20;

// Entries of the oldest group (0 for an empty queue): the oldest entry and the
// chained entries right above it.
inline uint32_t OldestGroupSize(Queue& queue) {
    const uint32_t count = queue.GetCount();
    uint32_t n = count == 0 ? 0 : 1;
    while (n < count && IsChainedRecord(queue.PeekFromNewest(count - 1 - n)->GetText())) ++n;
    return n;
}

// Takes the oldest group off and releases its texts (a large one kept as
// the spare); the count taken.
inline uint32_t DropOldestGroup(Queue& queue, SpareText& spare) {
    const uint32_t n = OldestGroupSize(queue);
    for (uint32_t i = 0; i < n; ++i) spare.Keep(*queue.PopFront());
    return n;
}

// The bytes of text the queued records hold.
inline uint64_t LiveBytes(const Queue& queue) {
    uint64_t bytes = 0;
    const uint32_t count = queue.GetCount();
    for (uint32_t back = 0; back < count; ++back) bytes += uint32_t(queue.PeekFromNewest(back)->GetLength());
    return bytes;
}

// Releases the texts of `n` slots after the newest, from the k-th on (slots
// that a later UnPopBack could otherwise bring back).
inline void ReleaseSlotsAfterNewest(Queue& queue, uint32_t k, uint32_t n, SpareText& spare) {
    CStr_base<1024>* slots = queue.GetBuffer();
    if (slots == nullptr) return;
    for (uint32_t j = 0; j < n; ++j) spare.Keep(slots[queue.SlotAfterNewest(k + j)]);
}

// Forgets every record and releases every slot's text.
inline void ReleaseAll(Queue& queue, SpareText& spare) {
    queue.Clear();
    CStr_base<1024>* slots = queue.GetBuffer();
    if (slots == nullptr) return;
    for (uint32_t i = 0; i < queue.GetCapacity(); ++i) spare.Keep(slots[i]);
}

}  // namespace journal
