/*
 * Runs one MemoryPool from several threads at once and looks for two kinds of damage: a block
 * whose bytes changed while it was owned, and a page still on a list after every block was given
 * back. In the first test each thread frees its own blocks; in the second a producer passes blocks
 * to consumers through an array of atomic states. The threads only count faults in a shared
 * atomic, and the page lists are walked after the joins, when no thread changes them.
 */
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
    // The shift drops the low bits, which repeat quickly in such a generator: multiplier and
    // increment are both odd, so bit 0 of the state merely alternates, and next() % 2 would too.
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<LiveBlock> live;
    for (int operation = 0; operation < kOperations; ++operation) {
        // An empty list forces an allocation and a list of 64 forces a release, so the modulo by
        // live.size() below never divides by zero.
        const bool allocate = live.empty() || (live.size() < kMaxLive && next() % 2 == 0);
        if (allocate) {
            const u32 pick = next();
            // The two tests cannot both hold, since a pick of 1 modulo 256 is no multiple of 16. A
            // pick of 257 gives 1048833 bytes, 32 gives 32801, 5000 gives 902 and 4098 gives 0, so
            // a request of no bytes must return a block too.
            const std::size_t size = pick % 256 == 1 ? (std::size_t{1} << 20) + pick % 500000
                                     : (pick % 16 == 0 ? 32769 + pick % 40000 : pick % 2049);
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
    // Up to 64 blocks are still held here; the test's empty-list checks count on their release.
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

// Blocks made on one thread and given back on others go back to their own pages: the pages of
// every arena end empty and blocks are never handed to two owners.
TEST(MemoryPoolThreads, BlocksFreedOnOtherThreadsReturnToTheirPages)
{
    auto pool = std::make_unique<MemoryPool>();
    constexpr int kBlocks = 6000;
    constexpr u32 kConsumers = 3;
    enum : int { kPending, kReady, kRefused };
    std::vector<u8*> blocks(kBlocks, nullptr);
    std::vector<std::atomic<int>> states(kBlocks);
    std::atomic<int> faults{0};
    std::thread producer([&]() {
        for (int index = 0; index < kBlocks; ++index) {
            const std::size_t size = 8 + static_cast<std::size_t>(index % 61) * 33;
            auto* const block = static_cast<u8*>(pool->Alloc(size));
            if (block == nullptr) {
                ++faults;
                // Without this state the consumer of the index would wait forever.
                states[index].store(kRefused, std::memory_order_release);
                continue;
            }
            std::fill_n(block, size, static_cast<u8>(index));
            blocks[index] = block;
            // The release store pairs with the consumer's acquire load: whoever sees kReady also
            // sees the pointer and the filled bytes.
            states[index].store(kReady, std::memory_order_release);
        }
    });
    std::vector<std::thread> consumers;
    for (u32 consumer = 0; consumer < kConsumers; ++consumer) {
        consumers.emplace_back([&, consumer]() {
            // Consumer 1 takes 1, 4, 7 and so on, so each index belongs to one consumer and its
            // block is freed once.
            for (int index = static_cast<int>(consumer); index < kBlocks; index += kConsumers) {
                int state = kPending;
                while ((state = states[index].load(std::memory_order_acquire)) == kPending) {
                    std::this_thread::yield();
                }
                if (state == kRefused) {
                    continue;
                }
                u8* const block = blocks[index];
                const std::size_t size = 8 + static_cast<std::size_t>(index % 61) * 33;
                if (std::any_of(block, block + size, [&](const u8 byte) { return byte != static_cast<u8>(index); })) {
                    ++faults;
                }
                // Ours to reuse while the producer goes on making blocks in the same pages.
                auto* const own = static_cast<u8*>(pool->Alloc(size));
                if (own == nullptr) {
                    ++faults;
                } else {
                    // The block under test is not freed yet, so this must be other memory. If the
                    // pool had handed out a block still waiting for its consumer, this fill would
                    // spoil the bytes that consumer checks.
                    std::fill_n(own, size, u8{0xEE});
                }
                pool->Free(block);
                pool->Free(own);
            }
        });
    }
    producer.join();
    for (std::thread& consumer : consumers) {
        consumer.join();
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
