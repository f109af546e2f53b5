/*
 * Gives each test a fresh window, Direct3D object and device, already set up so that vertex
 * positions are pixels and colours reach the frame unlit. A test draws through FillRect or the
 * device itself, then calls ReadFrame, which copies the back buffer into memory the fixture owns.
 * The test overrides are global state, so they are cleared both before the device is made and
 * after it is released.
 */
#pragma once

// A Direct3D 8 device on a test window, with a read-back of its frame.

#include "compat/d3d8/D3D8.h"
#include "compat/d3d8/D3D8Testing.h"
#include "tests/compat/d3d8/D3D8TestWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace d3d8_test {

// The member order is the one D3DFVF_XYZ | D3DFVF_DIFFUSE prescribes, and the size is passed as
// the stride, so a new member would need a matching format flag.
struct ColorVertex {
    float x, y, z;
    DWORD color;
};

struct TexturedVertex {
    float x, y, z;
    DWORD color;
    float u, v;
};

// Pixel coordinates of the 800 x 600 frame to clip space, z unchanged.
inline D3DMATRIX PixelProjection()
{
    D3DMATRIX m {};
    // Direct3D multiplies row vectors, so the offsets stand in the last row. Pixel x 400 becomes
    // 400 * 2 / 800 - 1 = 0, and y 0 becomes 1, the top edge.
    m.m[0][0] = 2.0f / kWidth;
    m.m[1][1] = -2.0f / kHeight;
    m.m[2][2] = 1.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][3] = 1.0f;
    return m;
}

class D3D8GlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3D8Overrides() = {};
        // Runs after the overrides are cleared and before the device exists, so what a derived
        // fixture sets here is in force at creation.
        BeforeDevice();
        ASSERT_NE(window.Handle(), nullptr);
        direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
        parameters = DefaultParameters();
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.Handle(),
                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
            D3D_OK);
        PrepareTwoD();
    }

    void TearDown() override
    {
        // A failed assertion in SetUp skips the test body but not TearDown, so either pointer may
        // still be null.
        if (device != nullptr) {
            device->Release();
        }
        if (direct3d != nullptr) {
            direct3d->Release();
        }
        D3D8Overrides() = {};
    }

    // Test controls that must be in force when the device is made.
    virtual void BeforeDevice() {}

    static D3DPRESENT_PARAMETERS DefaultParameters()
    {
        D3DPRESENT_PARAMETERS parameters {};
        parameters.BackBufferWidth = kWidth;
        parameters.BackBufferHeight = kHeight;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        return parameters;
    }

    // Unlit, untextured, no depth, no culling, pixel coordinates.
    void PrepareTwoD()
    {
        // World and view are left alone; positions are pixels only while both are identity. A
        // Reset restores default states, after which a test calls this again.
        const D3DMATRIX projection = PixelProjection();
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    }

    void FillRect(const float left, const float top, const float right, const float bottom, const DWORD color,
        const float z = 0.5f)
    {
        const ColorVertex quad[] = {
            {left, top, z, color}, {right, top, z, color}, {left, bottom, z, color}, {right, bottom, z, color}};
        // Set on every call because another draw may have left a different vertex format selected.
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)), D3D_OK);
    }

    // The whole frame, top row first, through an image surface.
    Picture ReadFrame()
    {
        IDirect3DSurface8* backBuffer = nullptr;
        IDirect3DSurface8* image = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        // CopyRects does not convert between formats, so the image must have the back buffer's
        // format.
        EXPECT_EQ(device->CreateImageSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, &image), D3D_OK);
        const RECT rect {0, 0, kWidth, kHeight};
        const POINT origin {0, 0};
        EXPECT_EQ(device->CopyRects(backBuffer, &rect, 1, image, &origin), D3D_OK);
        D3DLOCKED_RECT locked {};
        EXPECT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const auto* const bits = static_cast<const std::uint8_t*>(locked.pBits);
        // The locked bits are valid only until UnlockRect, so they are copied first, row padding
        // included. The next ReadFrame overwrites them.
        frame.assign(bits, bits + static_cast<std::size_t>(locked.Pitch) * kHeight);
        image->UnlockRect();
        image->Release();
        backBuffer->Release();
        return {kWidth, kHeight, locked.Pitch, 4, frame.data()};
    }

    TestWindow window;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters {};
    std::vector<std::uint8_t> frame;
};

} // namespace d3d8_test
