#pragma once

#include "platform/SpinLock.h"
#include "platform/Types.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct PageDesc;

// The pages of one block size.
struct SizeClass {
    PageDesc* partial = nullptr;  // pages that still have free blocks
    PageDesc* full = nullptr;     // pages without a free block
    u32 blockSize = 0;
    u32 arena = 0;  // index of the arena that holds this class
};

// Descriptor of one 64 KB page, of one large block, or of one free span of large-block regions.
struct PageDesc {
    std::size_t bytes;      // usable area of a page, requested size of a large block, or size of a free span
    std::size_t committed;  // bytes rounded up to the system page size
    u32 used;               // blocks handed out
    u8* base;               // start of the page or of the reservation
    SizeClass* owner;       // the page's class, or the pool's marker of a large block or a free span
    u32 freeRuns;           // offset of the first freed block inside the page, or kNoRun
    u32 fresh;              // blocks at the page's start never handed out: the run behind every freed one
    PageDesc* next;
    PageDesc** prevLink;    // the pointer that points to this descriptor
};

// The allocator of the program: blocks of up to 32768 bytes in 49 size classes on 64 KB pages,
// larger blocks in runs of 64 KB regions. Pages and large blocks are carved from large reserved
// ranges; the memory of an emptied page or a freed large block goes back to the system at once
// while its range stays reserved for the next page or block. Each thread allocates from one of
// a few arenas (every arena has the 49 classes and a lock of its own); a block is freed into its
// page's arena. No lock is held across a system call. Initialises itself on first use, so it serves allocations made before
// any static constructor.
class MemoryPool {
public:
    static constexpr u32 kClassCount = 49;
    static constexpr u32 kLargestClassSize = 32768;
    static constexpr u32 kPageSize = 65536;
    static constexpr u32 kNoRun = 0xFFFFFFFFu;
    static constexpr u32 kArenaCount = 8;
    static constexpr u32 kPagesPerRange = 64;
    static constexpr std::size_t kRangeBytes = std::size_t{kPagesPerRange} * kPageSize;
    // Address space reserved at a time for large blocks; a larger block reserves its own size.
    static constexpr std::size_t kLargeRangeBytes = std::size_t{64} << 20;

    constexpr MemoryPool() = default;
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Idempotent: the first call (or the first allocation) sets the pool up.
    void Init();
    // Null when the system refuses memory; the pool stays as it was.
    void* Alloc(std::size_t size);
    // A block whose address is a multiple of `alignment` (a power of two). Small requests take
    // the first class that is at least `size` and a multiple of `alignment`.
    void* AllocAligned(std::size_t size, std::size_t alignment);
    void Free(void* block);
    // Releases nothing: blocks freed afterwards, by static destructors, still come back.
    void Shutdown();

    // Diagnostics, without the locks. The classes are those of the calling thread's arena
    // unless an arena is named.
    const SizeClass& GetClass(u32 index) const;
    const SizeClass& GetClass(u32 arena, u32 index) const;
    const SizeClass* ClassForSize(std::size_t size) const;
    const PageDesc* FindPage(const void* block) const;
    bool IsLargeBlock(const PageDesc& page) const;

private:
    // The directory maps every 64 KB region of the 64-bit address space to one descriptor
    // through a radix tree over the address bits above 16: a root held here, two levels of
    // pointer tables and tables of descriptors, all of them 64 KB from the system on first use
    // and never freed.
    static constexpr u32 kRegionShift = 16;
    static constexpr u32 kLeafBits = 10;
    static constexpr u32 kNodeBits = 13;
    static constexpr u32 kRootBits = 12;
    static_assert(kRegionShift + kLeafBits + 2 * kNodeBits + kRootBits == 64);

    struct DescriptorTable {
        PageDesc entries[std::size_t{1} << kLeafBits];
    };
    template <typename Child>
    struct DirectoryNode {
        std::atomic<Child*> children[std::size_t{1} << kNodeBits];
    };
    using LowerNode = DirectoryNode<DescriptorTable>;
    using UpperNode = DirectoryNode<LowerNode>;
    // Indices of one 64 KB region at each level, root first.
    struct RegionPath {
        std::uintptr_t root;
        std::uintptr_t upper;
        std::uintptr_t lower;
        std::uintptr_t entry;
    };

    struct alignas(64) Arena {
        SpinLock lock;
        SizeClass classes[kClassCount]{};
    };

    void EnsureInit();
    Arena& CallersArena();
    const Arena& CallersArena() const;
    void* AllocSmall(u32 classIndex);
    void* AllocLarge(std::size_t size, std::size_t alignment);
    static void StartPage(PageDesc& page, SizeClass& sizeClass);
    static void* TakeBlock(PageDesc& page);
    void ReleasePage(PageDesc& page);
    PageDesc* TakeFreePage();
    bool ReserveRange();
    void PushFreePage(PageDesc& page);
    // Large blocks lie in spans of whole 64 KB regions, blocks of at least half a large page in
    // spans of whole large pages of ranges of their own kind. A free span is filed in the bin of
    // its kind and of its region count's highest bit, its descriptor at its first region; the
    // descriptor of its last region names the first too, so that a block freed before it can
    // join it.
    enum LargeKind : u32 { kOnSmallPages = 0, kOnLargePages = 1, kLargeKindCount = 2 };
    LargeKind KindOf(std::size_t committed) const;
    std::size_t SpanUnit(LargeKind kind) const;
    PageDesc* FitInBins(LargeKind kind, std::size_t bytes, std::size_t alignment, u8*& start);
    void CarveSpan(LargeKind kind, PageDesc& span, u8* start, std::size_t bytes);
    void GiveSpan(LargeKind kind, u8* start, std::size_t bytes);
    void FileFreeSpan(LargeKind kind, u8* start, std::size_t bytes);
    static void UnfileFreeSpan(PageDesc& span);
    PageDesc* FreeSpanEndingAt(LargeKind kind, const u8* end) const;
    PageDesc* FreeSpanStartingAt(LargeKind kind, const u8* start) const;
    bool ReserveLargeRange(LargeKind kind, std::size_t bytes);
    void FreeLarge(const PageDesc& block);
    static RegionPath PathOf(const void* block);
    PageDesc* FindDescriptor(const void* block) const;
    PageDesc* MakeDescriptor(const void* block);
    template <typename Table>
    static Table* MakeTable(std::atomic<Table*>& slot);

    static constexpr u32 kLargeBinCount = 64 - kRegionShift;

    Arena arenas[kArenaCount]{};
    SizeClass largeOwner{};
    SizeClass freeSpanOwners[kLargeKindCount]{};
    SpinLock largeLock;
    PageDesc* largeBins[kLargeKindCount][kLargeBinCount]{};
    u8 sizeToClass[kLargestClassSize + 1]{};
    std::atomic<UpperNode*> directory[std::size_t{1} << kRootBits]{};
    std::atomic<u8> initialised{0};
    u32 systemPageSize = 0;
    std::size_t largePageSize = 0;
    SpinLock initLock;
    // Pages of the reserved ranges that hold no memory, linked through their descriptors.
    SpinLock freePagesLock;
    PageDesc* freePages = nullptr;
};

// The program's one pool, constant-initialised and never destroyed.
MemoryPool& GetMemoryPool();
