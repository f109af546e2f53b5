/*
 * Checks VirtualAlloc and VirtualFree of the compat layer from three sides: the address and
 * contents a region has, the total the layer counts as reserved, and what the kernel still holds
 * mapped or resident. Reserve makes the plain read-write regions and IsMapped puts the question to
 * the kernel. The reserved total and its limit belong to the whole process, so the tests that look
 * at the total compare it with a value read beforehand, and LimitGuard lifts the limit when its
 * test ends.
 */
#include "compat/win32/Win32Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <sys/mman.h>

namespace {

// The allocation granularity. Plain regions start on a multiple of it and are counted in whole
// multiples of it, so the expected sizes below are worked out in this unit.
constexpr SIZE_T kRegion = 65536;

// msync fails when part of the range is unmapped, so true means the whole range is mapped. It
// needs a page-aligned start, which region addresses are.
bool IsMapped(void* const start, const SIZE_T bytes)
{
    return msync(start, bytes, MS_ASYNC) == 0;
}

void* Reserve(const SIZE_T bytes)
{
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// The destructor also runs when an ASSERT leaves the test early, so a limit cannot leak into later
// tests. Copying is deleted because destroying a copy would lift the limit while the first guard
// still counts on it.
class LimitGuard {
public:
    explicit LimitGuard(const SIZE_T bytes) { SetVirtualAllocLimit(bytes); }
    ~LimitGuard() { SetVirtualAllocLimit(kVirtualAllocNoLimit); }
    LimitGuard(const LimitGuard&) = delete;
    LimitGuard& operator=(const LimitGuard&) = delete;
};

TEST(Win32Memory, PageSizeIsAPowerOfTwoWithinTheGranularity)
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_GE(info.dwPageSize, 4096u);
    // A power of two has one bit set, and n & (n - 1) clears the lowest one: 4096 & 4095 is 0,
    // while 4097 & 4096 would leave 4096.
    EXPECT_EQ(info.dwPageSize & (info.dwPageSize - 1), 0u);
    EXPECT_EQ(info.dwAllocationGranularity, kRegion);
}

TEST(Win32Memory, RegionsAreAlignedZeroFilledAndReleasedWhole)
{
    const SIZE_T sizes[] = {1, 4096, 65535, 65536, 65537, 300000};
    for (const SIZE_T size : sizes) {
        const SIZE_T before = GetVirtualAllocReserved();
        auto* const bytes = static_cast<std::uint8_t*>(Reserve(size));
        ASSERT_NE(bytes, nullptr) << size;
        // Rounds up to whole regions: 1 gives 65536, and 65537 gives (65537 + 65535) / 65536 = 2
        // regions, 131072 bytes.
        const SIZE_T kept = (size + kRegion - 1) / kRegion * kRegion;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % kRegion, 0u) << size;
        EXPECT_EQ(GetVirtualAllocReserved() - before, kept) << size;
        EXPECT_TRUE(std::all_of(bytes, bytes + size, [](const std::uint8_t byte) { return byte == 0; })) << size;
        bytes[0] = 1;
        // The last byte of the rounded region must be writable too, far past the end of a one-byte
        // request.
        bytes[kept - 1] = 1;
        // The release passes the size asked for, not the rounded one, yet the whole rounded region
        // has to go, as the next check over kept bytes shows.
        EXPECT_EQ(VirtualFree(bytes, size, MEM_RELEASE), TRUE);
        EXPECT_FALSE(IsMapped(bytes, kept)) << size;
        EXPECT_EQ(GetVirtualAllocReserved(), before);
    }
}

