/*
 * Tests the owning buffer CMemoryBlock, the ring queue CQueueCtrl with its page-backed variant,
 * and the page allocation calls under them. The class-type tests use the Life counters to check
 * that each element is constructed and destroyed exactly once. The block tests cover Alloc, Free
 * and moves, plus the poisoning and reuse of large blocks in sanitizer builds. The queue tests
 * follow read and write positions through the wrap, growth and Resize, and check empty and refused
 * calls. Two templated byte-ring checks run the heap and page rings through the same scripts, one
 * of them against a std::deque model.
 */
#include "foundation/containers/MemoryBlock.h"
#include "foundation/containers/QueueCtrl.h"
#include "foundation/containers/ArrayAuto.h"
#include "platform/PageMemory.h"

#include <gtest/gtest.h>

#if defined(OC_ASAN_POOLS)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counts the lives of class-type elements.
struct Life {
    // Constructions, counting the copy constructor too; a test compares this with destroyed to
    // find leaked or doubly destroyed elements.
    static inline int constructed = 0;
    static inline int destroyed = 0;
    // When set, the default constructor throws before counting, so a failed element never shows in
    // constructed.
    static inline bool failConstruction = false;
    std::string text;
    Life() {
        if (failConstruction) throw std::runtime_error("no");
        ++constructed;
    }
    // The copy constructor counts, but both assignments are defaulted and do not, so filling an
    // existing slot changes neither counter.
    Life(const Life& other) : text(other.text) { ++constructed; }
    Life& operator=(const Life&) = default;
    Life& operator=(Life&&) noexcept = default;
    ~Life() { ++destroyed; }
    // Each test calls this first, because the counters are static and shared by every test in the
    // file.
    static void Reset() {
        constructed = 0;
        destroyed = 0;
        failConstruction = false;
    }
};

// ---------------------------------------------------------------- CMemoryBlock

TEST(MemoryBlock, AllocFreeAndTheHeldBufferRule) {
    // The element type is itself an array, so Alloc hands out a pointer to 32-byte chunks and
    // GetCount counts chunks, not bytes.
    CMemoryBlock<char[32]> block;
    EXPECT_EQ(block.GetBuffer(), nullptr);
    EXPECT_EQ(block.GetCount(), 0u);
    block.Free();  // nothing held: nothing happens

    // Five chunks, so chunks[4][31] is the last byte of the buffer.
    char(*chunks)[32] = block.Alloc(5);
    ASSERT_NE(chunks, nullptr);
    EXPECT_EQ(block.GetBuffer(), chunks);
    EXPECT_EQ(block.GetCount(), 5u);
    chunks[4][31] = 'z';

    // A second Alloc while a buffer is held fails and keeps the old one.
    EXPECT_THROW(block.Alloc(7), std::bad_alloc);
    EXPECT_EQ(block.GetBuffer(), chunks);
    EXPECT_EQ(block.GetCount(), 5u);
    EXPECT_EQ(block.GetBuffer()[4][31], 'z');

    // Free empties the block and may be called again on an empty block.
    block.Free();
    EXPECT_EQ(block.GetBuffer(), nullptr);
    EXPECT_EQ(block.GetCount(), 0u);
    block.Free();
    EXPECT_NE(block.Alloc(3), nullptr) << "a freed block can allocate again";
    EXPECT_EQ(block.GetCount(), 3u);
}

// Tracing the counters: Alloc(4) constructs 4 and Free destroys 4, then Alloc(2) constructs 2
// more, which the destructor at scope end destroys, giving 6.
TEST(MemoryBlock, ClassElementsLiveWithTheBufferAndFailuresBecomeBadAlloc) {
    Life::Reset();
    {
        CMemoryBlock<Life> block;
        block.Alloc(4)[3].text = "x";
        EXPECT_EQ(Life::constructed, 4);
        block.Free();
        EXPECT_EQ(Life::destroyed, 4);
        block.Alloc(2);
    }
    EXPECT_EQ(Life::destroyed, 6) << "the destructor destroys the held elements";

    // Any exception of the allocation, an element constructor's included, comes
    // out as std::bad_alloc and leaves the block empty.
    Life::Reset();
    // Every default construction now throws, so Alloc(3) fails on its first element.
    Life::failConstruction = true;
    CMemoryBlock<Life> failing;
    EXPECT_THROW(failing.Alloc(3), std::bad_alloc);
    EXPECT_EQ(failing.GetBuffer(), nullptr);
    EXPECT_EQ(failing.GetCount(), 0u);
    Life::Reset();

    // Blocks hand their buffer over when moved (the pools keep them in arrays).
    CMemoryBlock<int> a;
    int* p = a.Alloc(10);
    // The moved-from block ends empty. That is what lets an array of blocks relocate them without
    // freeing a buffer twice.
    CMemoryBlock<int> b(std::move(a));
    EXPECT_EQ(a.GetBuffer(), nullptr);
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(b.GetBuffer(), p);
    EXPECT_EQ(b.GetCount(), 10u);
}

