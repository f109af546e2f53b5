#pragma once

// The renderer on a test window for drawing tests, and the frames they keep under artifacts/.
// Header-only: it needs the renderer, which the test support library does not link.

#include "RenderDX8/RenderDx8.h"
#include "graphics/RenderDevice.h"
#include "platform/Bitmap.h"
#include "tests/compat/d3d8/D3D8TestWindow.h"
#include "tests/support/BmpWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace gl_test {

using d3d8_test::kHeight;
using d3d8_test::kWidth;

inline constexpr float kScreen[4] = {0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)};

// Writes a picture read back from the renderer as <build>/artifacts/<folder>/<name>.
inline bool SaveArtifact(const Bitmap& picture, const std::string& folder, const std::string& name)
{
    return WriteBmp(ArtifactPath(folder, name), picture.Width(), picture.Height(), picture.Pixels(), picture.Pitch(),
                    picture.Bpp() / 8);
}

// Reads the whole back buffer into the frame and keeps it as an artifact; false when nothing was read.
inline bool ReadFrame(RenderDevice& device, Bitmap& frame, const std::string& folder, const std::string& name)
{
    device.ReadBackBuffer(0, 0, kWidth, kHeight, &frame);
    if (!frame.HasPixels()) {
        return false;
    }
    SaveArtifact(frame, folder, name);
    return true;
}

// The renderer on a window of the screen's size in its default render states, standing in as
// g_renderDevice while open.
class GlTestWindow {
public:
    GlTestWindow() = default;
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;
    ~GlTestWindow() { Close(); }

    // Records a fatal failure when the renderer cannot start: call it under ASSERT_NO_FATAL_FAILURE.
    // The game's display mode has a depth buffer; drawing tests ask for one where depth matters.
    void Open(const bool withDepthBuffer = false)
    {
        ASSERT_NE(window.Handle(), nullptr);
        ASSERT_TRUE(CreateRenderDevice(&device, ""));
        ASSERT_TRUE(static_cast<RenderDx8*>(device)->InitWithHandle(window.Handle()));
        DisplayMode mode;
        mode.width = kWidth;
        mode.height = kHeight;
        mode.depthBuffer = withDepthBuffer ? 1 : 0;
        ASSERT_TRUE(device->SetDisplay(&mode)) << device->GetLastErrorText();
        previousDevice = g_renderDevice;
        installed = true;
        g_renderDevice = device;
        SetDefaultRenderStates(device);
        device->SetViewport(kScreen);
    }

    // Gives g_renderDevice back to what it was before and lets the renderer go.
    void Close()
    {
        if (installed) {
            g_renderDevice = previousDevice;
            installed = false;
        }
        DestroyRenderDevice(device);
        device = nullptr;
    }

    RenderDevice* Device() const { return device; }

private:
    d3d8_test::TestWindow window;
    RenderDevice* device = nullptr;
    RenderDevice* previousDevice = nullptr;
    bool installed = false;
};

}  // namespace gl_test