// A decommitted range gives its memory back and reads as zeros; the region stays mapped and
// usable, and nothing else of it is touched.
TEST(Win32Memory, DecommitReturnsTheMemoryAndKeepsTheRange)
{
    constexpr SIZE_T kBytes = 4 * kRegion;
    auto* const bytes = static_cast<std::uint8_t*>(Reserve(kBytes));
    ASSERT_NE(bytes, nullptr);
    // A page takes up memory once it is touched, so the whole region is written before resident
    // bytes are counted.
    std::fill_n(bytes, kBytes, std::uint8_t{7});
    EXPECT_EQ(GetResidentBytes(bytes, kBytes), kBytes);
    const SIZE_T reserved = GetVirtualAllocReserved();

    EXPECT_EQ(VirtualFree(bytes + kRegion, kRegion, MEM_DECOMMIT), TRUE);
    // Residency is measured before the contents are read below, since touching a page can bring it
    // back in.
    EXPECT_EQ(GetResidentBytes(bytes + kRegion, kRegion), 0u);
    EXPECT_EQ(GetResidentBytes(bytes, kRegion), kRegion);
    EXPECT_EQ(GetResidentBytes(bytes + 2 * kRegion, 2 * kRegion), 2 * kRegion);
    // The total counts address range, not memory in use, so a decommit leaves it unchanged.
    EXPECT_EQ(GetVirtualAllocReserved(), reserved);
    EXPECT_TRUE(IsMapped(bytes, kBytes));
    EXPECT_TRUE(std::all_of(bytes + kRegion, bytes + 2 * kRegion, [](const std::uint8_t byte) { return byte == 0; }));
    EXPECT_EQ(bytes[kRegion - 1], 7);
    EXPECT_EQ(bytes[2 * kRegion], 7);
    bytes[kRegion] = 9;
    EXPECT_EQ(bytes[kRegion], 9);

    EXPECT_EQ(VirtualFree(nullptr, kRegion, MEM_DECOMMIT), FALSE);
    EXPECT_EQ(VirtualFree(bytes, 0, MEM_DECOMMIT), FALSE);
    EXPECT_EQ(VirtualFree(bytes, kBytes, MEM_RELEASE), TRUE);
}

// A region of large pages starts on a large-page boundary; decommitting it whole gives all of
// its memory back, large pages included.
TEST(Win32Memory, LargePageRegionsAreAlignedAndDecommitWhole)
{
    const SIZE_T largePage = GetLargePageMinimum();
    ASSERT_GE(largePage, kRegion);
    EXPECT_EQ(largePage & (largePage - 1), 0u);
    const SIZE_T bytes = 2 * largePage;
    const SIZE_T before = GetVirtualAllocReserved();
    auto* const region =
        static_cast<std::uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % largePage, 0u);
    EXPECT_EQ(GetVirtualAllocReserved() - before, bytes);
    // Touches both large pages, so that the drop to zero after the decommit means something.
    std::fill_n(region, bytes, std::uint8_t{3});
    EXPECT_EQ(GetResidentBytes(region, bytes), bytes);
    EXPECT_EQ(VirtualFree(region, bytes, MEM_DECOMMIT), TRUE);
    EXPECT_EQ(GetResidentBytes(region, bytes), 0u);
    EXPECT_EQ(region[bytes - 1], 0);
    EXPECT_EQ(VirtualFree(region, bytes, MEM_RELEASE), TRUE);
    EXPECT_EQ(GetVirtualAllocReserved(), before);
}

TEST(Win32Memory, UnservedRequestsAnswerNull)
{
    EXPECT_EQ(Reserve(0), nullptr);
    // Rounding the largest SIZE_T up to a region would wrap round to 0. The next size, one region
    // smaller, still rounds without wrapping and has to be refused for being impossibly large.
    EXPECT_EQ(Reserve(static_cast<SIZE_T>(-1)), nullptr);
    EXPECT_EQ(Reserve(static_cast<SIZE_T>(-1) - kRegion), nullptr);
    // Each of these calls spoils one part of a good request: no reserve, neither reserve nor
    // commit, no protection, and last an address chosen by the caller.
    EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_LARGE_PAGES, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, 0), nullptr);
    int here = 0;
    EXPECT_EQ(VirtualAlloc(&here, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualFree(nullptr, 4096, MEM_RELEASE), FALSE);
}

TEST(Win32Memory, LimitRefusesAsTheSystemWould)
{
    const SIZE_T before = GetVirtualAllocReserved();
    // Leaves room for exactly one more region on top of what the process already holds.
    const LimitGuard limit(before + kRegion);
    void* const first = Reserve(kRegion);
    ASSERT_NE(first, nullptr);
    // One byte would cost a whole region, so it no longer fits. The refusal must not change the
    // total either.
    EXPECT_EQ(Reserve(1), nullptr);
    EXPECT_EQ(GetVirtualAllocReserved(), before + kRegion);
    VirtualFree(first, kRegion, MEM_RELEASE);
    void* const second = Reserve(100);
    EXPECT_NE(second, nullptr);
    VirtualFree(second, 100, MEM_RELEASE);
}

}  // namespace
