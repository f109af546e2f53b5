/*
 * Turns the engine's small numbers for states, blend factors, primitives and transforms into
 * Direct3D values and passes them to the device. Each number is an index into a table, so the
 * table order is part of the interface and entries must not be moved. A number beyond its table
 * makes the call do nothing, as does a missing device in the calls that set state or draw.
 * SetVertexFormat has to come before the draw calls, which take their vertex stride from it.
 */
#include "RenderDX8/RenderDx8.h"

#include "RenderDX8/Dx8Light.h"
#include "graphics/Matrix4.h"

#include <bit>
#include <cstring>
#include <iterator>

namespace {

// Indexed by the id given to SetState, 0 to 18. SetState(2, 3), for instance, picks D3DRS_ZFUNC
// here and D3DCMP_LESSEQUAL from the table below.
constexpr D3DRENDERSTATETYPE kStates[] = {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ZFUNC, D3DRS_STENCILENABLE,
    D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILFAIL, D3DRS_STENCILPASS,
    D3DRS_STENCILZFAIL, D3DRS_ALPHATESTENABLE, D3DRS_DITHERENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_LIGHTING,
    D3DRS_AMBIENT, D3DRS_CULLMODE, D3DRS_SHADEMODE, D3DRS_FILLMODE, D3DRS_FOGENABLE};
constexpr DWORD kCompareFuncs[] = {D3DCMP_NEVER, D3DCMP_LESS, D3DCMP_EQUAL, D3DCMP_LESSEQUAL, D3DCMP_GREATER,
    D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
// Differs from Direct3D's own numbering: 3 is INVERT, while INCR and DECR are the variants that
// wrap around instead of saturating.
constexpr DWORD kStencilOps[] = {D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE, D3DSTENCILOP_INVERT,
    D3DSTENCILOP_INCR, D3DSTENCILOP_DECR};
// 1 means CCW and 2 means CW, the reverse of Direct3D's order, so adding an offset could not
// replace the table.
constexpr DWORD kCullModes[] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
constexpr DWORD kShadeModes[] = {D3DSHADE_FLAT, D3DSHADE_GOURAUD, D3DSHADE_PHONG};
constexpr DWORD kFillModes[] = {D3DFILL_POINT, D3DFILL_WIREFRAME, D3DFILL_SOLID};
constexpr DWORD kBlendFactors[] = {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_DESTALPHA,
    D3DBLEND_SRCCOLOR, D3DBLEND_DESTCOLOR, D3DBLEND_INVSRCALPHA, D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCCOLOR,
    D3DBLEND_INVDESTCOLOR};
// PrimitiveCount receives the same engine number, so its idea of each type has to agree with this
// order.
constexpr D3DPRIMITIVETYPE kPrimitiveTypes[] = {D3DPT_POINTLIST, D3DPT_LINELIST, D3DPT_LINESTRIP,
    D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
constexpr D3DTRANSFORMSTATETYPE kTransforms[] = {D3DTS_PROJECTION, D3DTS_VIEW, D3DTS_WORLD};

struct FilterStates {
    DWORD mag;
    DWORD min;
    DWORD mip;
};
// 0 is point sampling, 1 is linear within one level, and 2 also blends between mip levels. The
// first two use level 0 only, even if the texture has a mip chain.
constexpr FilterStates kFilters[] = {{D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE},
    {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE}, {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR}};
constexpr DWORD kAddressModes[] = {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP};

// Engine value -> Direct3D value through a table; false for a value beyond it.
template <std::size_t N>
bool Lookup(const DWORD (&table)[N], const u32 value, DWORD& mapped)
{
    if (value >= N) {
        return false;
    }
    mapped = table[value];
    return true;
}

// States that hold an enumeration go through a table and can be refused. The others, such as
// switches, the stencil reference and mask or the packed ambient colour, pass unchanged.
bool MapStateValue(const D3DRENDERSTATETYPE state, const u32 value, DWORD& mapped)
{
    switch (state) {
    case D3DRS_ZFUNC:
    case D3DRS_STENCILFUNC:
        return Lookup(kCompareFuncs, value, mapped);
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILZFAIL:
        return Lookup(kStencilOps, value, mapped);
    case D3DRS_CULLMODE:
        return Lookup(kCullModes, value, mapped);
    case D3DRS_SHADEMODE:
        return Lookup(kShadeModes, value, mapped);
    case D3DRS_FILLMODE:
        return Lookup(kFillModes, value, mapped);
    default:
        mapped = value;
        return true;
    }
}

D3DCOLORVALUE DeviceColor(const ColorValue& color)
{
    return {color.r, color.g, color.b, color.a};
}

} // namespace

void RenderDx8::SetState(const u32 id, const u32 value)
{
    if (device == nullptr || id >= std::size(kStates)) {
        return;
    }
    const D3DRENDERSTATETYPE state = kStates[id];
    DWORD mapped = 0;
    if (MapStateValue(state, value, mapped)) {
        device->SetRenderState(state, mapped);
    }
}

// Affects texture stage 0 only. An unknown kind or a value beyond the table changes nothing.
void RenderDx8::SetTextureMode(const u32 kind, const u32 value)
{
    if (device == nullptr) {
        return;
    }
    if (kind == static_cast<u32>(TextureModeKind::Filter) && value < std::size(kFilters)) {
        const FilterStates& filter = kFilters[value];
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter.mag);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, filter.min);
        device->SetTextureStageState(0, D3DTSS_MIPFILTER, filter.mip);
    } else if (kind == static_cast<u32>(TextureModeKind::Address) && value < std::size(kAddressModes)) {
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, kAddressModes[value]);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, kAddressModes[value]);
    }
}