#if defined(OC_ASAN_POOLS)
// Sanitizer builds keep large plain blocks when freed and hand them out again;
// a kept block must stay poisoned until then, and a use after free still report.
TEST(MemoryBlockDeathTest, KeptLargeBlocksAreReusedPoisonedAndStillReportMisuse) {
    // 2^20 bytes / 4 = 262144 words, which is large enough for Free to keep the block.
    constexpr uint32_t kWords = (1u << 20) / 4;  // 1 MB: kept
    CMemoryBlock<uint32_t> first;
    uint32_t* p = first.Alloc(kWords);
    p[kWords - 1] = 7;
    first.Free();
    // Both ends are checked, so the whole kept range is poisoned, not just its start.
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p + kWords - 1));

    // Only a request of exactly its size takes it, and then all of it is usable.
    CMemoryBlock<uint32_t> other;
    // One word more is a different size, so this request gets a fresh block and the kept one stays
    // unused.
    EXPECT_NE(other.Alloc(kWords + 1), p);
    CMemoryBlock<uint32_t> again;
    ASSERT_EQ(again.Alloc(kWords), p);
    // Once handed out again, no byte of the kept block is still poisoned.
    EXPECT_EQ(__asan_region_is_poisoned(p, size_t(kWords) * 4), nullptr);
    // Cleared when kept: an address it held would keep a leaked block alive
    // in the leak checker's eyes.
    EXPECT_EQ(p[kWords - 1], 0u);
    p[0] = 1;
    p[kWords - 1] = 2;

    // Small and class-type blocks are not kept; the lot still frees cleanly.
    CMemoryBlock<uint32_t> small;
    // A 16-word block is below the size that is kept, so its memory is not reserved for the next
    // 16-word request.
    uint32_t* q = small.Alloc(16);
    small.Free();
    CMemoryBlock<uint32_t> small2;
    (void)small2.Alloc(16);
    (void)q;

    // A write into a freed large block must still be reported, even though the block is only kept,
    // not returned.
    EXPECT_DEATH(
        {
            CMemoryBlock<uint8_t> block;
            volatile uint8_t* b = block.Alloc(1u << 20);
            block.Free();
            b[12345] = 1;
        },
        "AddressSanitizer");
    // Index 2^20 is one byte past the end. The bytes right after the block must be poisoned too.
    EXPECT_DEATH(
        {
            CMemoryBlock<uint8_t> block;
            volatile uint8_t* b = block.Alloc(1u << 20);
            b[1u << 20] = 1;
        },
        "AddressSanitizer");
    // The same after a round through the kept blocks.
    EXPECT_DEATH(
        {
            CMemoryBlock<uint8_t> block;
            block.Alloc(1u << 20);
            block.Free();
            volatile uint8_t* b = block.Alloc(1u << 20);
            b[1u << 20] = 1;
        },
        "AddressSanitizer");
}
#endif

// ---------------------------------------------------------------- typed queues

std::vector<std::string> Drain(CQueueCtrl<std::string>& q) {
    // Pops from the front until GetCount reaches zero, so the result lists the queue from oldest
    // to newest.
    std::vector<std::string> out;
    while (q.GetCount() != 0) out.push_back(*q.PopFront());
    return out;
}

