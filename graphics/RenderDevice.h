#pragma once

#include "graphics/ColorValue.h"
#include "platform/DisplayMode.h"
#include "platform/Types.h"

#include <span>

class Bitmap;
class Light;
class RenderTarget;
class Texture;
class Window;
struct Matrix4;

// First argument of RenderDevice::SetState.
enum class RenderState : u32 {
    ZEnable = 0,
    ZWriteEnable = 1,
    ZFunc = 2,
    StencilEnable = 3,
    StencilFunc = 4,
    StencilRef = 5,
    StencilMask = 6,
    StencilFail = 7,
    StencilPass = 8,
    StencilZFail = 9,
    AlphaTestEnable = 10,
    DitherEnable = 11,
    AlphaBlendEnable = 12,
    Lighting = 13,
    Ambient = 14,
    CullMode = 15,
    ShadeMode = 16,
    FillMode = 17,
    FogEnable = 18,
};
inline constexpr u32 kRenderStateCount = 19;

enum class CompareFunc : u32 {
    Never = 0,
    Less = 1,
    Equal = 2,
    LessEqual = 3,
    Greater = 4,
    NotEqual = 5,
    GreaterEqual = 6,
    Always = 7,
};

enum class StencilOp : u32 {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    Invert = 3,
    Incr = 4,
    Decr = 5,
};

// Values of RenderState::CullMode, ShadeMode and FillMode.
enum class CullMode : u32 { None = 0, CounterClockwise = 1, Clockwise = 2 };
enum class ShadeMode : u32 { Flat = 0, Gouraud = 1, Phong = 2 };
enum class FillMode : u32 { Points = 0, Wireframe = 1, Solid = 2 };

enum class BlendFactor : u32 {
    Zero = 0,
    One = 1,
    SrcAlpha = 2,
    DestAlpha = 3,
    SrcColor = 4,
    DestColor = 5,
    InvSrcAlpha = 6,
    InvDestAlpha = 7,
    InvSrcColor = 8,
    InvDestColor = 9,
};

enum class PrimitiveType : u32 {
    PointList = 0,
    LineList = 1,
    LineStrip = 2,
    TriangleList = 3,
    TriangleStrip = 4,
    TriangleFan = 5,
};

enum class TransformKind : u32 { Projection = 0, View = 1, World = 2 };

// Components of a vertex, stored in this order.
namespace VertexFormat {
inline constexpr u32 Position = 0x01;
inline constexpr u32 Normal = 0x02;
inline constexpr u32 Diffuse = 0x04;
inline constexpr u32 TexCoord1 = 0x10;
inline constexpr u32 TexCoord2 = 0x20;
inline constexpr u32 TexCoord3 = 0x40;
} // namespace VertexFormat

namespace TextureFlags {
inline constexpr u32 Alpha = 0x01;
inline constexpr u32 LuminanceAlpha = 0x04;
inline constexpr u32 MipChain = 0x08;
inline constexpr u32 RenderTarget = 0x10;
inline constexpr u32 Prefer16 = 0x20;
} // namespace TextureFlags

