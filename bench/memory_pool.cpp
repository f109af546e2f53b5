// bench-libs: platform
// Allocation and release throughput of the memory pool's size classes against the C library's
// malloc and free, on one and on four threads; then the ratio lines: the program's recorded
// allocations replayed, a page made and emptied per allocation, and four threads against one.

#include "platform/MemoryPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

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

namespace {

// One event of a recorded run: a block of `size` bytes taken into `slot`, or the block of `slot`
// given back. Slots are reused, so the replay keeps a small table.
struct TraceEvent {
    u32 slot;
    u32 size;
    bool take;
};

// The trace file holds "a SLOT SIZE" and "f SLOT" lines, after comment lines starting with '#'.
std::vector<TraceEvent> ReadTrace(const std::string& path, u32& slotCount)
{
    std::vector<TraceEvent> events;
    std::ifstream in(path);
    std::string line;
    slotCount = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        unsigned long slot = 0;
        unsigned long size = 0;
        if (line[0] == 'a' && std::sscanf(line.c_str() + 1, "%lu %lu", &slot, &size) == 2) {
            events.push_back(TraceEvent{static_cast<u32>(slot), static_cast<u32>(size), true});
        } else if (line[0] == 'f' && std::sscanf(line.c_str() + 1, "%lu", &slot) == 1) {
            events.push_back(TraceEvent{static_cast<u32>(slot), 0, false});
        } else {
            continue;
        }
        slotCount = std::max(slotCount, static_cast<u32>(slot) + 1);
    }
    return events;
}

