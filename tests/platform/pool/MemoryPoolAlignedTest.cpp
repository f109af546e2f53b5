/*
 * Checks AllocAligned against an independent rule: a small request gets the first size class that
 * is large enough and a multiple of the alignment. FirstAlignedClassSize works that out by a plain
 * scan, and the tests compare it with the class the pool chose and check the address itself.
 * Alignments too big for a size class are served as large blocks, and those that are not powers of
 * two are refused.
 */
#include "platform/MemoryPool.h"

#include "tests/platform/pool/PoolTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class MemoryPoolAlignedTest : public ::testing::Test {
protected:
    void SetUp() override { pool->Init(); }

    // The first class of at least `size` bytes whose size is a multiple of `alignment`.
    u32 FirstAlignedClassSize(const std::size_t size, const std::size_t alignment) const
    {
        for (u32 index = 0; index < MemoryPool::kClassCount; ++index) {
            const u32 blockSize = pool->GetClass(index).blockSize;
            if (blockSize >= size && blockSize % alignment == 0) {
                return blockSize;
            }
        }
        // No class fits; a real block size is never 0, so a comparison with this result fails.
        return 0;
    }

    std::unique_ptr<MemoryPool> pool = std::make_unique<MemoryPool>();
};

// One request and the size of the class that must serve it.
struct AlignedCase {
    std::size_t size;
    std::size_t alignment;
    u32 blockSize;
};

TEST_F(MemoryPoolAlignedTest, SmallRequestsTakeTheFirstClassThatIsAMultipleOfTheAlignment)
{
    // For 17 bytes at 16 the classes 20, 24 and 28 are large enough but not multiples of 16, so 32
    // serves. For 5000 at 4096 the scan passes 5120, 6144 and 7168 and stops at 8192.
    const AlignedCase cases[] = {
        {0, 16, 16}, {1, 16, 16}, {8, 16, 16}, {14, 16, 16}, {17, 16, 32}, {28, 16, 32},
        {33, 16, 48}, {40, 16, 48}, {49, 16, 64}, {56, 16, 64}, {65, 16, 80}, {32768, 16, 32768},
        {1, 8, 8}, {9, 8, 16}, {100, 64, 128}, {1, 4096, 4096}, {5000, 4096, 8192}, {1, 32768, 32768},
    };
    for (const AlignedCase& testCase : cases) {
        void* const block = pool->AllocAligned(testCase.size, testCase.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(AddressOf(block) % testCase.alignment, 0u) << testCase.size << " / " << testCase.alignment;
        EXPECT_EQ(BlockSizeOf(*pool, block), testCase.blockSize) << testCase.size << " / " << testCase.alignment;
        pool->Free(block);
    }
}

TEST_F(MemoryPoolAlignedTest, EverySmallSizeForTheGlobalNewIsSixteenByteAligned)
{
    // Going past 1024 covers sizes in several doublings, where the step between classes changes
    // each time.
    for (std::size_t size = 0; size <= 1200; ++size) {
        void* const block = pool->AllocAligned(size, 16);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(AddressOf(block) % 16, 0u) << "size " << size;
        ASSERT_EQ(BlockSizeOf(*pool, block), FirstAlignedClassSize(size, 16)) << "size " << size;
        pool->Free(block);
    }
}

TEST_F(MemoryPoolAlignedTest, EveryAlignmentTakesItsFirstMultipleClass)
{
    for (std::size_t alignment = 1; alignment <= MemoryPool::kLargestClassSize; alignment *= 2) {
        // The sizes sit just below, at and just above multiples of the alignment, where a wrong
        // rounding would pick a neighbouring class. For alignment 1 the third entry is 0, which is
        // a valid request.
        const std::size_t sizes[] = {0, 1, alignment - 1, alignment, alignment + 1, 2 * alignment + 1,
                                     3 * alignment - 1, 3 * alignment + 1, 5 * alignment + 1, 7 * alignment + 1,
                                     9 * alignment + 1, 13 * alignment + 1, 32767, 32768};
        for (const std::size_t size : sizes) {
            // Larger sizes have no class, so there is no block size to compare.
            if (size > MemoryPool::kLargestClassSize) {
                continue;
            }
            void* const block = pool->AllocAligned(size, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(AddressOf(block) % alignment, 0u) << size << " / " << alignment;
            EXPECT_EQ(BlockSizeOf(*pool, block), FirstAlignedClassSize(size, alignment)) << size << " / " << alignment;
            pool->Free(block);
        }
    }
}

TEST_F(MemoryPoolAlignedTest, EveryBlockOfAPageIsAligned)
{
    // 36 bytes at 16 skip the 40-byte class and take 48. A 64 KB page holds 65536 / 48 = 1365 such
    // blocks, so one more allocation has to open a second page.
    const u32 count = MemoryPool::kPageSize / 48;
    std::vector<void*> blocks;
    for (u32 index = 0; index < count + 1; ++index) {
        blocks.push_back(pool->AllocAligned(36, 16));
        ASSERT_NE(blocks.back(), nullptr);
        ASSERT_EQ(AddressOf(blocks.back()) % 16, 0u);
    }
    EXPECT_NE(pool->FindPage(blocks.front()), pool->FindPage(blocks.back()));
    for (void* const block : blocks) {
        pool->Free(block);
    }
}

TEST_F(MemoryPoolAlignedTest, AlignmentsBeyondARegionAreServedAndReleasedWhole)
{
    // 1 MiB is more than a 64 KB region, so even 100 bytes cannot come from a size class and are
    // served as a large block.
    constexpr std::size_t kAlignment = std::size_t{1} << 20;
    auto* const block = static_cast<u8*>(pool->AllocAligned(100, kAlignment));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(AddressOf(block) % kAlignment, 0u);
    const PageDesc* const page = pool->FindPage(block);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(pool->IsLargeBlock(*page));
    // Touching the block makes its memory resident; otherwise the check for 0 resident bytes after
    // the free would prove nothing.
    block[99] = 1;
    const SIZE_T reserved = GetVirtualAllocReserved();
    pool->Free(block);
    EXPECT_EQ(GetResidentBytes(block, MemoryPool::kPageSize), 0u);
    void* const again = pool->AllocAligned(100, kAlignment);
    // The same address with no further reservation shows that the space was fully available again
    // after the first free.
    EXPECT_EQ(again, block);
    pool->Free(again);
    EXPECT_EQ(GetVirtualAllocReserved(), reserved);
}

TEST_F(MemoryPoolAlignedTest, LargeBlocksAreAlignedToTheirRegion)
{
    void* const block = pool->AllocAligned(100000, 4096);
    ASSERT_NE(block, nullptr);
    // The block is aligned to a whole region, which is stricter than the 4096 asked for.
    EXPECT_EQ(AddressOf(block) % MemoryPool::kPageSize, 0u);
    pool->Free(block);
}

TEST_F(MemoryPoolAlignedTest, AlignmentsThatAreNotPowersOfTwoAreRefused)
{
    // Zero is refused as well, although it has no more than one bit set, which a simple bit test
    // would let through.
    EXPECT_EQ(pool->AllocAligned(16, 0), nullptr);
    EXPECT_EQ(pool->AllocAligned(16, 24), nullptr);
}

}  // namespace
