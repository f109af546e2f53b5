// The global new and delete of this test program: the C library's heap, the bytes asked counted
// per thread.

#include "tests/game/AllocatedBytes.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

thread_local std::uint64_t g_allocatedBytes = 0;

void* AllocOrNull(std::size_t size, const std::size_t alignment) noexcept
{
    g_allocatedBytes += size;
    size = size > 0 ? size : 1;
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
        return std::malloc(size);
    }
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocOrThrow(const std::size_t size, const std::size_t alignment)
{
    void* const block = AllocOrNull(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

std::uint64_t AllocatedBytesOfThisThread()
{
    return g_allocatedBytes;
}

void* operator new(const std::size_t size)
{
    return AllocOrThrow(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

void* operator new[](const std::size_t size)
{
    return AllocOrThrow(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

void* operator new(const std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocOrNull(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

void* operator new[](const std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocOrNull(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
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
    std::free(block);
}

void operator delete[](void* const block) noexcept
{
    std::free(block);
}

void operator delete(void* const block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* const block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* const block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* const block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete(void* const block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void* const block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete(void* const block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void* const block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete(void* const block, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* const block, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(block);
}
