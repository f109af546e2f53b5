#include "platform/MemoryPool.h"

#include "compat/win32/Win32Memory.h"

#include <bit>
#include <cstring>
#include <mutex>

namespace {

constexpr std::size_t kSizeMax = static_cast<std::size_t>(-1);

// Head of a run of consecutive free blocks, written into the run's first block. Offsets are
// from the page base so the record fits the 8-byte class.
struct FreeRun {
    u32 next;
    u32 count;
};
static_assert(sizeof(FreeRun) == 8);

// Blocks of the 10- and 14-byte classes are only 2-byte aligned: records go through memcpy.
FreeRun ReadRun(const u8* const at)
{
    FreeRun run;
    std::memcpy(&run, at, sizeof(run));
    return run;
}

void WriteRun(u8* const at, const FreeRun& run)
{
    std::memcpy(at, &run, sizeof(run));
}

bool RoundUp(const std::size_t value, const std::size_t multiple, std::size_t& rounded)
{
    const std::size_t remainder = value % multiple;
    if (remainder == 0) {
        rounded = value;
        return true;
    }
    if (value > kSizeMax - (multiple - remainder)) {
        return false;
    }
    rounded = value + (multiple - remainder);
    return true;
}

void* SystemAlloc(const std::size_t bytes)
{
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void SystemFree(void* const memory, const std::size_t bytes)
{
    VirtualFree(memory, bytes, MEM_RELEASE);
}

void PushFront(PageDesc*& head, PageDesc& page)
{
    page.next = head;
    page.prevLink = &head;
    if (head != nullptr) {
        head->prevLink = &page.next;
    }
    head = &page;
}

void Unlink(PageDesc& page)
{
    *page.prevLink = page.next;
    if (page.next != nullptr) {
        page.next->prevLink = page.prevLink;
    }
    page.next = nullptr;
    page.prevLink = nullptr;
}

u32 HighestBit(const std::size_t value)
{
    return static_cast<u32>(std::bit_width(value)) - 1;
}

u32 ClassBlockSize(const u32 index)
{
    return ((index % 4) + 4) << (index / 4 + 1);
}

union PoolStorage {
    constexpr PoolStorage() : pool() {}
    ~PoolStorage() {}
    MemoryPool pool;
};

constinit PoolStorage g_poolStorage;

// The arena of each thread, plus one; 0 until the thread first allocates. Threads take the
// arenas in turn.
constinit thread_local u32 t_arenaSlot = 0;
constinit std::atomic<u32> g_nextArena{0};

u32 CallersArenaIndex()
{
    if (t_arenaSlot == 0) {
        t_arenaSlot = g_nextArena.fetch_add(1, std::memory_order_relaxed) % MemoryPool::kArenaCount + 1;
    }
    return t_arenaSlot - 1;
}

}  // namespace

MemoryPool& GetMemoryPool()
{
    return g_poolStorage.pool;
}

void MemoryPool::Init()
{
    const std::lock_guard guard(initLock);
    if (initialised.load(std::memory_order_relaxed) != 0) {
        return;
    }
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    systemPageSize = info.dwPageSize;
    largePageSize = GetLargePageMinimum();
    for (u32 arena = 0; arena < kArenaCount; ++arena) {
        u32 index = 0;
        for (SizeClass& sizeClass : arenas[arena].classes) {
            sizeClass = SizeClass{};
            sizeClass.blockSize = ClassBlockSize(index);
            sizeClass.arena = arena;
            ++index;
        }
    }
    u32 index = 0;
    for (u32 size = 0; size <= kLargestClassSize; ++size) {
        while (ClassBlockSize(index) < size) {
            ++index;
        }
        sizeToClass[size] = static_cast<u8>(index);
    }
    initialised.store(1, std::memory_order_release);
}

void MemoryPool::EnsureInit()
{
    if (initialised.load(std::memory_order_acquire) == 0) {
        Init();
    }
}

MemoryPool::Arena& MemoryPool::CallersArena()
{
    return arenas[CallersArenaIndex()];
}

const MemoryPool::Arena& MemoryPool::CallersArena() const
{
    return arenas[CallersArenaIndex()];
}

void* MemoryPool::Alloc(const std::size_t size)
{
    EnsureInit();
    if (size > kLargestClassSize) {
        return AllocLarge(size, kPageSize);
    }
    return AllocSmall(sizeToClass[size]);
}

void* MemoryPool::AllocAligned(const std::size_t size, const std::size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
        return nullptr;
    }
    EnsureInit();
    if (size > kLargestClassSize || alignment > kLargestClassSize) {
        return AllocLarge(size, alignment);
    }
    // Both are at most 32768, a multiple of every alignment up to it, so this cannot pass it.
    // The smallest class holding a multiple of the alignment is a multiple of it as well.
    std::size_t rounded = 0;
    RoundUp(size > alignment ? size : alignment, alignment, rounded);
    return AllocSmall(sizeToClass[rounded]);
}