// SetTextureMode kinds and their values.
enum class TextureModeKind : u32 { Filter = 0, Address = 1 };
enum class TextureFilter : u32 { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureAddress : u32 { Clamp = 0, Wrap = 1 };

struct MaterialColors {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    f32 power = 0.0f;
};

struct FogParams {
    ColorValue color;
    f32 start = 0.0f;
    f32 end = 0.0f;
};

// Packed colour: alpha in bits 31..24, red 23..16, green 15..8, blue 7..0.
constexpr u32 PackArgb(const u8 r, const u8 g, const u8 b, const u8 a)
{
    return (static_cast<u32>(a) << 24) | (static_cast<u32>(r) << 16) | (static_cast<u32>(g) << 8) | b;
}

// A colour channel of nominally 0..1 as a byte: times 255, clamped to 0..255, truncated.
u8 UnitToByte(f32 value);

// The one drawing interface. Operations in slot order; every drawing routine sets the states it
// needs and leaves them as they are.
class RenderDevice {
public:
    virtual u32 MakeColor(u8 r, u8 g, u8 b, u8 a) = 0;
    virtual u32 GetMultiSampleMask() = 0;
    virtual bool Init(Window* window) = 0;
    virtual bool SetDisplay(const DisplayMode* mode) = 0;
    virtual bool FindDisplayMode(DisplayMode* mode, bool sameSize) = 0;
    virtual const char* GetLastErrorText() = 0;
    virtual i32 Present() = 0;
    virtual void Clear(f32 r, f32 g, f32 b) = 0;
    virtual void ClearDepth(f32 z) = 0;
    virtual void ClearStencil(u32 value) = 0;
    virtual void Reserved11(u32, u32, u32) = 0;
    virtual i32 CreateTexture(Texture** out, i32 width, i32 height, u32 flags) = 0;
    virtual void SetTexture(Texture* texture) = 0;
    virtual void CreateRenderTarget(RenderTarget** out, Texture* target) = 0;
    virtual void CopyBackBuffer(i32 x, i32 y, i32 w, i32 h, Texture* target) = 0;
    virtual void ReadBackBuffer(i32 x, i32 y, i32 w, i32 h, Bitmap* out) = 0;
    virtual void SetMaterial(const MaterialColors* material) = 0;
    virtual void SetLight(u32 index, const Light* light) = 0;
    virtual void SetAmbient(const ColorValue* color) = 0;
    virtual void SetFog(const FogParams* fog) = 0;
    virtual void SetState(u32 id, u32 value) = 0;
    virtual void SetTextureMode(u32 kind, u32 value) = 0;
    virtual void SetAlphaTest(u32 func, u32 reference) = 0;
    virtual void SetBlend(u32 src, u32 dst) = 0;
    virtual bool CheckDevice() = 0;
    virtual void Reserved26() = 0;
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void SetViewport(const f32 rect[4]) = 0;
    virtual void GetViewport(f32 rect[4]) = 0;
    virtual void SetTransform(u32 kind, const Matrix4* matrix) = 0;
    virtual void GetTransform(u32 kind, Matrix4* matrix) = 0;
    virtual void SetVertexFormat(u32 flags) = 0;
    virtual void DrawIndexedUP32(u32 type, const void* vertices, u32 vertexCount, const u32* indices, u32 indexCount)
        = 0;
    virtual void DrawIndexedUP(u32 type, const void* vertices, u32 vertexCount, const u16* indices, u32 indexCount)
        = 0;
    virtual void DrawUP(u32 type, const void* vertices, u32 vertexCount) = 0;

    // Typed forms of the numbered operations.
    void SetState(const RenderState state, const u32 value) { SetState(static_cast<u32>(state), value); }
    void SetBlend(const BlendFactor src, const BlendFactor dst)
    {
        SetBlend(static_cast<u32>(src), static_cast<u32>(dst));
    }
    void SetTransform(const TransformKind kind, const Matrix4* const matrix)
    {
        SetTransform(static_cast<u32>(kind), matrix);
    }
    void SetTextureMode(const TextureModeKind kind, const u32 value) { SetTextureMode(static_cast<u32>(kind), value); }

protected:
    // Released through DestroyRenderDevice, never deleted directly.
    virtual ~RenderDevice() = default;
};

extern RenderDevice* g_renderDevice;

// The renderer of this build; the name is not looked at. False when memory is short.
bool CreateRenderDevice(RenderDevice** out, const char* name);
// Releases the device; nothing for null.
void DestroyRenderDevice(RenderDevice* device);
// The default render states, texture mode and identity transforms.
void SetDefaultRenderStates(RenderDevice* device);

// Primitives a draw of `count` vertices (or indices) makes; counts below the minimum wrap as
// unsigned numbers do. Unknown types give 0.
u32 PrimitiveCount(u32 type, u32 count);

// One mode of the display adapter, as the mode search sees it.
struct AdapterMode {
    i32 width = 0;
    i32 height = 0;
    i32 refreshRate = 0;
    // 24, 16 or 15 for 24-bit RGB, 5-6-5 and 5-5-5; 32 for every other format.
    i32 bitDepth = 32;
    // The depth is written back only for 24-bit RGB, 32-bit XRGB, 5-6-5 and 5-5-5.
    bool depthWrittenBack = true;
};

// The nearest mode by |dw| + |dh| + |drefresh| + |dbpp|, the first of equal scores; with
// sameSize only modes of the requested width and height. Writes width, height, refresh and (when
// the mode's format allows) bit depth into `mode`; false with `mode` unchanged when none qualifies.
bool FindDisplayMode(std::span<const AdapterMode> modes, DisplayMode* mode, bool sameSize);