// Sets the comparison and its reference but does not turn the test on; that is a separate SetState
// on D3DRS_ALPHATESTENABLE. The reference is passed on as it is, and Direct3D works with 0 to 255.
void RenderDx8::SetAlphaTest(const u32 func, const u32 reference)
{
    DWORD mapped = 0;
    if (device == nullptr || !Lookup(kCompareFuncs, func, mapped)) {
        return;
    }
    device->SetRenderState(D3DRS_ALPHAFUNC, mapped);
    device->SetRenderState(D3DRS_ALPHAREF, reference);
}

void RenderDx8::SetBlend(const u32 src, const u32 dst)
{
    DWORD source = 0;
    DWORD destination = 0;
    // Both factors are looked up before either is written, so one bad value leaves the old pair
    // whole. SetBlend(2, 6) gives SRCALPHA and INVSRCALPHA, the usual transparency. Blending
    // itself is switched on through SetState.
    if (device == nullptr || !Lookup(kBlendFactors, src, source) || !Lookup(kBlendFactors, dst, destination)) {
        return;
    }
    device->SetRenderState(D3DRS_SRCBLEND, source);
    device->SetRenderState(D3DRS_DESTBLEND, destination);
}

void RenderDx8::SetMaterial(const MaterialColors* const material)
{
    if (device == nullptr || material == nullptr) {
        return;
    }
    // Filled by position: diffuse, ambient, specular, emissive and power must stay in the member
    // order of D3DMATERIAL8.
    const D3DMATERIAL8 deviceMaterial {DeviceColor(material->diffuse), DeviceColor(material->ambient),
        DeviceColor(material->specular), DeviceColor(material->emissive), material->power};
    device->SetMaterial(&deviceMaterial);
}

// A null light switches the slot off and leaves its stored values alone.
void RenderDx8::SetLight(const u32 index, const Light* const light)
{
    if (device == nullptr) {
        return;
    }
    if (light == nullptr) {
        device->LightEnable(index, FALSE);
        return;
    }
    const D3DLIGHT8 deviceLight = ToDeviceLight(*light);
    // The values go in before the slot is enabled, because Direct3D gives an enabled but unset
    // slot a default light.
    device->SetLight(index, &deviceLight);
    device->LightEnable(index, TRUE);
}