// A new page is fetched without the arena's lock; when a page of the class regained a free
// block meanwhile, that page serves and the new one goes back untouched.
void* MemoryPool::AllocSmall(const u32 classIndex)
{
    Arena& arena = CallersArena();
    SizeClass& sizeClass = arena.classes[classIndex];
    arena.lock.lock();
    PageDesc* page = sizeClass.partial;
    if (page == nullptr) {
        arena.lock.unlock();
        PageDesc* const freePage = TakeFreePage();
        if (freePage == nullptr) {
            return nullptr;
        }
        arena.lock.lock();
        page = sizeClass.partial;
        if (page == nullptr) {
            StartPage(*freePage, sizeClass);
            page = freePage;
        } else {
            PushFreePage(*freePage);
        }
    }
    void* const block = TakeBlock(*page);
    arena.lock.unlock();
    return block;
}

// The page's memory is not touched: its blocks are handed out from `fresh` until it runs out.
void MemoryPool::StartPage(PageDesc& page, SizeClass& sizeClass)
{
    const u32 blockCount = kPageSize / sizeClass.blockSize;
    page.bytes = std::size_t{blockCount} * sizeClass.blockSize;
    page.committed = kPageSize;
    page.used = 0;
    page.owner = &sizeClass;
    page.freeRuns = kNoRun;
    page.fresh = blockCount;
    PushFront(sizeClass.partial, page);
}

// Freed blocks go out last in, first out; then the fresh run, from its last block to its first.
void* MemoryPool::TakeBlock(PageDesc& page)
{
    ++page.used;
    const std::size_t blockSize = page.owner->blockSize;
    u8* block = nullptr;
    if (page.freeRuns != kNoRun) {
        block = page.base + page.freeRuns;
        page.freeRuns = ReadRun(block).next;
    } else {
        --page.fresh;
        block = page.base + blockSize * page.fresh;
    }
    if (page.freeRuns == kNoRun && page.fresh == 0) {
        Unlink(page);
        PushFront(page.owner->full, page);
    }
    return block;
}

// The block takes whole regions of a free span, a wider alignment found inside the span. A
// block of at least half a large page takes whole large pages of a range backed by them: its
// memory comes in a fault per large page, at most twice its size.
void* MemoryPool::AllocLarge(const std::size_t size, const std::size_t alignment)
{
    std::size_t committed = 0;
    if (!RoundUp(size, systemPageSize, committed)) {
        return nullptr;
    }
    const LargeKind kind = KindOf(committed);
    const std::size_t unit = SpanUnit(kind);
    std::size_t spanBytes = 0;
    if (!RoundUp(committed, unit, spanBytes)) {
        return nullptr;
    }
    const std::size_t spanAlignment = alignment > unit ? alignment : unit;
    if (spanBytes > kSizeMax - (spanAlignment - unit)) {
        return nullptr;
    }
    for (;;) {
        largeLock.lock();
        u8* start = nullptr;
        PageDesc* const span = FitInBins(kind, spanBytes, spanAlignment, start);
        if (span != nullptr) {
            CarveSpan(kind, *span, start, spanBytes);
            *FindDescriptor(start) = PageDesc{size, committed, 0, start, &largeOwner, kNoRun, 0, nullptr, nullptr};
            largeLock.unlock();
            return start;
        }
        largeLock.unlock();
        if (!ReserveLargeRange(kind, spanBytes + (spanAlignment - unit))) {
            return nullptr;
        }
    }
}