TEST(QueueCtrl, RingOrderAcrossTheWrap) {
    CQueueCtrl<std::string> q;
    // Create gives four slots, no growth step, and read and write positions of 0.
    ASSERT_TRUE(q.Create(4));
    EXPECT_FALSE(q.Create(4)) << "a queue holding a buffer refuses Create";
    for (const char* s : {"a", "b", "c", "d"}) EXPECT_TRUE(q.Push(s));
    EXPECT_FALSE(q.Push("x")) << "full without a growth step";
    EXPECT_EQ(q.GetCount(), 4u);
    // The write position can equal the capacity (4 here). It only wraps to 0 on the next write.
    EXPECT_EQ(q.GetWritePosition(), 4u);

    EXPECT_EQ(*q.PopFront(), "a");
    EXPECT_TRUE(q.Push("e"));
    // Write position 4 wraps: "e" goes into slot 0 and the position becomes 1.
    EXPECT_EQ(q.GetWritePosition(), 1u) << "write position 4 wraps to slot 0";
    EXPECT_EQ(q.GetBuffer()[0], "e");
    EXPECT_EQ(*q.PeekNewest(), "e");
    // PopBack steps the write position back and returns that slot. From 1 it goes to 0.
    EXPECT_EQ(*q.PopBack(), "e");
    EXPECT_EQ(q.GetWritePosition(), 0u);
    // From write position 0, PopBack wraps to slot 3, the last slot of the four.
    EXPECT_EQ(*q.PopBack(), "d") << "write position 0 takes from the last slot";
    EXPECT_EQ(q.GetWritePosition(), 3u);
    EXPECT_EQ(*q.PeekNewest(), "c");
    EXPECT_EQ(q.GetCount(), 2u);

    // Read position at Capacity wraps on its next use.
    EXPECT_TRUE(q.Push("f"));
    EXPECT_TRUE(q.Push("g"));
    // After the two pops only "b" and "c" remain. "f" and "g" go into slots 3 and 0, and draining
    // starts from "b".
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"b", "c", "f", "g"}));
}

// Undo and redo rely on a popped slot keeping its text until it is written
// again: PopBack then UnPopBack gives the same element back, across the wrap.
TEST(QueueCtrl, UnPopBackRestoresThePoppedSlotsAcrossTheWrap) {
    CQueueCtrl<std::string> q;
    ASSERT_TRUE(q.Create(3));
    for (const char* s : {"a", "b", "c"}) q.Push(s);
    // With three of three slots in use, there is no popped slot to take back.
    EXPECT_FALSE(q.UnPopBack()) << "full";
    EXPECT_EQ(*q.PopFront(), "a");
    q.Push("d");  // slot 0; write position 1
    EXPECT_EQ(*q.PeekOldest(), "b");
    // PeekFromNewest counts back from the newest element. With three queued, offsets 0 to 2 are
    // valid and 3 throws.
    EXPECT_EQ(*q.PeekFromNewest(0), "d");
    EXPECT_EQ(*q.PeekFromNewest(2), "b");
    EXPECT_THROW(q.PeekFromNewest(3), int);

    EXPECT_EQ(*q.PopBack(), "d");  // write position 0
    EXPECT_EQ(*q.PopBack(), "c");  // write position 2
    // From write position 2, offset 0 is slot 2, still holding "c", and offset 1 wraps to slot 0,
    // still holding "d".
    EXPECT_EQ(q.GetBuffer()[q.SlotAfterNewest(0)], "c");
    EXPECT_EQ(q.GetBuffer()[q.SlotAfterNewest(1)], "d");
    // Each UnPopBack moves the write position forward by one, taking back "c" and then "d" as they
    // still sit in their slots.
    EXPECT_TRUE(q.UnPopBack());
    EXPECT_TRUE(q.UnPopBack());
    EXPECT_EQ(q.GetCount(), 3u);
    EXPECT_EQ(*q.PeekNewest(), "d");
    EXPECT_FALSE(q.UnPopBack());
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"b", "c", "d"}));

    // Clear forgets the elements without destroying them.
    q.Push("e");
    // Clear drops the count but not the element texts. Since PeekNewest after UnPopBack equals
    // slot 0, Clear has left the write position at 0.
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_THROW(q.PeekOldest(), int);
    EXPECT_TRUE(q.UnPopBack());
    EXPECT_EQ(*q.PeekNewest(), q.GetBuffer()[0]);
}