// Writes the same render state as SetState with the D3DRS_AMBIENT id, which takes an already
// packed colour; the later call wins. OnDeviceLost reads the value back from the device.
void RenderDx8::SetAmbient(const ColorValue* const color)
{
    if (device == nullptr || color == nullptr) {
        return;
    }
    device->SetRenderState(D3DRS_AMBIENT,
        MakeColor(UnitToByte(color->r), UnitToByte(color->g), UnitToByte(color->b), UnitToByte(color->a)));
}

// Sets up linear fog computed per vertex, with table fog off so that the two do not compete. With
// range fog disabled it depends on depth, not on the true distance from the eye. D3DRS_FOGENABLE
// is left to SetState.
void RenderDx8::SetFog(const FogParams* const fog)
{
    if (device == nullptr || fog == nullptr) {
        return;
    }
    const ColorValue& color = fog->color;
    device->SetRenderState(D3DRS_FOGCOLOR,
        MakeColor(UnitToByte(color.r), UnitToByte(color.g), UnitToByte(color.b), UnitToByte(color.a)));
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
    // SetRenderState takes a DWORD but reads these two as floats, so the bits are passed
    // unchanged: 1.0f goes in as 0x3F800000. A numeric cast would pass 1, which is a tiny fraction
    // as a float.
    device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(fog->start));
    device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(fog->end));
}

void RenderDx8::Clear(const f32 r, const f32 g, const f32 b)
{
    if (device == nullptr) {
        return;
    }
    // Alpha is fixed at full. Channel bytes 255, 0 and 0 give 0xFFFF0000. The bytes are widened
    // before the shift so that they move within an unsigned 32-bit value.
    const D3DCOLOR color = 0xFF000000u | (static_cast<u32>(UnitToByte(r)) << 16) | (static_cast<u32>(UnitToByte(g)) << 8)
        | UnitToByte(b);
    // Only the colour target is named in the flags, so depth and stencil keep their contents and
    // the last two arguments are ignored.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 0.0f, 0);
}

void RenderDx8::ClearDepth(const f32 z)
{
    if (device != nullptr) {
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, z, 0);
    }
}

void RenderDx8::ClearStencil(const u32 value)
{
    if (device != nullptr) {
        device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, value);
    }
}

void RenderDx8::BeginScene()
{
    if (device != nullptr) {
        device->BeginScene();
    }
}

void RenderDx8::EndScene()
{
    if (device != nullptr) {
        device->EndScene();
    }
}

// The four values are x, y, width and height, not right and bottom edges. Fractions are cut off,
// so 639.9 becomes 639. The step through i32 keeps a negative value defined, as converting it
// straight from float to an unsigned type would not be. Depth always spans 0 to 1.
void RenderDx8::SetViewport(const f32 rect[4])
{
    if (device == nullptr) {
        return;
    }
    const D3DVIEWPORT8 viewport {static_cast<DWORD>(static_cast<i32>(rect[0])),
        static_cast<DWORD>(static_cast<i32>(rect[1])), static_cast<DWORD>(static_cast<i32>(rect[2])),
        static_cast<DWORD>(static_cast<i32>(rect[3])), 0.0f, 1.0f};
    device->SetViewport(&viewport);
}

void RenderDx8::GetViewport(f32 rect[4])
{
    // Zeroed, so without a device the caller gets four zeros instead of leftover memory.
    D3DVIEWPORT8 viewport {};
    if (device != nullptr) {
        device->GetViewport(&viewport);
    }
    rect[0] = static_cast<f32>(viewport.X);
    rect[1] = static_cast<f32>(viewport.Y);
    rect[2] = static_cast<f32>(viewport.Width);
    rect[3] = static_cast<f32>(viewport.Height);
}

// The kinds are 0 for projection, 1 for view and 2 for world. Elements are copied as they lie in
// memory, without a transpose, so the engine's matrices must use Direct3D's row layout.
void RenderDx8::SetTransform(const u32 kind, const Matrix4* const matrix)
{
    if (device == nullptr || matrix == nullptr || kind >= std::size(kTransforms)) {
        return;
    }
    D3DMATRIX deviceMatrix;
    static_assert(sizeof(deviceMatrix.m) == sizeof(matrix->m));
    std::memcpy(deviceMatrix.m, matrix->m, sizeof(deviceMatrix.m));
    device->SetTransform(kTransforms[kind], &deviceMatrix);
}