MemoryPool::LargeKind MemoryPool::KindOf(const std::size_t committed) const
{
    return committed >= largePageSize / 2 ? kOnLargePages : kOnSmallPages;
}

std::size_t MemoryPool::SpanUnit(const LargeKind kind) const
{
    return kind == kOnLargePages ? largePageSize : kPageSize;
}

// First fit, from the bin of spans that may hold the request upwards.
PageDesc* MemoryPool::FitInBins(const LargeKind kind, const std::size_t bytes, const std::size_t alignment,
                                u8*& start)
{
    const std::uintptr_t mask = alignment - 1;
    for (u32 bin = HighestBit(bytes / kPageSize); bin < kLargeBinCount; ++bin) {
        for (PageDesc* span = largeBins[kind][bin]; span != nullptr; span = span->next) {
            const std::uintptr_t offset = (alignment - (reinterpret_cast<std::uintptr_t>(span->base) & mask)) & mask;
            if (offset <= span->bytes && span->bytes - offset >= bytes) {
                start = span->base + offset;
                return span;
            }
        }
    }
    return nullptr;
}

// What the block leaves of the span before and after it stays free. The block's last region
// is marked as taken, so that a block freed after it does not take it for a free span.
void MemoryPool::CarveSpan(const LargeKind kind, PageDesc& span, u8* const start, const std::size_t bytes)
{
    u8* const spanStart = span.base;
    u8* const spanEnd = span.base + span.bytes;
    UnfileFreeSpan(span);
    u8* const end = start + bytes;
    if (start > spanStart) {
        FileFreeSpan(kind, spanStart, static_cast<std::size_t>(start - spanStart));
    }
    if (spanEnd > end) {
        FileFreeSpan(kind, end, static_cast<std::size_t>(spanEnd - end));
    }
    if (bytes > kPageSize) {
        FindDescriptor(end - kPageSize)->owner = nullptr;
    }
}

// Joins the free spans of the same kind on either side. Spans of ranges that happen to adjoin
// join as well: all of them stay mapped for good.
void MemoryPool::GiveSpan(const LargeKind kind, u8* const start, const std::size_t bytes)
{
    u8* first = start;
    u8* end = start + bytes;
    if (PageDesc* const before = FreeSpanEndingAt(kind, start)) {
        first = before->base;
        UnfileFreeSpan(*before);
    }
    if (PageDesc* const after = FreeSpanStartingAt(kind, end)) {
        end += after->bytes;
        UnfileFreeSpan(*after);
    }
    FileFreeSpan(kind, first, static_cast<std::size_t>(end - first));
}

void MemoryPool::FileFreeSpan(const LargeKind kind, u8* const start, const std::size_t bytes)
{
    const PageDesc record{bytes, 0, 0, start, &freeSpanOwners[kind], kNoRun, 0, nullptr, nullptr};
    PageDesc& head = *FindDescriptor(start);
    head = record;
    PushFront(largeBins[kind][HighestBit(bytes / kPageSize)], head);
    if (bytes > kPageSize) {
        *FindDescriptor(start + bytes - kPageSize) = record;
    }
}

void MemoryPool::UnfileFreeSpan(PageDesc& span)
{
    Unlink(span);
    span.owner = nullptr;
}

PageDesc* MemoryPool::FreeSpanEndingAt(const LargeKind kind, const u8* const end) const
{
    const PageDesc* const last = FindDescriptor(end - kPageSize);
    if (last == nullptr || last->owner != &freeSpanOwners[kind]) {
        return nullptr;
    }
    return FindDescriptor(last->base);
}

