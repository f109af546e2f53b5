/*
 * Checks how the pool picks size classes, moves pages between lists and returns memory to the
 * system. Small requests take a block from a 64 KB page of their class, and a page sits in the
 * partial list while it has free blocks and in the full list when it has none. Larger requests
 * take whole regions of a reserved range. The tests look at block addresses, the page lists,
 * resident bytes and the reserved total: emptied memory must stop being resident while its range
 * stays reserved.
 */
#include "platform/MemoryPool.h"

#include "tests/platform/pool/PoolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class MemoryPoolTest : public ::testing::Test {
protected:
    void SetUp() override { pool->Init(); }

    const SizeClass& ClassOfSize(const std::size_t size) const { return *pool->ClassForSize(size); }

    std::unique_ptr<MemoryPool> pool = std::make_unique<MemoryPool>();
};

TEST_F(MemoryPoolTest, ClassesStepByQuartersOfPowersOfTwo)
{
    // Each doubling is split into four steps: 16, 20, 24, 28, then 32, 40, 48, 56. The first group
    // follows the same rule from 8 in steps of 2.
    constexpr std::array<u32, MemoryPool::kClassCount> expected = {
        8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128,
        160, 192, 224, 256, 320, 384, 448, 512, 640, 768, 896, 1024, 1280, 1536, 1792, 2048,
        2560, 3072, 3584, 4096, 5120, 6144, 7168, 8192, 10240, 12288, 14336, 16384,
        20480, 24576, 28672, 32768,
    };
    for (u32 index = 0; index < MemoryPool::kClassCount; ++index) {
        EXPECT_EQ(pool->GetClass(index).blockSize, expected[index]) << "class " << index;
    }
}

TEST_F(MemoryPoolTest, EverySizeMapsToTheSmallestClassHoldingIt)
{
    const SizeClass* const first = &pool->GetClass(0);
    for (std::size_t size = 0; size <= MemoryPool::kLargestClassSize; ++size) {
        const SizeClass* const sizeClass = pool->ClassForSize(size);
        ASSERT_NE(sizeClass, nullptr);
        ASSERT_GE(sizeClass->blockSize, size);
        if (sizeClass != first) {
            // The classes lie next to each other in ascending order, so the one before must be too
            // small. For 33 bytes the class is 40 and the one before it is 32. The first class has
            // none before it and is left out.
            ASSERT_LT((sizeClass - 1)->blockSize, size) << "size " << size;
        }
    }
    EXPECT_EQ(pool->ClassForSize(0), first);
    EXPECT_EQ(pool->ClassForSize(MemoryPool::kLargestClassSize + 1), nullptr);
}

