/*
 * Stores blocks of data in a frame record: the size, zero padding up to the next 16-byte boundary,
 * then the bytes. Writer and reader work out the padding from the offset alone, so reads must
 * follow the writes in the same order and with the same types.
 */
#include "compat/d3d8/D3D8FrameRecord.h"

#include <algorithm>
#include <new>

namespace {

std::size_t Aligned(const std::size_t offset)
{
    // Rounds up: offset 17 gives 32, while 16 stays 16.
    return (offset + D3D8FrameRecord::kBlockAlignment - 1) / D3D8FrameRecord::kBlockAlignment
        * D3D8FrameRecord::kBlockAlignment;
}

} // namespace

void D3D8FrameRecord::PutBlock(const void* const data, const std::size_t size)
{
    Put(size);
    const std::size_t at = Aligned(bytes.size());
    // The padding is zeroed: equal blocks make equal records.
    bytes.resize(at + size, 0);
    std::memcpy(bytes.data() + at, data, size);
}

void D3D8FrameRecord::ShrinkTo(const std::size_t capacity)
{
    const std::size_t kept = std::max(capacity, bytes.size());
    if (kept >= bytes.capacity()) {
        return;
    }
    try {
        // Filled before the swap, so a failed allocation leaves the record whole.
        std::vector<unsigned char> smaller;
        smaller.reserve(kept);
        smaller.assign(bytes.begin(), bytes.end());
        bytes.swap(smaller);
    } catch (const std::bad_alloc&) {
        // The larger buffer is kept.
    }
}

const unsigned char* D3D8FrameRecord::Reader::Block()
{
    const std::size_t size = Get<std::size_t>();
    position = Aligned(position);
    const unsigned char* const data = bytes.data() + position;
    position += size;
    return data;
}
