/*
 * Sets up a window and a render device for a bench and publishes the device in g_renderDevice only
 * once every step has succeeded. A failure is printed, not thrown, so callers must check IsReady
 * before drawing. The destructor takes the pieces down in reverse order.
 */
#pragma once

// The renderer on a hidden 800 x 600 window, standing in as g_renderDevice while it lives.

#include "RenderDX8/RenderDx8.h"
#include "compat/win32/Win32Window.h"
#include "graphics/RenderDevice.h"

#include <cstdio>

class HiddenRenderer {
public:
    // tool: the program's name for the message when no renderer can be had.
    explicit HiddenRenderer(const char* const tool)
    {
        WNDCLASSA windowClass {};
        windowClass.lpfnWndProc = QuietWindowProc;
        windowClass.lpszClassName = "HiddenRendererBench";
        if (RegisterClassA(&windowClass) != 0) {
            window = CreateWindowExA(0, windowClass.lpszClassName, "bench", WS_CAPTION | WS_SYSMENU, 0, 0,
                kWidth, kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        }
        DisplayMode mode;
        mode.width = kWidth;
        mode.height = kHeight;
        // The order matters: each step needs the one before it, and the first failure skips the
        // rest.
        if (window == nullptr || !CreateRenderDevice(&device, "")
            || !static_cast<RenderDx8*>(device)->InitWithHandle(window) || !device->SetDisplay(&mode)) {
            std::fprintf(stderr, "%s: no renderer: %s\n", tool,
                device != nullptr ? device->GetLastErrorText() : "no window");
            // The object still counts as constructed, so the destructor releases whatever was made
            // so far.
            return;
        }
        SetDefaultRenderStates(device);
        g_renderDevice = device;
        ready = true;
    }
    HiddenRenderer(const HiddenRenderer&) = delete;
    HiddenRenderer& operator=(const HiddenRenderer&) = delete;
    ~HiddenRenderer()
    {
        // The global is cleared first so that it never points to a destroyed device; the window
        // goes last because the device was initialised with its handle.
        g_renderDevice = nullptr;
        DestroyRenderDevice(device);
        if (window != nullptr) {
            DestroyWindow(window);
        }
    }

    bool IsReady() const { return ready; }

private:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // Messages get no default handling, so WM_CLOSE, for example, does not destroy the window.
    static LRESULT QuietWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

    HWND window = nullptr;
    RenderDevice* device = nullptr;
    bool ready = false;
};