// Empty queues throw the int 1 whether or not they hold a buffer, and refused calls return false
// without changing anything.
TEST(QueueCtrl, EmptyQueuesThrowOneAndRefusalsChangeNothing) {
    CQueueCtrl<std::string> q;
    EXPECT_FALSE(q.Free()) << "no buffer";
    EXPECT_FALSE(q.Push("x")) << "no buffer and no growth step";
    EXPECT_EQ(q.GetCapacity(), 0u);
    for (int round = 0; round < 2; ++round) {
        // Member pointers let one loop try all three calls that need an element.
        for (auto op : {&CQueueCtrl<std::string>::PopFront, &CQueueCtrl<std::string>::PopBack,
                        &CQueueCtrl<std::string>::PeekNewest}) {
            try {
                (q.*op)();
                ADD_FAILURE() << "an empty queue must throw";
            } catch (int v) {
                EXPECT_EQ(v, 1);
            }
        }
        // The first round runs with no buffer; the second runs with an empty two-slot buffer.
        if (round == 0) {
            ASSERT_TRUE(q.Create(2));  // second round: a buffer, nothing queued
        }
    }
    EXPECT_TRUE(q.Free());
    EXPECT_EQ(q.GetCapacity(), 0u);
    EXPECT_EQ(q.GetBuffer(), nullptr);
    EXPECT_FALSE(q.Free());

    // A growth step lets a queue without a buffer start by itself.
    q.SetGrowthStep(3);
    EXPECT_TRUE(q.Push("first"));
    EXPECT_EQ(q.GetCapacity(), 4u);
}

// Growth unwraps the queue: the oldest element moves to slot 0 and the others follow in order.
TEST(QueueCtrl, FullQueueGrowsByTheStepKeepingQueueOrder) {
    CQueueCtrl<std::string> q;
    ASSERT_TRUE(q.Create(4));
    for (const char* s : {"a", "b", "c", "d"}) q.Push(s);
    q.PopFront();
    q.Push("e");  // b c d | e wrapped to slot 0
    q.SetGrowthStep(4);
    // Four queued plus one new makes 5 needed, plus the step of 4 gives a capacity of 9. Read
    // position becomes 0 and write position 5.
    EXPECT_TRUE(q.Push("f"));
    EXPECT_EQ(q.GetCapacity(), 9u);
    EXPECT_EQ(q.GetReadPosition(), 0u);
    EXPECT_EQ(q.GetWritePosition(), 5u);
    const std::string* buf = q.GetBuffer();
    // Reads the raw slots 0 to 4 to show the order is laid out flat, not just the order Drain
    // returns.
    EXPECT_EQ((std::vector<std::string>(buf, buf + 5)), (std::vector<std::string>{"b", "c", "d", "e", "f"}));
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"b", "c", "d", "e", "f"}));
}

// Resize keeps every queued element and refuses to go below the count. A failed allocation, during
// Resize or during growth inside Push, leaves the queue as it was.
TEST(QueueCtrl, ResizeNeverLosesElementsAndOwnsEachOnce) {
    Life::Reset();
    {
        CQueueCtrl<Life> q;
        // Resize on a queue with no buffer acts as Create and default-constructs all six slots.
        ASSERT_TRUE(q.Resize(6)) << "Resize without a buffer creates";
        EXPECT_EQ(Life::constructed, 6);
        Life v;
        for (const char* s : {"1", "2", "3", "4", "5", "6"}) {
            v.text = s;
            q.Push(v);
        }
        q.PopFront();
        v.text = "7";
        q.Push(v);  // 2..6 then 7 wrapped to slot 0

        // Six elements are queued, so a request for 2 leaves the capacity at 6 and Resize still
        // returns true.
        ASSERT_TRUE(q.Resize(2));
        EXPECT_EQ(q.GetCapacity(), 6u) << "capacity never drops below Count";
        ASSERT_TRUE(q.Resize(8));
        EXPECT_EQ(q.GetCapacity(), 8u);
        std::vector<std::string> got;
        while (!q.IsEmpty()) got.push_back(q.PopFront()->text);
        EXPECT_EQ(got, (std::vector<std::string>{"2", "3", "4", "5", "6", "7"}));

        // A failed allocation leaves the queue as it was.
        q.Push(v);
        // From here every new element fails to construct, so any reallocation fails.
        Life::failConstruction = true;
        EXPECT_FALSE(q.Resize(20));
        q.SetGrowthStep(5);
        // One element is queued in eight slots. Seven more pushes fill the queue without growing,
        // so only the eighth push needs growth.
        for (int i = 0; i < 7; ++i) q.Push(v);
        EXPECT_FALSE(q.Push(v)) << "growth fails, Push refuses";
        Life::failConstruction = false;
        EXPECT_EQ(q.GetCapacity(), 8u);
        EXPECT_EQ(q.GetCount(), 8u);
        EXPECT_EQ(q.PeekNewest()->text, "7");

        EXPECT_TRUE(q.Free());
        // Free destroys every slot, queued or not, so only the local v is still alive.
        EXPECT_EQ(Life::constructed, Life::destroyed + 1) << "after Free only the local value lives";
    }
    EXPECT_EQ(Life::constructed, Life::destroyed);
}