void RenderDx8::GetTransform(const u32 kind, Matrix4* const matrix)
{
    if (device == nullptr || matrix == nullptr || kind >= std::size(kTransforms)) {
        return;
    }
    D3DMATRIX deviceMatrix;
    // On failure the caller's matrix keeps its former contents.
    if (SUCCEEDED(device->GetTransform(kTransforms[kind], &deviceMatrix))) {
        std::memcpy(matrix->m, deviceMatrix.m, sizeof(deviceMatrix.m));
    }
}

// Builds the Direct3D vertex format and the matching stride together. Position, diffuse and the
// first texture coordinates give 12 + 4 + 8 = 24 bytes. The vertices must hold their components in
// the table's order, which is the order Direct3D requires. The stride is stored even without a
// device.
void RenderDx8::SetVertexFormat(const u32 flags)
{
    struct Component {
        u32 flag;
        DWORD deviceFlag;
        u32 bytes;
    };
    static constexpr Component kComponents[] = {
        {VertexFormat::Position, D3DFVF_XYZ, 12},
        {VertexFormat::Normal, D3DFVF_NORMAL, 12},
        {VertexFormat::Diffuse, D3DFVF_DIFFUSE, 4},
        {VertexFormat::TexCoord1, D3DFVF_TEX1, 8},
        {VertexFormat::TexCoord2, D3DFVF_TEX2, 8},
        {VertexFormat::TexCoord3, D3DFVF_TEX3, 8},
    };
    DWORD vertexFormat = 0;
    vertexStride = 0;
    for (const Component& component : kComponents) {
        if ((flags & component.flag) != 0) {
            vertexFormat |= component.deviceFlag;
            vertexStride += component.bytes;
        }
    }
    if (device != nullptr) {
        // In Direct3D 8 a vertex format code is passed in place of a shader handle to select the
        // fixed pipeline.
        device->SetVertexShader(vertexFormat);
    }
}

// Common path of the three public draw calls, with null indices meaning a plain draw. The vertices
// and indices are read straight from the caller's memory, laid out as the last SetVertexFormat
// said.
void RenderDx8::Draw(const u32 type, const void* const vertices, const u32 vertexCount, const void* const indices,
    const u32 indexCount, const D3DFORMAT indexFormat)
{
    if (device == nullptr || type >= std::size(kPrimitiveTypes)) {
        return;
    }
    if (indices == nullptr) {
        device->DrawPrimitiveUP(kPrimitiveTypes[type], PrimitiveCount(type, vertexCount), vertices, vertexStride);
        return;
    }
    // The primitive count comes from the indices here, not the vertices: a quad drawn as a
    // triangle list has 4 vertices but 6 indices. Each index must lie below vertexCount.
    device->DrawIndexedPrimitiveUP(kPrimitiveTypes[type], 0, vertexCount, PrimitiveCount(type, indexCount), indices,
        indexFormat, vertices, vertexStride);
}

void RenderDx8::DrawIndexedUP32(
    const u32 type, const void* const vertices, const u32 vertexCount, const u32* const indices, const u32 indexCount)
{
    // Tested here because Draw would take null indices as a request to draw the vertices in plain
    // order.
    if (indices != nullptr) {
        Draw(type, vertices, vertexCount, indices, indexCount, D3DFMT_INDEX32);
    }
}

void RenderDx8::DrawIndexedUP(
    const u32 type, const void* const vertices, const u32 vertexCount, const u16* const indices, const u32 indexCount)
{
    if (indices != nullptr) {
        Draw(type, vertices, vertexCount, indices, indexCount, D3DFMT_INDEX16);
    }
}

void RenderDx8::DrawUP(const u32 type, const void* const vertices, const u32 vertexCount)
{
    // The index format is only a filler, as Draw does not read it when indices are null.
    Draw(type, vertices, vertexCount, nullptr, 0, D3DFMT_INDEX16);
}
