#include "platform/MemoryPool.h"

#include "compat/win32/Win32Memory.h"

#include <cstring>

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

}  // namespace

MemoryPool& GetMemoryPool()
{
    return g_poolStorage.pool;
}

void MemoryPool::Init()
{
    const std::lock_guard guard(lock);
    InitLocked();
}

void MemoryPool::InitLocked()
{
    if (initialised != 0) {
        return;
    }
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    systemPageSize = info.dwPageSize;
    u32 index = 0;
    for (SizeClass& sizeClass : classes) {
        sizeClass = SizeClass{};
        sizeClass.blockSize = ClassBlockSize(index);
        ++index;
    }
    index = 0;
    for (u32 size = 0; size <= kLargestClassSize; ++size) {
        while (classes[index].blockSize < size) {
            ++index;
        }
        sizeToClass[size] = static_cast<u8>(index);
    }
    initialised = 1;
}

void* MemoryPool::Alloc(const std::size_t size)
{
    const std::lock_guard guard(lock);
    InitLocked();
    if (size > kLargestClassSize) {
        return AllocLarge(size, kPageSize);
    }
    return AllocSmall(classes[sizeToClass[size]]);
}

void* MemoryPool::AllocAligned(const std::size_t size, const std::size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
        return nullptr;
    }
    const std::lock_guard guard(lock);
    InitLocked();
    if (size > kLargestClassSize || alignment > kLargestClassSize) {
        return AllocLarge(size, alignment);
    }
    // Both are at most 32768, a multiple of every alignment up to it, so this cannot pass it.
    // The smallest class holding a multiple of the alignment is a multiple of it as well.
    std::size_t rounded = 0;
    RoundUp(size > alignment ? size : alignment, alignment, rounded);
    return AllocSmall(classes[sizeToClass[rounded]]);
}

void* MemoryPool::AllocSmall(SizeClass& sizeClass)
{
    PageDesc* page = sizeClass.partial;
    if (page == nullptr) {
        page = MakePage(sizeClass);
        if (page == nullptr) {
            return nullptr;
        }
    }
    return TakeBlock(*page);
}

PageDesc* MemoryPool::MakePage(SizeClass& sizeClass)
{
    const u32 blockCount = kPageSize / sizeClass.blockSize;
    const std::size_t bytes = std::size_t{blockCount} * sizeClass.blockSize;
    auto* const base = static_cast<u8*>(SystemAlloc(bytes));
    if (base == nullptr) {
        return nullptr;
    }
    PageDesc* const page = MakeDescriptor(base);
    if (page == nullptr) {
        SystemFree(base, bytes);
        return nullptr;
    }
    std::size_t committed = bytes;
    RoundUp(bytes, systemPageSize, committed);
    *page = PageDesc{bytes, committed, 0, base, &sizeClass, 0, nullptr, nullptr};
    WriteRun(base, FreeRun{kNoRun, blockCount});
    PushFront(sizeClass.partial, *page);
    return page;
}

// The last block of the page's first run goes out; the run's own first block goes last.
void* MemoryPool::TakeBlock(PageDesc& page)
{
    ++page.used;
    u8* const runStart = page.base + page.freeRuns;
    FreeRun run = ReadRun(runStart);
    --run.count;
    u8* const block = runStart + std::size_t{page.owner->blockSize} * run.count;
    if (run.count != 0) {
        WriteRun(runStart, run);
        return block;
    }
    page.freeRuns = run.next;
    if (page.freeRuns == kNoRun) {
        Unlink(page);
        PushFront(page.owner->full, page);
    }
    return block;
}

// The system hands out 64 KB-aligned regions; a wider alignment reserves the slack in front
// and files the descriptor under the region of the block handed out.
void* MemoryPool::AllocLarge(const std::size_t size, const std::size_t alignment)
{
    std::size_t reserved = size;
    if (alignment > kPageSize) {
        if (size > kSizeMax - (alignment - kPageSize)) {
            return nullptr;
        }
        reserved = size + (alignment - kPageSize);
    }
    std::size_t committed = 0;
    if (!RoundUp(reserved, systemPageSize, committed)) {
        return nullptr;
    }
    auto* const base = static_cast<u8*>(SystemAlloc(committed));
    if (base == nullptr) {
        return nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t mask = alignment > kPageSize ? alignment - 1 : 0;
    u8* const block = base + (((address + mask) & ~mask) - address);
    PageDesc* const page = MakeDescriptor(block);
    if (page == nullptr) {
        SystemFree(base, committed);
        return nullptr;
    }
    *page = PageDesc{reserved, committed, 0, base, &largeOwner, kNoRun, nullptr, nullptr};
    return block;
}

void MemoryPool::Free(void* const block)
{
    if (block == nullptr) {
        return;
    }
    const std::lock_guard guard(lock);
    PageDesc* const page = FindDescriptor(block);
    if (page == nullptr) {
        return;
    }
    if (page->owner == &largeOwner) {
        SystemFree(page->base, page->committed);
        return;
    }
    SizeClass& sizeClass = *page->owner;
    if (page->freeRuns == kNoRun) {
        Unlink(*page);
        PushFront(sizeClass.partial, *page);
    }
    u8* const freed = static_cast<u8*>(block);
    WriteRun(freed, FreeRun{page->freeRuns, 1});
    page->freeRuns = static_cast<u32>(freed - page->base);
    --page->used;
    if (page->used == 0) {
        Unlink(*page);
        SystemFree(page->base, page->bytes);
    }
}

void MemoryPool::Shutdown() {}

const SizeClass& MemoryPool::GetClass(const u32 index) const
{
    return classes[index < kClassCount ? index : kClassCount - 1];
}

const SizeClass* MemoryPool::ClassForSize(const std::size_t size) const
{
    if (initialised == 0 || size > kLargestClassSize) {
        return nullptr;
    }
    return &classes[sizeToClass[size]];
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
    const UpperNode* const upper = directory[path.root];
    if (upper == nullptr) {
        return nullptr;
    }
    const LowerNode* const lower = upper->children[path.upper];
    if (lower == nullptr) {
        return nullptr;
    }
    DescriptorTable* const table = lower->children[path.lower];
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

// Tables come zero-filled from the system, which is their empty state.
template <typename Table>
Table* MemoryPool::MakeTable(Table*& slot)
{
    if (slot == nullptr) {
        slot = static_cast<Table*>(SystemAlloc(sizeof(Table)));
    }
    return slot;
}