// Growth must move elements, not copy them. Each array's element pointer is kept so the test can
// check the same storage comes back.
TEST(QueueCtrl, MoveOnlyElementsMoveWhenTheQueueGrows) {
    CQueueCtrl<CArrayAuto<int>> q;
    // A step of 1 makes almost every push of a full queue grow.
    q.SetGrowthStep(1);
    std::vector<int*> elements;
    for (int i = 0; i < 5; ++i) {
        CArrayAuto<int> a;
        *a.AddNew() = i;
        elements.push_back(a.GetAt(0));
        ASSERT_TRUE(q.Push(std::move(a)));
    }
    EXPECT_GE(q.GetCapacity(), 5u);
    for (int i = 0; i < 5; ++i) {
        CArrayAuto<int>* a = q.PopFront();
        ASSERT_EQ(a->GetCount(), 1u);
        EXPECT_EQ(a->GetAt(0), elements[i]) << "the array's elements were handed over, not copied";
        EXPECT_EQ(*a->GetAt(0), i);
    }
}

// ---------------------------------------------------------------- byte rings

std::vector<unsigned char> Bytes(std::initializer_list<int> values) {
    std::vector<unsigned char> out;
    for (int v : values) out.push_back(static_cast<unsigned char>(v));
    return out;
}

// Capacity is 8. After six bytes in and six out, both positions are at 6, so the next six-byte
// write wraps.
template <class Ring>
void CheckWrapAndShortReads(Ring& ring) {
    ASSERT_TRUE(ring.Create(8));
    std::vector<unsigned char> out(8);
    ASSERT_TRUE(ring.Write(Bytes({0, 0, 0, 0, 0, 0}).data(), 6));
    ASSERT_TRUE(ring.Read(out.data(), 6));
    ASSERT_EQ(ring.GetReadPosition(), 6u);
    ASSERT_EQ(ring.GetWritePosition(), 6u);

    // Bytes 1 and 2 fill slots 6 and 7, bytes 3 to 6 go into slots 0 to 3, and the write position
    // ends at 4.
    ASSERT_TRUE(ring.Write(Bytes({1, 2, 3, 4, 5, 6}).data(), 6));
    EXPECT_EQ(ring.GetWritePosition(), 4u);
    const unsigned char* b = ring.GetBuffer();
    EXPECT_EQ(std::vector<unsigned char>(b, b + 8), Bytes({3, 4, 5, 6, 0, 0, 1, 2}));

    // 6 + 3 = 9 exceeds the capacity of 8 and there is no growth step, so the write is refused
    // whole.
    EXPECT_FALSE(ring.Write(Bytes({7, 8, 9}).data(), 3)) << "full without a growth step";
    // A read asking for more than is queued copies nothing and leaves the read position at 6.
    EXPECT_FALSE(ring.Read(out.data(), 7)) << "only 6 queued";
    EXPECT_EQ(ring.GetCount(), 6u);
    EXPECT_EQ(ring.GetReadPosition(), 6u);

    out.assign(8, 0xEE);
    // Reading six from slot 6 takes slots 6, 7 and 0 to 3. Output bytes past the count keep 0xEE,
    // and the read position ends at 4.
    ASSERT_TRUE(ring.Read(out.data(), 6));
    EXPECT_EQ(out, Bytes({1, 2, 3, 4, 5, 6, 0xEE, 0xEE}));
    EXPECT_EQ(ring.GetReadPosition(), 4u);
    // Zero-length calls succeed even with a null pointer.
    EXPECT_TRUE(ring.Write(nullptr, 0));
    EXPECT_TRUE(ring.Read(nullptr, 0));
}

