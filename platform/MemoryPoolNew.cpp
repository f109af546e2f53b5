// The global new and delete of the program, forwarded to the memory pool. Linked only into
// the program's executables, never into libraries or sanitizer builds.

#include "platform/MemoryPool.h"

#include <cstddef>
#include <new>

namespace {

// What the compiler assumes of a plain new.
constexpr std::size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(kDefaultAlignment == 16);

void* AllocOrNull(const std::size_t size, const std::size_t alignment) noexcept
{
    return GetMemoryPool().AllocAligned(size, alignment < kDefaultAlignment ? kDefaultAlignment : alignment);
}

void* AllocOrThrow(const std::size_t size, const std::size_t alignment)
{
    void* const block = AllocOrNull(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void Release(void* const block) noexcept
{
    GetMemoryPool().Free(block);
}

}  // namespace

void* operator new(const std::size_t size)
{
    return AllocOrThrow(size, kDefaultAlignment);
}

void* operator new[](const std::size_t size)
{
    return AllocOrThrow(size, kDefaultAlignment);
}

void* operator new(const std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocOrNull(size, kDefaultAlignment);
}

void* operator new[](const std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocOrNull(size, kDefaultAlignment);
}

void* operator new(const std::size_t size, const std::align_val_t alignment)
{
    return AllocOrThrow(size, static_cast<std::size_t>(alignment));
}

void* operator new[](const std::size_t size, const std::align_val_t alignment)
{
    return AllocOrThrow(size, static_cast<std::size_t>(alignment));
}

void* operator new(const std::size_t size, const std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocOrNull(size, static_cast<std::size_t>(alignment));
}

void* operator new[](const std::size_t size, const std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocOrNull(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* const block) noexcept
{
    Release(block);
}

void operator delete[](void* const block) noexcept
{
    Release(block);
}

void operator delete(void* const block, std::size_t) noexcept
{
    Release(block);
}

void operator delete[](void* const block, std::size_t) noexcept
{
    Release(block);
}

void operator delete(void* const block, const std::nothrow_t&) noexcept
{
    Release(block);
}

void operator delete[](void* const block, const std::nothrow_t&) noexcept
{
    Release(block);
}

void operator delete(void* const block, std::align_val_t) noexcept
{
    Release(block);
}

void operator delete[](void* const block, std::align_val_t) noexcept
{
    Release(block);
}

void operator delete(void* const block, std::size_t, std::align_val_t) noexcept
{
    Release(block);
}

void operator delete[](void* const block, std::size_t, std::align_val_t) noexcept
{
    Release(block);
}

void operator delete(void* const block, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(block);
}

void operator delete[](void* const block, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(block);
}
