#include "platform/MemoryPool.h"

#include "tests/platform/pool/PoolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct LiveBlock {
    u8* data;
    std::size_t size;
    u8 pattern;
};

// One worker: a random mix of sizes, each block filled with its own byte and checked before it
// is freed, so a block handed to two owners or a list broken by a race shows.
void RunWorker(MemoryPool& pool, const u32 seed, std::atomic<int>& faults)
{
    constexpr int kOperations = 20000;
    constexpr std::size_t kMaxLive = 64;
    u32 state = seed;
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<LiveBlock> live;
    for (int operation = 0; operation < kOperations; ++operation) {
        const bool allocate = live.empty() || (live.size() < kMaxLive && next() % 2 == 0);
        if (allocate) {
            const u32 pick = next();
            const std::size_t size = pick % 16 == 0 ? 32769 + pick % 40000 : pick % 2049;
            auto* const data = static_cast<u8*>(pool.AllocAligned(size, 16));
            if (data == nullptr) {
                ++faults;
                continue;
            }
            const auto pattern = static_cast<u8>(next());
            std::fill_n(data, size, pattern);
            live.push_back(LiveBlock{data, size, pattern});
            continue;
        }
        const std::size_t index = next() % live.size();
        const LiveBlock block = live[index];
        if (std::any_of(block.data, block.data + block.size, [&](const u8 byte) { return byte != block.pattern; })) {
            ++faults;
        }
        pool.Free(block.data);
        live[index] = live.back();
        live.pop_back();
    }
    for (const LiveBlock& block : live) {
        pool.Free(block.data);
    }
}

TEST(MemoryPoolThreads, ConcurrentAllocationAndReleaseKeepBlocksAndListsIntact)
{
    auto pool = std::make_unique<MemoryPool>();
    constexpr u32 kThreads = 4;
    std::atomic<int> faults{0};
    std::vector<std::thread> workers;
    for (u32 thread = 0; thread < kThreads; ++thread) {
        workers.emplace_back(RunWorker, std::ref(*pool), 17 + thread * 7919, std::ref(faults));
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(faults.load(), 0);
    for (u32 arena = 0; arena < MemoryPool::kArenaCount; ++arena) {
        for (u32 index = 0; index < MemoryPool::kClassCount; ++index) {
            EXPECT_TRUE(ListPages(pool->GetClass(arena, index).partial).empty()) << arena << " class " << index;
            EXPECT_TRUE(ListPages(pool->GetClass(arena, index).full).empty()) << arena << " class " << index;
        }
    }
}

}  // namespace