TEST(ByteRing, WritesAndReadsWrapAtTheEnd) {
    CQueueCtrl<unsigned char> heap;
    CheckWrapAndShortReads(heap);
    // The page ring must pass the same script, so it shares the wrap rules of the heap ring.
    CQueueCtrl_UseVirtualAlloc<unsigned char> pages;
    CheckWrapAndShortReads(pages);
}

// Runs a random mix of writes, reads and resizes against a std::deque model.
template <class Ring>
void CheckAgainstModel(Ring& ring, bool resizeKeepsOldestOnly, uint32_t seed) {
    // The seed is fixed, so a failure repeats at the same step.
    std::mt19937 rng(seed);
    std::deque<unsigned char> model;
    ASSERT_TRUE(ring.Create(16));
    std::vector<unsigned char> data(64), out(64);
    unsigned char next = 0;
    for (int step = 0; step < 4000; ++step) {
        const int op = int(rng() % 10);
        const uint32_t len = rng() % 40;
        if (op < 5) {
            // The growth step is 0 for 250 steps and then 7 for 250, alternating, so both
            // full-ring refusals and growth happen.
            ring.SetGrowthStep(step % 500 < 250 ? 0 : 7);
            for (uint32_t i = 0; i < len; ++i) data[i] = next++;
            // fits is decided before the write changes the ring.
            const bool fits = model.size() + len <= ring.GetCapacity();
            const bool ok = ring.Write(data.data(), len);
            ASSERT_EQ(ok, fits || ring.GetGrowthStep() != 0) << "step " << step;
            if (!fits && ok) {
                // Growth sizes the ring to what is needed plus the step. For example, 10 queued
                // plus a 9-byte write in 16 slots gives 26.
                ASSERT_EQ(ring.GetCapacity(), model.size() + len + 7) << "step " << step;
            }
            if (ok) model.insert(model.end(), data.begin(), data.begin() + len);
            // A refused write takes back the bytes it numbered, so the model always sees one
            // unbroken run of byte values.
            if (!ok) next = static_cast<unsigned char>(next - len);
        } else if (op < 9) {
            const bool ok = ring.Read(out.data(), len);
            ASSERT_EQ(ok, len <= model.size()) << "step " << step;
            if (ok) {
                ASSERT_TRUE(std::equal(out.begin(), out.begin() + len, model.begin())) << "step " << step;
                model.erase(model.begin(), model.begin() + len);
            }
        } else {
            const uint32_t n = 1 + rng() % 60;
            ASSERT_TRUE(ring.Resize(n));
            // The page ring truncates to the oldest n bytes. The heap ring never drops below its
            // count.
            if (resizeKeepsOldestOnly) {
                if (model.size() > n) model.resize(n);
                ASSERT_EQ(ring.GetCapacity(), n);
            } else {
                ASSERT_EQ(ring.GetCapacity(), std::max<size_t>(n, model.size()));
            }
            // Either kind of Resize lays the queue out flat, from read position 0 to write
            // position equal to the count.
            ASSERT_EQ(ring.GetReadPosition(), 0u);
            ASSERT_EQ(ring.GetWritePosition(), model.size());
        }
        ASSERT_EQ(ring.GetCount(), model.size()) << "step " << step;
    }
}

TEST(ByteRing, MatchesAQueueModelThroughGrowthAndResizes) {
    CQueueCtrl<unsigned char> heap;
    CheckAgainstModel(heap, false, 1);
    CQueueCtrl_UseVirtualAlloc<unsigned char> pages;
    CheckAgainstModel(pages, true, 2);
}

