/*
 * Sizes a byte buffer, allocating only above kInlineSize; old heap contents are lost, and failure
 * leaves capacity 0.
 */
#include "audio/pipe/PipeBuffer.h"

#include <new>

bool PipeBuffer::Resize(const u32 count)
{
    heap.reset();
    capacity = 0;
    if (count <= kInlineSize) {
        capacity = count;
        return true;
    }
    heap.reset(new (std::nothrow) u8[count]);
    if (!heap) {
        return false;
    }
    capacity = count;
    return true;
}
