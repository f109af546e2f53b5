#include "platform/MemoryPool.h"

#include "tests/platform/pool/PoolTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr std::size_t kSizeMax = static_cast<std::size_t>(-1);

class MemoryPoolRefusalTest : public ::testing::Test {
protected:
    std::unique_ptr<MemoryPool> pool = std::make_unique<MemoryPool>();
};

TEST_F(MemoryPoolRefusalTest, RefusedPageLeavesTheClassEmptyAndThePoolUsable)
{
    pool->Init();
    const SizeClass& sizeClass = *pool->ClassForSize(64);
    {
        const SystemMemoryLimit none(0);
        EXPECT_EQ(pool->Alloc(64), nullptr);
        EXPECT_EQ(pool->Alloc(100000), nullptr);
    }
    EXPECT_EQ(sizeClass.partial, nullptr);
    EXPECT_EQ(sizeClass.full, nullptr);
    void* const block = pool->Alloc(64);
    ASSERT_NE(block, nullptr);
    pool->Free(block);
}

TEST_F(MemoryPoolRefusalTest, RefusedDirectoryTableGivesThePageBack)
{
    const SIZE_T before = GetVirtualAllocReserved();
    {
        const SystemMemoryLimit onePage(MemoryPool::kPageSize);
        EXPECT_EQ(pool->Alloc(256), nullptr);
        EXPECT_EQ(pool->Alloc(50000), nullptr);
        EXPECT_EQ(GetVirtualAllocReserved(), before);
    }
    EXPECT_EQ(pool->ClassForSize(256)->partial, nullptr);
    void* const block = pool->Alloc(256);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool->FindPage(block)->used, 1u);
    pool->Free(block);
}

TEST_F(MemoryPoolRefusalTest, FreeBlocksOfExistingPagesStillServeUnderRefusal)
{
    std::vector<void*> blocks;
    blocks.push_back(pool->Alloc(16384));
    ASSERT_NE(blocks.back(), nullptr);
    const SizeClass& sizeClass = *pool->ClassForSize(16384);
    const PageDesc* const page = pool->FindPage(blocks.back());
    {
        const SystemMemoryLimit none(0);
        for (int index = 0; index < 3; ++index) {
            blocks.push_back(pool->Alloc(16384));
            ASSERT_NE(blocks.back(), nullptr);
        }
        EXPECT_EQ(pool->Alloc(16384), nullptr);
        EXPECT_EQ(ListPages(sizeClass.full), std::vector<const PageDesc*>{page});
        EXPECT_EQ(sizeClass.partial, nullptr);
        EXPECT_EQ(page->used, 4u);
        pool->Free(blocks.back());
        blocks.pop_back();
        EXPECT_NE(pool->Alloc(16384), nullptr);
    }
    for (void* const block : blocks) {
        pool->Free(block);
    }
}

TEST_F(MemoryPoolRefusalTest, SizesThatWouldWrapAreRefusedWithoutTouchingThePool)
{
    pool->Init();
    const SIZE_T before = GetVirtualAllocReserved();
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