TEST_F(MemoryPoolTest, ZeroBytesGiveDistinctEightByteBlocks)
{
    // A request for 0 bytes is served from the smallest class, so each call still gets an address
    // of its own that must be freed.
    void* const first = pool->Alloc(0);
    void* const second = pool->Alloc(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(BlockSizeOf(*pool, first), 8u);
    EXPECT_EQ(BlockSizeOf(*pool, second), 8u);
    pool->Free(first);
    pool->Free(second);
}

TEST_F(MemoryPoolTest, LargestClassHoldsTwoBlocksPerPage)
{
    void* const first = pool->Alloc(32768);
    void* const second = pool->Alloc(32768);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(BlockSizeOf(*pool, first), 32768u);
    EXPECT_EQ(pool->FindPage(first), pool->FindPage(second));
    // Two blocks of 32768 bytes use up the 65536 of the page, so it has already moved to the full
    // list.
    EXPECT_EQ(ListPages(ClassOfSize(32768).full).size(), 1u);
    pool->Free(first);
    pool->Free(second);
}

// A large block takes whole regions of a reserved range; freeing it gives its memory back to
// the system at once and keeps the range.
TEST_F(MemoryPoolTest, OneByteMoreTakesRegionsOfAReservedRange)
{
    auto* const block = static_cast<u8*>(pool->Alloc(32769));
    ASSERT_NE(block, nullptr);
    const PageDesc* const page = pool->FindPage(block);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(pool->IsLargeBlock(*page));
    EXPECT_EQ(page->base, block);
    // The descriptor keeps the size that was asked for, not the size rounded up to regions.
    EXPECT_EQ(page->bytes, 32769u);
    EXPECT_EQ(AddressOf(block) % MemoryPool::kPageSize, 0u);
    // Offsets 0 and 32768 lie in different 4 KB system pages, so the two writes make at least 8192
    // bytes resident.
    block[0] = 1;
    block[32768] = 2;
    EXPECT_GE(GetResidentBytes(block, 32769), 2 * 4096u);
    const SIZE_T reserved = GetVirtualAllocReserved();
    pool->Free(block);
    EXPECT_EQ(GetResidentBytes(block, MemoryPool::kPageSize), 0u);
    EXPECT_EQ(GetVirtualAllocReserved(), reserved);
}

// Blocks freed in any order join their free neighbours: afterwards one block of all three
// sizes fits at the first one's address, and no range was added.
TEST_F(MemoryPoolTest, FreedLargeBlocksJoinTheirNeighbours)
{
    constexpr std::size_t kTwoRegions = 2 * MemoryPool::kPageSize;
    // The orders cover the ways a block can meet free neighbours: in 0, 2, 1 the middle one comes
    // last and has to join both sides, in 1, 0, 2 it comes first and the others join it.
    const std::array<std::array<int, 3>, 4> orders{{{0, 1, 2}, {2, 1, 0}, {0, 2, 1}, {1, 0, 2}}};
    SIZE_T reserved = 0;
    for (const std::array<int, 3>& order : orders) {
        std::array<u8*, 3> blocks{};
        for (u8*& block : blocks) {
            // 131072 - 100 bytes still round up to two regions, so the blocks lie exactly 131072
            // bytes apart.
            block = static_cast<u8*>(pool->Alloc(kTwoRegions - 100));
            ASSERT_NE(block, nullptr);
        }
        EXPECT_EQ(blocks[1], blocks[0] + kTwoRegions);
        EXPECT_EQ(blocks[2], blocks[1] + kTwoRegions);
        // The total is taken in the first round, once the range exists; later rounds must manage
        // without adding to it.
        if (reserved == 0) {
            reserved = GetVirtualAllocReserved();
        }
        for (const int index : order) {
            pool->Free(blocks[static_cast<std::size_t>(index)]);
        }
        // A block of six regions fits at the first address just when the three freed pieces have
        // become one.
        void* const joined = pool->Alloc(3 * kTwoRegions);
        EXPECT_EQ(joined, blocks[0]) << order[0] << order[1] << order[2];
        pool->Free(joined);
        EXPECT_EQ(GetVirtualAllocReserved(), reserved);
    }
}

// Blocks of at least half a large page take whole large pages, so that their memory comes in a
// fault per large page; smaller ones take 64 KB regions. Both give back all they took.
TEST_F(MemoryPoolTest, BlocksOfHalfALargePageTakeWholeLargePages)
{
    const std::size_t largePage = GetLargePageMinimum();
    struct Case {
        std::size_t size;
        std::size_t step;
    };
    // The step is the distance between two blocks allocated in a row, which is the space one of
    // them takes. With a large page of 2 MiB, 1 MiB - 4096 rounds up to 1 MiB in regions, exactly
    // 1 MiB takes a full 2 MiB, and 2 MiB + 1 takes 4 MiB.
    const Case cases[] = {
        {largePage / 2 - 4096, largePage / 2},
        {largePage / 2, largePage},
        {largePage + 1, 2 * largePage},
    };
    for (const Case& sizes : cases) {
        auto* const first = static_cast<u8*>(pool->Alloc(sizes.size));
        auto* const second = static_cast<u8*>(pool->Alloc(sizes.size));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second, first + sizes.step) << sizes.size;
        if (sizes.step >= largePage) {
            EXPECT_EQ(AddressOf(first) % largePage, 0u) << sizes.size;
        }
        // Filling the block makes it resident and leaves a pattern, so the zeros read after the
        // next Alloc show that the old memory was really given back.
        std::memset(first, 0xA5, sizes.size);
        pool->Free(first);
        EXPECT_EQ(GetResidentBytes(first, sizes.step), 0u) << sizes.size;
        auto* const again = static_cast<u8*>(pool->Alloc(sizes.size));
        EXPECT_EQ(again, first) << sizes.size;
        EXPECT_TRUE(std::all_of(again, again + sizes.size, [](const u8 byte) { return byte == 0; })) << sizes.size;
        pool->Free(again);
        pool->Free(second);
    }
}

