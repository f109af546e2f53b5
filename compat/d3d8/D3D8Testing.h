#pragma once

// Test controls of the Direct3D 8 layer: adapters and failures that the host cannot show.
// Not for the engine.

#include "compat/d3d8/D3D8Types.h"

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

struct D3D8TestOverrides {
    // The desktop format reported instead of SDL's.
    std::optional<D3DFORMAT> adapterFormat;
    // GetDeviceCaps answers this failure.
    HRESULT capsResult = D3D_OK;
    // Reported instead of GL's largest texture side when non-zero.
    DWORD maxTextureSize = 0;
    bool squareTexturesOnly = false;
    // The only depth formats accepted, in place of the layer's own list.
    std::optional<std::vector<D3DFORMAT>> depthFormats;
    // The next CreateDevice or Reset fails with this code (once).
    HRESULT nextCreateDeviceResult = D3D_OK;
    HRESULT nextResetResult = D3D_OK;
    // TestCooperativeLevel answers this; a successful Reset sets it back to D3D_OK.
    HRESULT cooperativeLevel = D3D_OK;
    // Called by Present before the frame leaves the back buffer, once per presented frame.
    std::function<void()> beforePresent;
    // Frames always go through the off-screen framebuffer, never straight into the window.
    // CALDREVIN_D3D8_OFFSCREEN=1 in the environment makes it the default of a test run.
    bool offscreenFrame = std::getenv("CALDREVIN_D3D8_OFFSCREEN") != nullptr;
    // Present never holds frames to the display's refresh: as fast as the swap allows.
    // CALDREVIN_D3D8_UNPACED=1 in the environment makes it the default (tests, benchmarks).
    bool unpacedPresent = std::getenv("CALDREVIN_D3D8_UNPACED") != nullptr;
    // Every presented frame is drawn, even one that repeats the last: an unpaced run times frames
    // or counts them, and a repeat would take no time. CALDREVIN_D3D8_UNPACED=1 makes it the default.
    bool everyFrameDrawn = std::getenv("CALDREVIN_D3D8_UNPACED") != nullptr;
    // Asked in place of SDL_GL_SetSwapInterval; answers 0 on success as SDL does.
    std::function<int(int)> setSwapInterval;
    // A frame's record is kept below this many bytes instead of D3D8Device::kLargestRecord when
    // non-zero.
    std::size_t largestRecord = 0;
};

// The controls in force; assign {} to return to the host's behaviour.
D3D8TestOverrides& D3D8Overrides();

// What the last successful CreateDevice or Reset was given, and how many of each ran.
struct D3D8TestRecord {
    D3DPRESENT_PARAMETERS presentParameters {};
    DWORD behaviorFlags = 0;
    int createCount = 0;
    int resetCount = 0;
    // The swap interval the driver accepted last (-1 adaptive), 0 when it accepted none.
    int swapInterval = 0;
    // The last presented frame was drawn straight into the window.
    bool framesInWindow = false;
    // Presented frames drawn, and those shown again undrawn because they repeated the last.
    int framesDrawn = 0;
    int framesRepeated = 0;
    // The most bytes a frame's record has held (tests set it back to 0), and the memory the
    // device's records hold after the last Present.
    std::size_t largestRecordBytes = 0;
    std::size_t recordCapacity = 0;
    // The staging buffer the device keeps for the next texture, after a level gave its back.
    std::size_t keptStagingBytes = 0;
};
D3D8TestRecord& D3D8Record();