TEST(PageRing, PageAlignedBuffersAndShrinkingResize) {
    CQueueCtrl_UseVirtualAlloc<unsigned char> ring;
    EXPECT_FALSE(ring.Free());
    // Create(0) fails and leaves no buffer.
    EXPECT_FALSE(ring.Create(0)) << "the system gives no pages for zero bytes";
    EXPECT_EQ(ring.GetBuffer(), nullptr);

    ASSERT_TRUE(ring.Create(6));
    EXPECT_FALSE(ring.Create(6));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.GetBuffer()) % platform::PageSize(), 0u);
    ASSERT_TRUE(ring.Write(Bytes({9, 9, 9}).data(), 3));
    unsigned char out[8];
    ASSERT_TRUE(ring.Read(out, 3));
    // Capacity is 6 and the read position is 3, so bytes 1 to 3 fill slots 3 to 5 and bytes 4 and
    // 5 wrap to slots 0 and 1.
    ASSERT_TRUE(ring.Write(Bytes({1, 2, 3, 4, 5}).data(), 5));  // wraps

    // Of the five queued bytes, only the oldest two, 1 and 2, survive the shrink.
    ASSERT_TRUE(ring.Resize(2));
    EXPECT_EQ(ring.GetCount(), 2u) << "the page ring keeps only the oldest bytes";
    EXPECT_EQ(ring.GetCapacity(), 2u);
    EXPECT_EQ(ring.GetWritePosition(), 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.GetBuffer()) % platform::PageSize(), 0u);
    ASSERT_TRUE(ring.Read(out, 2));
    EXPECT_EQ(std::vector<unsigned char>(out, out + 2), Bytes({1, 2}));

    // Growth through Write goes through the page ring's own Resize.
    ring.SetGrowthStep(100000);
    ASSERT_TRUE(ring.Write(Bytes({7}).data(), 1));
    // 1 queued plus 2 new is 3 needed, beyond the capacity of 2. Adding the step of 100000 gives
    // 100003.
    ASSERT_TRUE(ring.Write(Bytes({8, 9}).data(), 2));
    EXPECT_EQ(ring.GetCapacity(), 100003u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.GetBuffer()) % platform::PageSize(), 0u);
    ASSERT_TRUE(ring.Read(out, 3));
    EXPECT_EQ(std::vector<unsigned char>(out, out + 3), Bytes({7, 8, 9}));

    EXPECT_TRUE(ring.Free());
    EXPECT_EQ(ring.GetBuffer(), nullptr);
    EXPECT_EQ(ring.GetCapacity(), 0u);
    EXPECT_FALSE(ring.Free());
    // Resize on an empty page ring creates a buffer of exactly the requested size.
    ASSERT_TRUE(ring.Resize(4096)) << "Resize without pages creates";
    EXPECT_EQ(ring.GetCapacity(), 4096u);
}

TEST(PageMemory, CommitsZeroedAlignedPages) {
    // A request for zero bytes gets no pages.
    EXPECT_EQ(platform::CommitPages(0), nullptr);
    // Three pages plus 5 bytes is a size that is not a whole number of pages, so the tail lies in
    // a fourth page.
    const size_t bytes = platform::PageSize() * 3 + 5;
    auto* p = static_cast<unsigned char*>(platform::CommitPages(bytes));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % platform::PageSize(), 0u);
    // A prime stride samples bytes across every page without reading all of them.
    for (size_t i = 0; i < bytes; i += 997) EXPECT_EQ(p[i], 0u);
    p[bytes - 1] = 1;
    platform::ReleasePages(p, bytes);
    // Releasing null with size zero is accepted and does nothing.
    platform::ReleasePages(nullptr, 0);
}

// Large pages start on a 2 MB boundary (a huge page can back only an aligned
// range) and are whole and zeroed; below 2 MB they are plain pages.
TEST(PageMemory, LargePagesStartOnTwoMegabyteBoundaries) {
    constexpr size_t kLarge = size_t(2) << 20;
    for (const size_t bytes : {size_t(4096), kLarge, kLarge * 3 + 123}) {
        auto* p = static_cast<unsigned char*>(platform::CommitLargePages(bytes));
        ASSERT_NE(p, nullptr) << bytes;
        // The expected alignment depends on size: 2 MB for requests of 2 MB or more, a plain page
        // below.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (bytes >= kLarge ? kLarge : platform::PageSize()), 0u) << bytes;
        for (size_t i = 0; i < bytes; i += 4093) EXPECT_EQ(p[i], 0u);
        p[0] = 1;
        p[bytes - 1] = 1;
        platform::ReleasePages(p, bytes);
    }
}

}  // namespace