TEST_F(MemoryPoolTest, FullPageReturnsToTheHeadOfThePartialListAndServesTheFreedBlock)
{
    const SizeClass& sizeClass = ClassOfSize(4096);
    std::vector<void*> firstPage;
    // 65536 / 4096 = 16 blocks fill the page exactly, and the seventeenth, allocated below, has to
    // open a second page.
    for (u32 index = 0; index < MemoryPool::kPageSize / 4096; ++index) {
        firstPage.push_back(pool->Alloc(4096));
        ASSERT_NE(firstPage.back(), nullptr);
    }
    const PageDesc* const fullPage = pool->FindPage(firstPage[0]);
    EXPECT_EQ(ListPages(sizeClass.full), std::vector<const PageDesc*>{fullPage});
    EXPECT_TRUE(ListPages(sizeClass.partial).empty());

    void* const onSecondPage = pool->Alloc(4096);
    const PageDesc* const secondPage = pool->FindPage(onSecondPage);
    ASSERT_NE(secondPage, fullPage);
    EXPECT_EQ(ListPages(sizeClass.partial), std::vector<const PageDesc*>{secondPage});

    void* const freed = firstPage[5];
    pool->Free(freed);
    EXPECT_TRUE(ListPages(sizeClass.full).empty());
    // The page with the freed block goes in front of the second page, which is why the next Alloc
    // returns that very block and fills the page again.
    EXPECT_EQ(ListPages(sizeClass.partial), (std::vector<const PageDesc*>{fullPage, secondPage}));
    EXPECT_EQ(pool->Alloc(4096), freed);
    EXPECT_EQ(ListPages(sizeClass.full), std::vector<const PageDesc*>{fullPage});

    // firstPage[5] was handed out again at the same address, so each pointer in the vector is live
    // once more and is freed once.
    for (void* const block : firstPage) {
        pool->Free(block);
    }
    pool->Free(onSecondPage);
    EXPECT_TRUE(ListPages(sizeClass.partial).empty());
    EXPECT_TRUE(ListPages(sizeClass.full).empty());
}

TEST_F(MemoryPoolTest, FreedBlocksComeBackLastInFirstOut)
{
    void* const blocks[] = {pool->Alloc(10), pool->Alloc(10), pool->Alloc(10), pool->Alloc(10)};
    // The blocks go back in the order 1, 3, 0 and come out as 0, 3, 1. Block 2 stays allocated
    // throughout, which keeps the page from emptying and being released.
    pool->Free(blocks[1]);
    pool->Free(blocks[3]);
    pool->Free(blocks[0]);
    EXPECT_EQ(pool->Alloc(10), blocks[0]);
    EXPECT_EQ(pool->Alloc(10), blocks[3]);
    EXPECT_EQ(pool->Alloc(10), blocks[1]);
    for (void* const block : blocks) {
        pool->Free(block);
    }
}

TEST_F(MemoryPoolTest, BlocksOfAPageDoNotOverlap)
{
    constexpr u32 kBlockSize = 14;
    // 65536 / 14 = 4681 whole blocks fit, and the check on front and back below shows that they
    // share one page.
    const u32 count = MemoryPool::kPageSize / kBlockSize;
    std::vector<u8*> blocks;
    for (u32 index = 0; index < count; ++index) {
        blocks.push_back(static_cast<u8*>(pool->Alloc(kBlockSize)));
        ASSERT_NE(blocks.back(), nullptr);
        // Each block is filled with the low byte of its index, so neighbours differ and a block
        // that ran into the next would spoil its pattern. The bytes are compared after the last
        // fill, when any overlap has had its effect.
        std::fill_n(blocks.back(), kBlockSize, static_cast<u8>(index));
    }
    EXPECT_EQ(pool->FindPage(blocks.front()), pool->FindPage(blocks.back()));
    for (u32 index = 0; index < count; ++index) {
        for (u32 offset = 0; offset < kBlockSize; ++offset) {
            ASSERT_EQ(blocks[index][offset], static_cast<u8>(index));
        }
    }
    for (u8* const block : blocks) {
        pool->Free(block);
    }
}

