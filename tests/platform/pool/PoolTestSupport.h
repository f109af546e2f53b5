#pragma once

#include "compat/win32/Win32Memory.h"
#include "platform/MemoryPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Makes VirtualAlloc refuse once it would hold more than `extraBytes` beyond what it holds now.
class SystemMemoryLimit {
public:
    explicit SystemMemoryLimit(const SIZE_T extraBytes)
    {
        SetVirtualAllocLimit(GetVirtualAllocReserved() + extraBytes);
    }
    ~SystemMemoryLimit() { SetVirtualAllocLimit(kVirtualAllocNoLimit); }
    SystemMemoryLimit(const SystemMemoryLimit&) = delete;
    SystemMemoryLimit& operator=(const SystemMemoryLimit&) = delete;
};

// The pages of one list, checking every back link on the way.
inline std::vector<const PageDesc*> ListPages(PageDesc* const& head)
{
    std::vector<const PageDesc*> pages;
    PageDesc* const* link = &head;
    for (const PageDesc* page = head; page != nullptr; page = page->next) {
        EXPECT_EQ(page->prevLink, link);
        pages.push_back(page);
        link = &page->next;
    }
    return pages;
}

inline u32 BlockSizeOf(const MemoryPool& pool, const void* const block)
{
    const PageDesc* const page = pool.FindPage(block);
    if (page == nullptr || pool.IsLargeBlock(*page)) {
        return 0;
    }
    return page->owner->blockSize;
}

inline std::uintptr_t AddressOf(const void* const block)
{
    return reinterpret_cast<std::uintptr_t>(block);
}
