// bench-libs: platform
// Allocation and release throughput of the memory pool's size classes against the C library's
// malloc and free, on one and on four threads.

#include "platform/MemoryPool.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

namespace {

constexpr std::size_t kMaxBatch = 256;

struct PoolAllocator {
    static void* Alloc(const std::size_t size) { return GetMemoryPool().Alloc(size); }
    static void Free(void* const block) { GetMemoryPool().Free(block); }
};

struct CrtAllocator {
    static void* Alloc(const std::size_t size) { return std::malloc(size); }
    static void Free(void* const block) { std::free(block); }
};

// Each iteration takes a batch of blocks of one size and gives them back in reverse order. One
// block stays live throughout and the batch fits beside it in one page, so the class keeps its
// page as it does in a running program. The sizes are class sizes.
template <typename Allocator>
void BatchAllocFree(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::size_t perPage = MemoryPool::kPageSize / size;
    const std::size_t batch = perPage - 1 < kMaxBatch ? perPage - 1 : kMaxBatch;
    void* const anchor = Allocator::Alloc(size);
    std::array<void*, kMaxBatch> blocks{};
    for (auto _ : state) {
        for (std::size_t index = 0; index < batch; ++index) {
            blocks[index] = Allocator::Alloc(size);
        }
        benchmark::DoNotOptimize(blocks.data());
        benchmark::ClobberMemory();
        for (std::size_t index = batch; index-- > 0;) {
            Allocator::Free(blocks[index]);
        }
    }
    Allocator::Free(anchor);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch));
}

// One block taken and given back in a class that holds nothing else: the pool makes and releases
// a page each time.
template <typename Allocator>
void EmptyClassPair(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* const block = Allocator::Alloc(size);
        benchmark::DoNotOptimize(block);
        Allocator::Free(block);
    }
    state.SetItemsProcessed(state.iterations());
}

void SizeArguments(benchmark::internal::Benchmark* const benchmark)
{
    for (const int size : {16, 64, 256, 1024, 4096, 16384}) {
        benchmark->Arg(size);
    }
}

BENCHMARK_TEMPLATE(BatchAllocFree, PoolAllocator)->Apply(SizeArguments)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(BatchAllocFree, CrtAllocator)->Apply(SizeArguments)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(EmptyClassPair, PoolAllocator)->Arg(64)->Threads(1);
BENCHMARK_TEMPLATE(EmptyClassPair, CrtAllocator)->Arg(64)->Threads(1);

}  // namespace

BENCHMARK_MAIN();
