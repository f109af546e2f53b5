#pragma once

// Virtual memory and system information of the Win32 kernel, over mmap and sysconf.

#include "compat/win32/Win32Types.h"

#include <cstddef>

using SIZE_T = std::size_t;

inline constexpr DWORD MEM_COMMIT = 0x1;
inline constexpr DWORD MEM_RESERVE = 0x2;
inline constexpr DWORD MEM_RELEASE = 0x4;
inline constexpr DWORD MEM_DECOMMIT = 0x8;
inline constexpr DWORD PAGE_READWRITE = 0x10;
inline constexpr DWORD MEM_LARGE_PAGES = 0x20000000;

struct SYSTEM_INFO {
    DWORD dwPageSize;
    DWORD dwAllocationGranularity;
};

void GetSystemInfo(SYSTEM_INFO* info);

// Reserves and commits `size` zero-filled read-write bytes on a 64 KB boundary, in a region of
// its own. Only (nullptr, size, MEM_RESERVE | MEM_COMMIT [| MEM_LARGE_PAGES], PAGE_READWRITE) is
// served; anything else, a size of 0 or a refusal of the system answers nullptr. The region
// uses small pages only, as on Win32, so that a decommit gives its memory back at once. Unlike
// Win32, MEM_LARGE_PAGES needs no privilege and locks nothing: the region starts on a boundary
// of GetLargePageMinimum() and the system backs each whole large page of it with one large page
// where it can (a fault per large page instead of per small page); decommit those whole.
void* VirtualAlloc(void* address, SIZE_T size, DWORD allocationType, DWORD protect);

// The size and alignment of a large page.
SIZE_T GetLargePageMinimum();

// MEM_RELEASE releases a region of VirtualAlloc. Unlike Win32, `size` is the size given to
// VirtualAlloc: the whole region it kept is unmapped.
// MEM_DECOMMIT gives the memory of `size` bytes at `address` (system-page aligned, inside a
// region) back to the system while the range stays reserved. Unlike Win32 the range needs no
// new commit: it stays usable and reads as zeros until written again.
BOOL VirtualFree(void* address, SIZE_T size, DWORD freeType);

// Test hooks: the bytes VirtualAlloc holds now (rounded to 64 KB), and a ceiling above which
// it refuses as the system would.
inline constexpr SIZE_T kVirtualAllocNoLimit = static_cast<SIZE_T>(-1);
SIZE_T GetVirtualAllocReserved();
void SetVirtualAllocLimit(SIZE_T bytes);
// Test hook: how many bytes of the `size` bytes at `address` are resident in memory now.
SIZE_T GetResidentBytes(const void* address, SIZE_T size);