// The emptied page's memory goes back to the system at once (none of it stays resident) while
// its range stays reserved; the next page of the class starts afresh and reads as zeros.
TEST_F(MemoryPoolTest, LastFreeReleasesThePageAndTheNextAllocationMakesANewOne)
{
    const SizeClass& sizeClass = ClassOfSize(640);
    auto* const first = static_cast<u8*>(pool->Alloc(640));
    auto* const second = static_cast<u8*>(pool->Alloc(640));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const PageDesc* const page = pool->FindPage(first);
    // The base is copied now, because the page is released below and its descriptor no longer
    // describes it then.
    u8* const pageBase = page->base;
    // Writing at both ends of the page makes at least two 4 KB system pages resident and leaves
    // bytes that must have vanished when the page is used again.
    std::memset(pageBase + MemoryPool::kPageSize - 1280, 0xA5, 1280);
    std::memset(pageBase, 0x5A, 640);
    const SIZE_T reserved = GetVirtualAllocReserved();
    const SIZE_T resident = GetResidentBytes(pageBase, MemoryPool::kPageSize);
    EXPECT_GE(resident, 2 * 4096u);

    pool->Free(first);
    // One block is still in use, so the page keeps its memory; the second free empties it and
    // releases everything.
    EXPECT_EQ(GetResidentBytes(pageBase, MemoryPool::kPageSize), resident);
    pool->Free(second);
    EXPECT_EQ(GetResidentBytes(pageBase, MemoryPool::kPageSize), 0u);
    EXPECT_EQ(GetVirtualAllocReserved(), reserved);
    EXPECT_TRUE(ListPages(sizeClass.partial).empty());
    EXPECT_TRUE(ListPages(sizeClass.full).empty());

    auto* const third = static_cast<u8*>(pool->Alloc(640));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(GetVirtualAllocReserved(), reserved);
    EXPECT_EQ(ListPages(sizeClass.partial).size(), 1u);
    EXPECT_EQ(pool->FindPage(third)->used, 1u);
    // The whole page is read, not just the new block, so leftovers of either pattern would be
    // found.
    EXPECT_TRUE(std::all_of(pageBase, pageBase + MemoryPool::kPageSize, [](const u8 byte) { return byte == 0; }));
    pool->Free(third);
}

// Pages of one range serve every class in turn: a page emptied in one class is the next page
// another class makes.
TEST_F(MemoryPoolTest, AnEmptiedPageServesTheNextClassThatNeedsOne)
{
    void* const small = pool->Alloc(24);
    const u8* const pageBase = pool->FindPage(small)->base;
    pool->Free(small);
    // 4000 bytes belong to the 4096 class, so the page that held 24-byte blocks is set up anew
    // with another block size.
    void* const large = pool->Alloc(4000);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(pool->FindPage(large)->base, pageBase);
    EXPECT_EQ(BlockSizeOf(*pool, large), 4096u);
    pool->Free(large);
}

TEST_F(MemoryPoolTest, FreeOfNullDoesNothing)
{
    // This pool was never initialised, so freeing null must work without any set-up.
    MemoryPool untouched;
    untouched.Free(nullptr);

    void* const block = pool->Alloc(24);
    const PageDesc* const page = pool->FindPage(block);
    pool->Free(nullptr);
    EXPECT_EQ(page->used, 1u);
    pool->Free(block);
}

TEST_F(MemoryPoolTest, ShutdownKeepsThePoolServing)
{
    void* const block = pool->Alloc(100);
    pool->Shutdown();
    // The block was allocated before Shutdown, and its page must still be known to the pool for
    // this free.
    pool->Free(block);
    void* const after = pool->Alloc(100);
    EXPECT_NE(after, nullptr);
    pool->Free(after);
}

TEST(MemoryPool, FirstAllocationInitialisesThePool)
{
    MemoryPool pool;
    // The classes do not exist before the first use, so even a valid size has none; the Alloc
    // below sets them up without a call to Init.
    EXPECT_EQ(pool.ClassForSize(1), nullptr);
    void* const block = pool.Alloc(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(BlockSizeOf(pool, block), 8u);
    // A later Init must not start the pool over: the block handed out earlier still counts as
    // used.
    pool.Init();
    EXPECT_EQ(pool.FindPage(block)->used, 1u);
    pool.Free(block);
}

}  // namespace
