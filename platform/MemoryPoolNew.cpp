// The global new and delete of the program, forwarded to the memory pool. Linked only into
// the program's executables, never into libraries or sanitizer builds.

#include "platform/MemoryPool.h"

#include <cstddef>

namespace {

// What the compiler assumes of a plain new.
constexpr std::size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(kDefaultAlignment == 16);

void* AllocOrNull(const std::size_t size, const std::size_t alignment) noexcept
{
    return GetMemoryPool().AllocAligned(size, alignment < kDefaultAlignment ? kDefaultAlignment : alignment);
}

void Release(void* const block) noexcept
{
    GetMemoryPool().Free(block);
}

}  // namespace

#include "platform/GlobalNewForms.h"
