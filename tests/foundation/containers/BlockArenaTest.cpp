// The block arena, and arrays whose chunks live in one: pieces cut in order
// and aligned, blocks kept through Reset and given back by ReleaseUnused and
// Release, and arena chunks whose elements are made and destroyed like heap
// chunks while their memory stays with the arena.
#include "foundation/containers/BlockArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/containers/ArrayAuto.h"

namespace {

bool IsAligned(const void* p, size_t align) { return reinterpret_cast<uintptr_t>(p) % align == 0; }

TEST(BlockArena, PiecesAreAlignedDisjointAndWritable) {
    CBlockArena arena;
    EXPECT_EQ(arena.GetBlockCount(), 0u) << "nothing is taken before the first piece";
    struct Case {
        size_t bytes, align;
    };
    const Case cases[] = {{1, 1}, {3, 8}, {448, 8}, {24, 16}, {7, 64}, {100000, 16}, {5, 4096}, {1, 2}};
    std::vector<std::pair<char*, size_t>> pieces;
    for (const Case& c : cases) {
        char* p = static_cast<char*>(arena.Allocate(c.bytes, c.align));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, c.align)) << c.bytes << " bytes aligned to " << c.align;
        for (size_t i = 0; i < c.bytes; ++i) p[i] = char(pieces.size());
        pieces.emplace_back(p, c.bytes);
    }
    // Each piece still holds what was written into it: no two overlap.
    for (size_t k = 0; k < pieces.size(); ++k)
        for (size_t i = 0; i < pieces[k].second; ++i) ASSERT_EQ(pieces[k].first[i], char(k)) << "piece " << k;
}

TEST(BlockArena, ResetReusesTheBlocksAndReleaseUnusedGivesBackTheRest) {
    CBlockArena arena;
    std::vector<void*> first;
    for (int i = 0; i < 2000; ++i) first.push_back(arena.Allocate(448, 8));  // about 900 KB
    const uint32_t blocks = arena.GetBlockCount();
    const size_t bytes = arena.GetBlockBytes();
    ASSERT_GT(blocks, 1u) << "blocks grow as the arena fills";
    EXPECT_GE(bytes, size_t(2000) * 448);

    // The same pieces again after a reset: the same memory, no new block.
    arena.Reset();
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(arena.Allocate(448, 8), first[size_t(i)]) << i;
    EXPECT_EQ(arena.GetBlockCount(), blocks);

    // A smaller filling keeps the blocks it reaches and gives back the others.
    arena.Reset();
    EXPECT_EQ(arena.Allocate(448, 8), first[0]);
    arena.ReleaseUnused();
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    EXPECT_LT(arena.GetBlockBytes(), bytes);

    arena.Release();
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    EXPECT_EQ(arena.GetBlockBytes(), 0u);
    // Usable again after a release.
    EXPECT_NE(arena.Allocate(16, 16), nullptr);
}

TEST(BlockArena, APieceLargerThanAKeptBlockTakesABlockOfItsOwn) {
    CBlockArena arena;
    char* small = static_cast<char*>(arena.Allocate(64, 8));
    arena.Reset();
    const size_t large = size_t(40) << 20;  // beyond the largest regular block
    char* big = static_cast<char*>(arena.Allocate(large, 64));
    ASSERT_NE(big, nullptr);
    big[0] = 1;
    big[large - 1] = 2;
    EXPECT_NE(big, small);
    EXPECT_GE(arena.GetBlockBytes(), large);
    EXPECT_TRUE(IsAligned(arena.Allocate(8, 8), 8));
}

// Counts the lives of class-type elements.
struct Life {
    static inline int made = 0;
    static inline int gone = 0;
    std::string text = "new";
    Life() { ++made; }
    ~Life() { ++gone; }
};

TEST(BlockArena, ArrayChunksInTheArenaLiveAndDieWithTheirArray) {
    Life::made = Life::gone = 0;
    CBlockArena arena;
    {
        CArrayAuto<Life> a;
        a.GrowIn(7, arena);
        EXPECT_EQ(a.GetReserved(), 7u) << "a chunk of exactly the missing number";
        EXPECT_EQ(a.GetIndexSize(), 7u);
        EXPECT_EQ(a.GetGrowthStep(), 10u) << "the growth step is left alone";
        EXPECT_EQ(Life::made, 7);
        const size_t arenaBytes = arena.GetBlockBytes();
        EXPECT_GT(arenaBytes, 0u);
        for (int i = 0; i < 7; ++i) a.AddNew()->text = std::string(100, char('a' + i));
        a.GrowIn(5, arena);  // already there: nothing made
        EXPECT_EQ(Life::made, 7);

        // Growing past the arena chunk takes heap chunks (and a heap index);
        // elements stay where they are.
        Life* const first = a.GetAt(0);
        for (int i = 0; i < 30; ++i) a.AddNew()->text = "heap";
        EXPECT_EQ(a.GetAt(0), first);
        EXPECT_EQ(a.GetAt(6)->text, std::string(100, 'g'));
        EXPECT_EQ(arena.GetBlockBytes(), arenaBytes) << "later growth leaves the arena alone";

        // Moving hands the chunks over, the arena's among them.
        CArrayAuto<Life> b(std::move(a));
        EXPECT_EQ(b.GetCount(), 37u);
        EXPECT_EQ(b.GetAt(0), first);
        b.FreeAll();
        EXPECT_EQ(Life::gone, Life::made) << "every element destroyed, arena ones included";
        b.GrowIn(3, arena);
        EXPECT_EQ(b.GetReserved(), 3u);
    }
    EXPECT_EQ(Life::gone, Life::made);
}

}  // namespace
