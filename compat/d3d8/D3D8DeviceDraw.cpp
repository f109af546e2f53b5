#include "compat/d3d8/D3D8Device.h"

namespace {

// Larger counts are refused, as a count wrapped below zero would be.
constexpr UINT kMaxPrimitiveCount = 0xFFFFF;

struct Topology {
    GLenum mode;
    UINT vertexCount;
};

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

} // namespace

HRESULT D3D8Device::DrawPrimitiveUP(
    const D3DPRIMITIVETYPE type, const UINT primitiveCount, const void* const vertices, const UINT vertexStride)
{
    Topology topology {};
    if (!TopologyOf(type, primitiveCount, topology) || primitiveCount > kMaxPrimitiveCount) {
        return D3DERR_INVALIDCALL;
    }
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    if (vertices == nullptr || vertexStride < pipeline.VertexSize()) {
        return D3DERR_INVALIDCALL;
    }
    pipeline.PrepareDraw(vertices, vertexStride);
    glDrawArrays(topology.mode, 0, static_cast<GLsizei>(topology.vertexCount));
    return D3D_OK;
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
    const UINT limit = minVertexIndex + vertexCount;
    const bool sixteenBit = indexFormat == D3DFMT_INDEX16;
    const bool inRange = sixteenBit ? IndicesBelow<unsigned short>(indices, topology.vertexCount, limit)
                                    : IndicesBelow<unsigned int>(indices, topology.vertexCount, limit);
    if (!inRange) {
        return D3DERR_INVALIDCALL;
    }
    pipeline.PrepareDraw(vertices, vertexStride);
    gl.DrawRangeElements(topology.mode, minVertexIndex, limit - 1, static_cast<GLsizei>(topology.vertexCount),
        sixteenBit ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indices);
    return D3D_OK;
}
