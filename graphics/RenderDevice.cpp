/*
 * Holds the parts of rendering that need no particular device: colour and primitive arithmetic,
 * the starting states, and the choice of a display mode. The defaults reach the device only
 * through its virtual interface, and the mode search works on a plain list, so neither depends on
 * how a device is implemented.
 */
#include "graphics/RenderDevice.h"

#include "graphics/Matrix4.h"

#include <cstdlib>
#include <limits>

// Stays null until a device is stored here; ResourceManager tests it before creating textures or
// reading the screen.
RenderDevice* g_renderDevice = nullptr;

u8 UnitToByte(const f32 value)
{
    const f32 scaled = value * 255.0f;
    // The negated test also catches NaN, which fails every comparison and must not reach the cast.
    // For ordinary input, 0.5 gives 127.5 and is cut to 127.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    return static_cast<u8>(scaled);
}

u32 PrimitiveCount(const u32 type, const u32 count)
{
    switch (static_cast<PrimitiveType>(type)) {
    case PrimitiveType::PointList:
        return count;
    case PrimitiveType::LineList:
        return count / 2;
    case PrimitiveType::LineStrip:
        return count - 1;
    case PrimitiveType::TriangleList:
        return count / 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        // The first triangle takes three vertices and each further vertex adds one: 5 vertices
        // make 3 triangles. A count of 1 wraps to 0xFFFFFFFF, so callers must pass at least 2.
        return count - 2;
    }
    return 0;
}

void SetDefaultRenderStates(RenderDevice* const device)
{
    struct Default {
        RenderState state;
        u32 value;
    };
    // FogEnable is not in this table, so a device keeps whatever fog state it had.
    static constexpr Default kDefaults[] = {
        {RenderState::ZEnable, 0},
        {RenderState::ZWriteEnable, 0},
        {RenderState::ZFunc, static_cast<u32>(CompareFunc::LessEqual)},
        {RenderState::StencilEnable, 0},
        {RenderState::StencilFunc, static_cast<u32>(CompareFunc::Always)},
        {RenderState::StencilRef, 0},
        {RenderState::StencilMask, 0},
        {RenderState::StencilFail, static_cast<u32>(StencilOp::Keep)},
        {RenderState::StencilPass, static_cast<u32>(StencilOp::Keep)},
        {RenderState::StencilZFail, static_cast<u32>(StencilOp::Keep)},
        {RenderState::AlphaTestEnable, 0},
        {RenderState::DitherEnable, 1},
        {RenderState::AlphaBlendEnable, 0},
        {RenderState::Lighting, 0},
        {RenderState::Ambient, 0xFFFFFFFF},
        {RenderState::CullMode, static_cast<u32>(CullMode::None)},
        {RenderState::ShadeMode, static_cast<u32>(ShadeMode::Gouraud)},
        {RenderState::FillMode, static_cast<u32>(FillMode::Solid)},
    };
    for (const Default& entry : kDefaults) {
        device->SetState(entry.state, entry.value);
    }
    device->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Point));
    device->SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    const Matrix4 identity;
    device->SetTransform(TransformKind::Projection, &identity);
    device->SetTransform(TransformKind::View, &identity);
    device->SetTransform(TransformKind::World, &identity);
}

bool FindDisplayMode(const std::span<const AdapterMode> modes, DisplayMode* const mode, const bool sameSize)
{
    const AdapterMode* best = nullptr;
    i64 bestScore = std::numeric_limits<i64>::max();
    for (const AdapterMode& candidate : modes) {
        if (sameSize && (candidate.width != mode->width || candidate.height != mode->height)) {
            continue;
        }
        // Widening to 64 bits first keeps the differences from overflowing. For a request of
        // 800x600, 60 Hz, 32 bits, a mode of 800x600, 75 Hz, 16 bits scores 15 + 16 = 31 and beats
        // 1024x768, 60 Hz, 32 bits with 224 + 168 = 392.
        const i64 score = std::llabs(static_cast<i64>(candidate.width) - mode->width)
            + std::llabs(static_cast<i64>(candidate.height) - mode->height)
            + std::llabs(static_cast<i64>(candidate.refreshRate) - mode->refreshRate)
            + std::llabs(static_cast<i64>(candidate.bitDepth) - mode->bitsPerPixel);
        if (score < bestScore) {
            best = &candidate;
            bestScore = score;
        }
    }
    if (best == nullptr) {
        return false;
    }
    mode->width = best->width;
    mode->height = best->height;
    mode->refreshRate = best->refreshRate;
    // Otherwise the caller's requested depth stays in place, although the search scored the mode
    // by its own bitDepth.
    if (best->depthWrittenBack) {
        mode->bitsPerPixel = best->bitDepth;
    }
    return true;
}