template <typename Allocator>
void Replay(const std::vector<TraceEvent>& events, std::vector<void*>& slots)
{
    constexpr std::size_t kTouchStride = 4096;
    for (const TraceEvent& event : events) {
        if (!event.take) {
            Allocator::Free(slots[event.slot]);
            slots[event.slot] = nullptr;
            continue;
        }
        auto* const block = static_cast<u8*>(Allocator::Alloc(event.size));
        for (std::size_t offset = 0; offset < event.size; offset += kTouchStride) {
            block[offset] = 1;
        }
        if (event.size != 0) {
            block[event.size - 1] = 1;
        }
        slots[event.slot] = block;
    }
    for (void*& block : slots) {
        Allocator::Free(block);
        block = nullptr;
    }
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults of one replay, after the runs that timed it.
template <typename Allocator>
long ReplayFaults(const std::vector<TraceEvent>& events, std::vector<void*>& slots)
{
    const long before = MinorFaults();
    Replay<Allocator>(events, slots);
    return MinorFaults() - before;
}

// Milliseconds of wall time and of the process's processor time (all its threads), each the
// best of the runs. On a loaded machine the processor time leaves out the waits for a core.
struct Timing {
    double wall = 1e30;
    double cpu = 1e30;
};

template <typename Work>
void TimeOnce(Work& work, Timing& best)
{
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    work();
    const double cpu = static_cast<double>(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    best.wall = std::min(best.wall, elapsed.count());
    best.cpu = std::min(best.cpu, cpu);
}

template <typename Work>
Timing BestTiming(const int runs, Work work)
{
    Timing best;
    for (int run = 0; run < runs; ++run) {
        TimeOnce(work, best);
    }
    return best;
}

// Two kinds of work timed in turns, so that a change in the machine's load weighs on both.
template <typename First, typename Second>
std::array<Timing, 2> BestTimingsInTurns(const int runs, First first, Second second)
{
    std::array<Timing, 2> best{};
    for (int run = 0; run < runs; ++run) {
        TimeOnce(first, best[0]);
        TimeOnce(second, best[1]);
    }
    return best;
}

template <typename Allocator>
void EmptyPagePairs(const int count)
{
    for (int index = 0; index < count; ++index) {
        void* const block = Allocator::Alloc(64);
        benchmark::DoNotOptimize(block);
        Allocator::Free(block);
    }
}

// Batches of blocks in four classes taken and given back, with one block of each class kept live
// so the classes keep their pages.
template <typename Allocator>
void ThreadWork()
{
    constexpr std::size_t kSizes[] = {16, 64, 256, 1024};
    constexpr int kRounds = 4000;
    constexpr std::size_t kBatch = 48;
    std::array<void*, 4> anchors{};
    for (std::size_t index = 0; index < anchors.size(); ++index) {
        anchors[index] = Allocator::Alloc(kSizes[index]);
    }
    std::array<void*, kBatch> blocks{};
    for (int round = 0; round < kRounds; ++round) {
        const std::size_t size = kSizes[round % 4];
        for (void*& block : blocks) {
            block = Allocator::Alloc(size);
        }
        benchmark::DoNotOptimize(blocks.data());
        for (std::size_t index = kBatch; index-- > 0;) {
            Allocator::Free(blocks[index]);
        }
    }
    for (void* const anchor : anchors) {
        Allocator::Free(anchor);
    }
}

template <typename Allocator>
Timing ThreadsTiming(const int threadCount)
{
    return BestTiming(5, [threadCount]() {
        std::vector<std::thread> threads;
        for (int index = 0; index < threadCount; ++index) {
            threads.emplace_back(ThreadWork<Allocator>);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    });
}

std::string Format(const double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", value);
    return text;
}

void PrintRatios()
{
    std::string replay = "no trace";
    std::string replayLine = "replay: no trace";
    u32 slotCount = 0;
    const std::vector<TraceEvent> events =
        ReadTrace(std::string(CALDREVIN_SOURCE_DIR) + "/bench/data/scene_load_allocations.txt", slotCount);
    if (events.empty()) {
        std::fprintf(stderr, "memory_pool: the recorded trace is missing\n");
    } else {
        std::vector<void*> slots(slotCount, nullptr);
        const std::array<Timing, 2> replays = BestTimingsInTurns(
            9, [&]() { Replay<PoolAllocator>(events, slots); }, [&]() { Replay<CrtAllocator>(events, slots); });
        replay = std::to_string(events.size()) + " events (page faults: pool " +
                 std::to_string(ReplayFaults<PoolAllocator>(events, slots)) + ", malloc " +
                 std::to_string(ReplayFaults<CrtAllocator>(events, slots)) + ")";
        replayLine = "replay: pool " + Format(replays[0].wall) + " ms, malloc " + Format(replays[1].wall) +
                     " ms, ratio " + Format(replays[0].wall / replays[1].wall) + "\nreplay, processor time: pool " +
                     Format(replays[0].cpu) + " ms, malloc " + Format(replays[1].cpu) + " ms, ratio " +
                     Format(replays[0].cpu / replays[1].cpu);
    }
    constexpr int kPairs = 20000;
    const double poolPairs = BestTiming(5, []() { EmptyPagePairs<PoolAllocator>(kPairs); }).wall;
    const double crtPairs = BestTiming(5, []() { EmptyPagePairs<CrtAllocator>(kPairs); }).wall;
    std::printf("replay of %s; empty page pair: pool %.1f ns, malloc %.1f ns\n", replay.c_str(),
                poolPairs * 1e6 / kPairs, crtPairs * 1e6 / kPairs);
    const Timing one = ThreadsTiming<PoolAllocator>(1);
    const Timing four = ThreadsTiming<PoolAllocator>(4);
    const Timing crtOne = ThreadsTiming<CrtAllocator>(1);
    const Timing crtFour = ThreadsTiming<CrtAllocator>(4);
    std::printf("threads: pool 1 thread %.2f ms, 4 threads %.2f ms; malloc 4 threads / 1 thread %.2f\n", one.wall,
                four.wall, crtFour.wall / crtOne.wall);
    std::printf("%s\n", replayLine.c_str());
    std::printf("empty page pair: ratio %.2f\n", poolPairs / crtPairs);
    std::printf("4 threads: ratio %.2f\n", four.wall / one.wall);
    std::printf("4 threads, processor time per thread: ratio %.2f (malloc %.2f)\n", four.cpu / 4 / one.cpu,
                crtFour.cpu / 4 / crtOne.cpu);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
