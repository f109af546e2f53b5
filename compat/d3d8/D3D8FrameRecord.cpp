#include "compat/d3d8/D3D8FrameRecord.h"

namespace {

std::size_t Aligned(const std::size_t offset)
{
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

const unsigned char* D3D8FrameRecord::Reader::Block()
{
    const std::size_t size = Get<std::size_t>();
    position = Aligned(position);
    const unsigned char* const data = bytes.data() + position;
    position += size;
    return data;
}
