// The global new and delete of this test program: the C library's heap, the bytes asked counted
// per thread.

#include "tests/game/AllocatedBytes.h"

#include <cstddef>
#include <cstdlib>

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

void Release(void* const block) noexcept
{
    std::free(block);
}

}  // namespace

std::uint64_t AllocatedBytesOfThisThread()
{
    return g_allocatedBytes;
}

#include "platform/GlobalNewForms.h"
