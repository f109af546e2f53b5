/*
 * Hands out aligned anonymous mappings and keeps a running total of their bytes, which can be
 * capped. VirtualAlloc claims the rounded size against the limit first, then maps more than it
 * needs and trims both ends to reach the alignment; VirtualFree unmaps the region and gives the
 * claim back. Both round the size in the same way, so the total stays right only if a region is
 * released with the size it was allocated with. The total and the limit are atomics, so threads
 * may allocate at the same time.
 */
#include "compat/win32/Win32Memory.h"

#include <atomic>
#include <vector>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Must be a power of two, as the rounding below works with a bit mask.
constexpr SIZE_T kGranularity = 65536;
constexpr SIZE_T kFallbackPageSize = 4096;
constexpr SIZE_T kLargePage = SIZE_T{2} << 20;

// The sum of the rounded sizes. A decommit leaves it alone, since the range stays reserved.
std::atomic<SIZE_T> g_reservedBytes{0};
std::atomic<SIZE_T> g_limitBytes{kVirtualAllocNoLimit};

// Gives false when rounding up would overflow. A size of 1 becomes 65536 and 65537 becomes 131072.
bool RoundUpToGranularity(const SIZE_T size, SIZE_T& rounded)
{
    if (size > static_cast<SIZE_T>(-1) - (kGranularity - 1)) {
        return false;
    }
    rounded = (size + kGranularity - 1) & ~(kGranularity - 1);
    return true;
}

// Counts `bytes` against the limit; false when it would pass it.
bool ClaimBytes(const SIZE_T bytes)
{
    // Relaxed order is enough, because the counter guards no other data.
    SIZE_T reserved = g_reservedBytes.load(std::memory_order_relaxed);
    for (;;) {
        const SIZE_T limit = g_limitBytes.load(std::memory_order_relaxed);
        // Written as a subtraction after the first test, so that neither side can wrap even with
        // the limit at its maximum.
        if (bytes > limit || reserved > limit - bytes) {
            return false;
        }
        // On failure the exchange puts the current total into `reserved`, so the next round checks
        // the limit again with fresh numbers.
        if (g_reservedBytes.compare_exchange_weak(reserved, reserved + bytes, std::memory_order_relaxed)) {
            return true;
        }
    }
}

void ReturnBytes(const SIZE_T bytes)
{
    g_reservedBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

// Does nothing for an empty range, which arises when the mapping happens to start on the boundary
// already.
void Unmap(const std::uintptr_t start, const std::uintptr_t end)
{
    if (end > start) {
        munmap(reinterpret_cast<void*>(start), end - start);
    }
}

}  // namespace

void GetSystemInfo(SYSTEM_INFO* const info)
{
    if (info == nullptr) {
        return;
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    info->dwPageSize = pageSize > 0 ? static_cast<DWORD>(pageSize) : static_cast<DWORD>(kFallbackPageSize);
    info->dwAllocationGranularity = static_cast<DWORD>(kGranularity);
}

SIZE_T GetLargePageMinimum()
{
    return kLargePage;
}

void* VirtualAlloc(void* const address, const SIZE_T size, const DWORD allocationType, const DWORD protect)
{
    const DWORD largePages = allocationType & MEM_LARGE_PAGES;
    if (address != nullptr || (allocationType & ~MEM_LARGE_PAGES) != (MEM_RESERVE | MEM_COMMIT)
        || protect != PAGE_READWRITE || size == 0) {
        return nullptr;
    }
    const SIZE_T alignment = largePages != 0 ? kLargePage : kGranularity;
    SIZE_T kept = 0;
    // The second test keeps the sum of size and alignment below from overflowing.
    if (!RoundUpToGranularity(size, kept) || kept > static_cast<SIZE_T>(-1) - alignment) {
        return nullptr;
    }
    if (!ClaimBytes(kept)) {
        return nullptr;
    }
    // mmap promises only page alignment; one extra alignment unit guarantees that an aligned block
    // of the wanted size lies inside.
    const SIZE_T mapped = kept + alignment;
    void* const raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        // The claim was made before mapping, so it has to be undone here or the total would stay
        // too high.
        ReturnBytes(kept);
        return nullptr;
    }
    const auto rawStart = reinterpret_cast<std::uintptr_t>(raw);
    // For example, with 64 KB alignment a raw start of 0x12000 gives 0x20000; for 0x10000 bytes
    // kept, 0x12000 to 0x20000 and 0x30000 to 0x32000 are unmapped.
    const std::uintptr_t alignedStart = (rawStart + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    Unmap(rawStart, alignedStart);
    Unmap(alignedStart + kept, rawStart + mapped);
    // Only advice: if the system declines it, the region is still returned and works with the
    // pages it gets.
    madvise(reinterpret_cast<void*>(alignedStart), kept, largePages != 0 ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    return reinterpret_cast<void*>(alignedStart);
}

BOOL VirtualFree(void* const address, const SIZE_T size, const DWORD freeType)
{
    if (freeType == MEM_DECOMMIT) {
        return address != nullptr && size != 0 && madvise(address, size, MADV_DONTNEED) == 0 ? TRUE : FALSE;
    }
    SIZE_T kept = 0;
    if (address == nullptr || freeType != MEM_RELEASE || size == 0 || !RoundUpToGranularity(size, kept)) {
        return FALSE;
    }
    if (munmap(address, kept) != 0) {
        return FALSE;
    }
    // Only after a successful unmap, so a failed release stays counted.
    ReturnBytes(kept);
    return TRUE;
}

SIZE_T GetVirtualAllocReserved()
{
    return g_reservedBytes.load(std::memory_order_relaxed);
}

void SetVirtualAllocLimit(const SIZE_T bytes)
{
    g_limitBytes.store(bytes, std::memory_order_relaxed);
}

SIZE_T GetResidentBytes(const void* const address, const SIZE_T size)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    const auto systemPage = static_cast<std::uintptr_t>(pageSize > 0 ? pageSize : kFallbackPageSize);
    // mincore needs a page-aligned start, so the range is widened down to its page.
    const auto start = reinterpret_cast<std::uintptr_t>(address) & ~(systemPage - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(address) + size;
    // The second test catches an end that wrapped past the top of the address space.
    if (size == 0 || end < start) {
        return 0;
    }
    std::vector<unsigned char> states((end - start + systemPage - 1) / systemPage);
    // Fails when part of the range is not mapped, and the answer is then 0.
    if (mincore(reinterpret_cast<void*>(start), end - start, states.data()) != 0) {
        return 0;
    }
    SIZE_T resident = 0;
    for (const unsigned char state : states) {
        if ((state & 1) != 0) {
            // Whole pages are counted, so the result can exceed `size`: one byte on a resident
            // 4096-byte page reports 4096.
            resident += systemPage;
        }
    }
    return resident;
}
