/*
 * Routes the global new and delete operators to two functions of the including file, AllocOrNull
 * and Release. The throwing forms pass through AllocOrThrow, the nothrow forms hand back the null,
 * and every delete form ends in Release. The operators are ordinary non-inline definitions, so a
 * second including source file in the same executable would define them twice and break the link.
 */
#pragma once

// Every replaceable form of the global new and delete, for the one file of an executable that
// replaces them. That file defines, before it includes this one,
//   void* AllocOrNull(std::size_t size, std::size_t alignment) noexcept;  // null when none
//   void Release(void* block) noexcept;
// in its unnamed namespace.

#include <cstddef>
#include <new>

namespace {

void* AllocOrThrow(const std::size_t size, const std::size_t alignment)
{
    // AllocOrNull reports failure by null, but a throwing new must not return null: callers
    // construct in the block without a test.
    void* const block = AllocOrNull(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

void* operator new(const std::size_t size)
{
    // A plain new carries no alignment, so the one the compiler guarantees for it is passed.
    return AllocOrThrow(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

void* operator new[](const std::size_t size)
{
    return AllocOrThrow(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

void* operator new(const std::size_t size, const std::nothrow_t&) noexcept
{
    // Being noexcept, this form must not use AllocOrThrow: an exception leaving it would end the
    // program.
    return AllocOrNull(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

void* operator new[](const std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocOrNull(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

void* operator new(const std::size_t size, const std::align_val_t alignment)
{
    // The compiler picks the aligned forms for types stricter than the default, such as an
    // alignas(64) type where the default is 16.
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
    // Release must accept null, which a delete may pass, and blocks of any alignment, since it is
    // told neither size nor alignment.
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
    // The nothrow deletes run when a constructor throws inside a nothrow new; they return the
    // block that new had obtained.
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
