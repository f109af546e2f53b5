/*
 * Checks what the pool does when the system refuses it memory or a size is too large to serve. A
 * SystemMemoryLimit caps further system memory for the scope it lives in, so each inner block runs
 * under refusal and the code after it runs normally. Failed requests must answer null, leave the
 * page lists and the reserved total as they were, and leave the pool able to serve.
 */
#include "platform/MemoryPool.h"

#include "tests/platform/pool/PoolTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr std::size_t kSizeMax = static_cast<std::size_t>(-1);

class MemoryPoolRefusalTest : public ::testing::Test {
protected:
    // There is no Init in a SetUp here, so a test can let the first Alloc set the pool up, even
    // under a limit.
    std::unique_ptr<MemoryPool> pool = std::make_unique<MemoryPool>();
};

TEST_F(MemoryPoolRefusalTest, RefusedPageLeavesTheClassEmptyAndThePoolUsable)
{
    pool->Init();
    // ClassForSize answers null before the pool is initialised, so Init has to come before this
    // dereference.
    const SizeClass& sizeClass = *pool->ClassForSize(64);
    {
        const SystemMemoryLimit none(0);
        EXPECT_EQ(pool->Alloc(64), nullptr);
        EXPECT_EQ(pool->Alloc(100000), nullptr);
    }
    // A page that could not be obtained must not be left in either list, or the next Alloc would
    // try to use it.
    EXPECT_EQ(sizeClass.partial, nullptr);
    EXPECT_EQ(sizeClass.full, nullptr);
    void* const block = pool->Alloc(64);
    ASSERT_NE(block, nullptr);
    pool->Free(block);
}

TEST_F(MemoryPoolRefusalTest, RefusedDirectoryTableGivesThePageRangeBack)
{
    const SIZE_T before = GetVirtualAllocReserved();
    {
        // The limit lets one page range through and leaves nothing for the directory table needed
        // with it. The range must then be given back, which the unchanged reserved total shows.
        const SystemMemoryLimit onePage(MemoryPool::kRangeBytes);
        EXPECT_EQ(pool->Alloc(256), nullptr);
        EXPECT_EQ(pool->Alloc(MemoryPool::kRangeBytes), nullptr);
        EXPECT_EQ(GetVirtualAllocReserved(), before);
    }
    EXPECT_EQ(pool->ClassForSize(256)->partial, nullptr);
    void* const block = pool->Alloc(256);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool->FindPage(block)->used, 1u);
    pool->Free(block);
}

// Under refusal the pages left in the reserved range still serve; once they are all full the
// next request answers null and a freed block serves again.
TEST_F(MemoryPoolRefusalTest, FreeBlocksOfTheReservedRangeStillServeUnderRefusal)
{
    std::vector<void*> blocks;
    // This first block makes the pool reserve its range while that is still allowed.
    blocks.push_back(pool->Alloc(16384));
    ASSERT_NE(blocks.back(), nullptr);
    const SizeClass& sizeClass = *pool->ClassForSize(16384);
    const PageDesc* const firstPage = pool->FindPage(blocks.back());
    const SIZE_T reserved = GetVirtualAllocReserved();
    {
        const SystemMemoryLimit none(0);
        // 65536 / 16384 gives 4 blocks per page, so the loop ends when each page of the range is
        // full.
        constexpr u32 kBlocksPerPage = MemoryPool::kPageSize / 16384;
        while (blocks.size() < std::size_t{MemoryPool::kPagesPerRange} * kBlocksPerPage) {
            blocks.push_back(pool->Alloc(16384));
            ASSERT_NE(blocks.back(), nullptr) << blocks.size();
        }
        EXPECT_EQ(GetVirtualAllocReserved(), reserved);
        EXPECT_EQ(firstPage->used, kBlocksPerPage);
        EXPECT_EQ(pool->Alloc(16384), nullptr);
        EXPECT_EQ(sizeClass.partial, nullptr);
        EXPECT_EQ(ListPages(sizeClass.full).size(), std::size_t{MemoryPool::kPagesPerRange});
        // With 4 blocks per page, blocks[1] lies on the first page. Freeing it moves that page
        // from the full list to the partial one, where the next Alloc finds it.
        void* const freed = blocks[1];
        pool->Free(freed);
        // The freed pointer leaves the vector so that the loop at the end does not free it twice;
        // it is added again once the pool hands it out anew.
        blocks.erase(blocks.begin() + 1);
        EXPECT_EQ(ListPages(sizeClass.partial), std::vector<const PageDesc*>{firstPage});
        void* const again = pool->Alloc(16384);
        EXPECT_EQ(again, freed);
        blocks.push_back(again);
    }
    for (void* const block : blocks) {
        pool->Free(block);
    }
}

// Under refusal a large block is still served from the range reserved already, while one that
// needs a new range answers null and changes nothing.
TEST_F(MemoryPoolRefusalTest, LargeBlocksUnderRefusalComeFromTheReservedRange)
{
    void* const first = pool->Alloc(100000);
    ASSERT_NE(first, nullptr);
    const SIZE_T reserved = GetVirtualAllocReserved();
    {
        const SystemMemoryLimit none(0);
        void* const second = pool->Alloc(200000);
        EXPECT_NE(second, nullptr);
        // A request as big as a whole large range cannot fit beside the first block, so it needs a
        // new range and is refused.
        EXPECT_EQ(pool->Alloc(MemoryPool::kLargeRangeBytes), nullptr);
        pool->Free(second);
        EXPECT_EQ(GetVirtualAllocReserved(), reserved);
    }
    pool->Free(first);
}

TEST_F(MemoryPoolRefusalTest, SizesThatWouldWrapAreRefusedWithoutTouchingThePool)
{
    pool->Init();
    const SIZE_T before = GetVirtualAllocReserved();
    // Rounding the largest of these up to whole regions, or adding 1 MiB for the alignment, would
    // wrap to a small number and yield a block far too short. The last two do not wrap but are
    // beyond what can be reserved.
    const std::size_t sizes[] = {kSizeMax, kSizeMax - 1, kSizeMax - 4095, kSizeMax - 65535, kSizeMax - 70000,
                                 kSizeMax / 2, std::size_t{1} << 62};
    for (const std::size_t size : sizes) {
        EXPECT_EQ(pool->Alloc(size), nullptr) << size;
        EXPECT_EQ(pool->AllocAligned(size, 16), nullptr) << size;
        EXPECT_EQ(pool->AllocAligned(size, std::size_t{1} << 20), nullptr) << size;
    }
    EXPECT_EQ(GetVirtualAllocReserved(), before);
    void* const block = pool->Alloc(40000);
    ASSERT_NE(block, nullptr);
    pool->Free(block);
}

}  // namespace
