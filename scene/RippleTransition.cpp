/*
 * Draws a rippling copy of the screen under a fading veil. Restart only raises a flag; the next
 * Update builds the strip indices, creates the capture texture and resets the clock. From then on
 * each Update copies the back buffer, moves the grid for the elapsed time, and draws the grid and
 * then the veil, so the scene must already be in the back buffer. Without a capture texture,
 * Update draws nothing.
 */
#include "scene/RippleTransition.h"

#include "graphics/RenderDevice.h"
#include "gui/GuiRoot.h"
#include "platform/EngineClock.h"

#include <cmath>
#include <numbers>

namespace {

constexpr u32 kGridFormat = 0x11;
constexpr u32 kVeilFormat = 0x05;
// 16 points make 15 cells a side: 15 * 53.33 = 800 and 15 * 40 = 600 span the screen, and 15 *
// 0.0667 = 1 spans the texture.
constexpr f32 kCellWidth = 53.333332f;
constexpr f32 kCellHeight = 40.0f;
constexpr f32 kCellTexture = 0.06666667f;
constexpr f32 kAmplitudeRate = 0.011904762f * 25.0f;

struct VeilVertex {
    f32 x;
    f32 y;
    f32 z;
    u32 colour;
};

}  // namespace

RippleTransition::RippleTransition() : startTicks(EngineClockNow()) {}

void RippleTransition::Update(Camera* const)
{
    if (pending != 0) {
        for (i32 c = 0; c < kGridSide; ++c) {
            // Pairs the point below with the point above, column by column: 16, 0, 17, 1, up to
            // 31, 15. The indices count from the start of a row, so DrawGrid can use one list for
            // every pair of rows.
            strip[static_cast<std::size_t>(2 * c)] = static_cast<u16>(kGridSide + c);
            strip[static_cast<std::size_t>(2 * c + 1)] = static_cast<u16>(c);
        }
        Texture* capture = nullptr;
        if (g_renderDevice != nullptr &&
            g_renderDevice->CreateTexture(&capture, kCaptureSize, kCaptureSize, TextureFlags::RenderTarget) < 0) {
            capture = nullptr;
        }
        // A restart replaces the old capture.
        texture.Reset(capture);
        startTicks = EngineClockNow();
        // Cleared even when no texture could be made, so creation is not tried again until the
        // next Restart.
        pending = 0;
    }
    if (!texture || g_renderDevice == nullptr) {
        return;
    }
    if (g_guiRoot != nullptr) {
        g_guiRoot->Apply();
    }
    g_renderDevice->CopyBackBuffer(0, 0, kCaptureSize, kCaptureSize, texture.Get());
    const auto t = static_cast<f32>(EngineSecondsSince(startTicks));
    MoveGrid(t);
    DrawGrid();
    if (t < kVeilSeconds) {
        DrawVeil(VeilAlpha(t));
    }
}

void RippleTransition::MoveGrid(const f32 t)
{
    const f32 amplitude = t * kAmplitudeRate;
    constexpr f32 kEighthTurn = std::numbers::pi_v<f32> / 8.0f;
    for (i32 i = 0; i < kGridSide; ++i) {
        for (i32 j = 0; j < kGridSide; ++j) {
            GridVertex& vertex = grid[static_cast<std::size_t>(i * kGridSide + j)];
            // Rebuilt from the row and column on each call, so the offsets below never pile up.
            vertex.position = {static_cast<f32>(j) * kCellWidth, static_cast<f32>(i) * kCellHeight, 0.0f};
            vertex.u = static_cast<f32>(j) * kCellTexture;
            vertex.v = static_cast<f32>(i) * kCellTexture;
            // The border points stay put, which keeps the picture's edges on the screen's edges.
            const bool inner = i > 0 && i < kGridSide - 1 && j > 0 && j < kGridSide - 1;
            if (inner) {
                // At t = 2 the amplitude is about 0.6 units. A step of pi / 8 per row or column
                // makes one full wave over 16 points.
                vertex.position.x += std::sin(static_cast<f32>(i) * kEighthTurn + t) * amplitude;
                vertex.position.y += std::sin(static_cast<f32>(j) * kEighthTurn + t) * amplitude;
            }
        }
    }
}

u8 RippleTransition::VeilAlpha(const f32 t)
{
    // The negated test also sends a NaN time to 0. Below two seconds, t = 0 gives 255 and t = 1
    // gives 127.5, cut to 127.
    if (!(t < kVeilSeconds)) {
        return 0;
    }
    return static_cast<u8>(static_cast<i32>((1.0f - t * 0.5f) * 255.0f) % 256);
}

void RippleTransition::DrawGrid() const
{
    RenderDevice& device = *g_renderDevice;
    device.SetVertexFormat(kGridFormat);
    device.SetTexture(texture.Get());
    device.SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    // Strip r joins row r to row r + 1, hence 15 strips for 16 rows.
    for (i32 r = 0; r + 1 < kGridSide; ++r) {
        device.DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleStrip), &grid[static_cast<std::size_t>(r * kGridSide)],
                             2 * kGridSide, strip.data(), static_cast<u32>(strip.size()));
    }
}

void RippleTransition::DrawVeil(const u8 alpha)
{
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    const u32 colour = device.MakeColor(255, 255, 255, alpha);
    const VeilVertex veil[4] = {{0.0f, 0.0f, 0.0f, colour},
                                {static_cast<f32>(kGuiScreenWidth), 0.0f, 0.0f, colour},
                                {0.0f, static_cast<f32>(kGuiScreenHeight), 0.0f, colour},
                                {static_cast<f32>(kGuiScreenWidth), static_cast<f32>(kGuiScreenHeight), 0.0f, colour}};
    device.SetVertexFormat(kVeilFormat);
    device.SetTexture(nullptr);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), veil, 4);
}
