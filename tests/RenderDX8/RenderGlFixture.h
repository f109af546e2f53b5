/*
 * Gives the drawing tests a renderer on a real test window, with helpers that draw in pixel
 * coordinates and read the result back. SetUp creates the window's device, sets a display mode and
 * applies the start-up states, in that order, since each step needs the one before. A test then
 * draws through FillRect or DrawTexture and calls ReadFrame to get a picture whose pixels it can
 * check.
 */
#pragma once

// The renderer on a test window, in the application shell's start-up state, with 2D helpers.

#include "RenderDX8/RenderDx8.h"
#include "compat/d3d8/D3D8Testing.h"
#include "graphics/Matrix4.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"
#include "platform/Bitmap.h"
#include "tests/compat/d3d8/D3D8TestWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace render_test {

using d3d8_test::kHeight;
using d3d8_test::kWidth;
using d3d8_test::Near;
using d3d8_test::Picture;
using d3d8_test::Rgb;

// The field order and sizes must match the Position and Diffuse vertex format, 12 + 4 = 16 bytes,
// because the device reads the array as raw memory.
struct ColorVertex {
    f32 x, y, z;
    u32 color;
};

// Matches Position, Diffuse and TexCoord1: 24 bytes, with the texture coordinates last.
struct SpriteVertex {
    f32 x, y, z;
    u32 color;
    f32 u, v;
};

inline DisplayMode WindowedMode(const i32 stencilBits = 8)
{
    DisplayMode mode;
    mode.bitsPerPixel = 0;
    mode.depthBuffer = 1;
    mode.depthBits = 16;
    mode.stencilBits = stencilBits;
    mode.width = kWidth;
    mode.height = kHeight;
    mode.refreshRate = 60;
    return mode;
}

inline Picture PictureOf(const Bitmap& bitmap)
{
    // The 3 is bytes per pixel, so this fits 24-bit bitmaps only.
    return {bitmap.Width(), bitmap.Height(), bitmap.Pitch(), 3, bitmap.Pixels()};
}

class RenderGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The overrides are shared between tests, so they are reset here and again in TearDown to
        // keep one test's settings out of the next.
        D3D8Overrides() = {};
        ASSERT_NE(window.Handle(), nullptr);
        ASSERT_TRUE(CreateRenderDevice(&device, "RenderDX8"));
        renderer = static_cast<RenderDx8*>(device);
        ASSERT_TRUE(renderer->InitWithHandle(window.Handle()));
        const DisplayMode mode = WindowedMode();
        ASSERT_TRUE(device->SetDisplay(&mode)) << device->GetLastErrorText();
        StartUpStates();
    }

    void TearDown() override
    {
        DestroyRenderDevice(device);
        D3D8Overrides() = {};
    }

    // What the shell sets after the first SetDisplay, then the 2D drawing state.
    void StartUpStates()
    {
        SetDefaultRenderStates(device);
        const f32 whole[4] = {0, 0, static_cast<f32>(kWidth), static_cast<f32>(kHeight)};
        device->SetViewport(whole);
        device->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
        device->SetState(RenderState::Ambient, 0);
        device->SetState(RenderState::ZFunc, static_cast<u32>(CompareFunc::LessEqual));
        Matrix4 projection;
        // Makes one unit one pixel with y running down, so vertices can be given in window
        // coordinates.
        MatrixOrthoOffCenter(projection, 0, 0, static_cast<f32>(kWidth), static_cast<f32>(kHeight), -1, 1);
        device->SetTransform(TransformKind::Projection, &projection);
        // This replaces the trilinear filter set above, so textures drawn at their own size keep
        // exact texel colours.
        device->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Point));
    }

    void FillRect(const f32 left, const f32 top, const f32 right, const f32 bottom, const u32 color,
        const f32 z = 0.5f)
    {
        // The corners run clockwise on screen; the fan makes triangles 0-1-2 and 0-2-3.
        const ColorVertex quad[] = {
            {left, top, z, color}, {right, top, z, color}, {right, bottom, z, color}, {left, bottom, z, color}};
        device->SetTexture(nullptr);
        device->SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse);
        device->DrawUP(static_cast<u32>(PrimitiveType::TriangleFan), quad, 4);
    }

    void DrawTexture(Texture* const texture, const f32 left, const f32 top, const f32 right, const f32 bottom,
        const f32 uMax = 1.0f, const f32 vMax = 1.0f)
    {
        const u32 white = 0xFFFFFFFF;
        const SpriteVertex quad[] = {{left, top, 0.5f, white, 0, 0}, {right, top, 0.5f, white, uMax, 0},
            {right, bottom, 0.5f, white, uMax, vMax}, {left, bottom, 0.5f, white, 0, vMax}};
        device->SetTexture(texture);
        device->SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse | VertexFormat::TexCoord1);
        device->DrawUP(static_cast<u32>(PrimitiveType::TriangleFan), quad, 4);
        // Unbinds the texture so that a caller can release it straight after drawing.
        device->SetTexture(nullptr);
    }

    // The whole frame through ReadBackBuffer, saved under artifacts/render/.
    Picture ReadFrame(const std::string& artifact)
    {
        // The bitmap is a member, so it outlives this call, but the next call refills it: check
        // one picture before reading another.
        device->ReadBackBuffer(0, 0, kWidth, kHeight, &frame);
        EXPECT_TRUE(frame.HasPixels());
        const Picture picture = PictureOf(frame);
        if (frame.HasPixels()) {
            d3d8_test::SaveArtifact(artifact, picture);
        }
        return picture;
    }

    d3d8_test::TestWindow window;
    RenderDevice* device = nullptr;
    RenderDx8* renderer = nullptr;
    Bitmap frame;
};

} // namespace render_test
