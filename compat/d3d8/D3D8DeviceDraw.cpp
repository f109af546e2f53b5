/*
 * Checks the draw calls that bring their vertices and indices in the caller's memory, and turns
 * each into a GL mode and a vertex count. A valid draw is put into the frame's record together
 * with its data while the frame records; otherwise it is drawn at once. DrawArrays and
 * DrawElements do the GL part for both ways, as the replay of a record calls them too, so they
 * check nothing themselves.
 */
#include "compat/d3d8/D3D8Device.h"

namespace {

// Larger counts are refused, as a count wrapped below zero would be.
constexpr UINT kMaxPrimitiveCount = 0xFFFFF;

struct Topology {
    GLenum mode;
    UINT vertexCount;
};

// Strips and fans share vertices between neighbours: 10 triangles take 30 vertices as a list but
// 12 as a strip. False means an unknown type, and topology is then left as it was.
bool TopologyOf(const D3DPRIMITIVETYPE type, const UINT primitives, Topology& topology)
{
    switch (type) {
    case D3DPT_POINTLIST:
        topology = {GL_POINTS, primitives};
        return true;
    case D3DPT_LINELIST:
        topology = {GL_LINES, primitives * 2};
        return true;
    case D3DPT_LINESTRIP:
        topology = {GL_LINE_STRIP, primitives + 1};
        return true;
    case D3DPT_TRIANGLELIST:
        topology = {GL_TRIANGLES, primitives * 3};
        return true;
    case D3DPT_TRIANGLESTRIP:
        topology = {GL_TRIANGLE_STRIP, primitives + 2};
        return true;
    case D3DPT_TRIANGLEFAN:
        topology = {GL_TRIANGLE_FAN, primitives + 2};
        return true;
    }
    return false;
}

// Each index has to be read, as one at or past the limit would make GL fetch beyond the vertex
// bytes that the caller described and the record holds.
template <typename Index>
bool IndicesBelow(const void* const indices, const UINT count, const UINT limit)
{
    const Index* const values = static_cast<const Index*>(indices);
    for (UINT i = 0; i < count; ++i) {
        if (values[i] >= limit) {
            return false;
        }
    }
    return true;
}

// Bytes from the first vertex to the end of the last one read.
std::size_t SpanBytes(const UINT vertexCount, const UINT stride, const UINT vertexSize)
{
    // The last vertex counts with its own size, not a full stride: 4 vertices of 24 bytes at a
    // stride of 32 take 3 * 32 + 24 = 120 bytes, not 128. vertexCount must be at least 1, or the
    // subtraction wraps.
    return static_cast<std::size_t>(vertexCount - 1) * stride + vertexSize;
}

} // namespace

HRESULT D3D8Device::DrawPrimitiveUP(
    const D3DPRIMITIVETYPE type, const UINT primitiveCount, const void* const vertices, const UINT vertexStride)
{
    Topology topology {};
    // The count may have wrapped inside TopologyOf for a huge primitiveCount, but such a call is
    // refused here before the count is used.
    if (!TopologyOf(type, primitiveCount, topology) || primitiveCount > kMaxPrimitiveCount) {
        return D3DERR_INVALIDCALL;
    }
    // Needs its own exit: a strip of no triangles would still come out as 2 vertices.
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    if (vertices == nullptr || vertexStride < pipeline.VertexSize()) {
        return D3DERR_INVALIDCALL;
    }
    const std::size_t vertexBytes = SpanBytes(topology.vertexCount, vertexStride, pipeline.VertexSize());
    // The size asked for has to cover exactly what is put below, and ReplayCall reads the values
    // back in the same order and types. A change to one of the three needs the others changed too.
    if (KeepsRecording(CallBytes<GLenum, UINT, UINT>() + D3D8FrameRecord::BlockBytes(vertexBytes))) {
        record.Put(RecordedCall::Draw);
        record.Put(topology.mode);
        record.Put(topology.vertexCount);
        record.Put(vertexStride);
        record.PutBlock(vertices, vertexBytes);
        return D3D_OK;
    }
    DrawArrays(topology.mode, topology.vertexCount, vertices, vertexStride);
    return D3D_OK;
}

void D3D8Device::DrawArrays(
    const GLenum mode, const UINT vertexCount, const void* const vertices, const UINT vertexStride)
{
    pipeline.PrepareDraw(vertices, vertexStride);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertexCount));
}

HRESULT D3D8Device::DrawIndexedPrimitiveUP(const D3DPRIMITIVETYPE type, const UINT minVertexIndex,
    const UINT vertexCount, const UINT primitiveCount, const void* const indices, const D3DFORMAT indexFormat,
    const void* const vertices, const UINT vertexStride)
{
    Topology topology {};
    if (!TopologyOf(type, primitiveCount, topology) || primitiveCount > kMaxPrimitiveCount
        || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    if (vertices == nullptr || indices == nullptr || vertexCount == 0 || vertexStride < pipeline.VertexSize()) {
        return D3DERR_INVALIDCALL;
    }
    // One past the last vertex: a lowest index of 4 and 8 vertices give 12, so index 11 passes and
    // 12 is refused.
    const UINT limit = minVertexIndex + vertexCount;
    const bool sixteenBit = indexFormat == D3DFMT_INDEX16;
    const bool inRange = sixteenBit ? IndicesBelow<unsigned short>(indices, topology.vertexCount, limit)
                                    : IndicesBelow<unsigned int>(indices, topology.vertexCount, limit);
    if (!inRange) {
        return D3DERR_INVALIDCALL;
    }
    const std::size_t indexBytes
        = topology.vertexCount * (sixteenBit ? sizeof(unsigned short) : sizeof(unsigned int));
    // Indices count from the first vertex, below the lowest one used too.
    const std::size_t vertexBytes = SpanBytes(limit, vertexStride, pipeline.VertexSize());
    // Two blocks follow the values, indices before vertices, and the replay takes them in that
    // order.
    if (KeepsRecording(CallBytes<GLenum, UINT, UINT, UINT, bool, UINT>() + D3D8FrameRecord::BlockBytes(indexBytes)
            + D3D8FrameRecord::BlockBytes(vertexBytes))) {
        record.Put(RecordedCall::DrawIndexed);
        record.Put(topology.mode);
        record.Put(minVertexIndex);
        record.Put(limit);
        record.Put(topology.vertexCount);
        record.Put(sixteenBit);
        record.Put(vertexStride);
        record.PutBlock(indices, indexBytes);
        record.PutBlock(vertices, vertexBytes);
        return D3D_OK;
    }
    DrawElements(
        topology.mode, {minVertexIndex, limit}, topology.vertexCount, sixteenBit, indices, vertices, vertexStride);
    return D3D_OK;
}

void D3D8Device::DrawElements(const GLenum mode, const D3D8IndexRange range, const UINT indexCount,
    const bool sixteenBit, const void* const indices, const void* const vertices, const UINT vertexStride)
{
    pipeline.PrepareDraw(vertices, vertexStride);
    // GL wants the last vertex itself, not one past it, hence limit - 1.
    gl.DrawRangeElements(mode, range.lowest, range.limit - 1, static_cast<GLsizei>(indexCount),
        sixteenBit ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indices);
}
