#pragma once

#include "platform/Types.h"

#include <memory>

// A byte area of a pipe: up to 8 bytes inline, larger ones from the heap (the memory pool).
class PipeBuffer {
public:
    static constexpr u32 kInlineSize = 8;

    // Gives the area count bytes; the old bytes are not kept. 0 frees it. False when the memory
    // cannot be had (the area is then empty).
    bool Resize(u32 count);
    u8* Data() { return heap ? heap.get() : inlineArea; }
    u32 Capacity() const { return capacity; }

private:
    u8 inlineArea[kInlineSize] = {};
    std::unique_ptr<u8[]> heap;
    u32 capacity = 0;
};