PageDesc* MemoryPool::FreeSpanStartingAt(const LargeKind kind, const u8* const start) const
{
    PageDesc* const head = FindDescriptor(start);
    if (head == nullptr || head->owner != &freeSpanOwners[kind] || head->base != start) {
        return nullptr;
    }
    return head;
}

// Every descriptor table the range spans is made before its regions are filed.
bool MemoryPool::ReserveLargeRange(const LargeKind kind, const std::size_t bytes)
{
    const std::size_t rangeBytes = bytes > kLargeRangeBytes ? bytes : kLargeRangeBytes;
    const DWORD pages = kind == kOnLargePages ? MEM_LARGE_PAGES : 0;
    auto* const base = static_cast<u8*>(VirtualAlloc(nullptr, rangeBytes, MEM_RESERVE | MEM_COMMIT | pages, PAGE_READWRITE));
    if (base == nullptr) {
        return false;
    }
    constexpr std::size_t kTableSpan = std::size_t{kPageSize} << kLeafBits;
    bool tables = MakeDescriptor(base + rangeBytes - kPageSize) != nullptr;
    for (std::size_t offset = 0; tables && offset < rangeBytes; offset += kTableSpan) {
        tables = MakeDescriptor(base + offset) != nullptr;
    }
    if (!tables) {
        SystemFree(base, rangeBytes);
        return false;
    }
    largeLock.lock();
    GiveSpan(kind, base, rangeBytes);
    largeLock.unlock();
    return true;
}

// A live block keeps its page's owner fixed, so the arena is known before its lock is taken.
void MemoryPool::Free(void* const block)
{
    if (block == nullptr) {
        return;
    }
    PageDesc* const page = FindDescriptor(block);
    if (page == nullptr) {
        return;
    }
    if (page->owner == &largeOwner) {
        FreeLarge(*page);
        return;
    }
    SizeClass& sizeClass = *page->owner;
    Arena& arena = arenas[sizeClass.arena];
    arena.lock.lock();
    if (page->freeRuns == kNoRun && page->fresh == 0) {
        Unlink(*page);
        PushFront(sizeClass.partial, *page);
    }
    --page->used;
    if (page->used == 0) {
        Unlink(*page);
        page->owner = nullptr;
        arena.lock.unlock();
        ReleasePage(*page);
        return;
    }
    u8* const freed = static_cast<u8*>(block);
    WriteRun(freed, FreeRun{page->freeRuns, 1});
    page->freeRuns = static_cast<u32>(freed - page->base);
    arena.lock.unlock();
}

// The memory of the whole span goes back (all of its large pages), before the span is filed and
// outside the lock.
void MemoryPool::FreeLarge(const PageDesc& block)
{
    u8* const start = block.base;
    const LargeKind kind = KindOf(block.committed);
    std::size_t spanBytes = 0;
    RoundUp(block.committed, SpanUnit(kind), spanBytes);
    VirtualFree(start, spanBytes, MEM_DECOMMIT);
    largeLock.lock();
    GiveSpan(kind, start, spanBytes);
    largeLock.unlock();
}

void MemoryPool::ReleasePage(PageDesc& page)
{
    VirtualFree(page.base, kPageSize, MEM_DECOMMIT);
    PushFreePage(page);
}

PageDesc* MemoryPool::TakeFreePage()
{
    for (;;) {
        freePagesLock.lock();
        PageDesc* const page = freePages;
        if (page != nullptr) {
            freePages = page->next;
            page->next = nullptr;
        }
        freePagesLock.unlock();
        if (page != nullptr) {
            return page;
        }
        if (!ReserveRange()) {
            return nullptr;
        }
    }
}

// A range spans at most two descriptor tables, those of its first and last pages: once both
// exist, every page of the range has its descriptor.
bool MemoryPool::ReserveRange()
{
    auto* const base = static_cast<u8*>(SystemAlloc(kRangeBytes));
    if (base == nullptr) {
        return false;
    }
    if (MakeDescriptor(base) == nullptr || MakeDescriptor(base + kRangeBytes - kPageSize) == nullptr) {
        SystemFree(base, kRangeBytes);
        return false;
    }
    PageDesc* first = nullptr;
    PageDesc* last = nullptr;
    for (u32 index = kPagesPerRange; index-- > 0;) {
        u8* const pageBase = base + std::size_t{index} * kPageSize;
        PageDesc* const page = MakeDescriptor(pageBase);
        *page = PageDesc{0, 0, 0, pageBase, nullptr, kNoRun, 0, first, nullptr};
        if (last == nullptr) {
            last = page;
        }
        first = page;
    }
    freePagesLock.lock();
    last->next = freePages;
    freePages = first;
    freePagesLock.unlock();
    return true;
}

void MemoryPool::PushFreePage(PageDesc& page)
{
    freePagesLock.lock();
    page.next = freePages;
    freePages = &page;
    freePagesLock.unlock();
}

void MemoryPool::Shutdown() {}

const SizeClass& MemoryPool::GetClass(const u32 index) const
{
    return CallersArena().classes[index < kClassCount ? index : kClassCount - 1];
}

const SizeClass& MemoryPool::GetClass(const u32 arena, const u32 index) const
{
    return arenas[arena < kArenaCount ? arena : kArenaCount - 1].classes[index < kClassCount ? index : kClassCount - 1];
}

const SizeClass* MemoryPool::ClassForSize(const std::size_t size) const
{
    if (initialised.load(std::memory_order_acquire) == 0 || size > kLargestClassSize) {
        return nullptr;
    }
    return &CallersArena().classes[sizeToClass[size]];
}

const PageDesc* MemoryPool::FindPage(const void* const block) const
{
    return FindDescriptor(block);
}

bool MemoryPool::IsLargeBlock(const PageDesc& page) const
{
    return page.owner == &largeOwner;
}

MemoryPool::RegionPath MemoryPool::PathOf(const void* const block)
{
    const std::uintptr_t region = reinterpret_cast<std::uintptr_t>(block) >> kRegionShift;
    constexpr std::uintptr_t nodeMask = (std::uintptr_t{1} << kNodeBits) - 1;
    return RegionPath{
        region >> (kLeafBits + 2 * kNodeBits),
        (region >> (kLeafBits + kNodeBits)) & nodeMask,
        (region >> kLeafBits) & nodeMask,
        region & ((std::uintptr_t{1} << kLeafBits) - 1),
    };
}

PageDesc* MemoryPool::FindDescriptor(const void* const block) const
{
    const RegionPath path = PathOf(block);
    const UpperNode* const upper = directory[path.root].load(std::memory_order_acquire);
    if (upper == nullptr) {
        return nullptr;
    }
    const LowerNode* const lower = upper->children[path.upper].load(std::memory_order_acquire);
    if (lower == nullptr) {
        return nullptr;
    }
    DescriptorTable* const table = lower->children[path.lower].load(std::memory_order_acquire);
    if (table == nullptr) {
        return nullptr;
    }
    return &table->entries[path.entry];
}

PageDesc* MemoryPool::MakeDescriptor(const void* const block)
{
    const RegionPath path = PathOf(block);
    UpperNode* const upper = MakeTable(directory[path.root]);
    if (upper == nullptr) {
        return nullptr;
    }
    LowerNode* const lower = MakeTable(upper->children[path.upper]);
    if (lower == nullptr) {
        return nullptr;
    }
    DescriptorTable* const table = MakeTable(lower->children[path.lower]);
    if (table == nullptr) {
        return nullptr;
    }
    return &table->entries[path.entry];
}

// Tables come zero-filled from the system, which is their empty state. Two threads may make
// the same table at once: the first one filed stays, the other goes back.
template <typename Table>
Table* MemoryPool::MakeTable(std::atomic<Table*>& slot)
{
    Table* existing = slot.load(std::memory_order_acquire);
    if (existing != nullptr) {
        return existing;
    }
    auto* const made = static_cast<Table*>(SystemAlloc(sizeof(Table)));
    if (made == nullptr) {
        return nullptr;
    }
    if (slot.compare_exchange_strong(existing, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
        return made;
    }
    SystemFree(made, sizeof(Table));
    return existing;
}
